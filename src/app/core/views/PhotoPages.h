// The photo pages: the products left by the filters, six to a page.
#pragma once

#include <QString>

#include <array>

#include "app/core/views/GridTexts.h"

namespace qv {

inline constexpr int kPhotoSlots = 6;

struct TPhotoSlot {
  int Row = 0;            // grid row of the product shown; 0 when the page ends before this slot
  int Product = -1;       // the product itself (its key), which the slot's buttons act on
  QString Title = QStringLiteral("-");
  QString Counter = QStringLiteral("-");  // "4/120"
  QString Picture;        // trimmed value of the picture field
  std::array<QString, 3> Codes;  // title fields and column 4, for the picture viewer
  bool HasProduct() const { return Row > 0; }
};

struct TPhotoPage {
  std::array<TPhotoSlot, kPhotoSlots> Slots;  // slot k (1..6) at index k - 1
  bool LeftEnabled = false;   // "Prec."
  bool RightEnabled = false;  // "Succ."
};

// The page whose first slot shows grid row `first`.
TPhotoPage PhotoPage(const TGridTexts& grid, int first, const TViewFields& fields);

// Paging: six back (not before row 1) or six on (not past the grid's row count).
int PreviousPage(int first);
int NextPage(int first, int rowCount);

}  // namespace qv
