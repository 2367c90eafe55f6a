// Binary files number all XFs in one sequence, styles and cell formats mixed;
// the model keeps two lists. The map remembers, for each XF of the file, which
// list it went to and at which position.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace xlr {

class TXFRecord;
class TXFRecordList;
class TXFExtRecord;
class TFontRecordList;
class TBorderList;
class TPatternList;

struct TBiff8XFPos {
  int32_t XF2007 = 0;              // position in the list the XF went to
  TXFRecordList* XFList = nullptr;
  bool IsStyle = false;
};

class TBiff8XFMap {
public:
  TBiff8XFMap(TXFRecordList* styleXFList, TXFRecordList* cellXFList) : StyleXFList(styleXFList), CellXFList(cellXFList) {}

  // Files an XF record of the file in its list and remembers where it went.
  void Add(std::unique_ptr<TXFRecord> xf);
  // Translations; a number outside the map gives 0.
  int32_t GetCellXF2007(int32_t n) const;   // 0 also for a style XF
  int32_t GetStyleXF2007(int32_t n) const;  // 0 also for a cell XF
  int32_t GetXF2007(int32_t n, bool& isStyle) const;
  const TBiff8XFPos* GetPos(int32_t n) const {
    return n >= 0 && n < static_cast<int32_t>(Biff8XF22007XF.size()) ? &Biff8XF22007XF[static_cast<size_t>(n)] : nullptr;
  }
  int32_t Get_Count() const;
  // Applies XFEXT records in file order to the XFs they name (numbers outside the
  // map are skipped). The caller checks the XFCRC first (TXFCRCRecord::Matches).
  void AddExt(const std::vector<std::unique_ptr<TXFExtRecord>>& exts, TFontRecordList& fonts, TBorderList& borders,
              TPatternList& patterns);
  int32_t MapCount() const { return static_cast<int32_t>(Biff8XF22007XF.size()); }

  TXFRecordList* StyleXFList;
  TXFRecordList* CellXFList;
  std::vector<TBiff8XFPos> Biff8XF22007XF;
};

}  // namespace xlr
