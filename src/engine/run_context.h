#pragma once
// What every copy item of one run shares: the run host, the clock, the copy buffers,
// the run's flags and remembered answers, and the files a run must never overwrite or
// delete. RunList makes one for the run and hands it to each item.
#include <cstdint>
#include <string>

#include "core/date_time.h"
#include "engine/progress.h"
#include "engine/run_host.h"
#include "platform/clock.h"
#include "platform/file_copy.h"
#include "platform/file_ops.h"

namespace ostrivane {

class CAppSettings;
class CTokenExpander;
class CxLogFile;

// Why a run stopped before its end.
enum class EStopReason {
  kNone,         // it did not stop
  kErrorPolicy,  // a failure, and the item's error policy is to stop (m_nErrorMode 3)
  kErrorAnswer,  // a failure, and the error question was answered "処理を中断する"
  kUserStop,     // the user asked it to stop (the run flag: a stop button, a signal)
  kItemFailed,   // the item could not go on for another reason, which the run has
                 // shown (a refused question, a plug-in, the generation store, the platform)
};

struct CRunStop {
  EStopReason m_reason = EStopReason::kNone;
  int m_nItem = -1;          // 0-based index of the item it stopped on
  std::string m_strFailure;  // the failure's line (kErrorPolicy, kErrorAnswer)
};

struct CRunContext {
  CRunContext(IRunHost& host, IClock& clock, const CAppSettings& settings, CCopyBuffers& buffers,
              CRunFlag& runFlag)
      : m_host(host), m_clock(clock), m_settings(settings), m_buffers(buffers), m_runFlag(runFlag) {}
  CRunContext(const CRunContext&) = delete;
  CRunContext& operator=(const CRunContext&) = delete;

  IRunHost& m_host;
  IClock& m_clock;
  const CAppSettings& m_settings;
  CCopyBuffers& m_buffers;
  CRunFlag& m_runFlag;
  CxLogFile* m_pTrace = nullptr;  // the debug trace, when there is one
  // Expands the substitution tokens of texts used during the run (the move-aside folder
  // of overwrite mode 3); without one such a text is taken as it stands.
  CTokenExpander* m_pTokens = nullptr;

  bool m_bTest = false;     // compare, count and log; change nothing
  bool m_bReverse = false;  // the destination is read and the source written
  bool m_bQuiet = false;    // no windows: no summary, hidden notices, no failure boxes

  int m_nCurrentItem = 0;  // 0-based index of the item being run
  int m_nItemCount = 0;
  CDateTime m_dtStart;     // the run's start time, every item's m_dtRun

  // Remembered answers for the whole run: 0 ask, 1 yes, 2 no.
  int32_t m_nOverwriteDecision = 0;
  int32_t m_nDeleteDecision = 0;

  // The path of the most recent result-log opening. It outlives the run: whoever makes
  // the context of a run seeds it from the previous run's and takes it back afterwards.
  std::string m_strLastLogPath;

  // The first failure whose answer stopped the run (ReportError records it), and how
  // many failures were answered "skip and go on".
  CRunStop m_stop;
  int32_t m_nFailuresPassed = 0;

  // The open settings document: never overwritten or deleted by a run. Compared by
  // device and inode, not by path text.
  bool m_bHasDocument = false;
  CFileIdentity m_document;
};

// True when path names the same file as identity (same device and inode).
bool SameFile(const std::string& path, const CFileIdentity& identity);

}  // namespace ostrivane
