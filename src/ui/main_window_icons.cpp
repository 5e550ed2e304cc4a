/*
 * Sets pictures on actions that it looks up in the window by command number, so the menus must
 * have been created before SetToolBarIcons is called.
 */
#include "ui/main_window_icons.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include "ui/main_window.h"

namespace ostrivane::ui {
namespace {

// A wand with a star at its tip: the easy setup that does the work for you.
QIcon WandIcon() {
  QIcon icon;
  // The shape is laid out on a 16 by 16 grid and scaled for each size: at side 48 the factor is 3,
  // and the 2.0 wide pen draws 6 pixels.
  for (const int side : {16, 24, 32, 48}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 16.0, side / 16.0);
    painter.setPen(QPen(QColor(90, 60, 30), 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(2.5, 13.5), QPointF(9.5, 6.5));
    painter.setPen(QPen(QColor(200, 140, 0), 0.8));
    painter.setBrush(QColor(255, 210, 40));
    const QPointF star[] = {{12, 1}, {13, 3.3}, {15.5, 3.5}, {13.6, 5.1}, {14.2, 7.6},
                            {12, 6.3}, {9.8, 7.6}, {10.4, 5.1}, {8.5, 3.5}, {11, 3.3}};
    painter.drawPolygon(star, 10);
    // Painting has to be finished before the pixmap is handed to the icon.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

void SetToolBarIcons(CMainFrame& window, const QStyle& style) {
  window.Command(57600)->setIcon(style.standardIcon(QStyle::SP_FileIcon));
  window.Command(57601)->setIcon(style.standardIcon(QStyle::SP_DialogOpenButton));
  window.Command(57603)->setIcon(style.standardIcon(QStyle::SP_DialogSaveButton));
  window.Command(32775)->setIcon(WandIcon());
  window.Command(57667)->setIcon(style.standardIcon(QStyle::SP_MessageBoxQuestion));
}

}  // namespace ostrivane::ui
