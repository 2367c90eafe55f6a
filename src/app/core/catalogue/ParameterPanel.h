#pragma once
// The state of the parameter panel: one value list per field with its label,
// range label, clear label and tablet button, and the faceted refresh that
// narrows the products and refills the lists.

#include <QString>
#include <cstdint>
#include <vector>

#include "app/core/catalogue/CatalogueView.h"
#include "app/core/catalogue/PanelLayout.h"
#include "app/core/catalogue/Rules.h"

namespace qv {

// A value list is chosen (its text is a filter), free (several values remain)
// or fixed (one value remains and is shown, or none).
enum class TListState { Chosen, Free, Fixed };

// The list's colour follows from its state.
inline constexpr unsigned kColourChosen = 0xC0DCC0;  // money green
enum class TListColour { MoneyGreen, Window, ButtonFace };
TListColour ColourOf(TListState s);

enum class TTabletGlyph { List, Clear };

struct TFieldControls {
  int Field = -1;
  bool Placed = false;
  QString Caption;                // label caption; empty for fields not placed
  std::vector<uint32_t> Items;    // codes of the column, in list order
  QString Text;
  TListState State = TListState::Fixed;
  bool ListEnabled = false;
  bool LabelEnabled = false;
  bool RangeVisible = false, RangeEnabled = false;
  bool ClearVisible = false, ClearEnabled = false;
  bool TabletEnabled = false;
  TTabletGlyph Glyph = TTabletGlyph::List;
  int LabelWidth = 0, ListWidth = 0;  // side by side: widths change with the state
};

// The two search boxes at the top.
struct TSearchBoxes {
  QString Codice;
  bool CodiceStartsWith = true;      // "Inizia per", else "Contiene"
  QString Produttore;
  bool ProduttoreStartsWith = true;
};

struct TRefreshResult {
  int Total = 0;       // "Articoli totali"
  int Selected = 0;    // "Articoli selezionati"
  bool ShowUnlock = false;  // "Sblocca i parametri di ricerca"
};

// What the range dialog starts with.
struct TRangeChoice {
  std::vector<QString> Items;
  QString From, To;  // the lowest and highest numbers among the items
};

// One entry of the unlock dialog.
struct TUnlockEntry {
  int Field;
  QString Text;  // caption + ": " + value
};

class TParameterPanel {
 public:
  // Controls for every field with a non-blank name, laid out by `layout`.
  void Build(const TCatalogue& cat, const TPanelSettings& settings, const TControlMetrics& metrics,
             const TPanelLayout& layout);
  void Clear();

  int LabelWidth() const { return FLabelWidth; }
  // A new label width, after the panel was laid out again: every label keeps its cut for the
  // range label.
  void SetLabelWidth(int width);
  const TPanelSettings& Settings() const { return FSettings; }
  const TControlMetrics& Metrics() const { return FMetrics; }
  // Controls of a column, or nullptr for a column without controls.
  TFieldControls* Field(int col);
  const TFieldControls* Field(int col) const;
  std::vector<TFieldControls>& Fields() { return FFields; }
  const std::vector<TFieldControls>& Fields() const { return FFields; }

  QString ItemText(int col, int index) const;
  std::vector<QString> ItemTexts(int col) const;

  // Applies every filter to `view` (already restored) and refills the lists.
  TRefreshResult Aggiorna(TCatalogueView& view, const TSearchBoxes& boxes, const TFieldRoles& roles);

  // The range label of a field shows when its name has "+" and more than two values remain.
  bool IsForRange(int col) const;

  // A value chosen in a list (typed or picked). False when nothing changed.
  void SelectItem(int col, const QString& text);
  // A value set through the range or tablet dialog.
  void ChooseText(int col, const QString& text);
  void ClearSelect(int col);
  void ClearSelectButton(int col);
  // Every field back to empty, fixed and disabled ("Ripristina").
  void Azzera();

  TRangeChoice RangeChoice(int col, QChar decimalSeparator) const;

  std::vector<TUnlockEntry> UnlockEntries() const;
  // After the unlock dialog: checked entries stay chosen, the others are freed.
  void ApplyUnlock(const std::vector<TUnlockEntry>& entries, const std::vector<bool>& checked);

  // Field last chosen and its text.
  int IndexSelected = 0;
  QString TextSelected;

 private:
  void MarkChosen(TFieldControls& f);
  void ResetWidths(TFieldControls& f, bool resetLabel);
  bool Side() const { return FSettings.DisplayMode == TDisplayMode::SideBySide; }
  int BaseListWidth() const;

  const TCatalogue* FCat = nullptr;
  TPanelSettings FSettings;
  TControlMetrics FMetrics;
  int FLabelWidth = 0;
  std::vector<TFieldControls> FFields;
  std::vector<int> FByColumn;  // column -> index in FFields, -1 when none
  std::vector<uint32_t> FStamp, FFirstCode;  // scratch of the refresh
  uint32_t FEpoch = 0;
};

}  // namespace qv
