#pragma once
// How names are stored: CP932 when the name converts there and back unchanged (the
// archive then opens with its names on Windows too), else UTF-8; either way the header
// says which (its code-page field), so every name comes back exactly. ASCII names need
// no field. Names from other archivers without the field are read as CP932 when they
// were made on MS-DOS or Windows, else as UTF-8 when they are valid UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrivane::unlha {

constexpr uint32_t kCodePageNone = 0;
constexpr uint32_t kCodePageCp932 = 932;
constexpr uint32_t kCodePageUtf8 = 65001;

// False when the name is not valid UTF-8, the one form that cannot come back as it was.
bool EncodeStoredName(std::string_view utf8, std::string& stored, uint32_t& codePage);

// The name as the program sees it. Bytes that fit no encoding are kept as they are.
std::string DecodeStoredName(std::string_view stored, uint32_t codePage, uint8_t osType);

}  // namespace ostrivane::unlha
