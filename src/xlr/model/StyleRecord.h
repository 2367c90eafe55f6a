// STYLE (0x0293) and STYLEEX (0x0892): the name of a style XF, built-in or user,
// and the Excel 2007 extras of a style (category, hidden flag, properties).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "xlr/model/BaseRecord.h"
#include "xlr/model/BuiltInStyles.h"
#include "xlr/model/StrOps.h"

namespace xlr {

class TBiff8XFMap;

// Body: 12-byte future header; byte 12 flags (built-in, hidden, custom built-in);
// byte 13 category; byte 14 built-in id; byte 15 level; u16 name length at 16;
// UTF-16 name from 18; then the style's extra properties.
class TStyleExRecord : public TxBaseRecord {
public:
  explicit TStyleExRecord(std::vector<uint8_t> body) : TxBaseRecord(0x0892, std::move(body)) {}
  TStyleExRecord(int32_t id, std::vector<uint8_t> body) : TxBaseRecord(id, std::move(body)) {}
  bool IsBuiltIn() const { return (Reader().U8(12) & 1) != 0; }
  bool Hidden() const { return (Reader().U8(12) & 2) != 0; }
  bool CustomBuitIn() const { return (Reader().U8(12) & 4) != 0; }
  TStyleCategory Category() const { return static_cast<TStyleCategory>(Reader().U8(13)); }
  int32_t BuiltInId() const { return Reader().U8(14); }
  std::u16string Name() const;
  // The bytes after the name when there are 1 to 6999 of them.
  std::vector<uint8_t> XFProps() const;
};

class TStyleRecord : public TBaseRecord {
public:
  static constexpr size_t MaxNameLength = 255;

  // From a STYLE body (binary loaders); BIFF5/7 pass their code page.
  TStyleRecord(int32_t id, const TTextDecoder& encoding, const TBiff8XFMap* xfMap, std::span<const uint8_t> body);
  // From values; the name is validated (XlrErr 156/157).
  TStyleRecord(const std::u16string& name, int32_t xf, int32_t builtinId, int32_t level, bool hidden, bool customBuiltin,
               TStyleCategory category);
  TStyleRecord() = default;
  static std::unique_ptr<TStyleRecord> CreateBuiltIn(int32_t id, int32_t xf, int32_t level);
  static std::unique_ptr<TStyleRecord> CreateUserDefined(const std::u16string& name, int32_t xf, bool hidden);
  static std::unique_ptr<TStyleRecord> CreateFromXlsx(const std::u16string& name, int32_t xf, int32_t builtinId,
                                                      int32_t level, bool hidden, bool customBuiltin);

  // A name of 1..255 characters is returned; otherwise XlrErr 156 (empty) or 157
  // (too long) when raiseErrors, an empty name when not.
  static std::u16string ValidateName(const std::u16string& name, bool raiseErrors);
  static bool IsInternal(const std::u16string& name) { return name.size() == 1 && name[0] < 32; }

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* info) const override;
  int32_t Get_GetId() const override { return 0x0293; }
  int64_t TotalSize() const override { return 0; }
  int64_t TotalSizeNoHeaders() const override { return 0; }
  // By name, invariant and ignoring case.
  int CompareTo(const TBaseRecord& other) const override;

  // Takes category, hidden flags, id and properties from a STYLEEX of the same name.
  void AddStyleEx(const TStyleExRecord& styleEx);
  const std::u16string& Name() const { return FName; }
  void Set_Name(const std::u16string& name) { FName = ValidateName(name, true); }
  bool IsBuiltInStyle() const { return BuiltinId >= 0; }
  bool IsBiff8BuiltIn() const { return BuiltinId >= 0 && BuiltinId <= 9; }
  int32_t iLevelBiff8() const { return iLevel < 0 ? 255 : iLevel; }
  bool NeedsStyleEx() const { return BuiltinId > 9 || !XFProps.empty(); }

  std::u16string FName;
  TStyleCategory Category = TStyleCategory::Custom;
  int32_t XF = 0;
  int32_t BuiltinId = -1;
  int32_t iLevel = -1;
  bool Hidden = false;
  bool CustomBuiltin = false;
  std::vector<uint8_t> XFProps;
  bool IgnoreIt = false;
};

}  // namespace xlr
