#pragma once
// The pop-up picker of the editing fields' "↓" and "代替" buttons: a borderless list at
// the mouse pointer whose first line, "もどる", goes back without a choice. Moving the
// mouse marks the line under it; a left click chooses it; a click outside the list or
// any right click cancels.
#include <QDialog>
#include <vector>

#include "ui/list_dialogs.h"

class QListWidget;

namespace ostrivane::ui {

class CListItemPicker : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kBack = "もどる";

  CListItemPicker(const std::vector<CPickEntry>& entries, const CPickPlacement& placement,
                  QWidget* parent = nullptr);
  // Shows the picker modally: the index into entries of the line chosen, or -1.
  int Run();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Choose(int line);
  void PlaceAt(const CPickPlacement& placement);

  QListWidget* m_list;
  int m_nChosen = -1;
};

}  // namespace ostrivane::ui
