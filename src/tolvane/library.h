#pragma once
// The plug-in's library-wide state, one per loaded library, and its entry points: the
// functions behind the fifteen exports. Each entry point is safe to call in any order
// and with any block the program hands over; none lets an exception out.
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

class CTolvaneLibrary {
 public:
  // The one instance of the loaded library.
  static CTolvaneLibrary& Instance();
  CTolvaneLibrary();
  ~CTolvaneLibrary();
  CTolvaneLibrary(const CTolvaneLibrary&) = delete;
  CTolvaneLibrary& operator=(const CTolvaneLibrary&) = delete;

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

// The entry points, one per export.
BK_ChangeStrFunc SetChangeStrFunc(BK_ChangeStrFunc callback) noexcept;
void GetTitle(char* title) noexcept;
void GetInfo(char* info) noexcept;
void FreeSaveData(BK_SaveData* header) noexcept;
void CopySaveData(const BK_SaveData* source, BK_SaveData* target) noexcept;
void AllocArrayOf(BK_SaveData* header) noexcept;
void AllocElementOf(BK_SaveData* element) noexcept;
void Version(int hostVersion) noexcept;
int InputParam(void* owner, BK_SaveData* header, int itemNumber, int itemCount) noexcept;
int InputParamOK(void* owner, BK_SaveData* header, int itemNumber, int itemCount) noexcept;
int OnStandby(void* owner, int testRun, int reverse, int itemNumber, int itemCount, const char* src, const char* dst,
              const char* srcWork, const char* dstWork, BK_SaveData* header) noexcept;
int OnStart(void* owner, int testRun, int reverse, int itemNumber, int itemCount, const char* src, const char* dst,
            const char* srcWork, const char* dstWork, BK_SaveData* header) noexcept;
void OnFinish(int itemNumber, int itemCount) noexcept;
int OnCopy(const char* srcFile, const char* dstFile, const char* srcFolder, const char* dstFolder,
           const char* relativeFolder, const char* fileName) noexcept;
void OnEnd(int itemNumber, int itemCount) noexcept;

// The bytes an entry point may write for the title (BK_GetTitle) and the description
// (BK_GetInfo), its NUL included.
inline constexpr size_t kTitleBytes = 500;
inline constexpr size_t kInfoBytes = 501;

}  // namespace ostrivane::tolvane
