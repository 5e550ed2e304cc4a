#pragma once
// The building blocks of the single-file copy: the run's copy buffers, the source open
// for reading, the guarded open of a copy's destination, the data copy with the
// source's times and permission bits, the read-back verification, the exclusively
// created aside file and the copy of a symbolic link.
//
// A copy never writes through a symbolic link and never opens a FIFO or a device.
// Results follow platform/system_error.h: true for success, the errno value of a
// failure through an out value, an error text where the caller shows one; only
// VerifyCopy raises.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/message_host.h"
#include "platform/clock.h"
#include "platform/file_ops.h"

namespace ostrivane {

// The work and verify buffers of one run, FileBuffSize bytes each, allocated once per
// run. The copy moves data through the work buffer; the verification reads the source
// into the work buffer and the destination into the verify buffer.
class CCopyBuffers {
 public:
  // Each releases the previous buffer and allocates one of size bytes; when that fails
  // it shows "memory alloc error" (when a host is given) and returns false.
  bool Allocate(size_t size, IMessageHost* host);
  bool AllocateVerify(size_t size, IMessageHost* host);
  void Release();

  char* Work() { return m_pWork.get(); }
  size_t WorkSize() const { return m_nWork; }
  char* Verify() { return m_pVerify.get(); }
  size_t VerifySize() const { return m_nVerify; }

 private:
  std::unique_ptr<char[]> m_pWork;
  size_t m_nWork = 0;
  std::unique_ptr<char[]> m_pVerify;
  size_t m_nVerify = 0;
};

// The times a copy gives its destination, as the folder scan read them from the source:
// file times (100 ns since 1601-01-01 UTC), 0 when unknown. The creation time cannot be
// set on Linux; it is carried for the callers' comparisons only.
struct CCopyTimes {
  uint64_t m_ftCreate = 0;
  uint64_t m_ftWrite = 0;
  uint64_t m_ftAccess = 0;
};

// The source's status as the copy found it.
struct CSourceStatus {
  uint64_t m_nSize = 0;
  uint32_t m_nMode = 0;  // permission bits
  int32_t m_nAttr = 0;   // attribute code: 1, +2 read-only (no owner write), +4 hidden (".")
  uint64_t m_ftWrite = 0;
  uint64_t m_ftAccess = 0;
  uid_t m_nUid = 0;
  gid_t m_nGid = 0;
};

// Told how far the data copy of one file has come, after every block it moves: copied
// is the offset the copy has reached (the holes of a sparse file count as copied).
class ICopyProgress {
 public:
  virtual ~ICopyProgress() = default;
  virtual void Copied(uint64_t copied) = 0;
};

// Opens a copy's destination for writing with the results of OpenRetry (kOpened,
// kNoFolder, kFailed). The file is created when missing (mode 0600 until the copy sets
// the source's bits), opened without following a link and without cutting it, then
// checked: an entry that is not a regular file (error ELOOP for a link, EISDIR for a
// folder, ENOTSUP otherwise) or the source itself reached by another name (a hard
// link, a folder reached twice; error EBUSY) is refused with kFailed and left as it
// was. Only then is it cut to length.
[[nodiscard]] EOpenResult OpenCopyDestination(CFileHandle& file, const std::string& path, const CFileIdentity& source,
                        uint32_t timeoutMs, IClock& clock, int* failure = nullptr);

// The source of a copy, open for reading, with its status as the open found it.
class CCopySource {
 public:
  // Opens path as OpenRetry reads (never through a link, never hanging on a FIFO, tried
  // for up to kCopyOpenTimeoutMs) and makes sure it is a regular file. False with the
  // errno in failure: ENOENT with error empty when path or its folder is not there (the
  // caller knows the path); else error set to the open message.
  [[nodiscard]] bool Open(const std::string& path, std::string& error, IClock& clock, int* failure = nullptr);
  void Close() { m_file.Close(); }

  int Fd() const { return m_file.Fd(); }
  const struct stat& Stat() const { return m_st; }
  const CSourceStatus& Status() const { return m_status; }
  CFileIdentity Identity() const { return CFileIdentity{m_st.st_dev, m_st.st_ino}; }

 private:
  CFileHandle m_file;
  struct stat m_st{};
  CSourceStatus m_status;
};

// Copies an open source into out, a regular file open for writing that is empty or cut
// to length (at the offsets both are at), as CopyFileData does: contents, permission
// bits, owner as root, times; then closes out. The contents are copied up to the size
// the source had when it was opened and then on to its end, so a source that grew in
// the meantime is copied whole; progress, when given, is told after every block. False
// with error set and the errno in failure; the partial destination is left for the
// caller to remove.
[[nodiscard]] bool CopyOpenFile(CCopySource& source, CFileHandle& out, const std::string& destination,
                                const CCopyTimes& times, std::string& error, CCopyBuffers& buffers,
                                int* failure = nullptr, ICopyProgress* progress = nullptr);

// Copies the contents of source to destination in blocks of the work buffer's size
// (inside the kernel with copy_file_range where it can, else through the work buffer;
// only the source's stretches of data, so that its holes stay holes in the copy),
// then gives the destination the source's permission bits, its owner and group when
// running as root, and, when times.m_ftWrite is not 0, the last-write and last-access
// times of times (to the nanosecond: where a given time matches the source's own time
// at 100 ns, the source's exact time is used). Permission bits, owner and times are
// best effort where the file system refuses them (EPERM, ENOTSUP).
// False when not copied, with error set and the errno in failure. A source that cannot
// be opened leaves the destination as it was; a failure after the destination was
// opened removes the partial file. A source or destination folder that is not there
// fails with an empty error (the caller knows the path).
[[nodiscard]] bool CopyFileData(const std::string& source, const std::string& destination, CSourceStatus& status,
                                const CCopyTimes& times, std::string& error, CCopyBuffers& buffers, IClock& clock,
                                int* failure = nullptr);

// Reads both files through the two buffers and compares them; returns when they are
// equal. Otherwise raises a CTryErr: the open message (with m_nAppend set, and the errno
// in openFailure, when an open timed out), the size message when the destination is
// shorter or longer, the contents message when bytes differ. A read failure raises
// CFileFailure with its description.
void VerifyCopy(const std::string& source, const std::string& destination, CCopyBuffers& buffers, IClock& clock,
                int* openFailure = nullptr);  // throw CTryErr, CFileFailure

// The first free aside name folder/B<n>#@_name for n = 0 to 999; the last candidate
// when all are taken (the caller's rename then fails with its own message). A name too
// long for the prefix has its base cut (never inside a character, its extension kept)
// so that the aside name stays within 255 bytes.
std::string BackupName(const std::string& folder, const std::string& name);

// Creates an empty file (mode 0600) under the first aside name that BackupName would
// give, exclusively (a name taken in the meantime is passed over), so the new copy
// never goes into an entry someone else made, and leaves it open for writing in file.
// True with the path in result; false with the errno in error (result then holds the
// name tried last).
[[nodiscard]] bool CreateBackupFile(const std::string& folder, const std::string& name, std::string& result,
                                    CFileHandle& file, int* error = nullptr);

// Copies the symbolic link source as a link to destination, which must be free: the
// same text, the link's own last-write and last-access times (from times, or the
// source's own when times.m_ftWrite is 0; set on the link itself, never on its
// target), and its owner when running as root (best effort, as for CopyFileData).
// False when not copied, with the errno in failure and error set: the open message
// with the path that failed and the failure's description (EEXIST when destination is
// taken). A link made before a later failure is removed again.
[[nodiscard]] bool CopyLink(const std::string& source, const std::string& destination, const CCopyTimes& times,
                            std::string& error, int* failure = nullptr);

}  // namespace ostrivane
