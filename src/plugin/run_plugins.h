#pragma once
// The plug-ins' part in a run: at each fixed point of an item's pass, the item's
// selections are walked in their stored order and every ticked one whose plug-in is
// loaded is called with its own saved block. The gates (start, standby, each copied
// file) stop at the first plug-in that says 0.
#include <string>

#include "job/run_seams.h"
#include "plugin/plugin_table.h"

namespace ostrivane {

class CRunPlugins final : public IRunPlugins {
 public:
  // owner: what the plug-ins take as the owner of their windows during the run (the
  // progress window; null where there is none).
  explicit CRunPlugins(CPluginTable& table, void* owner = nullptr) : m_table(table), m_pOwner(owner) {}

  int OnStart(CItemRun& run) override;
  int OnStandby(CItemRun& run) override;
  void OnFinish(CItemRun& run) override;
  void OnPacStart(CItemRun& run, const std::string& folder, const std::string& archive) override;
  void OnPacFinish(CItemRun& run, const std::string& folder, const std::string& archive) override;
  void OnAllPacStart(const std::string& folder, const std::string& archive) override;
  void OnAllPacFinish(const std::string& folder, const std::string& archive) override;
  void OnEnd(int itemNumber, int itemCount, const CCopyDirInfo& item) override;
  ICopyListener* CopyListener(CItemRun& run) override;

 private:
  // Tells every plug-in of the item about a copied file.
  class CCopyListener final : public ICopyListener {
   public:
    explicit CCopyListener(CRunPlugins& owner) : m_owner(owner) {}
    const CCopyDirInfo* m_pItem = nullptr;
    int OnCopy(const std::string& src, const std::string& dst, const std::string& srcFolder,
               const std::string& dstFolder, const std::string& rel, const std::string& name) override;

   private:
    CRunPlugins& m_owner;
  };

  // Calls call(plug-in, selection) for each ticked selection of item whose plug-in is
  // loaded, in stored order; stops at the first call that returns 0 and returns 0 then.
  template <typename Call>
  int EachTicked(const CCopyDirInfo& item, Call&& call);
  int Gate(CItemRun& run, bool standby);

  CPluginTable& m_table;
  void* m_pOwner;
  CCopyListener m_listener{*this};
  // The item of the current copying pass: the whole-list archive is made at the end of
  // the last item's pass and is told to that item's plug-ins.
  const CCopyDirInfo* m_pWorkingItem = nullptr;
};

}  // namespace ostrivane
