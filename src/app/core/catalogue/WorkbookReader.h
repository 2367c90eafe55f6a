#pragma once
// Opens a workbook file with the reader for the table reading.

#include <QString>
#include <memory>

#include "app/core/catalogue/TableReader.h"

namespace qv {

// Throws TReadError with the reader's message when the file cannot be opened.
std::unique_ptr<IWorkbookSource> OpenWorkbook(const QString& fileName);

}  // namespace qv
