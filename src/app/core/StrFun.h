// Small text and path helpers shared by the whole application.
#pragma once

#include <QString>

namespace qv {

// "02" -> "2": a leading "0" keeps only the second character.
QString NoZero(const QString& s);

// Appends "/" unless the path already ends in "/" or "\".
QString Slash(const QString& path);

// Every occurrence of oldText replaced by newText, left to right, case-sensitive.
QString SubstStr(const QString& text, const QString& oldText, const QString& newText);

// The text between the first startMarker and the first endMarker after it;
// empty when no endMarker follows.
QString CopyThru(const QString& text, const QString& startMarker, const QString& endMarker);

// Resolves a path as the user typed it: as given, then with "\" read as "/",
// then relative to workDir. Gives the first that exists, else the path unchanged.
QString ResolvePath(const QString& path, const QString& workDir);

// The folder part of a path (up to its last "/" or "\", exclusive); empty if none.
QString ExtractFileDir(const QString& path);

// The name part of a path (after its last "/" or "\").
QString ExtractFileName(const QString& path);

// A whole-line integer as the configuration file holds it: optional leading
// blanks, an optional sign and decimal digits within the 32-bit range.
bool TryStrToInt(const QString& s, int& value);

}  // namespace qv
