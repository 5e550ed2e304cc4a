#pragma once
// What a run tells the progress display, and the flag by which the user stops a run.
//
// The run fills one CProgressInfo per report and hands it to an IProgress on the run's
// own thread. A display keeps six texts and two bars:
//   - the count text "( %d / %d )" (item number from 1, number of items), the source and
//     destination folders of the pass, a status text for the phase ("【 ファイル情報読み
//     込み中 】", "【 ファイルの比較とコピー 】", "【 ファイル削除中 】"), the folder being
//     worked on (relative to the item's root, "./" for the root) and the file name;
//   - the list bar, one position per copy item, and the item bar, the progress inside
//     the current item.
// A text replaces what the display shows for it, and clears the texts below it: a new
// count text clears all five others; a new source or destination text clears the status,
// folder and file texts; a new folder text clears the file text. A display takes a
// report's texts in that order (count, source, destination, status, folder, file), then
// its bar.
//
// The order of a run's reports: one kStartListBar with the number of items. At the start
// of each item a ResetTexts, the count text, kStepListBar, and kStartItemBar with steps 1
// and total 1 (the item's size is not known yet). When the tree is counted first (the
// two-pass form, used while the progress bars are shown), after the counting pass
// another kStartItemBar with steps kItemBarPositions and the number of files and folders
// read (and the bytes of its files), then ResetTexts and the count text again. During
// the work: texts, and kAdvanceItemBar with the units begun (one per file or folder
// compared, given before the file's own texts) and, once files are done (copied, found
// up to date, failed or left out), their bytes; while a file larger than one block of
// the work buffer is copied, kFileProgress with how much of it is copied.
//
// The texts are borrowed for the call only: a sink that keeps them copies them.
#include <atomic>
#include <cstdint>

namespace ostrivane {

// What a report asks of the bars. The numbers are those the progress messages have
// always carried.
enum class EProgressKind : int32_t {
  kTexts = 0,           // only the texts; the bars stay as they are
  kStartItemBar = 1,    // start the item bar: total units in at most steps positions
  kAdvanceItemBar = 2,  // increment more units of the item bar are done, and bytes
                        // more bytes of files; either may be 0, never both
  kStartListBar = 3,    // start the list bar: total is the number of copy items; with
                        // fewer than 2 items a display may leave the list bar hidden
  kStepListBar = 4,     // the next copy item begins: step the list bar once
  kFileProgress = 5,    // how far the copy of the current file (the last file text) has
                        // come: bytes of fileSize; the bars stay as they are
};

// The item bar's positions for an item whose tree was counted: however large the tree,
// the bar moves at most this many times, so a display is never flooded with bar updates.
inline constexpr int32_t kItemBarPositions = 50;

// One report; a text left null is absent (the display keeps what it shows).
struct CProgressInfo {
  const char* count = nullptr;        // "( %d / %d )"
  const char* source = nullptr;       // the from side's folder of the pass
  const char* destination = nullptr;  // the to side's folder of the pass
  const char* status = nullptr;       // the phase, e.g. "【 ファイル情報読み込み中 】"
  const char* folder = nullptr;       // relative folder, "./" at the root
  const char* file = nullptr;         // file name
  EProgressKind kind = EProgressKind::kTexts;
  // kStartItemBar: the most positions the bar may have. The bar gets the smaller of
  // steps and total positions, each worth total / positions units (none when total is
  // 0: the bar stays empty for the item). -1 in other kinds.
  int32_t steps = -1;
  // kStartItemBar: the work units of the item; kStartListBar: the number of copy items.
  // -1 in other kinds.
  int32_t total = -1;
  // kAdvanceItemBar: the units begun since the previous advance.
  int32_t increment = 0;
  // kStartItemBar: the bytes of the files of the counted tree, 0 when the tree was not
  // counted. kAdvanceItemBar: the bytes of the files done since the previous advance
  // (their sizes as read). kFileProgress: the bytes of the current file copied so far.
  int64_t bytes = 0;
  // kFileProgress: the size of the current file as read.
  int64_t fileSize = 0;
};

class IProgress {
 public:
  virtual ~IProgress() = default;
  // One report, on the run's thread. A display that cannot keep up may coalesce texts
  // (CThrottledHost does it for any host), but must apply the bar kinds in order.
  virtual void Report(const CProgressInfo& info) = 0;
  // Forgets the texts last shown, so that the next report of the same text shows it
  // again (the run calls it at the start of each pass over an item).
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

// A report of a bar (steps, total, increment and bytes as the kind uses them).
inline void ReportBar(IProgress& progress, EProgressKind kind, int32_t steps = -1, int32_t total = -1,
                      int32_t increment = 0, int64_t bytes = 0) {
  CProgressInfo info;
  info.kind = kind;
  info.steps = steps;
  info.total = total;
  info.increment = increment;
  info.bytes = bytes;
  progress.Report(info);
}

// How far the copy of the current file has come.
inline void ReportFileProgress(IProgress& progress, int64_t copied, int64_t fileSize) {
  CProgressInfo info;
  info.kind = EProgressKind::kFileProgress;
  info.bytes = copied;
  info.fileSize = fileSize;
  progress.Report(info);
}

// 1 while the run may go on, 0 once the user asked it to stop. The front end stores 0
// from any thread (a stop button, a signal handler: it is lock-free); the run reads it
// at every file and folder and winds down at the next such point. A run never sets it.
using CRunFlag = std::atomic<int32_t>;

}  // namespace ostrivane
