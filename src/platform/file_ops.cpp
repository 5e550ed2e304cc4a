#include "platform/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "core/str_format.h"
#include "core/text.h"
#include "core/try_err.h"
#include "platform/dir_reader.h"
#include "platform/file_attributes.h"
#include "platform/local_time.h"
#include "platform/split_path.h"
#include "platform/system_error.h"

extern char** environ;

namespace ostrivane {
namespace {

constexpr size_t kMaxExtensionBytes = 32;
constexpr size_t kNameBytes = 255;  // the longest name a Linux file system takes

// The extension of a name: what follows the last "." that is not the first character,
// when it is at most kMaxExtensionBytes long; empty otherwise.
std::string_view ExtensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  const bool hasExt = dot != std::string_view::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes;
  return hasExt ? name.substr(dot) : std::string_view();
}

// before + the base of name + inserted + its extension, the base cut (never inside a
// character) so that the whole stays within maxBytes.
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

void ReapInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::exception&) {
    // No thread to spare: the child stays a zombie until the program ends.
  }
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
constexpr int kNoFolder = -1;  // OpenTried: the folder that should hold the path is not there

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

// Reads and writes block: the non-blocking flag goes once the open is done. keep holds
// the status flags that stay (O_APPEND).
void MakeBlocking(int fd, int keep) { ::fcntl(fd, F_SETFL, keep); }

// OpenRetry for reading, with the status of what was opened in st.
int OpenForReading(CFileHandle& file, const std::string& path, uint32_t timeoutMs, IClock& clock,
                   int* failure, struct stat& st) {
  file.Close();
  int fd = -1;
  const int error = OpenTried(path, kOpenFlags | O_RDONLY, 0, timeoutMs, clock, fd);
  if (error == kNoFolder) return -1;
  if (error == ENOENT) return -2;
  int code = error;
  CFileHandle opened(fd);
  if (code == 0 && ::fstat(fd, &st) != 0) code = errno;
  if (code != 0) {
    if (failure) *failure = code;
    return -3;
  }
  // A folder opens for reading as well, but it is no file to read.
  if (S_ISDIR(st.st_mode)) return -2;
  MakeBlocking(fd, 0);
  file = std::move(opened);
  return 0;
}

}  // namespace

int OpenRetry(CFileHandle& file, const std::string& path, EOpenMode mode, uint32_t timeoutMs,
              IClock& clock, int* failure) {
  if (mode == EOpenMode::kRead) {
    struct stat st{};
    return OpenForReading(file, path, timeoutMs, clock, failure, st);
  }
  file.Close();
  const bool append = mode == EOpenMode::kAppend;
  const int flags = kOpenFlags | O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
  int fd = -1;
  const int error = OpenTried(path, flags, 0666, timeoutMs, clock, fd);
  if (error == kNoFolder || error == ENOENT) return -1;
  if (error != 0) {
    if (failure) *failure = error;
    return -3;
  }
  MakeBlocking(fd, append ? O_APPEND : 0);
  file = CFileHandle(fd);
  return 0;
}

bool CCopyBuffers::Allocate(size_t size, IMessageHost* host) {
  m_pWork.reset();
  m_nWork = 0;
  m_pWork.reset(new (std::nothrow) char[size]);
  if (!m_pWork) {
    if (host) host->ShowMessage("memory alloc error", EMsgIcon::kNone, EMsgButtons::kOk);
    return false;
  }
  m_nWork = size;
  return true;
}

bool CCopyBuffers::AllocateVerify(size_t size, IMessageHost* host) {
  m_pVerify.reset();
  m_nVerify = 0;
  m_pVerify.reset(new (std::nothrow) char[size]);
  if (!m_pVerify) {
    if (host) host->ShowMessage("memory alloc error", EMsgIcon::kNone, EMsgButtons::kOk);
    return false;
  }
  m_nVerify = size;
  return true;
}

void CCopyBuffers::Release() {
  m_pWork.reset();
  m_nWork = 0;
  m_pVerify.reset();
  m_nVerify = 0;
}

namespace {

constexpr int kBackupNumbers = 1000;  // B0#@_ to B999#@_

// The aside name with number n.
std::string BackupCandidate(const std::string& folder, const std::string& name, int n) {
  const std::string prefix = StrPrintf("B%d#@_", n);
  if (prefix.size() + name.size() <= kNameBytes) {
    std::string candidate;
    candidate.reserve(folder.size() + 1 + prefix.size() + name.size());
    candidate += folder;
    candidate += '/';
    candidate += prefix;
    candidate += name;
    return candidate;
  }
  return folder + "/" + NameWithin(prefix, name, "", kNameBytes);
}

}  // namespace

std::string BackupName(const std::string& folder, const std::string& name) {
  std::string candidate;
  for (int n = 0; n < kBackupNumbers; ++n) {
    candidate = BackupCandidate(folder, name, n);
    if (PathKind(candidate) == 0) break;
  }
  return candidate;
}

int CreateBackupFile(const std::string& folder, const std::string& name, std::string& result,
                     CFileHandle& file) {
  file.Close();
  // The exclusive creation is the look: a name that is taken (a file, a folder, even a
  // dangling link) fails with EEXIST and the next number is tried.
  int failure = EEXIST;
  for (int n = 0; n < kBackupNumbers && failure == EEXIST; ++n) {
    result = BackupCandidate(folder, name, n);
    const int fd = ::open(result.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    failure = fd >= 0 ? 0 : errno;
    if (fd >= 0) file = CFileHandle(fd);
  }
  return failure;
}

bool UniqueNumberedPath(const std::string& folder, std::string_view pattern, std::string& result) {
  const size_t mark = pattern.find("%d");
  for (int n = 0; n < 9999999; ++n) {
    std::string name(pattern);
    if (mark != std::string_view::npos) name.replace(mark, 2, std::to_string(n));
    result = folder + "/" + name;
    if (PathKind(result) == 0) return true;
    if (mark == std::string_view::npos) break;
  }
  return false;
}

std::string NumberedName(std::string_view name, int number, const char* before, const char* after,
                         size_t maxBytes) {
  return NameWithin("", name, before + std::to_string(number) + after, maxBytes);
}

int IsFolderEmpty(const std::string& folder, IClock& clock) {
  CDirReader reader;
  if (!reader.Open(folder, clock, kListTotalMs, kListStepMs)) return 1;
  CDirEntry entry;
  return reader.Next(entry) ? 0 : 1;
}

int RunCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own session (a stop key in our terminal does not reach it), every signal
  // unblocked and the ones we may ignore back to their defaults.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int result = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    errno = result;
    return 0;
  }
  ReapInBackground(pid);
  return 1;
}

int ShellOpen(const std::string& path) { return RunCommandLine("xdg-open", {path}); }

// The single-file building blocks: the guarded open of a copy's destination, the data
// copy with the source's times and permission bits, and the read-back verification.

namespace {

// The file system will not do this (not the owner, no such feature): the copy stands.
bool IsRefusal(int error) {
  return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP || error == EINVAL;
}

// Why an existing entry may not become a copy's destination.
int RefusalOf(mode_t mode) {
  if (S_ISLNK(mode)) return ELOOP;
  if (S_ISDIR(mode)) return EISDIR;
  return ENOTSUP;
}

EEntryKind KindOf(mode_t mode) {
  return S_ISREG(mode)   ? EEntryKind::kFile
         : S_ISDIR(mode) ? EEntryKind::kFolder
         : S_ISLNK(mode) ? EEntryKind::kLink
                         : EEntryKind::kOther;
}

std::string OpenFailureText(const std::string& path, int failure) {
  return StrPrintf(kOpenFailedFormat, path.c_str()) + "\n" + FileFailureDescription(failure);
}

std::string TimeStampFailureText(const std::string& path, int failure) {
  return StrPrintf("ﾀｲﾑｽﾀﾝﾌﾟを設定出来ない\n%s", path.c_str()) + "\n" + FileFailureDescription(failure);
}

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// copy_file_range cannot serve these files (another file system on an old kernel, a file
// system without the call): the work buffer takes over.
bool KernelCopyUnavailable(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF || error == EPERM;
}

// Moves everything from in (at its offset) to out in blocks of the work buffer's size;
// 0 or the errno. size is what in held when it was opened: up to there the kernel
// copies where it can; the rest goes through the work buffer, whose first read then
// normally just proves the end. So a source that grew meanwhile is copied whole, and a
// file whose size the kernel does not know (proc, sysfs: 0) is read to its end.
int CopyContents(int in, int out, uint64_t size, CCopyBuffers& buffers) {
  const size_t block = buffers.WorkSize();
  uint64_t done = 0;
  while (done < size) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(block, size - done));
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, wanted, 0);
    if (n > 0) {
      done += static_cast<uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && !KernelCopyUnavailable(errno)) return errno;
    break;  // shrunk since the open (0), or the kernel cannot copy these files
  }
  for (;;) {
    const ssize_t got = ::read(in, buffers.Work(), block);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    const int written = WriteAll(out, buffers.Work(), static_cast<size_t>(got));
    if (written != 0) return written;
  }
}

// A given file time as a timespec; the source's own time when they agree at 100 ns, so
// that its nanoseconds survive.
timespec TimeToSet(uint64_t fileTime, const timespec& own) {
  if (fileTime == 0) return timespec{0, UTIME_OMIT};
  if (fileTime == FileTimeFromUnix(own.tv_sec, own.tv_nsec)) return own;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  UnixFromFileTime(fileTime, seconds, nanoseconds);
  return timespec{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};
}

// Only root can give a copy the source's owner. The program never changes its user
// while it runs, so one look serves every file.
bool RunningAsRoot() {
  static const bool root = ::geteuid() == 0;
  return root;
}

// Owner (as root) and permission bits of the source; 0 or an errno that is not a refusal.
int ApplyOwnerAndMode(int out, const struct stat& source) {
  if (RunningAsRoot() && ::fchown(out, source.st_uid, source.st_gid) != 0 && !IsRefusal(errno)) {
    return errno;
  }
  // After the owner: a change of owner clears the set-id bits.
  if (::fchmod(out, source.st_mode & 07777) != 0 && !IsRefusal(errno)) return errno;
  return 0;
}

int ApplyTimes(int out, const CCopyTimes& times, const struct stat& source) {
  if (times.m_ftWrite == 0) return 0;
  const timespec both[2] = {TimeToSet(times.m_ftAccess, source.st_atim),
                            TimeToSet(times.m_ftWrite, source.st_mtim)};
  if (::futimens(out, both) != 0 && !IsRefusal(errno)) return errno;
  return 0;
}

// The last component of path, as CSplitPath gives it; the plain path of a copy (a
// folder, "/", a name) needs no full form for that.
std::string LastNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string_view last = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (!last.empty() && last != "." && last != "..") return std::string(last);
  CSplitPath split;
  split.Split(path);
  return split.m_strLast;
}

void FillStatus(CSourceStatus& status, const struct stat& st, const std::string& path) {
  status.m_nSize = static_cast<uint64_t>(st.st_size);
  status.m_nMode = st.st_mode & 07777;
  status.m_nAttr = AttributeCode(LastNameOf(path), st.st_mode);
  status.m_ftWrite = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  status.m_ftAccess = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  status.m_nUid = st.st_uid;
  status.m_nGid = st.st_gid;
}

}  // namespace

int CCopySource::Open(const std::string& path, std::string& error, IClock& clock) {
  error.clear();
  int failure = 0;
  const int opened = OpenForReading(m_file, path, kCopyOpenTimeoutMs, clock, &failure, m_st);
  if (opened != 0 && opened != -3) return ENOENT;
  if (opened == 0 && !S_ISREG(m_st.st_mode)) failure = RefusalOf(m_st.st_mode);
  if (failure != 0) {
    m_file.Close();
    error = OpenFailureText(path, failure);
    return failure;
  }
  FillStatus(m_status, m_st, path);
  return 0;
}

int CopyOpenFile(CCopySource& source, CFileHandle& out, const std::string& destination, const CCopyTimes& times,
                 std::string& error, CCopyBuffers& buffers) {
  error.clear();
  const struct stat& st = source.Stat();
  int failure = buffers.WorkSize() == 0 ? ENOMEM : 0;
  if (failure == 0) failure = CopyContents(source.Fd(), out.Fd(), static_cast<uint64_t>(st.st_size), buffers);
  if (failure == 0) failure = ApplyOwnerAndMode(out.Fd(), st);
  if (failure != 0) {
    error = FileFailureDescription(failure);
    return failure;
  }
  // Times last: nothing after this may touch the file's contents.
  failure = ApplyTimes(out.Fd(), times, st);
  if (failure != 0) {
    error = TimeStampFailureText(destination, failure);
    return failure;
  }
  // A network file system may report a failed write only at the close.
  failure = out.Close();
  if (failure != 0) error = FileFailureDescription(failure);
  return failure;
}

namespace {

size_t ReadFull(int fd, char* buffer, size_t size) {  // throw CFileFailure
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CFileFailure(FileFailureDescription(errno));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void OpenForVerify(CFileHandle& file, const std::string& path, IClock& clock) {  // throw CTryErr
  int failure = 0;
  const int opened = OpenRetry(file, path, EOpenMode::kRead, kCopyOpenTimeoutMs, clock, &failure);
  if (opened == 0) return;
  CTryErr err(StrPrintf(kOpenFailedFormat, path.c_str()), opened == -3 ? 1 : 0);
  // The catcher appends the system's error text of errno.
  if (opened == -3) errno = failure;
  throw err;
}

// The text a symbolic link holds; 0 or the errno.
int ReadLinkText(const std::string& path, std::string& text) {
  // A link's size may be 0 (proc) or out of date: grow until the text fits.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) < buffer.size()) {
      text.assign(buffer.data(), static_cast<size_t>(n));
      return 0;
    }
    if (buffer.size() >= (1u << 20)) return ENAMETOOLONG;
    buffer.resize(buffer.size() * 2);
  }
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

int OpenCopyDestination(CFileHandle& file, const std::string& path, const CFileIdentity& source,
                        uint32_t timeoutMs, IClock& clock, int* failure) {
  file.Close();
  auto refuse = [failure](int error) {
    if (failure) *failure = error;
    return -3;
  };
  // A FIFO or a device is never opened: the open alone may block or act on a device.
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refuse(RefusalOf(st.st_mode));
  int fd = -1;
  const int error = OpenTried(path, kOpenFlags | O_WRONLY | O_CREAT, 0600, timeoutMs, clock, fd);
  if (error == kNoFolder || error == ENOENT) return -1;
  if (error != 0) return refuse(error);
  CFileHandle opened(fd);
  // The entry may have changed since the lstat: judge what was really opened.
  if (::fstat(fd, &st) != 0) return refuse(errno);
  if (!S_ISREG(st.st_mode)) return refuse(RefusalOf(st.st_mode));
  if (SameIdentity(CFileIdentity{st.st_dev, st.st_ino}, source)) return refuse(EBUSY);
  MakeBlocking(fd, 0);
  // Only a file with contents is cut: on ext4, cutting even an empty file marks it to
  // be flushed to the disk at its close, which would cost a new copy dearly.
  if (st.st_size != 0 && ::ftruncate(fd, 0) != 0) return refuse(errno);
  file = std::move(opened);
  return 0;
}

int CopyFileData(const std::string& source, const std::string& destination, CSourceStatus& status,
                 const CCopyTimes& times, std::string& error, CCopyBuffers& buffers, IClock& clock) {
  error.clear();
  int failure = buffers.WorkSize() == 0 ? ENOMEM : 0;
  if (failure != 0) error = FileFailureDescription(failure);
  CCopySource in;
  if (failure == 0) failure = in.Open(source, error, clock);
  if (failure != 0) {
    errno = failure;
    return 0;
  }
  status = in.Status();

  CFileHandle out;
  const int opened = OpenCopyDestination(out, destination, in.Identity(), kCopyOpenTimeoutMs, clock, &failure);
  if (opened == -3) error = OpenFailureText(destination, failure);
  if (opened != 0) {
    errno = opened == -3 ? failure : ENOENT;
    return 0;
  }
  failure = CopyOpenFile(in, out, destination, times, error, buffers);
  if (failure == 0) return 1;
  // Never leave a partial file under the destination's name.
  out.Close();
  std::string deleteError;
  if (!DeletePathEntry(destination, deleteError, clock) && error.empty()) error = deleteError;
  errno = failure;
  return 0;
}

int CopyLink(const std::string& source, const std::string& destination, const CCopyTimes& times,
             std::string& error) {
  error.clear();
  struct stat st{};
  std::string text;
  int failure = ::lstat(source.c_str(), &st) != 0 ? errno : 0;
  if (failure == 0) failure = S_ISLNK(st.st_mode) ? ReadLinkText(source, text) : EINVAL;
  if (failure != 0) {
    error = OpenFailureText(source, failure);
    errno = failure;
    return 0;
  }
  if (::symlink(text.c_str(), destination.c_str()) != 0) {
    failure = errno;
    error = OpenFailureText(destination, failure);
    errno = failure;
    return 0;
  }
  if (RunningAsRoot() && ::lchown(destination.c_str(), st.st_uid, st.st_gid) != 0 && !IsRefusal(errno)) {
    failure = errno;
    error = FileFailureDescription(failure);
  }
  const CCopyTimes own{0, FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec),
                       FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec)};
  const CCopyTimes& given = times.m_ftWrite != 0 ? times : own;
  const timespec both[2] = {TimeToSet(given.m_ftAccess, st.st_atim), TimeToSet(given.m_ftWrite, st.st_mtim)};
  if (failure == 0 && ::utimensat(AT_FDCWD, destination.c_str(), both, AT_SYMLINK_NOFOLLOW) != 0 &&
      !IsRefusal(errno)) {
    failure = errno;
    error = TimeStampFailureText(destination, failure);
  }
  if (failure == 0) return 1;
  ::unlink(destination.c_str());
  errno = failure;
  return 0;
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
  entry.name = LastNameOf(path);
  entry.kind = KindOf(st.st_mode);
  entry.size = static_cast<uint64_t>(st.st_size);
  entry.mode = st.st_mode & 07777;
  entry.writeTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  entry.accessTime = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  entry.createTime = 0;  // not kept by every file system, and never set on a copy
  return true;
}

int VerifyCopy(const std::string& source, const std::string& destination, CCopyBuffers& buffers,
               IClock& clock) {
  CFileHandle m;
  CFileHandle n;
  OpenForVerify(m, source, clock);
  OpenForVerify(n, destination, clock);
  const size_t block = std::min(buffers.WorkSize(), buffers.VerifySize());
  if (block == 0) throw CFileFailure(FileFailureDescription(ENOMEM));
  const char* sizeFormat = "ｺﾋﾟｰ元ｻｲｽﾞとｺﾋﾟｰ先ｻｲｽﾞに相違があります\nｺﾋﾟｰは失敗している可能性があります\n%s";
  for (;;) {
    const size_t got = ReadFull(m.Fd(), buffers.Work(), block);
    if (got == 0) {
      // A destination longer than its source is no copy of it either.
      if (ReadFull(n.Fd(), buffers.Verify(), 1) != 0) throw CTryErr(StrPrintf(sizeFormat, source.c_str()), 0);
      return 1;
    }
    if (ReadFull(n.Fd(), buffers.Verify(), got) < got) {
      throw CTryErr(StrPrintf(sizeFormat, source.c_str()), 0);
    }
    if (std::memcmp(buffers.Work(), buffers.Verify(), got) != 0) {
      throw CTryErr(StrPrintf("ｺﾋﾟｰ元とｺﾋﾟｰ先のﾌｧｲﾙ内容に相違があります\n"
                              "ｺﾋﾟｰは失敗している可能性があります\n%s",
                              source.c_str()),
                    0);
    }
  }
}

}  // namespace ostrivane
