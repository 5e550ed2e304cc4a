#pragma once
// Sounds at the end of a run: WAV files and the synthesised speaker tune, both played
// synchronously through ALSA. A machine without a sound device (a server, a container)
// plays nothing, and that is not a failure: the calls simply return false.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrivane {

// The ALSA device every sound goes to unless a caller names another.
inline constexpr const char* kSoundDevice = "default";

// The rate at which the tune is synthesised (16-bit mono samples).
inline constexpr uint32_t kTuneRate = 44100;
// The square wave's height: loud enough to hear, far from full scale.
inline constexpr int16_t kTuneAmplitude = 6000;

enum class ESampleFormat { kU8, kS16, kS24, kS32, kFloat32 };

// What a WAV file holds: interleaved frames of channels samples each.
struct CWavFormat {
  ESampleFormat format = ESampleFormat::kS16;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t frameBytes = 0;  // bytes of one frame (the block alignment)
};

// Reads the RIFF/WAVE header of a whole file's bytes: integer PCM of 8, 16, 24 or 32
// bits and 32-bit float, also in the extensible form. data receives the sample bytes,
// cut to whole frames and to what the file really holds. False for anything else.
bool ParseWav(std::string_view bytes, CWavFormat& format, std::string_view& data);

// Plays a WAV file to its end. False when the file cannot be read or parsed, or no
// device takes it; nothing is played then (there is no fallback sound).
bool PlayWavFile(const std::string& path, const char* device = kSoundDevice);

// One beep of a tune: a tone of frequencyHz for lengthMs, then pauseMs of silence.
struct CToneStep {
  uint32_t frequencyHz = 0;
  uint32_t lengthMs = 0;
  uint32_t pauseMs = 0;
};

// The tune as 16-bit mono samples at rate: each tone a square wave of
// kTuneAmplitude, each pause silence.
std::vector<int16_t> RenderTune(std::span<const CToneStep> steps, uint32_t rate = kTuneRate);

// Plays 16-bit mono samples to their end; false when no device takes them.
bool PlayPcm(const std::vector<int16_t>& samples, uint32_t rate, const char* device = kSoundDevice);

// Writes 16-bit mono samples as a WAV file (what PlayPcm would play).
bool WriteWavFile(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate);

}  // namespace ostrivane
