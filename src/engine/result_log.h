#pragma once
// The writer of a copy item's result log: a UTF-8 text file with CR LF line ends that
// records what a run did to the item. Lines are collected in memory and written in
// large blocks, so a log of many thousands of copied files costs nothing next to the
// copy; the file is complete when it is closed (and flushed before any question is
// put to the user, so what the user is asked about is already in the log).
#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_ops.h"

namespace ostrivane {

class CResultLog {
 public:
  // Longest formatted line, in bytes (cut on a character boundary).
  static constexpr size_t kLineLimit = 4999;
  // An open is tried every 200 ms for this long.
  static constexpr uint32_t kOpenTimeoutMs = 1000;

  CResultLog() = default;
  ~CResultLog();
  CResultLog(const CResultLog&) = delete;
  CResultLog& operator=(const CResultLog&) = delete;

  // Keeps the flags and the path. With logging off: success, no file touched.
  // Otherwise opens the file for writing (created when missing; cut to zero length
  // unless append), letting others read it, retried for kOpenTimeoutMs; the folder must
  // exist. On failure logging is switched off in the writer and false returned.
  bool Open(const std::string& path, bool loggingOn, bool append, IClock& clock);
  // A line: the text and a line break ("\n" inside the text become CR LF too). Does
  // nothing while logging is off or the file is not open. Write failures are not
  // reported.
  void WriteLine(std::string_view text);
  void WriteLineF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes what is collected to the file.
  void Flush();
  void Close();

  bool IsOpen() const { return m_file.IsOpen(); }
  bool LoggingOn() const { return m_bLogging; }
  const std::string& Path() const { return m_strPath; }
  // The open file's device and inode: a run never deletes or overwrites its own log.
  bool Identity(CFileIdentity& identity) const;

 private:
  bool m_bLogging = false;
  bool m_bAppend = false;
  std::string m_strPath;
  CFileHandle m_file;
  std::string m_pending;
};

}  // namespace ostrivane
