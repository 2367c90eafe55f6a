// Message formatting with numbered placeholders: "{0}", "{0:X2}", "{{" and "}}".
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "xlr/core/XlrMessages.h"

namespace xlr {

// Formats with the current culture (floating-point arguments use the user's settings).
std::u16string StringFormat(std::u16string_view format, std::span<const TMessageValue> args);
std::u16string StringFormat(std::u16string_view format, TMessageValues args);
// The same with the invariant culture.
std::u16string StringFormatInvariant(std::u16string_view format, std::span<const TMessageValue> args);
std::u16string StringFormatInvariant(std::u16string_view format, TMessageValues args);

// An integer placeholder: "X<n>"/"x<n>" hexadecimal with at least n digits, anything else decimal.
std::u16string FormatInt(std::u16string_view fmt, int64_t value);
// A floating-point placeholder: the fmt is a number pattern ("0.00", "#,##0"); empty = general format.
std::u16string FormatFloatCulture(std::u16string_view fmt, bool invariant, double value);

}  // namespace xlr
