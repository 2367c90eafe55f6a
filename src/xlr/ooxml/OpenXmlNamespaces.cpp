/*
 * Builds the two URI tables for spreadsheet packages, one per vocabulary, from four base URIs
 * each. FamiliesFor supplies the bases. The constructor appends fixed suffixes into
 * MapEnumToString, derives MapStringToEnum from that array, and then copies each slot into its
 * named field. GetNamespaces hands out one table per vocabulary, and both tables are requested
 * once while this file's globals are initialised. The two conversion functions work through the
 * enum: they look a URI up in one table and read the same slot from the other.
 */
#include "xlr/ooxml/OpenXmlNamespaces.h"

#include "xlr/core/MadeAtLoad.h"

namespace xlr {

namespace {

// Every entry in a table is one of these four bases followed by a fixed suffix, so these strings
// alone decide which vocabulary a table speaks.
struct TFamilies {
  std::u16string SpreadsheetML;  // main vocabulary
  std::u16string OfficeDocument;  // relationships and document properties
  std::u16string DrawingML;
  std::u16string Package;  // package-level relationships (thumbnail)
};

TFamilies FamiliesFor(bool strict) {
  if (strict)
    return {u"http://purl.oclc.org/ooxml/spreadsheetml/", u"http://purl.oclc.org/ooxml/officeDocument/",
            u"http://purl.oclc.org/ooxml/drawingml/", u"http://purl.oclc.org/ooxml/officeDocument/"};
  return {u"http://schemas.openxmlformats.org/spreadsheetml/2006/",
          u"http://schemas.openxmlformats.org/officeDocument/2006/",
          u"http://schemas.openxmlformats.org/drawingml/2006/", u"http://schemas.openxmlformats.org/package/2006/"};
}

}  // namespace

TOpenXmlNamespaces::TOpenXmlNamespaces(bool strict) : IsStrict(strict) {
  const TFamilies f = FamiliesFor(strict);
  const std::u16string& od = f.OfficeDocument;
  const std::u16string rel = od + u"relationships/";
  auto& m = MapEnumToString;
  // Each call writes the slot whose index is the enum value. A slot that no call sets stays empty
  // and, like HDPhotoRelationshipType's, is left out of the reverse map. TableNamespace copies
  // m[0], so it must be set after MainNamespace.
  auto set = [&m](TOfficeNamespace ns, std::u16string value) { m[static_cast<int>(ns)] = std::move(value); };
  using N = TOfficeNamespace;
  set(N::MainNamespace, f.SpreadsheetML + u"main");
  set(N::DocumentRelationshipType, rel + u"officeDocument");
  set(N::SharedStringsRelationshipType, rel + u"sharedStrings");
  set(N::StylesRelationshipType, rel + u"styles");
  set(N::ExternalRelationshipType, rel + u"externalLinkPath");
  set(N::ImageRelationshipType, rel + u"image");
  set(N::HDPhotoRelationshipType, u"");
  set(N::ThemeRelationshipType, rel + u"theme");
  set(N::RelationshipNamespace, od + u"relationships");
  set(N::DrawingNamespace, f.DrawingML + u"main");
  set(N::SpreadsheetDrawingNamespace, f.DrawingML + u"spreadsheetDrawing");
  set(N::ChartNamespace, f.DrawingML + u"chart");
  set(N::ChartDrawingNamespace, f.DrawingML + u"chartDrawing");
  set(N::ChartDrawingRelationshipType, rel + u"chartUserShapes");
  set(N::ConnectionsRelationshipType, rel + u"connections");
  set(N::XmlMapsRelationshipType, rel + u"xmlMaps");
  set(N::QueryTableRelationshipType, rel + u"queryTable");
  const std::u16string extended = strict ? u"extendedProperties" : u"extended-properties";
  set(N::ExtendedFilePropsNamespace, od + extended);
  set(N::ExtendedFilePropsRelationshipType, rel + extended);
  set(N::PropertiesVTypeNamespace, od + u"docPropsVTypes");
  // Custom properties follow the same spelling split as extended properties: "custom-properties"
  // in transitional, "customProperties" in strict.
  const std::u16string custom = strict ? u"customProperties" : u"custom-properties";
  set(N::CustomFilePropsNamespace, od + custom);
  set(N::CustomFilePropsRelationshipType, rel + custom);
  set(N::CustomXmlDataRelationshipType, rel + u"customXml");
  set(N::CustomXmlDataPropsRelationshipType, rel + u"customXmlProps");
  set(N::CustomXmlDataPropsNamespace, od + u"customXmlDataProps");
  set(N::CustomXmlNamespace, od + u"customXml");
  set(N::PrinterSettingsRelationshipType, rel + u"printerSettings");
  set(N::PivotCacheDefRelationshipType, rel + u"pivotCacheDefinition");
  set(N::PivotTableRelationshipType, rel + u"pivotTable");
  set(N::TableNamespace, m[0]);
  set(N::TableRelationshipType, rel + u"table");
  set(N::HyperlinkRelationshipType, rel + u"hyperlink");
  set(N::CommentsRelationshipType, rel + u"comments");
  set(N::DrawingRelationshipType, rel + u"drawing");
  set(N::WorksheetRelationshipType, rel + u"worksheet");
  set(N::DialogsheetRelationshipType, rel + u"dialogsheet");
  set(N::ChartsheetRelationshipType, rel + u"chartsheet");
  set(N::ChartRelationshipType, rel + u"chart");
  set(N::ExternalLinkRelationshipType, rel + u"externalLink");
  set(N::OleRelationshipType, rel + u"oleObject");
  set(N::ThumbnailRelationshipType, f.Package + u"relationships/metadata/thumbnail");
  set(N::TableSingleCellsRelationshipType, rel + u"tableSingleCells");

  // Shared namespaces (TableNamespace is MainNamespace) map to their first entry.
  for (int i = OfficeNamespaceCount - 1; i >= 0; --i)
    if (!m[i].empty()) MapStringToEnum[m[i]] = static_cast<TOfficeNamespace>(i);

  // The reverse-map loop above runs from the last slot down. For the URI shared by TableNamespace
  // (29) and MainNamespace (0), slot 0 is written last and wins. Empty slots are skipped, so an
  // empty URI finds nothing. The pointers below must follow the enum order exactly, because entry
  // i receives m[i]; one out of place would give a field another entry's URI.
  std::u16string* fields[OfficeNamespaceCount] = {&MainNamespace,
                                                   &documentRelationshipType,
                                                   &sharedStringsRelationshipType,
                                                   &stylesRelationshipType,
                                                   &ExternalRelationshipType,
                                                   &ImageRelationshipType,
                                                   &HDPhotoRelationshipType,
                                                   &ThemeRelationshipType,
                                                   &RelationshipNamespace,
                                                   &DrawingNamespace,
                                                   &SpreadsheetDrawingNamespace,
                                                   &ChartNamespace,
                                                   &ChartDrawingNamespace,
                                                   &ChartDrawingRelationshipType,
                                                   &ConnectionsRelationshipType,
                                                   &XmlMapsRelationshipType,
                                                   &QueryTableRelationshipType,
                                                   &ExtendedFilePropsNamespace,
                                                   &ExtendedFilePropsRelationshipType,
                                                   &PropertiesVTypeNamespace,
                                                   &CustomFilePropsNamespace,
                                                   &CustomFilePropsRelationshipType,
                                                   &CustomXmlDataRelationshipType,
                                                   &CustomXmlDataPropsRelationshipType,
                                                   &CustomXmlDataPropsNamespace,
                                                   &CustomXmlNamespace,
                                                   &PrinterSettingsRelationshipType,
                                                   &PivotCacheDefRelationshipType,
                                                   &PivotTableRelationshipType,
                                                   &TableNamespace,
                                                   &TableRelationshipType,
                                                   &HyperlinkRelationshipType,
                                                   &CommentsRelationshipType,
                                                   &DrawingRelationshipType,
                                                   &WorksheetRelationshipType,
                                                   &DialogsheetRelationshipType,
                                                   &ChartsheetRelationshipType,
                                                   &ChartRelationshipType,
                                                   &ExternalLinkRelationshipType,
                                                   &OleRelationshipType,
                                                   &ThumbnailRelationshipType,
                                                   &TableSingleCellsRelationshipType};
  // The named fields, the array and the map then hold the same strings, so loaders can use
  // whichever suits them.
  for (int i = 0; i < OfficeNamespaceCount; ++i) *fields[i] = m[i];
}

// The two factory arguments make two distinct TMadeAtLoad instantiations, one per vocabulary, so
// the strict and transitional tables are separate objects.
const TOpenXmlNamespaces& TOpenXmlNamespaces::GetNamespaces(bool strict) {
  return strict ? TMadeAtLoad<const TOpenXmlNamespaces, MakeStrict>::Get()
                : TMadeAtLoad<const TOpenXmlNamespaces, MakeTransitional>::Get();
}

namespace {
// The comma expression requests both tables while this file's globals are initialised; its value
// is never used.
[[maybe_unused]] const bool gNamespacesAtLoad =
    (TOpenXmlNamespaces::GetNamespaces(false), TOpenXmlNamespaces::GetNamespaces(true), true);
}  // namespace

// The view is copied into a u16string because the map is keyed by u16string with the default hash
// and equality, which take no view. An empty or unknown URI returns false and leaves ns unchanged.
bool TOpenXmlNamespaces::TryGetEnum(std::u16string_view uri, TOfficeNamespace& ns) const {
  auto it = MapStringToEnum.find(std::u16string(uri));
  if (it == MapStringToEnum.end()) return false;
  ns = it->second;
  return true;
}

std::u16string TOpenXmlNamespaces::TransitionalToStrict(std::u16string_view uri) {
  TOfficeNamespace ns;
  if (!GetNamespaces(false).TryGetEnum(uri, ns)) return {};
  return GetNamespaces(true).Get(ns);
}

std::u16string TOpenXmlNamespaces::StrictToTransitional(std::u16string_view uri) {
  TOfficeNamespace ns;
  if (!GetNamespaces(true).TryGetEnum(uri, ns)) return {};
  return GetNamespaces(false).Get(ns);
}

}  // namespace xlr
