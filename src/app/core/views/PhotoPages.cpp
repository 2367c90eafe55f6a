#include "app/core/views/PhotoPages.h"

#include <algorithm>

#include "app/core/catalogue/CatalogueText.h"
#include "app/core/views/Picture.h"

namespace qv {

// Builds one page of six photo slots from consecutive product rows of the grid, and steps the
// page's first row back or forward by six.
TPhotoPage PhotoPage(const TGridTexts& grid, int first, const TViewFields& fields) {
  TPhotoPage page;
  const int products = grid.Products();
  for (int k = 0; k < kPhotoSlots; ++k) {
    const int row = first + k;
    // Slots past the last product keep their defaults: Row 0 and "-" texts.
    if (row < 1 || row > products) continue;
    TPhotoSlot& s = page.Slots[std::size_t(k)];
    s.Row = row;
    s.Product = grid.Key(row);
    s.Picture = PictureValue(grid, row, fields);
    s.Codes = SlotCodes(grid, row, fields);
    s.Title = s.Codes[0];
    s.Counter = QString::number(row) + u'/' + QString::number(products);
  }
  page.LeftEnabled = first != 1;
  // For example, first 7 of 12 products shows rows 7 to 12, so Next stays off.
  page.RightEnabled = first + 5 < products;
  return page;
}

int PreviousPage(int first) { return std::max(first - kPhotoSlots, 1); }

int NextPage(int first, int rowCount) { return std::min(first + kPhotoSlots, rowCount); }

}  // namespace qv
