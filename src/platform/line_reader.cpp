/*
 * Splits a descriptor's bytes into lines through one block: Next scans the unread bytes from
 * m_nPos to m_nEnd and calls Fill when none are left. End of input and a read error both set
 * m_bEnd, after which nothing more is read.
 */
#include "platform/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ostrivane {

bool CLineReader::Fill() {
  for (;;) {
    const ssize_t got = ::read(m_fd, m_block.data(), m_block.size());
    if (got > 0) {
      m_nPos = 0;
      m_nEnd = static_cast<size_t>(got);
      return true;
    }
    if (got == 0) break;
    if (errno != EINTR) {
      m_nError = errno;
      break;
    }
  }
  m_bEnd = true;
  return false;
}

bool CLineReader::Next(std::string& line) {
  line.clear();
  bool any = false;
  while (!m_bEnd) {
    if (m_nPos == m_nEnd && !Fill()) break;
    any = true;
    const char* begin = m_block.data() + m_nPos;
    const void* found = std::memchr(begin, '\n', m_nEnd - m_nPos);
    if (found != nullptr) {
      const size_t length = static_cast<size_t>(static_cast<const char*>(found) - begin);
      line.append(begin, length);
      m_nPos += length + 1;
      // Checked on the joined line, so a "\r\n" split across two blocks is still removed.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.append(begin, m_nEnd - m_nPos);
    m_nPos = m_nEnd;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A last line without "\n" counts unless it is empty.
  return any && !Failed() && !line.empty();
}

}  // namespace ostrivane
