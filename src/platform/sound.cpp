#include "platform/sound.h"

#include <alsa/asoundlib.h>

#include <cstring>
#include <mutex>

#include "platform/file_io.h"

namespace ostrivane {

namespace {

uint16_t Le16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

uint32_t Le32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(Le16(bytes, at)) | static_cast<uint32_t>(Le16(bytes, at + 2)) << 16;
}

void PutLe16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void PutLe32(std::string& out, uint32_t value) {
  PutLe16(out, static_cast<uint16_t>(value & 0xFFFF));
  PutLe16(out, static_cast<uint16_t>(value >> 16));
}

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// The extensible header's sub-format GUID after its first two bytes (which hold the
// plain format tag): xxxx0000-0000-0010-8000-00AA00389B71.
constexpr char kSubFormatTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
constexpr size_t kSubFormatTailSize = sizeof(kSubFormatTail) - 1;

// The sample format of a format tag and container size; false when not playable.
bool SampleFormatOf(uint16_t tag, uint16_t bits, ESampleFormat& format) {
  if (tag == kTagFloat) {
    format = ESampleFormat::kFloat32;
    return bits == 32;
  }
  if (tag != kTagPcm) return false;
  switch (bits) {
    case 8: format = ESampleFormat::kU8; return true;
    case 16: format = ESampleFormat::kS16; return true;
    case 24: format = ESampleFormat::kS24; return true;
    case 32: format = ESampleFormat::kS32; return true;
    default: return false;
  }
}

// Reads a "fmt " chunk's body into format.
bool ParseFormatChunk(std::string_view body, CWavFormat& format) {
  if (body.size() < 16) return false;
  uint16_t tag = Le16(body, 0);
  const uint16_t channels = Le16(body, 2);
  const uint32_t rate = Le32(body, 4);
  const uint16_t blockAlign = Le16(body, 12);
  const uint16_t bits = Le16(body, 14);
  if (tag == kTagExtensible) {
    if (body.size() < 40 || Le16(body, 16) < 22) return false;
    if (Le16(body, 18) > bits) return false;  // more valid bits than the container holds
    if (body.substr(26, kSubFormatTailSize) != std::string_view(kSubFormatTail, kSubFormatTailSize)) return false;
    tag = Le16(body, 24);
  }
  if (channels == 0 || rate == 0 || !SampleFormatOf(tag, bits, format.format)) return false;
  if (blockAlign != static_cast<uint32_t>(channels) * (bits / 8)) return false;
  format.channels = channels;
  format.rate = rate;
  format.frameBytes = blockAlign;
  return true;
}

snd_pcm_format_t AlsaFormatOf(ESampleFormat format) {
  switch (format) {
    case ESampleFormat::kU8: return SND_PCM_FORMAT_U8;
    case ESampleFormat::kS16: return SND_PCM_FORMAT_S16_LE;
    case ESampleFormat::kS24: return SND_PCM_FORMAT_S24_3LE;
    case ESampleFormat::kS32: return SND_PCM_FORMAT_S32_LE;
    case ESampleFormat::kFloat32: return SND_PCM_FORMAT_FLOAT_LE;
  }
  return SND_PCM_FORMAT_UNKNOWN;
}

// ALSA prints its complaints (no such device, no card) to the terminal; a missing
// device is an ordinary state here, so it stays quiet.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// One sound at a time: the device would otherwise mix or refuse the second, and ALSA's
// shared configuration is freed after each sound.
std::mutex g_playing;

// Sends frames of interleaved samples to device and waits until they have been heard.
bool PlayFrames(const char* device, snd_pcm_format_t format, const CWavFormat& shape, const char* data,
                size_t frames) {
  if (frames == 0) return false;
  std::lock_guard<std::mutex> lock(g_playing);
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  // Opened without blocking so a device held by another program fails at once instead
  // of waiting; writing then blocks, which is what plays the sound synchronously.
  bool played = snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) == 0;
  if (played) {
    played = snd_pcm_nonblock(pcm, 0) == 0 &&
             snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, shape.channels, shape.rate, 1,
                                500000) == 0;
    while (played && frames > 0) {
      snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, frames);
      if (written < 0) {
        played = snd_pcm_recover(pcm, static_cast<int>(written), 1) == 0;
        continue;
      }
      data += static_cast<size_t>(written) * shape.frameBytes;
      frames -= static_cast<size_t>(written);
    }
    if (played) snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
  }
  // The configuration is read again for the next sound, which is rare; keeping it would
  // hold memory for the rest of the program's life.
  snd_config_update_free_global();
  return played;
}

}  // namespace

bool ParseWav(std::string_view bytes, CWavFormat& format, std::string_view& data) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") return false;
  bool haveFormat = false;
  bool haveData = false;
  std::string_view samples;
  size_t at = 12;
  while (at + 8 <= bytes.size() && !(haveFormat && haveData)) {
    const std::string_view id = bytes.substr(at, 4);
    const uint64_t size = Le32(bytes, at + 4);
    // A header written before the length was known (streamed) may claim more than the
    // file holds: take what is there.
    const std::string_view body = bytes.substr(at + 8, size);
    if (id == "fmt ") {
      if (!ParseFormatChunk(body, format)) return false;
      haveFormat = true;
    } else if (id == "data") {
      samples = body;
      haveData = true;
    }
    at += 8 + size + (size & 1);
  }
  if (!haveFormat || !haveData) return false;
  data = samples.substr(0, samples.size() - samples.size() % format.frameBytes);
  return true;
}

bool PlayWavFile(const std::string& path, const char* device) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  CWavFormat format;
  std::string_view data;
  if (!ParseWav(bytes, format, data)) return false;
  return PlayFrames(device, AlsaFormatOf(format.format), format, data.data(), data.size() / format.frameBytes);
}

std::vector<int16_t> RenderTune(std::span<const CToneStep> steps, uint32_t rate) {
  std::vector<int16_t> samples;
  for (const CToneStep& step : steps) {
    const uint64_t toneSamples = static_cast<uint64_t>(step.lengthMs) * rate / 1000;
    const uint64_t pauseSamples = static_cast<uint64_t>(step.pauseMs) * rate / 1000;
    // Sample i lies in half-period i * 2f / rate of the wave: even ones high, odd ones
    // low. Integer arithmetic keeps every tone's edges exact however long it is.
    for (uint64_t i = 0; i < toneSamples; ++i) {
      const uint64_t halfPeriod = i * 2 * step.frequencyHz / rate;
      samples.push_back(halfPeriod % 2 == 0 ? kTuneAmplitude : static_cast<int16_t>(-kTuneAmplitude));
    }
    samples.insert(samples.end(), pauseSamples, 0);
  }
  return samples;
}

bool PlayPcm(const std::vector<int16_t>& samples, uint32_t rate, const char* device) {
  CWavFormat shape;
  shape.channels = 1;
  shape.rate = rate;
  shape.frameBytes = sizeof(int16_t);
  return PlayFrames(device, SND_PCM_FORMAT_S16, shape, reinterpret_cast<const char*>(samples.data()),
                    samples.size());
}

bool WriteWavFile(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  std::string out = "RIFF";
  PutLe32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  PutLe32(out, 16);
  PutLe16(out, kTagPcm);
  PutLe16(out, 1);         // channels
  PutLe32(out, rate);
  PutLe32(out, rate * 2);  // bytes per second
  PutLe16(out, 2);         // bytes per frame
  PutLe16(out, 16);        // bits per sample
  out += "data";
  PutLe32(out, dataBytes);
  for (int16_t sample : samples) PutLe16(out, static_cast<uint16_t>(sample));
  return WriteFileAtomically(path, out);
}

}  // namespace ostrivane
