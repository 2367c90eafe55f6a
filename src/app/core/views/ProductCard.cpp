/*
 * Turns one grid row into the list of fields a product card shows, then lays the list out in two
 * ways. CardGrid packs name/value pairs into pairs of columns for the grid presentation.
 * CardPanelLayout computes the pixel positions of stacked labels, sizing its columns from the
 * limit, the width and the height. Both keep note fields out of the listing and hold them apart.
 * CardPanelLimit gives the limit that CardPanelLayout reads as a column's end.
 */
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
    // The name keeps its markers, and the value is upper-cased without trimming.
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
    // i is the row within the current pair of columns, and reaching RowsPerColumn opens a new
    // pair. For example, gridHeight 60 gives 2 rows, so five fields fill columns 0–1, 2–3 and 4–5,
    // and ColCount is 6.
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

int CardValueColumnWidth(int colCount, int gridWidth) {
  // For example, 6 columns in 900 pixels make 3 pairs of 300; less the 120-pixel name column this
  // gives 180, kept between 120 and 300.
  const int pairs = std::max(colCount / 2, 1);
  return std::clamp(gridWidth / pairs - kCardNameColumnWidth, kCardNameColumnWidth, kCardValueColumnWidth);
}

std::vector<TCardLabel> CardPanelLayout(const std::vector<TCardField>& fields, const TCardPanelLayoutInput& in) {
  std::vector<TCardLabel> out;
  const int top = in.yStart + (in.SideBySide ? 15 : 0);
  const int step = std::max(in.yStep, 1);
  // Rows of a column: the limit ends a column once y reaches it.
  int rows = 1;
  while (top + rows * step < in.Limit) ++rows;
  if (in.Width > 0) {
    const int listed = int(std::count_if(fields.begin(), fields.end(), [](const TCardField& f) { return !IsNoteField(f.Name); }));
    // Columns, with xStart of room on both sides, that the width holds.
    const int fit = std::max((in.Width - 2 * in.xStart + in.xGap) / std::max(in.ItemWidth + in.xGap, 1), 1);
    // For example, a width of 600 with the default set fits (600 - 20 + 10) / 190 = 3 columns, so
    // 35 listed fields need 12 rows instead of 10.
    rows = std::max(rows, (listed + fit - 1) / fit);
  }
  if (in.Height > 0) {
    // A column's last value ends 5 above the bottom of the labels' room.
    const auto bottom = [&](int n) { return top + (n - 1) * step + 2 * in.NameHeight + 5 + 5; };
    int most = 1;
    while (bottom(most + 1) <= in.Height) ++most;
    rows = std::min(rows, most);
  }
  int x = in.xStart, y = top, row = 0;
  for (const TCardField& f : fields) {
    TCardLabel l;
    l.Field = f.Field;
    l.Caption = AltoBasso(f.Name);
    l.Value = f.Value;
    if (IsNoteField(f.Name)) {
      l.Note = true;
      l.NameLeft = in.xStart + kCardNoteLeft;
      // This is only a first place, 90 above the card's bottom; the pass below sets the final top.
      l.NameTop = l.ValueTop = in.CardHeight - 90;
      out.push_back(l);
      continue;
    }
    l.NameLeft = l.ValueLeft = x;
    l.NameTop = y;
    l.ValueTop = y + in.NameHeight + 5;
    out.push_back(l);
    y += in.yStep;
    if (++row == rows) {
      x += in.ItemWidth + in.xGap;
      y = top;
      row = 0;
    }
  }
  // The note runs from its left to the card's right edge: below the columns that reach into it.
  int below = 0;
  for (const TCardLabel& l : out)
    if (!l.Note && l.NameLeft + in.ItemWidth > in.xStart + kCardNoteLeft)
      below = std::max(below, l.ValueTop + in.NameHeight + 10);
  // Its lines end 5 above the card's bottom, and above the bottom of the labels' room.
  const int line = std::max(in.LineHeight > 0 ? in.LineHeight : in.NameHeight, 1);
  int lines = std::max(in.NoteLines, 1);
  if (in.Height > 0) lines = std::clamp((in.Height - 5 - below) / line, 1, lines);
  for (TCardLabel& l : out)
    if (l.Note) {
      l.Lines = lines;
      // The note moves up as far as its lines need, but never above the columns it would cross.
      l.NameTop = l.ValueTop = std::max(std::min(l.NameTop, in.CardHeight - lines * line - 5), below);
    }
  return out;
}

int CardPanelLimit(int windowHeight, int topBarHeight, int statusBarHeight, int gridPanelHeight, int cardTop) {
  const int limit = (windowHeight - topBarHeight - statusBarHeight - gridPanelHeight) - (cardTop - topBarHeight) - 200;
  // For example, a window of 1000, a top bar of 50, a status bar of 20, a grid of 300 and a card
  // top of 400 give 630 - 350 - 200 = 80.
  return std::min(limit, 400);
}

}  // namespace qv
