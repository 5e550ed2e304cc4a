#pragma once
// The document commands of the program: New, Open, Save, Save As, the recent-file list
// and opening a file dropped on the window or named on the command line, with the
// save-changes question before the open document is given up.
#include <functional>
#include <string>

#include "settings/document.h"
#include "ui/app_recent_files.h"

class QWidget;

namespace ostrivane::ui {

// The document's title for the window and the questions: the file's name, or the
// title of a new document.
inline constexpr const char* kUntitled = "無題";
inline constexpr const char* kAskSaveChanges = "%s への変更を保存しますか?";
inline constexpr const char* kFileFilter = "Ostrivaneﾌｧｲﾙ(*.qvn);;すべてのファイル (*)";
inline constexpr const char* kDefaultExtension = ".qvn";

// Where the file choosers are asked; the tests put their own answers here. Each returns
// the chosen path, or the empty text when the person cancelled.
struct CFilePickers {
  std::function<std::string(QWidget* parent, const std::string& startFolder)> open;
  std::function<std::string(QWidget* parent, const std::string& suggestedPath)> saveAs;
};
CFilePickers DialogFilePickers();

class CDocumentCommands {
 public:
  // replaced: called after the document was replaced (new, opened, or left new after a
  // rejected file); changed: called after the document's path or modified flag changed.
  CDocumentCommands(CQuorvelinDoc& doc, CRecentFileList& recent, QWidget* parent, CFilePickers pickers,
                    std::function<void()> replaced, std::function<void()> changed);

  std::string Title() const;

  // Each returns false when it did not happen (a cancelled question or chooser, a
  // failure that was shown).
  bool New();
  bool Open();
  // path: full, or relative to the current folder.
  bool OpenPath(const std::string& path);
  bool Save();
  bool SaveAs();
  // Asks whether to save a modified document: true when it may be given up (saved, or
  // "No"), false to keep it (Cancel, or a save that failed).
  bool SaveModified();

  // Where failures to open or save go instead of a message box (none: the box).
  void SetFailureReport(std::function<void(const std::string&)> report) { m_reportFailure = std::move(report); }

 private:
  bool SaveTo(const std::string& path);
  void Replaced();
  void Report(const std::string& failure);

  CQuorvelinDoc& m_doc;
  CRecentFileList& m_recent;
  QWidget* m_pParent;
  CFilePickers m_pickers;
  std::function<void()> m_replaced;
  std::function<void()> m_changed;
  std::function<void(const std::string&)> m_reportFailure;
};

}  // namespace ostrivane::ui
