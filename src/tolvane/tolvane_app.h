#pragma once
// The plug-in's library-wide state, one per loaded library: the program's expansion and
// version, the last edited block, the run in progress, the archiver library, and where
// messages go. The entry points reach it through Instance(); everything below them is
// handed what it needs.
#include <memory>
#include <string>

#include "core/plugin_abi.h"
#include "pack/unlha_api.h"
#include "platform/clock.h"
#include "platform/shared_library.h"
#include "tolvane/expansion.h"
#include "tolvane/front.h"
#include "tolvane/run.h"

namespace ostrivane::tolvane {

class CTolvaneApp {
 public:
  // The one instance of the loaded library.
  static CTolvaneApp& Instance();
  CTolvaneApp();
  ~CTolvaneApp();
  CTolvaneApp(const CTolvaneApp&) = delete;
  CTolvaneApp& operator=(const CTolvaneApp&) = delete;

  // Seams: where messages go (standard error until set), the clock, and the archiver
  // library's path (beside this library, else beside the program). Null restores the
  // default.
  void SetFront(ITolvaneFront* front);
  void SetClock(IClock* clock);
  void SetArchiverPath(const std::string& path);

  ITolvaneFront& Front() { return *m_pFront; }
  IClock& Clock() { return *m_pClock; }
  CExpansion& Expansion() { return m_expansion; }
  // The run in progress, or null.
  CTolvaneRun* Run() { return m_pRun.get(); }

  bool m_bHostCurrent = false;
  bool m_bNoticePending = true;
  // A copy of the block last confirmed in the dialog or last used by a run's item 1,
  // which BK_InputParamOK hands to the other items; owned here, so it never points into
  // a selection the program has since freed.
  BK_SaveData m_lastEdited{};
  bool m_bHasLastEdited = false;

  // Keeps a copy of block as the last edited block.
  void RememberEdited(const BK_SaveData& block);
  // Starts a run for item 1 (ending any run before it); false when its checks fail.
  bool StartRun(void* owner, const BK_SaveData& block);
  // Ends the run in progress, if any.
  void EndRun();

 private:
  CUnlhaAPI& Archiver();

  CExpansion m_expansion;
  std::unique_ptr<ITolvaneFront> m_pStderrFront;
  ITolvaneFront* m_pFront;
  CSystemClock m_systemClock;
  IClock* m_pClock;
  std::string m_strArchiverPath;
  CSharedLibrary m_archiverLibrary;
  std::unique_ptr<CUnlhaAPI> m_pArchiver;
  std::unique_ptr<CTolvaneRun> m_pRun;
};

}  // namespace ostrivane::tolvane
