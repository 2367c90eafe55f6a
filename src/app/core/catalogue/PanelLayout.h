#pragma once
// Where the parameter panel puts each field's label, value list, range label,
// clear label and tablet button, in both display modes.

#include <QString>
#include <functional>
#include <vector>

namespace qv {

// The six layout numbers in use, copied at start-up from one of the two sets.
struct TLayoutValues {
  int xStart = 10, yStart = 10, xGap = 5, yGap = 15, yStep = 25, ItemWidth = 200;
};

inline constexpr TLayoutValues kSideBySideDefaults{10, 10, 5, 15, 25, 200};
inline constexpr TLayoutValues kStackedDefaults{10, 10, 10, 15, 42, 180};

enum class TDisplayMode { SideBySide = 1, Stacked = 2 };

struct TPanelSettings {
  TLayoutValues L;
  TDisplayMode DisplayMode = TDisplayMode::SideBySide;
  bool TabletAspect = false;
  int NumColumn = 3;
};

// Widths that only the widgets know.
struct TControlMetrics {
  int RangeWidth = 0;   // the range label ("(R)" or "Range")
  int ClearWidth = 0;   // the "Canc" label
  std::function<int(const QString& caption)> CaptionWidth;  // a field label sized to its caption
  // Whether a field can show its range label (a field marked for ranges); none when not given.
  std::function<bool(int field)> RangeField;
};

struct TBox {
  int Left = 0, Top = 0, Width = 0;
  bool operator==(const TBox&) const = default;
};

inline constexpr int kTabletButtonWidth = 30;
inline constexpr int kTabletButtonHeight = 26;
// Room the tablet button takes from a value list.
inline constexpr int kTabletListCut = 35;

struct TFieldLayout {
  int Field = -1;        // column of the field
  bool Placed = false;   // fields marked "!" get controls but no place
  QString Caption;
  TBox Label, List, Range, Clear, Tablet;
};

struct TPanelLayout {
  int PanelHeight = 0;   // side by side sets it; stacked keeps the panel's height
  int LabelWidth = 0;    // side by side computes it; stacked keeps the one before
  int Columns = 0;       // side by side: the columns laid out, fewer than asked when they do not fit
  std::vector<TFieldLayout> Fields;  // one per field with a non-blank name, in column order
};

// The label width of the side-by-side mode for a panel width.
int SideBySideLabelWidth(int panelWidth, const TPanelSettings& s);

// Height the side-by-side mode gives the panel for n placed fields.
int SideBySidePanelHeight(int placedFields, const TPanelSettings& s);

// The label width the side-by-side names need: the widest caption, with its range label when
// the field has one. A caption counts for at most half a list's width; a longer one is cut.
int SideBySideNeededLabelWidth(const std::vector<QString>& names, const TPanelSettings& s,
                               const TControlMetrics& m);

// The columns of "Numero colonne" that a panel `panelWidth` wide holds with labels as wide as
// the names need (at least one).
int SideBySideColumns(const std::vector<QString>& names, const TPanelSettings& s, int panelWidth,
                      const TControlMetrics& m);

// How far the placed controls reach, lists `listHeight` high.
struct TPanelExtent {
  int Right = 0, Bottom = 0;
};
TPanelExtent PanelExtent(const TPanelLayout& layout, int listHeight);

// Lays out the fields named in `names` (the grid's name row: "#" and "!" still there).
TPanelLayout LayoutPanel(const std::vector<QString>& names, const TPanelSettings& s, int panelWidth,
                         int panelHeight, int previousLabelWidth, const TControlMetrics& m);

}  // namespace qv
