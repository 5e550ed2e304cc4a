/*
 * Formats into a stack buffer first and makes a second pass into a string of the measured size
 * only when the text does not fit. The variadic functions wrap the va_list ones, and the limited
 * forms format in full before cutting.
 */
#include "core/str_format.h"

#include <cstdio>

#include "core/text.h"

namespace ostrivane {

std::string StrVPrintf(const char* format, va_list args) {
  va_list copy;
  // The first vsnprintf uses up its list, so it gets the copy and args stays fresh for the second
  // pass.
  va_copy(copy, args);
  char small[256];
  int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return std::string();
  if (static_cast<size_t>(needed) < sizeof small) return std::string(small, needed);
  std::string result(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(result.data(), result.size(), format, args);
  result.resize(static_cast<size_t>(needed));
  return result;
}

std::string StrPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = StrVPrintf(format, args);
  va_end(args);
  return result;
}

std::string StrVPrintfLimited(size_t maxBytes, const char* format, va_list args) {
  std::string result = StrVPrintf(format, args);
  CutToBytes(result, maxBytes);
  return result;
}

std::string StrPrintfLimited(size_t maxBytes, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = StrVPrintfLimited(maxBytes, format, args);
  va_end(args);
  return result;
}

}  // namespace ostrivane
