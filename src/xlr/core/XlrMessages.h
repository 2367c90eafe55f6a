// Numbered reader messages and the exception family that carries them.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace xlr {

// The numbers run without a gap from ErrInternal = 0 to ErrInvalid3DRef = 214, giving 215 codes.
// Each value is written out, so a code keeps its number when entries are moved or added at the
// end. The int base type lets a code be stored or passed as a plain number.
enum class TXlrErr : int {
  ErrInternal = 0,
  ErrInvalidCellValue = 1,
  ErrNotConnected = 2,
  ErrInvalidRow = 3,
  ErrInvalidColumn = 4,
  ErrInvalidValue = 5,
  ErrInvalidValue2 = 6,
  ErrInvalidValue3 = 7,
  ErrDataSetNotFound = 8,
  ErrInvalidSheet = 9,
  ErrFormulaTooLong = 10,
  ErrNotAString = 11,
  ErrUnterminatedString = 12,
  ErrUnexpectedId = 13,
  ErrUnexpectedChar = 14,
  ErrInvalidTable = 15,
  ErrTableNotFound = 16,
  ErrMissingParen = 17,
  ErrMissingSquareBracket = 18,
  ErrInvalidNumberOfParams = 19,
  ErrUnexpectedEof = 20,
  ErrFormulaStart = 21,
  ErrFormulaInvalid = 22,
  ErrFilterInvalid = 23,
  ErrFunctionNotFound = 24,
  ErrCircularReference = 25,
  ErrInvalidRef = 26,
  ErrInvalidRef2 = 27,
  ErrInvalidRange = 28,
  ErrInvalidRangeRef = 29,
  ErrMissingEOT = 30,
  ErrMissingArgs = 31,
  ErrTooMuchArgs = 32,
  ErrArgsMustBeEven = 33,
  ErrReadAfterEOF = 34,
  ErrReadBeforeBOF = 35,
  ErrIntersectingRanges = 36,
  ErrEqualRanges = 37,
  ErrUndefinedFunction = 38,
  ErrUndefinedId = 39,
  ErrInvalidFormat = 40,
  ErrFormatAlreadyExists = 41,
  ErrExpressionAlreadyExists = 42,
  ErrColumNotFound = 43,
  ErrPropertyNotFound = 44,
  ErrMemberNotFound = 45,
  ErrDataSetNotInRange = 46,
  ErrInvalidImage = 47,
  ErrCreatingImage = 48,
  ErrOnIncludeReport = 49,
  ErrTooManyNestedIncludes = 50,
  ErrTooManyNestedObjects = 51,
  ErrCantFindNamedRange = 52,
  ErrUnknownRangeType = 53,
  // Slot 54 has no error name but keeps the numbering unbroken, so ErrUndefinedUserFunction stays
  // at 55.
  Unused54 = 54,
  ErrUndefinedUserFunction = 55,
  ErrUndefinedUserFormat = 56,
  ErrDataSetNotFoundInConfig = 57,
  ErrDataSetNotFoundInExpression = 58,
  ErrCantChangeRecalcMode = 59,
  ErrWorkbookNull = 60,
  ErrCompression = 61,
  ErrInvalidRelationshipNullValues = 62,
  ErrInvalidRelationship2Tables = 63,
  ErrInvalidRelationshipFields = 64,
  ErrInvalidRelationshipDatasetNull = 65,
  ErrInvalidManualRelationshipDatasetNull = 66,
  ErrInvalidManualRelationshipFieldCount = 67,
  ErrInvalidRelationship2Fields = 68,
  ErrInvalidSql2Params = 69,
  ErrInvalidSplit2Params = 70,
  ErrInvalidSplitCount = 71,
  ErrInvalidTop2Params = 72,
  ErrInvalidTopCount = 73,
  ErrInvalidMin23Params = 74,
  ErrInvalidMinCount = 75,
  ErrInvalidMultipleOf = 76,
  ErrInvalidNRows1Param = 77,
  ErrInvalidNRowsCount = 78,
  ErrInvalidColumns1Param = 79,
  ErrInvalidJoinTableCount = 80,
  ErrInvalidUnionTableCount = 81,
  ErrInvalidSqlParen = 82,
  ErrInvalidSplitParen = 83,
  ErrInvalidTopParen = 84,
  ErrInvalidAtLeastParen = 85,
  ErrInvalidNRowsParen = 86,
  ErrInvalidColumnsParen = 87,
  ErrInvalidJoinParen = 88,
  ErrInvalidUnionParen = 89,
  ErrInvalidUserTableParen = 90,
  ErrInvalidSqlAdapterNotFound = 91,
  ErrInvalidSqlAdapterNoSelect = 92,
  ErrInvalidSqlString = 93,
  ErrDataSetNull = 94,
  ErrAdapterNull = 95,
  ErrInvalidFilterParen = 96,
  ErrOnConfigTables = 97,
  ErrInvalidDistinctParams = 98,
  ErrInvalidSqlParams = 99,
  ErrSqlParameterNotFound = 100,
  // Sh::Read in XlrStream.cpp builds its message from this code when a single read returns no
  // bytes, with the requested byte count as the one value.
  ErrEofReached = 101,
  ErrArrayNotSquared = 102,
  ErrInvalidCols = 103,
  ErrInvalidRows = 104,
  ErrInvalidErrorCode = 105,
  ErrEmptyFolder = 106,
  ErrPDFFontFolderDoesntExist = 107,
  ErrNotASinglePDFFontFolderExists = 108,
  ErrTiffEncoderNotFound = 109,
  ErrInvalidImageFormat = 110,
  ErrInvalidHtmlParam = 111,
  ErrInvalidRowColParameters = 112,
  ErrInvalidRowColParameters2 = 113,
  ErrInvalidRowColParameters3 = 114,
  ErrInvalidRowColParameters4 = 115,
  ErrInvalidRefTag = 116,
  ErrInvalidRefTag2 = 117,
  ErrInvalidRefTag3 = 118,
  ErrInvalidGlobalAdjustment = 119,
  ErrInvalidGlobalAdjustmentFixed = 120,
  ErrInvalidGlobalAutofit = 121,
  ErrInvalidAutoFitMerged = 122,
  ErrSplitNeedsOneAndOnlyOneDetail = 123,
  ErrSplitNeedsOnlyOneMaster = 124,
  ErrUserTableEventNotAssigned = 125,
  ErrTableDoesNotSupportFilter = 126,
  ErrTableDoesNotSupportTag = 127,
  ErrTableDoesNotSupportTagConfig = 128,
  ErrTableDoesNotSupportMasterDetail = 129,
  ErrTableDoesNotSupportLookup = 130,
  ErrInvalidEncodingForMIME = 131,
  ErrBeginExportNotCalled = 132,
  ErrBeginPrintNotCalled = 133,
  ErrNoDuplicatedPreprocess = 134,
  ErrInvalidDefinedGlobal = 135,
  ErrInvalidRowColDelete = 136,
  ErrNeedsUnmanaged = 137,
  ErrInvalidApplyTag = 138,
  ErrAtCell = 139,
  CellError = 140,
  ErrInvalidIncludeStatic = 141,
  ErrInvalidIncludeRowCol = 142,
  ErrInvalidAutoPageBreaksPercent = 143,
  ErrInvalidAutoPageBreaksPageScale = 144,
  ErrInvalidImgPosParameter = 145,
  ErrInvalidImgFitParameter = 146,
  ErrDuplicatedLinkedFile = 147,
  ErrInvalidAggParameter = 148,
  ErrAggFilterMustReturnABooleanValue = 149,
  ErrFilterMustReturnABooleanValue = 150,
  ErrFontNotFound = 151,
  ErrGlyphNotFound = 152,
  ErrUsedFallbackFont = 153,
  ErrFauxBoldOrItalic = 154,
  ErrFontNotSupported = 155,
  ErrInvalidEmptyName = 156,
  ErrNameTooLong = 157,
  ErrStyleDoesntExists = 158,
  ErrStyleAlreadyExists = 159,
  ErrCantRenameBuiltInStyle = 160,
  ErrCantDeleteBuiltInStyle = 161,
  ErrCantAddStyleFormats = 162,
  ErrCantMixCellAndStyleFormats = 163,
  ErrInvalidColorType = 164,
  ErrInvalidColorValue = 165,
  ErrInvalidColorEnum = 166,
  ErrStringConstantInFormulaTooLong = 167,
  ErrNoBorderColorSet = 168,
  ErrCantUseThemeColorsInsideATheme = 169,
  ErrNullParameter = 170,
  ErrNullOrEmptyParameter = 171,
  ErrRangeNameAlreadyExists = 172,
  ErrInvalidName = 173,
  ErrInvalidEnum = 174,
  ErrInvalidLinQDetail = 175,
  ErrInvalidSortString = 176,
  ErrEmptyKeyNames = 177,
  ErrValuesAndKeysMismatch = 178,
  ErrDatasetDoesntSupportWhere = 179,
  ErrInvalidReportRowCount = 180,
  ErrInvalidFilterDateTime = 181,
  ErrInvalidXlsxFile = 182,
  ErrInvalidContentType = 183,
  ErrInvalidZip = 184,
  ErrCompressionNotSupported = 185,
  ErrReadingOutOfBounds = 186,
  ErrInvalidLocalHeader = 187,
  ErrZipNameTooLong = 188,
  ErrInvalidIndex = 189,
  ErrCantRead = 190,
  ErrCantSeek = 191,
  ErrMustSpecifyFolder = 192,
  ErrValueIsNotOfType = 193,
  ErrNoPagesToPrint = 194,
  ErrFontNotLicensed = 195,
  ErrFormatConditionCantBeNull = 196,
  ErrInvalidTypeForShapeOption = 197,
  InvalidShapeGeomXML = 198,
  InvalidShapeGeomXML2 = 199,
  ErrStructRefNoColumn = 200,
  ErrEmptyTableStyleName = 201,
  ErrTableStyleDoesntExist = 202,
  ErrTableStyleAlreadyExists = 203,
  ErrCantSaveStrictXlsm = 204,
  ErrReportTableNeedsTwoRows = 205,
  ErrEmptyStack = 206,
  ErrEmptyArrayMember = 207,
  ErrInvalidArrayMember = 208,
  ErrCantInsertAChartInANotWorksheet = 209,
  ErrInvalidLambdaParameterName = 210,
  ErrRepeatedLambdaParameter = 211,
  MustHaveAtLeastOneWindow = 212,
  ErrRequiredLambdaParameterAfterOptional = 213,
  ErrInvalid3DRef = 214,
};

// This is a second numbering, from 0 to 111, used by EXlrXlsAdapterException and XlsMessages. Some
// names also appear in TXlrErr with different numbers: ErrInvalidRow is 3 there and 37 here, and
// ErrEofReached is 101 there and 13 here. The scoped enums keep these apart, so read a number
// together with its enum type.
enum class TXlsErr : int {
  ErrInternal = 0,
  ErrTooManyEntries = 1,
  ErrInvalidContinue = 2,
  ErrWrongExcelRecord = 3,
  ErrExcelInvalid = 4,
  ErrFileIsPasswordProtected = 5,
  ErrNotSupportedOnCE = 6,
  ErrFileIsNotXLS = 7,
  ErrBadFormula = 8,
  ErrBadName = 9,
  ErrBadToken = 10,
  ErrWrongType = 11,
  ErrInvalidStream = 12,
  ErrEofReached = 13,
  ErrReadingRecord = 14,
  ErrInvalidStringRecord = 15,
  ErrInvalidVersion = 16,
  ErrDupRow = 17,
  ErrRowMissing = 18,
  ErrEscherNotLoaded = 19,
  ErrLoadingEscher = 20,
  ErrBStoreDuplicated = 21,
  ErrDgDuplicated = 22,
  ErrDggDuplicated = 23,
  ErrSolverDuplicated = 24,
  ErrChangingEscher = 25,
  ErrNotImplemented = 26,
  ErrCantCopyPictFmla = 27,
  ErrBadChartFormula = 28,
  ErrSectionNotLoaded = 29,
  ErrInvalidDrawing = 30,
  ErrXlsIndexOutBounds = 31,
  ErrBadCF = 32,
  ErrInvalidCF = 33,
  ErrInvalidSheetNo = 34,
  ErrDuplicatedSheetName = 35,
  ErrTooManyPageBreaks = 36,
  ErrInvalidRow = 37,
  ErrInvalidCol = 38,
  ErrBadRowCount = 39,
  ErrShrFmlaNotFound = 40,
  ErrHiddenSheetSelected = 41,
  ErrNoSheetVisible = 42,
  ErrBadCopyRows = 43,
  ErrBadCopyCols = 44,
  ErrBadMoveCall = 45,
  BaseSheetName = 46,
  ErrCantDeleteSheetWithMacros = 47,
  ErrCantRenameSheetCodenameWithMacros = 48,
  ErrTooManyRows = 49,
  ErrTooManyColumns = 50,
  ErrTooManySheets = 51,
  ErrInvalidPassword = 52,
  ErrPasswordTooLong = 53,
  ErrNotSupportedEncryption = 54,
  ErrInvalidNameForARange = 55,
  ErrNameAlreadyExistsAtDifferentIndex = 56,
  ErrNameCantBeNamedSameAsATable = 57,
  ErrObjectNotFound = 58,
  ErrInvalidArrayElement = 59,
  ErrPxlIsInvalid = 60,
  ErrPxlIsInvalidToken = 61,
  ErrStringTooLong = 62,
  ErrStringEmpty = 63,
  ErrHeaderFooterStringTooLong = 64,
  ErrFileIsNotSupported = 65,
  ErrPxlDoesNotHaveExternalFormulas = 66,
  ErrInvalidPropertySector = 67,
  ErrInvalidChart = 68,
  ErrMoveRangesCanNotIntersect = 69,
  ErrCantMovePartOfTable = 70,
  ErrCantMovePartOfArrayFormula = 71,
  ErrMoveRangeOutsideBounds = 72,
  ErrTooManyCFRules = 73,
  ErrTooManyXFDefs = 74,
  ErrDataValidationFmla1TooLong = 75,
  ErrDataValidationFmla2TooLong = 76,
  ErrDataValidationFmla1Null = 77,
  ErrDataValidationFmla2Null = 78,
  ErrInvalidHyperLink = 79,
  ErrInvalidHyperLinkType = 80,
  ErrInvalidFormatStringLength = 81,
  ErrInvalidFormatId = 82,
  ErrStreamNeedsReadAccess = 83,
  ErrFileSize0 = 84,
  ErrStreamAtEnd = 85,
  ErrNullGradient = 86,
  ErrRangeMustHaveSameSheet = 87,
  ErrMissingPart = 88,
  ErrMalformedXml = 89,
  SheetAlreadyProcessed = 90,
  RecoveryInvalidName = 91,
  RecoveryInvalidFmla = 92,
  RecoveryInvalidFormat = 93,
  ErrCustomPropIdRepeated = 94,
  ErrCustomPropIdInvalid = 95,
  TableHeadersMustBeStrings = 96,
  TableHeadersMustBeUnique = 97,
  TableNameInvalid = 98,
  TableColumnsDontMatchRange = 99,
  TablesMustHaveAtLeastOneRow = 100,
  DeletingTooManySheets = 101,
  ErrInvalidChartOptions = 102,
  ErrCantChangeAPieToDoughnut = 103,
  ErrCantChangeADoughnutToPie = 104,
  ErrInvalidNegativeAxisId = 105,
  ErrInvalidAxisId = 106,
  ErrInvalidCodeNameStart = 107,
  ErrInvalidCodeNameChar = 108,
  ErrInvalidCodeNameLen = 109,
  SeriesIsntBubble = 110,
  ErrTooManySeries = 111,
};

// A value that fills a "{n}" placeholder of a message text.
using TMessageValue = std::variant<int64_t, double, bool, std::u16string>;
using TMessageValues = std::initializer_list<TMessageValue>;

// Every exception in this header derives from this class, so one handler for EXlrException also
// catches the core, adapter and runtime errors. The text is kept as UTF-16 for Message() and as a
// separate narrow string for what(), because std::exception::what can only return char.
class EXlrException : public std::exception {
public:
  explicit EXlrException(std::u16string message);
  // Returns a reference into the exception object, so it stays valid only while that object lives.
  const std::u16string& Message() const noexcept { return FMessage; }
  // The pointer belongs to FWhat and dies with the exception, so copy the text if it must outlive
  // the catch block.
  const char* what() const noexcept override { return FWhat.c_str(); }

private:
  std::u16string FMessage;
  std::string FWhat;  // UTF-8 copy for what()
};

class EXlrCoreException : public EXlrException {
public:
  // The code defaults to ErrInternal, so an exception built from text alone reports code 0. A
  // handler that switches on ErrorCode() cannot tell it apart from an explicit internal error.
  explicit EXlrCoreException(std::u16string message, TXlrErr code = TXlrErr::ErrInternal)
      : EXlrException(std::move(message)), FErrorCode(code) {}
  // Returns the code given at construction unchanged. The message text is not parsed back into a
  // code.
  TXlrErr ErrorCode() const noexcept { return FErrorCode; }

private:
  TXlrErr FErrorCode;
};

class EXlrXlsAdapterException : public EXlrException {
public:
  // Unlike the core exception, this constructor has no default code, so every adapter exception
  // names a TXlsErr value.
  EXlrXlsAdapterException(std::u16string message, TXlsErr code)
      : EXlrException(std::move(message)), FErrorCode(code) {}
  TXlsErr ErrorCode() const noexcept { return FErrorCode; }

private:
  TXlsErr FErrorCode;
};

// The plain errors of the runtime layer, all EXlrException with a fixed text:
// list index out of range ("Index out of bounds"), a range error on a byte array,
// a text that is no number, an arithmetic overflow, a stream that cannot be read.
class EXlrArgumentOutOfRange : public EXlrException {
public:
  using EXlrException::EXlrException;
};
// The default constructor gives the fixed "Range check error" text. CheckBuffer and
// TMemoryStream_Create throw it this way when an offset and count overrun a byte span. The
// inherited constructor still allows any other text.
class EXlrRangeError : public EXlrException {
public:
  EXlrRangeError() : EXlrException(u"Range check error") {}
  using EXlrException::EXlrException;
};
class EXlrConvertError : public EXlrException {
public:
  using EXlrException::EXlrException;
};
class EXlrOverflowError : public EXlrException {
public:
  // The default constructor gives the fixed "Integer overflow" text. The inherited constructor
  // takes custom text.
  EXlrOverflowError() : EXlrException(u"Integer overflow") {}
  using EXlrException::EXlrException;
};
// StreamReadAll throws this when a stream returns zero bytes before the requested count is filled.
// Sh::Read throws it when its single read returns nothing.
class EXlrReadError : public EXlrException {
public:
  using EXlrException::EXlrException;
};

// Texts that the number formats and other parts show.
enum class TXlrMessage : int {
  // These codes, 0 to 3, name display texts rather than errors. Only GetString(TXlrMessage) takes
  // them, and no ThrowException overload accepts this type.
  CustomPageSize = 0,
  TxtSeries = 1,
  TxtDefaultTimeAMString = 2,
  TxtDefaultTimePMString = 3,
};

// NoError is 0 and codes 1 to 13 each name one failed check on a conditional format's range or
// rules. A result can be tested against NoError before asking for a message.
enum class TCondFmtError : int {
  NoError = 0,
  NullRange = 1,
  NullRules = 2,
  TopLessThan0 = 3,
  BottomMoreThanMax = 4,
  BottomLessThanTop = 5,
  LeftLessThan0 = 6,
  RightMoreThanMax = 7,
  RightLessThanLeft = 8,
  PriorityMustBeBiggerThanZero = 9,
  IconSetMustHaveIconCountLess1Values = 10,
  IconSetCantBeNone = 11,
  ColorScalesMustHaveAtLeast2Values = 12,
  ColorScalesMustHaveTheSameNumberOfValuesAndColors = 13,
};

// Holds only static functions and no state. A code is turned into text with GetString, or into a
// thrown exception with ThrowException.
struct TXlrMessages {
  // With no values the stored text is returned unchanged, placeholders included;
  // otherwise the text is filled by StringFormat (current culture).
  static std::u16string GetString(TXlrErr code, TMessageValues values = {});
  // [[noreturn]] means the call never returns normally, so code after it is unreachable and a
  // caller needs no return statement after it.
  [[noreturn]] static void ThrowException(TXlrErr code, TMessageValues values = {});
  static std::u16string GetString(TXlrMessage message);
  static std::u16string GetString(TCondFmtError error);
  // Unlike the TXlrErr overload, this one takes no values, so its text is used as stored.
  [[noreturn]] static void ThrowException(TCondFmtError error);
  // The stored text of a code, placeholders included.
  static const char16_t* RawText(TXlrErr code);
};

struct XlsMessages {
  // Mirrors the TXlrErr functions of TXlrMessages for TXlsErr codes, with the same optional list
  // of values.
  static std::u16string GetString(TXlsErr code, TMessageValues values = {});
  [[noreturn]] static void ThrowException(TXlsErr code, TMessageValues values = {});
  static const char16_t* RawText(TXlsErr code);
};

// The text of a formula error code (0 "#NULL!", 7 "#DIV/0!", ...); empty for other codes.
std::u16string TXlrFormulaErrorValueMap(int code);

}  // namespace xlr
