// The product card: which fields it shows and where, in both presentations
// (a grid of name/value pairs, or stacked labels).
#pragma once

#include <QString>

#include <vector>

#include "app/core/views/GridTexts.h"

namespace qv {

struct TCardField {
  int Field = 0;
  QString Name;   // as the grid's name row holds it ("#" marker included)
  QString Value;  // upper-cased, not trimmed
};

// The fields of a grid row that the card shows: a name that is not blank and
// does not begin with "!", and a value that is neither blank nor "-".
std::vector<TCardField> CardFields(const TGridTexts& grid, int row);

// A field named NOTE (trimmed, any case) goes to the note line, not the list.
bool IsNoteField(const QString& name);

// Grid presentation: name/value column pairs, rowsPerColumn rows each.
struct TCardGrid {
  int RowsPerColumn = 1;
  int ColCount = 2;
  std::vector<std::vector<QString>> Cells;  // [column][row]
  bool HasNote = false;
  QString NoteLabel;  // name + ":  "
  QString NoteValue;
};
inline constexpr int kCardGridRowHeight = 25;
inline constexpr int kCardNameColumnWidth = 120;
inline constexpr int kCardValueColumnWidth = 300;

// gridHeight is the height of the card's grid; a grid too short for one row still gets one.
TCardGrid CardGrid(const std::vector<TCardField>& fields, int gridHeight);

// Width of the value columns of a card grid `colCount` columns wide in `gridWidth` pixels: the
// full width where the pairs fit, else narrower, their values ending in "…", down to the width
// of a name column; past that the grid scrolls sideways.
int CardValueColumnWidth(int colCount, int gridWidth);

// Stacked-label presentation. The card always uses the stacked layout values.
struct TCardPanelLayoutInput {
  int xStart = 10, yStart = 10, xGap = 10, yStep = 42;  // the stacked set
  int ItemWidth = 180;     // the layout width in use
  bool SideBySide = false; // the display mode of the parameter panel
  int CardHeight = 0;
  int Limit = 400;         // see CardPanelLimit
  int NameHeight = 0;      // height of a name label
  int Width = 0;           // room for the columns of labels; 0: as many columns as the limit makes
  int Height = 0;          // the most height the labels may take; 0: no bound
  int NoteLines = 1;       // lines the note's value takes, broken to the width it has
  int LineHeight = 0;      // of a line of the note's value; 0: NameHeight
};
// The note's name lies this far right of xStart; its value follows the name.
inline constexpr int kCardNoteLeft = 420;
struct TCardLabel {
  int Field = 0;
  QString Caption;  // name without "!"/"#", trimmed
  QString Value;    // upper-cased
  bool Note = false;
  int NameLeft = 0, NameTop = 0;
  int ValueLeft = 0, ValueTop = 0;  // for a note, ValueLeft is 10 past the name's right edge (set by the caller)
  int Lines = 1;  // the note's value: the lines it is given, fewer than it takes when the height holds no more
};
// A column ends at the limit, unless that makes more columns than the width holds: then the
// columns are as long as the fields need, but no longer than the height holds. The note lies
// below every column it would cross; a note of more lines than the card's foot holds moves up
// (the card grows upwards when it must), and gets no more lines than the height holds.
std::vector<TCardLabel> CardPanelLayout(const std::vector<TCardField>& fields, const TCardPanelLayoutInput& in);

// Where a column of stacked labels ends: the height the card can use below
// the top bar, less 200, at most 400.
int CardPanelLimit(int windowHeight, int topBarHeight, int statusBarHeight, int gridPanelHeight, int cardTop);

}  // namespace qv
