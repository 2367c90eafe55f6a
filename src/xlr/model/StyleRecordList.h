// The workbook's named styles, found by name (ignoring case) and by XF.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "xlr/model/RecordList.h"
#include "xlr/model/StyleRecord.h"

namespace xlr {

class TStyleRecordList : public TBaseRecordList<TStyleRecord> {
public:
  TStyleRecordList();

  bool Find(const std::u16string& name, TStyleRecord*& record) const;
  bool HasStyle(const std::u16string& name) const {
    TStyleRecord* r;
    return Find(name, r);
  }
  // The style XF position of a name, -1 when empty or unknown.
  int32_t GetStyle(const std::u16string& name) const;
  // By position in the list; XlrErr 158 outside it.
  int32_t GetStyle(int32_t index) const;
  std::u16string GetStyleName(int32_t index) const;
  // The name of the style on an XF ("Normal"'s for XF 0), empty when none.
  std::u16string GetStyleNameFromXF(int32_t xf) const;
  // Binds a name to a style XF (adding a record at its sorted position).
  void SetStyle(const std::u16string& name, int32_t xf);
  void AddStyleEx(const TStyleExRecord& styleEx);
  // The outline styles RowLevel_1..ColLevel_7 on style XFs 1..14 when missing;
  // positions at or past styleXFCount do not exist and are skipped.
  void AddBiff8Outlines(int32_t styleXFCount);
  void Clear() override;

  TStyleRecord* Normal = nullptr;

protected:
  void OnAdd(TStyleRecord* record, int32_t index) override;
  void OnDelete(TStyleRecord* record, int32_t index) override;

private:
  static std::u16string Key(const std::u16string& name);
  std::unordered_map<std::u16string, TStyleRecord*> StylesByName;
};

}  // namespace xlr
