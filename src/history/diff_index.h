#pragma once
// DELETE.DAT, the index of one generation: the entries its run deleted and the run's
// date-time and comment, in the INI form that Windows installations write and read:
//
//   [DELETEFILE]           Size=<count>, then DelFile0, DelFile1, ... (paths below
//                          the item's root)
//   [NOTE]                 DATE=MM/DD/YYYY HH:MM:SS, NOTE=<comment>
//
// Files written here are UTF-8 with CR LF line ends; a file that is not valid UTF-8 is
// read as CP932, and "\" separates the names of a path written there.
//
// A name on Linux may hold what a profile line cannot: a line break, blanks at either
// end, "\", bytes that are not UTF-8. Such a value is written in double quotes with
// "\\", "\"" and "\xHH" escapes, so it reads back byte for byte; a profile reader on
// Windows strips the quotes and sees the rest. Any other value is written as it is, and
// no value is ever trimmed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"

namespace ostrivane {

struct CDiffIndex {
  std::vector<std::string> m_deleted;  // relative paths, "/" between the names
  std::string m_strDate;               // DATE as stored (kept as it is through a merge)
  std::string m_strNote;               // NOTE, the run's comment

  CDateTime Date() const;
};

// Reads the bytes of a DELETE.DAT. False when they are damaged: a Size that is no
// count, fewer DelFile entries than Size, or an entry that is not a plain path below the root (absolute, or with an empty, "." or
// ".." part). problem then names the line at fault ("DelFile2=../x").
bool ParseDiffIndex(std::string_view bytes, CDiffIndex& index, std::string& problem);

// The whole file: Size, the DelFile entries, then DATE and NOTE.
std::string FormatDiffIndex(const CDiffIndex& index);

// A value as it is written after "=" (quoted when it has to be), and read back. A
// plain path value takes "\" for the separator it is on Windows. Reading is lenient
// with values written elsewhere: a "\" that starts no known escape stays as it is.
std::string EncodeIndexValue(std::string_view value);
std::string DecodeIndexValue(std::string_view stored, bool isPath);

// True for a path that names an entry below a root: not empty, not absolute, and
// without empty, "." or ".." parts.
bool IsPlainRelativePath(std::string_view path);

// DATE read with exactly the form "%m/%d/%Y %H:%M:%S" (one or two digits for every part
// but the year), whatever the locale; anything else is an invalid date-time.
CDateTime ParseNoteDate(std::string_view text);

}  // namespace ostrivane
