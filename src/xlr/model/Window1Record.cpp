/*
 * Accessors read and write 16-bit fields at fixed offsets of the WINDOW1 body. CreateDefault
 * zero-fills the body before setting the non-zero defaults, so the position, active sheet and
 * first visible tab start at 0.
 */
#include "xlr/model/Window1Record.h"

#include "xlr/core/XlrMessages.h"

namespace xlr {

TWindow1Record::TWindow1Record(int32_t id, std::vector<uint8_t> body) : TxBaseRecord(id, std::move(body)) {}

std::unique_ptr<TWindow1Record> TWindow1Record::CreateDefault() {
  auto w = std::make_unique<TWindow1Record>(RecordId, std::vector<uint8_t>(Length, 0));
  w->Set_dxWin(20985);
  w->Set_dyWin(12615);
  w->Set_Options(0x0038);
  w->Set_TabsSelected(1);
  w->Set_TabRatio(600);
  return w;
}

// The horizontal position is read as signed.
int16_t TWindow1Record::Get_xWin() const { return static_cast<int16_t>(GetWord(0)); }
void TWindow1Record::Set_xWin(int16_t v) { SetWord(0, static_cast<uint16_t>(v)); }
void TWindow1Record::Set_yWin(int16_t v) { SetWord(2, static_cast<uint16_t>(v)); }
uint16_t TWindow1Record::Get_dxWin() const {
  const uint16_t v = GetWord(4);
  // A stored width of 0 is reported as 1, so callers never get a zero size.
  return v == 0 ? 1 : v;
}
void TWindow1Record::Set_dxWin(uint16_t v) { SetWord(4, v); }
uint16_t TWindow1Record::Get_dyWin() const {
  const uint16_t v = GetWord(6);
  return v == 0 ? 1 : v;
}
void TWindow1Record::Set_dyWin(uint16_t v) { SetWord(6, v); }
uint16_t TWindow1Record::Get_Options() const { return GetWord(8); }
void TWindow1Record::Set_Options(uint16_t v) { SetWord(8, v); }
uint16_t TWindow1Record::Get_ActiveSheet() const { return GetWord(10); }
void TWindow1Record::Set_ActiveSheet(uint16_t v) {
  // Besides the active sheet, this resets the first visible tab (offset 12) to 0 and the selected
  // tab count (offset 14) to 1.
  SetWord(10, v);
  SetWord(12, 0);
  SetWord(14, 1);
}
uint16_t TWindow1Record::Get_FirstSheetVisible() const { return GetWord(12); }
void TWindow1Record::Set_FirstSheetVisible(uint16_t v) { SetWord(12, v); }
uint16_t TWindow1Record::Get_TabsSelected() const { return GetWord(14); }
void TWindow1Record::Set_TabsSelected(uint16_t v) { SetWord(14, v); }
uint16_t TWindow1Record::Get_TabRatio() const { return GetWord(16); }
void TWindow1Record::Set_TabRatio(uint16_t v) { SetWord(16, v); }

// The CODEPAGE body is kept as given.
TCodePageRecord::TCodePageRecord(int32_t id, std::vector<uint8_t> body) : TxBaseRecord(id, std::move(body)) {}

}  // namespace xlr
