#include "platform/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "core/lexical_path.h"
#include "core/text.h"
#include "core/try_err.h"
#include "platform/dir_reader.h"
#include "platform/file_io.h"
#include "platform/local_time.h"
#include "platform/split_path.h"
#include "platform/system_error.h"

namespace ostrivane {
namespace {

constexpr size_t kMaxExtensionBytes = 32;

// The extension of a name: what follows the last "." that is not the first character,
// when it is at most kMaxExtensionBytes long; empty otherwise.
std::string_view ExtensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  const bool hasExt = dot != std::string_view::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes;
  return hasExt ? name.substr(dot) : std::string_view();
}

bool IsWithin(std::string_view prefix, std::string_view root) {
  if (root.empty()) return false;
  if (prefix == "/" || prefix == root) return true;
  return root.size() > prefix.size() && root.compare(0, prefix.size(), prefix) == 0 &&
         root[prefix.size()] == '/';
}

// One component of CreateFolderPath: 0 when it is (now) a folder, else the errno.
int MakeFolderStep(const std::string& prefix, bool trusted) {
  struct stat st{};
  const int found = trusted ? ::stat(prefix.c_str(), &st) : ::lstat(prefix.c_str(), &st);
  if (found == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  if (::mkdir(prefix.c_str(), 0777) == 0) return 0;
  const int saved = errno;
  // Someone else may have made it in the meantime.
  if (saved == EEXIST && ::lstat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return saved;
}

int RemoveEntryAt(int dirFd, const char* name, dev_t device, bool top);

// Empties the folder open as fd, entry by entry.
int RemoveEntriesOf(int fd, dev_t device) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int saved = errno;
    ::close(fd);
    return saved;
  }
  int result = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      result = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    result = RemoveEntryAt(::dirfd(dir), entry->d_name, device, false);
    if (result != 0) break;
  }
  ::closedir(dir);
  return result;
}

int RemoveEntryAt(int dirFd, const char* name, dev_t device, bool top) {
  struct stat st{};
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dirFd, name, 0) == 0 ? 0 : errno;
  // A mount point below the tree belongs to another file system: never empty it.
  if (!top && st.st_dev != device) return EBUSY;
  ::fchmodat(dirFd, name, (st.st_mode | S_IRWXU) & 07777, AT_SYMLINK_NOFOLLOW);
  const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  const int emptied = RemoveEntriesOf(fd, st.st_dev);
  if (emptied != 0) return emptied;
  return ::unlinkat(dirFd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

bool IsLastingError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EISDIR:
    case EEXIST:
    case EXDEV:
    case EINVAL:
    case EROFS:
    case ENXIO:
    case ENODEV:
    case EOVERFLOW:
      return true;
    default:
      // ENOTEMPTY included: a network file system keeps a deleted but still open file
      // as a hidden entry for a moment, so a folder may well be empty on the next try.
      return false;
  }
}

bool ParentIsFolder(const std::string& path) {
  CSplitPath split;
  if (split.Split(path).empty()) return false;
  struct stat st{};
  return ::stat(split.m_strParent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileFailureDescription(int error) {
  char buffer[256];
  const char* message = strerror_r(error, buffer, sizeof buffer);
  return FailureDescription(CFileFailure(message ? message : ""));
}

int PathKind(const std::string& path) {
  struct stat st{};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 2 : 1;
}

int CreateFolderPath(const std::string& path, std::string_view trustedRoot, int* error) {
  const std::string full = FullPathName(path);
  const std::string root = trustedRoot.empty() ? std::string() : FullPathName(trustedRoot);
  int failure = full.empty() ? ENOENT : 0;
  // Every "/" after the root one ends a component that must be a folder.
  for (size_t pos = FindChar(full, '/', 1); failure == 0; pos = FindChar(full, '/', pos + 1)) {
    const std::string prefix = pos == std::string::npos ? full : full.substr(0, pos);
    if (!prefix.empty()) failure = MakeFolderStep(prefix, IsWithin(prefix, root));
    if (pos == std::string::npos) break;
  }
  if (failure == 0) return 1;
  if (error) *error = failure;
  return 0;
}

int DeleteRetry(const std::string& path, IClock& clock, int* error) {
  const int failure = RetryFor(clock, kRetryStepMs, kRetryLimitMs,
                               [&] { return ::unlink(path.c_str()) == 0 ? 0 : errno; });
  if (failure == 0) return 1;
  if (error) *error = failure;
  return 0;
}

int RemoveFolderRetry(const std::string& path, IClock& clock, int* error) {
  const int failure = RetryFor(clock, kRetryStepMs, kRetryLimitMs,
                               [&] { return ::rmdir(path.c_str()) == 0 ? 0 : errno; });
  if (failure == 0) return 1;
  if (error) *error = failure;
  return 0;
}

int DeletePathEntry(const std::string& path, std::string& error, IClock& clock) {
  error.clear();
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) {
    error = FileFailureDescription(errno);
    return 0;
  }
  const bool folder = S_ISDIR(st.st_mode);
  const mode_t old = st.st_mode & 07777;
  const mode_t wanted = old | (folder ? S_IRWXU : S_IWUSR);
  // A link's own bits mean nothing and its target is not ours to change. A failed change
  // is not fatal: the parent folder's permissions decide the deletion.
  const bool changed = !S_ISLNK(st.st_mode) && wanted != old &&
                       ::fchmodat(AT_FDCWD, path.c_str(), wanted, AT_SYMLINK_NOFOLLOW) == 0;
  int failure = 0;
  const int done = folder ? RemoveFolderRetry(path, clock, &failure) : DeleteRetry(path, clock, &failure);
  if (done) return 1;
  if (changed) ::fchmodat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW);
  error = SystemErrorText(failure);
  return 0;
}

int RenameNoReplace(const std::string& existing, const std::string& newPath) {
  if (::renameat2(AT_FDCWD, existing.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  const int refused = errno;
  if (refused != EINVAL && refused != ENOSYS && refused != ENOTSUP) return refused;
  // The file system does not know the flag: look first, then rename.
  struct stat st{};
  if (::lstat(newPath.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::rename(existing.c_str(), newPath.c_str()) == 0 ? 0 : errno;
}

int ExchangePaths(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

bool ExchangeUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

int MoveRetry(const std::string& existing, const std::string& newPath, std::string& error,
              IClock& clock) {
  error.clear();
  const int failure = RetryFor(clock, kRetryStepMs, kRetryLimitMs,
                               [&] { return RenameNoReplace(existing, newPath); });
  if (failure == 0) return 1;
  error = SystemErrorText(failure);
  errno = failure;
  return 0;
}

int RemoveTreeSilently(const std::string& path, int* error) {
  const int failure = RemoveEntryAt(AT_FDCWD, path.c_str(), 0, true);
  if (failure == 0) return 1;
  if (error) *error = failure;
  return 0;
}

CFileHandle& CFileHandle::operator=(CFileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = other.Release();
  }
  return *this;
}

int CFileHandle::Write(std::string_view bytes) const { return m_fd >= 0 ? WriteFully(m_fd, bytes) : EBADF; }

int CFileHandle::Release() {
  const int fd = m_fd;
  m_fd = -1;
  return fd;
}

int CFileHandle::Close() {
  if (m_fd < 0) return 0;
  const int result = ::close(m_fd);
  m_fd = -1;
  // After EINTR the descriptor is gone on Linux; only a real failure counts.
  return result == 0 || errno == EINTR ? 0 : errno;
}

namespace {

// Opened non-blocking only so that a FIFO cannot hang the open.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
constexpr int kNoFolder = -1;  // the folder that should hold the path is not there

// Opens path (mode: the bits a created file gets), tried again every 200 ms until more
// than timeoutMs have passed; 0 with fd set, kNoFolder, or the errno. The folder is
// looked at only when an open fails: a missing folder ends the tries at once.
int OpenTried(const std::string& path, int flags, mode_t mode, uint32_t timeoutMs, IClock& clock, int& fd) {
  bool looked = false;
  bool noFolder = false;
  const int error = RetryFor(clock, kOpenStepMs, timeoutMs, [&] {
    fd = ::open(path.c_str(), flags, mode);
    if (fd >= 0) return 0;
    const int failure = errno;
    if (!looked) {
      looked = true;
      noFolder = !ParentIsFolder(path);
    }
    return noFolder ? ENOENT : failure;
  });
  return noFolder ? kNoFolder : error;
}

}  // namespace

int OpenRetryWithFlags(CFileHandle& file, const std::string& path, int flags, mode_t mode, uint32_t timeoutMs,
                       IClock& clock) {
  file.Close();
  int fd = -1;
  const int error = OpenTried(path, kOpenFlags | flags, mode, timeoutMs, clock, fd);
  if (error != 0) return error;
  // Reads and writes block: the non-blocking flag goes once the open is done.
  ::fcntl(fd, F_SETFL, flags & O_APPEND);
  file = CFileHandle(fd);
  return 0;
}

int OpenForReading(CFileHandle& file, const std::string& path, uint32_t timeoutMs, IClock& clock,
                   int* failure, struct stat& st) {
  int code = OpenRetryWithFlags(file, path, O_RDONLY, 0, timeoutMs, clock);
  if (code == kNoFolder) return -1;
  if (code == ENOENT) return -2;
  if (code == 0 && ::fstat(file.Fd(), &st) != 0) code = errno;
  if (code != 0) {
    file.Close();
    if (failure) *failure = code;
    return -3;
  }
  // A folder opens for reading as well, but it is no file to read.
  if (S_ISDIR(st.st_mode)) {
    file.Close();
    return -2;
  }
  return 0;
}

int OpenRetry(CFileHandle& file, const std::string& path, EOpenMode mode, uint32_t timeoutMs,
              IClock& clock, int* failure) {
  if (mode == EOpenMode::kRead) {
    struct stat st{};
    return OpenForReading(file, path, timeoutMs, clock, failure, st);
  }
  const bool append = mode == EOpenMode::kAppend;
  const int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
  const int error = OpenRetryWithFlags(file, path, flags, 0666, timeoutMs, clock);
  if (error == kNoFolder || error == ENOENT) return -1;
  if (error != 0) {
    if (failure) *failure = error;
    return -3;
  }
  return 0;
}

bool UniqueNumberedPath(const std::string& folder, std::string_view pattern, std::string& result) {
  const size_t mark = pattern.find("%d");
  for (int n = 0; n < 9999999; ++n) {
    std::string name(pattern);
    if (mark != std::string_view::npos) name.replace(mark, 2, std::to_string(n));
    result = JoinPath(folder, name);
    if (PathKind(result) == 0) return true;
    if (mark == std::string_view::npos) break;
  }
  return false;
}

std::string NameWithin(std::string_view before, std::string_view name, std::string_view inserted,
                       size_t maxBytes) {
  const std::string_view ext = ExtensionOf(name);
  std::string stem(name.substr(0, name.size() - ext.size()));
  const size_t fixed = before.size() + inserted.size() + ext.size();
  CutToBytes(stem, maxBytes > fixed ? maxBytes - fixed : 0);
  std::string result(before);
  result += stem;
  result += inserted;
  result += ext;
  return result;
}

std::string NumberedName(std::string_view name, int number, const char* before, const char* after,
                         size_t maxBytes) {
  return NameWithin("", name, before + std::to_string(number) + after, maxBytes);
}

timespec TimespecToSet(uint64_t fileTime) {
  if (fileTime == 0) return timespec{0, UTIME_OMIT};
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  UnixFromFileTime(fileTime, seconds, nanoseconds);
  return timespec{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};
}

bool SetEntryTimes(const std::string& path, uint64_t writeTime, uint64_t accessTime) {
  const timespec times[2] = {TimespecToSet(accessTime), TimespecToSet(writeTime)};
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ResolvedPath(const std::string& path, std::string& resolved) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return false;
  resolved = buffer;
  return true;
}

int IsFolderEmpty(const std::string& folder, IClock& clock, bool followLink,
                  const std::function<bool(const CDirEntry&)>& ignored) {
  CDirReader reader;
  if (!reader.Open(folder, clock, kListTotalMs, kListStepMs, nullptr, followLink)) return 1;
  CDirEntry entry;
  while (reader.Next(entry)) {
    if (!ignored || !ignored(entry)) return 0;
  }
  return 1;
}

bool IsRefusal(int error) {
  return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP || error == EINVAL;
}

namespace {

EEntryKind KindOf(mode_t mode) {
  return S_ISREG(mode)   ? EEntryKind::kFile
         : S_ISDIR(mode) ? EEntryKind::kFolder
         : S_ISLNK(mode) ? EEntryKind::kLink
                         : EEntryKind::kOther;
}

}  // namespace

bool IdentityOfPath(const std::string& path, CFileIdentity& identity) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return false;
  identity = CFileIdentity{st.st_dev, st.st_ino};
  return true;
}

bool IdentityOfFile(const CFileHandle& file, CFileIdentity& identity) {
  struct stat st{};
  if (!file.IsOpen() || ::fstat(file.Fd(), &st) != 0) return false;
  identity = CFileIdentity{st.st_dev, st.st_ino};
  return true;
}

bool ExamineEntry(const std::string& path, EEntryKind& kind, CFileIdentity& identity, int* error) {
  struct stat st{};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
    if (error) *error = path.empty() ? ENOENT : errno;
    return false;
  }
  kind = KindOf(st.st_mode);
  identity = CFileIdentity{st.st_dev, st.st_ino};
  return true;
}
int SetPermissionBits(const std::string& path, uint32_t mode) {
  int failure = ::fchmodat(AT_FDCWD, path.c_str(), mode & 07777, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  if (failure == ENOTSUP || failure == EOPNOTSUPP) {
    // A link (whose bits mean nothing), or a C library that cannot change bits without
    // following: look first, then change.
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return errno;
    if (S_ISLNK(st.st_mode)) return ELOOP;
    failure = ::chmod(path.c_str(), mode & 07777) == 0 ? 0 : errno;
  }
  return failure == 0 || IsRefusal(failure) ? 0 : failure;
}

int GrantOwnerAccess(const std::string& folder) {
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  const mode_t old = st.st_mode & 07777;
  const mode_t wanted = old | S_IRWXU;
  if (wanted == old) return 0;
  return ::fchmodat(AT_FDCWD, folder.c_str(), wanted, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

bool StatEntry(const std::string& path, CDirEntry& entry, int* error) {
  struct stat st{};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
    if (error) *error = path.empty() ? ENOENT : errno;
    return false;
  }
  entry.name = LastComponent(FullPathName(path));  // "." names the current folder
  entry.kind = KindOf(st.st_mode);
  entry.size = static_cast<uint64_t>(st.st_size);
  entry.mode = st.st_mode & 07777;
  entry.writeTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  entry.accessTime = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  entry.createTime = 0;  // not kept by every file system, and never set on a copy
  return true;
}

}  // namespace ostrivane
