#include "diag/trace_log.h"

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "core/text.h"
#include "platform/date_time_clock.h"
#include "platform/file_io.h"

namespace ostrivane {
namespace {

constexpr uint32_t kOpenRetryMs = 100;

// Whole days from 1998-01-01 00:00:00 local time to when: the difference of the two
// local date-times, cut toward zero.
int64_t WholeDaysSince1998(std::time_t when) {
  static const double kStart = CDateTime::FromParts(1998, 1, 1, 0, 0, 0).GetDate();
  const CDateTime local = DateTimeFromUnix(when);
  return local.IsValid() ? static_cast<int64_t>(local.GetDate() - kStart) : 0;
}

}  // namespace

CxLogFile::CxLogFile(IClock& clock, IMessageHost* host) : m_clock(clock), m_pHost(host) {}

std::string CxLogFile::MakeBase(const std::string& folder, const std::string& title) {
  return JoinPath(folder, title);
}

void CxLogFile::Setup(const std::string& base, int days, int count, uint32_t openTimeoutMs,
                      uint64_t sizeLimit) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_strBase = base;
  // A zero would divide by zero in the period arithmetic.
  m_nDays = days < 1 ? 1 : days;
  m_nCount = count < 1 ? 1 : count;
  m_nOpenTimeoutMs = openTimeoutMs;
  m_nSizeLimit = sizeLimit;
}

int CxLogFile::PeriodOf(std::time_t when) const {
  return static_cast<int>((WholeDaysSince1998(when) - 1) / m_nDays);
}

std::string CxLogFile::PeriodFilePath(int period) const {
  // A clock set before 1998 gives a negative period; the index still stays in the
  // rotation rather than naming a file "-1.LOG".
  const int index = (period % m_nCount + m_nCount) % m_nCount;
  return StrPrintf("%s%d.LOG", m_strBase.c_str(), index);
}

std::string CxLogFile::EmergencyFilePath() const { return m_strBase + "E.LOG"; }

bool CxLogFile::Write(std::string_view text, bool stamp, bool lineBreak) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return WriteLocked(text, stamp, lineBreak);
}

bool CxLogFile::WriteLocked(std::string_view text, bool stamp, bool lineBreak) {
  if (m_strBase.empty()) {
    if (m_pHost) m_pHost->ShowMessage("error:none log file", EMsgIcon::kNone, EMsgButtons::kOk);
    return false;
  }
  const int period = PeriodOf(m_clock.Now());
  const std::string path = PeriodFilePath(period);

  CExclusiveAppendFile file;
  bool periodFile = true;
  if (!OpenWithRetry(file, path, IsStalePeriodFile(path, period))) {
    periodFile = false;
    if (!OpenEmergencyFile(file)) return false;
  }
  // Appending writes at the end whatever another program did to the file meanwhile.
  std::string bytes = stamp ? MakeStamp() : std::string();
  AppendCrLfLines(bytes, text);
  if (lineBreak) bytes += "\r\n";
  const bool written = file.Write(bytes);
  file.Close();
  // Best effort: the write has given the file a current time already.
  if (periodFile) static_cast<void>(SetModifiedTime(path, m_clock.Now()));
  return written;
}

// A period's file left over from an earlier round of the rotation, or one grown past
// the size limit, is started afresh. It is emptied only once the lock is held, so a
// file that another writer still has open is never taken away from under it.
bool CxLogFile::IsStalePeriodFile(const std::string& path, int period) const {
  const CPathStat info = StatPath(path);
  return info.exists && (PeriodOf(info.modified) != period || info.size > m_nSizeLimit);
}

bool CxLogFile::OpenWithRetry(CExclusiveAppendFile& file, const std::string& path, bool startAfresh) {
  const uint64_t start = m_clock.TickCount();
  while (!file.Open(path, startAfresh)) {
    if (TimeIsUp(m_clock, start, m_nOpenTimeoutMs)) return false;
    m_clock.Sleep(kOpenRetryMs);
  }
  return true;
}

// Tried once: a trace line is not worth a second wait.
bool CxLogFile::OpenEmergencyFile(CExclusiveAppendFile& file) {
  const std::string path = EmergencyFilePath();
  const CPathStat info = StatPath(path);
  return file.Open(path, info.exists && info.size > m_nSizeLimit);
}

std::string CxLogFile::MakeStamp() {
  CDateParts local;
  DateTimeFromUnix(m_clock.Now()).GetParts(local);
  const uint64_t tick = m_clock.TickCount();
  if (!m_bStamped) {
    m_bStamped = true;
    m_nLastStampTick = tick;
  }
  const uint64_t elapsed = tick - m_nLastStampTick;
  m_nLastStampTick = tick;
  return StrPrintf("%02d/%02d %02d:%02d:%02d[%08lu](%8lu)", local.month, local.day, local.hour,
                   local.minute, local.second, static_cast<unsigned long>(tick),
                   static_cast<unsigned long>(elapsed));
}

bool CxLogFile::WriteFormatted(bool stamp, bool lineBreak, const char* format, va_list args) {
  const std::string text = StrVPrintfLimited(kFormatLimit, format, args);
  return Write(text, stamp, lineBreak);
}

bool CxLogFile::WriteStampedLineF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool result = WriteFormatted(true, true, format, args);
  va_end(args);
  return result;
}

bool CxLogFile::WriteStampedF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool result = WriteFormatted(true, false, format, args);
  va_end(args);
  return result;
}

bool CxLogFile::WriteTextF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool result = WriteFormatted(false, false, format, args);
  va_end(args);
  return result;
}

bool CxLogFile::WriteLineF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool result = WriteFormatted(false, true, format, args);
  va_end(args);
  return result;
}

}  // namespace ostrivane
