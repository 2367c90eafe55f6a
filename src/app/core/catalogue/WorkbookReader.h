#pragma once
// Opens a workbook file with the reader for the table reading.

#include <QString>
#include <memory>

#include "app/core/catalogue/TableReader.h"

namespace xlr {
class TXlsFile;
}

namespace qv {

// Throws TReadError with the reader's message when the file cannot be opened.
std::unique_ptr<IWorkbookSource> OpenWorkbook(const QString& fileName);

// The sheets of a workbook already open; the workbook must outlive the source.
std::unique_ptr<IWorkbookSource> WorkbookSource(xlr::TXlsFile& xls);

}  // namespace qv
