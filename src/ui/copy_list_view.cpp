/*
 * Keeps three things in step: the document's list, the edit copy, and the controls that show the
 * edit copy. Loading goes from a list item into m_editCopy and then through LoadEditingArea into
 * the pages and boxes; saving goes back through SaveEditingArea. m_nLastRow remembers the row last
 * accepted, so that a selection can be put back while a question is open. m_bLoading and
 * m_bSelecting mark the view's own work, which must count neither as an edit nor as a change of
 * row.
 */
#include "ui/copy_list_view.h"

#include <QLabel>
#include <QMetaObject>

#include "core/str_format.h"
#include "core/text.h"
#include "ui/list_pages.h"
#include "ui/list_rows.h"
#include "ui/list_text_box.h"
#include "ui/qt_text.h"

namespace ostrivane::ui {
namespace {

constexpr const char* kAskDiscardAndQuit = "設定内容が変更されている可能性があります\n設定内容を破棄して終了しますか";
constexpr const char* kNeedSource = "コピー元フォルダを指定してください";
constexpr const char* kNeedDestination = "コピー先フォルダを指定してください";
constexpr const char* kLastRun = "前回の作業完了日時：%s";

}  // namespace

CCopyListView::CCopyListView(CQuorvelinDoc& doc, CAppSettings& settings, CDefaultsFile& defaults,
                             IClock& clock, QWidget* parent)
    : QWidget(parent),
      m_doc(doc),
      m_settings(settings),
      m_defaults(defaults),
      m_expander(settings, clock, doc.m_path.m_strFull),
      m_dialogs(ListDialogsFor(this)) {
  setObjectName("101");
  m_editCopy.CopyFrom(m_defaults.m_favourite, {}, {});
  // Creates the widgets that the calls below use without a null check, so it has to come first.
  BuildForm();
  LoadEditingArea(true);
  OnDocumentLoaded();
  m_rows->setFocus();
  SetCompact(true);
  // The window finishes its own start-up once the view stands.
  QMetaObject::invokeMethod(this, &CCopyListView::firstInitialisationDone, Qt::QueuedConnection);
}

void CCopyListView::DocumentReplaced() {
  // Marks the editing area as changed on its way; OnDocumentLoaded takes that mark off again, so
  // the order matters.
  TakeSettings(CCopyDirInfo());
  OnDocumentLoaded();
}

void CCopyListView::OnDocumentLoaded() {
  ClearChanged();
  m_bAskPending = false;  // a question about a row of the old list is not asked any more
  {
    // With the list's signals blocked, OnRowSelected does not run against a half-built list; the
    // first row is loaded by hand below.
    const QSignalBlocker quiet(m_rows);
    m_rows->RebuildAll(m_doc.m_list);
    m_rows->SelectRow(m_doc.m_list.m_items.IsEmpty() ? -1 : 0);
  }
  m_nLastRow = m_rows->SelectedRow();
  if (m_nLastRow >= 0) {
    m_editCopy = m_doc.m_list.m_items[m_nLastRow];
    LoadEditingArea(true);
  } else {
    // Without a row the edit copy stays, but its tokens may expand differently under the new
    // document's path.
    RefreshExpansions();
  }
  RefreshLastRunLabel();
  UpdateButtons();
}

void CCopyListView::OnRowSelected() {
  if (m_bSelecting) return;
  const int row = m_rows->SelectedRow();
  if (row < 0) return;
  if (m_bChanged && row != m_nLastRow) {
    // The row stays where it was until the user agrees to lose the edits; the question
    // waits until the list has finished handling the click.
    SelectQuietly(m_nLastRow);
    if (!m_bAskPending) {
      m_bAskPending = true;
      QMetaObject::invokeMethod(this, [this, row] { AskBeforeMoving(row); }, Qt::QueuedConnection);
    }
    return;
  }
  m_nLastRow = row;
  ClearChanged();
  m_editCopy = m_doc.m_list.m_items[row];
  LoadEditingArea(true);
  UpdateButtons();
}

void CCopyListView::AskBeforeMoving(int row) {
  if (!m_bAskPending || row >= m_doc.m_list.m_items.GetSize()) return;
  m_bAskPending = false;
  if (m_dialogs.ask(kAskDiscardAndGo, EMsgIcon::kQuestion, EMsgButtons::kYesNo) != EMsgAnswer::kYes) return;
  // Clearing the flag first lets the selection below pass through OnRowSelected as an ordinary
  // move, which loads the row instead of asking again.
  ClearChanged();
  m_rows->SelectRow(row);
}

void CCopyListView::SelectQuietly(int row) {
  m_bSelecting = true;
  m_rows->SelectRow(row);
  m_bSelecting = false;
}

bool CCopyListView::ConfirmLeavingEdits() {
  // The flag stays set even after a yes; only the answer is passed on.
  if (!m_bChanged) return true;
  return m_dialogs.ask(kAskDiscardAndQuit, EMsgIcon::kQuestion, EMsgButtons::kYesNo) == EMsgAnswer::kYes;
}

void CCopyListView::RefreshLastRunLabel() {
  std::string text;
  if (m_settings.LastRunDate != 0 && m_doc.m_dtLastRun.IsValid()) {
    text = StrPrintf(kLastRun, m_doc.m_dtLastRun.DisplayText().c_str());
  }
  m_lastRun->setText(ToQt(text));
}

QSize CCopyListView::FormMinimumSize() const { return minimumSizeHint(); }

void CCopyListView::MarkChanged() {
  if (m_bLoading) return;
  m_bChanged = true;
  m_note->show();
}

void CCopyListView::ClearChanged() {
  m_bChanged = false;
  m_note->hide();
}

void CCopyListView::MarkModified() {
  m_doc.m_bModified = true;
  emit documentModified();
}

// Writes the pages and then the boxes into m_editCopy. A false result can leave the pages' part
// already written, but the box texts are stored only when every check has passed.
bool CCopyListView::SaveEditingArea(bool checkFolders) {
  if (!m_pages->SaveAll(m_editCopy)) return false;
  if (checkFolders) {
    // A text of blanks alone counts as missing, and the source is checked first: with "  " and an
    // empty destination only the source message appears. The stored texts are not trimmed.
    const char* missing = Trim(BoxText(kSrc)).empty()   ? kNeedSource
                          : Trim(BoxText(kDst)).empty() ? kNeedDestination
                                                        : nullptr;
    if (missing != nullptr) {
      m_dialogs.ask(missing, EMsgIcon::kError, EMsgButtons::kOk);
      return false;
    }
  }
  m_editCopy.m_strSrcDir = BoxText(kSrc);
  m_editCopy.m_strDstDir = BoxText(kDst);
  m_editCopy.m_strCopyMask = BoxText(kCopy);
  m_editCopy.m_strNoCopyMask = BoxText(kNoCopy);
  m_editCopy.m_strIgnoreMask = BoxText(kIgnore);
  return true;
}

void CCopyListView::LoadEditingArea(bool loading) {
  m_bLoading = loading;
  m_pages->LoadAll(m_editCopy);
  // The order must match EBox, because the loop pairs texts and boxes by index.
  const std::string* texts[kBoxCount] = {&m_editCopy.m_strSrcDir, &m_editCopy.m_strDstDir,
                                         &m_editCopy.m_strCopyMask, &m_editCopy.m_strNoCopyMask,
                                         &m_editCopy.m_strIgnoreMask};
  for (int box = 0; box < kBoxCount; ++box) m_boxes[box]->SetText(*texts[box]);
  RefreshExpansions();
  m_bLoading = false;
}

void CCopyListView::TakeSettings(const CCopyDirInfo& record) {
  m_editCopy.CopyFrom(record, BoxText(kSrc), BoxText(kDst));
  EditCopyChanged();
}

// The edit copy was set from elsewhere (the favourite, the initial state): show it and
// tell that the editing area no longer matches the list.
void CCopyListView::EditCopyChanged() {
  LoadEditingArea(true);
  UpdateButtons();
  // Comes after the loading, since MarkChanged does nothing while m_bLoading is set.
  MarkChanged();
}

EInputHistory CCopyListView::HistoryOf(EBox box) {
  static constexpr EInputHistory histories[kBoxCount] = {kHistorySrcDir, kHistoryDstDir, kHistoryCopyMask,
                                                         kHistoryNoCopyMask, kHistoryIgnoreMask};
  return histories[box];
}

void CCopyListView::AddHistories() {
  for (int i = 0; i < kBoxCount; ++i) {
    const auto box = static_cast<EBox>(i);
    m_defaults.AddHistory(HistoryOf(box), BoxText(box));
  }
}

std::string CCopyListView::BoxText(EBox box) const { return m_boxes[box]->Text(); }

void CCopyListView::StoreFavourite() {
  if (!SaveEditingArea(false)) return;
  m_defaults.StoreFavourite(m_editCopy, m_host);
}

void CCopyListView::RecallFavourite() {
  // The folders come from the boxes, not from m_editCopy, because typed text reaches the edit copy
  // only when it is saved.
  m_defaults.RecallFavourite(m_editCopy, BoxText(kSrc), BoxText(kDst), m_host, [this] { EditCopyChanged(); });
}

void CCopyListView::ResetFavourite() {
  m_defaults.ResetToInitial(m_editCopy, BoxText(kSrc), BoxText(kDst), m_host, [this] { EditCopyChanged(); });
}

}  // namespace ostrivane::ui
