#pragma once
// Builds small catalogues from rows of texts for the catalogue tests.

#include <QString>
#include <initializer_list>
#include <memory>
#include <vector>

#include "app/core/catalogue/Catalogue.h"

namespace qv::test {

using Rows = std::vector<std::vector<QString>>;

inline std::shared_ptr<TCatalogue> MakeCatalogue(const Rows& rows) {
  TCatalogueBuilder b;
  std::size_t cols = 0;
  for (const auto& r : rows) cols = std::max(cols, r.size());
  b.SetColumnCount(int(cols));
  for (auto r : rows) b.AddRow(r);
  return std::shared_ptr<TCatalogue>(b.Finish());
}

// One column of values under the name "F".
inline std::shared_ptr<TCatalogue> OneColumn(std::initializer_list<const char*> values,
                                             const char* name = "F") {
  Rows rows{{QString::fromUtf8(name)}};
  for (const char* v : values) rows.push_back({QString::fromUtf8(v)});
  return MakeCatalogue(rows);
}

}  // namespace qv::test
