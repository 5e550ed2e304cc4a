#pragma once
// The recycle bin of the desktop: the freedesktop.org trash, which file managers,
// `gio trash --list` and trash-cli show and restore from.
//
// A file on the file system of $XDG_DATA_HOME (default ~/.local/share) goes to
// $XDG_DATA_HOME/Trash. A file elsewhere goes to the trash of the top folder of its own
// file system: $topdir/.Trash/$uid when $topdir/.Trash is a real folder with the sticky
// bit, else $topdir/.Trash-$uid (created with mode 0700). It is never copied across
// file systems.
//
// Inside a trash folder the entry keeps its name in files/; when that name is taken
// the number 2, 3, ... is put in front of its extension ("a.txt", "a.2.txt",
// "a.3.txt"; "notes", "notes.2"), and a name so long that its .trashinfo name would
// not fit in 255 bytes is cut first. info/NAME.trashinfo is written first and
// exclusively, so two programs never take the same name, and removed again when the
// entry cannot be moved.
#include <sys/types.h>

#include <string>
#include <vector>
#include <string_view>

#include "platform/clock.h"

namespace ostrivane {

// Moves path (a file, a link or a whole folder) to the trash; the deletion date is the
// clock's local time. False when not moved, with the errno in error.
// recordedAs, when given, is the path the entry is to be remembered by (its name in
// files/ and its Path line): for a file that was renamed aside just before, in the same
// folder, so that restoring it from the trash puts it back under its own name.
[[nodiscard]] bool SendToRecycleBin(const std::string& path, IClock& clock, int* error = nullptr,
                                    const std::string& recordedAs = std::string());

// One trash folder. m_strTopdir is empty for the home trash (its Path lines are
// absolute); else the top folder that relative Path lines start from.
struct CTrashPlace {
  std::string m_strFolder;
  std::string m_strTopdir;
};

// $XDG_DATA_HOME/Trash (an absolute $XDG_DATA_HOME only), else $HOME/.local/share/Trash.
std::string HomeTrashFolder();

// The trash folder of the file system whose top folder is topdir, created when needed
// (0700): $topdir/.Trash/$uid when $topdir/.Trash is a folder with the sticky bit and
// not a link, else $topdir/.Trash-$uid, which must then be a folder of ours (not a
// link). False with the errno in error when neither can be used.
[[nodiscard]] bool TopdirTrashFolder(const std::string& topdir, uid_t uid, std::string& folder, int* error = nullptr);

// The trash folders that deleting to the trash could use for entries below folder when
// its file system is not the home one: $topdir/.Trash and $topdir/.Trash-$uid, whether
// they exist or not. Empty when folder cannot be resolved.
std::vector<std::string> TopdirTrashFoldersOf(const std::string& folder);

// Moves path into the given trash folder (creating its files/ and info/ folders),
// recorded as recordedAs when given (see SendToRecycleBin); false when not moved, with
// the errno in error.
[[nodiscard]] bool MoveToTrash(const std::string& path, const CTrashPlace& place, IClock& clock,
                               int* error = nullptr, const std::string& recordedAs = std::string());

// A path as a Path value: every byte but A-Z a-z 0-9 - _ . ~ and "/" as %XX.
std::string PercentEncodePath(std::string_view path);

}  // namespace ostrivane
