/*
 * Chooses the encoding a name is stored in, and turns stored bytes back into a name.
 * EncodeStoredName tries ASCII, CP932 and UTF-8 in that order and reports its choice in codePage,
 * which DecodeStoredName needs to undo it.
 */
#include "unlha/name_codec.h"

#include <algorithm>

#include "core/text.h"
#include "platform/encoding.h"

namespace ostrivane::unlha {
namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool MadeOnWindows(uint8_t osType) { return osType == 'M' || osType == 'w' || osType == 'W' || osType == 0; }

}  // namespace

bool EncodeStoredName(std::string_view utf8, std::string& stored, uint32_t& codePage) {
  if (IsAscii(utf8)) {
    stored.assign(utf8);
    codePage = kCodePageNone;
    return true;
  }
  if (RoundTripsThroughCp932(utf8, stored)) {
    codePage = kCodePageCp932;
    return true;
  }
  if (!IsValidUtf8(utf8)) return false;
  stored.assign(utf8);
  codePage = kCodePageUtf8;
  return true;
}

std::string DecodeStoredName(std::string_view stored, uint32_t codePage, uint8_t osType) {
  if (IsAscii(stored) || codePage == kCodePageUtf8) return std::string(stored);
  std::string utf8;
  // Unless the code page is CP932, the system or bytes that are not UTF-8 decide for it. If the
  // conversion fails, the stored bytes are returned unchanged.
  const bool cp932First = codePage == kCodePageCp932 || MadeOnWindows(osType) || !IsValidUtf8(stored);
  if (cp932First && Cp932ToUtf8(stored, utf8)) return utf8;
  return std::string(stored);
}

}  // namespace ostrivane::unlha
