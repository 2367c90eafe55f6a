/*
 * Tracks namespace declarations by element depth: Add pushes an entry at the current level, and
 * lookups scan from the newest entry so inner declarations shadow outer ones. RemoveDeclarations
 * drops entries deeper than the restored level. A one-entry cache remembers the last prefix added
 * or found.
 */
#include "xlr/xml/NamespaceStack.h"

#include <atomic>

namespace xlr {

namespace {
// A prefix no document can hold, so the empty cache never matches.
constexpr char16_t kNoPrefix[] = {0x0001, 0x0002, 0x0001, 0};
}  // namespace

TNamespaceStack::TNamespaceStack() : FCachedPref(kNoPrefix) {
  // The built-in xml and empty-prefix entries sit below every declaration; GetPrefixes skips them
  // by address.
  FNamespaceList.push_back({FGlobalLevel, false, u"xml", u"xml"});
  FNamespaceList.push_back({FGlobalLevel, false, u"", u""});
}

uint64_t TNamespaceStack::NextGeneration() {
  // One counter for all stacks, so no two states of any stacks share a generation.
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TNamespaceStack::Add(std::u16string_view prefix, std::u16string_view uri, bool written) {
  FNamespaceList.push_back({FGlobalLevel, written, std::u16string(prefix), std::u16string(uri)});
  FGeneration = NextGeneration();
  FCachedPref.assign(prefix);
  // The new entry is the newest match for its prefix, so it can be cached at once.
  FCachedIndex = static_cast<int32_t>(FNamespaceList.size()) - 1;
}

void TNamespaceStack::RemoveDeclarations() {
  while (FNamespaceList.size() > 1 && FNamespaceList.back().Level > FGlobalLevel) FNamespaceList.pop_back();
  FGeneration = NextGeneration();
  // The cache only has to go when its entry may have gone.
  FCachedPref.assign(kNoPrefix);
  FCachedIndex = -1;
}

const std::u16string* TNamespaceStack::TryGetValue(std::u16string_view prefix) {
  if (prefix == FCachedPref) return FCachedIndex < 0 ? nullptr : &FNamespaceList[static_cast<size_t>(FCachedIndex)].Nm;
  // Newest first: with "a" declared at levels 2 and 3, the level-3 URI wins.
  for (size_t i = FNamespaceList.size(); i-- > 0;) {
    if (FNamespaceList[i].Pref == prefix) {
      FCachedPref.assign(prefix);
      FCachedIndex = static_cast<int32_t>(i);
      return &FNamespaceList[i].Nm;
    }
  }
  return nullptr;
}

bool TNamespaceStack::TryGetValue(std::u16string_view prefix, std::u16string& uri) {
  const std::u16string* found = TryGetValue(prefix);
  if (!found) return false;
  uri = *found;
  return true;
}

std::u16string TNamespaceStack::GetPrefixes() const {
  std::u16string out;
  for (const auto& e : FNamespaceList) {
    if (e.Level != FGlobalLevel || FNamespaceList.empty() || &e == &FNamespaceList[0] || &e == &FNamespaceList[1]) continue;
    out += u" xmlns";
    if (!e.Pref.empty()) {
      out += u':';
      out += e.Pref;
    }
    out += u" = \"";
    out += e.Nm;
    out += u'"';
  }
  return out;
}

}  // namespace xlr
