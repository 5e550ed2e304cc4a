/*
 * Runs each conversion through one iconv loop, Convert, to which the named functions only pass
 * their encoding pair. A conversion counts as good only when nothing failed or was approximated,
 * and the round-trip test and the decoding of file text build on that verdict. Each call has its
 * own descriptor, so no state passes between calls.
 */
#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>

#include "core/text.h"

namespace ostrivane {
namespace {

bool Convert(const char* to, const char* from, std::string_view in, std::string& out) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input(in);
  char* inPtr = input.data();
  size_t inLeft = input.size();
  bool ok = true;
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    // E2BIG only means the buffer is full: iconv has advanced inPtr and inLeft, so the next pass
    // goes on from there.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
    if (r != static_cast<size_t>(-1) && r > 0) {
      // Irreversible conversions happened (a character replaced by an approximation).
      ok = false;
      break;
    }
  }
  if (ok) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // A null input makes iconv write out anything it still holds back.
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) ok = false;
    out.append(buffer, sizeof buffer - outLeft);
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

bool Utf8ToCp932(std::string_view utf8, std::string& out) { return Convert("CP932", "UTF-8", utf8, out); }
bool Cp932ToUtf8(std::string_view cp932, std::string& out) { return Convert("UTF-8", "CP932", cp932, out); }
bool Utf8ToUtf16Le(std::string_view utf8, std::string& out) { return Convert("UTF-16LE", "UTF-8", utf8, out); }
bool Utf16LeToUtf8(std::string_view utf16, std::string& out) {
  return Convert("UTF-8", "UTF-16LE", utf16, out);
}

bool RoundTripsThroughCp932(std::string_view utf8, std::string& cp932) {
  if (!Utf8ToCp932(utf8, cp932)) return false;
  std::string back;
  return Cp932ToUtf8(cp932, back) && back == utf8;
}

std::string DecodeTextFile(std::string_view bytes) {
  // UTF-8 goes first. Bytes 82 A0 are not valid UTF-8, so they are read as CP932 and become E3 81
  // 82.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string utf8;
  if (Cp932ToUtf8(bytes, utf8)) return utf8;
  return std::string(bytes);
}

}  // namespace ostrivane
