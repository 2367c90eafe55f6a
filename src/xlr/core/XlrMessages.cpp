// Placeholder message texts; the message tables replace this file.
#include "xlr/core/XlrMessages.h"

#include "xlr/core/Utf.h"

namespace xlr {

EXlrException::EXlrException(std::u16string message)
    : FMessage(std::move(message)), FWhat(Utf16ToUtf8(FMessage)) {}

namespace {
std::u16string numbered(const char* prefix, int code) {
  return Utf8ToUtf16(std::string(prefix) + std::to_string(code));
}
}  // namespace

std::u16string TXlrMessages::GetString(TXlrErr code, TMessageValues) {
  return numbered("XlrErr ", static_cast<int>(code));
}
void TXlrMessages::ThrowException(TXlrErr code, TMessageValues values) {
  throw EXlrCoreException(GetString(code, values), code);
}
std::u16string XlsMessages::GetString(TXlsErr code, TMessageValues) {
  return numbered("XlsErr ", static_cast<int>(code));
}
void XlsMessages::ThrowException(TXlsErr code, TMessageValues values) {
  throw EXlrXlsAdapterException(GetString(code, values), code);
}

}  // namespace xlr
