/*
 * Picks the file shown for a product's picture, falling back to the no-image file, and reads a
 * grid row's picture and title values for a photo slot.
 */
#include "app/core/views/Picture.h"

#include <QFileInfo>

#include "app/core/StrFun.h"
#include "app/core/catalogue/CatalogueText.h"

namespace qv {

namespace {
QString ResolvedFile(const QString& path, const QString& workDir) {
  const QString p = ResolvePath(path, workDir);
  // Only an existing regular file counts; a folder or a missing path gives an empty string.
  return QFileInfo(p).isFile() ? p : QString();
}
}  // namespace

TPictureChoice ChoosePicture(const QString& mediaDir, const QString& value, const QString& workDir) {
  TPictureChoice c;
  const QString v = TrimText(value);
  if (!v.isEmpty()) {
    c.File = ResolvedFile(Slash(mediaDir) + v, workDir);
    c.Real = !c.File.isEmpty();
  }
  if (!c.Real) {
    const QString noImg = Slash(mediaDir) + QString::fromUtf16(kNoImageFile);
    const QString found = ResolvedFile(noImg, workDir);
    // When the fallback file cannot be found either, its unresolved path is still returned, with
    // Real left false.
    c.File = found.isEmpty() ? noImg : found;
  }
  return c;
}

std::array<QString, 3> SlotCodes(const TGridTexts& grid, int row, const TViewFields& fields) {
  // A field outside the grid, such as a title index past the last column, gives an empty text.
  return {TrimText(grid.Cell(fields.TheCode1, row)), TrimText(grid.Cell(fields.TheCode2, row)),
          TrimText(grid.Cell(TViewFields::Third, row))};
}

QString PictureValue(const TGridTexts& grid, int row, const TViewFields& fields) {
  return TrimText(grid.Cell(fields.MediaIndex, row));
}

}  // namespace qv
