/*
 * Exercises TOpenXmlReader on bare XML streams and on whole packages built in memory. Walk drives
 * the tag cursor over a text and flattens what NextTag yields into one string of local names, so a
 * test can compare the path the reader took, including which markup-compatibility branch it kept.
 * Package tests build zips with XlsxBuilder or ZipBuilder, open them through the constructor, then
 * call SelectWorkbook or SelectSheet before reading tags. Error cases check the code carried by
 * the exception that is thrown.
 */
#include <gtest/gtest.h>

#include <functional>

#include "XlsxTestPackage.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/ooxml/OpenXmlReader.h"

using namespace xlr;
using xlr::test::XlsxBuilder;

namespace {


// The local names the cursor hands out for a bare XML text, "/" marking end tags.
std::string Walk(const std::string& xml, TExcelFileFormat format = TExcelFileFormat::v2007) {
  // CreateFromSimpleStream is given the bytes of a single XML text here, not a zip package.
  TMemoryStream stream(std::vector<uint8_t>(xml.begin(), xml.end()));
  auto reader = TOpenXmlReader::CreateFromSimpleStream(stream, false);
  // With the default format nothing is pushed and no Choice branch applies, so Fallback is taken;
  // any other format is pushed so its level decides which Requires prefixes are met.
  if (format != TExcelFileFormat::v2007) reader->PushAlternateContent(format);
  std::string names;
  while (reader->NextTag()) {
    if (!names.empty()) names += ' ';
    // An empty element yields one entry with no end entry, so "<root><b/></root>" walks as "root b
    // /root".
    if (reader->AtEndElement()) names += '/';
    names += Utf16ToUtf8(reader->RecordLocalName());
  }
  return names;
}

// Passes only if f throws E with the given code; returning normally adds a failure, and an
// exception of another type is not caught here, so gtest reports it as a failure too.
template <typename E, typename Code>
void ExpectCode(const std::function<void()>& f, Code code) {
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (const E& e) {
    EXPECT_EQ(e.ErrorCode(), code) << Utf16ToUtf8(e.Message());
  }
}

// Declares the mc prefix plus the a14 and x15 prefixes that Choice Requires attributes name; per
// the tests below, a14 is met from v2010 on and x15 only from v2013.
const std::string McDecl =
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:a14=\"http://schemas.microsoft.com/office/drawing/2010/main\""
    " xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\"";

}  // namespace

// ResolvePartUri joins a relationship target to the part that holds it. A relative target starts
// from the base's folder, an absolute one replaces the base, and a ".." above the root stays at
// the root.
TEST(OpenXmlReader, ResolvePartUri) {
  struct Case {
    const char16_t* base;
    const char16_t* target;
    const char16_t* expected;
  };
  // Each expected result starts with "/". Example of the last case: "a//../b/.." from /xl/ gives
  // the segments a, empty, .., b, ..; the ".." drops the empty segment, and the trailing ".." with
  // no slash after it is kept as written, giving /xl/a/b/...
  const Case cases[] = {
      {u"/xl/workbook.xml", u"worksheets/sheet1.xml", u"/xl/worksheets/sheet1.xml"},
      {u"/xl/workbook.xml", u"../worksheets/sheet1.xml", u"/worksheets/sheet1.xml"},
      {u"/xl/workbook.xml", u"/xl/other.xml", u"/xl/other.xml"},
      {u"/xl/worksheets/sheet1.xml", u"../drawings/../media/a.png", u"/xl/media/a.png"},
      {u"", u"xl/workbook.xml", u"/xl/workbook.xml"},
      {u"/a.xml", u"../../b.xml", u"/b.xml"},
      {u"xl/workbook.xml", u"../b.xml", u"/b.xml"},
      {u"/xl/workbook.xml", u"a//../b/..", u"/xl/a/b/.."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TOpenXmlManager::ResolvePartUri(c.base, c.target), c.expected) << Utf16ToUtf8(c.target);
  // Thousands of "../" in a target resolve in one pass (a package lists it for every sheet).
  std::u16string deep;
  // 100000 repeats of "a/../" make a 500000-character target in which every pair cancels, leaving
  // s.xml in the base's folder.
  for (int i = 0; i < 100000; ++i) deep += u"a/../";
  EXPECT_EQ(TOpenXmlManager::ResolvePartUri(u"/xl/workbook.xml", deep + u"s.xml"), u"/xl/s.xml");
}

TEST(OpenXmlReader, AlternateContentTakesTheBranchTheFormatAllows) {
  const std::string xml = "<root" + McDecl +
                          "><mc:AlternateContent><mc:Choice Requires=\"a14\"><choice/></mc:Choice>"
                          "<mc:Fallback><fallback/></mc:Fallback></mc:AlternateContent><after/></root>";
  // Outside sheets no Choice applies; inside sheets (2013) the 2010 one does.
  EXPECT_EQ(Walk(xml), "root fallback after /root");
  // Both v2013 and v2010 meet the a14 requirement, so the Choice is read and the Fallback is
  // passed over entirely.
  EXPECT_EQ(Walk(xml, TExcelFileFormat::v2013), "root choice after /root");
  EXPECT_EQ(Walk(xml, TExcelFileFormat::v2010), "root choice after /root");
  // A 2013 requirement needs 2013.
  const std::string x15 = "<root" + McDecl +
                          "><mc:AlternateContent><mc:Choice Requires=\"x15\"><choice/></mc:Choice>"
                          "<mc:Fallback><fallback/></mc:Fallback></mc:AlternateContent></root>";
  // x15 is not met under v2010, so the reader drops the Choice and enters the Fallback; v2013
  // meets it and keeps the Choice.
  EXPECT_EQ(Walk(x15, TExcelFileFormat::v2010), "root fallback /root");
  EXPECT_EQ(Walk(x15, TExcelFileFormat::v2013), "root choice /root");
  // No branch applies: the whole element is passed over.
  EXPECT_EQ(Walk("<root" + McDecl +
                 "><mc:AlternateContent><mc:Choice Requires=\"x15\"><x/></mc:Choice></mc:AlternateContent><b/></root>"),
            "root b /root");
  // Empty elements and empty branches read nothing.
  EXPECT_EQ(Walk("<root" + McDecl + "><mc:AlternateContent/><mc:AlternateContent><mc:Fallback/>"
                                    "</mc:AlternateContent><b/></root>"),
            "root b /root");
}

TEST(OpenXmlReader, AlternateContentNestedInThePassedBranchIsCounted) {
  // After the chosen Choice, the Fallback holds a complete AlternateContent of its own:
  // its end tag must not be taken for the outer one's.
  const std::string xml = "<root" + McDecl +
                          "><mc:AlternateContent><mc:Choice Requires=\"a14\"><c1/></mc:Choice>"
                          "<mc:Fallback><mc:AlternateContent><mc:Fallback><inner/></mc:Fallback>"
                          "</mc:AlternateContent><f1/></mc:Fallback></mc:AlternateContent><after/></root>";
  // Under v2013 the a14 Choice is kept and the whole Fallback, nested AlternateContent included,
  // is skipped. With no format pushed, the outer Fallback is entered and the inner
  // AlternateContent is resolved in turn, so inner comes before f1.
  EXPECT_EQ(Walk(xml, TExcelFileFormat::v2013), "root c1 after /root");
  EXPECT_EQ(Walk(xml), "root inner f1 after /root");
}

TEST(OpenXmlReader, AlternateContentDepthLimit) {
  auto nested = [](int n) {
    std::string xml = "<root" + McDecl + ">";
    for (int i = 0; i < n; ++i) xml += "<mc:AlternateContent><mc:Fallback>";
    xml += "<leaf/>";
    for (int i = 0; i < n; ++i) xml += "</mc:Fallback></mc:AlternateContent>";
    return xml + "<after/></root>";
  };
  // 101 nested AlternateContent/Fallback levels still read through to the leaf, but 102 exceed the
  // reader's limit and throw ErrExcelInvalid.
  EXPECT_EQ(Walk(nested(101)), "root leaf after /root");
  ExpectCode<EXlrXlsAdapterException>([&] { Walk(nested(102)); }, TXlsErr::ErrExcelInvalid);
  // A part that ends inside a branch is invalid too.
  ExpectCode<EXlrXlsAdapterException>(
      [&] { Walk("<root" + McDecl + "><mc:AlternateContent><mc:Fallback><x/></mc:Fallback>"); },
      TXlsErr::ErrExcelInvalid);
}

TEST(OpenXmlReader, BooleanAttributeSpellings) {
  struct Case {
    const char* value;
    // The default passed is true, so a value that counts as absent must read back as true.
    int expected;  // 0 false, 1 true, 2 the default (true here), -1 XlrErr 1
  };
  // Only the exact lowercase spellings true, 1 and on, and false, 0 and off, are accepted. An
  // empty value acts as absent. Case or whitespace variants and yes/no throw ErrInvalidCellValue.
  const Case cases[] = {{"true", 1}, {"1", 1},    {"on", 1},    {"false", 0}, {"0", 0},     {"off", 0},
                        {"", 2},     {"yes", -1}, {"TRUE", -1}, {"no", -1},   {" true", -1}};
  for (const Case& c : cases) {
    const std::string xml = std::string("<a v=\"") + c.value + "\"/>";
    TMemoryStream stream(std::vector<uint8_t>(xml.begin(), xml.end()));
    auto reader = TOpenXmlReader::CreateFromSimpleStream(stream, false);
    ASSERT_TRUE(reader->NextTag());
    if (c.expected < 0) {
      ExpectCode<EXlrCoreException>([&] { reader->GetAttributeAsBool(u"v", true); }, TXlrErr::ErrInvalidCellValue);
    } else {
      EXPECT_EQ(reader->GetAttributeAsBool(u"v", true), c.expected != 0) << c.value;
      // Only the empty value (expected 2) makes HasAttribute report the attribute as missing.
      EXPECT_EQ(reader->HasAttribute(u"v"), c.expected != 2) << c.value;
    }
  }
}

TEST(OpenXmlReader, TypedAttributesAreLocaleIndependent) {
  // Numbers parse with a '.' decimal point whatever the locale. Integers allow surrounding spaces
  // (" 42 " gives 42), hex accepts either letter case, a missing attribute returns the default,
  // and inf or NaN throw.
  const std::string xml = "<a d=\"1234.5\" e=\"-1.5E+3\" i=\" 42 \" h=\"FF00aa10\" inf=\"inf\" nan=\"NaN\"/>";
  TMemoryStream stream(std::vector<uint8_t>(xml.begin(), xml.end()));
  auto reader = TOpenXmlReader::CreateFromSimpleStream(stream, false);
  ASSERT_TRUE(reader->NextTag());
  EXPECT_EQ(reader->GetAttributeAsDouble(u"d", 0), 1234.5);
  EXPECT_EQ(reader->GetAttributeAsDouble(u"e", 0), -1500.0);
  EXPECT_EQ(reader->GetAttributeAsDouble(u"missing", 8.43), 8.43);
  EXPECT_EQ(reader->GetAttributeAsInt(u"i", 0), 42);
  EXPECT_EQ(reader->GetAttributeAsHex(u"h", 0), 0xFF00AA10u);
  EXPECT_THROW(reader->GetAttributeAsDouble(u"inf", 0), EXlrException);
  EXPECT_THROW(reader->GetAttributeAsDouble(u"nan", 0), EXlrException);
}

TEST(OpenXmlReader, PackageDetection) {
  // strict is in and out: it is passed as true, and the constructor sets it from the package,
  // giving false for a transitional zip and true for a strict one.
  bool strict = true;
  // Transitional and strict packages.
  {
    const std::vector<uint8_t> zip = XlsxBuilder().Sheet("A", "").Build();
    TMemoryStream stream(zip);
    TOpenXmlReader reader(stream, strict, true, false, TExcelFileErrorActions::ErrorOnXlsxMissingPart, u"t.xlsx",
                          nullptr, true);
    EXPECT_FALSE(strict);
    EXPECT_EQ(reader.WorkbookUri(), u"/xl/workbook.xml");
  }
  {
    const std::vector<uint8_t> zip = XlsxBuilder().Strict().Sheet("A", "").Build();
    TMemoryStream stream(zip);
    TOpenXmlReader reader(stream, strict, true, false, TExcelFileErrorActions::ErrorOnXlsxMissingPart, u"t.xlsx",
                          nullptr, true);
    EXPECT_TRUE(strict);
    EXPECT_TRUE(reader.OpenXmlNamespaces->IsStrict);
    bool macro = true, isTemplate = true;
    // SelectWorkbook reports through its two out flags; a plain sheet package clears macro.
    // Afterwards NextTag reads the workbook part.
    reader.SelectWorkbook(macro, isTemplate);
    EXPECT_FALSE(macro);
    ASSERT_TRUE(reader.NextTag());
    // Elements of the strict main namespace keep plain names.
    EXPECT_EQ(reader.RecordName(), u"workbook");
  }
  // Not a zip: with the check on that is only "not a package" (1-3 bytes too).
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0},
                                             std::vector<uint8_t>{0x50, 0x4B}, std::vector<uint8_t>{}}) {
    // With the final argument true, bytes that are not a zip, including a two-byte prefix or
    // nothing at all, give a reader whose NotXlsx is true instead of throwing.
    TMemoryStream stream(bytes);
    TOpenXmlReader reader(stream, strict, true, false, TExcelFileErrorActions::ErrorOnXlsxMissingPart, u"t.xlsx",
                          nullptr, true);
    EXPECT_TRUE(reader.NotXlsx());
  }
  // Without the check a broken zip is an error; a package without a workbook is XlsErr 4.
  {
    // The same constructor with the final argument false throws on five bytes that form no zip.
    TMemoryStream stream(std::vector<uint8_t>{1, 2, 3, 4, 5});
    EXPECT_THROW(TOpenXmlReader(stream, strict, true, false, TExcelFileErrorActions::None, u"t", nullptr, false),
                 EXlrException);
  }
  {
    // A valid zip holding only a content-types part has no workbook to find, which is
    // ErrExcelInvalid.
    xlr::test::ZipBuilder z;
    z.Add("[Content_Types].xml", "<Types/>");
    TMemoryStream stream(z.Finish());
    ExpectCode<EXlrXlsAdapterException>(
        [&] { TOpenXmlReader(stream, strict, true, false, TExcelFileErrorActions::None, u"t", nullptr, false); },
        TXlsErr::ErrExcelInvalid);
  }
}

TEST(OpenXmlReader, MissingPartIsReportedUnlessRecovering) {
  // The second sheet's relationship names a part the package lacks.
  const std::vector<uint8_t> zip = XlsxBuilder().Sheet("A", "").SheetPart("B", "").Build();
  // recovery is the fourth constructor argument. When it is off, the missing part throws
  // ErrMissingPart, naming the file and the resolved part path. When it is on, SelectSheet returns
  // false and no part is left selected.
  for (bool recovery : {false, true}) {
    TMemoryStream stream(zip);
    bool strict = false;
    TOpenXmlReader reader(stream, strict, true, recovery, TExcelFileErrorActions::ErrorOnXlsxMissingPart,
                          u"book.xlsx", nullptr, true);
    EXPECT_TRUE(reader.SelectSheet(u"rId1"));
    if (recovery) {
      EXPECT_FALSE(reader.SelectSheet(u"rId2"));
      EXPECT_FALSE(reader.HasPart());
    } else {
      try {
        reader.SelectSheet(u"rId2");
        ADD_FAILURE();
      } catch (const EXlrXlsAdapterException& e) {
        EXPECT_EQ(e.ErrorCode(), TXlsErr::ErrMissingPart);
        EXPECT_EQ(e.Message(), u"The file \"book.xlsx\" doesn't contain the part \"/xl/worksheets/sheet2.xml\".");
      }
    }
    // An id the workbook does not have.
    try {
      // An id the workbook lacks fails in both modes with the dictionary lookup's message, not as
      // a missing part.
      reader.SelectSheet(u"rId9");
      ADD_FAILURE();
    } catch (const EXlrException& e) {
      EXPECT_EQ(e.Message(), u"Key not found in uDictionary");
    }
  }
}

TEST(OpenXmlReader, ElementValues) {
  const std::string xml = "<a><n> 12 </n><d>1.5</d><e>#REF!</e><x>2,5</x><s/><t>x&amp;y</t></a>";
  TMemoryStream stream(std::vector<uint8_t>(xml.begin(), xml.end()));
  auto reader = TOpenXmlReader::CreateFromSimpleStream(stream, false);
  ASSERT_TRUE(reader->NextTag());
  ASSERT_TRUE(reader->NextTag());
  // Each ReadValueAs call consumes the current element's content and end tag and leaves the cursor
  // on the next sibling, which is why no NextTag comes between these reads.
  EXPECT_EQ(reader->ReadValueAsInt(), 12);
  bool isError = true;
  EXPECT_EQ(reader->ReadValueAsDoubleOrError(isError), 1.5);
  EXPECT_FALSE(isError);
  // An error literal comes back as a number with isError set; for #REF! that number is 23.
  EXPECT_EQ(reader->ReadValueAsDoubleOrError(isError), 23.0);  // #REF!
  EXPECT_TRUE(isError);
  EXPECT_THROW(reader->ReadValueAsDouble(), EXlrException);  // never the user's decimal comma
  // <s/> has no content and reads as an empty string, and the entity in <t> is decoded to '&'.
  EXPECT_EQ(reader->ReadValueAsString(), u"");
  EXPECT_EQ(reader->ReadValueAsString(), u"x&y");
  // Reading <t> left the cursor on </a>, so nothing follows.
  EXPECT_TRUE(reader->AtEndElement(u"a"));
  EXPECT_FALSE(reader->NextTag());
}

// An element's name is its local name only in the default namespace, however the
// declarations in scope change between elements with the same prefix.
TEST(OpenXmlReader, RecordNamesFollowTheDeclarationsInScope) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  // c makes urn:o the default, so c and d are qualified, and e falls back to the main namespace.
  // The prefix x means the main namespace on f but urn:o on g.
  const std::string xml = "<a xmlns=\"" + main + "\"><b/><c xmlns=\"urn:o\"><d/></c><e/><x:f xmlns:x=\"" + main +
                          "\"/><x:g xmlns:x=\"urn:o\"/><h/></a>";
  TMemoryStream stream(std::vector<uint8_t>(xml.begin(), xml.end()));
  auto reader = TOpenXmlReader::CreateFromSimpleStream(stream, false);
  std::string names;
  while (reader->NextTag()) {
    if (reader->AtEndElement()) continue;
    if (!names.empty()) names += ' ';
    names += Utf16ToUtf8(std::u16string(reader->RecordName()));
  }
  // Names outside the main namespace read as the URI, a colon and the local name; the prefix
  // itself never appears.
  EXPECT_EQ(names, "a b urn:o:c urn:o:d e f urn:o:g h");
}
