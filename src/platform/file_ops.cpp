/*
 * Makes, deletes, renames, opens and examines entries of the file system. Calls that may fail for
 * a passing reason go through RetryFor with a small lambda that makes one try and hands back its
 * errno. Most functions return true for success and pass the errno out through a pointer, while
 * the open functions return an EOpenResult and set the errno for kFailed. The opens build on each
 * other: OpenTried makes the tries, OpenRetryWithFlags wraps the descriptor in a CFileHandle, and
 * OpenForReading and OpenRetry add the rules for reading and writing. Whole trees are removed by
 * RemoveEntryAt and RemoveEntriesOf calling each other on open folders.
 */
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
  // The length counts the dot, so at most 31 bytes may follow it. "a.txt" gives ".txt", while
  // ".profile" gives nothing because its dot is at 0.
  const bool hasExt = dot != std::string_view::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes;
  return hasExt ? name.substr(dot) : std::string_view();
}

// True when prefix is root itself or a folder above it. With root "/srv/a/b" the prefix "/srv/a"
// passes, but for root "/srv/ab" it does not, because the byte after the match is "b" and not "/".
// An empty root accepts nothing.
bool IsWithin(std::string_view prefix, std::string_view root) {
  if (root.empty()) return false;
  if (prefix == "/" || prefix == root) return true;
  return root.size() > prefix.size() && root.compare(0, prefix.size(), prefix) == 0 &&
         root[prefix.size()] == '/';
}

// One component of CreateFolderPath: true when it is (now) a folder.
bool MakeFolderStep(const std::string& prefix, bool trusted, int* error) {
  struct stat st{};
  // On the way to the trusted root a link to a folder is accepted, since stat follows it. Below
  // the root lstat sees the link itself, which is no folder, so the step ends with ENOTDIR.
  const int found = trusted ? ::stat(prefix.c_str(), &st) : ::lstat(prefix.c_str(), &st);
  if (found == 0) return S_ISDIR(st.st_mode) || FailWith(error, ENOTDIR);
  if (errno != ENOENT) return FailWith(error, errno);
  if (::mkdir(prefix.c_str(), 0777) == 0) return true;
  // The lstat below may overwrite errno, and the caller needs the error of mkdir.
  const int saved = errno;
  // Someone else may have made it in the meantime.
  if (saved == EEXIST && ::lstat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  return FailWith(error, saved);
}

// Removes name, looked up in the open folder dirFd, with everything below it. device is the file
// system of the enclosing folder and is compared only when top is false. An entry that is already
// gone counts as removed.
bool RemoveEntryAt(int dirFd, const char* name, dev_t device, bool top, int* error);

// Empties the folder open as fd, entry by entry.
bool RemoveEntriesOf(int fd, dev_t device, int* error) {
  // On success the stream takes over fd and closedir closes it; after a failure fd is still ours
  // to close.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int saved = errno;
    ::close(fd);
    return FailWith(error, saved);
  }
  bool emptied = true;
  for (;;) {
    // readdir returns null both at the end and on an error. Clearing errno first tells them apart:
    // it is still 0 at the end, which ResultOf turns into success.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      emptied = ResultOf(errno, error);
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    emptied = RemoveEntryAt(::dirfd(dir), entry->d_name, device, false, error);
    // The first failure ends the work; entries removed before it stay removed.
    if (!emptied) break;
  }
  ::closedir(dir);
  return emptied;
}

bool RemoveEntryAt(int dirFd, const char* name, dev_t device, bool top, int* error) {
  struct stat st{};
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT || FailWith(error, errno);
  // A link is unlinked like a file, so its target is left alone.
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dirFd, name, 0) == 0 || FailWith(error, errno);
  // A mount point below the tree belongs to another file system: never empty it.
  if (!top && st.st_dev != device) return FailWith(error, EBUSY);
  ::fchmodat(dirFd, name, (st.st_mode | S_IRWXU) & 07777, AT_SYMLINK_NOFOLLOW);
  // Listing and emptying the folder need the owner bits added just before. O_DIRECTORY and
  // O_NOFOLLOW make the open fail if the entry was swapped for a file or a link since fstatat
  // looked at it.
  const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return FailWith(error, errno);
  // The folder must be empty before AT_REMOVEDIR can work, and its own device becomes the one its
  // entries are compared with.
  if (!RemoveEntriesOf(fd, st.st_dev, error)) return false;
  return ::unlinkat(dirFd, name, AT_REMOVEDIR) == 0 || FailWith(error, errno);
}

}  // namespace

// Tells errors that another try would not cure from those that may pass. EBUSY and EACCES, for
// example, are not listed and so count as passing.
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

// stat follows links, so a parent that is a link to a folder counts as a folder.
bool ParentIsFolder(const std::string& path) {
  CSplitPath split;
  if (split.Split(path).empty()) return false;
  struct stat st{};
  return ::stat(split.m_strParent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileFailureDescription(int error) {
  char buffer[256];
  // The GNU strerror_r returns the address of the text, which need not be buffer, so the returned
  // pointer is the one to use.
  const char* message = strerror_r(error, buffer, sizeof buffer);
  return FailureDescription(CFileFailure(message ? message : ""));
}

// A link is kNotFolder even when it leads to a folder. Any failure of lstat gives kNothing, not
// just a missing entry.
EPathKind PathKind(const std::string& path) {
  struct stat st{};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return EPathKind::kNothing;
  return S_ISDIR(st.st_mode) ? EPathKind::kFolder : EPathKind::kNotFolder;
}

bool CreateFolderPath(const std::string& path, std::string_view trustedRoot, int* error) {
  const std::string full = FullPathName(path);
  const std::string root = trustedRoot.empty() ? std::string() : FullPathName(trustedRoot);
  if (full.empty()) return FailWith(error, ENOENT);
  // Every "/" after the root one ends a component that must be a folder.
  for (size_t pos = FindChar(full, '/', 1);; pos = FindChar(full, '/', pos + 1)) {
    // For "/a/b" the loop first checks or makes "/a", then finds no further "/" and handles the
    // whole path. Folders made before a failing step are left in place.
    const std::string prefix = pos == std::string::npos ? full : full.substr(0, pos);
    if (!prefix.empty() && !MakeFolderStep(prefix, IsWithin(prefix, root), error)) return false;
    if (pos == std::string::npos) return true;
  }
}

bool DeleteRetry(const std::string& path, IClock& clock, int* error) {
  return RetryFor(
      clock, kRetryStepMs, kRetryLimitMs,
      [&](int& failure) { return ::unlink(path.c_str()) == 0 || FailWith(&failure, errno); }, error);
}

// rmdir takes only an empty folder; RemoveTreeSilently is the call that empties one.
bool RemoveFolderRetry(const std::string& path, IClock& clock, int* error) {
  return RetryFor(
      clock, kRetryStepMs, kRetryLimitMs,
      [&](int& failure) { return ::rmdir(path.c_str()) == 0 || FailWith(&failure, errno); }, error);
}

bool DeletePathEntry(const std::string& path, std::string& error, IClock& clock) {
  error.clear();
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) {
    error = FileFailureDescription(errno);
    return false;
  }
  const bool folder = S_ISDIR(st.st_mode);
  const mode_t old = st.st_mode & 07777;
  // Adds the owner's write bit for a file (0444 becomes 0644) and full owner access for a folder
  // (0550 becomes 0750).
  const mode_t wanted = old | (folder ? S_IRWXU : S_IWUSR);
  // A link's own bits mean nothing and its target is not ours to change. A failed change
  // is not fatal: the parent folder's permissions decide the deletion.
  const bool changed = !S_ISLNK(st.st_mode) && wanted != old &&
                       ::fchmodat(AT_FDCWD, path.c_str(), wanted, AT_SYMLINK_NOFOLLOW) == 0;
  int failure = 0;
  const bool done = folder ? RemoveFolderRetry(path, clock, &failure) : DeleteRetry(path, clock, &failure);
  if (done) return true;
  // The entry survived, so it gets its former bits back, but only if they were changed here.
  if (changed) ::fchmodat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW);
  error = SystemErrorText(failure);
  return false;
}

bool RenameNoReplace(const std::string& existing, const std::string& newPath, int* error) {
  if (::renameat2(AT_FDCWD, existing.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  const int refused = errno;
  if (refused != EINVAL && refused != ENOSYS && refused != ENOTSUP) return FailWith(error, refused);
  // The file system does not know the flag: look first, then rename.
  struct stat st{};
  if (::lstat(newPath.c_str(), &st) == 0) return FailWith(error, EEXIST);
  // Only ENOENT shows that the new name is free; after any other error the rename is not tried.
  if (errno != ENOENT) return FailWith(error, errno);
  return ::rename(existing.c_str(), newPath.c_str()) == 0 || FailWith(error, errno);
}

// Swaps the two names in one step, so neither is missing at any moment. Both must exist and lie on
// the same file system.
bool ExchangePaths(const std::string& a, const std::string& b, int* error) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 || FailWith(error, errno);
}

// Lets a caller tell an exchange that the system or file system does not offer from one that
// failed for another reason.
bool ExchangeUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Moves by renaming alone: a taken newPath gives EEXIST and one on another file system EXDEV, both
// of which IsLastingError lists as lasting.
bool MoveRetry(const std::string& existing, const std::string& newPath, std::string& error, IClock& clock) {
  error.clear();
  int failure = 0;
  const bool moved = RetryFor(
      clock, kRetryStepMs, kRetryLimitMs, [&](int& code) { return RenameNoReplace(existing, newPath, &code); },
      &failure);
  if (!moved) error = SystemErrorText(failure);
  return moved;
}

bool RemoveTreeSilently(const std::string& path, int* error) {
  // The device 0 is a filler that is not compared, because top is true; the folder's own device is
  // used from there down.
  return RemoveEntryAt(AT_FDCWD, path.c_str(), 0, true, error);
}

CFileHandle& CFileHandle::operator=(CFileHandle&& other) noexcept {
  // Without this check a move onto itself would close the descriptor before Release could hand it
  // over.
  if (this != &other) {
    Close();
    m_fd = other.Release();
  }
  return *this;
}

bool CFileHandle::Write(std::string_view bytes, int* error) const {
  return m_fd >= 0 ? WriteFully(m_fd, bytes, error) : FailWith(error, EBADF);
}

// Passes ownership to the caller, who must close the descriptor; this handle counts as closed
// afterwards.
int CFileHandle::Release() {
  const int fd = m_fd;
  m_fd = -1;
  return fd;
}

bool CFileHandle::CloseWritten(int* error) {
  if (m_fd < 0) return true;
  // The result matters for written files, since some file systems, network ones among them, report
  // a failed write only at close. The handle is cleared whatever the result, so the descriptor is
  // not closed twice.
  const int result = ::close(m_fd);
  m_fd = -1;
  // After EINTR the descriptor is gone on Linux; only a real failure counts.
  return result == 0 || errno == EINTR || FailWith(error, errno);
}

namespace {

// Opened non-blocking only so that a FIFO cannot hang the open.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// Opens path (mode: the bits a created file gets), tried again every 200 ms until more
// than timeoutMs have passed; fd set when opened. The folder is looked at only when an
// open fails: a missing folder ends the tries at once.
EOpenResult OpenTried(const std::string& path, int flags, mode_t mode, uint32_t timeoutMs, IClock& clock, int& fd,
                      int* failure) {
  bool looked = false;
  bool noFolder = false;
  int error = 0;
  const bool opened = RetryFor(
      clock, kOpenStepMs, timeoutMs,
      [&](int& code) {
        // O_NOFOLLOW makes a link as the last component fail with ELOOP. Opening a FIFO for
        // writing without a reader fails with ENXIO instead of waiting.
        fd = ::open(path.c_str(), flags, mode);
        if (fd >= 0) return true;
        code = errno;
        if (!looked) {
          looked = true;
          noFolder = !ParentIsFolder(path);
        }
        // Replaces whatever error open gave with one that IsLastingError lists as lasting.
        if (noFolder) code = ENOENT;
        return false;
      },
      &error);
  if (opened) return EOpenResult::kOpened;
  // This test must come before the one for ENOENT, because a missing folder was given that same
  // code. Both results leave failure unset.
  if (noFolder) return EOpenResult::kNoFolder;
  if (error == ENOENT) return EOpenResult::kNoFile;
  FailWith(failure, error);
  return EOpenResult::kFailed;
}

}  // namespace

// Closes file first, so after a failed open it holds nothing. F_SETFL replaces the status flags as
// a whole, which is why O_APPEND is passed again there; otherwise appending would be lost along
// with O_NONBLOCK.
EOpenResult OpenRetryWithFlags(CFileHandle& file, const std::string& path, int flags, mode_t mode,
                               uint32_t timeoutMs, IClock& clock, int* failure) {
  file.Close();
  int fd = -1;
  const EOpenResult result = OpenTried(path, kOpenFlags | flags, mode, timeoutMs, clock, fd, failure);
  if (result != EOpenResult::kOpened) return result;
  // Reads and writes block: the non-blocking flag goes once the open is done.
  ::fcntl(fd, F_SETFL, flags & O_APPEND);
  file = CFileHandle(fd);
  return EOpenResult::kOpened;
}

EOpenResult OpenForReading(CFileHandle& file, const std::string& path, uint32_t timeoutMs, IClock& clock,
                           int* failure, struct stat& st) {
  const EOpenResult result = OpenRetryWithFlags(file, path, O_RDONLY, 0, timeoutMs, clock, failure);
  if (result != EOpenResult::kOpened) return result;
  // The status comes from the open descriptor, so it describes the entry that was really opened.
  // FIFOs and devices still come back as kOpened, and a caller that wants regular files must check
  // st.
  if (::fstat(file.Fd(), &st) != 0) {
    FailWith(failure, errno);
    file.Close();
    return EOpenResult::kFailed;
  }
  // A folder opens for reading as well, but it is no file to read.
  if (S_ISDIR(st.st_mode)) {
    file.Close();
    return EOpenResult::kNoFile;
  }
  return EOpenResult::kOpened;
}

EOpenResult OpenRetry(CFileHandle& file, const std::string& path, EOpenMode mode, uint32_t timeoutMs,
                      IClock& clock, int* failure) {
  if (mode == EOpenMode::kRead) {
    struct stat st{};
    return OpenForReading(file, path, timeoutMs, clock, failure, st);
  }
  const bool append = mode == EOpenMode::kAppend;
  // Every mode other than kRead and kAppend cuts an existing file to length at the open. A new
  // file gets 0666 less the umask.
  const int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
  const EOpenResult result = OpenRetryWithFlags(file, path, flags, 0666, timeoutMs, clock, failure);
  // A file that is created cannot be missing: its folder is (or went meanwhile).
  return result == EOpenResult::kNoFile ? EOpenResult::kNoFolder : result;
}

bool UniqueNumberedPath(const std::string& folder, std::string_view pattern, std::string& result) {
  const size_t mark = pattern.find("%d");
  // For the pattern "log%d.txt" this tries log0.txt, log1.txt and so on up to 9999998. Without
  // "%d" one name is tried. Nothing is created, and on false result holds the last name tried.
  for (int n = 0; n < 9999999; ++n) {
    std::string name(pattern);
    if (mark != std::string_view::npos) name.replace(mark, 2, std::to_string(n));
    result = JoinPath(folder, name);
    if (PathKind(result) == EPathKind::kNothing) return true;
    if (mark == std::string_view::npos) break;
  }
  return false;
}

std::string NameWithin(std::string_view before, std::string_view name, std::string_view inserted,
                       size_t maxBytes) {
  const std::string_view ext = ExtensionOf(name);
  std::string stem(name.substr(0, name.size() - ext.size()));
  const size_t fixed = before.size() + inserted.size() + ext.size();
  // Only the stem is cut. With before "B0#@_", name "report.txt", nothing inserted and maxBytes
  // 12, fixed is 5 + 4 = 9, which leaves 3 bytes and gives "B0#@_rep.txt". When fixed alone
  // reaches maxBytes the stem is dropped, and the result can still be longer than the limit.
  CutToBytes(stem, maxBytes > fixed ? maxBytes - fixed : 0);
  std::string result(before);
  result += stem;
  result += inserted;
  result += ext;
  return result;
}

std::string NumberedName(std::string_view name, int number, const char* before, const char* after,
                         size_t maxBytes) {
  // The number goes in front of the extension: "a.txt" with 2, " (" and ")" becomes "a (2).txt".
  return NameWithin("", name, before + std::to_string(number) + after, maxBytes);
}

timespec TimespecToSet(uint64_t fileTime) {
  // UTIME_OMIT tells utimensat to leave that time as it is, so an unknown time does not become a
  // date in 1601.
  if (fileTime == 0) return timespec{0, UTIME_OMIT};
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  UnixFromFileTime(fileTime, seconds, nanoseconds);
  return timespec{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};
}

bool SetEntryTimes(const std::string& path, uint64_t writeTime, uint64_t accessTime, int* error) {
  // utimensat expects the access time first, the reverse of this function's parameters.
  const timespec times[2] = {TimespecToSet(accessTime), TimespecToSet(writeTime)};
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 || FailWith(error, errno);
}

// Gives the absolute path with its links resolved. The whole path must exist; on failure resolved
// is left unchanged.
bool ResolvedPath(const std::string& path, std::string& resolved) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return false;
  resolved = buffer;
  return true;
}

bool IsFolderEmpty(const std::string& folder, IClock& clock, bool followLink,
                   const std::function<bool(const CDirEntry&)>& ignored) {
  CDirReader reader;
  // A folder that cannot be opened counts as empty, so true does not prove that it was read.
  if (!reader.Open(folder, clock, kListTotalMs, kListStepMs, nullptr, followLink)) return true;
  CDirEntry entry;
  while (reader.Next(entry)) {
    // One entry that is not ignored settles the answer; without an ignored function the first
    // entry does.
    if (!ignored || !ignored(entry)) return false;
  }
  return true;
}

// Errors that mean the file system or the user's rights do not allow a change. SetPermissionBits
// treats them as success.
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

// Device and inode together identify an entry, so two hard links to one file compare equal. For a
// link this is the identity of the link itself.
bool IdentityOfPath(const std::string& path, CFileIdentity& identity) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return false;
  identity = CFileIdentity{st.st_dev, st.st_ino};
  return true;
}

// Asks the open descriptor, so the answer still holds after the path was renamed or replaced.
bool IdentityOfFile(const CFileHandle& file, CFileIdentity& identity) {
  struct stat st{};
  if (!file.IsOpen() || ::fstat(file.Fd(), &st) != 0) return false;
  identity = CFileIdentity{st.st_dev, st.st_ino};
  return true;
}

bool ExamineEntry(const std::string& path, EEntryKind& kind, CFileIdentity& identity, int* error) {
  struct stat st{};
  // An empty path never reaches lstat, so errno would be left over from an earlier call; ENOENT is
  // given instead.
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return FailWith(error, path.empty() ? ENOENT : errno);
  kind = KindOf(st.st_mode);
  identity = CFileIdentity{st.st_dev, st.st_ino};
  return true;
}

bool SetPermissionBits(const std::string& path, uint32_t mode, int* error) {
  int failure = ::fchmodat(AT_FDCWD, path.c_str(), mode & 07777, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  if (failure == ENOTSUP || failure == EOPNOTSUPP) {
    // A link (whose bits mean nothing), or a C library that cannot change bits without
    // following: look first, then change.
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return FailWith(error, errno);
    if (S_ISLNK(st.st_mode)) return FailWith(error, ELOOP);
    failure = ::chmod(path.c_str(), mode & 07777) == 0 ? 0 : errno;
  }
  // A refusal such as EPERM returns true and leaves error unset, so true does not mean that the
  // bits were changed.
  return IsRefusal(failure) || ResultOf(failure, error);
}

bool GrantOwnerAccess(const std::string& folder, int* error) {
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0) return FailWith(error, errno);
  if (!S_ISDIR(st.st_mode)) return FailWith(error, ENOTDIR);
  const mode_t old = st.st_mode & 07777;
  const mode_t wanted = old | S_IRWXU;
  // Without a change to make, chmod is not called, so a folder of another owner that already has
  // the bits passes. Otherwise 0555 becomes 0755, and unlike in SetPermissionBits a refusal is
  // reported.
  if (wanted == old) return true;
  return ::fchmodat(AT_FDCWD, folder.c_str(), wanted, AT_SYMLINK_NOFOLLOW) == 0 || FailWith(error, errno);
}

bool StatEntry(const std::string& path, CDirEntry& entry, int* error) {
  struct stat st{};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return FailWith(error, path.empty() ? ENOENT : errno);
  entry.name = LastComponent(FullPathName(path));  // "." names the current folder
  entry.kind = KindOf(st.st_mode);
  // For a link this is the length of its text, not the size of its target.
  entry.size = static_cast<uint64_t>(st.st_size);
  entry.mode = st.st_mode & 07777;
  entry.writeTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  entry.accessTime = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  entry.createTime = 0;  // not kept by every file system, and never set on a copy
  return true;
}

}  // namespace ostrivane
