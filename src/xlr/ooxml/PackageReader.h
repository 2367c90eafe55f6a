// Parts of an Office Open XML package by part name, with content types and relationships.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xlr/core/XlrStream.h"
#include "xlr/ooxml/ZippyReader.h"

namespace xlr {

enum class TTargetMode : int { Internal = 0, External = 1 };

struct TRelationship {
  std::u16string Id;
  std::u16string Target;   // as written in the relationship part
  std::u16string RelType;  // the relationship type URI
  TTargetMode TargetMode = TTargetMode::Internal;
};

// One part's relationships, kept in file order and indexed by Id.
class TRelationshipList {
public:
  // Raises "Duplicated key in uDictionary" for a repeated Id.
  void Add(TRelationship rel);
  const TRelationship* Find(std::u16string_view id) const;
  const std::vector<TRelationship>& Items() const { return FItems; }

private:
  std::vector<TRelationship> FItems;
  std::unordered_map<std::u16string, size_t> FById;
};

struct TContentTypes {
  // Keys are compared without regard to case (stored folded).
  std::unordered_map<std::u16string, std::u16string> DefaultContentTypes;   // extension
  std::unordered_map<std::u16string, std::u16string> OverrideContentTypes;  // absolute part name
};

class TPackageReader;

class TPackagePartReader {
public:
  TPackagePartReader(TPackageReader& package, std::u16string uri, std::u16string contentType,
                     std::unique_ptr<TStream> stream);
  const std::u16string& Uri() const { return FUri; }
  const std::u16string& ContentType() const { return FContentType; }
  TStream& GetStream() { return *FStream; }
  // A missing id raises "Key not found in uDictionary".
  const TRelationship& GetRelationship(std::u16string_view id);
  bool TryGetRelationship(std::u16string_view id, TRelationship& relationship);
  // Sorted by Id, ordinal.
  std::vector<TRelationship> GetAllRelations();
  // In file order; targets written "NULL" are left out.
  std::vector<TRelationship> GetRelationshipsByType(std::u16string_view relType);

private:
  const TRelationshipList& Relations();
  TPackageReader& FPackage;
  std::u16string FUri;
  std::u16string FContentType;
  std::unique_ptr<TStream> FStream;
  const TRelationshipList* FRelations = nullptr;  // owned by the package reader
};

class TPackageReader {
public:
  // The stream stays the caller's and must outlive the reader and every part it hands
  // out. A stream that is no zip raises "Invalid zip file.".
  // Parts of readAheadMin bytes or more are inflated ahead on a worker (-1: none).
  explicit TPackageReader(TStream& stream, int64_t readAheadMin = -1);
  ~TPackageReader();
  TPackageReader(const TPackageReader&) = delete;
  TPackageReader& operator=(const TPackageReader&) = delete;

  // Nothing when the package has no such member. The part reader must not outlive this.
  std::unique_ptr<TPackagePartReader> GetPart(std::u16string_view partName);
  bool PartExists(std::u16string_view partName) const;
  // Raises "File doesn't have a valid content-type" when neither an override nor a
  // default matches.
  std::u16string GetContentType(std::u16string_view partName);
  // A missing id raises "Key not found in uDictionary".
  TRelationship GetRelationship(std::u16string_view partName, std::u16string_view id);
  std::vector<TRelationship> GetRelationshipsByType(std::u16string_view partName,
                                                    std::u16string_view relType);
  // The absolute target of the first package-level relationship of that type, or empty.
  std::u16string GetRelationshipByType(std::u16string_view relType);

  // The relationships of a part (the empty name: the package's own), read once.
  const TRelationshipList& GetRelations(std::u16string_view partName);
  TZippyReader& Zip() { return *FZip; }

private:
  void LoadContentTypes();
  std::unique_ptr<TZippyReader> FZip;
  std::unique_ptr<TContentTypes> FContentTypes;  // null until read
  std::unordered_map<std::u16string, std::unique_ptr<TRelationshipList>> FRelations;
};

// Part name -> zip member name: one leading "/" removed.
std::u16string Uri2ZipFileName(std::u16string_view uri);
// A "/" in front unless there is one.
std::u16string MakeAbsolute(std::u16string_view uri);
// The text after the last "." that follows the last "/"; empty when none.
std::u16string GetExtension(std::u16string_view uri);
// "/xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; "" -> "_rels/.rels".
std::u16string GetRelationsPath(std::u16string_view uri);

}  // namespace xlr
