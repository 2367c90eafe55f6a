#pragma once
// The text a grid shows for one cell value of a workbook.

#include <QChar>
#include <QString>

#include "xlr/model/CellValue.h"

namespace qv {

// Strings keep their bold, italic and underlined runs as "[b:", "[i:" and "[u:"
// markers closed by one "]"; line feeds become "$", carriage returns go, tabs
// become "#". Numbers are written in the general form with the given decimal
// separator; dates with the user's date and time; booleans, errors and
// formulas give an empty text.
QString xGetVal(const xlr::TCellValue& value, QChar decimalSeparator);

// The marked-up text of a rich string, before the line-end replacements.
QString RichStringText(const xlr::TRichString& s);

}  // namespace qv
