/*
 * Builds WAV files byte by byte, feeds them to ParseWav, and checks rendered tunes and their
 * playback. Le16, Le32, Chunk, FormatBody and Wav nest into a complete file, so a test can spoil
 * one field and leave the rest valid. The tune is written, parsed again and cut into runs of sound
 * and silence, which are compared with its step table. Playback goes through an ALSA configuration
 * that sends the samples to a file, so ALSA_CONFIG_PATH has to be set before a sound is played.
 */
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/file_io.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CScopedEnv;
using test::CTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Low byte first, as RIFF stores numbers: 44100 is 0xAC44 and gives the bytes 44 AC.
std::string Le16(uint32_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string Le32(uint32_t value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

std::string Chunk(const std::string& id, const std::string& body, uint32_t claimedSize = 0) {
  std::string chunk = id + Le32(claimedSize ? claimedSize : static_cast<uint32_t>(body.size())) + body;
  // Chunks start at even offsets, so an odd body gets a pad byte that the size field does not
  // count: "abc" has size 3 but takes up 4 bytes.
  if (body.size() % 2 == 1) chunk += '\0';
  return chunk;
}

// A "fmt " body; a non-zero validBits gives the extensible form with subTag in its GUID.
std::string FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign,
                       uint16_t validBits = 0, uint16_t subTag = 1) {
  // In the extensible form this field holds the marker 0xFFFE, and the real format tag moves to
  // subTag. The byte rate is the rate times the block size.
  std::string body = Le16(validBits ? 0xFFFE : tag) + Le16(channels) + Le32(rate) + Le32(rate * blockAlign) +
                     Le16(blockAlign) + Le16(bits);
  if (validBits) {
    // 22 counts the extension bytes that follow: 2 for the valid bits, 4 for the channel mask and
    // 16 for the GUID, whose first two bytes are subTag. The literal needs its explicit length
    // because it contains zero bytes, at which a plain C string would end.
    body += Le16(22) + Le16(validBits) + Le32(0x3F) + Le16(subTag) +
            std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  return body;
}

// The RIFF size leaves out its own 8-byte header, so it is the 4 bytes of "WAVE" plus the chunks.
std::string Wav(const std::string& chunks) { return "RIFF" + Le32(4 + chunks.size()) + "WAVE" + chunks; }

// One playable format and what ParseWav should report for it. frameBytes counts containers, not
// valid bits: six channels of 24 bits in 32-bit containers make 6 * 4 = 24.
struct CGoodWav {
  const char* name;
  std::string fmt;
  ESampleFormat format;
  uint16_t channels;
  uint32_t rate;
  uint16_t frameBytes;
};

TEST(ParseWavTest, ReadsEveryPlayableFormatAndCutsTheDataToWholeFrames) {
  const CGoodWav cases[] = {
      {"8-bit mono", FormatBody(1, 1, 8000, 8, 1), ESampleFormat::kU8, 1, 8000, 1},
      {"16-bit stereo", FormatBody(1, 2, 44100, 16, 4), ESampleFormat::kS16, 2, 44100, 4},
      {"24-bit mono", FormatBody(1, 1, 48000, 24, 3), ESampleFormat::kS24, 1, 48000, 3},
      {"32-bit stereo", FormatBody(1, 2, 96000, 32, 8), ESampleFormat::kS32, 2, 96000, 8},
      {"float mono", FormatBody(3, 1, 22050, 32, 4), ESampleFormat::kFloat32, 1, 22050, 4},
      {"extensible 24 in 32, 6 channels", FormatBody(1, 6, 48000, 32, 24, 24), ESampleFormat::kS32, 6, 48000, 24},
      {"extensible float", FormatBody(3, 2, 44100, 32, 8, 32, 3), ESampleFormat::kFloat32, 2, 44100, 8},
  };
  // 53 bytes: not a whole number of frames for most of the formats.
  std::string samples;
  for (int i = 0; i < 53; ++i) samples += static_cast<char>(i * 7);
  for (const CGoodWav& c : cases) {
    // A chunk of odd length before the format, which is skipped with its pad byte.
    const std::string bytes = Wav(Chunk("LIST", "abc") + Chunk("fmt ", c.fmt) + Chunk("data", samples));
    CWavFormat format;
    std::string_view data;
    ASSERT_TRUE(ParseWav(bytes, format, data)) << c.name;
    EXPECT_EQ(format.format, c.format) << c.name;
    EXPECT_EQ(format.channels, c.channels) << c.name;
    EXPECT_EQ(format.rate, c.rate) << c.name;
    EXPECT_EQ(format.frameBytes, c.frameBytes) << c.name;
    // The incomplete last frame is dropped: of 53 bytes, 52 remain with 4-byte frames, 51 with
    // 3-byte frames and 48 with 24-byte frames.
    EXPECT_EQ(data, samples.substr(0, samples.size() - samples.size() % c.frameBytes)) << c.name;
  }
}

TEST(ParseWavTest, DataLongerThanTheFileClaimsIsCutToWhatIsThere) {
  const std::string samples = "ABCDEFGH";
  // The data header is written by hand to claim the largest 32-bit size for 8 bytes. Adding that
  // size to an offset in 32 bits would wrap around, so the length has to be limited by the bytes
  // that are left.
  const std::string bytes = Wav(Chunk("fmt ", FormatBody(1, 1, 8000, 16, 2)) + "data" + Le32(0xFFFFFFFF) + samples);
  CWavFormat format;
  std::string_view data;
  ASSERT_TRUE(ParseWav(bytes, format, data));
  EXPECT_EQ(data, samples);
}

TEST(ParseWavTest, RefusesWhatCannotBePlayed) {
  const std::string fmt16 = Chunk("fmt ", FormatBody(1, 1, 8000, 16, 2));
  const std::string data = Chunk("data", "ABCD");
  const std::string goodGuid = FormatBody(1, 2, 44100, 16, 4, 16);
  std::string badGuid = goodGuid;
  // Byte 30 lies past the 16 basic bytes, the 8 extension bytes before the GUID and the 2-byte
  // tag. The tag therefore still says PCM, and the rest of the GUID has to be compared to notice
  // the change.
  badGuid[30] = 0x11;
  // Each row aims at one check. "short" is one byte below the 12-byte RIFF header, and the 14-byte
  // format body misses the bit depth. "no channels" has block size 0, which agrees with its
  // channel count, so a test of the block size alone would let it through; "wrong block size"
  // gives 2 where two 16-bit channels need 4.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short", std::string("RIFF\0\0\0\0WAV", 11)},
      {"not RIFF", "RIFX" + Wav(fmt16 + data).substr(4)},
      {"not WAVE", "RIFF" + Le32(100) + "AVI " + fmt16 + data},
      {"no format", Wav(data)},
      {"no data", Wav(fmt16)},
      {"format too short", Wav(Chunk("fmt ", FormatBody(1, 1, 8000, 16, 2).substr(0, 14)) + data)},
      {"ADPCM", Wav(Chunk("fmt ", FormatBody(2, 1, 8000, 4, 1)) + data)},
      {"12-bit", Wav(Chunk("fmt ", FormatBody(1, 1, 8000, 12, 2)) + data)},
      {"64-bit float", Wav(Chunk("fmt ", FormatBody(3, 1, 8000, 64, 8)) + data)},
      {"no channels", Wav(Chunk("fmt ", FormatBody(1, 0, 8000, 16, 0)) + data)},
      {"rate 0", Wav(Chunk("fmt ", FormatBody(1, 1, 0, 16, 2)) + data)},
      {"wrong block size", Wav(Chunk("fmt ", FormatBody(1, 2, 8000, 16, 2)) + data)},
      {"unknown extensible sub-format", Wav(Chunk("fmt ", badGuid) + data)},
      {"extensible too short", Wav(Chunk("fmt ", goodGuid.substr(0, 30)) + data)},
      {"more valid bits than the container", Wav(Chunk("fmt ", FormatBody(1, 1, 8000, 16, 2, 24)) + data)},
  };
  for (const auto& c : cases) {
    CWavFormat format;
    std::string_view out;
    EXPECT_FALSE(ParseWav(c.bytes, format, out)) << c.name;
  }
}

// The Part's tune is the five-step table of the completion actions; it is repeated
// here because this layer does not know the job.
constexpr CToneStep kTune[] = {
    {500, 70, 40}, {800, 70, 40}, {1200, 70, 30}, {1200, 60, 20}, {1200, 60, 0},
};

// A run of consecutive samples that are either nonzero throughout or zero throughout.
struct CSegment {
  bool tone = false;
  size_t length = 0;       // samples
  size_t signChanges = 0;  // within a tone
  int peak = 0;
};

// Splits samples into runs of sound and of silence.
std::vector<CSegment> Segments(const std::vector<int16_t>& samples) {
  std::vector<CSegment> segments;
  for (size_t i = 0; i < samples.size(); ++i) {
    // Exact zero can stand for silence because a square wave jumps between its high and low level
    // without passing through zero.
    const bool tone = samples[i] != 0;
    if (segments.empty() || segments.back().tone != tone) {
      // Starts with zero counts, since the lines below add the current sample. The comparison with
      // the previous sample is reached only when a run is already open, so i is at least 1 there.
      segments.push_back({tone, 0, 0, 0});
    } else if (tone && (samples[i] > 0) != (samples[i - 1] > 0)) {
      segments.back().signChanges++;
    }
    segments.back().length++;
    segments.back().peak = std::max(segments.back().peak, std::abs(static_cast<int>(samples[i])));
  }
  return segments;
}

std::vector<int16_t> SamplesOf(std::string_view data) {
  std::vector<int16_t> samples(data.size() / 2);
  // Copied rather than cast, because the bytes in the view need not be aligned for int16_t.
  std::memcpy(samples.data(), data.data(), samples.size() * 2);
  return samples;
}

TEST(RenderTuneTest, TheTuneWrittenAsWavHasFiveSquareTonesWithTheirPauses) {
  CTempDir dir;
  const std::string path = dir / "tune.wav";
  ASSERT_TRUE(WriteWavFile(path, RenderTune(kTune), kTuneRate));

  const std::string bytes = ReadFileBytes(path);
  CWavFormat format;
  std::string_view data;
  ASSERT_TRUE(ParseWav(bytes, format, data));
  EXPECT_EQ(format.format, ESampleFormat::kS16);
  EXPECT_EQ(format.channels, 1);
  EXPECT_EQ(format.rate, kTuneRate);

  const std::vector<CSegment> segments = Segments(SamplesOf(data));
  // Five tones and the four pauses between them; nothing trails the last tone.
  ASSERT_EQ(segments.size(), 9u);
  const double samplesPerMs = kTuneRate / 1000.0;
  // Runs alternate, so step n has its tone at index 2n and its pause at 2n + 1; the last step has
  // no pause to look up.
  for (size_t step = 0; step < 5; ++step) {
    const CSegment& tone = segments[step * 2];
    const CToneStep& expected = kTune[step];
    ASSERT_TRUE(tone.tone) << step;
    // One sample of leeway allows for rounding a length in milliseconds to whole samples.
    EXPECT_NEAR(tone.length, expected.lengthMs * samplesPerMs, 1.0) << step;
    // A square wave changes sign twice a period.
    const double periods = tone.signChanges / 2.0;
    const double seconds = tone.length / static_cast<double>(kTuneRate);
    // 500 Hz for 70 ms is 35 periods or 70 half waves, with 69 changes between them; the tolerance
    // of 1 covers the missing change at the start.
    EXPECT_NEAR(tone.signChanges, 2.0 * expected.frequencyHz * expected.lengthMs / 1000.0, 1.0) << step;
    // The same missing change lowers the measured pitch: 34.5 periods in 0.07 s is about 493 Hz,
    // within the 10 Hz allowed for 500.
    EXPECT_NEAR(periods / seconds, expected.frequencyHz, expected.frequencyHz * 0.02) << step;
    // Clearly audible, far from clipping.
    EXPECT_GE(tone.peak, 2000) << step;
    EXPECT_LE(tone.peak, 16000) << step;
    if (step < 4) {
      const CSegment& pause = segments[step * 2 + 1];
      ASSERT_FALSE(pause.tone) << step;
      EXPECT_NEAR(pause.length, expected.pauseMs * samplesPerMs, 1.0) << step;
    }
  }
}

TEST(RenderTuneTest, HoldsAtOtherRatesAndForNothing) {
  EXPECT_TRUE(RenderTune({}).empty());
  const CToneStep beep[] = {{1000, 10, 5}};
  const std::vector<int16_t> samples = RenderTune(beep, 8000);
  // 10 ms of tone is 80 samples and 5 ms of pause is 40, so a pause after the last step is
  // rendered too.
  ASSERT_EQ(samples.size(), 120u);
  // 1000 Hz at 8000 Hz: four samples high, four low.
  EXPECT_EQ(samples[0], kTuneAmplitude);
  EXPECT_EQ(samples[3], kTuneAmplitude);
  EXPECT_EQ(samples[4], -kTuneAmplitude);
  EXPECT_EQ(samples[8], kTuneAmplitude);
  // 79 is 7 past a multiple of 8, so the tone ends on a full low half; sample 80 begins the pause.
  EXPECT_EQ(samples[79], -kTuneAmplitude);
  EXPECT_EQ(samples[80], 0);
}

// ALSA reads its whole configuration from ALSA_CONFIG_PATH; a configuration whose
// default device writes raw samples to a file lets a test hear what was played.
class SoundPlaybackTest : public ::testing::Test {
 protected:
  // Writes the configuration and returns its path for ALSA_CONFIG_PATH. The null slave needs no
  // sound hardware, and the raw format adds no header, so the file can be compared with the
  // samples directly.
  std::string UseDefaultDeviceWritingTo(const std::string& output) {
    const std::string config = m_dir / "asound.conf";
    WriteFileBytes(config, "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" + output +
                               "\"\n  format \"raw\"\n}\n");
    return config;
  }

  CTempDir m_dir;
};

TEST_F(SoundPlaybackTest, AWavFilePlaysItsSamplesToTheDefaultDevice) {
  const std::string output = m_dir / "heard.raw";
  CScopedEnv alsa("ALSA_CONFIG_PATH", UseDefaultDeviceWritingTo(output).c_str());
  std::string samples;
  // 37 is odd, so the pattern runs through all 256 byte values before it repeats, and swapped or
  // lost bytes show up. 4000 bytes are exactly 1000 frames of 4.
  for (int i = 0; i < 4000; ++i) samples += static_cast<char>((i * 37) & 0xFF);
  const std::string wav = m_dir / "sound.wav";
  WriteFileBytes(wav, Wav(Chunk("fmt ", FormatBody(1, 2, 8000, 16, 4)) + Chunk("data", samples)));

  EXPECT_TRUE(PlayWavFile(wav));
  // Read right after the call, so PlayWavFile must not return before the last samples have reached
  // the device.
  EXPECT_EQ(ReadFileBytes(output), samples);
}

TEST_F(SoundPlaybackTest, TheTunePlaysAsRendered) {
  const std::string output = m_dir / "heard.raw";
  CScopedEnv alsa("ALSA_CONFIG_PATH", UseDefaultDeviceWritingTo(output).c_str());
  const std::vector<int16_t> tune = RenderTune(kTune);

  EXPECT_TRUE(PlayPcm(tune, kTuneRate));
  EXPECT_EQ(SamplesOf(ReadFileBytes(output)), tune);
}

TEST_F(SoundPlaybackTest, WithoutASoundDeviceNothingPlaysAndNothingFails) {
  const std::string empty = m_dir / "empty.conf";
  // An empty configuration defines no default device, so opening it fails and the calls must
  // answer false.
  WriteFileBytes(empty, "");
  CScopedEnv alsa("ALSA_CONFIG_PATH", empty.c_str());
  const std::string wav = m_dir / "sound.wav";
  WriteFileBytes(wav, Wav(Chunk("fmt ", FormatBody(1, 1, 8000, 8, 1)) + Chunk("data", "abcdef")));

  EXPECT_FALSE(PlayWavFile(wav));
  EXPECT_FALSE(PlayPcm(RenderTune(kTune), kTuneRate));
  EXPECT_FALSE(PlayPcm(RenderTune(kTune), kTuneRate, "ostrivane_no_such_device"));
}

TEST_F(SoundPlaybackTest, AFileThatIsNoPlayableWavPlaysNothing) {
  const std::string output = m_dir / "heard.raw";
  CScopedEnv alsa("ALSA_CONFIG_PATH", UseDefaultDeviceWritingTo(output).c_str());
  const std::string notWav = m_dir / "notes.txt";
  WriteFileBytes(notWav, "RIFF but not a sound");
  const std::string noSamples = m_dir / "silent.wav";
  // A valid header with no samples: this file is refused for having nothing to play, not for its
  // format.
  WriteFileBytes(noSamples, Wav(Chunk("fmt ", FormatBody(1, 1, 8000, 16, 2)) + Chunk("data", "")));

  EXPECT_FALSE(PlayWavFile(m_dir / "missing.wav"));
  EXPECT_FALSE(PlayWavFile(""));
  EXPECT_FALSE(PlayWavFile(notWav));
  EXPECT_FALSE(PlayWavFile(noSamples));
  // A folder can be opened for reading on Linux but yields no bytes, so it has to fail like an
  // unreadable file.
  EXPECT_FALSE(PlayWavFile(m_dir.Path()));
  // The device would leave its output file behind, so its absence shows that none of these calls
  // played a sound.
  EXPECT_FALSE(StatPath(output).exists);
}

}  // namespace
}  // namespace ostrivane
