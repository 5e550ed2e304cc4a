#pragma once
// Whether a file system keeps last-write times coarser than the copy can give them. The
// FAT family keeps them in steps of two seconds, some file systems in whole seconds,
// and network and user-space file systems as the far side keeps them: a copy there
// lands a second or two off its source, and only there may a small difference of
// last-write times count as none. Asked once per copy item and side, never per file.
#include <cstdint>
#include <string>

namespace ostrivane {

// Whether the file system of this statfs magic number (f_type) keeps coarse times.
bool MagicKeepsCoarseTimes(uint64_t magic);

// Whether the file system holding path keeps coarse times. A path that is not there
// yet (a destination the run will create) is judged by its nearest existing folder; a
// path nothing of which can be examined counts as keeping fine times.
bool KeepsCoarseTimes(const std::string& path);

// Whether either side of a copy keeps coarse times.
bool SidesKeepCoarseTimes(const std::string& from, const std::string& to);

}  // namespace ostrivane
