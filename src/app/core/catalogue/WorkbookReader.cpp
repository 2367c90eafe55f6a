#include "app/core/catalogue/WorkbookReader.h"

namespace qv {

std::unique_ptr<IWorkbookSource> OpenWorkbook(const QString&) {
  // The workbook object is not part of the reader yet.
  throw TReadError(QStringLiteral("Lettura delle cartelle di lavoro non disponibile."));
}

}  // namespace qv
