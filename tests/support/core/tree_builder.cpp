/*
 * Turns rows into a tree on disk, reads a tree back into rows and lists the differences.
 * NormalizeRows is the common ground: BuildTree and DiffRows both pass their rows through it, so a
 * short table and a full read of the disk meet in one form. Building takes two passes, first the
 * entries and then their times and modes. Failures of the system calls that make or adjust entries
 * are reported to gtest without stopping the work.
 */
#include "support/tree_builder.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "support/temp_dir.h"

namespace ostrivane::test {
namespace {

// Either sign is enough: the S_IFDIR type or a trailing slash. NormalizeRows later makes the two
// agree.
bool IsFolderRow(const CTreeRow& row) {
  return (row.mode & S_IFMT) == S_IFDIR || (!row.path.empty() && row.path.back() == '/');
}

std::string WithoutSlash(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// Makes each level of rel in turn. For "a/b/c" it makes root/a, then root/a/b, and in the round
// where find returns npos the whole path, after which it returns. Levels that already exist are
// accepted through EEXIST.
void MakeFolders(const std::string& root, const std::string& rel) {
  for (size_t pos = rel.find('/'); ; pos = rel.find('/', pos + 1)) {
    const std::string part = root + "/" + rel.substr(0, pos);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      ADD_FAILURE() << "mkdir " << part << ": " << std::strerror(errno);
    }
    if (pos == std::string::npos) return;
  }
}

void MakeEntry(const std::string& root, const CTreeRow& row) {
  const std::string rel = WithoutSlash(row.path);
  const size_t slash = rel.rfind('/');
  if (slash != std::string::npos) MakeFolders(root, rel.substr(0, slash));
  const std::string full = root + "/" + rel;
  int rc = 0;
  // A link or FIFO sets rc for the shared check below. Folders go through MakeFolders again
  // because they may exist already, made as the parent of another entry.
  switch (row.mode & S_IFMT) {
    case S_IFLNK: rc = ::symlink(row.contents.c_str(), full.c_str()); break;
    case S_IFIFO: rc = ::mkfifo(full.c_str(), 0644); break;
    default:
      if (IsFolderRow(row)) {
        MakeFolders(root, rel);
      } else {
        WriteFileBytes(full, row.contents);
      }
  }
  if (rc != 0) ADD_FAILURE() << "cannot make " << full << ": " << std::strerror(errno);
}

// Works on the entry itself, never on a link's target: utimensat is told not to follow links, and
// chmod, which would follow them, is skipped for links.
void ApplyTimeAndMode(const std::string& root, const CTreeRow& row) {
  const std::string full = root + "/" + WithoutSlash(row.path);
  const bool link = (row.mode & S_IFMT) == S_IFLNK;
  if (row.mtime != 0) {
    const timespec times[2] = {{row.mtime, 0}, {row.mtime, 0}};
    if (::utimensat(AT_FDCWD, full.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
      ADD_FAILURE() << "utimensat " << full << ": " << std::strerror(errno);
    }
  }
  if (!link && (row.mode & 07777) != 0 && ::chmod(full.c_str(), row.mode & 07777) != 0) {
    ADD_FAILURE() << "chmod " << full << ": " << std::strerror(errno);
  }
}

// Counts the slashes after trailing ones are removed, so "a/" is 0, "a/b/" is 1 and "a/b/c.txt" is
// 2.
int Depth(const CTreeRow& row) {
  const std::string rel = WithoutSlash(row.path);
  return static_cast<int>(std::count(rel.begin(), rel.end(), '/'));
}

// Appends a folder's entries to rows and calls itself for subfolders, each level keeping its own
// directory open meanwhile. rel is empty for the root, which gets no row of its own.
void ReadFolder(const std::string& root, const std::string& rel, bool withFolderTimes,
                std::vector<CTreeRow>& rows) {
  const std::string folder = rel.empty() ? root : root + "/" + rel;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;  // unreadable: the folder's own row says what it is
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    const std::string childRel = rel.empty() ? name : rel + "/" + name;
    const std::string full = root + "/" + childRel;
    struct stat st {};
    // lstat describes a link itself, so a link to a folder is recorded as a link and never
    // entered. Entries that cannot be examined are left out.
    if (::lstat(full.c_str(), &st) != 0) continue;
    CTreeRow row;
    row.mode = st.st_mode & (S_IFMT | 07777);
    row.mtime = st.st_mtime;
    if (S_ISDIR(st.st_mode)) {
      row.path = childRel + "/";
      // Zero makes DiffRows skip the time comparison for this row.
      if (!withFolderTimes) row.mtime = 0;
      rows.push_back(row);
      ReadFolder(root, childRel, withFolderTimes, rows);
      continue;
    }
    row.path = childRel;
    if (S_ISLNK(st.st_mode)) {
      // readlink adds no NUL and returns the byte count, so the buffer is cut to that count; a
      // failure leaves an empty target.
      std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
      const ssize_t n = ::readlink(full.c_str(), target.data(), target.size());
      target.resize(n < 0 ? 0 : static_cast<size_t>(n));
      row.contents = target;
    } else if (S_ISREG(st.st_mode)) {
      // Only regular files are opened. Opening a FIFO for reading would wait for a writer and hang
      // the test.
      row.contents = ReadFileBytes(full);
    }
    rows.push_back(row);
  }
  ::closedir(dir);
}

std::string Describe(const CTreeRow& row) {
  char mode[16];
  std::snprintf(mode, sizeof mode, "%o", row.mode);
  return row.path + " (mode " + mode + ", mtime " + std::to_string(row.mtime) + ")";
}

}  // namespace

void BuildTree(const std::string& root, const std::vector<CTreeRow>& given) {
  // Every mode is set explicitly, so the tree does not depend on the umask.
  const std::vector<CTreeRow> rows = NormalizeRows(given);
  for (const CTreeRow& row : rows) MakeEntry(root, row);
  // The pointers refer to elements of rows, which must stay unchanged until the last loop ends.
  // Depths 2, 1, 0 give the order "a/b/c", "a/b/", "a/".
  std::vector<const CTreeRow*> order;
  for (const CTreeRow& row : rows) order.push_back(&row);
  std::stable_sort(order.begin(), order.end(),
                   [](const CTreeRow* a, const CTreeRow* b) { return Depth(*a) > Depth(*b); });
  for (const CTreeRow* row : order) ApplyTimeAndMode(root, *row);
}

std::vector<CTreeRow> ReadTree(const std::string& root, bool withFolderTimes) {
  std::vector<CTreeRow> rows;
  ReadFolder(root, "", withFolderTimes, rows);
  // readdir promises no order, so sorting makes the result repeatable.
  std::sort(rows.begin(), rows.end(),
            [](const CTreeRow& a, const CTreeRow& b) { return a.path < b.path; });
  return rows;
}

// A row "a/b.txt" with mode 0 becomes S_IFREG | 0644 and brings along a row "a/" with S_IFDIR |
// 0755. When a path is given twice, the later row wins.
std::vector<CTreeRow> NormalizeRows(const std::vector<CTreeRow>& rows) {
  std::map<std::string, CTreeRow> byPath;
  for (const CTreeRow& given : rows) {
    CTreeRow row = given;
    const bool folder = IsFolderRow(row);
    if ((row.mode & S_IFMT) == 0) row.mode |= folder ? S_IFDIR : S_IFREG;
    if ((row.mode & 07777) == 0 && (row.mode & S_IFMT) != S_IFLNK) row.mode |= folder ? 0755 : 0644;
    // Links get fixed permission bits, so whatever bits a table gives them cannot show up as a
    // difference.
    if ((row.mode & S_IFMT) == S_IFLNK) row.mode = S_IFLNK | 0777;
    row.path = WithoutSlash(row.path) + (folder ? "/" : "");
    byPath[row.path] = row;
  }
  std::vector<CTreeRow> parents;
  for (const auto& [path, row] : byPath) {
    const std::string rel = WithoutSlash(path);
    for (size_t pos = rel.find('/'); pos != std::string::npos; pos = rel.find('/', pos + 1)) {
      const std::string parent = rel.substr(0, pos) + "/";
      if (!byPath.count(parent)) parents.push_back(CTreeRow{parent, "", 0, S_IFDIR | 0755});
    }
  }
  // emplace keeps an existing row, so "a/b" and "a/c" both asking for "a/" still leave one.
  for (const CTreeRow& row : parents) byPath.emplace(row.path, row);
  std::vector<CTreeRow> out;
  for (auto& [path, row] : byPath) out.push_back(row);
  return out;
}

std::string DiffRows(const std::vector<CTreeRow>& givenA, const std::vector<CTreeRow>& givenB,
                     bool compareTimes) {
  const std::vector<CTreeRow> a = NormalizeRows(givenA);
  const std::vector<CTreeRow> b = NormalizeRows(givenB);
  // Both maps point into a and b, which must outlive them. A file "x" and a folder "x/" have
  // different keys, so they show as one line for each side and not as a mode difference.
  std::map<std::string, const CTreeRow*> left;
  std::map<std::string, const CTreeRow*> right;
  for (const CTreeRow& row : a) left[row.path] = &row;
  for (const CTreeRow& row : b) right[row.path] = &row;
  std::string out;
  for (const auto& [path, row] : left) {
    const auto it = right.find(path);
    if (it == right.end()) {
      out += "only in a: " + Describe(*row) + "\n";
      continue;
    }
    const CTreeRow& other = *it->second;
    if (row->mode != other.mode) out += "mode differs: " + Describe(*row) + " / " + Describe(other) + "\n";
    if (row->contents != other.contents) out += "contents differ: " + path + "\n";
    if (compareTimes && row->mtime != 0 && other.mtime != 0 && row->mtime != other.mtime) {
      out += "time differs: " + Describe(*row) + " / " + Describe(other) + "\n";
    }
  }
  for (const auto& [path, row] : right) {
    if (!left.count(path)) out += "only in b: " + Describe(*row) + "\n";
  }
  return out;
}

// ReadTree is called with folder times off, so only the times of other entries can differ here.
std::string DiffTrees(const std::string& rootA, const std::string& rootB, bool compareTimes) {
  return DiffRows(ReadTree(rootA), ReadTree(rootB), compareTimes);
}

}  // namespace ostrivane::test
