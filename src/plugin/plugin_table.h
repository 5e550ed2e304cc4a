#pragma once
// The program's table of plug-ins: the "*.osv" files of the program's folder, sorted by
// name without regard to case, each loaded once and kept until the table is emptied.
// A plug-in's position in the table is what the selections of the copy items refer to.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/shared_library.h"
#include "plugin/plugin_api.h"
#include "settings/plugin_selection.h"

namespace ostrivane {

// The extension of a plug-in file.
constexpr const char kPluginExtension[] = "osv";

// Where the plug-ins lie: $OSTRIVANE_PLUGIN_DIR when it is set and not empty; else the
// program's library folder (ProgramLibraryFolder).
std::string PluginFolder();

class CPluginTable final : public IPluginTable {
 public:
  using CLibraryFactory = std::function<std::unique_ptr<ISharedLibrary>()>;

  // makeLibrary: what each entry loads its file with (the system's loader unless a
  // test counts the loads).
  explicit CPluginTable(CLibraryFactory makeLibrary = {});
  ~CPluginTable() override;
  CPluginTable(const CPluginTable&) = delete;
  CPluginTable& operator=(const CPluginTable&) = delete;

  // Empties the table, then enters every file of folder named "*.extension" under its
  // file title; a second title equal without regard to case replaces the first.
  void Discover(const std::string& folder, const std::string& extension, IClock& clock);
  // Loads every entry in table order; false at the first failure, with the message to
  // show. Entries already loaded stay as they are.
  [[nodiscard]] bool LoadAll(std::string& message);
  // Frees every library and empties the table.
  void UnloadAll();
  // Discover, then load all; a failure unloads all again (one unusable file leaves the
  // program without any plug-in) and gives the message to show.
  [[nodiscard]] bool LoadFolder(const std::string& folder, IClock& clock, std::string& message);

  int GetCount() const override;
  std::string GetNameAt(int position) const override;
  int Find(std::string_view name) const override;
  IPluginBlocks* GetBlocksAt(int position) override;

  // The plug-in at position; null when there is none there or it is not loaded.
  CPginAPI* At(int position);
  // The folder the table was discovered in.
  const std::string& Folder() const { return m_strFolder; }

 private:
  CLibraryFactory m_makeLibrary;
  std::string m_strFolder;
  std::vector<std::unique_ptr<CPginAPI>> m_entries;
};

}  // namespace ostrivane
