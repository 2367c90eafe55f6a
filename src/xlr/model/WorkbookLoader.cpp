/*
 * Defines the loaders' defaulted special members out of line, where the record types their
 * unique_ptr members own are complete, so those members can be destroyed and moved.
 */
#include "xlr/model/WorkbookLoader.h"

#include "xlr/model/BaseRecord.h"
#include "xlr/model/XFExtRecord.h"

namespace xlr {

TWorkbookLoader::TWorkbookLoader() = default;
TWorkbookLoader::~TWorkbookLoader() = default;

TLoaderInfo::TLoaderInfo() = default;
TLoaderInfo::~TLoaderInfo() = default;
TLoaderInfo::TLoaderInfo(TLoaderInfo&&) noexcept = default;
TLoaderInfo& TLoaderInfo::operator=(TLoaderInfo&&) noexcept = default;

}  // namespace xlr
