/*
 * Checks the two namespace tables that TOpenXmlNamespaces::GetNamespaces hands out, one picked by
 * the strict flag, and the functions that map a URI from one table to the other. Each case names a
 * table, an entry and the URI that entry must hold. An entry with no URI reads back as an empty
 * string, and so does a URI that cannot be translated.
 */
#include <gtest/gtest.h>

#include "xlr/ooxml/OpenXmlNamespaces.h"

using namespace xlr;

TEST(OpenXmlNamespaces, EntriesOfBothTables) {
  // One row: which table to ask for (strict or transitional), which entry to look up, and the
  // exact URI expected from Get.
  struct Case {
    bool strict;
    TOfficeNamespace ns;
    std::u16string_view uri;
  };
  // TableNamespace reads back the same URI as MainNamespace in the transitional table, and
  // HDPhotoRelationshipType has no transitional URI, so it is expected empty.
  const Case cases[] = {
      {false, TOfficeNamespace::MainNamespace, u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
      {true, TOfficeNamespace::MainNamespace, u"http://purl.oclc.org/ooxml/spreadsheetml/main"},
      {false, TOfficeNamespace::DocumentRelationshipType,
       u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"},
      {true, TOfficeNamespace::DocumentRelationshipType,
       u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"},
      {false, TOfficeNamespace::RelationshipNamespace,
       u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
      {true, TOfficeNamespace::WorksheetRelationshipType,
       u"http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet"},
      {false, TOfficeNamespace::ExtendedFilePropsNamespace,
       u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
      {true, TOfficeNamespace::ExtendedFilePropsRelationshipType,
       u"http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties"},
      {true, TOfficeNamespace::CustomFilePropsNamespace, u"http://purl.oclc.org/ooxml/officeDocument/customProperties"},
      {false, TOfficeNamespace::ThumbnailRelationshipType,
       u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"},
      {true, TOfficeNamespace::ThumbnailRelationshipType,
       u"http://purl.oclc.org/ooxml/officeDocument/relationships/metadata/thumbnail"},
      {false, TOfficeNamespace::ChartDrawingNamespace, u"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing"},
      {false, TOfficeNamespace::TableNamespace, u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
      {false, TOfficeNamespace::HDPhotoRelationshipType, u""},
  };
  for (const Case& c : cases) {
    // Each case asks again for the table its own flag picks, then checks that the table reports
    // that same strictness through IsStrict.
    const TOpenXmlNamespaces& t = TOpenXmlNamespaces::GetNamespaces(c.strict);
    EXPECT_EQ(t.IsStrict, c.strict);
    EXPECT_EQ(t.Get(c.ns), c.uri) << int(c.ns) << " strict=" << c.strict;
  }
  // Some relationship types are plain fields of the table rather than entries reached through Get,
  // so they are read directly from the transitional table.
  const TOpenXmlNamespaces& tr = TOpenXmlNamespaces::GetNamespaces(false);
  EXPECT_EQ(tr.sharedStringsRelationshipType,
            u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings");
  EXPECT_EQ(tr.stylesRelationshipType, u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
}

// Translation matches the whole URI: the transitional main namespace maps to the strict one, a
// strict relationship type maps back, and an unknown URI yields an empty string rather than
// itself.
TEST(OpenXmlNamespaces, TranslatesBetweenTables) {
  EXPECT_EQ(TOpenXmlNamespaces::TransitionalToStrict(u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"),
            u"http://purl.oclc.org/ooxml/spreadsheetml/main");
  EXPECT_EQ(TOpenXmlNamespaces::StrictToTransitional(
                u"http://purl.oclc.org/ooxml/officeDocument/relationships/sharedStrings"),
            u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings");
  EXPECT_EQ(TOpenXmlNamespaces::TransitionalToStrict(u"urn:unknown"), u"");
}
