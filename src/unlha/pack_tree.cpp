/*
 * Walks a folder tree and reports the selected entries to a callback. WalkPackTree opens the base
 * and starts WalkFolder, which lists the names and passes them one by one to VisitEntry; for a
 * folder, that calls WalkFolder again. Entries are reached through the handle of their folder,
 * while the relative path serves for patterns, entry names and messages. The first false, from an
 * error or from the callback, ends the whole walk.
 */
#include "unlha/pack_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "unlha/wildcard.h"

namespace ostrivane::unlha {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

CFileTime TimeOf(const timespec& ts) { return CFileTime{ts.tv_sec, static_cast<uint32_t>(ts.tv_nsec)}; }

class CPackWalk {
 public:
  // Keeps references to its arguments, so they must outlive the walk. No patterns at all counts
  // the same as a pattern that matches every name.
  CPackWalk(const CPackSelection& selection, const FPackVisit& visit, CArchiverError& error)
      : m_selection(selection), m_visit(visit), m_error(error) {
    for (const std::string& pattern : selection.m_arrPatterns) {
      if (IsEveryName(pattern)) m_bEverything = true;
    }
    if (selection.m_arrPatterns.empty()) m_bEverything = true;
  }

  bool WalkFolder(int fd, const std::string& prefix);

 private:
  bool Selected(const std::string& rel) const;
  bool InsideNamedTree(const std::string& rel) const;
  bool LeadsToNamedEntry(const std::string& rel) const;
  bool VisitEntry(int fd, const std::string& prefix, const std::string& name);
  bool ListNames(int fd, const std::string& prefix, std::vector<std::string>& names);

  const CPackSelection& m_selection;
  const FPackVisit& m_visit;
  CArchiverError& m_error;
  bool m_bEverything = false;
};

bool CPackWalk::InsideNamedTree(const std::string& rel) const {
  return NamesPathOrAbove(m_selection.m_arrPatterns, rel);
}

// Lets the walk reach a named entry without recursion: the pattern "docs/a/b.txt" opens "docs" and
// then "docs/a". The added "/" keeps "doc" from matching it.
bool CPackWalk::LeadsToNamedEntry(const std::string& rel) const {
  for (const std::string& pattern : m_selection.m_arrPatterns) {
    if (!HasWildcard(pattern) && StartsWith(pattern, rel + "/")) return true;
  }
  return false;
}

bool CPackWalk::Selected(const std::string& rel) const {
  return m_bEverything || SelectedByPatterns(m_selection.m_arrPatterns, rel);
}

bool CPackWalk::ListNames(int fd, const std::string& prefix, std::vector<std::string>& names) {
  // closedir closes the handle it was given, and VisitEntry still needs fd afterwards, so the
  // listing works on a duplicate.
  const int listFd = dup(fd);
  DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!dir) {
    // fdopendir takes over the handle on success; after a failure it is still ours to close.
    if (listFd >= 0) close(listFd);
    return m_error.SetSystem(UNLHA_ERROR_READ, "cannot read the folder " + prefix, errno);
  }
  // readdir returns null both at the end and on an error, and errno alone tells them apart. It is
  // cleared before each call and saved before closedir can change it.
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  const int failure = errno;
  closedir(dir);
  if (failure != 0) return m_error.SetSystem(UNLHA_ERROR_READ, "cannot read the folder " + prefix, failure);
  std::sort(names.begin(), names.end());
  return true;
}

bool CPackWalk::VisitEntry(int fd, const std::string& prefix, const std::string& name) {
  struct stat st {};
  const std::string rel = prefix + name;
  // Looks at a link itself, not at its target, so a link to a folder is not walked into.
  if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;  // gone since the folder was read
    return m_error.SetSystem(UNLHA_ERROR_READ, "cannot look at " + rel, errno);
  }
  CEntryMeta meta;
  // Without paths the entry gets its bare name, but patterns are still matched against rel.
  meta.m_strPath = m_selection.m_bKeepPaths ? rel : name;
  meta.m_nMode = st.st_mode;
  meta.m_writeTime = TimeOf(st.st_mtim);
  meta.m_accessTime = TimeOf(st.st_atim);
  meta.m_bHasOwner = true;
  meta.m_nUid = st.st_uid;
  meta.m_nGid = st.st_gid;
  if (S_ISDIR(st.st_mode)) {
    meta.m_kind = EEntryKind::kFolder;
    // A folder gets an entry of its own when everything is packed or a pattern names its tree, and
    // then before its contents. Without kept paths it gets none, though it may still be walked.
    if ((m_bEverything || InsideNamedTree(rel)) && m_selection.m_bKeepPaths && !m_visit(meta, fd, name)) return false;
    if (!m_selection.m_bRecurse && !LeadsToNamedEntry(rel) && !InsideNamedTree(rel)) return true;
    // O_NOFOLLOW makes the open fail if the name has become a link since fstatat looked at it.
    const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) return m_error.SetSystem(UNLHA_ERROR_READ, "cannot open the folder " + rel, errno);
    const bool walked = WalkFolder(sub, rel + "/");
    // Closed after the walk below it, so one handle stays open per level of depth.
    close(sub);
    return walked;
  }
  if (!Selected(rel)) return true;
  if (S_ISLNK(st.st_mode)) {
    meta.m_kind = EEntryKind::kLink;
    // readlinkat adds no terminator and returns the length, so the buffer is cut to that: a target
    // "abc" gets 4 bytes, of which 3 remain.
    std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
    const ssize_t n = readlinkat(fd, name.c_str(), target.data(), target.size());
    if (n < 0) return m_error.SetSystem(UNLHA_ERROR_READ, "cannot read the link " + rel, errno);
    target.resize(static_cast<size_t>(n));
    meta.m_strLinkTarget = target;
    return m_visit(meta, fd, name);
  }
  if (!S_ISREG(st.st_mode)) return true;
  meta.m_kind = EEntryKind::kFile;
  return m_visit(meta, fd, name);
}

bool CPackWalk::WalkFolder(int fd, const std::string& prefix) {
  std::vector<std::string> names;
  if (!ListNames(fd, prefix, names)) return false;
  for (const std::string& name : names) {
    if (!VisitEntry(fd, prefix, name)) return false;
  }
  return true;
}

}  // namespace

bool WalkPackTree(const std::string& base, const CPackSelection& selection, const FPackVisit& visit,
                  CArchiverError& error) {
  const std::string folder = base.empty() ? "." : base;
  // The base may itself be a link to a folder: O_NOFOLLOW is left out here, unlike for the folders
  // below.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return error.SetSystem(UNLHA_ERROR_READ, "cannot open the folder to pack " + folder, errno);
  CPackWalk walk(selection, visit, error);
  // The empty prefix makes paths relative to the base, with no leading "/".
  const bool walked = walk.WalkFolder(fd, "");
  close(fd);
  return walked;
}

}  // namespace ostrivane::unlha
