/*
 * Holds the 56-entry palette as a 2-byte count followed by 4 bytes per colour: red, green, blue
 * and a zero byte. Both constructors run Complete, which pads a short body or a low count from the
 * default palette and then builds the caches. FRgbColorCache holds each entry as an opaque colour
 * for GetRgbColor and IsStandard. FColorLocator holds their ARGB values for ContainsColor.
 * SetColor writes the bytes, rebuilds both caches and bumps FVersion so that holders of derived
 * data can see the change.
 */
#include "xlr/model/PaletteRecord.h"

#include <algorithm>
#include <cstddef>

#include "xlr/core/Palette.h"

namespace xlr {

TPaletteRecord::TPaletteRecord(int32_t id, std::unique_ptr<TContinueRecord>& continuation, std::vector<uint8_t> body)
    : TxBaseRecord(id, continuation, std::move(body)) {
  Complete();
}

TPaletteRecord::TPaletteRecord(int32_t id, std::vector<uint8_t> body) : TxBaseRecord(id, std::move(body)) {
  Complete();
}

std::unique_ptr<TPaletteRecord> TPaletteRecord::CreateStandard() {
  const auto& body = TStandardPalette::Body;
  return std::make_unique<TPaletteRecord>(RecordId, std::vector<uint8_t>(body.begin(), body.end()));
}

TUIColor TPaletteRecord::StandardRgbColor(int32_t i) {
  CheckIndex(i);
  return TStandardPalette::Color(i);
}

uint32_t TPaletteRecord::StandardColor(int32_t i) {
  CheckIndex(i);
  const uint32_t c = TStandardPalette::Colors[size_t(i)];  // stored as red, green, blue, 0
  // Moves the red byte low and the blue byte high to give the stored 0x00BBGGRR form: 0x00102030
  // becomes 0x00302010.
  return (c >> 16) | (c & 0xFF00u) | ((c & 0xFFu) << 16);
}

bool TPaletteRecord::StandardContainsColor(TUIColor color) {
  // Only the RGB bits are compared, so the alpha of color plays no part.
  const uint32_t rgb = color.ToArgb() & 0xFFFFFFu;
  for (uint32_t c : TStandardPalette::Colors)
    if (c == rgb) return true;
  return false;
}

void TPaletteRecord::Complete() {
  if (Data.size() < 2) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  const size_t full = size_t(TStandardPalette::BodySize);
  // The count is little-endian in the first two bytes.
  const uint16_t count = uint16_t(Data[0] | (Data[1] << 8));
  if (Data.size() < full || count < TStandardPalette::Count) {
    // Colours the file does not give are the default colours of the same positions.
    const auto& standard = TStandardPalette::Body;
    // A longer body is first cut to the full size. The insert then adds only the default bytes
    // from the current size onward, so bytes already present are kept, even those past a low
    // count. A 66-byte body gets entries 16..55 from the default.
    if (Data.size() > full) Data.resize(full);
    const size_t have = Data.size();
    Data.insert(Data.end(), standard.begin() + ptrdiff_t(have), standard.end());
    Data[0] = uint8_t(TStandardPalette::Count);
    Data[1] = 0;
  }
  FillCaches();
}

void TPaletteRecord::FillCaches() {
  // Cleared first because a multiset keeps duplicates: two equal entries give two elements.
  FColorLocator.clear();
  for (int32_t i = 0; i < Count(); ++i) {
    const size_t p = size_t(2 + 4 * i);
    // Alpha is forced to 255, which is why ContainsColor sets the top byte of its query before
    // looking it up.
    FRgbColorCache[size_t(i)] = TUIColor::FromArgb(255, Data[p], Data[p + 1], Data[p + 2]);
    FColorLocator.insert(FRgbColorCache[size_t(i)].ToArgb());
  }
}

void TPaletteRecord::CheckIndex(int32_t i) {
  if (i < 0 || i >= 56)
    XlsMessages::ThrowException(TXlsErr::ErrXlsIndexOutBounds,
                                {int64_t(i), std::u16string(u"Palette Color Index"), int64_t(0), int64_t(55)});
}

uint32_t TPaletteRecord::GetColor(int32_t i) const {
  CheckIndex(i);
  return GetCardinal(2 + 4 * i);
}

TUIColor TPaletteRecord::GetRgbColor(int32_t i) const {
  CheckIndex(i);
  return FRgbColorCache[size_t(i)];
}

void TPaletteRecord::SetColor(int32_t i, TUIColor color) {
  if (i < 0 || i >= 56) XlsMessages::ThrowException(TXlsErr::ErrTooManyEntries, {int64_t(i), int64_t(55)});
  const size_t p = size_t(2 + 4 * i);
  Data[p] = color.R();
  Data[p + 1] = color.G();
  Data[p + 2] = color.B();
  // The fourth byte is kept zero like the other entries.
  Data[p + 3] = 0;
  FillCaches();
  ++FVersion;
}

bool TPaletteRecord::IsStandard() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FRgbColorCache[size_t(i)] != TStandardPalette::Color(i)) return false;
  return true;
}

std::unique_ptr<TxBaseRecord> TPaletteRecord::MemberwiseClone() const {
  // Data is already complete, so the clone's Complete only builds its caches. Its FVersion starts
  // again at 0.
  return std::make_unique<TPaletteRecord>(Id, Data);
}

}  // namespace xlr
