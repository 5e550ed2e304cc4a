#pragma once
// A settings document as the commands hold it: read with the plug-ins installed beside
// the program and with the saved blocks of those that are not installed kept
// (cli_plugins.h), written atomically by the document itself.
#include <string>

#include "cli/cli_plugins.h"
#include "settings/document.h"

namespace ostrivane::cli {

class CCliDocument {
 public:
  CCliDocument() : m_doc(&m_plugins) {}
  CCliDocument(const CCliDocument&) = delete;
  CCliDocument& operator=(const CCliDocument&) = delete;

  // An empty document.
  void New();
  // Reads path; a file that cannot be read or is no settings document we can read is
  // refused with the document's own message.
  void Open(const std::string& path);  // throw CRefusal
  void Save(const std::string& path);  // throw CRefusal

  // Gives item the plug-in selections every item of this document has (all unticked).
  void ListPlugins(CCopyDirInfo& item);
  // Ticks (or unticks) the plug-in name in item's selections; false when the item has
  // no such plug-in.
  bool TickPlugin(CCopyDirInfo& item, const std::string& name, bool ticked);

  // Why the installed plug-ins could not be loaded (then none is), empty when they were.
  const std::string& PluginFailure() const { return m_plugins.LoadFailure(); }
  CCliPlugins& Plugins() { return m_plugins; }

  CQuorvelinDoc& Doc() { return m_doc; }
  const CQuorvelinDoc& Doc() const { return m_doc; }

 private:
  void LoadPlugins();

  CCliPlugins m_plugins;  // declared first: the selections point into it to the end
  CQuorvelinDoc m_doc;
};

}  // namespace ostrivane::cli
