#include "settings/ini_file.h"

#include <cerrno>
#include <cstddef>
#include <vector>

#include "core/str_format.h"
#include "core/text.h"
#include "platform/encoding.h"
#include "platform/file_io.h"

namespace ostrivane {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
// The key-exists test reads into a buffer this small, so only a value of exactly "1"
// needs the second read.
constexpr size_t kKeyExistsBuffer = 10;

// The file as read, and its lines without their line ends.
struct CIniText {
  std::string m_strBytes;
  std::vector<std::string> m_lines;
};

// The lines of one section: its header and the index just past its last line.
struct CSectionSpan {
  size_t m_nHeader = 0;
  size_t m_nEnd = 0;
};

// Fills ini from the file; a missing file gives no lines. False only when the file is
// there but cannot be read, so that a write never replaces what it could not see.
bool LoadIni(const std::string& path, CIniText& ini) {
  int error = 0;
  if (!ReadWholeFile(path, ini.m_strBytes, &error)) {
    ini.m_strBytes.clear();
    return error == ENOENT || error == ENOTDIR;
  }
  const std::string decoded = DecodeTextFile(ini.m_strBytes);
  std::string_view text = decoded;
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ini.m_lines.emplace_back(line);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
  }
  return true;
}

// Writes the lines back with CR LF ends; a file that would not change is left alone.
bool StoreIni(const std::string& path, const CIniText& ini) {
  std::string bytes;
  for (const std::string& line : ini.m_lines) {
    bytes += line;
    bytes += kLineEnd;
  }
  if (bytes == ini.m_strBytes) return true;
  return WriteFileAtomically(path, bytes, nullptr, ELinkAtPath::kFollow);
}

bool ParseSectionHeader(std::string_view line, std::string& name) {
  const std::string text = Trim(line);
  if (text.empty() || text[0] != '[') return false;
  const size_t close = text.rfind(']');
  if (close == std::string::npos || close == 0) return false;
  name = Trim(std::string_view(text).substr(1, close - 1));
  return true;
}

bool ParseKeyLine(std::string_view line, std::string& key, std::string& value) {
  const std::string text = Trim(line);
  if (text.empty() || text[0] == ';' || text[0] == '[') return false;
  const size_t equals = text.find('=');
  if (equals == std::string::npos) return false;
  key = Trim(std::string_view(text).substr(0, equals));
  if (key.empty()) return false;
  value = Trim(std::string_view(text).substr(equals + 1));
  return true;
}

// The first section of that name; lines before the first header belong to none.
bool FindSection(const CIniText& ini, std::string_view section, CSectionSpan& span) {
  std::string name;
  size_t i = 0;
  while (i < ini.m_lines.size() &&
         !(ParseSectionHeader(ini.m_lines[i], name) && EqualsNoCase(name, section))) {
    ++i;
  }
  if (i == ini.m_lines.size()) return false;
  span.m_nHeader = i;
  for (++i; i < ini.m_lines.size() && !ParseSectionHeader(ini.m_lines[i], name); ++i) {
  }
  span.m_nEnd = i;
  return true;
}

// Index of the first line of the span holding the key, or npos.
size_t FindKey(const CIniText& ini, const CSectionSpan& span, std::string_view key,
               std::string* value = nullptr, std::string* storedKey = nullptr) {
  std::string name;
  std::string text;
  for (size_t i = span.m_nHeader + 1; i < span.m_nEnd; ++i) {
    if (ParseKeyLine(ini.m_lines[i], name, text) && EqualsNoCase(name, key)) {
      if (value) *value = text;
      if (storedKey) *storedKey = name;
      return i;
    }
  }
  return std::string::npos;
}

bool LookUp(const std::string& path, std::string_view section, std::string_view key,
            std::string& value) {
  CIniText ini;
  CSectionSpan span;
  return LoadIni(path, ini) && FindSection(ini, Trim(section), span) &&
         FindKey(ini, span, Trim(key), &value) != std::string::npos;
}

void Unquote(std::string& value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    value = value.substr(1, value.size() - 2);
  }
}

// The profile-string read into a buffer of bufferBytes bytes.
std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view def, size_t bufferBytes) {
  std::string result;
  if (LookUp(path, section, key, result)) {
    Unquote(result);
  } else {
    // The Windows read drops the default's trailing blanks.
    result = def;
    while (!result.empty() && result.back() == ' ') result.pop_back();
  }
  CutToBytes(result, bufferBytes - 1);
  return result;
}

// Leading blanks, an optional sign, decimal digits up to the first other character.
// Like the Windows profile-integer read: an empty or missing value gives the default;
// a value that is present but holds no digits reads as 0.
uint32_t ParseProfileInt(std::string_view text, uint32_t def) {
  if (text.empty()) return def;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool minus = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
  uint32_t total = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    total = total * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  return minus ? 0u - total : total;
}

uint32_t ReadProfileInt(const std::string& path, std::string_view section, std::string_view key,
                        uint32_t def) {
  return ParseProfileInt(ReadProfileString(path, section, key, {}, kIniStringBuffer), def);
}

bool BreaksLine(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsStorableSection(std::string_view name) {
  return !name.empty() && !BreaksLine(name) && name.find(']') == std::string_view::npos;
}

bool IsStorableKey(std::string_view name) {
  return !name.empty() && !BreaksLine(name) && name.find('=') == std::string_view::npos &&
         name[0] != '[' && name[0] != ';';
}

// Where a new key of the section goes: after its last line that is not blank.
size_t InsertionPoint(const CIniText& ini, const CSectionSpan& span) {
  size_t at = span.m_nEnd;
  while (at > span.m_nHeader + 1 && Trim(ini.m_lines[at - 1]).empty()) --at;
  return at;
}

}  // namespace

int32_t IniReadInt(const std::string& path, std::string_view section, std::string_view key,
                   int32_t def, EWriteBack writeBack) {
  const auto value =
      static_cast<int32_t>(ReadProfileInt(path, section, key, static_cast<uint32_t>(def)));
  if (writeBack == EWriteBack::kDefault && value == def) IniWriteInt(path, section, key, def);
  return value;
}

uint32_t IniReadUInt(const std::string& path, std::string_view section, std::string_view key,
                     uint32_t def, EWriteBack writeBack) {
  const uint32_t value = ReadProfileInt(path, section, key, def);
  if (writeBack == EWriteBack::kDefault && value == def) IniWriteUInt(path, section, key, def);
  return value;
}

std::string IniReadString(const std::string& path, std::string_view section,
                          std::string_view key, std::string_view def, EWriteBack writeBack) {
  std::string value = ReadProfileString(path, section, key, def, kIniStringBuffer);
  if (writeBack == EWriteBack::kDefault && value == def) IniWriteString(path, section, key, def);
  return value;
}

bool IniWriteString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
  const std::string sectionName = Trim(section);
  const std::string keyName = Trim(key);
  if (!IsStorableSection(sectionName) || !IsStorableKey(keyName) || BreaksLine(value)) {
    return false;
  }
  CIniText ini;
  if (!LoadIni(path, ini)) return false;
  CSectionSpan span;
  if (!FindSection(ini, sectionName, span)) {
    ini.m_lines.push_back("[" + sectionName + "]");
    ini.m_lines.push_back(keyName + "=" + std::string(value));
    return StoreIni(path, ini);
  }
  std::string storedKey;
  const size_t line = FindKey(ini, span, keyName, nullptr, &storedKey);
  if (line != std::string::npos) {
    // The file's own spelling of the key stays.
    ini.m_lines[line] = storedKey + "=" + std::string(value);
  } else {
    const auto at = static_cast<std::ptrdiff_t>(InsertionPoint(ini, span));
    ini.m_lines.insert(ini.m_lines.begin() + at, keyName + "=" + std::string(value));
  }
  return StoreIni(path, ini);
}

bool IniWriteInt(const std::string& path, std::string_view section, std::string_view key,
                 int32_t value) {
  return IniWriteString(path, section, key, StrPrintf("%ld", static_cast<long>(value)));
}

bool IniWriteUInt(const std::string& path, std::string_view section, std::string_view key,
                  uint32_t value) {
  return IniWriteString(path, section, key,
                        StrPrintf("%lu", static_cast<unsigned long>(value)));
}

bool IniDeleteKey(const std::string& path, std::string_view section, std::string_view key) {
  CIniText ini;
  if (!LoadIni(path, ini)) return false;
  CSectionSpan span;
  if (!FindSection(ini, Trim(section), span)) return true;
  const std::string keyName = Trim(key);
  bool removed = false;
  // Every line of the key goes, so that a duplicate further down does not take its place.
  for (size_t line; (line = FindKey(ini, span, keyName)) != std::string::npos;) {
    ini.m_lines.erase(ini.m_lines.begin() + static_cast<std::ptrdiff_t>(line));
    --span.m_nEnd;
    removed = true;
  }
  return !removed || StoreIni(path, ini);
}

bool IniKeyExists(const std::string& path, std::string_view section, std::string_view key) {
  if (ReadProfileString(path, section, key, "1", kKeyExistsBuffer) != "1") return true;
  return ReadProfileString(path, section, key, "2", kKeyExistsBuffer) != "2";
}

void IniEnsureSection(const std::string& path, std::string_view section) {
  // Adding a key and deleting it again leaves the header line behind. When the header
  // is there already that would only rewrite the file twice with the same contents.
  CIniText ini;
  CSectionSpan span;
  if (LoadIni(path, ini) && FindSection(ini, Trim(section), span)) return;
  if (IniKeyExists(path, section, "A")) return;
  IniWriteInt(path, section, "A", 0);
  IniDeleteKey(path, section, "A");
}

}  // namespace ostrivane
