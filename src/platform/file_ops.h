#pragma once
// The file operations that can fail for a moment on a busy machine (a scanner or an
// indexer holding a file, a network file system that answers late, EBUSY and EACCES
// that clear by themselves), with the retry loops around them, the buffered copy with
// its time stamps, the read-back verification and the unique names of aside files.
//
// Nothing here follows a symbolic link in the last component of a path: entries are
// examined with lstat, a link is deleted as a link, a permission change never goes
// through one, and a copy never writes through one. Retry loops sleep and measure
// through the clock seam. Failures are returned with an errno value or an error text;
// only VerifyCopy raises.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_host.h"
#include "platform/clock.h"
#include "platform/dir_reader.h"

namespace ostrivane {

// Retry timings.
inline constexpr uint32_t kRetryStepMs = 500;    // delete, remove folder, rename
inline constexpr uint32_t kRetryLimitMs = 5000;
inline constexpr uint32_t kOpenStepMs = 200;
inline constexpr uint32_t kCopyOpenTimeoutMs = 5000;  // copying and verifying
inline constexpr uint32_t kListTotalMs = 6000;        // folder listings
inline constexpr uint32_t kListStepMs = 1000;

// "ファイルをオープンすることができません\n%s" (cannot open the file).
inline constexpr const char* kOpenFailedFormat = "ファイルをオープンすることができません\n%s";

// The description of a failed file call: the system's message for the code, cut to at
// most 100 characters.
std::string FileFailureDescription(int error);

// 0 nothing there (or not accessible), 1 an entry that is not a folder, 2 a folder.
// The entry itself is examined: a symbolic link (to anything, or dangling) is 1, so a
// deletion unlinks the link and a free-name search never takes a name a link holds.
// FIFOs, sockets and devices are 1 too.
int PathKind(const std::string& path);

// Creates every missing folder of path from the left; 1 also when it exists already.
// Each existing component must be a real folder: a link or a file where a folder is
// expected fails (error ENOTDIR), so nothing is ever created through a link. The
// components of trustedRoot (a folder the user chose, such as a copy item's root, and
// its ancestors) are resolved as the system resolves them, links included.
int CreateFolderPath(const std::string& path, std::string_view trustedRoot = {},
                     int* error = nullptr);

// True for an errno that waiting cannot mend (the entry is gone or in the way, a name
// too long, another file system): the retry loops give up at once.
bool IsLastingError(int error);

// Runs op (which returns 0 or an errno) until it succeeds, fails lastingly, or more
// than limitMs have passed since the first try, sleeping stepMs between tries.
// Returns 0 or the last errno.
template <class Op>
int RetryFor(IClock& clock, uint32_t stepMs, uint32_t limitMs, Op op) {
  const uint64_t start = clock.TickCount();
  for (;;) {
    const int error = op();
    if (error == 0 || IsLastingError(error) || TimeIsUp(clock, start, limitMs)) return error;
    clock.Sleep(stepMs);
  }
}

// True when the folder that holds path exists (the folders leading to it are resolved
// as the system resolves them).
bool ParentIsFolder(const std::string& path);

// One rename that never replaces an existing entry: 0 or the errno (EEXIST when
// newPath is taken).
int RenameNoReplace(const std::string& existing, const std::string& newPath);

// unlink / rmdir, tried again every 500 ms until more than 5000 ms have passed since the
// first try; 1 done, 0 given up with the last errno in error. A failure that waiting
// cannot mend (the entry is gone, a name too long) gives up at once.
int DeleteRetry(const std::string& path, IClock& clock, int* error = nullptr);
int RemoveFolderRetry(const std::string& path, IClock& clock, int* error = nullptr);

// Deletes one entry: a file, a link (the link itself), another non-folder entry, or an
// empty folder. The owner is first given write permission (a folder also read and
// search permission, so its entries can go) without touching its times; a link's
// target is never changed. When the deletion fails the old permission bits are put
// back. 1 deleted; 0 with error set: the failure's description when the entry does not
// exist, else the system's error text.
int DeletePathEntry(const std::string& path, std::string& error, IClock& clock);

// Swaps the entries that a and b name in one step (renameat2 with RENAME_EXCHANGE), so
// neither name is ever without an entry: 0 or the errno.
int ExchangePaths(const std::string& a, const std::string& b);
// True for the errno of a file system that cannot exchange two names (vfat, NFS, CIFS,
// many FUSE file systems): the caller takes the way of single renames instead.
bool ExchangeUnsupported(int error);

// Renames existing to newPath, never replacing an entry that newPath already names
// (renameat2 with RENAME_NOREPLACE; where the file system refuses the flag, an lstat
// check first). Retried like DeleteRetry. Non-zero moved; 0 with the system's error
// text in error and errno set to the failure.
int MoveRetry(const std::string& existing, const std::string& newPath, std::string& error,
              IClock& clock);

// Deletes path with everything below it without following any link and without
// crossing into another file system; every folder is given owner rwx before it is
// read. No retry. 1 done (also when path is gone); 0 with the errno in error.
int RemoveTreeSilently(const std::string& path, int* error = nullptr);

// An open file descriptor, closed by the destructor.
class CFileHandle {
 public:
  CFileHandle() = default;
  explicit CFileHandle(int fd) : m_fd(fd) {}
  ~CFileHandle() { Close(); }
  CFileHandle(const CFileHandle&) = delete;
  CFileHandle& operator=(const CFileHandle&) = delete;
  CFileHandle(CFileHandle&& other) noexcept : m_fd(other.Release()) {}
  CFileHandle& operator=(CFileHandle&& other) noexcept;

  int Fd() const { return m_fd; }
  bool IsOpen() const { return m_fd >= 0; }
  int Release();
  // Closes the descriptor; the errno of a failed close, else 0.
  int Close();

 private:
  int m_fd = -1;
};

enum class EOpenMode {
  kRead,    // an existing file
  kWrite,   // created, or cut to length when it exists
  kAppend,  // created when missing; writes go to the end
};

// Opens path in the given mode, never through a link in its last component.
//  0  opened;
// -1  the folder that should hold path does not exist;
// -2  reading a file that does not exist;
// -3  every try failed until more than timeoutMs had passed (tries every 200 ms), or the
//     failure was one that waiting cannot mend; failure receives the errno.
int OpenRetry(CFileHandle& file, const std::string& path, EOpenMode mode, uint32_t timeoutMs,
              IClock& clock, int* failure = nullptr);

// The device and inode of an open source file.
struct CFileIdentity {
  dev_t m_dev = 0;
  ino_t m_ino = 0;
};
// The identity of the entry path names (a link itself, not its target); false when
// there is nothing there.
bool IdentityOfPath(const std::string& path, CFileIdentity& identity);
// The identity of an open file.
bool IdentityOfFile(const CFileHandle& file, CFileIdentity& identity);
inline bool SameIdentity(const CFileIdentity& a, const CFileIdentity& b) {
  return a.m_dev == b.m_dev && a.m_ino == b.m_ino;
}
// The kind and identity of the entry path names (a link itself), from one look; false
// with the errno in error when there is nothing there or it cannot be examined.
bool ExamineEntry(const std::string& path, EEntryKind& kind, CFileIdentity& identity, int* error = nullptr);

// Opens a copy's destination for writing with the results of OpenRetry. The file is
// created when missing (mode 0600 until the copy sets the source's bits), opened without
// following a link and without cutting it, then checked: an entry that is not a regular
// file (error ELOOP for a link, EISDIR for a folder, ENOTSUP otherwise) or the source
// itself reached by another name (a hard link, a folder reached twice; error EBUSY) is
// refused with -3 and left as it was. Only then is it cut to length.
int OpenCopyDestination(CFileHandle& file, const std::string& path, const CFileIdentity& source,
                        uint32_t timeoutMs, IClock& clock, int* failure = nullptr);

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

// The source of a copy, open for reading, with its status as the open found it.
class CCopySource {
 public:
  // Opens path as OpenRetry reads (never through a link, never hanging on a FIFO, tried
  // for up to kCopyOpenTimeoutMs) and makes sure it is a regular file. 0; ENOENT with
  // error empty when path or its folder is not there (the caller knows the path); else
  // the errno with error set to the open message.
  int Open(const std::string& path, std::string& error, IClock& clock);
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
// the meantime is copied whole. 0, or the errno with error set; the partial destination
// is left for the caller to remove.
int CopyOpenFile(CCopySource& source, CFileHandle& out, const std::string& destination, const CCopyTimes& times,
                 std::string& error, CCopyBuffers& buffers);

// Copies the contents of source to destination in blocks of the work buffer's size
// (inside the kernel with copy_file_range where it can, else through the work buffer),
// then gives the destination the source's permission bits, its owner and group when
// running as root, and, when times.m_ftWrite is not 0, the last-write and last-access
// times of times (to the nanosecond: where a given time matches the source's own time
// at 100 ns, the source's exact time is used). Permission bits, owner and times are
// best effort where the file system refuses them (EPERM, ENOTSUP).
// 1 copied; 0 with error set and errno holding the failure. A source that cannot be
// opened leaves the destination as it was; a failure after the destination was opened
// removes the partial file. A source or destination folder that is not there fails
// with an empty error (the caller knows the path).
int CopyFileData(const std::string& source, const std::string& destination, CSourceStatus& status,
                 const CCopyTimes& times, std::string& error, CCopyBuffers& buffers, IClock& clock);

// Reads both files through the two buffers and compares them; returns 1 when they are
// equal. Otherwise raises a CTryErr: the open message (with m_nAppend set, and errno
// holding the failure, when an open timed out), the size message when the destination
// is shorter or longer, the contents message when bytes differ. A read failure raises
// CFileFailure with its description.
int VerifyCopy(const std::string& source, const std::string& destination, CCopyBuffers& buffers,
               IClock& clock);  // throw CTryErr, CFileFailure

// The first free aside name folder/B<n>#@_name for n = 0 to 999; the last candidate
// when all are taken (the caller's rename then fails with its own message). A name too
// long for the prefix has its base cut (never inside a character, its extension kept)
// so that the aside name stays within 255 bytes.
std::string BackupName(const std::string& folder, const std::string& name);

// Creates an empty file (mode 0600) under the first aside name that BackupName would
// give, exclusively (a name taken in the meantime is passed over), so the new copy
// never goes into an entry someone else made, and leaves it open for writing in file.
// 0 with the path in result, or the errno (result then holds the name tried last).
int CreateBackupFile(const std::string& folder, const std::string& name, std::string& result,
                     CFileHandle& file);

// Copies the symbolic link source as a link to destination, which must be free: the
// same text, the link's own last-write and last-access times (from times, or the
// source's own when times.m_ftWrite is 0; set on the link itself, never on its
// target), and its owner when running as root (best effort, as for CopyFileData).
// 1 copied; 0 with errno holding the failure and error set: the open message with the
// path that failed and the failure's description (EEXIST when destination is taken).
// A link made before a later failure is removed again.
int CopyLink(const std::string& source, const std::string& destination, const CCopyTimes& times,
             std::string& error);

// Sets the permission bits of a file that is not a link. A file system that refuses
// them (vfat, CIFS, a file of another owner) leaves them as they are: 0 then as well;
// else 0 or the errno.
int SetPermissionBits(const std::string& path, uint32_t mode);

// Gives the owner of a folder read, write and search permission (never through a
// link), so that its entries can be listed and deleted; 0 or the errno.
int GrantOwnerAccess(const std::string& folder);

// The entry path names as a folder listing gives it (a link as a link); false with the
// errno in error when there is nothing there or it cannot be examined.
bool StatEntry(const std::string& path, CDirEntry& entry, int* error = nullptr);

// The first folder/pattern(n) that names nothing, for n = 0, 1, 2, ... below 9999999;
// the pattern holds one "%d". False when every candidate is taken.
bool UniqueNumberedPath(const std::string& folder, std::string_view pattern, std::string& result);

// name with before + number + after put in front of its extension, the base name cut
// (never inside a character) so that the result stays within maxBytes: with " (" and
// ")", "a.txt" and 2 give "a (2).txt". The extension is what follows the last "." that
// is not the first character, when it is at most 32 bytes long.
std::string NumberedName(std::string_view name, int number, const char* before, const char* after,
                         size_t maxBytes);

// 1 when the folder holds nothing, or cannot be listed (tried for 6000 ms); 0 otherwise.
int IsFolderEmpty(const std::string& folder, IClock& clock);

// Starts program (looked up on PATH) with the arguments as they are, never through a
// shell, detached: in its own session, standard input from /dev/null, and reaped when
// it ends so no zombie stays. 1 when the process was started.
int RunCommandLine(const std::string& program, const std::vector<std::string>& arguments);

// Opens path with the desktop's default application (xdg-open); 1 when started.
int ShellOpen(const std::string& path);

}  // namespace ostrivane
