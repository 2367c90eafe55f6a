#include "xlr/ooxml/PackageReader.h"

#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {
[[noreturn]] void NotYet() { throw EXlrException(u"Method not implemented."); }
}  // namespace

void TRelationshipList::Add(TRelationship rel) {
  if (FById.count(rel.Id)) throw EXlrException(u"Duplicated key in uDictionary");
  FById.emplace(rel.Id, FItems.size());
  FItems.push_back(std::move(rel));
}
const TRelationship* TRelationshipList::Find(std::u16string_view id) const {
  auto it = FById.find(std::u16string(id));
  return it == FById.end() ? nullptr : &FItems[it->second];
}

TPackagePartReader::TPackagePartReader(TPackageReader& package, std::u16string uri, std::u16string contentType,
                                       std::unique_ptr<TStream> stream)
    : FPackage(package), FUri(std::move(uri)), FContentType(std::move(contentType)), FStream(std::move(stream)) {}
const TRelationship& TPackagePartReader::GetRelationship(std::u16string_view) { NotYet(); }
bool TPackagePartReader::TryGetRelationship(std::u16string_view, TRelationship&) { NotYet(); }
std::vector<TRelationship> TPackagePartReader::GetAllRelations() { NotYet(); }
std::vector<TRelationship> TPackagePartReader::GetRelationshipsByType(std::u16string_view) { NotYet(); }
const TRelationshipList& TPackagePartReader::Relations() {
  if (!FRelations) FRelations = &FPackage.GetRelations(FUri);
  return *FRelations;
}

TPackageReader::TPackageReader(TStream& stream) : FZip(std::make_unique<TZippyReader>(true)) { FZip->Open(stream); }
TPackageReader::~TPackageReader() = default;
std::unique_ptr<TPackagePartReader> TPackageReader::GetPart(std::u16string_view) { NotYet(); }
bool TPackageReader::PartExists(std::u16string_view partName) const {
  return FZip->FileExists(Uri2ZipFileName(partName));
}
std::u16string TPackageReader::GetContentType(std::u16string_view) { NotYet(); }
TRelationship TPackageReader::GetRelationship(std::u16string_view, std::u16string_view) { NotYet(); }
std::vector<TRelationship> TPackageReader::GetRelationshipsByType(std::u16string_view, std::u16string_view) { NotYet(); }
std::u16string TPackageReader::GetRelationshipByType(std::u16string_view) { NotYet(); }
const TRelationshipList& TPackageReader::GetRelations(std::u16string_view) { NotYet(); }
void TPackageReader::LoadContentTypes() { NotYet(); }

std::u16string Uri2ZipFileName(std::u16string_view uri) {
  if (!uri.empty() && uri[0] == u'/') uri.remove_prefix(1);
  return std::u16string(uri);
}
std::u16string MakeAbsolute(std::u16string_view uri) {
  if (!uri.empty() && uri[0] == u'/') return std::u16string(uri);
  return u"/" + std::u16string(uri);
}
std::u16string GetExtension(std::u16string_view uri) {
  const size_t slash = uri.rfind(u'/');
  const size_t dot = uri.rfind(u'.');
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return {};
  return std::u16string(uri.substr(dot + 1));
}
std::u16string GetRelationsPath(std::u16string_view uri) {
  const size_t slash = uri.rfind(u'/');
  std::u16string folder = slash == std::u16string_view::npos ? std::u16string() : std::u16string(uri.substr(0, slash + 1));
  std::u16string file(slash == std::u16string_view::npos ? uri : uri.substr(slash + 1));
  return Uri2ZipFileName(folder + u"_rels/" + file + u".rels");
}

}  // namespace xlr
