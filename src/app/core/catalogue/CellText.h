#pragma once
// The text a grid shows for one cell value of a workbook.

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "xlr/model/CellValue.h"

namespace qv {

// Strings keep their bold, italic and underlined runs as "[b:", "[i:" and "[u:"
// markers closed by one "]"; line feeds become "$", carriage returns go, tabs
// become "#". Numbers are written in the general form with the given decimal
// separator; dates with the user's date and time; booleans, errors and
// formulas give an empty text.
QString xGetVal(const xlr::TCellValue& value, QChar decimalSeparator);

// xGetVal for a whole sheet read column by column: numbers and plain texts
// that a column repeats are made once and their texts shared.
class TCellTexts {
 public:
  explicit TCellTexts(QChar decimalSeparator) : FDecimal(decimalSeparator) {}
  void SetColumnCount(int cols);
  QString Text(const xlr::TCellValue& value, int col);
  QChar Decimal() const { return FDecimal; }

 private:
  static constexpr std::size_t kSlots = 64;
  struct TSlot {
    uint64_t Bits = 0;
    bool Used = false;
    QString Text;
  };
  struct TTextSlot {
    QString Text;
  };
  QChar FDecimal;
  std::vector<std::array<TSlot, kSlots>> FNumbers;
  std::vector<std::array<TTextSlot, kSlots>> FTexts;
};

// The marked-up text of a rich string, before the line-end replacements.
QString RichStringText(const xlr::TRichString& s);

}  // namespace qv
