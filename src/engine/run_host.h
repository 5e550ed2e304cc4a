#pragma once
// The run host: the one door between a run and a person. Everything a run shows, asks
// or reports goes through it — progress texts and bars, notices during slow steps,
// message boxes, the error question, the overwrite and delete confirmations and the
// result summary. The desktop program, the CLI and the tests each implement it; the
// engine and the job never show anything themselves.
#include <cstdint>
#include <memory>
#include <string>

#include "core/date_time.h"
#include "core/message_host.h"
#include "engine/copy_count.h"
#include "engine/progress.h"

namespace ostrivane {

struct CCopyDirList;

// Answers to the error question: skip and go on, stop, or try again.
enum EErrorAnswer : int32_t { kAnswerContinue = 2, kAnswerStop = 3, kAnswerRetry = 4 };

// How long a confirmation answer is remembered: not at all, for the rest of this copy
// item, or for the rest of the run.
enum ERemember : int32_t { kRememberNot = 0, kRememberItem = 1, kRememberRun = 2 };

struct CConfirmAnswer {
  bool yes = false;
  int32_t remember = kRememberNot;
};

struct COverwriteQuestion {
  std::string srcFolder;
  std::string srcName;
  CDateTime srcTime;
  uint64_t srcSize = 0;
  std::string dstFolder;
  std::string dstName;
  CDateTime dstTime;
  uint64_t dstSize = 0;
  int32_t mode = 0;  // 0 overwrite, 1 to the trash first, 2 to another folder first
};

struct CDeleteQuestion {
  std::string reason;  // e.g. "コピー先にのみ存在するファイルです"
  std::string folder;
  std::string name;    // a folder's name ends in "/"
  CDateTime time;
  bool isFile = true;
};

// A notice shown during a slow step (restoring, saving generations, cleaning up); it
// goes away when the object is destroyed.
class INotice {
 public:
  virtual ~INotice() = default;
  virtual void SetSubText(const std::string& text) = 0;
  virtual void StartProgress(int32_t low, int32_t high, int32_t positions) = 0;
  virtual void StepProgress() = 0;
};

class IRunHost : public IMessageHost, public IProgress {
 public:
  // The error question with the prompt text; one of 2, 3, 4.
  virtual int32_t AskError(const std::string& prompt) = 0;
  virtual CConfirmAnswer AskOverwrite(const COverwriteQuestion& question) = 0;
  virtual CConfirmAnswer AskDelete(const CDeleteQuestion& question) = 0;
  virtual std::unique_ptr<INotice> OpenNotice(const std::string& first, const std::string& second) = 0;
  // The result summary with the run's totals; the completion actions of the list
  // follow it (sound, network message).
  virtual void ShowSummary(const CCopyCount& totals, const CCopyDirList& list) = 0;
  // After a run: show the result log at path with program (empty: the file type's
  // default application). The desktop program starts it; a front end without a display
  // may only tell the user where the log is.
  virtual void OpenLog(const std::string& program, const std::string& path) = 0;
};

}  // namespace ostrivane
