#pragma once
// The completion actions of a copy list, run by the job right after the result
// summary: first the network message when it is switched on, then the sound (the
// warning sound, the speaker tune or a WAV file). The plus-alpha page's test buttons use
// the same calls.
#include <span>
#include <string>

#include "engine/completion_output.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "settings/copy_dir_list.h"

namespace ostrivane {

// The five rising beeps that say a run has ended.
inline constexpr CToneStep kSpeakerTune[] = {
    {500, 70, 40}, {800, 70, 40}, {1200, 70, 30}, {1200, 60, 20}, {1200, 60, 0},
};

// The tune and WAV files through the sound device, the message through smbclient. The
// warning sound belongs to the front end (the desktop's bell, the terminal bell): a
// front end derives from it and adds its own.
class CCompletionOutput : public ICompletionOutput {
 public:
  explicit CCompletionOutput(IClock& clock) : m_clock(clock) {}
  void PlayTune(std::span<const CToneStep> steps) override;
  void PlayWav(const std::string& path) override;
  void SendMessage(const std::string& to, const std::string& text) override;

 private:
  IClock& m_clock;
};

// The chosen completion sound: the speaker tune when speaker is on, else the WAV file.
void PlayCompletionSound(int32_t speaker, const std::string& wavFile, ICompletionOutput& out);

// The message (when m_bNetSend is on), then the sound: the warning sound when m_bSound
// is off, else the chosen completion sound.
void RunCompletionActions(const CCopyDirList& list, ICompletionOutput& out);

}  // namespace ostrivane
