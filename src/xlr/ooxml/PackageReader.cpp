/*
 * Reads an Office Open XML package from a zip through TZippyReader, which the constructor opens.
 * The first GetPart or GetContentType parses [Content_Types].xml into case-folded Default and
 * Override maps. GetRelations parses each part's .rels member once and caches it under the part
 * name exactly as passed. A TPackagePartReader owns its part's stream but borrows its relationship
 * list from the package on first use, so the package must outlive every part it returns. The free
 * functions at the end turn part names into zip member names, extensions and .rels paths.
 */
#include "xlr/ooxml/PackageReader.h"

#include <algorithm>

#include "xlr/core/XlrMessages.h"
#include "xlr/ooxml/OrdinalCase.h"
#include "xlr/xml/XmlReader.h"

namespace xlr {

namespace {

[[noreturn]] void KeyNotFound() { throw EXlrException(u"Key not found in uDictionary"); }
[[noreturn]] void InvalidFile() { throw EXlrException(u"Invalid file."); }

void AddKey(std::unordered_map<std::u16string, std::u16string>& map, std::u16string key, const std::u16string& value) {
  // try_emplace keeps the first value and reports a clash. Keys arrive already folded, so Default
  // entries "PNG" and "png" also collide and throw.
  if (!map.try_emplace(std::move(key), value).second) throw EXlrException(u"Duplicated key in uDictionary");
}

// Moves to the first element; true when its local name is the expected one.
bool ReadRoot(TXmlReader& xml, std::u16string_view localName) { return xml.Read() && xml.LocalName() == localName; }

// Keeps file order and ignores TargetMode. Only a Target spelled exactly "NULL" is dropped.
std::vector<TRelationship> ByType(const TRelationshipList& list, std::u16string_view relType) {
  std::vector<TRelationship> out;
  for (const TRelationship& rel : list.Items()) {
    if (rel.RelType == relType && rel.Target != u"NULL") out.push_back(rel);
  }
  return out;
}

}  // namespace

// ---- TRelationshipList ------------------------------------------------------------------


void TRelationshipList::Add(TRelationship rel) {
  // The map entry is inserted first, holding the index the item is about to get. A duplicate Id
  // therefore throws before FItems changes, and the two containers stay in step.
  if (!FById.try_emplace(rel.Id, FItems.size()).second) throw EXlrException(u"Duplicated key in uDictionary");
  FItems.push_back(std::move(rel));
}
const TRelationship* TRelationshipList::Find(std::u16string_view id) const {
  auto it = FById.find(std::u16string(id));
  // The pointer goes into FItems, so it stays valid only until a later Add reallocates the vector.
  return it == FById.end() ? nullptr : &FItems[it->second];
}

TPackagePartReader::TPackagePartReader(TPackageReader& package, std::u16string uri, std::u16string contentType,
                                       std::unique_ptr<TStream> stream)
    : FPackage(package), FUri(std::move(uri)), FContentType(std::move(contentType)), FStream(std::move(stream)) {}
const TRelationship& TPackagePartReader::GetRelationship(std::u16string_view id) {
  const TRelationship* rel = Relations().Find(id);
  if (!rel) KeyNotFound();
  return *rel;
}

bool TPackagePartReader::TryGetRelationship(std::u16string_view id, TRelationship& relationship) {
  const TRelationship* rel = Relations().Find(id);
  if (!rel) return false;
  relationship = *rel;
  return true;
}

std::vector<TRelationship> TPackagePartReader::GetAllRelations() {
  std::vector<TRelationship> all = Relations().Items();
  // operator< on u16string compares code units, so "rId10" sorts before "rId2". Ids are unique per
  // list, so the unstable sort gives one fixed order.
  std::sort(all.begin(), all.end(), [](const TRelationship& a, const TRelationship& b) { return a.Id < b.Id; });
  return all;
}

std::vector<TRelationship> TPackagePartReader::GetRelationshipsByType(std::u16string_view relType) {
  return ByType(Relations(), relType);
}

const TRelationshipList& TPackagePartReader::Relations() {
  // The list lives in a unique_ptr inside the package's cache map. Rehashing that map moves only
  // the pointer, so this cached address stays valid as long as the package lives.
  if (!FRelations) FRelations = &FPackage.GetRelations(FUri);
  return *FRelations;
}

// ---- TPackageReader ---------------------------------------------------------------------

TPackageReader::TPackageReader(TStream& stream, int64_t readAheadMin) : FZip(std::make_unique<TZippyReader>(true)) {
  // The read-ahead threshold is set before Open.
  FZip->SetReadAhead(readAheadMin);
  FZip->Open(stream);
}

TPackageReader::~TPackageReader() = default;

void TPackageReader::LoadContentTypes() {
  // The maps are filled in a local object and moved into FContentTypes only at the end. A throw
  // midway leaves FContentTypes null, so the next caller parses the part again.
  auto types = std::make_unique<TContentTypes>();
  std::unique_ptr<TStream> stream = FZip->GetFile(u"[Content_Types].xml");
  TXmlReader xml(*stream);
  if (!ReadRoot(xml, u"Types")) InvalidFile();
  while (xml.Read()) {
    // End tags of nested elements are skipped. The loop stops at the closing Types tag.
    if (xml.AtEndElement()) {
      if (xml.LocalName() == u"Types") break;
      continue;
    }
    const std::u16string& name = xml.LocalName();
    if (name == u"Default") {
      AddKey(types->DefaultContentTypes, OrdinalUpper(xml.GetAttribute(u"Extension")), xml.GetAttribute(u"ContentType"));
    } else if (name == u"Override") {
      // The part name is made absolute before folding, the same way GetContentType builds its
      // lookup key. "xl/a.xml" and "/XL/A.XML" therefore share one entry.
      AddKey(types->OverrideContentTypes, OrdinalUpper(MakeAbsolute(xml.GetAttribute(u"PartName"))),
             xml.GetAttribute(u"ContentType"));
    } else {
      // Any element other than Default or Override makes the whole file invalid.
      InvalidFile();
    }
  }
  FContentTypes = std::move(types);
}

std::unique_ptr<TPackagePartReader> TPackageReader::GetPart(std::u16string_view partName) {
  // Content types load before the member check, so a malformed [Content_Types].xml fails here even
  // when the asked-for part is missing.
  if (!FContentTypes) LoadContentTypes();
  const std::u16string zipName = Uri2ZipFileName(partName);
  if (!FZip->FileExists(zipName)) return nullptr;
  std::unique_ptr<TStream> stream = FZip->GetFile(zipName);
  // The content type is resolved now, so a part with neither an override nor a matching default
  // throws here rather than later.
  std::u16string contentType = GetContentType(partName);
  return std::make_unique<TPackagePartReader>(*this, std::u16string(partName), std::move(contentType),
                                              std::move(stream));
}

// Only the zip directory is consulted; content types are not loaded.
bool TPackageReader::PartExists(std::u16string_view partName) const {
  return FZip->FileExists(Uri2ZipFileName(partName));
}

std::u16string TPackageReader::GetContentType(std::u16string_view partName) {
  if (!FContentTypes) LoadContentTypes();
  const std::u16string absolute = MakeAbsolute(partName);
  // An override wins over a default. For example, "/xl/workbook.xml" with no override falls back
  // to the Default keyed "XML".
  auto over = FContentTypes->OverrideContentTypes.find(OrdinalUpper(absolute));
  if (over != FContentTypes->OverrideContentTypes.end()) return over->second;
  auto def = FContentTypes->DefaultContentTypes.find(OrdinalUpper(GetExtension(absolute)));
  if (def != FContentTypes->DefaultContentTypes.end()) return def->second;
  throw EXlrException(u"File doesn't have a valid content-type");
}

const TRelationshipList& TPackageReader::GetRelations(std::u16string_view partName) {
  // The key is not normalised. "/xl/a.xml" and "xl/a.xml" get separate entries, each parsed from
  // the same .rels member.
  const std::u16string key(partName);
  auto it = FRelations.find(key);
  if (it != FRelations.end()) return *it->second;
  auto list = std::make_unique<TRelationshipList>();
  const std::u16string relsName = GetRelationsPath(partName);
  // A part without a .rels member gets an empty list, which is cached like any other.
  if (FZip->FileExists(relsName)) {
    std::unique_ptr<TStream> stream = FZip->GetFile(relsName);
    TXmlReader xml(*stream);
    if (!ReadRoot(xml, u"Relationships")) InvalidFile();
    while (xml.Read()) {
      if (xml.AtEndElement()) {
        if (xml.LocalName() == u"Relationships") break;
        continue;
      }
      if (xml.LocalName() != u"Relationship") InvalidFile();
      TRelationship rel;
      rel.Id = xml.GetAttribute(u"Id");
      rel.Target = xml.GetAttribute(u"Target");
      // Any value other than exactly "External", including a missing one, counts as Internal.
      rel.TargetMode = xml.GetAttribute(u"TargetMode") == u"External" ? TTargetMode::External : TTargetMode::Internal;
      rel.RelType = xml.GetAttribute(u"Type");
      // A Relationship element without an Id is skipped silently.
      if (!rel.Id.empty()) list->Add(std::move(rel));
    }
  }
  // The reference is taken before the unique_ptr moves into the map. The list object itself does
  // not move, so the reference remains good.
  const TRelationshipList& result = *list;
  FRelations.emplace(key, std::move(list));
  return result;
}

TRelationship TPackageReader::GetRelationship(std::u16string_view partName, std::u16string_view id) {
  const TRelationship* rel = GetRelations(partName).Find(id);
  if (!rel) KeyNotFound();
  return *rel;
}

std::vector<TRelationship> TPackageReader::GetRelationshipsByType(std::u16string_view partName,
                                                                  std::u16string_view relType) {
  return ByType(GetRelations(partName), relType);
}

std::u16string TPackageReader::GetRelationshipByType(std::u16string_view relType) {
  // The empty name selects the package-level "_rels/.rels". The first match in file order wins,
  // and unlike ByType a "NULL" target is not skipped. A Target "xl/workbook.xml" returns
  // "/xl/workbook.xml".
  for (const TRelationship& rel : GetRelations(u"").Items()) {
    if (rel.RelType == relType) return MakeAbsolute(rel.Target);
  }
  return {};
}

// ---- names ------------------------------------------------------------------------------

std::u16string Uri2ZipFileName(std::u16string_view uri) {
  // Only one slash is removed: "//a" becomes "/a".
  if (!uri.empty() && uri[0] == u'/') uri.remove_prefix(1);
  return std::u16string(uri);
}
std::u16string MakeAbsolute(std::u16string_view uri) {
  // An empty uri becomes "/".
  if (!uri.empty() && uri[0] == u'/') return std::u16string(uri);
  std::u16string absolute(1, u'/');  // not "/" + text: g++ 12 -O3 warns falsely (-Wrestrict)
  absolute += uri;
  return absolute;
}
std::u16string GetExtension(std::u16string_view uri) {
  const size_t slash = uri.rfind(u'/');
  const size_t dot = uri.rfind(u'.');
  // "/xl/workbook.xml" gives "xml". "/x.d/file" gives empty, because its last dot comes before its
  // last slash. A trailing dot, as in "a.", also gives empty.
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return {};
  return std::u16string(uri.substr(dot + 1));
}
std::u16string GetRelationsPath(std::u16string_view uri) {
  const size_t slash = uri.rfind(u'/');
  // "/xl/workbook.xml" splits into folder "/xl/" and file "workbook.xml". That joins to
  // "/xl/_rels/workbook.xml.rels", which loses its leading slash on return.
  std::u16string folder = slash == std::u16string_view::npos ? std::u16string() : std::u16string(uri.substr(0, slash + 1));
  std::u16string file(slash == std::u16string_view::npos ? uri : uri.substr(slash + 1));
  return Uri2ZipFileName(folder + u"_rels/" + file + u".rels");
}

}  // namespace xlr
