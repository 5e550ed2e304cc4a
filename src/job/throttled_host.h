#pragma once
// A run host in front of another that passes progress on at most a given number of times
// a second. A run reports every file and folder; a display that redraws for each (a
// terminal line, a window on another thread) would cost more than the copy. In between,
// texts are coalesced (the latest of each, dropping those a newer text clears, never one
// the display already shows), advances of the item bar summed (units and bytes), and of
// the reports within a file only the latest is kept (dropped once a new file text or an
// advance shows that the file is done; it follows the advance it belongs after). The starts of the bars
// and the list bar's steps pass at once, after what was held back, so the bars stay in
// order. Everything else the host does passes straight through, after the held progress,
// so a question or a message never stands behind a stale progress line.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/run_host.h"
#include "platform/clock.h"

namespace ostrivane {

class CThrottledHost final : public IRunHost {
 public:
  // target receives at most updatesPerSecond progress reports a second (besides the
  // bar starts and steps); clock tells the time.
  CThrottledHost(IRunHost& target, IClock& clock, uint32_t updatesPerSecond);
  CThrottledHost(const CThrottledHost&) = delete;
  CThrottledHost& operator=(const CThrottledHost&) = delete;

  // Passes on what is held back, now.
  void Flush();

  void Report(const CProgressInfo& info) override;
  void Note(ERunNote kind, const std::string& line) override;
  void ResetTexts() override;
  EMsgAnswer ShowMessage(const std::string& text, EMsgIcon icon, EMsgButtons buttons) override;
  EErrorAnswer AskError(const std::string& prompt) override;
  CConfirmAnswer AskOverwrite(const COverwriteQuestion& question) override;
  CConfirmAnswer AskDelete(const CDeleteQuestion& question) override;
  std::unique_ptr<INotice> OpenNotice(const std::string& first, const std::string& second) override;
  void ShowSummary(const CCopyCount& totals) override;
  ICompletionOutput* CompletionOutput() override;
  void OpenLog(const std::string& program, const std::string& path) override;

 private:
  // The six texts in the order a display takes them: count, source, destination,
  // status, folder, file.
  static constexpr size_t kTextCount = 6;

  // Where the copy of the current file has come.
  struct CFileBytes {
    int64_t copied;
    int64_t size;
  };

  void Hold(const CProgressInfo& info);
  // Sends what is held: the texts and the summed advance with a report of kind (steps,
  // total and bytes as it uses them), then the latest report within the file.
  void Send(EProgressKind kind, int32_t steps = -1, int32_t total = -1, int64_t bytes = 0);

  IRunHost& m_target;
  IClock& m_clock;
  uint64_t m_nIntervalMs;
  std::optional<uint64_t> m_nLastSentTick;  // when progress last went out
  std::array<std::optional<std::string>, kTextCount> m_pending;  // held back
  // What the display shows, where known (not after a reset of the shown texts).
  std::array<std::optional<std::string>, kTextCount> m_shown;
  int64_t m_nPendingUnits = 0;  // advances of the item bar held back
  int64_t m_nPendingBytes = 0;  // and the bytes of their files
  std::optional<CFileBytes> m_pendingFile;  // the latest report within the current file
};

}  // namespace ostrivane
