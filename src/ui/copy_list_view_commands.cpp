// The commands that write the edit copy into the list or rearrange the list: add,
// insert, change, delete, up, down and apply-to-all.
#include <QPushButton>

#include "ui/copy_list_view.h"
#include "ui/list_pages.h"
#include "ui/list_rows.h"

namespace ostrivane::ui {
namespace {

constexpr const char* kAskChange = "設定内容を変更します\nよろしいですか";
constexpr const char* kAskDelete = "指定データを削除します\nよろしいですか";

}  // namespace

void CCopyListView::UpdateButtons() {
  const int count = m_doc.m_list.m_items.GetSize();
  m_fit->setEnabled(count > 0);
  if (m_bCompact) return;
  const int row = m_rows->SelectedRow();
  for (QPushButton* button : {m_insert, m_change, m_delete, m_applyAll}) button->setEnabled(row >= 0);
  m_up->setEnabled(row > 0 && count > 1);
  m_down->setEnabled(row >= 0 && row < count - 1 && count > 1);
}

// The packing of the whole list into one archive is a setting of the whole list: an
// item that packs hands its share of it to every item.
void CCopyListView::ApplyPackToAll() {
  const CCopyPrm& prm = m_editCopy.m_prm;
  if (prm.m_bPack == 0) return;
  for (int i = 0; i < m_doc.m_list.m_items.GetSize(); ++i) {
    CCopyPrm& other = m_doc.m_list.m_items[i].m_prm;
    other.m_bPackAll = prm.m_bPackAll;
    other.m_strPacAllName = prm.m_strPacAllName;
    other.m_bAskPacName = prm.m_bAskPacName;
  }
}

void CCopyListView::AddItem(bool insert) {
  if (!SaveEditingArea(true)) return;
  ApplyPackToAll();
  ClearChanged();
  CCopyDirList& list = m_doc.m_list;
  const int selected = m_rows->SelectedRow();
  const int at = !insert ? list.m_items.GetSize() : selected >= 0 ? selected : 0;
  list.m_items.InsertAt(at, m_editCopy);
  m_bSelecting = true;
  m_rows->InsertRow(list, at);
  m_bSelecting = false;
  m_nLastRow = at;  // the new row shows the edit copy itself: nothing to reload
  UpdateButtons();
  MarkModified();
  AddHistories();
}

void CCopyListView::ChangeItem() {
  if (!SaveEditingArea(true)) return;
  const int row = m_rows->SelectedRow();
  if (row < 0) return;
  if (m_dialogs.ask(kAskChange, EMsgIcon::kQuestion, EMsgButtons::kYesNo) != EMsgAnswer::kYes) return;
  ApplyPackToAll();
  ClearChanged();
  CCopyDirInfo& item = m_doc.m_list.m_items[row];
  const int key = item.m_nListKey;
  item = m_editCopy;
  item.m_nListKey = key;
  m_rows->RebuildRow(m_doc.m_list, row);
  UpdateButtons();
  MarkModified();
  AddHistories();
}

void CCopyListView::DeleteItem() {
  const int row = m_rows->SelectedRow();
  if (row < 0) return;
  if (m_dialogs.ask(kAskDelete, EMsgIcon::kQuestion, EMsgButtons::kYesNo) != EMsgAnswer::kYes) return;
  ClearChanged();
  m_bSelecting = true;
  m_rows->RemoveRow(row);
  m_doc.m_list.m_items.RemoveAt(row);
  const int next = std::min(row, m_doc.m_list.m_items.GetSize() - 1);
  m_rows->SelectRow(next);
  m_bSelecting = false;
  m_nLastRow = next;  // the edit copy stays as it was
  UpdateButtons();
  MarkModified();
}

void CCopyListView::MoveItem(bool up) {
  const int row = m_rows->SelectedRow();
  const int count = m_doc.m_list.m_items.GetSize();
  if (row < 0 || (up && row == 0) || (!up && row >= count - 1)) return;
  const int upper = up ? row - 1 : row;
  TTArray<CCopyDirInfo>& items = m_doc.m_list.m_items;
  std::swap(items[upper], items[upper + 1]);
  // A move is no change of row: the edit copy and the changed flag stay as they are.
  m_bSelecting = true;
  m_rows->SwapRows(upper);
  m_rows->SelectRow(up ? row - 1 : row + 1);
  m_bSelecting = false;
  m_nLastRow = m_rows->SelectedRow();
  UpdateButtons();
  MarkModified();
}

void CCopyListView::ApplyToAll() {
  if (m_bChanged) {
    if (m_dialogs.ask(kAskDiscardAndGo, EMsgIcon::kQuestion, EMsgButtons::kYesNo) != EMsgAnswer::kYes) return;
    ClearChanged();
    LoadEditingArea(true);
  }
  const int row = m_rows->SelectedRow();
  if (row < 0 || !SaveEditingArea(false)) return;
  CApplyChoice choice = m_applyChoice;
  if (!m_dialogs.applyToAll(choice)) return;
  m_applyChoice = choice;
  const CCopyDirInfo kept = m_editCopy;
  TTArray<CCopyDirInfo>& items = m_doc.m_list.m_items;
  for (int i = 0; i < items.GetSize(); ++i) items[i] = AppliedTo(items[i], kept, choice);
  m_bSelecting = true;
  m_rows->RebuildAll(m_doc.m_list);
  m_rows->SelectRow(row);
  m_bSelecting = false;
  m_nLastRow = row;
  MarkModified();
}

// What item becomes when the settings shown (kept) are applied to it. Every item keeps
// its own folders; with the tab settings only, also its own selections.
CCopyDirInfo CCopyListView::AppliedTo(const CCopyDirInfo& item, const CCopyDirInfo& kept,
                                      const CApplyChoice& choice) const {
  CCopyDirInfo result = item;
  if (choice.m_part != EApplyPart::kFileSelection) {
    if (choice.m_bCurrentTabOnly) {
      // Only the page shown writes its part, over the item's own settings.
      m_pages->SaveCurrent(result);
    } else {
      result = kept;
    }
  }
  const CCopyDirInfo& selections = choice.m_part == EApplyPart::kTabSettings ? item : kept;
  result.m_strCopyMask = selections.m_strCopyMask;
  result.m_strNoCopyMask = selections.m_strNoCopyMask;
  result.m_strIgnoreMask = selections.m_strIgnoreMask;
  result.m_strSrcDir = item.m_strSrcDir;
  result.m_strDstDir = item.m_strDstDir;
  return result;
}

void CCopyListView::NotReadyYet(const char* what) {
  const std::string text = std::string("「") + what + "」はまだ使えません。次の版で使えるようになります。";
  m_dialogs.ask(text, EMsgIcon::kInformation, EMsgButtons::kOk);
}

void CCopyListView::OpenEasySetup() { NotReadyYet("簡単設定"); }

}  // namespace ostrivane::ui
