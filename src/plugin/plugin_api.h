#pragma once
// One loaded plug-in: its library, its name and the exports it has. Every call into the
// plug-in goes through here and is guarded, so that nothing the plug-in throws reaches
// the program; an export the library lacks gives its substitute result.
#include <memory>
#include <string>

#include "core/plugin_abi.h"
#include "platform/shared_library.h"
#include "settings/plugin_selection.h"

namespace ostrivane {

// The longest title and description the program takes from a plug-in, in bytes.
constexpr size_t kPluginTitleBytes = 500;
constexpr size_t kPluginInfoBytes = 501;

// The exports of a plug-in, in the order they are looked up; null where the library
// lacks one.
struct CPginEntries {
  BK_SetChangeStrFuncProc setChangeStrFunc = nullptr;
  BK_GetTitleProc getTitle = nullptr;
  BK_GetInfoProc getInfo = nullptr;
  BK_FreeSaveDataProc freeSaveData = nullptr;
  BK_CopySaveDataProc copySaveData = nullptr;
  BK_AllocArrayProc allocArray = nullptr;
  BK_AllocElementProc allocElement = nullptr;
  BK_VersionProc version = nullptr;
  BK_InputParamProc inputParam = nullptr;
  BK_InputParamOKProc inputParamOK = nullptr;
  BK_OnStandbyProc onStandby = nullptr;
  BK_OnStartProc onStart = nullptr;
  BK_OnFinishProc onFinish = nullptr;
  BK_OnCopyProc onCopy = nullptr;
  BK_OnPacStartProc onPacStart = nullptr;
  BK_OnPacFinishProc onPacFinish = nullptr;
  BK_OnAllPacStartProc onAllPacStart = nullptr;
  BK_OnAllPacFinishProc onAllPacFinish = nullptr;
  BK_OnEndProc onEnd = nullptr;
};

// The arguments of BK_OnStandby and BK_OnStart.
struct CPginRunArgs {
  void* owner = nullptr;
  int testRun = 0;
  int reverse = 0;
  int itemNumber = 0;  // 1-based
  int itemCount = 0;
  const char* src = "";
  const char* dst = "";
  const char* srcWork = "";
  const char* dstWork = "";
};

// The library is owned here alone and closed once, when the record goes: records are
// never copied.
class CPginAPI final : public IPluginBlocks {
 public:
  CPginAPI(std::string name, std::string extension, std::unique_ptr<ISharedLibrary> library);
  ~CPginAPI() override;
  CPginAPI(const CPginAPI&) = delete;
  CPginAPI& operator=(const CPginAPI&) = delete;

  const std::string& Name() const { return m_strName; }
  const std::string& Extension() const { return m_strExtension; }
  bool IsLoaded() const { return m_bLoaded; }
  const CPginEntries& Entries() const { return m_entries; }

  // Loads the library at path and looks up its exports; a failure leaves the record
  // unloaded (the library closed) with the message to show in message.
  [[nodiscard]] bool Load(const std::string& path, std::string& message);

  // Hands the plug-in the program's text expansion and the interface version, then
  // asks for its title: what the program does before it asks a plug-in anything else.
  std::string Greet();
  std::string Title();
  std::string Info();

  // The memory functions of its saved blocks.
  void AllocArray(BK_SaveData& header) override;
  void AllocElement(BK_SaveData& element) override;
  void CopySaveData(const BK_SaveData& source, BK_SaveData& target) override;
  void FreeSaveData(BK_SaveData& header) override;

  // The settings calls: 0 cancelled or refused.
  int InputParam(void* owner, BK_SaveData& header, int itemNumber, int itemCount);
  int InputParamOK(void* owner, BK_SaveData& header, int itemNumber, int itemCount);

  // The run-time calls; the gates return 0 to stop.
  int OnStandby(const CPginRunArgs& args, BK_SaveData& header);
  int OnStart(const CPginRunArgs& args, BK_SaveData& header);
  void OnFinish(int itemNumber, int itemCount);
  int OnCopy(const std::string& srcFile, const std::string& dstFile, const std::string& srcFolder,
             const std::string& dstFolder, const std::string& relativeFolder, const std::string& fileName);
  void OnPacStart(int itemNumber, int itemCount, const std::string& folder, const std::string& archive);
  void OnPacFinish(int itemNumber, int itemCount, const std::string& folder, const std::string& archive);
  void OnAllPacStart(const std::string& folder, const std::string& archive);
  void OnAllPacFinish(const std::string& folder, const std::string& archive);
  void OnEnd(int itemNumber, int itemCount);

 private:
  std::string m_strName;
  std::string m_strExtension;
  std::unique_ptr<ISharedLibrary> m_library;
  bool m_bLoaded = false;
  CPginEntries m_entries;
};

}  // namespace ostrivane
