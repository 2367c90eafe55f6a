/*
 * Reads the rules grid. Keyword rows put a marker in front of matching field names, and columns C,
 * D and E give the picture field and folder, the title fields and the searched fields. A rules row
 * stands for a data column through its position in the sheet, so blank rows that the reader
 * skipped still count.
 */
#include "app/core/catalogue/Rules.h"

#include "app/core/catalogue/CatalogueText.h"

namespace qv {

namespace {
// Keys compare without surrounding blanks and without regard to case.
QString Key(const QString& s) { return TrimText(s).toLower(); }

// Rules row number (1 = first row below the header) of a grid row.
int RulesRow(const TStringGrid& rules, int row) { return rules.SheetRow(row) - rules.SheetRow(0); }

// Scans a marks column bottom-up: the first mark found is the first field, the second the second.
void FindPair(const TStringGrid& rules, int col, int& first, int& second) {
  first = second = -1;
  // The scan runs bottom-up, so the lowest mark sets first and the next one above sets second; any
  // marks higher up are ignored. Marks on rules rows 5 and 2 give first 4 and second 1.
  for (int row = rules.RowCount() - 1; row >= 1; --row) {
    if (IsBlankText(rules.Cells(col, row))) continue;
    if (first < 0) first = RulesRow(rules, row) - 1;
    else if (second < 0) second = RulesRow(rules, row) - 1;
  }
  // With no mark the pair is columns 0 and 1. With one mark, second takes the other of 0 and 1:
  // first 0 gives second 1, and any other first gives second 0.
  if (first < 0) {
    first = 0;
    second = 1;
  } else if (second < 0) {
    second = first == 0 ? 1 : 0;
  }
}
}  // namespace

QString RuleMarker(const QString& keyword) {
  const QString k = Key(keyword);
  if (k == u"notingrid") return QStringLiteral("#");
  if (k == u"notuse") return QStringLiteral("!");
  if (k == u"range") return QStringLiteral("+");
  if (k == u"findcont") return QStringLiteral(">");
  return {};
}

void ApplyRuleKeywords(const TStringGrid& rules, std::vector<QString>& names) {
  for (int row = 1; row < rules.RowCount(); ++row) {
    const QString marker = RuleMarker(rules.Cells(1, row));
    if (marker.isEmpty()) continue;
    const QString field = Key(rules.Cells(0, row));
    // Once prefixed, a name no longer equals the field key, so only the first matching row marks
    // it.
    for (QString& name : names)
      if (Key(name) == field) name = marker + name;
  }
}

TFieldRoles FindFieldRoles(const TStringGrid& rules, const QString& workDir) {
  TFieldRoles r;
  r.MediaIndex = 0;
  r.MediaDir = workDir + QStringLiteral("/data/");
  // There is no break, so the topmost non-blank cell in column C is applied last and wins. A value
  // starting with a slash or backslash, or with a colon as its second character, is used as is;
  // any other value is taken under workDir.
  for (int row = rules.RowCount() - 1; row >= 1; --row) {
    const QString v = TrimText(rules.Cells(2, row));
    if (v.isEmpty()) continue;
    r.MediaIndex = RulesRow(rules, row) - 1;
    const bool absolute = v.startsWith(u'\\') || v.startsWith(u'/') || (v.size() > 1 && v[1] == u':');
    r.MediaDir = absolute ? v : workDir + QStringLiteral("/") + v;
  }
  FindPair(rules, 3, r.TheCode1, r.TheCode2);
  FindPair(rules, 4, r.Search1, r.Search2);
  return r;
}

}  // namespace qv
