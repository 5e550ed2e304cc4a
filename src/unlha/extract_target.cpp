#include "unlha/extract_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "platform/file_io.h"
#include "unlha/process_umask.h"

namespace ostrivane::unlha {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string JoinParts(const std::vector<std::string>& parts, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) path += (i ? "/" : "") + parts[i];
  return path;
}

timespec ToTimespec(const CFileTime& time) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(time.m_nSec);
  ts.tv_nsec = static_cast<long>(time.m_nNsec);
  return ts;
}

// Makes a folder and its missing parents, following links: this is the folder the
// caller named, not a name from the archive.
bool MakeFolders(const std::string& folder) {
  std::string path;
  size_t at = 0;
  while (at != std::string::npos) {
    const size_t slash = folder.find('/', at + 1);
    path = folder.substr(0, slash);
    if (!path.empty() && mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    at = slash;
  }
  return true;
}

}  // namespace

bool SplitEntryPath(const std::string& path, std::vector<std::string>& parts) {
  parts.clear();
  if (path.empty() || path[0] == '/') return false;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(at, slash - at);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    at = slash + 1;
  }
  return !parts.empty();
}

CExtractTarget::~CExtractTarget() {
  ForgetCachedParent();
  if (m_nRoot >= 0) close(m_nRoot);
}

void CExtractTarget::ForgetCachedParent() {
  if (m_nCachedFd >= 0 && m_nCachedFd != m_nRoot) close(m_nCachedFd);
  m_nCachedFd = -1;
  m_arrCachedParts.clear();
}

bool CExtractTarget::Open(const std::string& folder, CArchiverError& error) {
  m_strRoot = folder.empty() ? "." : folder;
  if (!MakeFolders(m_strRoot))
    return error.SetSystem(UNLHA_ERROR_WRITE, "cannot make the folder " + m_strRoot, errno);
  m_nRoot = open(m_strRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_nRoot < 0) return error.SetSystem(UNLHA_ERROR_WRITE, "cannot open the folder " + m_strRoot, errno);
  m_bRestoreOwner = geteuid() == 0;
  m_nOwnUid = geteuid();
  m_nOwnGid = getegid();
  m_nUmask = ProcessUmask();
  return true;
}

bool CExtractTarget::OpenFolder(const std::vector<std::string>& parts, size_t count, bool create, int& fd,
                                CArchiverError& error) {
  fd = m_nRoot;
  for (size_t i = 0; i < count; ++i) {
    int next = openat(fd, parts[i].c_str(), kFolderFlags);
    if (next < 0 && errno == ENOENT && create) {
      if (mkdirat(fd, parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
        const int failure = errno;
        if (fd != m_nRoot) close(fd);
        return error.SetSystem(UNLHA_ERROR_WRITE, "cannot make the folder " + JoinParts(parts, i + 1), failure);
      }
      next = openat(fd, parts[i].c_str(), kFolderFlags);
    }
    const int failure = errno;
    if (fd != m_nRoot) close(fd);
    if (next < 0) {
      const bool unsafe = failure == ELOOP || failure == ENOTDIR;
      return error.SetSystem(unsafe ? UNLHA_ERROR_UNSAFE_PATH : UNLHA_ERROR_WRITE,
                             (unsafe ? "a path through a link or a file: " : "cannot open the folder ") +
                                 JoinParts(parts, i + 1),
                             failure);
    }
    fd = next;
  }
  return true;
}

bool CExtractTarget::OpenParent(const std::vector<std::string>& parts, int& fd, CArchiverError& error) {
  const std::vector<std::string> folder(parts.begin(), parts.end() - 1);
  if (m_nCachedFd >= 0 && folder == m_arrCachedParts) {
    fd = m_nCachedFd;
    return true;
  }
  ForgetCachedParent();
  if (!OpenFolder(parts, parts.size() - 1, true, fd, error)) return false;
  m_nCachedFd = fd;
  m_arrCachedParts = folder;
  return true;
}

bool CExtractTarget::RefuseFolder(int parent, const std::string& name, const std::string& path,
                                  CArchiverError& error) {
  struct stat st {};
  if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
    return error.Set(UNLHA_ERROR_WRITE, "a folder is in the way of " + path);
  return true;
}

std::string CExtractTarget::TemporaryName() {
  return ".osvlha-" + std::to_string(getpid()) + "-" + std::to_string(++m_nTemporary);
}

// Makes an entry through make (which creates the name it is given, failing with EEXIST
// when something has it): under its own name when that is free, else under a temporary
// name beside it, into made. What has the name stays until PlaceOver puts the complete
// entry there, so a failure part way (a full disk, damaged data) never costs it.
bool CExtractTarget::MakeBeside(int parent, const std::string& name, const std::string& path,
                                const std::function<bool(const std::string&)>& make, std::string& made,
                                CArchiverError& error) {
  made = name;
  if (make(made)) return true;
  if (errno != EEXIST) return false;
  if (!RefuseFolder(parent, name, path, error)) return false;
  do {
    made = TemporaryName();
    if (make(made)) return true;
  } while (errno == EEXIST);
  return false;
}

// Puts the entry made under a temporary name in place of what has its name (a link
// included, which is replaced, never followed; never a folder).
bool CExtractTarget::PlaceOver(int parent, const std::string& made, const std::string& name, const std::string& path,
                               CArchiverError& error) {
  if (made == name || renameat(parent, made.c_str(), parent, name.c_str()) == 0) return true;
  const int failure = errno;
  unlinkat(parent, made.c_str(), 0);
  if (failure == EISDIR || failure == ENOTEMPTY || failure == EEXIST)
    return error.Set(UNLHA_ERROR_WRITE, "a folder is in the way of " + path);
  return error.SetSystem(UNLHA_ERROR_WRITE, "cannot replace " + path, failure);
}

// Creates the file under a name of its own (see MakeBeside). It is made with its final
// permission bits when the umask leaves them as they are, which saves a call for each
// of many small files.
int CExtractTarget::CreateFile(int parent, const std::string& name, const std::string& path, uint32_t mode,
                               std::string& made, CArchiverError& error) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = -1;
  const auto open = [&](const std::string& candidate) {
    fd = openat(parent, candidate.c_str(), kFlags, mode);
    return fd >= 0;
  };
  if (MakeBeside(parent, name, path, open, made, error)) return fd;
  if (!error.Failed()) error.SetSystem(UNLHA_ERROR_WRITE, "cannot create " + path, errno);
  return -1;
}

bool CExtractTarget::WriteFile(int parent, const std::string& name, const std::string& path,
                               const CEntryMeta& meta, CArchiveReader& reader, CArchiverError& error) {
  const uint32_t mode = meta.m_nMode ? (meta.m_nMode & 07777) : 0644;
  const bool modeSurvivesUmask = mode <= 0777 && (mode & m_nUmask) == 0;
  std::string made;
  const int fd = CreateFile(parent, name, path, modeSurvivesUmask ? mode : 0600, made, error);
  if (fd < 0) return false;
  const bool written = reader.ReadData(
      [&](const uint8_t* data, size_t size) {
        int failure = 0;
        return WriteFully(fd, std::string_view(reinterpret_cast<const char*>(data), size), &failure) ||
               error.SetSystem(UNLHA_ERROR_WRITE, "cannot write " + path, failure);
      },
      error);
  if (written) {
    // An owner the system refuses leaves the file with ours; a changed owner clears
    // set-id bits, so the mode comes after it.
    const bool chown = m_bRestoreOwner && meta.m_bHasOwner && (meta.m_nUid != m_nOwnUid || meta.m_nGid != m_nOwnGid);
    if (chown && fchown(fd, meta.m_nUid, meta.m_nGid) != 0) {
      // Kept with our own owner: the contents matter more than who owns them.
    }
    if (chown || !modeSurvivesUmask) fchmod(fd, mode);
    const timespec times[2] = {ToTimespec(meta.m_accessTime), ToTimespec(meta.m_writeTime)};
    futimens(fd, times);
  }
  close(fd);
  // A file whose data failed its check is not left behind looking complete.
  if (!written) {
    unlinkat(parent, made.c_str(), 0);
    return false;
  }
  return PlaceOver(parent, made, name, path, error);
}

bool CExtractTarget::MakeLink(int parent, const std::string& name, const std::string& path,
                              const CEntryMeta& meta, CArchiverError& error) {
  std::string made;
  const auto link = [&](const std::string& candidate) {
    return symlinkat(meta.m_strLinkTarget.c_str(), parent, candidate.c_str()) == 0;
  };
  if (!MakeBeside(parent, name, path, link, made, error)) {
    if (!error.Failed()) error.SetSystem(UNLHA_ERROR_WRITE, "cannot make the link " + path, errno);
    return false;
  }
  if (m_bRestoreOwner && meta.m_bHasOwner) fchownat(parent, made.c_str(), meta.m_nUid, meta.m_nGid, AT_SYMLINK_NOFOLLOW);
  const timespec times[2] = {ToTimespec(meta.m_accessTime), ToTimespec(meta.m_writeTime)};
  utimensat(parent, made.c_str(), times, AT_SYMLINK_NOFOLLOW);
  return PlaceOver(parent, made, name, path, error);
}

bool CExtractTarget::Extract(const std::string& path, const CEntryMeta& meta, CArchiveReader& reader,
                             CArchiverError& error) {
  std::vector<std::string> parts;
  if (!SplitEntryPath(path, parts)) return error.Set(UNLHA_ERROR_UNSAFE_PATH, "a name that leaves the folder: " + path);
  if (meta.m_kind == EEntryKind::kFolder) {
    int fd = -1;
    if (!OpenFolder(parts, parts.size(), true, fd, error)) return false;
    if (fd != m_nRoot) close(fd);
    m_arrFolders.push_back({parts, meta});
    return true;
  }
  int parent = -1;
  if (!OpenParent(parts, parent, error)) return false;
  // A link never replaces a folder (PlaceOver cannot), so the folder handle kept
  // for the next entry stays the folder it was.
  if (meta.m_kind == EEntryKind::kLink) return MakeLink(parent, parts.back(), path, meta, error);
  return WriteFile(parent, parts.back(), path, meta, reader, error);
}

bool CExtractTarget::Finish(CArchiverError& error) {
  ForgetCachedParent();
  std::stable_sort(m_arrFolders.begin(), m_arrFolders.end(),
                   [](const CFolderMeta& a, const CFolderMeta& b) { return a.parts.size() > b.parts.size(); });
  for (const CFolderMeta& folder : m_arrFolders) {
    int fd = -1;
    if (!OpenFolder(folder.parts, folder.parts.size(), false, fd, error)) return false;
    const CEntryMeta& meta = folder.meta;
    if (m_bRestoreOwner && meta.m_bHasOwner) fchown(fd, meta.m_nUid, meta.m_nGid);
    if (meta.m_nMode) fchmod(fd, meta.m_nMode & 07777);
    const timespec times[2] = {ToTimespec(meta.m_accessTime), ToTimespec(meta.m_writeTime)};
    futimens(fd, times);
    if (fd != m_nRoot) close(fd);
  }
  m_arrFolders.clear();
  return true;
}

}  // namespace ostrivane::unlha
