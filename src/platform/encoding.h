#pragma once
// Conversions between the program's UTF-8 and the encodings of the files it shares
// with Windows installations: CP932 (Shift-JIS) and UTF-16LE.
#include <string>
#include <string_view>

namespace ostrivane {

// False when the text cannot be converted (invalid input or a character the target
// has not); out is then unspecified.
bool Utf8ToCp932(std::string_view utf8, std::string& out);
bool Cp932ToUtf8(std::string_view cp932, std::string& out);
bool Utf8ToUtf16Le(std::string_view utf8, std::string& out);
bool Utf16LeToUtf8(std::string_view utf16, std::string& out);

// True when the text converts to CP932 and back to exactly the same bytes, the test
// for storing a string in the ANSI form of a settings document.
bool RoundTripsThroughCp932(std::string_view utf8, std::string& cp932);

// Text read from a file: kept when it is valid UTF-8, else read as CP932 (files brought
// over from a Windows installation); bytes that are neither are kept as they are.
std::string DecodeTextFile(std::string_view bytes);

}  // namespace ostrivane
