// Namespace and relationship-type tables of spreadsheet packages: one for the
// transitional vocabulary, one for the strict one.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace xlr {

// Each value is both an index into MapEnumToString and a position in the constructor's field
// array. The values run from 0 to 41 with no gaps, so a new entry means changing
// OfficeNamespaceCount, both tables' set calls and that array together.
enum class TOfficeNamespace : int {
  MainNamespace = 0,
  DocumentRelationshipType = 1,
  SharedStringsRelationshipType = 2,
  StylesRelationshipType = 3,
  ExternalRelationshipType = 4,
  ImageRelationshipType = 5,
  HDPhotoRelationshipType = 6,
  ThemeRelationshipType = 7,
  RelationshipNamespace = 8,
  DrawingNamespace = 9,
  SpreadsheetDrawingNamespace = 10,
  ChartNamespace = 11,
  ChartDrawingNamespace = 12,
  ChartDrawingRelationshipType = 13,
  ConnectionsRelationshipType = 14,
  XmlMapsRelationshipType = 15,
  QueryTableRelationshipType = 16,
  ExtendedFilePropsNamespace = 17,
  ExtendedFilePropsRelationshipType = 18,
  PropertiesVTypeNamespace = 19,
  CustomFilePropsNamespace = 20,
  CustomFilePropsRelationshipType = 21,
  CustomXmlDataRelationshipType = 22,
  CustomXmlDataPropsRelationshipType = 23,
  CustomXmlDataPropsNamespace = 24,
  CustomXmlNamespace = 25,
  PrinterSettingsRelationshipType = 26,
  PivotCacheDefRelationshipType = 27,
  PivotTableRelationshipType = 28,
  TableNamespace = 29,
  TableRelationshipType = 30,
  HyperlinkRelationshipType = 31,
  CommentsRelationshipType = 32,
  DrawingRelationshipType = 33,
  WorksheetRelationshipType = 34,
  DialogsheetRelationshipType = 35,
  ChartsheetRelationshipType = 36,
  ChartRelationshipType = 37,
  ExternalLinkRelationshipType = 38,
  OleRelationshipType = 39,
  ThumbnailRelationshipType = 40,
  TableSingleCellsRelationshipType = 41,
};

// This must equal the number of enumerators. It sizes MapEnumToString and the constructor's field
// array and bounds the loop that builds the reverse map.
inline constexpr int OfficeNamespaceCount = 42;

// Namespaces outside the two tables that the cursor needs to know.
struct TOpenXmlExtraNamespaces {
  // This namespace is the same in both vocabularies and lies outside the tables, so
  // TransitionalToStrict and StrictToTransitional return the empty string for it.
  static constexpr std::u16string_view MarkupCompatibility =
      u"http://schemas.openxmlformats.org/markup-compatibility/2006";
  // Office 2010 features that alternate content may require.
  static constexpr std::u16string_view Drawing2010 = u"http://schemas.microsoft.com/office/drawing/2010/main";
  static constexpr std::u16string_view Spreadsheet2009 =
      u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
  static constexpr std::u16string_view Chart2007 = u"http://schemas.microsoft.com/office/drawing/2007/8/2/chart";
  // Office 2013 features.
  static constexpr std::u16string_view Spreadsheet2010 =
      u"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main";
  static constexpr std::u16string_view TimeSlicer2012 = u"http://schemas.microsoft.com/office/drawing/2012/timeslicer";
  static constexpr std::u16string_view Slicer2012 = u"http://schemas.microsoft.com/office/drawing/2012/slicer";
  static constexpr std::u16string_view WebExtension2010 =
      u"http://schemas.microsoft.com/office/webextensions/webextension/2010/11";
  // The old Excel 2006 main namespace (macro sheets written by early betas).
  static constexpr std::u16string_view Excel2006Main = u"http://schemas.microsoft.com/office/excel/2006/main";
};

// Content types of the workbook part that tell macro-enabled workbooks and templates apart.
struct TOpenXmlContentTypes {
  static constexpr std::u16string_view MacroEnabledWorkbook = u"application/vnd.ms-excel.sheet.macroEnabled.main+xml";
  static constexpr std::u16string_view MacroEnabledTemplate =
      u"application/vnd.ms-excel.template.macroEnabled.main+xml";
  static constexpr std::u16string_view Template =
      u"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
};

// There is one instance per vocabulary, since only the private factories can construct it. Its
// three views hold the same URIs: the enum-indexed array, the URI-to-enum map and the named
// fields.
class TOpenXmlNamespaces {
public:
  // The table for the given vocabulary; both live for the program's lifetime.
  static const TOpenXmlNamespaces& GetNamespaces(bool strict);
  // The same entry in the other table, or the empty string for an unknown URI.
  static std::u16string TransitionalToStrict(std::u16string_view uri);
  // This mirrors TransitionalToStrict. A URI found in the strict table comes back as the
  // transitional URI of the same entry.
  static std::u16string StrictToTransitional(std::u16string_view uri);

  // This is true for the table built from the purl.oclc.org bases.
  bool IsStrict = false;
  // The map holds every non-empty entry. Where two entries share a URI, it holds the lower index,
  // so the main namespace URI maps to MainNamespace rather than TableNamespace.
  std::unordered_map<std::u16string, TOfficeNamespace> MapStringToEnum;
  // The array is indexed by the enum value; HDPhotoRelationshipType's slot is empty in both
  // tables.
  std::array<std::u16string, OfficeNamespaceCount> MapEnumToString;

  // There is no range check: ns must be one of the 42 enumerators.
  const std::u16string& Get(TOfficeNamespace ns) const { return MapEnumToString[static_cast<int>(ns)]; }
  // Entry for a URI; false when the table does not hold it.
  bool TryGetEnum(std::u16string_view uri, TOfficeNamespace& ns) const;

  // One field per entry, as the loaders name them.
  std::u16string MainNamespace;
  // These names are used as they stand. Each field holds the same string as the array slot whose
  // index is the field's position in this list.
  std::u16string documentRelationshipType;
  std::u16string sharedStringsRelationshipType;
  std::u16string stylesRelationshipType;
  std::u16string ExternalRelationshipType;
  std::u16string ImageRelationshipType;
  // This field is empty in both tables.
  std::u16string HDPhotoRelationshipType;
  std::u16string ThemeRelationshipType;
  std::u16string RelationshipNamespace;
  std::u16string DrawingNamespace;
  std::u16string SpreadsheetDrawingNamespace;
  std::u16string ChartNamespace;
  std::u16string ChartDrawingNamespace;
  std::u16string ChartDrawingRelationshipType;
  std::u16string ConnectionsRelationshipType;
  std::u16string XmlMapsRelationshipType;
  std::u16string QueryTableRelationshipType;
  std::u16string ExtendedFilePropsNamespace;
  std::u16string ExtendedFilePropsRelationshipType;
  std::u16string PropertiesVTypeNamespace;
  std::u16string CustomFilePropsNamespace;
  std::u16string CustomFilePropsRelationshipType;
  std::u16string CustomXmlDataRelationshipType;
  std::u16string CustomXmlDataPropsRelationshipType;
  std::u16string CustomXmlDataPropsNamespace;
  std::u16string CustomXmlNamespace;
  std::u16string PrinterSettingsRelationshipType;
  std::u16string PivotCacheDefRelationshipType;
  std::u16string PivotTableRelationshipType;
  // This field always equals MainNamespace.
  std::u16string TableNamespace;
  std::u16string TableRelationshipType;
  std::u16string HyperlinkRelationshipType;
  std::u16string CommentsRelationshipType;
  std::u16string DrawingRelationshipType;
  std::u16string WorksheetRelationshipType;
  std::u16string DialogsheetRelationshipType;
  std::u16string ChartsheetRelationshipType;
  std::u16string ChartRelationshipType;
  std::u16string ExternalLinkRelationshipType;
  std::u16string OleRelationshipType;
  // This is the only entry built from the Package base.
  std::u16string ThumbnailRelationshipType;
  std::u16string TableSingleCellsRelationshipType;

private:
  // The constructor fills the array, the map and the fields from the vocabulary's bases.
  explicit TOpenXmlNamespaces(bool strict);
  // These factories are passed as template arguments to TMadeAtLoad, one per vocabulary.
  static TOpenXmlNamespaces MakeTransitional() { return TOpenXmlNamespaces(false); }
  static TOpenXmlNamespaces MakeStrict() { return TOpenXmlNamespaces(true); }
};

}  // namespace xlr
