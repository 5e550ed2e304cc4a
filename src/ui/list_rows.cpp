/*
 * Shows the copy list as tree rows and numbers its items by equal settings. Rows and list items
 * correspond by index alone, so a caller that changes one must change the other in the same way.
 * RebuildAll and InsertRow create rows, RebuildRow refreshes one, and all of them get the number
 * from GroupNumberFor and write it through FillRow. The group number and list key are also stored
 * in the items, which is why these methods take the list as non-const.
 */
#include "ui/list_rows.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <set>

#include "ui/qt_text.h"

namespace ostrivane::ui {
namespace {

struct CColumn {
  const char* m_szTitle;
  int m_nWidth;
};
constexpr CColumn kColumns[] = {
    {"ｸﾞﾙｰﾌﾟ", 35}, {"ｺﾋﾟｰ元", 190},   {"ｺﾋﾟｰ先", 140},
    {"ｺﾋﾟｰする", 70}, {"ｺﾋﾟｰしない", 70}, {"無視する", 60},
};
// Must match the entries of kColumns; a further column also needs a case in ItemText.
constexpr int kColumnCount = 6;

// The small mark before each group number: two sheets, one copied over the other.
QIcon GroupIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(0, 0, 128));
  painter.setBrush(QColor(255, 255, 215));
  painter.drawRect(1, 1, 9, 11);
  painter.setBrush(QColor(180, 255, 255));
  painter.drawRect(5, 4, 9, 11);
  return QIcon(pixmap);
}

// Column 0 is not served here, as FillRow writes the group number there itself; the default case
// stands for column 5.
const std::string& ItemText(const CCopyDirInfo& item, int column) {
  switch (column) {
    case 1: return item.m_strSrcDir;
    case 2: return item.m_strDstDir;
    case 3: return item.m_strCopyMask;
    case 4: return item.m_strNoCopyMask;
    default: return item.m_strIgnoreMask;
  }
}

}  // namespace

int GroupNumberFor(const CCopyDirList& list, int index) {
  const CCopyDirInfo& item = list.m_items[index];
  std::set<int> used;
  for (int i = 0; i < list.m_items.GetSize(); ++i) {
    const CCopyDirInfo& other = list.m_items[i];
    // A negative number marks an item not numbered yet, which can neither lend its number nor
    // block one.
    if (i == index || other.m_nGroupNo < 0) continue;
    if (other.SameSettings(item)) return other.m_nGroupNo;
    used.insert(other.m_nGroupNo);
  }
  // The search fills gaps: with 1, 2 and 4 in use the result is 3.
  int group = 1;
  while (used.count(group) != 0) ++group;
  return group;
}

CListRows::CListRows(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("1000");
  setColumnCount(kColumnCount);
  QStringList titles;
  for (const CColumn& column : kColumns) titles << column.m_szTitle;
  setHeaderLabels(titles);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  header()->setStretchLastSection(false);
  // The widths were chosen for a font about 12 pixels high; they grow with the font.
  const double scale = std::max(1.0, fontMetrics().height() / 12.0);
  // A font 18 pixels high gives a scale of 1.5, so 35 becomes 52 after the fraction is cut.
  // Smaller fonts keep the listed widths.
  for (int i = 0; i < kColumnCount; ++i) setColumnWidth(i, static_cast<int>(kColumns[i].m_nWidth * scale));
}

void CListRows::FillRow(QTreeWidgetItem* row, CCopyDirInfo& item, int group) {
  item.m_nGroupNo = group;
  // Built on the first call rather than at program start, because a QPixmap needs the running
  // application object.
  static const QIcon icon = GroupIcon();
  row->setIcon(0, icon);
  row->setText(0, QString::number(group));
  for (int column = 1; column < kColumnCount; ++column) row->setText(column, ToQt(ItemText(item, column)));
}

void CListRows::RebuildAll(CCopyDirList& list) {
  clear();
  m_nNextKey = 1;
  // All numbers are cleared before any row is made; otherwise old numbers further down would
  // affect the first rows. Settings A, B, A then give 1, 2, 1. Each insertion selects its row, so
  // the last one ends up selected.
  for (int i = 0; i < list.m_items.GetSize(); ++i) list.m_items[i].m_nGroupNo = -1;
  for (int i = 0; i < list.m_items.GetSize(); ++i) InsertRow(list, i);
}

void CListRows::InsertRow(CCopyDirList& list, int index) {
  CCopyDirInfo& item = list.m_items[index];
  item.m_nGroupNo = -1;
  auto* row = new QTreeWidgetItem;
  // The item and its row carry the same key, taken from a counter that only RebuildAll restarts.
  item.m_nListKey = m_nNextKey++;
  row->setData(0, Qt::UserRole, item.m_nListKey);
  FillRow(row, item, GroupNumberFor(list, index));
  insertTopLevelItem(index, row);
  SelectRow(index);
}

void CListRows::RebuildRow(CCopyDirList& list, int index) {
  CCopyDirInfo& item = list.m_items[index];
  item.m_nGroupNo = -1;
  // The row must already exist, since FillRow writes to it unchecked.
  FillRow(topLevelItem(index), item, GroupNumberFor(list, index));
}

// Taking the row out passes its ownership here, hence the delete. Other rows keep their group
// numbers, and a number freed this way can be given out again.
void CListRows::RemoveRow(int index) { delete takeTopLevelItem(index); }

// Lifts the lower row above the upper one. Only the view changes; the two list items have to be
// exchanged by the caller.
void CListRows::SwapRows(int index) {
  QTreeWidgetItem* row = takeTopLevelItem(index + 1);
  insertTopLevelItem(index, row);
}

int CListRows::SelectedRow() const {
  const QList<QTreeWidgetItem*> rows = selectedItems();
  return rows.isEmpty() ? -1 : indexOfTopLevelItem(rows.front());
}

void CListRows::SelectRow(int row) {
  QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
  if (item == nullptr) {
    // SelectedRow reads the selection and not the current item, so clearing it is enough to make
    // it return -1.
    clearSelection();
    return;
  }
  setCurrentItem(item);
  item->setSelected(true);
  scrollToItem(item);
}

void CListRows::FitColumnsToContents() {
  for (int i = 0; i < kColumnCount; ++i) resizeColumnToContents(i);
}

}  // namespace ostrivane::ui
