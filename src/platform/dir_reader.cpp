/*
 * Lists a folder entry by entry, turning each statx result into a CDirEntry. Open must succeed
 * before Next yields anything, and Next is then called until it returns false. Failed has to be
 * asked before Close or another Open, since both clear the stored error. A failed Open reports
 * through its error argument alone, not through Failed.
 */
#include "platform/dir_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/local_time.h"

namespace ostrivane {
namespace {

uint64_t FileTimeOf(const statx_timestamp& ts) { return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec); }

EEntryKind KindOf(uint32_t mode) {
  if (S_ISREG(mode)) return EEntryKind::kFile;
  if (S_ISDIR(mode)) return EEntryKind::kFolder;
  if (S_ISLNK(mode)) return EEntryKind::kLink;
  return EEntryKind::kOther;
}

}  // namespace

CDirReader::~CDirReader() { Close(); }

bool CDirReader::Open(const std::string& path, IClock& clock, uint32_t totalMs, uint32_t stepMs, int* error,
                      bool followLink) {
  Close();
  const uint64_t start = clock.TickCount();
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd >= 0) {
      // On success the stream owns fd, and closedir later closes both.
      m_pDir = ::fdopendir(fd);
      if (m_pDir) return true;
      ::close(fd);
    }
    const int saved = errno;
    // A missing folder or one that is not a folder will not appear by waiting.
    const bool lasting = saved == ENOENT || saved == ENOTDIR || saved == ELOOP;
    // With totalMs 1000 and stepMs 300, tries fall at about 0, 300, 600, 900 and 1200 ms; the last
    // one gives up.
    if (lasting || TimeIsUp(clock, start, totalMs)) {
      if (error) *error = saved;
      return false;
    }
    clock.Sleep(stepMs);
  }
}

bool CDirReader::Next(CDirEntry& entry) {
  if (!m_pDir) return false;
  DIR* dir = static_cast<DIR*>(m_pDir);
  const int fd = ::dirfd(dir);
  for (;;) {
    // readdir returns null both at the end and on an error; errno, cleared beforehand, tells them
    // apart.
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (!d) {
      m_nError = errno;
      return false;
    }
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    struct statx sx{};
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME;
    // Resolving the bare name against fd keeps the stat in the opened folder even if its path is
    // renamed meanwhile.
    if (::statx(fd, d->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &sx) != 0) {
      if (errno == ENOENT) continue;  // gone between the listing and the stat
      m_nError = errno;
      return false;
    }
    entry.name = d->d_name;
    entry.kind = KindOf(sx.stx_mode);
    entry.size = sx.stx_size;
    entry.mode = sx.stx_mode & 07777;
    entry.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    entry.inode = sx.stx_ino;
    entry.writeTime = FileTimeOf(sx.stx_mtime);
    entry.accessTime = FileTimeOf(sx.stx_atime);
    entry.createTime = (sx.stx_mask & STATX_BTIME) ? FileTimeOf(sx.stx_btime) : 0;
    return true;
  }
}

void CDirReader::Close() {
  if (m_pDir) {
    ::closedir(static_cast<DIR*>(m_pDir));
    m_pDir = nullptr;
  }
  m_nError = 0;
}

}  // namespace ostrivane
