#pragma once
// The plug-ins as ostrivane-cli sees them: the plug-ins installed beside the program,
// loaded through the host, and the plug-ins a document names that are not installed
// here, whose saved blocks are kept as opaque bytes (plugin_keeper.h) so that an edit
// never loses them. Together they are the table the document is read with.
#include <string>
#include <string_view>
#include <vector>

#include "cli/plugin_keeper.h"
#include "platform/clock.h"
#include "plugin/plugin_table.h"

namespace ostrivane::cli {

class CCliPlugins final : public IPluginTable {
 public:
  CCliPlugins() = default;
  CCliPlugins(const CCliPlugins&) = delete;
  CCliPlugins& operator=(const CCliPlugins&) = delete;

  // Loads the plug-ins of folder; when one cannot be used none is loaded, and the
  // message says why (LoadFailure).
  void Load(const std::string& folder, IClock& clock);
  const std::string& LoadFailure() const { return m_strLoadFailure; }

  CPluginTable& Host() { return m_host; }
  // Collects the names a first reading of the document asks for.
  IPluginTable& Collector() { return m_keeper; }
  // Ends collecting: the table becomes the loaded plug-ins and the collected names.
  void FinishCollecting();

  int GetCount() const override { return static_cast<int>(m_names.size()); }
  std::string GetNameAt(int position) const override;
  int Find(std::string_view name) const override;
  IPluginBlocks* GetBlocksAt(int position) override;

 private:
  CPluginTable m_host;
  CPluginKeeper m_keeper;
  std::string m_strLoadFailure;
  std::vector<std::string> m_names;  // sorted without regard to case
};

}  // namespace ostrivane::cli
