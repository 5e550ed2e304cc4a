/*
 * Starts Qt, hands the command line to the application object as UTF-8 strings, runs the event
 * loop and returns its status.
 */
#include <QApplication>
#include <QIcon>
#include <string>
#include <vector>

#include "ui/app.h"
#include "ui/qt_text.h"

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  QApplication::setApplicationName("ostrivane");
  QApplication::setWindowIcon(QIcon(":/ostrivane.svg"));

  // QApplication has taken its own options out of the arguments.
  std::vector<std::string> args;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(ostrivane::ui::FromQt(arguments[i]));

  ostrivane::ui::CQuorvelinApp app;
  // A failed start ends with status 1, with neither the event loop nor ExitInstance run.
  if (!app.InitInstance(args)) return 1;
  const int status = QApplication::exec();
  app.ExitInstance();
  return status;
}
