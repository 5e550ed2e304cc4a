/*
 * Turns a window's geometry into the stored record and back. The record keeps right and bottom as
 * left plus width and top plus height; NormalRect undoes this, and ApplyPlacement enlarges the
 * result, moves it onto a screen and shows the window.
 */
#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ostrivane::ui {
namespace {

// The screen area nearest to rect (the one it overlaps most, else the primary screen).
QRect NearestScreenArea(const QRect& rect) {
  QRect best;
  int bestArea = -1;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect overlap = screen->availableGeometry().intersected(rect);
    const int area = overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
    // Of two equal overlaps the earlier screen stays. Without an overlap bestArea ends at 0, and
    // the primary screen is taken below.
    if (area > bestArea) {
      bestArea = area;
      best = screen->availableGeometry();
    }
  }
  if (bestArea <= 0 && QGuiApplication::primaryScreen()) best = QGuiApplication::primaryScreen()->availableGeometry();
  return best;
}

// rect moved (not shrunk) so that as much of it as fits lies inside area.
QRect MovedInside(QRect rect, const QRect& area) {
  if (area.isEmpty()) return rect;
  // Left and top are corrected last, so a rectangle too large for the area keeps its top left
  // corner visible. In an area from 0 to 99, a rectangle 120 wide at 10 first moves to -20, then
  // to 0.
  if (rect.right() > area.right()) rect.moveRight(area.right());
  if (rect.bottom() > area.bottom()) rect.moveBottom(area.bottom());
  if (rect.left() < area.left()) rect.moveLeft(area.left());
  if (rect.top() < area.top()) rect.moveTop(area.top());
  return rect;
}

}  // namespace

CWindowPlacement CapturePlacement(const QWidget& window) {
  CWindowPlacement placement;
  const QRect normal = window.isMaximized() || window.isMinimized() || window.isFullScreen()
                           ? window.normalGeometry()
                           : window.geometry();
  placement.m_nFlags = window.isMaximized() ? kRestoreToMaximized : 0;
  placement.m_nShowCmd = window.isMinimized() ? kShowMinimized : window.isMaximized() ? kShowMaximized : kShowNormal;
  // The window system chooses where a minimised or maximised window goes.
  placement.m_nMinX = placement.m_nMinY = -1;
  placement.m_nMaxX = placement.m_nMaxY = -1;
  placement.m_nLeft = normal.left();
  placement.m_nTop = normal.top();
  // QRect::right() would give one less: left 100 and width 800 are stored as 900.
  placement.m_nRight = normal.left() + normal.width();
  placement.m_nBottom = normal.top() + normal.height();
  return placement;
}

QRect NormalRect(const CWindowPlacement& placement) {
  if (placement.m_nRight <= placement.m_nLeft || placement.m_nBottom <= placement.m_nTop) return QRect();
  return QRect(placement.m_nLeft, placement.m_nTop, placement.m_nRight - placement.m_nLeft,
               placement.m_nBottom - placement.m_nTop);
}

void ApplyPlacement(QWidget& window, const CWindowPlacement& placement, bool startIconic) {
  QRect rect = NormalRect(placement);
  if (!rect.isEmpty()) {
    // Growing comes before moving, since it is the enlarged rectangle that has to fit.
    rect.setSize(rect.size().expandedTo(window.minimumSize()).expandedTo(window.minimumSizeHint()));
    window.setGeometry(MovedInside(rect, NearestScreenArea(rect)));
  }
  if (startIconic) {
    window.showMinimized();
  } else {
    window.showNormal();
  }
}

}  // namespace ostrivane::ui
