#pragma once
// The apply-to-all question: which part of the settings shown goes to every item of
// the list, and whether only the tab page shown now counts.
#include <QDialog>

#include "ui/list_dialogs.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;

namespace ostrivane::ui {

class CListApplyDialog : public QDialog {
  Q_OBJECT
 public:
  CListApplyDialog(const CApplyChoice& choice, QWidget* parent = nullptr);
  CApplyChoice Choice() const;

 private:
  void UpdateEnabling();

  QButtonGroup* m_parts;
  QCheckBox* m_currentTabOnly;
  QGroupBox* m_tabDetails;
  QLabel* m_fileNote;
  QLabel* m_tabNote;
};

}  // namespace ostrivane::ui
