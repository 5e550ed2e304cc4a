#pragma once
// The program's help: one HTML page of our own, shown in the desktop's browser. It lies
// in the program's folder (a portable install, the build tree) or, for an installed
// program, in <prefix>/share/doc/ostrivane beside <prefix>/bin.
#include <functional>
#include <string>

class QUrl;
class QWidget;

namespace ostrivane::ui {

inline constexpr const char* kHelpFileName = "OSTRIVANE.html";
inline constexpr const char* kMsgNoHelp = "ヘルプファイルが見つかりません\n%s";
inline constexpr const char* kMsgHelpNotOpened = "ヘルプを表示できません\n%s";

// The help page for the program in programFolder: the first of the two places that
// holds it, else the path in the program's folder (for the message).
std::string FindHelpFile(const std::string& programFolder);

// Opens a URL in the desktop's browser; true when it was handed over.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener DesktopUrlOpener();

// Opens the help page at its start. A missing page or a desktop that cannot show it is
// told in a message box over parent.
void ShowHelp(QWidget* parent, const std::string& programFolder, const UrlOpener& open);

}  // namespace ostrivane::ui
