/*
 * Finds the help page on disk and hands it to an opener as a local file URL, reporting a failure
 * in a message box. The opener is passed in, so the caller decides what opening means.
 */
#include "ui/help.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "platform/file_ops.h"
#include "ui/ask_user.h"
#include "ui/qt_text.h"

namespace ostrivane::ui {

std::string FindHelpFile(const std::string& programFolder) {
  const std::string beside = JoinPath(programFolder, kHelpFileName);
  // With the program in /opt/x/bin this gives /opt/x/share/doc/ostrivane.
  const std::string installed =
      LexicalFullPath(JoinPath(programFolder, "../share/doc/ostrivane", kHelpFileName), programFolder);
  for (const std::string& path : {beside, installed}) {
    if (PathKind(path) == EPathKind::kNotFolder) return path;
  }
  return beside;
}

UrlOpener DesktopUrlOpener() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void ShowHelp(QWidget* parent, const std::string& programFolder, const UrlOpener& open) {
  const std::string path = FindHelpFile(programFolder);
  // Checked again because FindHelpFile returns a path even when neither place holds the page.
  if (PathKind(path) != EPathKind::kNotFolder) {
    AskUser(parent, StrPrintf(kMsgNoHelp, path.c_str()), EMsgIcon::kError, EMsgButtons::kOk);
    return;
  }
  if (!open(QUrl::fromLocalFile(ToQt(path)))) {
    AskUser(parent, StrPrintf(kMsgHelpNotOpened, path.c_str()), EMsgIcon::kError, EMsgButtons::kOk);
  }
}

}  // namespace ostrivane::ui
