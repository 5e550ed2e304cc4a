#pragma once
// The run host: the one door between a run and a person. Everything a run shows, asks
// or reports goes through it: progress texts and bars, notices during slow steps,
// message boxes, the error question, the overwrite and delete confirmations, the result
// summary, the means of the completion actions and the result logs to show afterwards.
// The desktop program, the CLI and the tests each implement it; the engine and the job
// never show anything themselves.
//
// Threads. Every call is made on the thread that runs the run (the desktop program's
// worker thread), one at a time. A call that asks something returns only with the
// answer, and the run waits meanwhile; a host whose window lives on another thread
// hands the question over and blocks until it is answered. The user's stop request is
// not a call: the front end stores 0 in the run flag (progress.h) from its own thread,
// also while a question is open, and the run winds down at its next check point after
// the question is answered.
//
// A quiet run (the command line's M switch) shows no notice, no result summary and no
// failure message box, and plays no completion action; it still reports progress and
// still asks its questions.
#include <cstdint>
#include <memory>
#include <string>

#include "core/date_time.h"
#include "core/message_host.h"
#include "engine/completion_output.h"
#include "engine/copy_count.h"
#include "engine/progress.h"

namespace ostrivane {

// The answer to the error question ("エラーが発生しました。"). The numbers are those the
// error policy stores (m_nErrorMode 2 skip, 3 stop).
enum class EErrorAnswer : int32_t {
  kContinue = 2,  // "処理を続行（次へ進む）": leave this file or folder and go on; also
                  // the answer of a dialog closed any other way
  kStop = 3,      // "処理を中断する": the item's pass fails and the run ends
  kRetry = 4,     // "もう一度実行する": try the same operation again (and ask again
                  // should it fail again)
};

// How long a confirmation answer is kept ("以降このﾒｯｾｰｼﾞを出さない、下記内容で動作させる"):
// not at all (the plain yes and no buttons), for the rest of this copy item's pass, or
// for the rest of the run ("（コピー一覧）で設定した全てについても同じ動作" ticked).
enum class ERemember : int32_t { kNot = 0, kItem = 1, kRun = 2 };

struct CConfirmAnswer {
  bool yes = false;  // overwrite (or move aside) / delete this entry
  ERemember remember = ERemember::kNot;
};

// The overwrite question ("ファイルの上書き") for one file.
struct COverwriteQuestion {
  std::string srcFolder;
  std::string srcName;
  CDateTime srcTime;  // invalid when the file has none
  uint64_t srcSize = 0;
  std::string dstFolder;
  std::string dstName;
  CDateTime dstTime;
  uint64_t dstSize = 0;
  int32_t mode = 0;  // 0 overwrite, 1 to the trash first, 2 to another folder first
};

// The delete question ("ファイルの削除") for one file or folder.
struct CDeleteQuestion {
  std::string reason;  // e.g. "コピー先にのみ存在するファイルです"
  std::string folder;
  std::string name;    // a folder's name ends in "/"
  CDateTime time;
  bool isFile = true;
};

// A notice shown during a slow step (restoring, saving generations, cleaning up),
// optionally with a bar; it goes away when the object is destroyed, on the run's thread.
class INotice {
 public:
  virtual ~INotice() = default;
  virtual void SetSubText(const std::string& text) = 0;
  // A bar over the units low..high in at most positions positions, then one unit per
  // step.
  virtual void StartProgress(int32_t low, int32_t high, int32_t positions) = 0;
  virtual void StepProgress() = 0;
};

// What a run writes into an item's result log that the user is told as it happens too,
// also when the item keeps no log.
enum class ERunNote {
  kFailure,       // a failure's line ("※ コピーに失敗:%s\n%s", ...), under every error
                  // policy, before the policy or the user answers it
  kSkippedEntry,  // an entry the scan passed over (a FIFO, socket or device)
};

class IRunHost : public IMessageHost, public IProgress {
 public:
  // IMessageHost::ShowMessage: a message box; the run uses it for refusals before it
  // starts, questions of the preparation and messages at the end of a failed item. The
  // only questions with Yes and No a run asks are whether to create a missing folder
  // (the source folder, the folder of a result log); No ends the run.
  // IProgress: the reports of progress.h.

  // A line of kind for the user, as the run writes it to the item's result log (lines
  // separated by "\n").
  virtual void Note(ERunNote kind, const std::string& line) = 0;

  // The error question with the prompt text (lines separated by "\n"); asked only for
  // an item whose error policy is to ask. Any answer outside the three counts as kStop.
  virtual EErrorAnswer AskError(const std::string& prompt) = 0;
  // The confirmations. An answer remembered for the item or the run is kept by the run,
  // which does not ask again while it holds.
  virtual CConfirmAnswer AskOverwrite(const COverwriteQuestion& question) = 0;
  virtual CConfirmAnswer AskDelete(const CDeleteQuestion& question) = 0;
  // Opens a notice with two texts (the second may be empty); never null.
  virtual std::unique_ptr<INotice> OpenNotice(const std::string& first, const std::string& second) = 0;
  // The result summary ("結果") with the run's totals, after the last item of a run
  // that went through every item. Right after it returns, the run plays the completion
  // actions of the copy list through CompletionOutput: a host that wants them heard
  // while the summary is on screen returns once it is shown.
  virtual void ShowSummary(const CCopyCount& totals) = 0;
  // Where the completion actions go; null when this front end plays and sends nothing.
  virtual ICompletionOutput* CompletionOutput() = 0;
  // After a run, each result log that asks to be opened, once per path: show the log
  // at path with program (a command text; empty: the file type's default application).
  // The desktop program starts it; a front end without a display may only tell the user
  // where the log is.
  virtual void OpenLog(const std::string& program, const std::string& path) = 0;
};

}  // namespace ostrivane
