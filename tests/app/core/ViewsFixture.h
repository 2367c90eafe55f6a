#pragma once
// A product grid from rows of texts for the views' tests: row 0 the names.

#include <QString>
#include <memory>
#include <vector>

#include "app/core/views/GridTexts.h"

namespace qv::test {

struct TTextGrid {
  std::vector<std::vector<QString>> Rows;
  std::vector<int> Keys;  // product key per product row; the row itself when empty

  TGridTexts Texts() const {
    TGridTexts g;
    g.ColCount = [this] { return Rows.empty() ? 0 : int(Rows[0].size()); };
    g.RowCount = [this] { return int(Rows.size()); };
    g.Cells = [this](int c, int r) {
      const auto& row = Rows[std::size_t(r)];
      return std::size_t(c) < row.size() ? row[std::size_t(c)] : QString();
    };
    g.ProductKey = [this](int r) { return Keys.empty() ? r : Keys[std::size_t(r - 1)]; };
    return g;
  }
};

// n products: code Pnn, name "Prodotto nn", price nn*10, picture pnn.jpg.
inline TTextGrid NumberedProducts(int n) {
  TTextGrid t;
  t.Rows.push_back({"Codice", "Nome", "Colore", "!Foto", "Prezzo"});
  for (int i = 1; i <= n; ++i)
    t.Rows.push_back({QStringLiteral("P%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("Prodotto %1").arg(i),
                      i % 2 ? QStringLiteral("rosso") : QStringLiteral("blu"), QStringLiteral("p%1.jpg").arg(i),
                      QString::number(i * 10)});
  return t;
}

}  // namespace qv::test
