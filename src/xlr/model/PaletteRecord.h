// The PALETTE record (0x0092): the workbook's 56 colours, completed from the
// default palette where the file gives fewer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "xlr/core/UIColor.h"
#include "xlr/model/BaseRecord.h"

namespace xlr {

class TPaletteRecord : public TxBaseRecord {
public:
  static constexpr int32_t RecordId = 0x0092;

  // Completes the body: a short body or a count below 56 takes the missing
  // entries from the default palette. An empty body is XlsErr 4.
  TPaletteRecord(int32_t id, std::unique_ptr<TContinueRecord>& continuation, std::vector<uint8_t> body);
  TPaletteRecord(int32_t id, std::vector<uint8_t> body);
  // A record holding the default palette.
  static std::unique_ptr<TPaletteRecord> CreateStandard();
  // GetRgbColor, GetColor and ContainsColor of the default palette, read from its constants.
  static TUIColor StandardRgbColor(int32_t i);
  static uint32_t StandardColor(int32_t i);
  static bool StandardContainsColor(TUIColor color);

  static constexpr int32_t Count() { return 56; }
  // Entry i (0..55) as stored: 0x00BBGGRR. XlsErr 31 outside 0..55.
  uint32_t GetColor(int32_t i) const;
  // Entry i as an opaque colour. XlsErr 31 outside 0..55.
  TUIColor GetRgbColor(int32_t i) const;
  bool ContainsColor(TUIColor color) const { return FColorLocator.count(color.ToArgb() | 0xFF000000u) > 0; }
  // XlsErr 1 outside 0..55.
  void SetColor(int32_t i, TUIColor color);
  bool IsStandard() const;
  uint32_t Version() const { return FVersion; }

protected:
  std::unique_ptr<TxBaseRecord> MemberwiseClone() const override;

private:
  void Complete();
  void FillCaches();
  static void CheckIndex(int32_t i);

  std::array<TUIColor, 56> FRgbColorCache{};
  std::unordered_multiset<uint32_t> FColorLocator;
  uint32_t FVersion = 0;
};

}  // namespace xlr
