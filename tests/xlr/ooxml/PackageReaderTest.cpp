/*
 * Builds small zip packages in memory with ZipBuilder and checks what TPackageReader makes of
 * them: content types from [Content_Types].xml, relationships of the package and of single parts,
 * the part-name helpers, and, when the corpus is built in, that every real package opens.
 * Package() fills a fixed set of members around replaceable content-types and
 * workbook-relationships text. ErrorOf folds a thrown EXlrException into its message, so each case
 * table compares one string whether the call failed or not. Ids joins relationship Ids so that
 * their order can be compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "CorpusFile.h"
#include "ZipBuilder.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/ooxml/PackageReader.h"
#include "xlr/xml/XmlReader.h"

using namespace xlr;
using xlr::test::ZipBuilder;

namespace {

// The Override names "/XL/Workbook.xml" and the Default names extension "XML", both in capitals,
// so the lookups below of "/xl/workbook.xml" and "/xl/styles.xml" only succeed when names and
// extensions match regardless of case; "jpeg" has no Default at all.
constexpr const char* kTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"XML\" ContentType=\"application/xml\"></Default>"
    "<Override PartName=\"/XL/Workbook.xml\" ContentType=\"wb\"/>"
    "</Types>";

// Both relationships share a type, so GetRelationshipByType must return the first in file order,
// made absolute ("/xl/workbook.xml").
constexpr const char* kRootRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"urn:office\" Target=\"xl/workbook.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"urn:office\" Target=\"xl/second.xml\"/>"
    "</Relationships>";

// The Ids are out of order so that file order and ordinal order differ. The "NULL" target and the
// empty Id are the entries GetRelationshipsByType leaves out, and only the exact spelling
// "External" gives an external TargetMode.
constexpr const char* kWorkbookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId2\" Type=\"urn:sheet\" Target=\"worksheets/sheet2.xml\"/>"
    "<Relationship Id=\"rId10\" Type=\"urn:sheet\" Target=\"worksheets/sheet10.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"urn:sheet\" Target=\"NULL\"/>"
    "<Relationship Id=\"rId1\" Type=\"urn:sheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"\" Type=\"urn:sheet\" Target=\"worksheets/unnamed.xml\"/>"
    "<Relationship Id=\"rId5\" Type=\"urn:link\" Target=\"http://example.com\" TargetMode=\"External\"/>"
    "<Relationship Id=\"rId6\" Type=\"urn:link\" Target=\"http://example.org\" TargetMode=\"external\"/>"
    "</Relationships>";

// A null types leaves [Content_Types].xml out of the zip entirely. styles.xml and the thumbnail
// get no relationship part.
std::vector<uint8_t> Package(const char* types = kTypes, const char* workbookRels = kWorkbookRels) {
  ZipBuilder z;
  if (types) z.Add("[Content_Types].xml", types);
  z.Add("_rels/.rels", kRootRels);
  z.Add("xl/workbook.xml", "<workbook/>");
  z.Add("xl/styles.xml", "<styleSheet/>");
  z.Add("xl/_rels/workbook.xml.rels", workbookRels);
  z.Add("docProps/thumbnail.jpeg", "JFIF");
  return z.Finish();
}

// Only EXlrException is caught; any other exception leaves the test. A call that returns gives
// "(no error)".
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EXlrException& e) {
    return Utf16ToUtf8(e.Message());
  }
  return "(no error)";
}

std::string Ids(const std::vector<TRelationship>& rels) {
  std::string out;
  for (const auto& r : rels) out += (out.empty() ? "" : ",") + Utf16ToUtf8(r.Id);
  return out;
}

}  // namespace

TEST(PackageReader, TakesContentTypesFromOverridesThenDefaults) {
  TMemoryStream s(Package());
  TPackageReader p(s);
  struct Case {
    const char16_t* part;
    std::string expected;
  };
  const Case cases[] = {
      {u"/xl/workbook.xml", "wb"},                   // the override, whatever its case
      {u"/xl/styles.xml", "application/xml"},        // default for "XML"
      {u"xl/styles.xml", "application/xml"},         // made absolute
      {u"/docProps/thumbnail.jpeg", "File doesn't have a valid content-type"},
  };
  for (const Case& c : cases) {
    // The content type, or the error that getting the part raises.
    const std::string got = ErrorOf([&] { throw EXlrException(p.GetPart(c.part)->ContentType()); });
    EXPECT_EQ(got, c.expected) << Utf16ToUtf8(c.part);
  }
  // A missing part gives nullptr rather than an error, unlike a missing relationship Id below.
  EXPECT_EQ(p.GetPart(u"/xl/missing.xml"), nullptr);
  EXPECT_TRUE(p.PartExists(u"/XL/WORKBOOK.XML"));
  auto wb = p.GetPart(u"/xl/workbook.xml");
  TXmlReader xml(wb->GetStream());
  ASSERT_TRUE(xml.Read());
  EXPECT_EQ(xml.Name(), u"workbook");
}

TEST(PackageReader, RefusesBadContentTypeParts) {
  struct Case {
    const char* types;
    std::string error;
  };
  const Case cases[] = {
      {nullptr, "Key not found in uDictionary"},
      {"<Typez/>", "Invalid file."},
      {"<Types><Default Extension=\"xml\" ContentType=\"a\"/><Other/></Types>", "Invalid file."},
      {"<Types><Default Extension=\"xml\" ContentType=\"a\"/><Default Extension=\"XML\" ContentType=\"b\"/></Types>",
       "Duplicated key in uDictionary"},
      {"<Types><Override PartName=\"/a.xml\" ContentType=\"a\"/><Override PartName=\"a.xml\" ContentType=\"b\"/></Types>",
       "Duplicated key in uDictionary"},
      {"<Types><Default Extension=\"xml\" ContentType=\"a\"/>", "(no error)"},  // ends early: the list just ends
  };
  for (const Case& c : cases) {
    TMemoryStream s(Package(c.types));
    TPackageReader p(s);
    EXPECT_EQ(ErrorOf([&] { p.GetPart(u"/xl/styles.xml"); }), c.error) << (c.types ? c.types : "none");
  }
  // Unlike content types, a stream that is no zip fails in the constructor itself.
  TMemoryStream notZip(std::vector<uint8_t>(100, 'x'));
  EXPECT_EQ(ErrorOf([&] { TPackageReader p(notZip); }), "Invalid zip file.");
}

TEST(PackageReader, ReadsRelationshipsInFileOrder) {
  TMemoryStream s(Package());
  TPackageReader p(s);
  EXPECT_EQ(p.GetRelationshipByType(u"urn:office"), u"/xl/workbook.xml");
  EXPECT_EQ(p.GetRelationshipByType(u"urn:none"), u"");
  // File order, without "NULL" targets and without the relationship that has no Id.
  EXPECT_EQ(Ids(p.GetRelationshipsByType(u"/xl/workbook.xml", u"urn:sheet")), "rId2,rId10,rId1");
  EXPECT_EQ(p.GetRelationship(u"/xl/workbook.xml", u"rId5").TargetMode, TTargetMode::External);
  EXPECT_EQ(p.GetRelationship(u"/xl/workbook.xml", u"rId6").TargetMode, TTargetMode::Internal);
  EXPECT_EQ(ErrorOf([&] { p.GetRelationship(u"/xl/workbook.xml", u"rId99"); }), "Key not found in uDictionary");

  auto wb = p.GetPart(u"/xl/workbook.xml");
  ASSERT_NE(wb, nullptr);
  // Ordinal order compares code units, so "rId10" sorts before "rId2". The "NULL" target is kept
  // here, but the empty Id still is not.
  EXPECT_EQ(Ids(wb->GetAllRelations()), "rId1,rId10,rId2,rId3,rId5,rId6");  // ordinal
  EXPECT_EQ(Ids(wb->GetRelationshipsByType(u"urn:link")), "rId5,rId6");
  EXPECT_EQ(wb->GetRelationship(u"rId1").Target, u"worksheets/sheet1.xml");
  TRelationship rel;
  EXPECT_TRUE(wb->TryGetRelationship(u"rId3", rel));
  EXPECT_EQ(rel.Target, u"NULL");
  // Id lookup is case-sensitive: "rid3" is not "rId3".
  EXPECT_FALSE(wb->TryGetRelationship(u"rid3", rel));
  EXPECT_EQ(ErrorOf([&] { wb->GetRelationship(u"nope"); }), "Key not found in uDictionary");

  // A part without a relationship part has none; asking again is answered from the cache.
  auto styles = p.GetPart(u"/xl/styles.xml");
  EXPECT_TRUE(styles->GetAllRelations().empty());
  // Equal addresses show that the relations of a part are built once and kept.
  EXPECT_EQ(&p.GetRelations(u"/xl/styles.xml"), &p.GetRelations(u"/xl/styles.xml"));

  struct Case {
    const char* rels;
    std::string error;
  };
  // Each damaged relationships part only fails when its relations are first asked for.
  const Case bad[] = {
      {"<Other/>", "Invalid file."},
      {"<Relationships><Relationship Id=\"a\"/><Other/></Relationships>", "Invalid file."},
      {"<Relationships><Relationship Id=\"a\"/><Relationship Id=\"a\"/></Relationships>",
       "Duplicated key in uDictionary"},
  };
  for (const Case& c : bad) {
    TMemoryStream bs(Package(kTypes, c.rels));
    TPackageReader bp(bs);
    EXPECT_EQ(ErrorOf([&] { bp.GetRelationshipsByType(u"/xl/workbook.xml", u"x"); }), c.error) << c.rels;
  }
}

TEST(PackageReader, HelpersBuildPartAndMemberNames) {
  EXPECT_EQ(GetRelationsPath(u"/xl/workbook.xml"), u"xl/_rels/workbook.xml.rels");
  // An empty part name stands for the package itself and maps to the root relationships member.
  EXPECT_EQ(GetRelationsPath(u""), u"_rels/.rels");
  EXPECT_EQ(GetRelationsPath(u"/a.xml"), u"_rels/a.xml.rels");
  EXPECT_EQ(GetExtension(u"/xl/a.b/c"), u"");
  EXPECT_EQ(GetExtension(u"/xl/styles.XML"), u"XML");
  EXPECT_EQ(MakeAbsolute(u"xl/a.xml"), u"/xl/a.xml");
  EXPECT_EQ(MakeAbsolute(u"/xl/a.xml"), u"/xl/a.xml");
  EXPECT_EQ(Uri2ZipFileName(u"/xl/a.xml"), u"xl/a.xml");
}

// Every package of the corpus opens, and each of its parts has a content type and, when it
// is XML, reads through to the end.
#ifdef QV_SHARED_DIR
TEST(PackageReader, OpensEveryCorpusPackageAndListsItsParts) {
  namespace fs = std::filesystem;
  const fs::path root = qv::test::CorpusFilesDir();
  int packages = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string ext = entry.path().extension().string();
    for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext != ".xlsx" && ext != ".xlsm" && ext != ".xltx" && ext != ".xltm") continue;
    if (entry.path().parent_path().filename() == "xlsx-enc") continue;  // compound files
    SCOPED_TRACE(entry.path().string());
    ++packages;
    TFileStream file(entry.path().string());
    TPackageReader p(file);
    // Either the transitional or the strict officeDocument relationship type must be present.
    EXPECT_FALSE(p.GetRelationshipByType(
                      u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument")
                     .empty() &&
                 p.GetRelationshipByType(u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument")
                     .empty());
    const TZipFileList& files = p.Zip().FileList();
    EXPECT_GT(files.Count(), 2);
    for (int32_t i = 0; i < files.Count(); ++i) {
      const std::u16string name = files.ItemsByIndex(i).FileName;
      // Directory entries and the content-types member are skipped, since neither is a part.
      if (name.empty() || name.back() == u'/' || name == u"[Content_Types].xml") continue;
      auto part = p.GetPart(u"/" + name);
      ASSERT_NE(part, nullptr) << Utf16ToUtf8(name);
      EXPECT_FALSE(part->ContentType().empty()) << Utf16ToUtf8(name);
      const std::u16string ext16 = GetExtension(name);
      if (ext16 != u"xml" && ext16 != u"rels" && ext16 != u"vml") continue;
      TXmlReader xml(part->GetStream());
      // Start tags of non-empty elements raise the depth and end tags lower it, so a depth of 0
      // after the last Read shows every element was closed.
      int depth = 0;
      while (xml.Read()) {
        if (xml.AtEndElement()) --depth;
        else if (!xml.IsEmptyElement()) ++depth;
      }
      EXPECT_EQ(depth, 0) << Utf16ToUtf8(name);
      // Called only to check that reading each part's relations does not throw.
      p.GetRelations(u"/" + name);
    }
  }
  // Requiring more than 30 packages makes an empty or misplaced corpus directory fail instead of
  // passing with nothing checked.
  EXPECT_GT(packages, 30);
}
#endif
