/*
 * Finds the plug-in files of a folder, keeps one record for each title in name order, and loads
 * them. LoadFolder runs the steps: Discover makes records without opening a library, then LoadAll
 * opens and greets each. Destroying a record closes its library, so clearing the vector is all
 * that unloading takes. Pointers from At and positions from Find hold only until the table is
 * filled or emptied again.
 */
#include "plugin/plugin_table.h"

#include <algorithm>

#include "core/lexical_path.h"
#include "core/text.h"
#include "platform/dir_reader.h"
#include "platform/file_ops.h"
#include "platform/process_paths.h"

namespace ostrivane {
namespace {

// A file title and extension: "tolvane.osv" gives "tolvane" and "osv".
bool SplitPluginName(const std::string& file, const std::string& extension, std::string& title) {
  const size_t dot = file.rfind('.');
  // The last dot counts, so "a.b.osv" has the title "a.b"; ".osv" has no title and is passed over.
  if (dot == std::string::npos || dot == 0) return false;
  if (!EqualsNoCase(std::string_view(file).substr(dot + 1), extension)) return false;
  title = file.substr(0, dot);
  return true;
}

}  // namespace

std::string PluginFolder() {
  std::string chosen = EnvironmentValue("OSTRIVANE_PLUGIN_DIR");
  if (!chosen.empty()) return chosen;
  return ProgramLibraryFolder();
}

CPluginTable::CPluginTable(CLibraryFactory makeLibrary) : m_makeLibrary(std::move(makeLibrary)) {
  if (!m_makeLibrary) m_makeLibrary = [] { return std::make_unique<CSharedLibrary>(); };
}

CPluginTable::~CPluginTable() = default;

void CPluginTable::Discover(const std::string& folder, const std::string& extension, IClock& clock) {
  // Emptied before the folder is opened, so a folder that cannot be read leaves an empty table,
  // not the old one.
  UnloadAll();
  m_strFolder = folder;
  CDirReader reader;
  if (!reader.Open(folder, clock, 0, 0, nullptr, true)) return;
  CDirEntry entry;
  while (reader.Next(entry)) {
    // A link may stand for a plug-in installed elsewhere; the loader follows it.
    if (entry.kind != EEntryKind::kFile && entry.kind != EEntryKind::kLink) continue;
    std::string title;
    if (!SplitPluginName(entry.name, extension, title)) continue;
    // Taken from the file itself because the match ignores case: LoadAll must look for "Tool.OSV",
    // not "Tool.osv".
    const std::string fileExtension = entry.name.substr(title.size() + 1);
    auto record = std::make_unique<CPginAPI>(title, fileExtension, m_makeLibrary());
    // Finds the first name not below title, which keeps the table sorted: "Beta" goes between
    // "alpha" and "gamma".
    const auto place = std::lower_bound(m_entries.begin(), m_entries.end(), title,
                                        [](const std::unique_ptr<CPginAPI>& e, const std::string& key) {
                                          return CompareNoCase(e->Name(), key) < 0;
                                        });
    if (place != m_entries.end() && EqualsNoCase((*place)->Name(), title)) {
      *place = std::move(record);
    } else {
      m_entries.insert(place, std::move(record));
    }
  }
}

bool CPluginTable::LoadAll(std::string& message) {
  for (const auto& entry : m_entries) {
    const std::string path = JoinPath(m_strFolder, entry->Name() + "." + entry->Extension());
    // Entries before the failed one stay loaded here; LoadFolder is what unloads them.
    if (!entry->Load(path, message)) return false;
    entry->Greet();
  }
  return true;
}

void CPluginTable::UnloadAll() { m_entries.clear(); }

bool CPluginTable::LoadFolder(const std::string& folder, IClock& clock, std::string& message) {
  Discover(folder, kPluginExtension, clock);
  if (LoadAll(message)) return true;
  UnloadAll();
  return false;
}

int CPluginTable::GetCount() const { return static_cast<int>(m_entries.size()); }

std::string CPluginTable::GetNameAt(int position) const {
  if (position < 0 || position >= GetCount()) return std::string();
  return m_entries[static_cast<size_t>(position)]->Name();
}

int CPluginTable::Find(std::string_view name) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (EqualsNoCase(m_entries[static_cast<size_t>(i)]->Name(), name)) return i;
  }
  return -1;
}

IPluginBlocks* CPluginTable::GetBlocksAt(int position) { return At(position); }

CPginAPI* CPluginTable::At(int position) {
  // The -1 that Find gives for an unknown name ends here as null, so At(Find(name)) needs no check
  // in between.
  if (position < 0 || position >= GetCount()) return nullptr;
  CPginAPI* entry = m_entries[static_cast<size_t>(position)].get();
  return entry->IsLoaded() ? entry : nullptr;
}

}  // namespace ostrivane
