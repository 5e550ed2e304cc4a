#pragma once
// Whole-file reads and crash-safe whole-file writes, and the few file calls the
// settings and diagnostics layers need. Results follow platform/system_error.h: true
// for success, the errno value of a failure through the out value error.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace ostrivane {

// Writes every byte of bytes to fd, going on after short writes and interruptions.
// False with the errno of the write that failed in error.
[[nodiscard]] bool WriteFully(int fd, std::string_view bytes, int* error = nullptr);

[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& bytes, int* error = nullptr);
// The same for a file that must be a regular file: a folder fails with EISDIR, a FIFO,
// device or socket with EOPNOTSUPP, without waiting for a writer and without reading
// from it (an endless device would otherwise fill the memory).
[[nodiscard]] bool ReadRegularFile(const std::string& path, std::string& bytes, int* error = nullptr);

// Writes bytes to a temporary name in the same folder, flushes it to the disk and
// renames it over path, so a crash never leaves a half-written file. On failure only
// the temporary file is removed; an existing file at path stays as it was.
// A link at path is replaced itself (kReplace: inside the trees a run writes, nothing is
// written through a link), or written through (kFollow: a file the user chose, such as a
// settings document or a settings file kept behind a link, stays linked and the file it
// names gets the bytes).
enum class ELinkAtPath { kReplace, kFollow };
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes, int* error = nullptr,
                                       ELinkAtPath link = ELinkAtPath::kReplace);

struct CPathStat {
  bool exists = false;
  bool isFolder = false;
  bool isFile = false;  // a regular file
  uint64_t size = 0;
  std::time_t modified = 0;  // last-write time, seconds since 1970 UTC
};
// Information about the entry itself (a link is not followed).
CPathStat StatPath(const std::string& path);

[[nodiscard]] bool RemoveFile(const std::string& path, int* error = nullptr);

// Sets the last-write (and last-access) time of path to the given wall-clock time.
[[nodiscard]] bool SetModifiedTime(const std::string& path, std::time_t when, int* error = nullptr);

// A file opened for appending while no other writer may have it (an exclusive,
// advisory lock, the counterpart of a deny-write open). Closed by the destructor.
class CExclusiveAppendFile {
 public:
  CExclusiveAppendFile() = default;
  ~CExclusiveAppendFile();
  CExclusiveAppendFile(const CExclusiveAppendFile&) = delete;
  CExclusiveAppendFile& operator=(const CExclusiveAppendFile&) = delete;

  // Opens (creating it when needed) without cutting it, or cutting it when truncate is
  // set; fails when another writer holds the lock.
  [[nodiscard]] bool Open(const std::string& path, bool truncate, int* error = nullptr);
  [[nodiscard]] bool Write(std::string_view bytes, int* error = nullptr);
  bool IsOpen() const { return m_fd >= 0; }
  void Close();

 private:
  int m_fd = -1;
};

}  // namespace ostrivane
