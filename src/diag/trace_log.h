#pragma once
// The debug trace: failure lines the user may not see otherwise, and the dumps that the
// debug keys switch on, kept in a small rotation of files in the settings folder. The
// program makes one CxLogFile at start-up and passes it to whoever writes to it.
//
// Every write opens, appends and closes the file, so the trace survives a crash and
// other programs can read it between writes. The files are base + "0.LOG" to
// base + "3.LOG", one per seven-day period counted from 1998-01-01 local time and
// reused every four periods, and base + "E.LOG" for when a period's file stays locked.
#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

#include "core/message_host.h"
#include "platform/clock.h"

namespace ostrivane {

class CExclusiveAppendFile;

class CxLogFile {
 public:
  static constexpr int kDefaultDays = 7;
  static constexpr int kDefaultCount = 4;
  static constexpr uint32_t kDefaultOpenTimeoutMs = 10000;
  static constexpr uint64_t kDefaultSizeLimit = 5242880;
  // Longest text of a formatted write, in bytes (cut on a character boundary).
  static constexpr size_t kFormatLimit = 4999;

  // host shows the message of a write before Setup; without one it is dropped.
  explicit CxLogFile(IClock& clock, IMessageHost* host = nullptr);
  CxLogFile(const CxLogFile&) = delete;
  CxLogFile& operator=(const CxLogFile&) = delete;

  // The base of the file names: the settings folder and the program's file title.
  static std::string MakeBase(const std::string& folder, const std::string& title);

  // Called once at start-up with the defaults above. Days and count below 1 are taken
  // as 1.
  void Setup(const std::string& base, int days = kDefaultDays, int count = kDefaultCount,
             uint32_t openTimeoutMs = kDefaultOpenTimeoutMs, uint64_t sizeLimit = kDefaultSizeLimit);

  // The one write: an optional stamp "MM/DD hh:mm:ss[tick](elapsed)", the text (a "\n"
  // in it becomes CR LF), an optional CR LF. False when nothing could be written.
  bool Write(std::string_view text, bool stamp, bool lineBreak);

  bool WriteStampedLine(std::string_view text) { return Write(text, true, true); }
  bool WriteStamped(std::string_view text) { return Write(text, true, false); }
  bool WriteText(std::string_view text) { return Write(text, false, false); }
  bool WriteLine(std::string_view text) { return Write(text, false, true); }

  // The same four forms, formatting into at most kFormatLimit bytes first.
  bool WriteStampedLineF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool WriteStampedF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool WriteTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool WriteLineF(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // The period that the local date of when falls into, and the rotation file for it.
  int PeriodOf(std::time_t when) const;
  std::string PeriodFilePath(int period) const;
  std::string EmergencyFilePath() const;

 private:
  bool WriteFormatted(bool stamp, bool lineBreak, const char* format, va_list args);
  bool WriteLocked(std::string_view text, bool stamp, bool lineBreak);
  bool IsStalePeriodFile(const std::string& path, int period) const;
  bool OpenWithRetry(CExclusiveAppendFile& file, const std::string& path, bool startAfresh);
  bool OpenEmergencyFile(CExclusiveAppendFile& file);
  std::string MakeStamp();

  IClock& m_clock;
  IMessageHost* m_pHost;
  std::string m_strBase;
  int m_nDays = kDefaultDays;
  int m_nCount = kDefaultCount;
  uint32_t m_nOpenTimeoutMs = kDefaultOpenTimeoutMs;
  uint64_t m_nSizeLimit = kDefaultSizeLimit;
  // Serialises every write, so the user-interface and worker threads never interleave.
  std::mutex m_mutex;
  // Tick count of the last stamped line; with one trace object per process this is
  // the process's last stamp.
  bool m_bStamped = false;
  uint64_t m_nLastStampTick = 0;
};

}  // namespace ostrivane
