// STAND-IN, NOT THE VIEW (see copy_list_view.h).
#include "ui/copy_list_view.h"

#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace ostrivane::ui {

CCopyListView::CCopyListView(CQuorvelinDoc& doc, CAppSettings& settings, CDefaultsFile&, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_settings(settings) {
  setObjectName("101");
  m_pLastRun = new QLabel(this);
  m_pLastRun->setObjectName("1292");
  m_pList = new QTreeWidget(this);
  m_pList->setObjectName("1001");
  m_pList->setHeaderLabels({QString::fromUtf8("コピー元"), QString::fromUtf8("コピー先")});
  m_pList->setRootIsDecorated(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pLastRun);
  layout->addWidget(m_pList);
  DocumentReplaced();
  QTimer::singleShot(0, this, &CCopyListView::firstInitialisationDone);
}

void CCopyListView::DocumentReplaced() {
  m_pList->clear();
  for (int i = 0; i < m_doc.m_list.m_items.GetSize(); ++i) {
    const CCopyDirInfo& item = m_doc.m_list.m_items[i];
    m_pList->addTopLevelItem(new QTreeWidgetItem({ToQt(item.m_strSrcDir), ToQt(item.m_strDstDir)}));
  }
  RefreshLastRunLabel();
}

void CCopyListView::SetCompact(bool compact) { m_bCompact = compact; }

void CCopyListView::RefreshLastRunLabel() {
  const bool show = m_settings.LastRunDate != 0 && m_doc.m_dtLastRun.IsValid();
  m_pLastRun->setText(show ? ToQt("前回の作業完了日時：" + m_doc.m_dtLastRun.DisplayText()) : QString());
}

}  // namespace ostrivane::ui
