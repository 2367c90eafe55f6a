// Load-time state: TWorkbookLoader lives while the globals of a binary file load,
// TLoaderInfo while one sheet loads (the record dispatcher keeps one per nested section).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace xlr {

class TxBaseRecord;
class TXFExtRecord;
class TFormulaRecord;

class TWorkbookLoader {
public:
  TWorkbookLoader();
  ~TWorkbookLoader();
  TWorkbookLoader(const TWorkbookLoader&) = delete;
  TWorkbookLoader& operator=(const TWorkbookLoader&) = delete;

  int32_t XFCount = -1;  // announced by XFCRC
  uint32_t XFCRC = 0;    // announced by XFCRC
  std::vector<std::unique_ptr<TXFExtRecord>> XFExtList;
};

// Links between the records of one sheet. LastFormula is not owned: it names the
// formula that the last FORMULA record of the sheet put at (LastFormulaRow,
// LastFormulaCol); the dispatcher pairs a STRING/ARRAY/TABLE/SHRFMLA record with it only
// after checking that the cell list still holds that very record there.
struct TLoaderInfo {
  TLoaderInfo();
  ~TLoaderInfo();
  TLoaderInfo(TLoaderInfo&&) noexcept;
  TLoaderInfo& operator=(TLoaderInfo&&) noexcept;

  // Shared-formula records of the sheet, kept opaque.
  std::vector<std::unique_ptr<TxBaseRecord>> FShrFmlas;
  TFormulaRecord* LastFormula = nullptr;
  int32_t LastFormulaRow = -1;
  int32_t LastFormulaCol = -1;
  int32_t LastId = 0;
  bool LoadingQueryTable = false;
};

}  // namespace xlr
