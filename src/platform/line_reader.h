#pragma once
// Reading an open text file one line at a time, holding no more than a block and the
// current line, so a report of any size passes through a small amount of memory.
#include <string>
#include <vector>

#include "platform/system_error.h"

namespace ostrivane {

class CLineReader {
 public:
  // fd stays the caller's: it is neither duplicated nor closed.
  explicit CLineReader(int fd) : m_fd(fd), m_block(kBlockBytes) {}

  // The next line without its line end (LF, or CR LF); false at the end of the file or
  // on a read failure (Failed then tells, with the errno in Error). A last line without
  // a line end is a line.
  bool Next(std::string& line);
  bool Failed() const { return m_nError != 0; }
  int Error() const { return m_nError; }

 private:
  static constexpr size_t kBlockBytes = 65536;
  bool Fill();

  int m_fd;
  std::vector<char> m_block;
  size_t m_nPos = 0;
  size_t m_nEnd = 0;
  bool m_bEnd = false;
  int m_nError = 0;
};

}  // namespace ostrivane
