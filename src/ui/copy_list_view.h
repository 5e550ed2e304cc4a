#pragma once
// The copy list form, the main window's only view: the copy list above, and below it
// the editing area where the user edits one item, the edit copy, and writes it into the
// list with add, insert or change. A red note tells that the editing area holds
// something the list does not; moving to another row first asks whether to discard it.
//
// Every question and chooser goes through Dialogs(), which the tests replace.
#include <QWidget>
#include <array>
#include <string>

#include "engine/tokens.h"
#include "platform/clock.h"
#include "settings/app_settings.h"
#include "settings/copy_dir_info.h"
#include "settings/defaults_file.h"
#include "settings/document.h"
#include "ui/list_dialogs.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace ostrivane::ui {

class CListPages;
class CListRows;
class CListTextBox;

class CCopyListView : public QWidget {
  Q_OBJECT
 public:
  // doc: the open document; settings: OSTRIVANE.INI's values; defaults: the favourite and
  // the input histories; clock: the time the date tokens expand to. All outlive the view. The edit copy starts as the favourite
  // with empty folders, and the view starts in the compact form.
  CCopyListView(CQuorvelinDoc& doc, CAppSettings& settings, CDefaultsFile& defaults, IClock& clock,
                QWidget* parent = nullptr);

  // After new/open: the edit copy is reset, then everything is refilled from the document.
  void DocumentReplaced();
  void SetCompact(bool compact);
  bool IsCompact() const { return m_bCompact; }
  // The editing area holds something the list does not.
  bool HasUnsavedEdits() const { return m_bChanged; }
  // Before the window closes: asks whether to discard unsaved edits; false = stay.
  bool ConfirmLeavingEdits();
  void RefreshLastRunLabel();
  // The size the whole form needs.
  QSize FormMinimumSize() const;

  CListDialogs& Dialogs() { return m_dialogs; }
  const CCopyDirInfo& EditCopy() const { return m_editCopy; }
  CListPages* Pages() const { return m_pages; }
  bool IsTestRun() const;

 public slots:
  void StoreFavourite();
  void RecallFavourite();
  void ResetFavourite();
  void OpenEasySetup();

 signals:
  void documentModified();
  void firstInitialisationDone();
  // The form switched between compact and full; its minimum size changed.
  void formChanged(bool compact);
  // The source and destination boxes hold new texts (edited, or a row loaded): what the
  // plug-ins' text expansion takes its folders from.
  void foldersEdited(const QString& src, const QString& dst);

 private:
  enum EBox { kSrc = 0, kDst, kCopy, kNoCopy, kIgnore, kBoxCount };

  // Building the form (copy_list_view_form.cpp).
  void BuildForm();
  QWidget* BuildListButtons();
  QGroupBox* BuildEditingArea();
  QWidget* BuildRunButtons();
  void ConnectBoxes();

  // The document and the rows.
  void OnDocumentLoaded();
  void OnRowSelected();
  void AskBeforeMoving(int row);
  void SelectQuietly(int row);
  void UpdateButtons();
  void MarkChanged();
  void ClearChanged();
  void MarkModified();

  // Between the editing area and the edit copy.
  bool SaveEditingArea(bool checkFolders);
  void LoadEditingArea(bool loading);
  void TakeSettings(const CCopyDirInfo& record);
  void EditCopyChanged();
  void AddHistories();
  std::string BoxText(EBox box) const;
  static EInputHistory HistoryOf(EBox box);
  static constexpr const char* kAskDiscardAndGo =
      "設定内容が変更されている可能性があります\n設定内容を破棄して進めますか";

  // The list commands (copy_list_view_commands.cpp).
  void AddItem(bool insert);
  void ChangeItem();
  void DeleteItem();
  void MoveItem(bool up);
  void ApplyToAll();
  CCopyDirInfo AppliedTo(const CCopyDirInfo& item, const CCopyDirInfo& kept, const CApplyChoice& choice) const;
  void ApplyPackToAll();
  void NotReadyYet(const char* what);

  // The fields (copy_list_view_fields.cpp).
  void BoxEdited(EBox box);
  void RefreshExpansions();
  void RefreshExpansion(EBox box);
  void PickHistory(EBox box);
  void PickToken(EBox box);
  void Browse(EBox box);

  CQuorvelinDoc& m_doc;
  CAppSettings& m_settings;
  CDefaultsFile& m_defaults;
  CCopyDirInfo m_editCopy;
  CTokenExpander m_expander;
  CListDialogs m_dialogs;
  CListMessageHost m_host{m_dialogs};
  CApplyChoice m_applyChoice;
  std::string m_strLastFile;  // the file last chosen by a selection field's "参照..."

  QLabel* m_lastRun = nullptr;
  CListRows* m_rows = nullptr;
  QToolButton* m_formButton = nullptr;
  QPushButton* m_add = nullptr;
  QPushButton* m_insert = nullptr;
  QPushButton* m_change = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_up = nullptr;
  QPushButton* m_down = nullptr;
  QPushButton* m_fit = nullptr;
  QLabel* m_note = nullptr;
  QPushButton* m_plus = nullptr;
  QGroupBox* m_editArea = nullptr;
  std::array<CListTextBox*, kBoxCount> m_boxes{};
  CListPages* m_pages = nullptr;
  QPushButton* m_applyAll = nullptr;
  QCheckBox* m_testRun = nullptr;

  bool m_bCompact = false;
  bool m_bChanged = false;    // the settings-changed flag
  bool m_bLoading = false;    // while set, edits do not set the settings-changed flag
  bool m_bSelecting = false;  // the view moves the selection itself: no reloading
  bool m_bAskPending = false;
  int m_nLastRow = -1;
};

}  // namespace ostrivane::ui
