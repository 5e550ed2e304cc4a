#pragma once
// The file operations that can fail for a moment on a busy machine (a scanner or an
// indexer holding a file, a network file system that answers late, EBUSY and EACCES
// that clear by themselves), with the retry loops around them, the opens, the numbered
// names and the folder helpers. The single-file copy built on them is in file_copy.h.
//
// Nothing here follows a symbolic link in the last component of a path: entries are
// examined with lstat, a link is deleted as a link, a permission change never goes
// through one, and an open never goes through one. Retry loops sleep and measure
// through the clock seam. Failures are returned with an errno value or an error text;
// nothing here raises.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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
  // Writes every byte; 0 or the errno of the failed write.
  int Write(std::string_view bytes) const;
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

// OpenRetry for reading, which also gives the status of what it opened in st.
int OpenForReading(CFileHandle& file, const std::string& path, uint32_t timeoutMs, IClock& clock,
                   int* failure, struct stat& st);

// The open under OpenRetry, for an open it has no mode for: path opened with flags (and
// mode for a file it creates), never through a link in its last component, tried again
// every 200 ms until more than timeoutMs have passed. The open itself does not wait (a
// FIFO cannot hang it); reads and writes on the file then do, and O_APPEND stays.
// 0 with file open; -1 the folder that should hold path does not exist; else the errno
// of the last try (ENOENT: the folder is there, the entry is not).
int OpenRetryWithFlags(CFileHandle& file, const std::string& path, int flags, mode_t mode, uint32_t timeoutMs,
                       IClock& clock);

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

// True for an errno with which a file system refuses a change of permission bits, owner
// or times (not the owner, vfat, CIFS, NFS with root squash): such a change is best
// effort, and the file stands without it.
bool IsRefusal(int error);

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

// before + the base of name + inserted + its extension, the base cut (never inside a
// character) so that the whole stays within maxBytes. The extension is taken as
// NumberedName takes it.
std::string NameWithin(std::string_view before, std::string_view name, std::string_view inserted,
                       size_t maxBytes);

// name with before + number + after put in front of its extension, the base name cut
// (never inside a character) so that the result stays within maxBytes: with " (" and
// ")", "a.txt" and 2 give "a (2).txt". The extension is what follows the last "." that
// is not the first character, when it is at most 32 bytes long.
std::string NumberedName(std::string_view name, int number, const char* before, const char* after,
                         size_t maxBytes);

// A file time (100 ns since 1601-01-01 UTC) as the system sets it; 0, a time that is not
// known, leaves the time as it is (UTIME_OMIT).
timespec TimespecToSet(uint64_t fileTime);

// Sets the last-write and last-access times (file times) of the entry path names,
// never through a link; false when the file system refuses.
bool SetEntryTimes(const std::string& path, uint64_t writeTime, uint64_t accessTime);

// The folder path names with every link on the way followed (the system's own
// resolution); false when it cannot be resolved.
bool ResolvedPath(const std::string& path, std::string& resolved);

// 1 when the folder holds nothing, or cannot be listed (tried for 6000 ms); 0 otherwise.
// followLink looks through a folder that is a link (a folder the user chose); entries
// that ignored accepts do not count.
int IsFolderEmpty(const std::string& folder, IClock& clock, bool followLink = false,
                  const std::function<bool(const CDirEntry&)>& ignored = nullptr);

}  // namespace ostrivane
