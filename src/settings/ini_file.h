#pragma once
// Reading and writing INI-format files (the application settings file, the generation
// store's DELETE.DAT) the way the Windows profile functions do, so that files move
// between a Windows installation and this one in either direction:
// - "[name]" lines open sections, "key=value" lines hold keys; section and key names
//   are matched ignoring the case of A-Z, and blanks around names and values do not
//   count. The first section and the first key of a name win.
// - A value enclosed in one pair of double or single quotes is read without them.
// - Lines before the first section, lines without "=", comments (";") and blank lines
//   are never keys; a rewrite keeps them as they were.
// - Every write rewrites the whole file, UTF-8 with CR LF line ends, to a temporary name
//   that is then renamed over the file, so a crash never leaves half a file. A file that
//   is not valid UTF-8 is read as CP932 (brought over from Windows); LF alone ends a
//   line too.
// Reading a missing file or key gives the default. Writes report failure by returning
// false and never throw; callers that do not care ignore the result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrivane {

// Bytes of the buffer a string read fills; a value keeps at most one byte less.
inline constexpr size_t kIniStringBuffer = 5000;

// Whether a read leaves the file alone, or writes a result equal to the default back,
// so that a missing key appears in the file with its default.
enum class EWriteBack { kNo, kDefault };

// The profile-integer read: leading blanks, an optional sign, decimal digits up to the
// first other character (wrapping modulo 2^32 like the Windows read). A missing key, an
// empty value or one without digits gives def. Written back as "%ld" / "%lu".
int32_t IniReadInt(const std::string& path, std::string_view section, std::string_view key,
                   int32_t def, EWriteBack writeBack = EWriteBack::kNo);
uint32_t IniReadUInt(const std::string& path, std::string_view section, std::string_view key,
                     uint32_t def, EWriteBack writeBack = EWriteBack::kNo);

// The value of the key, or def (without its trailing blanks) when the key is missing;
// cut to kIniStringBuffer - 1 bytes on a character boundary. A result equal to def byte
// for byte is what is written back.
std::string IniReadString(const std::string& path, std::string_view section,
                          std::string_view key, std::string_view def = {},
                          EWriteBack writeBack = EWriteBack::kNo);

// Replaces the key's line where it stands, or adds "key=value" after the last non-blank
// line of the section, or adds the section at the end of the file. Names that cannot
// be stored as one line (empty, holding a line break, a key with "=" or starting with
// "[" or ";", a section with "]") and values with a line break are refused, since
// they would corrupt the file.
bool IniWriteString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);
bool IniWriteInt(const std::string& path, std::string_view section, std::string_view key,
                 int32_t value);
bool IniWriteUInt(const std::string& path, std::string_view section, std::string_view key,
                  uint32_t value);

// Removes the key's lines from the section; true when the key is gone afterwards (a
// missing key or file is not written).
bool IniDeleteKey(const std::string& path, std::string_view section, std::string_view key);

// True when the section holds the key, whatever its value (empty included).
bool IniKeyExists(const std::string& path, std::string_view section, std::string_view key);

// Makes sure the section's header line is in the file, adding it at the end when
// missing; the keys of an existing section stay as they are.
void IniEnsureSection(const std::string& path, std::string_view section);

}  // namespace ostrivane
