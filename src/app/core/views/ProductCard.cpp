#include "app/core/views/ProductCard.h"

#include <algorithm>

#include "app/core/catalogue/CatalogueText.h"

namespace qv {

std::vector<TCardField> CardFields(const TGridTexts& grid, int row) {
  std::vector<TCardField> out;
  if (!grid.IsProductRow(row)) return out;
  for (int c = 0; c < grid.ColCount(); ++c) {
    const QString name = grid.Name(c);
    if (IsBlankText(name) || name.startsWith(u'!')) continue;
    const QString value = grid.Cell(c, row);
    const QString v = TrimText(value);
    if (v.isEmpty() || v == QStringLiteral("-")) continue;
    out.push_back({c, name, UpperText(value)});
  }
  return out;
}

bool IsNoteField(const QString& name) { return UpperText(TrimText(name)) == QStringLiteral("NOTE"); }

TCardGrid CardGrid(const std::vector<TCardField>& fields, int gridHeight) {
  TCardGrid g;
  g.RowsPerColumn = std::max(gridHeight / kCardGridRowHeight, 1);
  int i = -1;
  int pairs = 2;
  g.Cells.assign(2, std::vector<QString>(std::size_t(g.RowsPerColumn)));
  for (const TCardField& f : fields) {
    if (IsNoteField(f.Name)) {
      g.HasNote = true;  // a later note replaces an earlier one
      g.NoteLabel = f.Name + QStringLiteral(":  ");
      g.NoteValue = f.Value;
      continue;
    }
    if (++i == g.RowsPerColumn) {
      i = 0;
      pairs += 2;
      g.Cells.resize(std::size_t(pairs), std::vector<QString>(std::size_t(g.RowsPerColumn)));
    }
    g.Cells[std::size_t(pairs - 2)][std::size_t(i)] = f.Name + QStringLiteral(": ");
    g.Cells[std::size_t(pairs - 1)][std::size_t(i)] = f.Value;
  }
  g.ColCount = pairs;
  return g;
}

std::vector<TCardLabel> CardPanelLayout(const std::vector<TCardField>& fields, const TCardPanelLayoutInput& in) {
  std::vector<TCardLabel> out;
  const int top = in.yStart + (in.SideBySide ? 15 : 0);
  int x = in.xStart, y = top;
  for (const TCardField& f : fields) {
    TCardLabel l;
    l.Field = f.Field;
    l.Caption = AltoBasso(f.Name);
    l.Value = f.Value;
    if (IsNoteField(f.Name)) {
      l.Note = true;
      l.NameLeft = in.xStart + 420;
      l.NameTop = l.ValueTop = in.CardHeight - 90;
      out.push_back(l);
      continue;
    }
    l.NameLeft = l.ValueLeft = x;
    l.NameTop = y;
    l.ValueTop = y + in.NameHeight + 5;
    out.push_back(l);
    y += in.yStep;
    if (y >= in.Limit) {
      x += in.ItemWidth + in.xGap;
      y = top;
    }
  }
  return out;
}

int CardPanelLimit(int windowHeight, int topBarHeight, int statusBarHeight, int gridPanelHeight, int cardTop) {
  const int limit = (windowHeight - topBarHeight - statusBarHeight - gridPanelHeight) - (cardTop - topBarHeight) - 200;
  return std::min(limit, 400);
}

}  // namespace qv
