/*
 * Holds the control state of each field in the parameter panel and computes it from a catalogue
 * view. Build copies the settings, metrics and the layout's fields into FFields, and FByColumn
 * finds a field's entry by its column. Aggiorna applies the search boxes and chosen values as
 * filters on the view, then refills each unchosen list from the rows left and sets states, enabled
 * flags and side-by-side widths. The selection methods only change a field's state and widths; the
 * values they free are recomputed at the next Aggiorna.
 */
#include "app/core/catalogue/ParameterPanel.h"

#include <algorithm>
#include <cmath>

#include "app/core/catalogue/CatalogueText.h"

namespace qv {

// Maps each state to its list colour; the final return is reached only for a value outside the
// three enumerators.
TListColour ColourOf(TListState s) {
  switch (s) {
    case TListState::Chosen: return TListColour::MoneyGreen;
    case TListState::Free: return TListColour::Window;
    case TListState::Fixed: return TListColour::ButtonFace;
  }
  return TListColour::ButtonFace;
}

void TParameterPanel::Clear() {
  FCat = nullptr;
  FFields.clear();
  FByColumn.clear();
}

void TParameterPanel::Build(const TCatalogue& cat, const TPanelSettings& settings,
                            const TControlMetrics& metrics, const TPanelLayout& layout) {
  // Clearing first means no controls from an earlier catalogue survive. FCat keeps only a pointer,
  // so the catalogue must outlive the panel's use of it.
  Clear();
  FCat = &cat;
  FSettings = settings;
  FMetrics = metrics;
  FLabelWidth = layout.LabelWidth;
  // Every column starts with -1 (no controls); layout entries whose field lies outside the
  // catalogue's columns are skipped below.
  FByColumn.assign(std::size_t(cat.ColCount()), -1);
  for (const TFieldLayout& l : layout.Fields) {
    if (l.Field < 0 || l.Field >= cat.ColCount()) continue;
    TFieldControls f;
    f.Field = l.Field;
    f.Placed = l.Placed;
    f.Caption = l.Caption;
    f.LabelWidth = l.Label.Width;
    f.ListWidth = l.List.Width;
    // The index is taken before push_back, so it is the new entry's position; if the layout names
    // the same column twice, the mapping points at the last entry.
    FByColumn[std::size_t(l.Field)] = int(FFields.size());
    FFields.push_back(std::move(f));
  }
}

TFieldControls* TParameterPanel::Field(int col) {
  if (col < 0 || col >= int(FByColumn.size()) || FByColumn[std::size_t(col)] < 0) return nullptr;
  return &FFields[std::size_t(FByColumn[std::size_t(col)])];
}

const TFieldControls* TParameterPanel::Field(int col) const {
  // The const overload reuses the non-const lookup and only reads through it.
  return const_cast<TParameterPanel*>(this)->Field(col);
}

QString TParameterPanel::ItemText(int col, int index) const {
  const TFieldControls* f = Field(col);
  if (!f || !FCat || index < 0 || index >= int(f->Items.size())) return {};
  // Items hold column codes, so the text is the column's trimmed spelling of the code at that
  // index.
  return FCat->Columns[std::size_t(col)].Trimmed(f->Items[std::size_t(index)]);
}

std::vector<QString> TParameterPanel::ItemTexts(int col) const {
  std::vector<QString> out;
  if (const TFieldControls* f = Field(col))
    for (int k = 0; k < int(f->Items.size()); ++k) out.push_back(ItemText(col, k));
  return out;
}

void TParameterPanel::SetLabelWidth(int width) {
  // Side-by-side labels shift by the change rather than reset, so a label narrowed for the range
  // label stays narrowed by the same amount: going from width 120 to 150 turns a 95 label into
  // 125. Stacked mode only records the new width.
  const int change = width - FLabelWidth;
  FLabelWidth = width;
  if (Side())
    for (TFieldControls& f : FFields) f.LabelWidth += change;
}

int TParameterPanel::BaseListWidth() const {
  // In tablet aspect the list gives up kTabletListCut to the tablet button: ItemWidth 200 gives
  // 165.
  return FSettings.TabletAspect ? FSettings.L.ItemWidth - kTabletListCut : FSettings.L.ItemWidth;
}

bool TParameterPanel::IsForRange(int col) const {
  const TFieldControls* f = Field(col);
  // A range needs the '+' marker on the name and at least three items; with two values or fewer,
  // no range label is shown.
  return f && FCat && FCat->Names[std::size_t(col)].startsWith(u'+') && f->Items.size() > 2;
}

TRefreshResult TParameterPanel::Aggiorna(TCatalogueView& view, const TSearchBoxes& boxes,
                                         const TFieldRoles& roles) {
  TRefreshResult res;
  // Nothing is filtered when Build has not run or the view shows another catalogue; the result
  // then stays all zero.
  if (!FCat || view.Catalogue() != FCat) return res;
  const bool side = Side();

  // The search boxes first, then every chosen value.
  if (!TrimText(boxes.Codice).isEmpty())
    view.SetFilter(roles.Search1, boxes.Codice,
                   boxes.CodiceStartsWith ? TFilterMode::StartsWith : TFilterMode::Contains);
  if (!TrimText(boxes.Produttore).isEmpty())
    view.SetFilter(roles.Search2, boxes.Produttore,
                   boxes.ProduttoreStartsWith ? TFilterMode::StartsWith : TFilterMode::Contains);
  // Names starting with '>' match chosen values by containment; all other names match by equality.
  for (TFieldControls& f : FFields)
    if (f.State == TListState::Chosen)
      view.SetFilter(f.Field, f.Text,
                     FCat->Names[std::size_t(f.Field)].startsWith(u'>') ? TFilterMode::Contains
                                                                        : TFilterMode::Equal);

  // Each other list offers the values the remaining products still have.
  const std::vector<uint32_t>& rows = view.Rows();
  for (TFieldControls& f : FFields) {
    if (f.State == TListState::Chosen) continue;
    const TCatalogueColumn& column = FCat->Columns[std::size_t(f.Field)];
    // The scratch arrays grow to the largest group count met and are reused across fields and
    // refreshes.
    if (FStamp.size() < column.GroupCount()) {
      FStamp.resize(column.GroupCount(), 0);
      FFirstCode.resize(column.GroupCount(), 0);
    }
    // Each field gets a new epoch, so a stamp equal to FEpoch means the group was already met for
    // this field, with no need to clear the array. When the counter wraps to 0, the stamps are
    // cleared once and counting restarts at 1.
    if (++FEpoch == 0) {
      std::fill(FStamp.begin(), FStamp.end(), 0u);
      FEpoch = 1;
    }
    std::vector<uint32_t> groups;
    const uint32_t* codes = column.Codes.data();
    for (uint32_t row : rows) {
      const uint32_t code = codes[row];
      const uint32_t g = column.Group(code);
      // Codes without a group are left out, and a group met earlier in the rows is skipped, so
      // each group appears once.
      if (g == TCatalogueColumn::NoGroup || FStamp[g] == FEpoch) continue;
      FStamp[g] = FEpoch;
      FFirstCode[g] = code;  // the first spelling met is the one shown
      groups.push_back(g);
    }
    // Sorting the group numbers fixes the list order whatever the row order; each item is the
    // first code of its group met in the rows.
    std::sort(groups.begin(), groups.end());
    f.Items.resize(groups.size());
    for (std::size_t k = 0; k < groups.size(); ++k) f.Items[k] = FFirstCode[groups[k]];

    // With one value or none left, the list is fixed and shows that value unless it is "-". Its
    // label is enabled only when there is text to show.
    if (f.Items.size() <= 1) {
      f.Text.clear();
      if (f.Items.size() == 1) {
        const QString& only = column.Trimmed(f.Items[0]);
        if (only != u"-") f.Text = only;
      }
      f.State = TListState::Fixed;
      f.ListEnabled = false;
      f.LabelEnabled = !f.Text.isEmpty();
      f.RangeVisible = f.RangeEnabled = false;
      f.TabletEnabled = false;
      if (side) f.LabelWidth = FLabelWidth;
    } else {
      f.Text.clear();
      f.State = TListState::Free;
      f.ListEnabled = true;
      f.LabelEnabled = true;
      f.TabletEnabled = true;
    }
    // The clear label is hidden on every unchosen list; chosen lists keep theirs from MarkChosen.
    f.ClearVisible = f.ClearEnabled = false;
    if (side) f.ListWidth = BaseListWidth();
  }

  // The code and manufacturer boxes once more, on the first two columns.
  if (!boxes.Codice.isEmpty()) view.SetFilter(0, TrimText(boxes.Codice), TFilterMode::Contains);
  if (!boxes.Produttore.isEmpty()) view.SetFilter(1, TrimText(boxes.Produttore), TFilterMode::Contains);

  // This covers every list with two or more items, chosen ones included. Side by side, a range
  // field's label gives up the range label's width plus xGap: 150 - 40 - 5 = 105.
  for (TFieldControls& f : FFields) {
    if (f.Items.size() <= 1) continue;
    const bool range = IsForRange(f.Field);
    f.RangeEnabled = true;
    f.RangeVisible = range;
    if (side) f.LabelWidth = range ? FLabelWidth - FMetrics.RangeWidth - FSettings.L.xGap : FLabelWidth;
  }

  // Selected leaves one of the view's rows out of the count. ShowUnlock needs exactly one other
  // row and a non-empty cell in column 0 of row 1.
  res.Total = FCat->ProductCount();
  res.Selected = view.RowCount() - 1;
  res.ShowUnlock = view.RowCount() == 2 && !view.Cells(0, 1).isEmpty();
  return res;
}

// In tablet aspect the tablet button shows the clear glyph; otherwise the clear label appears.
// Side by side, the list narrows for whichever of these sits beside it: ItemWidth -
// kTabletListCut, or ItemWidth - ClearWidth - xGap, for example 200 - 30 - 5 = 165.
void TParameterPanel::MarkChosen(TFieldControls& f) {
  f.State = TListState::Chosen;
  f.ListEnabled = true;
  if (FSettings.TabletAspect) {
    f.Glyph = TTabletGlyph::Clear;
    f.TabletEnabled = true;
  } else {
    f.ClearVisible = f.ClearEnabled = true;
  }
  if (Side())
    f.ListWidth = FSettings.TabletAspect ? FSettings.L.ItemWidth - kTabletListCut
                                         : FSettings.L.ItemWidth - FMetrics.ClearWidth - FSettings.L.xGap;
}

void TParameterPanel::SelectItem(int col, const QString& text) {
  TFieldControls* f = Field(col);
  if (!f) return;
  IndexSelected = col;
  // An empty text clears the choice through ClearSelect, with IndexSelected already set to this
  // column.
  if (text.isEmpty()) {
    ClearSelect(col);
    return;
  }
  TextSelected = text;
  f->Text = text;
  f->RangeVisible = f->RangeEnabled = false;
  // The range label hides while the value is chosen, but the side-by-side label keeps the width
  // narrowed for it.
  if (Side()) f->LabelWidth = FLabelWidth - FMetrics.RangeWidth - FSettings.L.xGap;
  MarkChosen(*f);
}

void TParameterPanel::ChooseText(int col, const QString& text) {
  TFieldControls* f = Field(col);
  if (!f) return;
  if (text.isEmpty()) {
    IndexSelected = col;
    ClearSelect(col);
    return;
  }
  // Unlike SelectItem, this leaves the range label and the label width as they are.
  f->Text = text;
  IndexSelected = col;
  TextSelected = text;
  MarkChosen(*f);
}

// Only side-by-side widths depend on the state; in stacked mode this does nothing. When resetLabel
// is false, the label keeps its current width.
void TParameterPanel::ResetWidths(TFieldControls& f, bool resetLabel) {
  if (!Side()) return;
  f.ListWidth = BaseListWidth();
  if (resetLabel) f.LabelWidth = FLabelWidth;
}

void TParameterPanel::ClearSelect(int col) {
  TFieldControls* f = Field(col);
  if (!f) return;
  f->State = TListState::Free;  // the text goes at the next refresh
  f->RangeVisible = f->RangeEnabled = false;
  // The label goes back to the full FLabelWidth because the range label is now hidden.
  ResetWidths(*f, true);
  if (FSettings.TabletAspect) f->Glyph = TTabletGlyph::List;
  else f->ClearVisible = f->ClearEnabled = false;
}

// Unlike ClearSelect, this keeps the label width and the clear label's visibility, and sets the
// List glyph whatever the aspect.
void TParameterPanel::ClearSelectButton(int col) {
  TFieldControls* f = Field(col);
  if (!f) return;
  f->State = TListState::Free;
  f->RangeVisible = f->RangeEnabled = false;
  ResetWidths(*f, false);
  f->Glyph = TTabletGlyph::List;
}

// Every field, placed or not, becomes empty, fixed and disabled; the lists refill only at the next
// Aggiorna.
void TParameterPanel::Azzera() {
  for (TFieldControls& f : FFields) {
    f.Items.clear();
    f.Text.clear();
    f.State = TListState::Fixed;
    f.ListEnabled = false;
    f.LabelEnabled = false;
    f.RangeVisible = f.RangeEnabled = false;
    f.ClearVisible = f.ClearEnabled = false;
    f.TabletEnabled = false;
    f.Glyph = TTabletGlyph::List;
    ResetWidths(f, true);
  }
}

TRangeChoice TParameterPanel::RangeChoice(int col, QChar decimalSeparator) const {
  TRangeChoice r;
  // The bounds start beyond any expected value, so the first parsed number replaces them; with no
  // number at all, From stays 999999999 and To stays -999999999.
  double lo = 999999999, hi = -999999999;
  for (const QString& item : ItemTexts(col)) {
    r.Items.push_back(item);
    // Items that are "-" or that do not parse (NaN) stay in the list but do not count towards the
    // bounds.
    if (item == u"-") continue;
    const double v = ParseNumberText(item);
    if (std::isnan(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  r.From = FloatToText(lo, decimalSeparator);
  r.To = FloatToText(hi, decimalSeparator);
  return r;
}

// Only fields that have both a value and a caption are offered.
std::vector<TUnlockEntry> TParameterPanel::UnlockEntries() const {
  std::vector<TUnlockEntry> out;
  for (const TFieldControls& f : FFields)
    if (!f.Text.isEmpty() && !f.Caption.isEmpty())
      out.push_back({f.Field, f.Caption + QStringLiteral(": ") + f.Text});
  return out;
}

// checked is matched to entries by position, and entries past its end count as unchecked and are
// freed. Entries whose field has no controls are skipped.
void TParameterPanel::ApplyUnlock(const std::vector<TUnlockEntry>& entries, const std::vector<bool>& checked) {
  for (std::size_t k = 0; k < entries.size(); ++k) {
    TFieldControls* f = Field(entries[k].Field);
    if (!f) continue;
    if (k < checked.size() && checked[k]) {
      MarkChosen(*f);
      continue;
    }
    f->Text.clear();
    f->State = TListState::Free;
    f->RangeVisible = f->RangeEnabled = false;
    if (FSettings.TabletAspect) f->Glyph = TTabletGlyph::List;
    else f->ClearVisible = f->ClearEnabled = false;
    ResetWidths(*f, true);
  }
}

}  // namespace qv
