// The five text fields of the editing area: what their tokens expand to, and the
// history, token and browse buttons beside them.
#include <QCursor>

#include "core/lexical_path.h"
#include "ui/copy_list_view.h"
#include "ui/list_pages.h"
#include "ui/list_text_box.h"
#include "ui/qt_text.h"

namespace ostrivane::ui {
namespace {

constexpr const char* kChooseSource = "コピー元フォルダを選んでください";
constexpr const char* kChooseDestination = "コピー先フォルダを選んでください";
constexpr const char* kFileFilters[] = {
    "ｺﾋﾟｰするﾌｧｲﾙ(*.*)|*.*||",
    "ｺﾋﾟｰしないﾌｧｲﾙ(*.*)|*.*||",
    "無視するﾌｧｲﾙ(*.*)|*.*||",
};
// The selection fields' history pops up a little lower, clear of the button.
constexpr int kSelectionPickDown = 10;

}  // namespace

void CCopyListView::BoxEdited(EBox box) {
  if (box == kSrc || box == kDst) {
    m_pages->FoldersChanged(BoxText(kSrc), BoxText(kDst));
    RefreshExpansions();
  } else {
    RefreshExpansion(box);
  }
  MarkChanged();
}

void CCopyListView::RefreshExpansions() {
  for (int box = 0; box < kBoxCount; ++box) RefreshExpansion(static_cast<EBox>(box));
  emit foldersEdited(ToQt(BoxText(kSrc)), ToQt(BoxText(kDst)));
}

// Folders are shown as the full paths they stand for; selections as they expand.
void CCopyListView::RefreshExpansion(EBox box) {
  const std::string src = BoxText(kSrc);
  const std::string dst = BoxText(kDst);
  std::string text = BoxText(box);
  m_expander.SetDocumentPath(m_doc.m_path.m_strFull);  // the document may have been saved under a new name
  m_expander.ExpandTokens(text, {.src = src, .dst = dst, .fullPath = box == kSrc || box == kDst});
  m_boxes[box]->Expansion()->SetPath(text);
}

void CCopyListView::PickHistory(EBox box) {
  const CInputHistory& history = m_defaults.History(HistoryOf(box));
  std::vector<CPickEntry> entries;
  for (int i = 0; i < history.GetSize(); ++i) entries.push_back({history[i].m_strText, history[i].m_strText});
  const CPickPlacement placement{.m_ptPointer = QCursor::pos(),
                                 .m_bLeftOfPointer = true,
                                 .m_nDown = box == kSrc || box == kDst ? 0 : kSelectionPickDown};
  const int chosen = m_dialogs.pick(entries, placement);
  if (chosen < 0 || chosen >= static_cast<int>(entries.size())) return;
  m_boxes[box]->SetText(entries[chosen].m_strValue);
}

void CCopyListView::PickToken(EBox box) {
  const std::vector<CTokenPick>& picks = box == kSrc ? SourceFolderPicks() : box == kDst ? DestFolderPicks() : FullPicks();
  std::vector<CPickEntry> entries;
  for (const CTokenPick& pick : picks) entries.push_back({pick.m_szText, pick.m_szToken});
  const int chosen = m_dialogs.pick(entries, {.m_ptPointer = QCursor::pos()});
  if (chosen < 0 || chosen >= static_cast<int>(entries.size())) return;
  CDropEdit* edit = m_boxes[box]->Edit();
  edit->setFocus();
  edit->insert(ToQt(entries[chosen].m_strValue));  // at the caret, over a selection
}

void CCopyListView::Browse(EBox box) {
  if (box == kSrc || box == kDst) {
    const std::optional<std::string> folder = m_dialogs.chooseFolder(
        box == kSrc ? kChooseSource : kChooseDestination, m_boxes[box]->Expansion()->Path());
    if (folder) m_boxes[box]->SetText(*folder);
    return;
  }
  const std::optional<std::string> file = m_dialogs.chooseFile(kFileFilters[box - kCopy], m_strLastFile);
  if (!file) return;
  m_strLastFile = *file;
  m_boxes[box]->SetText(LastComponent(*file));
}

}  // namespace ostrivane::ui
