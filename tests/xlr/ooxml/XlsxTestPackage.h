// Builds small spreadsheet packages in memory for tests:
//
//   XlsxBuilder b;
//   b.Sheet("Data", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
//   std::vector<uint8_t> zip = b.Build();
//
// Everything not given gets a minimal default (content types, relationships, workbook,
// styles); any part can be replaced or left out.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ZipBuilder.h"

namespace xlr::test {

// Assembles an in-memory zip holding a minimal spreadsheet package from strings gathered by
// chained setters, each of which returns the builder. Setters only record parts and flags, and
// Build reads them all at once, writing content types, package and workbook relationships, sheets,
// styles, shared strings, the workbook and then any extra parts. Two flags choose between
// transitional and strict vocabularies separately: one for relationship types, one for the
// namespaces written into generated part XML. Setter order matters for sheets, whose position
// fixes their number, and for the vocabulary flags, which Sheet, StyleSheet and SharedStrings read
// when called.
inline constexpr const char* MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* RelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Strict counterparts, chosen by Main, Rel and RelType when the vocabulary flags are set.
inline constexpr const char* StrictMainNs = "http://purl.oclc.org/ooxml/spreadsheetml/main";
inline constexpr const char* StrictRelNs = "http://purl.oclc.org/ooxml/officeDocument/relationships";
inline constexpr const char* StrictRelTypeBase = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

class XlsxBuilder {
public:
  // A RelId of "-" writes no workbook relationship for the sheet and leaves its r:id attribute
  // empty.
  struct SheetSpec {
    std::string Name;
    std::string Xml;        // the whole part; empty: no part (a missing one)
    std::string Attributes; // extra attributes of the workbook's sheet element
    std::string RelId;      // empty: rIdN
  };

  // A worksheet whose sheetData holds rows; extra goes before sheetData.
  XlsxBuilder& Sheet(const std::string& name, const std::string& rows, const std::string& extra = "",
                     const std::string& attributes = "") {
    // The namespaces are taken from Main and Rel now, so Strict or Vocabularies must come before
    // this call for the sheet to use them; Build does not rewrite stored XML.
    return SheetPart(name, "<worksheet xmlns=\"" + Main() + "\" xmlns:r=\"" + Rel() + "\">" + extra + "<sheetData>" +
                               rows + "</sheetData></worksheet>",
                     attributes);
  }
  XlsxBuilder& SheetPart(const std::string& name, const std::string& xml, const std::string& attributes = "",
                         const std::string& relId = "") {
    // The position in FSheets becomes the sheet number: the third sheet added is stored as
    // worksheets/sheet3.xml with sheetId 3.
    FSheets.push_back({name, xml, attributes, relId});
    return *this;
  }
  // Workbook children before "sheets" (bookViews, workbookPr...).
  XlsxBuilder& WorkbookHead(const std::string& xml) {
    FWorkbookHead = xml;
    return *this;
  }
  XlsxBuilder& WorkbookXml(const std::string& xml) {
    FWorkbookXml = xml;
    return *this;
  }
  XlsxBuilder& Styles(const std::string& xml) {
    FStyles = xml;
    return *this;
  }
  // The children of styleSheet.
  XlsxBuilder& StyleSheet(const std::string& children) {
    return Styles("<styleSheet xmlns=\"" + Main() + "\">" + children + "</styleSheet>");
  }
  XlsxBuilder& SharedStrings(const std::string& items) {
    // As with Sheet, the namespace is fixed when this is called, not in Build.
    FSharedStrings = "<sst xmlns=\"" + Main() + "\">" + items + "</sst>";
    return *this;
  }
  XlsxBuilder& SharedStringsXml(const std::string& xml) {
    FSharedStrings = xml;
    return *this;
  }
  // The shared-strings part stored as it is, not deflated.
  XlsxBuilder& StoredSharedStrings() {
    FStoredSharedStrings = true;
    return *this;
  }
  XlsxBuilder& Strict() { return Vocabularies(true, true); }
  // Relationship types and part namespaces from different vocabularies, as some writers do.
  XlsxBuilder& Vocabularies(bool strictRelationships, bool strictParts) {
    FStrictRelationships = strictRelationships;
    FStrict = strictParts;
    return *this;
  }
  XlsxBuilder& WorkbookContentType(const std::string& type) {
    FWorkbookContentType = type;
    return *this;
  }
  XlsxBuilder& WithoutContentTypes() {
    FContentTypes = false;
    return *this;
  }
  XlsxBuilder& Part(const std::string& name, const std::string& data) {
    // Keyed by part name, so a second call with the same name replaces the first; extra parts are
    // added last, in name order.
    FExtra[name] = data;
    return *this;
  }

  std::string Main() const { return FStrict ? StrictMainNs : MainNs; }
  std::string Rel() const { return FStrict ? StrictRelNs : RelNs; }
  // For example, RelType("styles") is the chosen base followed by "styles".
  std::string RelType(const std::string& kind) const { return std::string(FStrictRelationships ? StrictRelTypeBase : RelTypeBase) + kind; }

  std::vector<uint8_t> Build() const {
    ZipBuilder z;
    // Without this part the package has no content types at all; with it, only the workbook has an
    // override and other XML parts fall back to the xml default.
    if (FContentTypes)
      z.Add("[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
              FWorkbookContentType + "\"/></Types>");
    z.Add("_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"" +
                             RelType("officeDocument") + "\" Target=\"xl/workbook.xml\"/></Relationships>");
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::string sheets;
    for (size_t i = 0; i < FSheets.size(); ++i) {
      const SheetSpec& s = FSheets[i];
      // A sheet without its own RelId gets rId plus its 1-based position, so the second sheet is
      // rId2.
      const std::string id = s.RelId.empty() ? "rId" + std::to_string(i + 1) : s.RelId;
      const std::string target = "worksheets/sheet" + std::to_string(i + 1) + ".xml";
      // "-" keeps the sheet element in the workbook but gives it no relationship to resolve.
      if (s.RelId != "-")
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + RelType("worksheet") + "\" Target=\"" + target + "\"/>";
      sheets += "<sheet name=\"" + s.Name + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" +
                (s.RelId == "-" ? std::string() : id) + "\" " + s.Attributes + "/>";
      // An empty Xml still writes the relationship and sheet element, so the workbook points at a
      // part that is not in the zip.
      if (!s.Xml.empty()) z.Add("xl/" + target, s.Xml);
    }
    if (!FStyles.empty()) {
      // Fixed ids rIdS and rIdT stay clear of the rIdN ids given to sheets.
      rels += "<Relationship Id=\"rIdS\" Type=\"" + RelType("styles") + "\" Target=\"styles.xml\"/>";
      z.Add("xl/styles.xml", FStyles);
    }
    if (!FSharedStrings.empty()) {
      rels += "<Relationship Id=\"rIdT\" Type=\"" + RelType("sharedStrings") + "\" Target=\"sharedStrings.xml\"/>";
      // Only the shared-strings part can be kept stored rather than deflated; every other part
      // uses the default entry.
      z.Add("xl/sharedStrings.xml", FSharedStrings, FStoredSharedStrings ? ZipBuilder::Entry().Stored() : ZipBuilder::Entry{});
    }
    rels += "</Relationships>";
    z.Add("xl/_rels/workbook.xml.rels", rels);
    // A full WorkbookXml replaces the generated workbook, so WorkbookHead and the sheets list are
    // dropped, while sheet parts and their relationships are still written above.
    z.Add("xl/workbook.xml", FWorkbookXml.empty() ? "<workbook xmlns=\"" + Main() + "\" xmlns:r=\"" + Rel() + "\">" +
                                                        FWorkbookHead + "<sheets>" + sheets + "</sheets></workbook>"
                                                  : FWorkbookXml);
    for (const auto& [name, data] : FExtra) z.Add(name, data);
    return z.Finish();
  }

private:
  std::vector<SheetSpec> FSheets;
  std::string FWorkbookHead;
  std::string FWorkbookXml;
  std::string FStyles;
  std::string FSharedStrings;
  // Used only in the workbook override of [Content_Types].xml; WorkbookContentType replaces it.
  std::string FWorkbookContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
  std::map<std::string, std::string> FExtra;
  bool FStrict = false;
  bool FContentTypes = true;
  bool FStoredSharedStrings = false;
  bool FStrictRelationships = false;
};

}  // namespace xlr::test
