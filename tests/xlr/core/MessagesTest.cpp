/*
 * Pins the message tables and what uses them. Each code of the two error enums must map to its
 * text exactly, placeholders {n} are filled from a list of values, and thrown exceptions carry
 * both the code and the filled text. A small map turns formula error codes into their display
 * strings. The last test drives the trace, whose OnError and Enabled are shared static state, so
 * it sets both and restores them before it ends. A listener that throws must still leave the error
 * info freed.
 */
#include <gtest/gtest.h>

#include "xlr/core/StringFormat.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrTrace.h"

using namespace xlr;

TEST(Messages, XlrErrTextsAreStoredVerbatim) {
  const std::pair<int, std::u16string> cases[] = {
      {0, u"Xlr: Internal Error."},
      {1, u"Invalid cell value: \"{0}\""},
      {2, u"There is no open file."},
      {3, u"Invalid row index: \"{0}\""},
      {4, u"Invalid column index: \"{0}\""},
      {5, u"Invalid value for parameter \"{0}\": {1} is not on the range {2} - {3}"},
      {6, u"Invalid value for parameter \"{0}\": {1} There are no elements in the list."},
      {9, u"Sheet does not exist: \"{0}\""},
      {10, u"Formula too long: \"{0}\"'"},
      {26, u"Invalid Cell: \"{0}\""},
      {28, u"Invalid range: \"{0}\". A valid range is for example A1:A2"},
      {101, u"End of stream reached with {0} bytes left to read"},
      {105, u"Invalid error code: \"{0}\"."},
      {156, u"The name cannot be empty."},
      {157, u"The name cannot have more than {0} characters."},
      {158, u"Style \"{0}\" doesn't exist."},
      {159, u"Named style \"{0}\" already exists."},
      {160, u"Style \"{0}\" is a built-in style and can't be renamed."},
      {164, u"Cannot read property \"{0}\". The class contains a color of type \"{1}\" and the property \"{0}\" is only "
            u"valid when ColorType is of kind \"{2}\"."},
      {166, u"The value is invalid for TExcelColor.{0}. It must be a member of the enumeration, and not be \"None\"."},
  };
  // Plain numbers are cast straight to the enum, so renumbering the enum breaks these even when
  // the texts stay right.
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(TXlrMessages::GetString(static_cast<TXlrErr>(code)), text) << code;
  }
}

TEST(Messages, XlsErrTextsAreStoredVerbatim) {
  const std::pair<int, std::u16string> cases[] = {
      {0, u"Xlr: Internal Error"},
      {1, u"Too many entries for this kind of record ({0} out of a maximum of {1})"},
      {4, u"Error reading Excel records. File invalid"},
      {7, u"The file format is not xls 2 or up."},
      {8, u"Formula at Row {0}, column {1}  is not supported. Token Id: 0x{0:X2}"},
      {12, u"Invalid OLE Stream operation on stream: \"{0}\""},
      {13, u"End of stream reached with {0} bytes left to read"},
      {14, u"Error reading record"},
      {15, u"Invalid String. Probably too long."},
      {16, u"File is saved on an old and unsupported Excel version."},
      {29, u"A section of the workbook is not loaded"},
      {31, u"The index \"{0}\" of the property \"{1}\" is not in the range {2}-{3}"},
      {33, u"Invalid conditional format record."},
      {34, u"Sheet number \"{0}\" is invalid. Must be between {1} and {2}"},
      {35, u"Sheet name already exists: \"{0}\""},
      {37, u"Invalid Row ({0})"},
      {38, u"Invalid Column ({0})"},
      {40, u"Can't find Shared Formula"},
      {49, u"Too many rows ({0}): The maximum number of rows supported by this file format is {1}."},
      {50, u"Too many columns ({0}): The maximum number of columns supported by this file format is {1}."},
      {52, u"Invalid password to open or create a file."},
      {53, u"Password is too long. It must be less than 16 characters."},
      {54, u"This encryption method is not currently supported by Xlr."},
      {65, u"The file is not on any on the formats supported by Xlr (Excel 2 or newer, pxl, text or xlsx).\" "},
      {74, u"There are too many cell formats in this file."},
      {81, u"The format string is longer than 255 characters: \"{0}\"."},
      {82, u"There are too many custom numeric formats in this file."},
      {84, u"The file has zero bytes."},
      {85, u"The stream you are trying to open is at the end, with no bytes left to read. Try setting Stream.Position = 0 "
           u"before opening the stream."},
      {86, u"If you specify a Gradient pattern style, then you need to ensure Pattern.Gradient property is not null."},
      {88, u"The file \"{0}\" doesn't contain the part \"{1}\"."},
      {90, u"Sheet \"{0}\" has already been processed and can't be read again."},
      {93, u"The file has an invalid format."},
  };
  // The adapter table is checked the same way, by casting each number to TXlsErr.
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(XlsMessages::GetString(static_cast<TXlsErr>(code)), text) << code;
  }
}

TEST(Messages, ThrowCarriesCodeAndFilledText) {
  try {
    // The single value fills {0}; an int64_t of 0 prints as "0".
    TXlrMessages::ThrowException(TXlrErr::ErrInvalidRow, {int64_t(0)});
    FAIL();
  } catch (const EXlrCoreException& e) {
    EXPECT_EQ(e.Message(), u"Invalid row index: \"0\"");
    EXPECT_EQ(e.ErrorCode(), TXlrErr::ErrInvalidRow);
    // what() returns the same text as a char string; here it is plain ASCII.
    EXPECT_STREQ(e.what(), "Invalid row index: \"0\"");
  }
  try {
    // With no values the message is the stored table text, unfilled.
    XlsMessages::ThrowException(TXlsErr::ErrFileIsNotSupported);
    FAIL();
  } catch (const EXlrXlsAdapterException& e) {
    EXPECT_EQ(e.Message(), XlsMessages::GetString(TXlsErr::ErrFileIsNotSupported));
    EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrFileIsNotSupported);
  }
  // The four values fill {0} to {3} in order: the parameter name, the value, the low bound and the
  // high bound.
  EXPECT_EQ(TXlrMessages::GetString(TXlrErr::ErrInvalidValue, {std::u16string(u"SheetCount"), int64_t(0), int64_t(1), int64_t(65531)}),
            u"Invalid value for parameter \"SheetCount\": 0 is not on the range 1 - 65531");
  // {0} is used twice: plainly it gives 10, and as {0:X2} it gives two uppercase hex digits, 0A;
  // {1} is 3.
  EXPECT_EQ(XlsMessages::GetString(TXlsErr::ErrBadFormula, {int64_t(10), int64_t(3)}),
            u"Formula at Row 10, column 3  is not supported. Token Id: 0x0A");
  // Without values the placeholders stay visible.
  EXPECT_EQ(TXlrMessages::GetString(TXlrErr::ErrInvalidRow), u"Invalid row index: \"{0}\"");
}

TEST(Messages, SmallTables) {
  // Non-error texts come from a separate enum, TXlrMessage, through the same GetString.
  EXPECT_EQ(TXlrMessages::GetString(TXlrMessage::CustomPageSize), u"Custom");
  EXPECT_EQ(TXlrMessages::GetString(TXlrMessage::TxtSeries), u"Series");
  EXPECT_EQ(TXlrMessages::GetString(TXlrMessage::TxtDefaultTimeAMString), u"AM");
  EXPECT_EQ(TXlrMessages::GetString(TXlrMessage::TxtDefaultTimePMString), u"PM");
  const std::pair<int, std::u16string> errors[] = {{0, u"#NULL!"},  {7, u"#DIV/0!"}, {15, u"#VALUE!"},
                                                   {23, u"#REF!"},  {29, u"#NAME?"}, {36, u"#NUM!"},
                                                   {42, u"#N/A"},   {43, u"#GETTING_DATA"}, {48, u"#CALC!"},
                                                   {49, u"#SPILL!"}, {50, u"#FIELD!"}, {1, u""}, {-1, u""}};
  // Codes outside the map, 1 and -1 here, give an empty string instead of failing.
  for (const auto& [code, text] : errors) EXPECT_EQ(TXlrFormulaErrorValueMap(code), text) << code;
  // The condition-format enum has its own ThrowException overload, and its exception is caught as
  // EXlrException.
  EXPECT_THROW(TXlrMessages::ThrowException(TCondFmtError::NullRange), EXlrException);
}

TEST(Trace, WritesOnlyToAnEnabledListenerAndAlwaysFreesTheInfo) {
  // Counts live instances through the referenced int, so the test can see whether Write destroyed
  // the info it was handed.
  struct Counted : TXlrErrorInfo {
    explicit Counted(int& alive) : TXlrErrorInfo(TXlrError::RecoveryInvalidFormat, u"m"), Alive(alive) { ++Alive; }
    ~Counted() override { --Alive; }
    int& Alive;
  };
  int alive = 0, calls = 0;
  // No OnError handler is set at the start; this depends on no earlier test leaving one behind.
  EXPECT_FALSE(TXlrTrace::Get_HasListeners());
  TXlrTrace::Write(std::make_unique<Counted>(alive));
  // With no listener, the info is still destroyed by the time Write returns.
  EXPECT_EQ(alive, 0);

  TXlrTrace::OnError = [&](const TXlrErrorInfo& info) {
    ++calls;
    EXPECT_EQ(info.Message(), u"m");
    // Throwing here checks that the info is freed even when the listener fails.
    throw EXlrException(u"listener failed");
  };
  EXPECT_TRUE(TXlrTrace::Get_HasListeners());
  EXPECT_THROW(TXlrTrace::Write(std::make_unique<Counted>(alive)), EXlrException);
  // The exception passed out through Write, yet the info was still destroyed.
  EXPECT_EQ(alive, 0);
  TXlrTrace::Enabled = false;
  // While disabled, Write skips the listener even though one is set, so calls stays at 1.
  TXlrTrace::Write(std::make_unique<Counted>(alive));
  EXPECT_EQ(calls, 1);
  // Both settings are put back, since any later test sees the same static state.
  TXlrTrace::Enabled = true;
  TXlrTrace::OnError = nullptr;
}
