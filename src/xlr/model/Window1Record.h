// WINDOW1 (0x003D): one workbook window; and CODEPAGE (0x0042).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "xlr/model/BaseRecord.h"

namespace xlr {

// The 18-byte body is kept as read; every accessor checks that its field lies inside it
// (XlsErr 4), so a short record from a file never reads past its end.
class TWindow1Record : public TxBaseRecord {
public:
  static constexpr int32_t RecordId = 0x003D;
  static constexpr size_t Length = 18;
  TWindow1Record(int32_t id, std::vector<uint8_t> body);
  // Position 0,0, size 20985 x 12615, scroll bars and tabs shown (0x0038), active sheet
  // 0, first visible tab 0, one selected tab, tab ratio 600.
  static std::unique_ptr<TWindow1Record> CreateDefault();

  int16_t Get_xWin() const;
  void Set_xWin(int16_t v);
  void Set_yWin(int16_t v);
  uint16_t Get_dxWin() const;  // 0 reads as 1
  void Set_dxWin(uint16_t v);
  uint16_t Get_dyWin() const;  // 0 reads as 1
  void Set_dyWin(uint16_t v);
  uint16_t Get_Options() const;
  void Set_Options(uint16_t v);
  uint16_t Get_ActiveSheet() const;
  // Also sets the first visible tab to 0 and the number of selected tabs to 1.
  void Set_ActiveSheet(uint16_t v);
  uint16_t Get_FirstSheetVisible() const;
  void Set_FirstSheetVisible(uint16_t v);
  uint16_t Get_TabsSelected() const;
  void Set_TabsSelected(uint16_t v);
  uint16_t Get_TabRatio() const;
  void Set_TabRatio(uint16_t v);
};

class TCodePageRecord : public TxBaseRecord {
public:
  static constexpr int32_t RecordId = 0x0042;
  TCodePageRecord(int32_t id, std::vector<uint8_t> body);
};

}  // namespace xlr
