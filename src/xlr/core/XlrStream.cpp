#include "xlr/core/XlrStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"

namespace xlr {

size_t TMemoryStream::Read(void* buffer, size_t count) {
  const int64_t left = Size() - FPos;
  const size_t n = left <= 0 ? 0 : std::min<size_t>(count, static_cast<size_t>(left));
  if (n > 0) std::memcpy(buffer, FData.data() + FPos, n);
  FPos += static_cast<int64_t>(n);
  return n;
}

void TMemoryStream::SetPosition(int64_t pos) { FPos = std::clamp<int64_t>(pos, 0, Size()); }

TFileStream::TFileStream(const std::string& utf8Path) {
  FFile = std::fopen(utf8Path.c_str(), "rb");
  if (!FFile) {
    throw EXlrException(Utf8ToUtf16("Cannot open file \"" + utf8Path + "\": " + std::strerror(errno)));
  }
  if (std::fseek(FFile, 0, SEEK_END) == 0) {
    const long end = std::ftell(FFile);
    FSize = end < 0 ? 0 : end;
  }
  std::fseek(FFile, 0, SEEK_SET);
}

TFileStream::~TFileStream() {
  if (FFile) std::fclose(FFile);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  const size_t n = std::fread(buffer, 1, count, FFile);
  FPos += static_cast<int64_t>(n);
  return n;
}

void TFileStream::SetPosition(int64_t pos) {
  FPos = std::clamp<int64_t>(pos, 0, FSize);
  std::fseek(FFile, static_cast<long>(FPos), SEEK_SET);
}

}  // namespace xlr
