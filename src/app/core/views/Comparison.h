// The comparison of up to eight products: one column per product, one row per
// field. Rows that no product fills are dropped when a product is added, and
// rows in which the products differ are bold.
#pragma once

#include <QString>

#include <array>
#include <vector>

#include "app/core/views/GridTexts.h"

namespace qv {

inline constexpr int kComparisonProducts = 8;

class TComparison {
 public:
  static constexpr int Columns = kComparisonProducts + 1;  // column 0 holds the field names
  using TRow = std::array<QString, Columns>;

  TComparison() { FKeys.fill(kNone); }

  enum class TAddKind { Nothing, Added, Full, Duplicate };
  struct TAddResult {
    TAddKind Kind = TAddKind::Nothing;
    int Column = 0;   // where the product went (Added)
    QString Code;     // upper-cased value of the first title field
    QString Message;  // the text for the user (empty for Nothing)
  };

  // The fields of the table read: one row per field, the names of the placed
  // fields (not blank, not "!") in column 0 without their markers. Products
  // already held stay, with the values they had; as the table read before may
  // not be the one now read, they are known from then on by their codes.
  void SetFields(const std::vector<QString>& names);

  // Adds the product of a grid row into the first free column.
  TAddResult Add(const TGridTexts& grid, int row, int theCode1);
  // Empties product column k (1..8); the rows stay until the next addition.
  void Clear(int column);

  bool Holds(int column) const {
    return column >= 1 && column <= kComparisonProducts && FKeys[std::size_t(column)] != kNone;
  }
  bool HasProducts() const;
  // "A, B, C": the first title field of each product held, upper-cased.
  QString ProductList() const;

  // The grid shown: rows 0 and 1 always, then the rows kept.
  int RowCount() const { return int(FShown.size()); }
  const TRow& Row(int row) const { return FShown[std::size_t(row)]; }
  int FieldOfRow(int row) const { return FShownField[std::size_t(row)]; }
  static constexpr int FixedRows = 2;
  // Differing products: bold. Rows 0 and 1 are fixed (always bold).
  bool RowBold(int row) const;

  // The hidden master: row = field index.
  int MasterRowCount() const { return int(FMaster.size()); }
  const TRow& MasterRow(int field) const { return FMaster[std::size_t(field)]; }

  // Rules of a row of product cells (columns 1..8).
  static bool RigaVuota(const TRow& row);
  static bool RigaDiversa(const TRow& row);

 private:
  void RipristinaConfronto();
  void ConfrontoSetFilter();

  std::vector<TRow> FMaster;
  std::vector<TRow> FShown;
  std::vector<int> FShownField;
  static constexpr int kNone = -1;
  static constexpr int kCarried = -2;  // held since a table read before: known by its code
  std::array<int, Columns> FKeys{};      // product held per column
  std::array<QString, Columns> FCodes;   // its code, as the messages give it
  std::array<QString, Columns> FTitles;  // first title field per column
};

}  // namespace qv
