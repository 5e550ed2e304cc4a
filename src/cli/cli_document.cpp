/*
 * Creates, opens and saves the document the commands work on, and turns failures to open or save
 * into CRefusal. Plug-ins are loaded before either way of getting a document; opening reads the
 * file twice, first into a scratch document tied to the collector, then into m_doc.
 */
#include "cli/cli_document.h"

#include "cli/refusal.h"
#include "core/text.h"
#include "platform/clock.h"

namespace ostrivane::cli {
namespace {

void OpenOrRefuse(CQuorvelinDoc& doc, const std::string& path) {  // throw CRefusal
  std::string message;
  switch (doc.OnOpenDocument(path, message)) {
    case EDocOpenResult::kOpened:
      return;
    case EDocOpenResult::kNotOpened:
      throw CRefusal(message);  // names the path itself
    case EDocOpenResult::kRejected:
      throw CRefusal(path + ": " + message);
  }
}

}  // namespace

void CCliDocument::LoadPlugins() {
  CSystemClock clock;
  m_plugins.Load(PluginFolder(), clock);
}

void CCliDocument::New() {
  LoadPlugins();
  m_plugins.FinishCollecting();
  m_doc.OnNewDocument();
}

void CCliDocument::Open(const std::string& path) {
  LoadPlugins();
  {
    // The first reading only learns the names of the plug-ins the items list.
    CQuorvelinDoc names(&m_plugins.Collector());
    OpenOrRefuse(names, path);
  }
  // Stands between the two readings: the names must be gathered first, and the inner block has
  // already destroyed the scratch document that used the collector.
  m_plugins.FinishCollecting();
  OpenOrRefuse(m_doc, path);
}

void CCliDocument::Save(const std::string& path) {
  std::string error;
  if (!m_doc.OnSaveDocument(path, error)) throw CRefusal(error);
}

void CCliDocument::ListPlugins(CCopyDirInfo& item) { ReconcilePlugins(item.m_prm.m_pgin, &m_plugins); }

bool CCliDocument::TickPlugin(CCopyDirInfo& item, const std::string& name, bool ticked) {
  for (CPginUser& selection : item.m_prm.m_pgin) {
    // Case is ignored and the first match ends the search; false tells the caller that the item
    // lists no such plug-in.
    if (!EqualsNoCase(selection.m_strName, name)) continue;
    selection.m_bEnabled = ticked ? 1 : 0;
    return true;
  }
  return false;
}

}  // namespace ostrivane::cli
