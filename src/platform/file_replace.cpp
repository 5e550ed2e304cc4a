/*
 * Builds the new content under an aside name, then renames it over the destination. Data goes from
 * the opened source through CopyOpenFile into the aside file, which is synced before the rename.
 * One errno value, code, is carried through the steps, and once the aside exists every failure
 * leaves by the same exit, which unlinks it.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/lexical_path.h"
#include "core/str_format.h"

namespace ostrivane {
namespace {

std::string StrOpenFailure(const std::string& path, int code) {
  return StrPrintf(kOpenFailedFormat, path.c_str()) + "\n" + FileFailureDescription(code);
}

// Writes the copy's data to the disk before the rename makes it the file: after a
// crash the name holds either the old file or the whole new one.
bool FlushToDisk(const std::string& path, int* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return FailWith(error, errno);
  // errno is saved before close, which could overwrite it.
  const int code = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return ResultOf(code, error);
}

}  // namespace

bool CopyFileReplacing(const std::string& source, const std::string& destination, CCopyBuffers& buffers,
                       IClock& clock, std::string& error, int* failure) {
  CCopySource in;
  int code = 0;
  if (!in.Open(source, error, clock, &code)) {
    if (error.empty()) error = StrOpenFailure(source, code);
    return FailWith(failure, code);
  }
  CFileHandle out;
  std::string aside;
  // The destination's own folder is passed because rename cannot cross file systems (EXDEV).
  if (!CreateBackupFile(ParentPath(destination), LastComponent(destination), aside, out, &code)) {
    error = StrOpenFailure(aside, code);
    return FailWith(failure, code);
  }
  const CCopyTimes times{.m_ftWrite = in.Status().m_ftWrite, .m_ftAccess = in.Status().m_ftAccess};
  bool placed = CopyOpenFile(in, out, aside, times, error, buffers, &code);
  if (placed && !FlushToDisk(aside, &code)) placed = false;
  if (placed && ::rename(aside.c_str(), destination.c_str()) != 0) {
    code = errno;
    placed = false;
  }
  if (placed) return true;
  // A failed flush or rename sets only code, so its text is made here.
  if (error.empty()) error = FileFailureDescription(code);
  ::unlink(aside.c_str());
  return FailWith(failure, code);
}

}  // namespace ostrivane
