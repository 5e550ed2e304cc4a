/*
 * Fills a document with three sample rows and a fixed last-run time, shows it in a CCopyListView,
 * and saves a picture of the compact layout and then of the full one. The view is resized to its
 * own minimum before each picture, so the images show the tightest layout.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include "platform/clock.h"
#include "support/temp_dir.h"
#include "ui/copy_list_view.h"
namespace ostrivane::ui {
TEST(Shot, Shot) {
  test::CTempDir dir;
  CSystemClock clock;
  CAppSettings settings(dir.Path());
  CDefaultsFile defaults(CDefaultsFile::PathIn(dir.Path()), clock);
  defaults.Read();
  CQuorvelinDoc doc;
  doc.OnNewDocument();
  const char* rows[][3] = {{"/home/user/work/project", "/media/backup/<]", "*.cpp *.h"},
                           {"/home/user/写真/2024", "/media/backup/写真", "*.jpg"},
                           {"/srv/data", "/mnt/nas/data_<Y<M<D", ""}};
  for (auto& r : rows) { CCopyDirInfo i; i.m_strSrcDir = r[0]; i.m_strDstDir = r[1]; i.m_strCopyMask = r[2]; doc.m_list.m_items.Add(i);}
  doc.m_dtLastRun = CDateTime::FromParts(2024, 5, 6, 7, 8, 9);
  settings.LastRunDate = 1;
  CCopyListView view(doc, settings, defaults);
  view.DocumentReplaced();
  view.show();
  view.resize(view.minimumSizeHint());
  // Pending layout and paint events have to run before the grab, or the picture could show the old
  // geometry.
  QApplication::processEvents();
  view.grab().save("/tmp/n_compact.png");
  view.SetCompact(false);
  view.resize(view.minimumSizeHint());
  view.findChild<QLineEdit*>("1158")->setText("*.cpp *.h changed");
  QApplication::processEvents();
  view.grab().save("/tmp/n_full.png");
  printf("min %d %d\n", view.minimumSizeHint().width(), view.minimumSizeHint().height());
}
}
