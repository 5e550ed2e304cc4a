/*
 * Carries out the document commands by joining the document, the file choosers, the save question
 * and the recent-file list. New and OpenPath pass through SaveModified before they give up the
 * open document; it may itself lead to Save and SaveAs, and a false from it stops the command.
 * Open and SaveAs only find a path, while OpenPath and SaveTo do the work, update the recent list
 * and run the callbacks.
 */
#include "ui/app_document.h"

#include <QFileDialog>
#include <utility>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "platform/process_paths.h"
#include "platform/split_path.h"
#include "ui/ask_user.h"
#include "ui/qt_text.h"

namespace ostrivane::ui {
namespace {

// The path with the default extension when its name has none.
std::string WithDefaultExtension(const std::string& path) {
  const std::string name = LastComponent(path);
  // Only the last component is looked at: "v1.2/plan" becomes "v1.2/plan.qvn", while "plan.txt" is
  // kept.
  return name.find('.') == std::string::npos ? path + kDefaultExtension : path;
}

}  // namespace

CFilePickers DialogFilePickers() {
  return {
      .open =
          [](QWidget* parent, const std::string& startFolder) {
            return FromQt(QFileDialog::getOpenFileName(parent, QString(), ToQt(startFolder), ToQt(kFileFilter)));
          },
      .saveAs =
          [](QWidget* parent, const std::string& suggestedPath) {
            return FromQt(QFileDialog::getSaveFileName(parent, QString(), ToQt(suggestedPath), ToQt(kFileFilter)));
          },
  };
}

CDocumentCommands::CDocumentCommands(CQuorvelinDoc& doc, CRecentFileList& recent, QWidget* parent,
                                     CFilePickers pickers, std::function<void()> replaced,
                                     std::function<void()> changed)
    : m_doc(doc),
      m_recent(recent),
      m_pParent(parent),
      m_pickers(std::move(pickers)),
      m_replaced(std::move(replaced)),
      m_changed(std::move(changed)) {}

std::string CDocumentCommands::Title() const {
  return m_doc.m_path.m_strFull.empty() ? std::string(kUntitled) : m_doc.m_path.m_strLast;
}

bool CDocumentCommands::New() {
  if (!SaveModified()) return false;
  m_doc.OnNewDocument();
  Replaced();
  return true;
}

bool CDocumentCommands::Open() {
  // An untitled document has no parent folder, so the chooser starts in the current one.
  const std::string start = m_doc.m_path.m_strFull.empty() ? CurrentFolder() : m_doc.m_path.m_strParent;
  const std::string path = m_pickers.open(m_pParent, start);
  return !path.empty() && OpenPath(path);
}

bool CDocumentCommands::OpenPath(const std::string& path) {
  // Made full before the comparison, so a relative name for the open document matches too. In that
  // case unsaved changes stay and no question is asked.
  const std::string full = FullPathName(path);
  // The open document itself is not read again.
  if (!full.empty() && full == m_doc.m_path.m_strFull) return true;
  if (!SaveModified()) return false;
  std::string message;
  switch (m_doc.OnOpenDocument(full, message)) {
    case EDocOpenResult::kOpened:
      m_recent.Add(full);
      Replaced();
      return true;
    case EDocOpenResult::kRejected:
      Report(message);
      Replaced();  // the document is now a new, empty one
      return false;
    // Unlike a rejected file, this one leaves no new document behind, so m_replaced is not called;
    // the path is dropped from the recent list.
    case EDocOpenResult::kNotOpened:
      Report(message);
      m_recent.Remove(full);
      if (m_changed) m_changed();
      return false;
  }
  return false;
}

bool CDocumentCommands::Save() {
  if (m_doc.m_path.m_strFull.empty()) return SaveAs();
  return SaveTo(m_doc.m_path.m_strFull);
}

bool CDocumentCommands::SaveAs() {
  const std::string suggested =
      m_doc.m_path.m_strFull.empty() ? JoinPath(CurrentFolder(), std::string(kUntitled) + kDefaultExtension)
                                     : m_doc.m_path.m_strFull;
  const std::string path = m_pickers.saveAs(m_pParent, suggested);
  return !path.empty() && SaveTo(FullPathName(WithDefaultExtension(path)));
}

bool CDocumentCommands::SaveModified() {
  if (!m_doc.m_bModified) return true;
  const std::string question = StrPrintf(kAskSaveChanges, Title().c_str());
  switch (AskUser(m_pParent, question, EMsgIcon::kWarning, EMsgButtons::kYesNoCancel)) {
    // An untitled document goes on to the file chooser, so cancelling there returns false and the
    // document is kept.
    case EMsgAnswer::kYes: return Save();
    case EMsgAnswer::kNo: return true;
    // kOk is not among the buttons offered; it is treated as Cancel, so nothing is given up.
    case EMsgAnswer::kOk:
    case EMsgAnswer::kCancel: break;
  }
  return false;
}

// The document writes a temporary file and renames it into place, so a failed save
// leaves the file on disk as it was.
bool CDocumentCommands::SaveTo(const std::string& path) {
  std::string error;
  if (!m_doc.OnSaveDocument(path, error)) {
    Report(error);
    return false;
  }
  m_recent.Add(m_doc.m_path.m_strFull);
  if (m_changed) m_changed();
  return true;
}

void CDocumentCommands::Report(const std::string& failure) {
  if (m_reportFailure) {
    m_reportFailure(failure);
  } else {
    AskUser(m_pParent, failure, EMsgIcon::kError, EMsgButtons::kOk);
  }
}

void CDocumentCommands::Replaced() {
  // Either callback may be empty, and calling an empty std::function would throw.
  if (m_replaced) m_replaced();
  if (m_changed) m_changed();
}

}  // namespace ostrivane::ui
