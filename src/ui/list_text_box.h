#pragma once
// One text field of the copy list form with everything beside it: its caption, the
// edit (a drop target), the blue line showing what its tokens expand to, and the
// buttons "↓" (history), "参照..." (browse) and "代替" (insert a token).
#include <QLabel>
#include <QObject>
#include <string>

#include "ui/list_drop_edit.h"

class QGridLayout;
class QPushButton;

namespace ostrivane::ui {

// A label that shows a path shortened with dots to the width it has, refitting when
// its width changes.
class CExpansionLabel : public QLabel {
  Q_OBJECT
 public:
  explicit CExpansionLabel(QWidget* parent = nullptr);
  void SetPath(const std::string& path);
  const std::string& Path() const { return m_strPath; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();
  std::string m_strPath;
};

// The dialog ids of one field's controls.
struct CTextBoxIds {
  const char* label;
  const char* edit;
  const char* expansion;
  const char* history;
  const char* browse;
  const char* token;
};

class CListTextBox : public QObject {
  Q_OBJECT
 public:
  // Adds the controls to grid at row (caption, edit and buttons) and row + 1 (the
  // expansion under the edit).
  CListTextBox(const char* caption, const CTextBoxIds& ids, EDropKind kind, QGridLayout* grid,
               int row, QWidget* parent);

  std::string Text() const;
  void SetText(const std::string& text);
  CDropEdit* Edit() const { return m_edit; }
  CExpansionLabel* Expansion() const { return m_expansion; }
  QPushButton* HistoryButton() const { return m_history; }

 signals:
  void edited();
  void historyClicked();
  void browseClicked();
  void tokenClicked();

 private:
  CDropEdit* m_edit;
  CExpansionLabel* m_expansion;
  QPushButton* m_history;
};

}  // namespace ostrivane::ui
