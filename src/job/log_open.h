#pragma once
// Where a copy item's result log lies, how a pass opens it (asking for a missing
// folder, appending when consecutive items share one file), and the logs shown after
// a run.
#include <string>

#include "engine/item_run.h"
#include "engine/run_host.h"
#include "settings/copy_dir_list.h"

namespace ostrivane {

class CAppSettings;

// The log folder of item by m_nLogPlace: 1 the destination m_strDst, 2 the source
// m_strSrc (as the validation resolved them; a reverse run does not swap them here),
// 3 m_strLogDir, 4 (and any other value) the settings folder.
std::string LogFolder(const CCopyDirInfo& item, const CAppSettings& settings);
// The log folder and m_strLogName joined by "/".
std::string LogPath(const CCopyDirInfo& item, const CAppSettings& settings);

// Opens the item's log for one pass (run.m_pRun set, run.m_nIndex its position).
// With logging on and no such folder, asks whether to create it; No ends the job.
// The file is appended to when the item's mode is 2, when this is the second pass over
// the item (so the first pass's lines stay), or when the item is not the first of the
// run and the path is the one the most recent opening used; the context keeps that
// path. An open that fails is reported through the error policy: retry, go on without
// a log for this pass, or end the job.
void OpenItemLog(CItemRun& run, bool secondPass);  // throw CTryErr

// One log to show after the run: its path (the key, compared without regard to case)
// and the program to show it with.
struct COpenLogfile {
  std::string m_strPath;
  std::string m_strApp;

  static constexpr auto KeyMember() { return &COpenLogfile::m_strPath; }
};

// The logs the items ask to have opened after the run (logging and opening both on)
// that exist as files, each path once, a later item's program replacing an earlier one's, in key order.
// Taken while the items' folders are still resolved.
class CLogsToOpen {
 public:
  void Collect(const CCopyDirList& list, const CAppSettings& settings);
  // Hands each entry to the host, in key order.
  void Open(IRunHost& host) const;
  int GetCount() const { return m_logs.GetCount(); }
  const COpenLogfile& GetAt(int index) const { return m_logs.GetAt(index); }

 private:
  TTStrKeyArrayI<COpenLogfile> m_logs;
};

// Starts program (a command text: the program, possibly in double quotes, and its own
// arguments) with path as its last argument; an empty program, or one that cannot be
// started, opens path with the desktop's default application. True when something was
// started.
bool StartLogViewer(const std::string& program, const std::string& path);

}  // namespace ostrivane
