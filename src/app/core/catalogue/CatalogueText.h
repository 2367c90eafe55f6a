#pragma once
// Small text helpers shared by the catalogue: trimming as the grids do it,
// numbers shown to the user and numbers typed into range bounds.

#include <QChar>
#include <QString>

namespace qv {

// Trim as the grids always did: every character up to U+0020 goes, at both ends.
QString TrimText(const QString& s);
bool IsBlankText(const QString& s);

// The "general" decimal text of a number: shortest form with at most 15
// significant digits, the given decimal separator, no thousands separators,
// scientific form ("1,5E20", "1E-7") for very large or very small values.
QString FloatToText(double x, QChar decimalSeparator);

// The decimal separator of the user's regional settings.
QChar RegionalDecimalSeparator();

// A number typed by a user or held in a cell: trimmed, "," and "." both taken
// as the decimal separator. Anything that is not such a number gives NaN, so it
// never lies inside a range.
double ParseNumberText(const QString& s);
bool IsNumberText(const QString& s);

// "!"/"#"-free caption of a field name (trimmed).
QString AltoBasso(const QString& name);

// At most maxChars characters: a longer text keeps its start and ends in "…".
QString CutText(const QString& s, int maxChars);

// Upper case as the filters compare texts.
inline QString UpperText(const QString& s) { return s.toUpper(); }

}  // namespace qv
