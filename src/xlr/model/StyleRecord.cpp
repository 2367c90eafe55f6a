/*
 * Reads STYLEEX fields straight from the record body and builds STYLE records in three ways: from
 * a binary body, from values, or through the factories. AddStyleEx copies a matching STYLEEX's
 * extras into the STYLE record. Every name set from values passes ValidateName, so it is 1 to 255
 * characters long.
 */
#include "xlr/model/StyleRecord.h"

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStrings.h"
#include "xlr/model/Biff8XFMap.h"

namespace xlr {

std::u16string TStyleExRecord::Name() const {
  // A built-in style's name is derived from its id (byte 14) and level (byte 15) rather than read
  // from the stored text.
  if (IsBuiltIn()) return TBuiltInStyles::GetName(Reader().U8(14), Reader().U8(15));
  size_t n = GetWord(16);
  auto b = Reader().Bytes(18, 2 * n);
  std::u16string s(n, u'\0');
  // The name is little-endian UTF-16, two bytes per character.
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  return s;
}

std::vector<uint8_t> TStyleExRecord::XFProps() const {
  size_t start = 18 + 2 * static_cast<size_t>(GetWord(16));
  if (IsBuiltIn()) start = 18 + 2 * static_cast<size_t>(GetWord(16));
  // A body that ends at or before the end of the name has no properties.
  if (start >= Data.size()) return {};
  size_t n = Data.size() - start;
  if (n < 1 || n > 6999) return {};
  return std::vector<uint8_t>(Data.begin() + static_cast<ptrdiff_t>(start), Data.end());
}

TStyleRecord::TStyleRecord(int32_t, const TTextDecoder& encoding, const TBiff8XFMap* xfMap, std::span<const uint8_t> body) {
  TSpanReader r(body);
  uint16_t w = r.U16(0);
  // The low 12 bits hold the XF index, which is remapped to its 2007 style XF when a map is given.
  XF = w & 0xFFF;
  if (xfMap) XF = xfMap->GetStyleXF2007(XF);
  // Bit 15 marks a built-in style: its id is byte 2 and its level byte 3, where 255 means no level
  // and is stored as -1.
  if (w & 0x8000) {
    BuiltinId = r.U8(2);
    uint8_t level = r.U8(3);
    iLevel = level == 255 ? -1 : level;
    FName = TBuiltInStyles::GetName(r.U8(2), level);
  } else {
    BuiltinId = -1;
    iLevel = -1;
    // BIFF5/7 names have a one-byte count in the code page; BIFF8 names are strings with a 16-bit
    // length.
    if (encoding) {
      FName = StrOps::GetBiff5String(false, body, 2, encoding);
    } else {
      size_t n;
      FName = StrOps::GetSimpleString(true, body, 2, n);
    }
  }
}

// The name is validated with raiseErrors set, so an empty or over-long name throws here.
TStyleRecord::TStyleRecord(const std::u16string& name, int32_t xf, int32_t builtinId, int32_t level, bool hidden,
                           bool customBuiltin, TStyleCategory category)
    : FName(ValidateName(name, true)), Category(category), XF(xf), BuiltinId(builtinId), iLevel(level), Hidden(hidden),
      CustomBuiltin(customBuiltin) {}

std::unique_ptr<TStyleRecord> TStyleRecord::CreateBuiltIn(int32_t id, int32_t xf, int32_t level) {
  return std::make_unique<TStyleRecord>(TBuiltInStyles::GetName(id, level), xf, id, level, false, false,
                                        TBuiltInStyles::GetCategory(id));
}

std::unique_ptr<TStyleRecord> TStyleRecord::CreateUserDefined(const std::u16string& name, int32_t xf, bool hidden) {
  return std::make_unique<TStyleRecord>(name, xf, -1, -1, hidden, false, TStyleCategory::Custom);
}

std::unique_ptr<TStyleRecord> TStyleRecord::CreateFromXlsx(const std::u16string& name, int32_t xf, int32_t builtinId,
                                                           int32_t level, bool hidden, bool customBuiltin) {
  // Any built-in id of 0 or above replaces the given name with the built-in name for that id and
  // level.
  std::u16string n = builtinId >= 0 ? TBuiltInStyles::GetName(builtinId, level) : name;
  return std::make_unique<TStyleRecord>(n, xf, builtinId, level, hidden, customBuiltin, TBuiltInStyles::GetCategory(builtinId));
}

std::u16string TStyleRecord::ValidateName(const std::u16string& name, bool raiseErrors) {
  if (name.empty()) {
    if (raiseErrors) TXlrMessages::ThrowException(TXlrErr::ErrInvalidEmptyName);
    return u"";
  }
  if (name.size() > MaxNameLength) {
    if (raiseErrors) TXlrMessages::ThrowException(TXlrErr::ErrNameTooLong, {int64_t(MaxNameLength)});
    return u"";
  }
  return name;
}

// Copies every field, including IgnoreIt and the properties; the sheet info is not used.
std::unique_ptr<TBaseRecord> TStyleRecord::DoCopyTo(const TSheetInfo*) const {
  auto r = std::make_unique<TStyleRecord>();
  r->FName = FName;
  r->Category = Category;
  r->XF = XF;
  r->BuiltinId = BuiltinId;
  r->iLevel = iLevel;
  r->Hidden = Hidden;
  r->CustomBuiltin = CustomBuiltin;
  r->XFProps = XFProps;
  r->IgnoreIt = IgnoreIt;
  return r;
}

int TStyleRecord::CompareTo(const TBaseRecord& other) const {
  auto* o = dynamic_cast<const TStyleRecord*>(&other);
  // Any record that is not a STYLE compares as -1.
  if (!o) return -1;
  return String_Compare(FName, o->FName, StringComparison::InvariantCultureIgnoreCase);
}

void TStyleRecord::AddStyleEx(const TStyleExRecord& styleEx) {
  // A STYLEEX whose name differs from FName, compared exactly and with case, leaves the record
  // unchanged.
  if (styleEx.Name() != FName) return;
  Hidden = styleEx.Hidden();
  CustomBuiltin = styleEx.CustomBuitIn();
  Category = styleEx.Category();
  BuiltinId = styleEx.IsBuiltIn() ? styleEx.BuiltInId() : -1;
  XFProps = styleEx.XFProps();
}

}  // namespace xlr
