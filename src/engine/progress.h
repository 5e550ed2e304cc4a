#pragma once
// What a run tells the progress display, and the flag by which the user stops a run.
// The engine fills one CProgressInfo per report and hands it to an IProgress; the texts
// are borrowed for the call only, so a sink that keeps them copies them.
#include <atomic>
#include <cstdint>

namespace ostrivane {

// One report; a text left null is absent (the display keeps what it shows).
struct CProgressInfo {
  const char* count = nullptr;        // "( %d / %d )"
  const char* source = nullptr;
  const char* destination = nullptr;
  const char* status = nullptr;       // e.g. "【 ファイル情報読み込み中 】"
  const char* folder = nullptr;       // relative folder, "./" at the root
  const char* file = nullptr;
  int32_t kind = 0;                   // 0 texts, 1 start item bar, 2 advance, 3 start list bar, 4 step list bar
  int32_t steps = -1, total = -1, increment = 0;
};

class IProgress {
 public:
  virtual ~IProgress() = default;
  virtual void Report(const CProgressInfo& info) = 0;
  // Forgets the texts last shown, so the next report of the same text shows it again.
  virtual void ResetTexts() = 0;
};

// A report of texts only (status, folder, file; each may be null).
inline void ReportTexts(IProgress& progress, const char* status, const char* folder, const char* file) {
  CProgressInfo info;
  info.status = status;
  info.folder = folder;
  info.file = file;
  progress.Report(info);
}

// 1 while the run may go on, 0 once the user asked it to stop. The user-interface
// thread stores 0; the engine reads it at every file and folder.
using CRunFlag = std::atomic<int32_t>;

}  // namespace ostrivane
