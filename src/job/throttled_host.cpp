#include "job/throttled_host.h"

#include <algorithm>
#include <limits>

namespace ostrivane {
namespace {

// The first text a display clears when it takes text index: the count clears every
// other, the source and the destination clear status, folder and file, the folder
// clears the file. Every later index is cleared too; kTexts means none.
constexpr size_t kTexts = 6;
constexpr size_t kFirstCleared[kTexts] = {1, 3, 3, kTexts, 5, kTexts};

// The texts of a report, in that order.
constexpr const char* CProgressInfo::*kTextMembers[kTexts] = {
    &CProgressInfo::count,  &CProgressInfo::source, &CProgressInfo::destination,
    &CProgressInfo::status, &CProgressInfo::folder, &CProgressInfo::file};

// Kinds that shape the bars: they pass at once, in order.
bool ShapesBars(EProgressKind kind) {
  return kind == EProgressKind::kStartItemBar || kind == EProgressKind::kStartListBar ||
         kind == EProgressKind::kStepListBar;
}

}  // namespace

CThrottledHost::CThrottledHost(IRunHost& target, IClock& clock, uint32_t updatesPerSecond)
    : m_target(target), m_clock(clock), m_nIntervalMs(1000 / std::max<uint32_t>(updatesPerSecond, 1)) {}

void CThrottledHost::Hold(const CProgressInfo& info) {
  for (size_t i = 0; i < kTexts; ++i) {
    const char* text = info.*kTextMembers[i];
    if (text == nullptr) continue;
    m_pending[i] = text;
    // What the display would clear on taking this text is stale once it arrives.
    for (size_t cleared = kFirstCleared[i]; cleared < kTexts; ++cleared) m_pending[cleared].reset();
  }
  // A new file, or a new unit of work: the copy within the file held back is over.
  if (info.file != nullptr) m_pendingFile.reset();
  if (info.kind == EProgressKind::kAdvanceItemBar && (info.increment > 0 || info.bytes > 0)) {
    m_nPendingUnits += std::max(info.increment, 0);
    m_nPendingBytes += std::max<int64_t>(info.bytes, 0);
    m_pendingFile.reset();
  }
  if (info.kind == EProgressKind::kFileProgress) m_pendingFile = CFileBytes{info.bytes, info.fileSize};
}

void CThrottledHost::Send(EProgressKind kind, int32_t steps, int32_t total, int64_t bytes) {
  CProgressInfo info;
  bool any = false;
  for (size_t i = 0; i < kTexts; ++i) {
    if (!m_pending[i] || m_shown[i] == m_pending[i]) continue;
    info.*kTextMembers[i] = m_pending[i]->c_str();
    any = true;
    m_shown[i] = m_pending[i];
    for (size_t cleared = kFirstCleared[i]; cleared < kTexts; ++cleared) m_shown[cleared] = std::string();
  }
  info.kind = kind;
  info.steps = steps;
  info.total = total;
  info.bytes = bytes;
  if (kind == EProgressKind::kTexts && (m_nPendingUnits > 0 || m_nPendingBytes > 0)) {
    info.kind = EProgressKind::kAdvanceItemBar;
    info.increment = static_cast<int32_t>(std::min<int64_t>(m_nPendingUnits, std::numeric_limits<int32_t>::max()));
    info.bytes = m_nPendingBytes;
    m_nPendingUnits -= info.increment;
    m_nPendingBytes = 0;
    any = true;
  }
  if (any || kind != EProgressKind::kTexts) {
    m_target.Report(info);
    m_nLastSentTick = m_clock.TickCount();
  }
  for (auto& pending : m_pending) pending.reset();
  if (m_pendingFile && m_nPendingUnits == 0) {
    ReportFileProgress(m_target, m_pendingFile->copied, m_pendingFile->size);
    m_nLastSentTick = m_clock.TickCount();
    m_pendingFile.reset();
  }
}

void CThrottledHost::Flush() {
  while (m_nPendingUnits > 0) Send(EProgressKind::kTexts);
  Send(EProgressKind::kTexts);
}

void CThrottledHost::Report(const CProgressInfo& info) {
  if (ShapesBars(info.kind)) {
    Flush();
    Hold(info);
    Send(info.kind, info.steps, info.total, info.bytes);
    return;
  }
  Hold(info);
  if (!m_nLastSentTick || m_clock.TickCount() - *m_nLastSentTick >= m_nIntervalMs) Send(EProgressKind::kTexts);
}

void CThrottledHost::Note(ERunNote kind, const std::string& line) {
  Flush();
  m_target.Note(kind, line);
}

void CThrottledHost::ResetTexts() {
  for (auto& shown : m_shown) shown.reset();
  m_target.ResetTexts();
}

EMsgAnswer CThrottledHost::ShowMessage(const std::string& text, EMsgIcon icon, EMsgButtons buttons) {
  Flush();
  return m_target.ShowMessage(text, icon, buttons);
}

EErrorAnswer CThrottledHost::AskError(const std::string& prompt) {
  Flush();
  return m_target.AskError(prompt);
}

CConfirmAnswer CThrottledHost::AskOverwrite(const COverwriteQuestion& question) {
  Flush();
  return m_target.AskOverwrite(question);
}

CConfirmAnswer CThrottledHost::AskDelete(const CDeleteQuestion& question) {
  Flush();
  return m_target.AskDelete(question);
}

std::unique_ptr<INotice> CThrottledHost::OpenNotice(const std::string& first, const std::string& second) {
  Flush();
  return m_target.OpenNotice(first, second);
}

void CThrottledHost::ShowSummary(const CCopyCount& totals) {
  Flush();
  m_target.ShowSummary(totals);
}

ICompletionOutput* CThrottledHost::CompletionOutput() { return m_target.CompletionOutput(); }

void CThrottledHost::OpenLog(const std::string& program, const std::string& path) {
  Flush();
  m_target.OpenLog(program, path);
}

}  // namespace ostrivane
