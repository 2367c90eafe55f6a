/*
 * Works out where each field's controls sit on the filter panel. A blank name gets no entry and a
 * name starting with "!" gets an unplaced entry. Every other name gets a caption label, a list, a
 * clear button, a range label and, for the tablet aspect, a tablet button. Side-by-side mode puts
 * each label left of its list, in as many of NumColumn columns as leave the labels room, and
 * derives the panel height from the placed fields. The other mode puts the caption above the list
 * and uses the given height. PanelExtent measures the placed boxes' right and bottom edges.
 */
#include "app/core/catalogue/PanelLayout.h"

#include <algorithm>

#include "app/core/catalogue/CatalogueText.h"

namespace qv {

namespace {
// A zero or negative column setting counts as one, which also keeps the divisions below away from
// zero.
int Columns(const TPanelSettings& s) { return std::max(s.NumColumn, 1); }
}  // namespace

int SideBySidePanelHeight(int placedFields, const TPanelSettings& s) {
  const int n = Columns(s);
  // Rounds up: 7 fields in 3 columns take 3 rows.
  const int rows = placedFields / n + (placedFields % n ? 1 : 0);
  return rows * s.L.yStep + s.L.yStart + 20;
}

int SideBySideLabelWidth(int panelWidth, const TPanelSettings& s) {
  const int n = Columns(s);
  // Width per column after the margins and each column's list and gap. A panel 800 wide with
  // xStart 10, ItemWidth 150, xGap 5 and 2 columns gives (800 - 20 - 310) / 2 = 235. The result
  // can be negative on a narrow panel.
  return (panelWidth - 2 * s.L.xStart - (s.L.ItemWidth + s.L.xGap) * n) / n;
}

int SideBySideNeededLabelWidth(const std::vector<QString>& names, const TPanelSettings& s,
                               const TControlMetrics& m) {
  int need = 0;
  for (int i = 0; i < int(names.size()); ++i) {
    const QString& name = names[std::size_t(i)];
    if (TrimText(name).isEmpty() || name.startsWith(u'!')) continue;
    // A caption is capped at half the list width, and counts as zero when no width callback is
    // given.
    const int caption = m.CaptionWidth ? std::min(m.CaptionWidth(AltoBasso(name)), s.L.ItemWidth / 2) : 0;
    // A range field's label shares the label area, so its width and a gap add to the need.
    const int range = m.RangeField && m.RangeField(i) ? m.RangeWidth + s.L.xGap : 0;
    need = std::max(need, caption + range);
  }
  return need;
}

namespace {
// The columns a panel `panelWidth` wide holds with labels `need` wide (at least one).
int ColumnsHolding(int need, const TPanelSettings& s, int panelWidth) {
  TPanelSettings fewer = s;
  fewer.NumColumn = Columns(s);
  while (fewer.NumColumn > 1 && SideBySideLabelWidth(panelWidth, fewer) < need) --fewer.NumColumn;
  return fewer.NumColumn;
}
}  // namespace

int SideBySideColumns(const std::vector<QString>& names, const TPanelSettings& s, int panelWidth,
                      const TControlMetrics& m) {
  return ColumnsHolding(SideBySideNeededLabelWidth(names, s, m), s, panelWidth);
}

TPanelLayout LayoutPanel(const std::vector<QString>& names, const TPanelSettings& s, int panelWidth,
                         int panelHeight, int previousLabelWidth, const TControlMetrics& m) {
  const TLayoutValues& L = s.L;
  const bool side = s.DisplayMode == TDisplayMode::SideBySide;
  TPanelLayout out;
  out.PanelHeight = panelHeight;
  out.LabelWidth = previousLabelWidth;
  if (side) {
    int placed = 0;
    for (const QString& n : names)
      if (!TrimText(n).isEmpty() && !n.startsWith(u'!')) ++placed;
    // No more columns than hold their names; a single column too narrow for them is made wider
    // and the panel scrolls sideways rather than lose them.
    const int need = SideBySideNeededLabelWidth(names, s, m);
    TPanelSettings used = s;
    used.NumColumn = out.Columns = ColumnsHolding(need, s, panelWidth);
    out.PanelHeight = SideBySidePanelHeight(placed, used);
    // The max lets a single column keep the width its names need.
    out.LabelWidth = std::max(SideBySideLabelWidth(panelWidth, used), need);
  }
  const int lw = out.LabelWidth;
  int x = L.xStart, y = L.yStart;
  for (int i = 0; i < int(names.size()); ++i) {
    const QString& name = names[std::size_t(i)];
    if (TrimText(name).isEmpty()) continue;
    TFieldLayout f;
    f.Field = i;
    f.Placed = !name.startsWith(u'!');
    if (!f.Placed) {
      out.Fields.push_back(f);
      continue;
    }
    f.Caption = AltoBasso(name);
    const int listWidth = s.TabletAspect ? L.ItemWidth - kTabletListCut : L.ItemWidth;
    if (side) {
      f.Label = {x, y + 5, lw};
      f.List = {x + lw + L.xGap, y, listWidth};
      f.Clear = {x + lw + L.xGap + L.ItemWidth - m.ClearWidth, y + 5, m.ClearWidth};
      // The range label sits at the right end of the label box, inside the width counted as
      // needed.
      f.Range = {x + lw - m.RangeWidth, y + 5, m.RangeWidth};
      if (s.TabletAspect) {
        f.Tablet = {listWidth + x + lw + L.xGap + 1, y - 2, kTabletButtonWidth};
        f.Clear.Left = f.Tablet.Left + f.Tablet.Width + 3;
      }
      y += L.yStep;
      // A new column starts once the next row would come within 30 of the panel's bottom.
      if (y >= out.PanelHeight - 30) {
        x += lw + L.ItemWidth + 5;
        y = L.yStart;
      }
    } else {
      f.List = {x, y + L.yGap, listWidth};
      f.Clear = {x + listWidth - m.ClearWidth, y, m.ClearWidth};
      if (s.TabletAspect) {
        f.Tablet = {listWidth + x + 1, y + L.yGap - 2, kTabletButtonWidth};
        f.Clear.Left = f.Tablet.Left;
      }
      // The caption shares its line with the range label after it and, at the list's right end,
      // "Canc" (and the top of the tablet button): a longer one is cut to the room before them.
      const int rangeRoom = m.RangeField && m.RangeField(i) ? m.RangeWidth + 5 : 0;
      // E.g. Clear.Left 140, x 10 and a range field with RangeWidth 40 leave 140 - 5 - 10 - 45 =
      // 80 for the caption.
      const int room = std::max(f.Clear.Left - 5 - x - rangeRoom, 0);
      const int captionWidth = std::min(m.CaptionWidth ? m.CaptionWidth(f.Caption) : 0, room);
      f.Label = {x, y, captionWidth};
      f.Range = {x + captionWidth + 5, y, m.RangeWidth};
      y += L.yStep;
      // In this mode the column wraps 80 from the bottom and steps by the item width plus gap.
      if (y >= out.PanelHeight - 80) {
        x += L.ItemWidth + L.xGap;
        y = L.yStart;
      }
    }
    out.Fields.push_back(f);
  }
  return out;
}

TPanelExtent PanelExtent(const TPanelLayout& layout, int listHeight) {
  TPanelExtent e;
  for (const TFieldLayout& f : layout.Fields) {
    if (!f.Placed) continue;
    // The list's bottom uses the given list height, and the tablet button adds its height only
    // when it has a width.
    for (const TBox& b : {f.Label, f.List, f.Range, f.Clear, f.Tablet}) e.Right = std::max(e.Right, b.Left + b.Width);
    e.Bottom = std::max({e.Bottom, f.List.Top + listHeight, f.Tablet.Top + (f.Tablet.Width ? kTabletButtonHeight : 0)});
  }
  return e;
}

}  // namespace qv
