/*
 * Holds the message texts of the library's errors and turns an error code into a message or an
 * exception. Each code enum indexes a fixed table, and Lookup returns an empty text for any code
 * outside its table. Fill hands the text and values to StringFormat to fill the {n} placeholders.
 * Static asserts tie the two large tables' lengths to the last members of their enums. The
 * ThrowException methods build the text this way and throw their table's exception type; for
 * TXlrErr and TXlsErr the exception also carries the code.
 */
#include "xlr/core/XlrMessages.h"

#include <iterator>

#include "xlr/core/StringFormat.h"
#include "xlr/core/Utf.h"

namespace xlr {

// FWhat is converted from FMessage after the move. This is correct only while FMessage is declared
// before FWhat, because members are initialised in declaration order, not in the order written
// here.
EXlrException::EXlrException(std::u16string message)
    : FMessage(std::move(message)), FWhat(Utf16ToUtf8(FMessage)) {}

namespace {

// Texts of TXlrErr, indexed by code.
const char16_t* const XlrErrMap[] = {
    u"Xlr: Internal Error.",  // 0
    u"Invalid cell value: \"{0}\"",  // 1
    u"There is no open file.",  // 2
    u"Invalid row index: \"{0}\"",  // 3
    u"Invalid column index: \"{0}\"",  // 4
    u"Invalid value for parameter \"{0}\": {1} is not on the range {2} - {3}",  // 5
    u"Invalid value for parameter \"{0}\": {1} There are no elements in the list.",  // 6
    u"Invalid value for parameter \"{0}\": {1}",  // 7
    u"Dataset \"{0}\" not found.",  // 8
    u"Sheet does not exist: \"{0}\"",  // 9
    u"Formula too long: \"{0}\"'",  // 10
    u"\"{0}\" is not a string.",  // 11
    u"Unterminated string: \"{0}\"",  // 12
    u"Unexpected identifier: \"{0}\"",  // 13
    u"Unexpected character \"{0}\" at position {1}.",  // 14
    u"Invalid table: \"{0}\"",  // 15
    u"Table not found: \"{0}\"",  // 16
    u"Missing parenthesis in \"{0}\"",  // 17
    u"Missing square bracket in \"{0}\"",  // 18
    u"Invalid number of parameters for \"{0}\"",  // 19
    u"Unexpected end of formula: \"{0}\"",  // 20
    u"A formula must start with \"=\": \"{0}\"",  // 21
    u"Invalid formula: \"{0}\"",  // 22
    u"Invalid filter: \"{0}\"",  // 23
    u"Function not found: \"{0}\"",  // 24
    u"Circular reference at \"{0}\"",  // 25
    u"Invalid Cell: \"{0}\"",  // 26
    u"Invalid reference: \"{0}\"",  // 27
    u"Invalid range: \"{0}\". A valid range is for example A1:A2",  // 28
    u"Invalid range reference: \"{0}\"",  // 29
    u"Missing end of text in \"{0}\"",  // 30
    u"Missing arguments for \"{0}\"",  // 31
    u"Too many arguments for \"{0}\"",  // 32
    u"The number of arguments for \"{0}\" must be even.",  // 33
    u"Read after end of file.",  // 34
    u"Read before beginning of file.",  // 35
    u"The ranges intersect.",  // 36
    u"The ranges are equal.",  // 37
    u"Undefined function: \"{0}\"",  // 38
    u"Undefined identifier: \"{0}\"",  // 39
    u"Invalid format: \"{0}\"",  // 40
    u"Format \"{0}\" already exists.",  // 41
    u"Expression \"{0}\" already exists.",  // 42
    u"Column \"{0}\" not found.",  // 43
    u"Property \"{0}\" not found.",  // 44
    u"Member \"{0}\" not found.",  // 45
    u"Dataset \"{0}\" is not in range.",  // 46
    u"Invalid image.",  // 47
    u"Error creating image.",  // 48
    u"Error on include report \"{0}\"",  // 49
    u"Too many nested includes.",  // 50
    u"Too many nested objects.",  // 51
    u"Cannot find named range \"{0}\"",  // 52
    u"Unknown range type: \"{0}\"",  // 53
    u"",  // 54
    u"Undefined user function: \"{0}\"",  // 55
    u"Undefined user format: \"{0}\"",  // 56
    u"Dataset \"{0}\" not found in configuration.",  // 57
    u"Dataset \"{0}\" not found in expression \"{1}\"",  // 58
    u"Cannot change the recalculation mode.",  // 59
    u"The workbook is null.",  // 60
    u"Compression error.",  // 61
    u"Invalid relationship: null values.",  // 62
    u"Invalid relationship between tables \"{0}\" and \"{1}\"",  // 63
    u"Invalid relationship fields.",  // 64
    u"Invalid relationship: the dataset is null.",  // 65
    u"Invalid manual relationship: the dataset is null.",  // 66
    u"Invalid manual relationship: the field counts differ.",  // 67
    u"Invalid relationship fields \"{0}\" and \"{1}\"",  // 68
    u"SQL needs two parameters.",  // 69
    u"SPLIT needs two parameters.",  // 70
    u"Invalid split count: \"{0}\"",  // 71
    u"TOP needs two parameters.",  // 72
    u"Invalid top count: \"{0}\"",  // 73
    u"ATLEAST needs two or three parameters.",  // 74
    u"Invalid minimum count: \"{0}\"",  // 75
    u"Invalid multiple: \"{0}\"",  // 76
    u"NROWS needs one parameter.",  // 77
    u"Invalid row count: \"{0}\"",  // 78
    u"COLUMNS needs one parameter.",  // 79
    u"Invalid number of tables to join.",  // 80
    u"Invalid number of tables to union.",  // 81
    u"Missing parenthesis in SQL: \"{0}\"",  // 82
    u"Missing parenthesis in SPLIT: \"{0}\"",  // 83
    u"Missing parenthesis in TOP: \"{0}\"",  // 84
    u"Missing parenthesis in ATLEAST: \"{0}\"",  // 85
    u"Missing parenthesis in NROWS: \"{0}\"",  // 86
    u"Missing parenthesis in COLUMNS: \"{0}\"",  // 87
    u"Missing parenthesis in JOIN: \"{0}\"",  // 88
    u"Missing parenthesis in UNION: \"{0}\"",  // 89
    u"Missing parenthesis in user table: \"{0}\"",  // 90
    u"SQL adapter not found: \"{0}\"",  // 91
    u"The SQL adapter has no select command.",  // 92
    u"Invalid SQL string: \"{0}\"",  // 93
    u"The dataset is null.",  // 94
    u"The adapter is null.",  // 95
    u"Missing parenthesis in filter: \"{0}\"",  // 96
    u"Error on configuration tables.",  // 97
    u"Invalid parameters for DISTINCT.",  // 98
    u"Invalid SQL parameters.",  // 99
    u"SQL parameter not found: \"{0}\"",  // 100
    u"End of stream reached with {0} bytes left to read",  // 101
    u"The array is not square.",  // 102
    u"Invalid number of columns: {0}",  // 103
    u"Invalid number of rows: {0}",  // 104
    u"Invalid error code: \"{0}\".",  // 105
    u"The folder is empty.",  // 106
    u"The PDF font folder does not exist: \"{0}\"",  // 107
    u"No PDF font folder exists.",  // 108
    u"The TIFF encoder was not found.",  // 109
    u"Invalid image format.",  // 110
    u"Invalid HTML parameter: \"{0}\"",  // 111
    u"Invalid row and column parameters.",  // 112
    u"Invalid row and column parameters.",  // 113
    u"Invalid row and column parameters.",  // 114
    u"Invalid row and column parameters.",  // 115
    u"Invalid reference tag: \"{0}\"",  // 116
    u"Invalid reference tag: \"{0}\"",  // 117
    u"Invalid reference tag: \"{0}\"",  // 118
    u"Invalid global adjustment: \"{0}\"",  // 119
    u"Invalid fixed global adjustment: \"{0}\"",  // 120
    u"Invalid global autofit: \"{0}\"",  // 121
    u"Invalid autofit of merged cells: \"{0}\"",  // 122
    u"A split needs one and only one detail.",  // 123
    u"A split needs only one master.",  // 124
    u"The user table event is not assigned.",  // 125
    u"Table \"{0}\" does not support filters.",  // 126
    u"Table \"{0}\" does not support tags.",  // 127
    u"Table \"{0}\" does not support tags in the configuration.",  // 128
    u"Table \"{0}\" does not support master-detail.",  // 129
    u"Table \"{0}\" does not support lookups.",  // 130
    u"Invalid encoding for MIME.",  // 131
    u"BeginExport was not called.",  // 132
    u"BeginPrint was not called.",  // 133
    u"Duplicated preprocess.",  // 134
    u"Invalid defined global: \"{0}\"",  // 135
    u"Invalid row or column delete.",  // 136
    u"This operation needs unmanaged code.",  // 137
    u"Invalid apply tag: \"{0}\"",  // 138
    u"Error at cell {0}: {1}",  // 139
    u"Cell error: {0}",  // 140
    u"Invalid static include: \"{0}\"",  // 141
    u"Invalid include row or column: \"{0}\"",  // 142
    u"Invalid automatic page break percent: {0}",  // 143
    u"Invalid automatic page break page scale: {0}",  // 144
    u"Invalid image position parameter: \"{0}\"",  // 145
    u"Invalid image fit parameter: \"{0}\"",  // 146
    u"Duplicated linked file: \"{0}\"",  // 147
    u"Invalid aggregate parameter: \"{0}\"",  // 148
    u"The aggregate filter must return a boolean value.",  // 149
    u"The filter must return a boolean value.",  // 150
    u"Font not found: \"{0}\"",  // 151
    u"Glyph not found: \"{0}\"",  // 152
    u"Used fallback font: \"{0}\"",  // 153
    u"Faux bold or italic used for font \"{0}\"",  // 154
    u"Font not supported: \"{0}\"",  // 155
    u"The name cannot be empty.",  // 156
    u"The name cannot have more than {0} characters.",  // 157
    u"Style \"{0}\" doesn't exist.",  // 158
    u"Named style \"{0}\" already exists.",  // 159
    u"Style \"{0}\" is a built-in style and can't be renamed.",  // 160
    u"Style \"{0}\" is a built-in style and can't be deleted.",  // 161
    u"Cannot add style formats.",  // 162
    u"Cannot mix cell and style formats.",  // 163
    u"Cannot read property \"{0}\". The class contains a color of type \"{1}\" and the property \"{0}\" is only valid when ColorType is of kind \"{2}\".",  // 164
    u"Invalid color value: \"{0}\"",  // 165
    u"The value is invalid for TExcelColor.{0}. It must be a member of the enumeration, and not be \"None\".",  // 166
    u"String constant in formula too long: \"{0}\"",  // 167
    u"No border color set.",  // 168
    u"Theme colors cannot be used inside a theme.",  // 169
    u"Parameter \"{0}\" cannot be null.",  // 170
    u"Parameter \"{0}\" cannot be null or empty.",  // 171
    u"Range name \"{0}\" already exists.",  // 172
    u"Invalid name: \"{0}\"",  // 173
    u"Invalid enumeration value: \"{0}\"",  // 174
    u"Invalid LINQ detail: \"{0}\"",  // 175
    u"Invalid sort string: \"{0}\"",  // 176
    u"The key names are empty.",  // 177
    u"The values and the keys do not match.",  // 178
    u"The dataset does not support where.",  // 179
    u"Invalid report row count: {0}",  // 180
    u"Invalid filter date time: \"{0}\"",  // 181
    u"Invalid xlsx file: \"{0}\"",  // 182
    u"Invalid content type: \"{0}\"",  // 183
    u"Invalid zip file.",  // 184
    u"Compression method not supported.",  // 185
    u"Reading out of bounds.",  // 186
    u"Invalid local header.",  // 187
    u"Zip name too long.",  // 188
    u"Invalid index: {0}",  // 189
    u"Cannot read the stream.",  // 190
    u"Cannot seek the stream.",  // 191
    u"You must specify a folder.",  // 192
    u"The value is not of type \"{0}\"",  // 193
    u"There are no pages to print.",  // 194
    u"Font not licensed: \"{0}\"",  // 195
    u"The format condition cannot be null.",  // 196
    u"Invalid type for shape option: \"{0}\"",  // 197
    u"Invalid shape geometry XML.",  // 198
    u"Invalid shape geometry XML: \"{0}\"",  // 199
    u"Structured reference has no column: \"{0}\"",  // 200
    u"The table style name cannot be empty.",  // 201
    u"Table style \"{0}\" doesn't exist.",  // 202
    u"Table style \"{0}\" already exists.",  // 203
    u"Cannot save a strict xlsm file.",  // 204
    u"A report table needs two rows.",  // 205
    u"The stack is empty.",  // 206
    u"Empty array member.",  // 207
    u"Invalid array member: \"{0}\"",  // 208
    u"Cannot insert a chart in a sheet that is not a worksheet.",  // 209
    u"Invalid lambda parameter name: \"{0}\"",  // 210
    u"Repeated lambda parameter: \"{0}\"",  // 211
    u"There must be at least one window.",  // 212
    u"A required lambda parameter cannot follow an optional one.",  // 213
    u"Invalid 3D reference: \"{0}\"",  // 214
};

// Texts of TXlsErr, indexed by code just as XlrErrMap is. Entries must keep the enum's order: a
// text moved away from its slot gives another error's message, and the size check cannot notice
// that.
const char16_t* const XlsErrMap[] = {
    u"Xlr: Internal Error",  // 0
    u"Too many entries for this kind of record ({0} out of a maximum of {1})",  // 1
    u"Invalid CONTINUE record.",  // 2
    u"Wrong Excel record.",  // 3
    u"Error reading Excel records. File invalid",  // 4
    u"The file is password protected.",  // 5
    u"Not supported on this platform.",  // 6
    u"The file format is not xls 2 or up.",  // 7
    u"Formula at Row {0}, column {1}  is not supported. Token Id: 0x{0:X2}",  // 8
    u"Invalid name: \"{0}\"",  // 9
    u"Invalid formula token.",  // 10
    u"Wrong type.",  // 11
    u"Invalid OLE Stream operation on stream: \"{0}\"",  // 12
    u"End of stream reached with {0} bytes left to read",  // 13
    u"Error reading record",  // 14
    u"Invalid String. Probably too long.",  // 15
    u"File is saved on an old and unsupported Excel version.",  // 16
    u"Duplicated row.",  // 17
    u"Row missing.",  // 18
    u"Drawing records are not loaded.",  // 19
    u"Error loading drawing records.",  // 20
    u"Duplicated picture store.",  // 21
    u"Duplicated drawing record.",  // 22
    u"Duplicated drawing group record.",  // 23
    u"Duplicated solver record.",  // 24
    u"Error changing drawing records.",  // 25
    u"Not implemented.",  // 26
    u"Cannot copy picture formula.",  // 27
    u"Invalid chart formula.",  // 28
    u"A section of the workbook is not loaded",  // 29
    u"Invalid drawing.",  // 30
    u"The index \"{0}\" of the property \"{1}\" is not in the range {2}-{3}",  // 31
    u"Invalid conditional format.",  // 32
    u"Invalid conditional format record.",  // 33
    u"Sheet number \"{0}\" is invalid. Must be between {1} and {2}",  // 34
    u"Sheet name already exists: \"{0}\"",  // 35
    u"Too many page breaks.",  // 36
    u"Invalid Row ({0})",  // 37
    u"Invalid Column ({0})",  // 38
    u"Invalid row count.",  // 39
    u"Can't find Shared Formula",  // 40
    u"A hidden sheet cannot be selected.",  // 41
    u"At least one sheet must be visible.",  // 42
    u"Invalid rows to copy.",  // 43
    u"Invalid columns to copy.",  // 44
    u"Invalid move.",  // 45
    u"Sheet",  // 46
    u"A sheet with macros cannot be deleted.",  // 47
    u"The code name of a sheet with macros cannot be changed.",  // 48
    u"Too many rows ({0}): The maximum number of rows supported by this file format is {1}.",  // 49
    u"Too many columns ({0}): The maximum number of columns supported by this file format is {1}.",  // 50
    u"Too many sheets.",  // 51
    u"Invalid password to open or create a file.",  // 52
    u"Password is too long. It must be less than 16 characters.",  // 53
    u"This encryption method is not currently supported by Xlr.",  // 54
    u"Invalid name for a range: \"{0}\"",  // 55
    u"The name \"{0}\" already exists at a different index.",  // 56
    u"The name \"{0}\" cannot be the same as a table name.",  // 57
    u"Object not found.",  // 58
    u"Invalid array element.",  // 59
    u"The pxl file is invalid.",  // 60
    u"The pxl file has an invalid token.",  // 61
    u"String too long: \"{0}\"",  // 62
    u"The string cannot be empty.",  // 63
    u"Header or footer string too long: \"{0}\"",  // 64
    u"The file is not on any on the formats supported by Xlr (Excel 2 or newer, pxl, text or xlsx).\" ",  // 65
    u"Pxl files do not have external formulas.",  // 66
    u"Invalid property sector.",  // 67
    u"Invalid chart.",  // 68
    u"The ranges to move cannot intersect.",  // 69
    u"Cannot move part of a table.",  // 70
    u"Cannot move part of an array formula.",  // 71
    u"The range to move is outside the bounds.",  // 72
    u"Too many conditional format rules.",  // 73
    u"There are too many cell formats in this file.",  // 74
    u"Data validation formula 1 too long: \"{0}\"",  // 75
    u"Data validation formula 2 too long: \"{0}\"",  // 76
    u"Data validation formula 1 cannot be null.",  // 77
    u"Data validation formula 2 cannot be null.",  // 78
    u"Invalid hyperlink.",  // 79
    u"Invalid hyperlink type.",  // 80
    u"The format string is longer than 255 characters: \"{0}\".",  // 81
    u"There are too many custom numeric formats in this file.",  // 82
    u"The stream needs read access.",  // 83
    u"The file has zero bytes.",  // 84
    u"The stream you are trying to open is at the end, with no bytes left to read. Try setting Stream.Position = 0 before opening the stream.",  // 85
    u"If you specify a Gradient pattern style, then you need to ensure Pattern.Gradient property is not null.",  // 86
    u"The ranges must be on the same sheet.",  // 87
    u"The file \"{0}\" doesn't contain the part \"{1}\".",  // 88
    u"Malformed XML: \"{0}\"",  // 89
    u"Sheet \"{0}\" has already been processed and can't be read again.",  // 90
    u"Invalid name in file \"{0}\"",  // 91
    u"Invalid formula in file \"{0}\"",  // 92
    u"The file has an invalid format.",  // 93
    u"Custom property id \"{0}\" is repeated.",  // 94
    u"Custom property id \"{0}\" is invalid.",  // 95
    u"Table headers must be strings.",  // 96
    u"Table headers must be unique.",  // 97
    u"Invalid table name: \"{0}\"",  // 98
    u"The table columns don't match the range.",  // 99
    u"Tables must have at least one row.",  // 100
    u"Deleting too many sheets.",  // 101
    u"Invalid chart options.",  // 102
    u"Cannot change a pie chart to a doughnut chart.",  // 103
    u"Cannot change a doughnut chart to a pie chart.",  // 104
    u"Invalid negative axis id.",  // 105
    u"Invalid axis id.",  // 106
    u"Invalid code name start: \"{0}\"",  // 107
    u"Invalid character in code name: \"{0}\"",  // 108
    u"Invalid code name length: \"{0}\"",  // 109
    u"The series is not a bubble series.",  // 110
    u"Too many series.",  // 111
};

// Fails the build when XlrErrMap and TXlrErr differ in length, so a new code needs a new text. It
// cannot catch two entries that are swapped or an entry placed at the wrong position.
static_assert(std::size(XlrErrMap) == static_cast<size_t>(TXlrErr::ErrInvalid3DRef) + 1);
// The same length check for XlsErrMap, whose last entry must belong to ErrTooManySeries.
static_assert(std::size(XlsErrMap) == static_cast<size_t>(TXlsErr::ErrTooManySeries) + 1);

// Indexed by the TXlrMessage value. No static check ties this table to the enum, so a value past
// its four entries gives an empty text through Lookup.
const char16_t* const XlrMessageMap[] = {u"Custom", u"Series", u"AM", u"PM"};

// Indexed by the TCondFmtError value, with the no-error text at index 0. Like the table above, its
// length is not checked against the enum.
const char16_t* const CondFmtErrorMap[] = {
    u"No error.",
    u"The range cannot be null.",
    u"The rules cannot be null.",
    u"The top row cannot be less than 0.",
    u"The bottom row cannot be more than the maximum row.",
    u"The bottom row cannot be less than the top row.",
    u"The left column cannot be less than 0.",
    u"The right column cannot be more than the maximum column.",
    u"The right column cannot be less than the left column.",
    u"The priority must be bigger than zero.",
    u"An icon set must have one value less than its icon count.",
    u"The icon set cannot be None.",
    u"Color scales must have at least 2 values.",
    u"Color scales must have the same number of values and colors.",
};

// With no values the text is returned unchanged, so braces in it are never read as placeholders.
// With values, StringFormat fills them.
std::u16string Fill(const char16_t* text, TMessageValues values) {
  if (values.size() == 0) return text;
  return StringFormat(text, values);
}

// Takes the array by reference so that N is deduced as the table's length. A negative or too-large
// code returns an empty text instead of reading outside the array.
template <size_t N>
const char16_t* Lookup(const char16_t* const (&map)[N], int code) {
  return code >= 0 && static_cast<size_t>(code) < N ? map[code] : u"";
}

}  // namespace

// Returns the text with its placeholders unfilled. The pointer refers to a string literal, so it
// stays valid for the whole program.
const char16_t* TXlrMessages::RawText(TXlrErr code) { return Lookup(XlrErrMap, static_cast<int>(code)); }

// Example: code 3 with the single value 7 fills {0} in the row-index text and gives: Invalid row
// index: "7".
std::u16string TXlrMessages::GetString(TXlrErr code, TMessageValues values) { return Fill(RawText(code), values); }

// Always throws an EXlrCoreException carrying the code as well as the filled text, so callers can
// tell errors apart by code rather than by wording.
void TXlrMessages::ThrowException(TXlrErr code, TMessageValues values) {
  throw EXlrCoreException(GetString(code, values), code);
}

// A TXlrMessage value outside the table gives an empty text, as Lookup returns for any
// out-of-range code.
std::u16string TXlrMessages::GetString(TXlrMessage message) {
  return Lookup(XlrMessageMap, static_cast<int>(message));
}

// An unknown TCondFmtError value gives an empty text. Value 0 gives the no-error text, not an
// empty one.
std::u16string TXlrMessages::GetString(TCondFmtError error) {
  return Lookup(CondFmtErrorMap, static_cast<int>(error));
}

// Throws a plain EXlrException with only the text. Unlike the TXlrErr overload, no code travels
// with it.
void TXlrMessages::ThrowException(TCondFmtError error) { throw EXlrException(GetString(error)); }

// Returns the unfilled TXlsErr text, or an empty text for a code outside XlsErrMap.
const char16_t* XlsMessages::RawText(TXlsErr code) { return Lookup(XlsErrMap, static_cast<int>(code)); }

std::u16string XlsMessages::GetString(TXlsErr code, TMessageValues values) { return Fill(RawText(code), values); }

// The XLS-side counterpart of TXlrMessages::ThrowException: it throws EXlrXlsAdapterException
// carrying the TXlsErr code.
void XlsMessages::ThrowException(TXlsErr code, TMessageValues values) {
  throw EXlrXlsAdapterException(GetString(code, values), code);
}

// Turns an error-value code into its displayed text. The codes are sparse, so a switch is used
// rather than an indexed table; any code not listed gives an empty text.
std::u16string TXlrFormulaErrorValueMap(int code) {
  switch (code) {
    case 0: return u"#NULL!";
    case 7: return u"#DIV/0!";
    case 15: return u"#VALUE!";
    case 23: return u"#REF!";
    case 29: return u"#NAME?";
    case 36: return u"#NUM!";
    case 42: return u"#N/A";
    case 43: return u"#GETTING_DATA";
    case 48: return u"#CALC!";
    case 49: return u"#SPILL!";
    case 50: return u"#FIELD!";
    default: return u"";
  }
}

}  // namespace xlr
