// Namespace declarations in scope while an XML part is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xlr {

struct TNamespaceAndLevel {
  int32_t Level = 0;
  bool Written = false;
  std::u16string Pref;  // empty for the default namespace
  std::u16string Nm;
};

class TNamespaceStack {
public:
  TNamespaceStack();
  void Add(std::u16string_view prefix, std::u16string_view uri, bool written = false);
  void IncLevel() {
    if (FPendingDelete) PopLevel();
    ++FGlobalLevel;
  }
  // The pop is only marked here and done at the next move, so the declarations of an
  // element stay visible while its end tag is current.
  void DecLevel() {
    if (FPendingDelete) PopLevel();
    FPendingDelete = true;
  }
  // The returned pointer stays valid until the next Add or pop.
  const std::u16string* TryGetValue(std::u16string_view prefix);
  bool TryGetValue(std::u16string_view prefix, std::u16string& uri);
  // The declarations of the current level, as " xmlns:p = \"uri\"" text.
  std::u16string GetPrefixes() const;
  int32_t GlobalLevel() const { return FGlobalLevel; }
  // A number that changes whenever a declaration comes or goes, never the same for two
  // states of any stacks: what a prefix resolved to holds while it stays the same.
  uint64_t Generation() const { return FGeneration; }
  const std::vector<TNamespaceAndLevel>& Entries() const { return FNamespaceList; }

private:
  // The pending pop; most remove no declaration.
  void PopLevel() {
    FPendingDelete = false;
    if (FGlobalLevel > 1) --FGlobalLevel;
    if (FNamespaceList.size() > 1 && FNamespaceList.back().Level > FGlobalLevel) RemoveDeclarations();
  }
  void RemoveDeclarations();
  static uint64_t NextGeneration();
  std::vector<TNamespaceAndLevel> FNamespaceList;
  int32_t FGlobalLevel = 1;
  bool FPendingDelete = false;
  std::u16string FCachedPref;
  int32_t FCachedIndex = -1;  // entry of the cached prefix; -1: no entry
  uint64_t FGeneration = NextGeneration();
};

}  // namespace xlr
