/*
 * Runs a modal pop-up list and reports which entry was picked. The constructor fills and styles
 * the list, then PlaceAt sizes it to its lines and moves it onto the screen. Mouse and key events
 * pass through eventFilter, which hands the line to Choose; Choose records the index and ends the
 * exec call inside Run. Lines are one ahead of the entries because the first line is the way back.
 */
#include "ui/list_item_picker.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/list_fonts.h"
#include "ui/qt_text.h"

namespace ostrivane::ui {
namespace {

constexpr int kFontPoints = 11;
constexpr int kScreenMargin = 20;  // the list keeps this far from the screen's right and bottom edges
constexpr int kExtraHeight = 5;

}  // namespace

CListItemPicker::CListItemPicker(const std::vector<CPickEntry>& entries,
                                 const CPickPlacement& placement, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), m_list(new QListWidget(this)) {
  setObjectName("131");
  m_list->setObjectName("1100");
  m_list->setFont(JapaneseMonospaceFont(kFontPoints));
  // Without mouse tracking, itemEntered would come only while a button is held, and the mark would
  // not follow the pointer.
  m_list->setMouseTracking(true);
  m_list->setFrameShape(QFrame::Box);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_list->setStyleSheet(
      "QListWidget { background: rgb(255,255,215); color: rgb(150,150,150); outline: none; }"
      "QListWidget::item { padding-left: 2px; }"
      "QListWidget::item:selected { background: rgb(180,255,255); color: black; }");
  m_list->addItem(kBack);
  for (const CPickEntry& entry : entries) m_list->addItem(ToQt(entry.m_strText));
  m_list->setCurrentRow(0);
  // Mouse events arrive at the viewport and key events at the list itself, so both need the
  // filter.
  m_list->viewport()->installEventFilter(this);
  m_list->installEventFilter(this);
  connect(m_list, &QListWidget::itemEntered, m_list,
          [this](QListWidgetItem* item) { m_list->setCurrentItem(item); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_list);
  // Comes last, since it measures the font and the lines set above.
  PlaceAt(placement);
}

void CListItemPicker::PlaceAt(const CPickPlacement& placement) {
  const QFontMetrics metrics(m_list->font());
  const int lineHeight = std::max(1, m_list->sizeHintForRow(0));
  int widest = 0;
  for (int i = 0; i < m_list->count(); ++i) {
    widest = std::max(widest, metrics.horizontalAdvance(m_list->item(i)->text()));
  }
  const QScreen* screen = QGuiApplication::screenAt(placement.m_ptPointer);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  // kExtraHeight counts rows here and pixels in the height below. A 600 pixel screen with 20 pixel
  // lines allows 30 - 5 = 25 rows; a longer list scrolls.
  const int rows = std::clamp(m_list->count(), 1, std::max(1, area.height() / lineHeight - kExtraHeight));
  const int width = widest + 2 * m_list->frameWidth() + 12;
  const int height = lineHeight * rows + kExtraHeight + 2 * m_list->frameWidth();
  QPoint at = placement.m_ptPointer;
  if (placement.m_bLeftOfPointer) at.rx() -= widest + 10;
  at.ry() += placement.m_nDown;
  at.rx() = std::max(at.x(), area.left());
  // Moving up and left by 10 puts the pointer just inside the list's corner when no offset or
  // screen edge intervenes.
  QRect rect(at - QPoint(10, 10), QSize(width, height));
  // With area.right() at 1919 the limit is 1899, so a right edge at 1950 moves the list 51 pixels
  // left.
  const int overRight = rect.right() - (area.right() - kScreenMargin);
  if (overRight > 0) rect.translate(-overRight, 0);
  const int overBottom = rect.bottom() - (area.bottom() - kScreenMargin);
  if (overBottom > 0) rect.translate(0, -overBottom);
  setGeometry(rect);
}

int CListItemPicker::Run() {
  // Reset first, so that a close that bypasses Choose, such as a click outside the pop-up, still
  // returns -1.
  m_nChosen = -1;
  exec();
  return m_nChosen;
}

void CListItemPicker::Choose(int line) {
  // Line 0 is "もどる": going back is a cancel.
  m_nChosen = line - 1;
  if (line <= 0) reject(); else accept();
}

bool CListItemPicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && watched == m_list->viewport()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      Choose(0);
      return true;
    }
    const QListWidgetItem* item = m_list->itemAt(mouse->position().toPoint());
    // A left click below the last line hits no item and leaves the picker open.
    if (mouse->button() == Qt::LeftButton && item != nullptr) {
      Choose(m_list->row(item));
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && watched == m_list) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Choose(m_list->currentRow());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ostrivane::ui
