#include "cli/cli_document.h"

#include "cli/refusal.h"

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

void CCliDocument::New() {
  m_keeper.FinishCollecting();
  m_doc.OnNewDocument();
}

void CCliDocument::Open(const std::string& path) {
  {
    // The first reading only learns the names of the plug-ins the items list.
    CQuorvelinDoc names(&m_keeper);
    OpenOrRefuse(names, path);
  }
  m_keeper.FinishCollecting();
  OpenOrRefuse(m_doc, path);
}

void CCliDocument::Save(const std::string& path) {
  std::string error;
  if (!m_doc.OnSaveDocument(path, error)) throw CRefusal(error);
}

void CCliDocument::ListPlugins(CCopyDirInfo& item) { ReconcilePlugins(item.m_prm.m_pgin, &m_keeper); }

}  // namespace ostrivane::cli
