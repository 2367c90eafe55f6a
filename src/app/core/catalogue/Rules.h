#pragma once
// The rules workbook: keywords in column B mark field names; columns C, D and E
// name the picture, title and searched fields by the position of their rows.

#include <QString>
#include <vector>

#include "app/core/catalogue/StringGrid.h"

namespace qv {

// Field roles found in the rules; the defaults are those before any rules were read.
struct TFieldRoles {
  int MediaIndex = 0;
  QString MediaDir;
  int TheCode1 = 0, TheCode2 = 0;
  int Search1 = 0, Search2 = 0;
};

// Marker of a rules keyword ("notingrid" "#", "notuse" "!", "range" "+",
// "findcont" ">"), or an empty text for anything else.
QString RuleMarker(const QString& keyword);

// Puts each keyword's marker in front of the field names it matches (first keyword wins).
void ApplyRuleKeywords(const TStringGrid& rules, std::vector<QString>& names);

// Picture field and folder (column C), title fields (D) and searched fields (E).
// A rules row stands for the data column one before its position below the
// header row in the sheet, blank rows counted.
TFieldRoles FindFieldRoles(const TStringGrid& rules, const QString& workDir);

}  // namespace qv
