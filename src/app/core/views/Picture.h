// A product's picture: where its file lies, what stands in when it is missing,
// and the texts a picture slot keeps for the picture viewer.
#pragma once

#include <QString>

#include <array>

#include "app/core/views/GridTexts.h"

namespace qv {

inline constexpr char16_t kNoImageFile[] = u"NoImg.jpg";

struct TPictureChoice {
  QString File;       // the file to show: the product's own picture or NoImg.jpg
  bool Real = false;  // the product's own picture exists
};

// Slash(mediaDir) + the trimmed picture value, resolved as typed paths are
// (as given, "\" read as "/", then next to the program). An empty value or a
// file that is not there gives mediaDir's "NoImg.jpg".
TPictureChoice ChoosePicture(const QString& mediaDir, const QString& value, const QString& workDir);

// The trimmed values of the two title fields and of column 4 in a grid row.
std::array<QString, 3> SlotCodes(const TGridTexts& grid, int row, const TViewFields& fields);

// The trimmed picture value of a grid row.
QString PictureValue(const TGridTexts& grid, int row, const TViewFields& fields);

}  // namespace qv
