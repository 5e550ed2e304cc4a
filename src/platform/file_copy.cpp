#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "core/try_err.h"
#include "platform/file_attributes.h"
#include "platform/file_io.h"
#include "platform/local_time.h"
#include "platform/split_path.h"
#include "platform/system_error.h"

namespace ostrivane {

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

constexpr size_t kNameBytes = 255;  // the longest name a Linux file system takes
constexpr int kBackupNumbers = 1000;  // B0#@_ to B999#@_

// The aside name with number n.
std::string BackupCandidate(const std::string& folder, const std::string& name, int n) {
  const std::string prefix = StrPrintf("B%d#@_", n);
  if (prefix.size() + name.size() <= kNameBytes) return JoinPath(folder, prefix + name);
  return JoinPath(folder, NameWithin(prefix, name, "", kNameBytes));
}

}  // namespace

std::string BackupName(const std::string& folder, const std::string& name) {
  std::string candidate;
  for (int n = 0; n < kBackupNumbers; ++n) {
    candidate = BackupCandidate(folder, name, n);
    if (PathKind(candidate) == EPathKind::kNothing) break;
  }
  return candidate;
}

bool CreateBackupFile(const std::string& folder, const std::string& name, std::string& result,
                      CFileHandle& file, int* error) {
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
  return ResultOf(failure, error);
}

namespace {

// Why an existing entry may not become a copy's destination.
int RefusalOf(mode_t mode) {
  if (S_ISLNK(mode)) return ELOOP;
  if (S_ISDIR(mode)) return EISDIR;
  return ENOTSUP;
}

std::string OpenFailureText(const std::string& path, int failure) {
  return StrPrintf(kOpenFailedFormat, path.c_str()) + "\n" + FileFailureDescription(failure);
}

std::string TimeStampFailureText(const std::string& path, int failure) {
  return StrPrintf("ﾀｲﾑｽﾀﾝﾌﾟを設定出来ない\n%s", path.c_str()) + "\n" + FileFailureDescription(failure);
}

// copy_file_range cannot serve these files (another file system on an old kernel, a file
// system without the call): the work buffer takes over.
bool KernelCopyUnavailable(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF || error == EPERM;
}

// The next stretch of data of in at or after pos, clipped at size; false when only a
// hole is left up to there. A file system that cannot tell its holes gives it all as
// data.
bool NextDataExtent(int in, uint64_t pos, uint64_t size, uint64_t& data, uint64_t& hole) {
  const off_t found = ::lseek(in, static_cast<off_t>(pos), SEEK_DATA);
  if (found < 0 && errno == ENXIO) return false;
  data = found < 0 ? pos : static_cast<uint64_t>(found);
  if (data >= size) return false;
  const off_t end = found < 0 ? -1 : ::lseek(in, found, SEEK_HOLE);
  hole = end < 0 ? size : std::min(static_cast<uint64_t>(end), size);
  return true;
}

// One data copy from in to out: the work buffer, whether the kernel still copies for
// it, and who is told how far it has come.
struct CDataCopy {
  int in;
  int out;
  CCopyBuffers& buffers;
  ICopyProgress* progress;
  bool kernel = true;
};

// Copies the bytes of in from `from` up to `to` to the same place in out, in blocks of
// the work buffer's size: inside the kernel while it can (kernel is cleared for the
// rest of the file once it cannot), else through the work buffer. end is where the
// copy stopped, short of `to` when in has shrunk since it was opened.
bool CopyRange(CDataCopy& copy, uint64_t from, uint64_t to, uint64_t& end, int* error) {
  end = from;
  if (::lseek(copy.in, static_cast<off_t>(from), SEEK_SET) < 0 ||
      ::lseek(copy.out, static_cast<off_t>(from), SEEK_SET) < 0) {
    return FailWith(error, errno);
  }
  while (end < to) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(copy.buffers.WorkSize(), to - end));
    if (copy.kernel) {
      const ssize_t n = ::copy_file_range(copy.in, nullptr, copy.out, nullptr, wanted, 0);
      if (n > 0) end += static_cast<uint64_t>(n);
      if (n > 0 && copy.progress) copy.progress->Copied(end);
      if (n > 0 || (n < 0 && errno == EINTR)) continue;
      if (n < 0 && !KernelCopyUnavailable(errno)) return FailWith(error, errno);
      // Shrunk, or files the kernel cannot copy (some give 0): the buffer tells which.
      copy.kernel = false;
      continue;
    }
    const ssize_t got = ::read(copy.in, copy.buffers.Work(), wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FailWith(error, errno);
    if (got == 0) return true;  // the source has shrunk since it was opened
    if (!WriteFully(copy.out, std::string_view(copy.buffers.Work(), static_cast<size_t>(got)), error)) return false;
    end += static_cast<uint64_t>(got);
    if (copy.progress) copy.progress->Copied(end);
  }
  return true;
}

// Moves everything from in to out. size is what in held when it was
// opened: up to there only its stretches of data are copied and its holes stay holes in
// out (a sparse disk image stays as small as it was); what follows goes through the
// work buffer, whose first read then normally just proves the end. So a source that
// grew meanwhile is copied whole, and a file whose size the kernel does not know (proc,
// sysfs: 0) is read to its end.
bool CopyContents(CDataCopy& copy, uint64_t size, int* error) {
  uint64_t pos = 0;
  uint64_t data = 0;
  uint64_t hole = 0;
  while (pos < size && NextDataExtent(copy.in, pos, size, data, hole)) {
    if (!CopyRange(copy, data, hole, pos, error)) return false;
    if (pos < hole) return true;  // shrunk: out ends where in now ends
  }
  if (pos < size) {
    // A hole up to the end (unless in has shrunk into it): out gets the same length.
    struct stat st{};
    if (::fstat(copy.in, &st) != 0) return FailWith(error, errno);
    const uint64_t length = std::min(size, static_cast<uint64_t>(st.st_size));
    if (length > pos && ::ftruncate(copy.out, static_cast<off_t>(length)) != 0) return FailWith(error, errno);
  }
  uint64_t ignored = 0;
  copy.kernel = false;
  return CopyRange(copy, size, UINT64_MAX, ignored, error);
}

// A given file time as a timespec; the source's own time when they agree at 100 ns, so
// that its nanoseconds survive.
timespec TimeToSet(uint64_t fileTime, const timespec& own) {
  if (fileTime != 0 && fileTime == FileTimeFromUnix(own.tv_sec, own.tv_nsec)) return own;
  return TimespecToSet(fileTime);
}

// Only root can give a copy the source's owner. The program never changes its user
// while it runs, so one look serves every file.
bool RunningAsRoot() {
  static const bool root = ::geteuid() == 0;
  return root;
}

// Owner (as root) and permission bits of the source; false only for a failure that is
// not a refusal.
bool ApplyOwnerAndMode(int out, const struct stat& source, int* error) {
  if (RunningAsRoot() && ::fchown(out, source.st_uid, source.st_gid) != 0 && !IsRefusal(errno)) {
    return FailWith(error, errno);
  }
  // After the owner: a change of owner clears the set-id bits.
  if (::fchmod(out, source.st_mode & 07777) != 0 && !IsRefusal(errno)) return FailWith(error, errno);
  return true;
}

bool ApplyTimes(int out, const CCopyTimes& times, const struct stat& source, int* error) {
  if (times.m_ftWrite == 0) return true;
  const timespec both[2] = {TimeToSet(times.m_ftAccess, source.st_atim),
                            TimeToSet(times.m_ftWrite, source.st_mtim)};
  if (::futimens(out, both) != 0 && !IsRefusal(errno)) return FailWith(error, errno);
  return true;
}

void FillStatus(CSourceStatus& status, const struct stat& st, const std::string& path) {
  status.m_nSize = static_cast<uint64_t>(st.st_size);
  status.m_nMode = st.st_mode & 07777;
  status.m_nAttr = AttributeCode(LastComponent(FullPathName(path)), st.st_mode);
  status.m_ftWrite = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  status.m_ftAccess = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  status.m_nUid = st.st_uid;
  status.m_nGid = st.st_gid;
}

}  // namespace

bool CCopySource::Open(const std::string& path, std::string& error, IClock& clock, int* failure) {
  error.clear();
  int code = 0;
  const EOpenResult opened = OpenForReading(m_file, path, kCopyOpenTimeoutMs, clock, &code, m_st);
  if (opened == EOpenResult::kNoFolder || opened == EOpenResult::kNoFile) return FailWith(failure, ENOENT);
  if (opened == EOpenResult::kOpened && !S_ISREG(m_st.st_mode)) code = RefusalOf(m_st.st_mode);
  if (code != 0) {
    m_file.Close();
    error = OpenFailureText(path, code);
    return FailWith(failure, code);
  }
  FillStatus(m_status, m_st, path);
  return true;
}

bool CopyOpenFile(CCopySource& source, CFileHandle& out, const std::string& destination, const CCopyTimes& times,
                  std::string& error, CCopyBuffers& buffers, int* failure, ICopyProgress* progress) {
  error.clear();
  const struct stat& st = source.Stat();
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  int code = ENOMEM;
  CDataCopy copy{.in = source.Fd(), .out = out.Fd(), .buffers = buffers, .progress = progress};
  if (buffers.WorkSize() == 0 || !CopyContents(copy, size, &code) ||
      !ApplyOwnerAndMode(out.Fd(), st, &code)) {
    error = FileFailureDescription(code);
    return FailWith(failure, code);
  }
  // Times last: nothing after this may touch the file's contents.
  if (!ApplyTimes(out.Fd(), times, st, &code)) {
    error = TimeStampFailureText(destination, code);
    return FailWith(failure, code);
  }
  // A network file system may report a failed write only at the close.
  if (out.CloseWritten(&code)) return true;
  error = FileFailureDescription(code);
  return FailWith(failure, code);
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

void OpenForVerify(CFileHandle& file, const std::string& path, IClock& clock, int* failure) {  // throw CTryErr
  const EOpenResult opened = OpenRetry(file, path, EOpenMode::kRead, kCopyOpenTimeoutMs, clock, failure);
  if (opened == EOpenResult::kOpened) return;
  // The catcher appends the system's error text of the failure.
  throw CTryErr(StrPrintf(kOpenFailedFormat, path.c_str()), opened == EOpenResult::kFailed ? 1 : 0);
}

// The status of the symbolic link path and the text it holds; EINVAL when path is no
// link.
bool ReadLinkText(const std::string& path, struct stat& st, std::string& text, int* error) {
  if (::lstat(path.c_str(), &st) != 0) return FailWith(error, errno);
  if (!S_ISLNK(st.st_mode)) return FailWith(error, EINVAL);
  // A link's size may be 0 (proc) or out of date: grow until the text fits.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return FailWith(error, errno);
    if (static_cast<size_t>(n) < buffer.size()) {
      text.assign(buffer.data(), static_cast<size_t>(n));
      return true;
    }
    if (buffer.size() >= (1u << 20)) return FailWith(error, ENAMETOOLONG);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

EOpenResult OpenCopyDestination(CFileHandle& file, const std::string& path, const CFileIdentity& source,
                                uint32_t timeoutMs, IClock& clock, int* failure) {
  file.Close();
  auto refuse = [failure](int error) {
    FailWith(failure, error);
    return EOpenResult::kFailed;
  };
  // A FIFO or a device is never opened: the open alone may block or act on a device.
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refuse(RefusalOf(st.st_mode));
  CFileHandle opened;
  const EOpenResult result = OpenRetryWithFlags(opened, path, O_WRONLY | O_CREAT, 0600, timeoutMs, clock, failure);
  // A file that is created cannot be missing: its folder is (or went meanwhile).
  if (result == EOpenResult::kNoFile) return EOpenResult::kNoFolder;
  if (result != EOpenResult::kOpened) return result;
  // The entry may have changed since the lstat: judge what was really opened.
  if (::fstat(opened.Fd(), &st) != 0) return refuse(errno);
  if (!S_ISREG(st.st_mode)) return refuse(RefusalOf(st.st_mode));
  if (SameIdentity(CFileIdentity{st.st_dev, st.st_ino}, source)) return refuse(EBUSY);
  // Only a file with contents is cut: on ext4, cutting even an empty file marks it to
  // be flushed to the disk at its close, which would cost a new copy dearly.
  if (st.st_size != 0 && ::ftruncate(opened.Fd(), 0) != 0) return refuse(errno);
  file = std::move(opened);
  return EOpenResult::kOpened;
}

bool CopyFileData(const std::string& source, const std::string& destination, CSourceStatus& status,
                  const CCopyTimes& times, std::string& error, CCopyBuffers& buffers, IClock& clock, int* failure) {
  error.clear();
  if (buffers.WorkSize() == 0) {
    error = FileFailureDescription(ENOMEM);
    return FailWith(failure, ENOMEM);
  }
  CCopySource in;
  if (!in.Open(source, error, clock, failure)) return false;
  status = in.Status();

  CFileHandle out;
  int code = 0;
  const EOpenResult opened = OpenCopyDestination(out, destination, in.Identity(), kCopyOpenTimeoutMs, clock, &code);
  if (opened == EOpenResult::kFailed) {
    error = OpenFailureText(destination, code);
    return FailWith(failure, code);
  }
  if (opened != EOpenResult::kOpened) return FailWith(failure, ENOENT);
  if (CopyOpenFile(in, out, destination, times, error, buffers, failure)) return true;
  // Never leave a partial file under the destination's name.
  out.Close();
  std::string deleteError;
  if (!DeletePathEntry(destination, deleteError, clock) && error.empty()) error = deleteError;
  return false;
}

bool CopyLink(const std::string& source, const std::string& destination, const CCopyTimes& times,
              std::string& error, int* failure) {
  error.clear();
  struct stat st{};
  std::string text;
  int code = 0;
  if (!ReadLinkText(source, st, text, &code)) {
    error = OpenFailureText(source, code);
    return FailWith(failure, code);
  }
  if (::symlink(text.c_str(), destination.c_str()) != 0) {
    code = errno;
    error = OpenFailureText(destination, code);
    return FailWith(failure, code);
  }
  if (RunningAsRoot() && ::lchown(destination.c_str(), st.st_uid, st.st_gid) != 0 && !IsRefusal(errno)) {
    code = errno;
    error = FileFailureDescription(code);
  }
  const CCopyTimes own{0, FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec),
                       FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec)};
  const CCopyTimes& given = times.m_ftWrite != 0 ? times : own;
  const timespec both[2] = {TimeToSet(given.m_ftAccess, st.st_atim), TimeToSet(given.m_ftWrite, st.st_mtim)};
  if (code == 0 && ::utimensat(AT_FDCWD, destination.c_str(), both, AT_SYMLINK_NOFOLLOW) != 0 &&
      !IsRefusal(errno)) {
    code = errno;
    error = TimeStampFailureText(destination, code);
  }
  if (code == 0) return true;
  ::unlink(destination.c_str());
  return FailWith(failure, code);
}

void VerifyCopy(const std::string& source, const std::string& destination, CCopyBuffers& buffers, IClock& clock,
                int* openFailure) {
  CFileHandle m;
  CFileHandle n;
  OpenForVerify(m, source, clock, openFailure);
  OpenForVerify(n, destination, clock, openFailure);
  const size_t block = std::min(buffers.WorkSize(), buffers.VerifySize());
  if (block == 0) throw CFileFailure(FileFailureDescription(ENOMEM));
  const char* sizeFormat = "ｺﾋﾟｰ元ｻｲｽﾞとｺﾋﾟｰ先ｻｲｽﾞに相違があります\nｺﾋﾟｰは失敗している可能性があります\n%s";
  for (;;) {
    const size_t got = ReadFull(m.Fd(), buffers.Work(), block);
    if (got == 0) {
      // A destination longer than its source is no copy of it either.
      if (ReadFull(n.Fd(), buffers.Verify(), 1) != 0) throw CTryErr(StrPrintf(sizeFormat, source.c_str()), 0);
      return;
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
