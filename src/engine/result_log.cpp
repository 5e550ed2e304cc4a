/*
 * Gathers lines in m_pending and hands them to m_file once 256 KiB have piled up, or on Flush.
 * Lines given before an Open with logging on has succeeded are dropped. Reopening and destruction
 * both go through Close, which flushes first.
 */
#include "engine/result_log.h"

#include "core/str_format.h"
#include "core/text.h"

namespace ostrivane {
namespace {

// Lines are written in blocks of about this size.
constexpr size_t kFlushBytes = 256 * 1024;

}  // namespace

CResultLog::~CResultLog() { Close(); }

bool CResultLog::Open(const std::string& path, bool loggingOn, bool append, IClock& clock) {
  // Lines still pending belong to the previous file, so they are written before m_file is
  // reopened.
  Close();
  m_bLogging = loggingOn;
  m_bAppend = append;
  m_strPath = path;
  if (!loggingOn) return true;
  const EOpenResult opened =
      OpenRetry(m_file, path, append ? EOpenMode::kAppend : EOpenMode::kWrite, kOpenTimeoutMs, clock);
  if (opened != EOpenResult::kOpened) {
    m_file.Close();
    m_bLogging = false;
    return false;
  }
  return true;
}

void CResultLog::WriteLine(std::string_view text) {
  if (!m_bLogging || !m_file.IsOpen()) return;
  AppendCrLfLines(m_pending, text);
  m_pending += "\r\n";
  if (m_pending.size() >= kFlushBytes) Flush();
}

void CResultLog::WriteLineF(const char* format, ...) {
  if (!m_bLogging || !m_file.IsOpen()) return;
  va_list args;
  va_start(args, format);
  const std::string line = StrVPrintfLimited(kLineLimit, format, args);
  va_end(args);
  WriteLine(line);
}

void CResultLog::Flush() {
  // Write failures of the log are not reported.
  if (m_file.IsOpen() && !m_pending.empty()) static_cast<void>(m_file.Write(m_pending));
  // Cleared even after a failed write: those lines are lost, but the buffer cannot keep growing.
  m_pending.clear();
}

void CResultLog::Close() {
  Flush();
  m_file.Close();
}

bool CResultLog::Identity(CFileIdentity& identity) const { return IdentityOfFile(m_file, identity); }

}  // namespace ostrivane
