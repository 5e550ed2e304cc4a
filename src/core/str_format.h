#pragma once
// printf-style formatting into std::string. The system's texts are printf formats
// ("%s\n%s", "%5d", ...), so they are filled exactly as written.
#include <cstdarg>
#include <cstddef>
#include <string>

namespace ostrivane {

std::string StrPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StrVPrintf(const char* format, va_list args);

// Like StrPrintf, but the result holds at most maxBytes bytes, cut on a character
// boundary (the formatted variants of the trace and the result log cut at 4999 bytes).
std::string StrPrintfLimited(size_t maxBytes, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
std::string StrVPrintfLimited(size_t maxBytes, const char* format, va_list args);

}  // namespace ostrivane
