// Writes pictures of the desktop program into a folder, for the README and for a person
// to look over: the main window in its compact and full forms with a three-item list,
// the window with each of its menus open, and the version dialog. Runs on any Qt
// platform (the offscreen one needs no display); the settings folder is OSTRIVANE_HOME.
//
//   ostrivane_screenshots FOLDER
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <string>

#include "ui/app.h"
#include "ui/copy_list_view.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/version_dialog.h"

namespace {

using namespace ostrivane;
using namespace ostrivane::ui;

CCopyDirInfo Item(const char* src, const char* dst, const char* copy, const char* ignore) {
  CCopyDirInfo item;
  item.m_strSrcDir = src;
  item.m_strDstDir = dst;
  item.m_strCopyMask = copy;
  item.m_strIgnoreMask = ignore;
  return item;
}

// A document of three items, written where the pictures go.
std::string WriteSampleDocument(const QString& folder) {
  CQuorvelinDoc doc;
  doc.OnNewDocument();
  doc.m_list.m_items.Add(Item("/home/hanako/文書", "/media/backup/文書", "*.*", "*.tmp ~*"));
  doc.m_list.m_items.Add(Item("/home/hanako/写真", "/media/backup/写真", "*.jpg *.png", ""));
  doc.m_list.m_items.Add(Item("/srv/projects", "/media/backup/projects", "*.*", "build*/ *.o"));
  const std::string path = FromQt(folder) + "/sample.qvn";
  std::string error;
  if (!doc.OnSaveDocument(path, error)) std::fprintf(stderr, "%s\n", error.c_str());
  return path;
}

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool Save(const QPixmap& picture, const QString& folder, const char* name) {
  const QString path = folder + "/" + name;
  if (picture.save(path)) return true;
  std::fprintf(stderr, "cannot write %s\n", FromQt(path).c_str());
  return false;
}

// The window with one of its menus open below its title in the menu bar.
QPixmap WithMenuOpen(QMainWindow& window, QAction* menuAction) {
  QMenu* menu = menuAction->menu();
  const QRect titleRect = window.menuBar()->actionGeometry(menuAction);
  const QPoint at = window.menuBar()->mapTo(&window, titleRect.bottomLeft());
  menu->popup(window.mapToGlobal(at));
  Settle();
  QPixmap picture = window.grab();
  const QPixmap menuPicture = menu->grab();
  const QSize size = picture.size().expandedTo(QSize(at.x() + menuPicture.width(), at.y() + menuPicture.height()));
  QPixmap canvas(size);
  canvas.fill(window.palette().color(QPalette::Window));
  QPainter painter(&canvas);
  painter.drawPixmap(0, 0, picture);
  painter.drawPixmap(at, menuPicture);
  painter.end();
  menu->hide();
  Settle();
  return canvas;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  QApplication::setWindowIcon(QIcon(":/ostrivane.svg"));
  if (QApplication::arguments().size() != 2) {
    std::fprintf(stderr, "usage: ostrivane_screenshots FOLDER\n");
    return 2;
  }
  const QString folder = QApplication::arguments().at(1);
  QDir().mkpath(folder);

  CQuorvelinApp app;
  CAppStartOptions options;
  options.registerDocumentType = false;
  if (!app.InitInstance({WriteSampleDocument(folder)}, options)) return 1;
  CMainFrame& window = *app.MainWindow();
  Settle();

  bool ok = true;
  window.View().SetCompact(true);
  window.adjustSize();
  Settle();
  ok &= Save(window.grab(), folder, "main-compact.png");
  window.View().SetCompact(false);
  window.adjustSize();
  Settle();
  ok &= Save(window.grab(), folder, "main-full.png");

  window.View().SetCompact(true);
  window.adjustSize();
  Settle();
  const char* menuNames[] = {"menu-file.png", "menu-settings.png", "menu-view.png", "menu-help.png"};
  const QList<QAction*> menus = window.menuBar()->actions();
  for (int i = 0; i < menus.size() && i < 4; ++i) ok &= Save(WithMenuOpen(window, menus[i]), folder, menuNames[i]);

  CVersionDialog about(&window);
  about.show();
  Settle();
  ok &= Save(about.grab(), folder, "version-dialog.png");
  about.hide();

  // The pictures only: nothing of this run is kept for the next start.
  return ok ? 0 : 1;
}
