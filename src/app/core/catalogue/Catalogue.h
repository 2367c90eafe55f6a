#pragma once
// The product catalogue as read from the data table, stored column by column.
// Each column keeps its distinct texts once (a dictionary) and one code per
// product row, so filtering and the value lists work on integers.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

class TCatalogueColumn {
 public:
  static constexpr uint32_t NoGroup = UINT32_MAX;

  // Code of a text, adding it to the dictionary when new.
  uint32_t Encode(const QString& text) { return Encode(text, HashText(text)); }
  // The same with the text's hash worked out before.
  uint32_t Encode(const QString& text, uint64_t hash);
  void Append(const QString& text) { Codes.push_back(Encode(text)); }
  static uint64_t HashText(const QString& text);

  uint32_t DistinctCount() const { return uint32_t(FValues.size()); }
  const QString& Value(uint32_t code) const { return FValues[code]; }
  const QString& Trimmed(uint32_t code) const { return FTrimmed[code]; }
  const QString& Cell(uint32_t row) const { return FValues[Codes[row]]; }

  // Value-list group of a code: codes whose trimmed texts are equal without
  // regard to case share a group, and groups are numbered in sorted order.
  // NoGroup for texts never offered in a list (blank or "0").
  uint32_t Group(uint32_t code) const { return FGroup[code]; }
  uint32_t GroupCount() const { return FGroupCount; }

  // Upper-cased trimmed texts and numbers, worked out on first use.
  const QString& Upper(uint32_t code) const;
  double Number(uint32_t code) const;

  // Called once every row is in: trimmed texts and the groups.
  void Finish();

  std::vector<uint32_t> Codes;  // one per product row

 private:
  std::vector<QString> FValues;
  std::vector<QString> FTrimmed;
  std::vector<uint32_t> FGroup;
  uint32_t FGroupCount = 0;
  // Dictionary lookup while rows come in: open addressing, each slot the code + 1
  // (0 for a free slot) and the high half of its hash.
  std::vector<uint64_t> FSlots;
  std::vector<uint64_t> FHashes;  // per code
  mutable std::vector<QString> FUpper;
  mutable std::vector<double> FNumber;
};

class TCatalogue {
 public:
  // Field names with their markers ("#", "!", "+", ">"), as the master grid holds them.
  std::vector<QString> Names;
  std::vector<TCatalogueColumn> Columns;

  int ColCount() const { return int(Names.size()); }
  int ProductCount() const { return FProductCount; }

  // Grid-like access: row 0 is the name row, rows 1.. the products.
  QString Cells(int col, int row) const;

 private:
  friend class TCatalogueBuilder;
  int FProductCount = 0;
};

// Builds a catalogue row by row. The first row given holds the field names.
class TCatalogueBuilder {
 public:
  void SetColumnCount(int cols);
  // Up to rows more rows may come: each column makes room for their codes at once, as
  // far as that stays a modest amount (a sheet of few cells can span many rows).
  void ExpectRows(int rows);
  // Cells beyond the column count are ignored, missing ones are empty.
  // The cells may be moved from.
  void AddRow(std::vector<QString>& cells);
  int RowCount() const;  // rows added, name row included

  // The names row is adjusted by the caller (rules, markers) before Finish.
  std::vector<QString>& Names() { return FCat->Names; }

  // Turns cells that hold exactly "0" into "-" (every later row; names too on Finish).
  void SetZeroAsDash(bool on) { FZeroAsDash = on; }

  // Keeps the columns up to the last one with a non-blank name, computes the
  // groups and hands the catalogue over.
  std::unique_ptr<TCatalogue> Finish();

 private:
  // Rows wait in a block and are encoded column by column, which keeps each
  // column's dictionary in the cache; their hashes are taken while the texts are fresh.
  void Flush();
  static constexpr int kBlockRows = 256;
  std::vector<QString> FBlock;   // column by column, kBlockRows per column
  std::vector<uint64_t> FBlockHashes;
  std::vector<uint32_t> FBlockCodes;  // code + 1 where the memo knew it, else 0
  int FBlockRows = 0;
  // The texts a column encoded last, found by where their characters are: a text the
  // workbook source hands out again (it shares the text of a repeated value) gets its
  // code without being hashed or compared. The characters looked for must stay alive, or
  // they could be reused for another text meanwhile: those of a value the column stores
  // do; any other text is kept in the memo (Keep). The usual text, the stored one, thus
  // costs no reference count.
  struct TMemo {
    const QChar* Chars = nullptr;
    qsizetype Size = 0;
    QString Keep;
    uint32_t Code = 0;
    bool Used = false;
  };
  static constexpr std::size_t kMemo = 32;
  static std::size_t MemoSlot(const QString& s) {
    const auto p = reinterpret_cast<std::uintptr_t>(s.constData());
    return ((p >> 4) ^ (p >> 11)) & (kMemo - 1);
  }
  std::vector<TMemo> FMemo;  // kMemo per column

  std::unique_ptr<TCatalogue> FCat = std::make_unique<TCatalogue>();
  bool FHaveNames = false;
  bool FZeroAsDash = true;
};

}  // namespace qv
