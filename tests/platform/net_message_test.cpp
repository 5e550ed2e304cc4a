#include "platform/net_message.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/file_io.h"
#include "platform/process.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CFakeClock;
using test::CScopedEnv;
using test::CTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

void WriteScript(const std::string& path, const std::string& body) {
  WriteFileBytes(path, "#!/bin/sh\nPATH=/usr/bin:/bin\n" + body);
  ::chmod(path.c_str(), 0755);
}

// Real time passes while a test waits for a child process to do something; bounded so a
// broken fake fails the test instead of hanging it.
bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

bool Exists(const std::string& path) { return StatPath(path).exists; }

// Gone, or a zombie waiting for whoever adopted it: in either case no longer running.
bool HasEnded(const std::string& pid) {
  std::string stat;
  if (!ReadWholeFile("/proc/" + pid + "/stat", stat)) return true;
  const size_t close = stat.rfind(')');
  return close != std::string::npos && stat.compare(close + 1, 3, " Z ") == 0;
}

// A fake clock whose first sleep waits (in real time) until a marker file appears, so
// the time limit only starts running once the fake program is really there.
class CMarkerClock final : public IClock {
 public:
  explicit CMarkerClock(std::string marker) : m_marker(std::move(marker)) {}
  uint64_t TickCount() override { return m_clock.TickCount(); }
  void Sleep(uint32_t milliseconds) override {
    if (!m_seen) m_seen = WaitFor([this] { return Exists(m_marker); });
    m_clock.Sleep(milliseconds);
  }
  std::time_t Now() override { return m_clock.Now(); }
  uint64_t Slept() const { return m_clock.Slept(); }

 private:
  CFakeClock m_clock;
  std::string m_marker;
  bool m_seen = false;
};

class NetMessageTest : public ::testing::Test {
 protected:
  NetMessageTest() : m_path("PATH", m_bin.Path().c_str()) {}

  // A fake smbclient that writes its arguments, one a line, and its input to files.
  void InstallRecordingFake() {
    WriteScript(m_bin / "smbclient", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + Args() +
                                         "'\ncat > '" + Input() + "'\n");
  }
  std::string Args() const { return m_out / "args"; }
  std::string Input() const { return m_out / "input"; }

  CTempDir m_bin;
  CTempDir m_out;
  CScopedEnv m_path;
  CSystemClock m_clock;
};

TEST_F(NetMessageTest, RunsSmbclientWithTheRecipientAsOneArgumentAndTheTextAsInput) {
  InstallRecordingFake();
  std::string large;
  while (large.size() < 600000) large += "コピーが完了しました(OSTRIVANE) " + std::to_string(large.size()) + "\r\n";
  const struct {
    const char* name;
    std::string recipient;
    std::string text;
  } cases[] = {
      {"the defaults", "送信先を入力してください", "コピーが完了しました(OSTRIVANE)"},
      {"nothing for a shell", "pc 01; touch '" + m_out / "shell" + "' $(x) *", "`x` $HOME\n'\"; *\n"},
      {"no text", "pc01", ""},
      {"more than a pipe holds", "pc01", large},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(SendNetMessage(c.recipient, c.text, m_clock)) << c.name;
    EXPECT_EQ(ReadFileBytes(Args()), "-M\n" + c.recipient + "\n-N\n") << c.name;
    EXPECT_EQ(ReadFileBytes(Input()), c.text) << c.name;
  }
  EXPECT_FALSE(Exists(m_out / "shell"));
}

TEST_F(NetMessageTest, WithoutSmbclientNothingIsSent) {
  EXPECT_FALSE(SendNetMessage("pc01", "text", m_clock));
  // Present but not a program it could run.
  WriteFileBytes(m_bin / "smbclient", "#!/bin/sh\n");
  ::chmod((m_bin / "smbclient").c_str(), 0644);
  EXPECT_FALSE(SendNetMessage("pc01", "text", m_clock));
}

TEST_F(NetMessageTest, ARecipientThatSmbclientWouldReadAsAnOptionIsRefused) {
  InstallRecordingFake();
  for (const char* recipient : {"-N", "--help", "-", ""}) {
    EXPECT_FALSE(SendNetMessage(recipient, "text", m_clock)) << recipient;
  }
  EXPECT_FALSE(Exists(Args()));
}

TEST_F(NetMessageTest, ASmbclientThatNeverEndsIsStoppedWithWhatItStartedAfterTheLimit) {
  const std::string started = m_out / "started";
  // It starts a helper of its own, then hangs without reading its input.
  WriteScript(m_bin / "smbclient", "sleep 1000 &\necho $! > '" + m_out / "helper" + "'\necho $$ > '" + started +
                                       ".tmp'\nmv '" + started + ".tmp' '" + started + "'\nexec sleep 1000\n");
  CMarkerClock clock(started);

  EXPECT_TRUE(SendNetMessage("pc01", std::string(1 << 20, 'x'), clock));
  EXPECT_GT(clock.Slept(), kNetMessageLimitMs);
  EXPECT_LT(clock.Slept(), kNetMessageLimitMs + 10 * kNetMessagePollMs);
  ASSERT_TRUE(Exists(started));
  std::string smbclient = ReadFileBytes(started);
  std::string helper = ReadFileBytes(m_out / "helper");
  smbclient.pop_back();
  helper.pop_back();
  EXPECT_TRUE(WaitFor([&] { return HasEnded(smbclient); }));
  EXPECT_TRUE(WaitFor([&] { return HasEnded(helper); }));
}

TEST_F(NetMessageTest, ASmbclientThatEndsWithoutReadingDoesNotHurtTheSender) {
  WriteScript(m_bin / "smbclient", "exit 1\n");
  // A text far larger than the connection holds: writing on after it has gone must not
  // raise SIGPIPE here.
  EXPECT_TRUE(SendNetMessage("pc01", std::string(4 << 20, 'x'), m_clock));
}

TEST(FindProgramOnPathTest, TakesTheFirstAbsoluteFolderThatHoldsAProgram) {
  CTempDir dir;
  for (const char* folder : {"plain", "folder", "good", "later"}) ::mkdir((dir / folder).c_str(), 0755);
  WriteFileBytes(dir / "plain/tool", "not a program");
  ::mkdir((dir / "folder/tool").c_str(), 0755);
  WriteScript(dir / "good/tool", "");
  WriteScript(dir / "later/tool", "");
  const std::string path =
      "relative:" + dir / "plain" + "::" + dir / "folder" + ":" + dir / "good/" + ":" + dir / "later";
  CScopedEnv env("PATH", path.c_str());
  EXPECT_EQ(FindProgramOnPath("tool"), dir / "good/tool");
  EXPECT_EQ(FindProgramOnPath("other"), "");
}

}  // namespace
}  // namespace ostrivane
