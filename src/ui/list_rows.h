#pragma once
// The copy list as the form shows it: one row per copy item with its settings-group
// number and its five texts. Items with the same settings share a group number, so the
// user sees at a glance which items differ only in their folders.
#include <QTreeWidget>

#include "settings/copy_dir_list.h"

namespace ostrivane::ui {

// The group number for the item at index: that of the first other item with the same
// settings that has one already, else the smallest positive number no other item uses.
int GroupNumberFor(const CCopyDirList& list, int index);

class CListRows : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CListRows(QWidget* parent = nullptr);

  // Every row anew from the list; the group numbers are worked out again in list order.
  void RebuildAll(CCopyDirList& list);
  // A row for the item at index (just put into the list), selected and made visible.
  void InsertRow(CCopyDirList& list, int index);
  // The row at index shows the item at index again (after it was replaced).
  void RebuildRow(CCopyDirList& list, int index);
  void RemoveRow(int index);
  // The rows of index and index + 1 change places.
  void SwapRows(int index);

  int SelectedRow() const;
  // Selects the row (none for -1) and makes it visible.
  void SelectRow(int row);
  void FitColumnsToContents();

 private:
  void FillRow(QTreeWidgetItem* row, CCopyDirInfo& item, int group);

  int m_nNextKey = 1;
};

}  // namespace ostrivane::ui
