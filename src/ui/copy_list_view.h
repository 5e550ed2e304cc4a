#pragma once
// STAND-IN, NOT THE VIEW: the smallest form of the copy list view's interface that lets
// the main window compile and run until the real view is merged in its place. It lists
// the items' folders and nothing more.
#include <QSize>
#include <QWidget>

#include "settings/app_settings.h"
#include "settings/defaults_file.h"
#include "settings/document.h"

class QLabel;
class QTreeWidget;

namespace ostrivane::ui {

class CCopyListView : public QWidget {
  Q_OBJECT
 public:
  CCopyListView(CQuorvelinDoc& doc, CAppSettings& settings, CDefaultsFile& defaults, QWidget* parent = nullptr);
  void DocumentReplaced();
  void SetCompact(bool compact);
  bool IsCompact() const { return m_bCompact; }
  bool HasUnsavedEdits() const { return false; }
  bool ConfirmLeavingEdits() { return true; }
  void RefreshLastRunLabel();
  QSize FormMinimumSize() const { return minimumSizeHint(); }
 public slots:
  void StoreFavourite() {}
  void RecallFavourite() {}
  void ResetFavourite() {}
  void OpenEasySetup() {}
 signals:
  void documentModified();
  void firstInitialisationDone();

 private:
  CQuorvelinDoc& m_doc;
  CAppSettings& m_settings;
  QLabel* m_pLastRun;
  QTreeWidget* m_pList;
  bool m_bCompact = true;
};

}  // namespace ostrivane::ui
