/*
 * Checks what happens once a copy run has finished: which sound is made, whether a message is
 * sent, and in which order. The first tests hand a settings list to RunCompletionActions along
 * with an output that merely notes its calls, so every choice shows up as text. The later ones use
 * the platform output, with the audio device and smbclient redirected into temporary folders, and
 * compare the bytes that arrive there.
 */
#include "job/completion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/file_io.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CScopedEnv;
using test::CTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Writes down every completion action in the order it happens.
class CRecordingOutput final : public ICompletionOutput {
 public:
  void WarningSound() override { events.push_back("warning sound"); }
  void PlayTune(std::span<const CToneStep> steps) override {
    events.push_back("tune");
    // A span does not own its steps, so they are copied to stay readable after the call.
    tune.assign(steps.begin(), steps.end());
  }
  void PlayWav(const std::string& path) override { events.push_back("wav " + path); }
  void SendMessage(const std::string& to, const std::string& text) override {
    events.push_back("send to " + to + ": " + text);
  }

  std::vector<std::string> events;
  std::vector<CToneStep> tune;
};

const std::string kDefaultSend = "send to 送信先を入力してください: コピーが完了しました(OSTRIVANE)";

TEST(CompletionActionsTest, TheMessageComesFirstThenTheChosenSound) {
  const struct {
    const char* name;
    // Gets a freshly built list, so a case sets just what differs from the defaults.
    std::function<void(CCopyDirList&)> set;
    std::vector<std::string> expected;
  } cases[] = {
      {"defaults", [](CCopyDirList&) {}, {"warning sound"}},
      {"sound with the speaker", [](CCopyDirList& l) { l.m_bSound = 1; }, {"tune"}},
      {"sound with a WAV file",
       [](CCopyDirList& l) {
         l.m_bSound = 1;
         // The speaker is on by default: the case above gets the tune from m_bSound alone. It has
         // to be turned off for the WAV file to be played.
         l.m_bSpeaker = 0;
         l.m_strWavFile = "/usr/share/sounds/終了.wav";
       },
       {"wav /usr/share/sounds/終了.wav"}},
      {"a WAV file chosen but the sound off",
       [](CCopyDirList& l) {
         l.m_bSpeaker = 0;
         l.m_strWavFile = "/usr/share/sounds/終了.wav";
       },
       {"warning sound"}},
      {"message with the default recipient", [](CCopyDirList& l) { l.m_bNetSend = 1; },
       {kDefaultSend, "warning sound"}},
      {"message and tune",
       [](CCopyDirList& l) {
         l.m_bNetSend = 1;
         l.m_bSound = 1;
         l.m_strNetTo = "pc01";
         l.m_strNetMsg = "終わりました";
       },
       {"send to pc01: 終わりました", "tune"}},
      {"message and WAV",
       [](CCopyDirList& l) {
         l.m_bNetSend = 1;
         l.m_bSound = 1;
         l.m_bSpeaker = 0;
       },
       {kDefaultSend, "wav "}},
  };
  for (const auto& c : cases) {
    CCopyDirList list;
    c.set(list);
    CRecordingOutput out;
    RunCompletionActions(list, out);
    EXPECT_EQ(out.events, c.expected) << c.name;
  }
}

TEST(CompletionActionsTest, TheTuneIsTheFiveRisingBeeps) {
  CCopyDirList list;
  list.m_bSound = 1;
  CRecordingOutput out;
  RunCompletionActions(list, out);
  // Frequency, length and pause of each beep; lengths and pauses add up to 110 + 110 + 100 + 80 +
  // 60 = 460 ms.
  const CToneStep expected[] = {{500, 70, 40}, {800, 70, 40}, {1200, 70, 30}, {1200, 60, 20}, {1200, 60, 0}};
  // Ends the test on a different count, as the loop could otherwise index past the end of
  // expected.
  ASSERT_EQ(out.tune.size(), std::size(expected));
  for (size_t i = 0; i < out.tune.size(); ++i) {
    EXPECT_EQ(out.tune[i].frequencyHz, expected[i].frequencyHz) << i;
    EXPECT_EQ(out.tune[i].lengthMs, expected[i].lengthMs) << i;
    EXPECT_EQ(out.tune[i].pauseMs, expected[i].pauseMs) << i;
  }
}

TEST(CompletionActionsTest, TheTestButtonPlaysTheChosenSoundWhateverTheSoundSwitch) {
  CRecordingOutput out;
  // 1 picks the speaker and leaves the path unused, 0 picks the WAV file.
  PlayCompletionSound(1, "/a.wav", out);
  PlayCompletionSound(0, "/a.wav", out);
  EXPECT_EQ(out.events, (std::vector<std::string>{"tune", "wav /a.wav"}));
}

// The platform output, with ALSA's default device writing raw samples to a file and a
// fake smbclient that records what it was given.
class PlatformOutputTest : public ::testing::Test {
 protected:
  PlatformOutputTest()
      : m_alsa("ALSA_CONFIG_PATH", WriteAlsaConfig().c_str()), m_path("PATH", m_bin.Path().c_str()) {
    const std::string smbclient = m_bin / "smbclient";
    // The script sets its own PATH because the inherited one holds just the fake's folder, where
    // cat would not be found. Each argument is written with a | after it.
    WriteFileBytes(smbclient, "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s|' \"$@\" > '" + m_dir / "args" +
                                  "'\ncat > '" + m_dir / "input" + "'\n");
    ::chmod(smbclient.c_str(), 0755);
  }

  std::string WriteAlsaConfig() {
    const std::string config = m_dir / "asound.conf";
    // The null slave makes a sound card unnecessary, and the raw format adds no header, so the
    // file compares directly with the samples.
    WriteFileBytes(config, "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" + Heard() +
                               "\"\n  format \"raw\"\n}\n");
    return config;
  }
  std::string Heard() const { return m_dir / "heard.raw"; }

  class COutput final : public CCompletionOutput {
   public:
    using CCompletionOutput::CCompletionOutput;
    void WarningSound() override { bells++; }
    int bells = 0;
  };

  // Declaration order matters: m_dir and m_bin must exist before m_alsa and m_path, whose
  // initializers use them.
  CTempDir m_dir;
  CTempDir m_bin;
  CScopedEnv m_alsa;
  CScopedEnv m_path;
  CSystemClock m_clock;
};

TEST_F(PlatformOutputTest, SendsThroughSmbclientAndPlaysTheRenderedTune) {
  CCopyDirList list;
  list.m_bNetSend = 1;
  list.m_bSound = 1;
  COutput out(m_clock);
  RunCompletionActions(list, out);

  EXPECT_EQ(ReadFileBytes(m_dir / "args"), "-M|送信先を入力してください|-N|");
  EXPECT_EQ(ReadFileBytes(m_dir / "input"), "コピーが完了しました(OSTRIVANE)");
  // Rendered by the same function, so this checks that the samples reach the device unchanged, not
  // how they sound.
  const std::vector<int16_t> tune = RenderTune(kSpeakerTune);
  const std::string heard = ReadFileBytes(Heard());
  ASSERT_EQ(heard.size(), tune.size() * sizeof(int16_t));
  EXPECT_EQ(std::memcmp(heard.data(), tune.data(), heard.size()), 0);
  EXPECT_EQ(out.bells, 0);
}

TEST_F(PlatformOutputTest, PlaysTheWavFileAndNothingWhenItIsMissing) {
  const std::vector<int16_t> samples = {1, -2, 300, -400, 5000, -6000};
  const std::string wav = m_dir / "sound.wav";
  ASSERT_TRUE(WriteWavFile(wav, samples, 22050));
  CCopyDirList list;
  list.m_bSound = 1;
  list.m_bSpeaker = 0;
  list.m_strWavFile = m_dir / "missing.wav";
  COutput out(m_clock);
  RunCompletionActions(list, out);
  // The device creates this file when it is opened, so its absence shows that nothing was played.
  EXPECT_FALSE(StatPath(Heard()).exists);

  list.m_strWavFile = wav;
  RunCompletionActions(list, out);
  // Six 16-bit samples make 12 bytes; the WAV header must not be among them.
  EXPECT_EQ(ReadFileBytes(Heard()), std::string(reinterpret_cast<const char*>(samples.data()), 12));
  EXPECT_EQ(out.bells, 0);
}

}  // namespace
}  // namespace ostrivane
