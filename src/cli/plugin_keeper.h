#pragma once
// ostrivane-cli edits settings documents without loading any plug-in. So that an edit
// never loses an item's plug-in selections or the settings the plug-ins saved in them,
// it acts as if every plug-in the document names were loaded, and keeps their saved
// blocks as the opaque bytes they are, writing them back unchanged.
//
// A document is read twice: first with the keeper collecting (every name asked for is
// noted and reported as not loaded), then, after FinishCollecting, with the keeper
// acting as the table of those plug-ins, sorted by name without regard to case. Every
// item then lists every one of them, unticked where it did not before, just as the
// desktop program lists every loaded plug-in.
#include <string>
#include <string_view>
#include <vector>

#include "settings/plugin_selection.h"

namespace ostrivane::cli {

class CPluginKeeper final : public IPluginTable, public IPluginBlocks {
 public:
  CPluginKeeper() = default;
  CPluginKeeper(const CPluginKeeper&) = delete;
  CPluginKeeper& operator=(const CPluginKeeper&) = delete;

  // Ends collecting: the names noted become the table.
  void FinishCollecting();

  int GetCount() const override;
  std::string GetNameAt(int position) const override;
  int Find(std::string_view name) const override;
  IPluginBlocks* GetBlocksAt(int position) override;

  // The saved blocks, on this program's heap, with the semantics every plug-in's own
  // functions have.
  void AllocArray(BK_SaveData& header) override;
  void AllocElement(BK_SaveData& element) override;
  void CopySaveData(const BK_SaveData& source, BK_SaveData& target) override;
  void FreeSaveData(BK_SaveData& header) override;

 private:
  bool m_bCollecting = true;
  mutable std::vector<std::string> m_names;  // noted while collecting, then the table
};

}  // namespace ostrivane::cli
