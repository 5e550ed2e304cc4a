#pragma once
// A settings document as the editing commands hold it: read with its plug-in selections
// kept (plugin_keeper.h), written atomically by the document itself.
#include <string>

#include "cli/plugin_keeper.h"
#include "settings/document.h"

namespace ostrivane::cli {

class CCliDocument {
 public:
  CCliDocument() : m_doc(&m_keeper) {}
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

  CQuorvelinDoc& Doc() { return m_doc; }
  const CQuorvelinDoc& Doc() const { return m_doc; }

 private:
  CPluginKeeper m_keeper;  // declared first: the selections point into it to the end
  CQuorvelinDoc m_doc;
};

}  // namespace ostrivane::cli
