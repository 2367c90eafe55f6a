/*
 * Tests TPaletteRecord, a PALETTE record with 56 colour slots. A body shorter than 56 colours is
 * padded from the standard palette and its count word rewritten; a longer one is cut. The static
 * Standard functions must agree with the record CreateStandard builds. Bad bodies and indexes
 * outside 0..55 throw EXlrXlsAdapterException with distinct codes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "xlr/core/Palette.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/PaletteRecord.h"

using namespace xlr;

namespace {

// A PALETTE body: count word, then the given colours (0xRRGGBB).
std::vector<uint8_t> body(uint16_t count, std::vector<uint32_t> colors) {
  // The count is written low byte first. Each colour then takes four bytes: red, green, blue and a
  // zero.
  std::vector<uint8_t> b{uint8_t(count), uint8_t(count >> 8)};
  for (uint32_t c : colors) b.insert(b.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0});
  return b;
}

}  // namespace

TEST(PaletteRecord, CompletesShortPalettesFromTheDefault) {
  std::vector<uint32_t> sixteen(16, 0x123456);
  const TPaletteRecord p16(TPaletteRecord::RecordId, body(16, sixteen));
  // 2 count bytes plus 56 colours of 4 bytes make 226, so the 16-colour body was padded, and the
  // count word now reads 56.
  EXPECT_EQ(p16.DataSize(), 226);
  EXPECT_EQ(p16.GetWord(0), 56);
  for (int i = 0; i < 56; ++i)
    EXPECT_EQ(p16.GetRgbColor(i), i < 16 ? TUIColor::FromArgb(0xFF123456u) : TStandardPalette::Color(i)) << i;
  EXPECT_EQ(p16.GetColor(0), 0x00563412u);  // stored order: red, green, blue, reserved

  std::vector<uint32_t> full(56, 0xABCDEF);
  const auto fullBody = body(56, full);
  const TPaletteRecord p56(TPaletteRecord::RecordId, fullBody);
  // A full body is kept byte for byte, and since it differs from the standard colours it is not
  // standard.
  EXPECT_EQ(p56.Data, fullBody);
  EXPECT_FALSE(p56.IsStandard());
  EXPECT_TRUE(p56.ContainsColor(TUIColor::FromArgb(0xFFABCDEFu)));

  // A full-length body whose count is low keeps its bytes; a longer one is cut to 56 colours.
  std::vector<uint32_t> many(60, 0x010203);
  // Count 20 but 60 colours in the body. The bytes past 56 colours are dropped, and slot 55 still
  // comes from the file despite the count.
  const TPaletteRecord pLong(TPaletteRecord::RecordId, body(20, many));
  EXPECT_EQ(pLong.DataSize(), 226);
  EXPECT_EQ(pLong.GetRgbColor(55), TUIColor::FromArgb(0xFF010203u));

  // An odd length: the partial entry is completed byte by byte.
  auto odd = body(3, {0x111111, 0x222222});
  // Count 3, two whole colours, then one byte of the third.
  odd.push_back(0x33);
  const TPaletteRecord pOdd(TPaletteRecord::RecordId, odd);
  EXPECT_EQ(pOdd.GetRgbColor(2), TUIColor::FromArgb(0x33, 0x00, 0x00));  // red from the file, the rest of FF0000

  // The default palette read from its constants is the default record's.
  const auto standard = TPaletteRecord::CreateStandard();
  EXPECT_TRUE(standard->IsStandard());
  // Colour 17 of the standard palette is 99 33 66.
  EXPECT_EQ(TPaletteRecord::StandardRgbColor(17), TUIColor::FromArgb(0x99, 0x33, 0x66));
  for (int32_t i = 0; i < TPaletteRecord::Count(); ++i) {
    EXPECT_EQ(TPaletteRecord::StandardRgbColor(i), standard->GetRgbColor(i)) << i;
    EXPECT_EQ(TPaletteRecord::StandardColor(i), standard->GetColor(i)) << i;
  }
  // The cases include a colour with alpha 0x10, the empty colour and a colour not in the palette,
  // so both ContainsColor versions must also agree on alpha and emptiness.
  for (TUIColor c : {TUIColor::FromArgb(0x99, 0x33, 0x66), TUIColor::FromArgb(0x12, 0x34, 0x56),
                     TUIColor::FromArgb(0x10, 0x99, 0x33, 0x66), TUIColor::Empty(), TUIColor::FromArgb(0, 0, 1)})
    EXPECT_EQ(TPaletteRecord::StandardContainsColor(c), standard->ContainsColor(c)) << c.ToArgb();
}

TEST(PaletteRecord, RejectsBadBodiesAndIndexes) {
  // An empty body and a one-byte body both lack a full count word and fail with ErrExcelInvalid.
  for (const auto& bad : {std::vector<uint8_t>{}, std::vector<uint8_t>{7}}) {
    try {
      TPaletteRecord p(TPaletteRecord::RecordId, bad);
      ADD_FAILURE();
    } catch (const EXlrXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrExcelInvalid);
    }
  }
  const auto p = TPaletteRecord::CreateStandard();
  // -1 and 56 lie just outside 0..55. Both are rejected on a record and by the static function,
  // with the same message naming the index.
  for (int32_t i : {-1, 56}) {
    for (bool record : {true, false}) {
      try {
        if (record) p->GetRgbColor(i);
        else TPaletteRecord::StandardRgbColor(i);
        ADD_FAILURE() << i;
      } catch (const EXlrXlsAdapterException& e) {
        EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrXlsIndexOutBounds);
        EXPECT_EQ(e.Message(), u"The index \"" + std::u16string(i < 0 ? u"-1" : u"56") +
                                   u"\" of the property \"Palette Color Index\" is not in the range 0-55");
      }
    }
    EXPECT_THROW(TPaletteRecord::StandardColor(i), EXlrXlsAdapterException);
  }
  auto copy = TPaletteRecord::CreateStandard();
  // SetColor writes one slot and raises Version. On a fresh standard record, one change leaves
  // Version at 1, and slot 56 is rejected just as it is when reading.
  copy->SetColor(3, TUIColor::FromArgb(1, 2, 3));
  EXPECT_EQ(copy->GetRgbColor(3), TUIColor::FromArgb(1, 2, 3));
  EXPECT_EQ(copy->Version(), 1u);
  EXPECT_THROW(copy->SetColor(56, TUIColor()), EXlrXlsAdapterException);
}
