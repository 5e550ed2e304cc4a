#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/system_error.h"

namespace ostrivane {

bool WriteFully(int fd, std::string_view bytes, int* error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailWith(error, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

namespace {

// Reads fd to its end into bytes and closes it.
bool ReadToEnd(int fd, std::string& bytes, int* error) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int failure = errno;
      ::close(fd);
      return FailWith(error, failure);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// 0 for a regular file, else the error a reader of documents reports for the entry.
int NotRegularError(mode_t mode) {
  if (S_ISREG(mode)) return 0;
  return S_ISDIR(mode) ? EISDIR : EOPNOTSUPP;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, int* error) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FailWith(error, errno);
  return ReadToEnd(fd, bytes, error);
}

bool ReadRegularFile(const std::string& path, std::string& bytes, int* error) {
  bytes.clear();
  // A device is not even opened (opening one may act on it). The check is made again on
  // the open file, which may have been swapped in between; O_NONBLOCK keeps that open
  // from waiting for a writer when it is a FIFO.
  struct stat info{};
  int code = ::stat(path.c_str(), &info) == 0 ? NotRegularError(info.st_mode) : 0;
  const int fd = code == 0 ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
  if (code == 0 && fd < 0) code = errno;
  if (code == 0 && ::fstat(fd, &info) != 0) code = errno;
  if (code == 0) code = NotRegularError(info.st_mode);
  if (code == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) code = errno;
  if (code != 0) {
    if (fd >= 0) ::close(fd);
    return FailWith(error, code);
  }
  bytes.reserve(static_cast<size_t>(info.st_size));
  return ReadToEnd(fd, bytes, error);
}

namespace {

// The file a write through a link replaces; a link whose file is missing is replaced
// itself.
std::string LinkedPath(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

}  // namespace

bool WriteFileAtomically(const std::string& requested, std::string_view bytes, int* error, ELinkAtPath link) {
  const std::string path = link == ELinkAtPath::kFollow ? LinkedPath(requested) : requested;
  std::string pattern = path + ".tmpXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return FailWith(error, errno);
  // Keep the permission bits of the file being replaced; a new file gets 0644.
  struct stat old{};
  ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  int failure = 0;
  if (WriteFully(fd, bytes, &failure) && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(name.data(), path.c_str()) != 0) failure = errno;
  if (failure != 0) ::unlink(name.data());
  return ResultOf(failure, error);
}

CPathStat StatPath(const std::string& path) {
  CPathStat result;
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return result;
  result.exists = true;
  result.isFolder = S_ISDIR(st.st_mode);
  result.isFile = S_ISREG(st.st_mode);
  result.size = static_cast<uint64_t>(st.st_size);
  result.modified = st.st_mtim.tv_sec;
  return result;
}

bool RemoveFile(const std::string& path, int* error) {
  return ::unlink(path.c_str()) == 0 || FailWith(error, errno);
}

bool SetModifiedTime(const std::string& path, std::time_t when, int* error) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 || FailWith(error, errno);
}

CExclusiveAppendFile::~CExclusiveAppendFile() { Close(); }

bool CExclusiveAppendFile::Open(const std::string& path, bool truncate, int* error) {
  Close();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return FailWith(error, errno);
  int failure = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
  if (failure == 0 && truncate && ::ftruncate(fd, 0) != 0) failure = errno;
  if (failure != 0) {
    ::close(fd);
    return FailWith(error, failure);
  }
  m_fd = fd;
  return true;
}

bool CExclusiveAppendFile::Write(std::string_view bytes, int* error) {
  return m_fd >= 0 ? WriteFully(m_fd, bytes, error) : FailWith(error, EBADF);
}

void CExclusiveAppendFile::Close() {
  if (m_fd >= 0) {
    ::close(m_fd);  // also releases the lock
    m_fd = -1;
  }
}

}  // namespace ostrivane
