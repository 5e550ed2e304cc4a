// The real desktop program under a virtual X server: it opens a settings document,
// is closed through its file menu like a person would, ends with status 0, leaves no
// process behind, and keeps what it should for the next start.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/cli_workspace.h"

namespace ostrivane {
namespace {

using test::CProgramResult;
using test::RunProgram;

// Starts the program on the document, waits for its window, opens the file menu with
// Alt+F once the window has the focus, waits for the menu to appear and chooses
// "アプリケーションの終了(&X)" with its key. Prints the program's exit status and whether
// its process is gone.
constexpr const char* kDriver = R"sh(
program=$1 document=$2 title=$3
"$program" "$document" & pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "$title" | head -n 1)
[ -n "$window" ] || { echo "no window"; kill $pid; exit 9; }
timeout 30 xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers alt+f
tries=0
until [ "$(xdotool search --onlyvisible --pid $pid 2>/dev/null | wc -l)" -ge 2 ]; do
  tries=$((tries + 1)); [ $tries -le 300 ] || { echo "no menu"; kill $pid; exit 9; }
  sleep 0.1
done
xdotool key x
# A program that does not end within a minute is killed, so the test fails instead of
# hanging.
(sleep 60; kill -9 $pid) >/dev/null 2>&1 & watchdog=$!
wait $pid
echo "status=$?"
pkill -P $watchdog; kill $watchdog 2>/dev/null
kill -0 $pid 2>/dev/null && echo "still running" || echo "gone"
)sh";

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DesktopProgram : public testing::Test, protected test::CCliWorkspace {};

TEST_F(DesktopProgram, OpensADocumentAndClosesThroughTheFileMenu) {
  MakeDocument(m_src, m_dst, {});
  const std::string before = FileText(m_doc);
  const std::string program = std::string(std::getenv("OSTRIVANE_BIN")) + "/ostrivane";

  const CProgramResult result = RunProgram(
      "/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1280x800x24", "/bin/sh", "-c", kDriver, "sh", program, m_doc, "list.qvn"},
      {{"OSTRIVANE_HOME", m_home}, {"XDG_DATA_HOME", m_dir / "data"}, {"QT_QPA_PLATFORM", "xcb"}});

  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("status=0"), std::string::npos) << result.out << result.err;
  EXPECT_NE(result.out.find("gone"), std::string::npos) << result.out;
  // Closing kept the window's place, the recent file and the defaults file, and left
  // the unchanged document as it was.
  const std::string ini = FileText(m_home + "/OSTRIVANE.INI");
  EXPECT_NE(ini.find("Placement=0 , 1 , "), std::string::npos) << ini;
  EXPECT_NE(ini.find("File1=" + m_doc), std::string::npos) << ini;
  EXPECT_FALSE(FileText(m_home + "/defaultprm.cfg").empty());
  EXPECT_EQ(FileText(m_doc), before);
  // The start made the desktop know settings documents.
  EXPECT_FALSE(FileText(m_dir / "data/applications/ostrivane.desktop").empty());
}

}  // namespace
}  // namespace ostrivane
