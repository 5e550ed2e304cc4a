#pragma once
// Folder trees as data: a table of rows builds a tree on disk, a tree on disk reads back
// into rows, and two trees compare row by row with a readable list of what differs.
#include <cstdint>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ostrivane::test {

// One entry of a tree. path is relative to the tree's root, "/" between folders; a
// trailing "/" makes it a folder. mode may carry the type bits: S_IFDIR for a folder,
// S_IFLNK for a link whose target is contents, S_IFIFO for a FIFO; without them the
// entry is a regular file with contents (or a folder, for a trailing "/"). Permission
// bits 0 mean the defaults 0644 for a file and 0755 for a folder. mtime 0 leaves the
// time the file system gave. Parent folders are made as needed.
struct CTreeRow {
  std::string path;
  std::string contents;
  std::time_t mtime = 0;
  uint32_t mode = 0;

  bool operator==(const CTreeRow&) const = default;
};

// Builds rows below root (which must exist). Permissions and times are applied after
// every entry exists, deepest first, so a read-only folder or a folder's own time is
// not disturbed by what is made inside it.
void BuildTree(const std::string& root, const std::vector<CTreeRow>& rows);

// Reads the tree below root back into rows, sorted by path: folders with a trailing "/",
// S_IFDIR, S_IFREG, S_IFLNK or S_IFIFO in mode together with the permission bits, a
// file's contents, a link's target, and the last-write time in whole seconds (0 for
// folders when withFolderTimes is off, since making entries inside changes them).
std::vector<CTreeRow> ReadTree(const std::string& root, bool withFolderTimes = false);

// Rows with the defaults filled in: type bits, permission bits, the trailing "/" of
// folders, and a row for every parent folder not given; sorted by path.
std::vector<CTreeRow> NormalizeRows(const std::vector<CTreeRow>& rows);

// The differences between two sets of rows (normalised first), one line each ("only in
// a: x", "contents differ: x", ...); empty when they are the same. Times are compared
// when compareTimes is set and both rows have one (not 0). So a table of the expected
// result compares directly with ReadTree of a tree on disk.
std::string DiffRows(const std::vector<CTreeRow>& a, const std::vector<CTreeRow>& b,
                     bool compareTimes = true);

// The differences between the trees below rootA and rootB.
std::string DiffTrees(const std::string& rootA, const std::string& rootB, bool compareTimes = true);

}  // namespace ostrivane::test
