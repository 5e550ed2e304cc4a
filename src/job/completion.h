#pragma once
// The completion actions of a copy list, run when the result summary appears: first the
// network message when it is switched on, then the sound (the desktop's warning sound,
// the speaker tune or a WAV file). The plus-alpha page's test buttons use the same
// calls.
#include <span>
#include <string>

#include "platform/clock.h"
#include "platform/sound.h"
#include "settings/copy_dir_list.h"

namespace ostrivane {

// The five rising beeps that say a run has ended.
inline constexpr CToneStep kSpeakerTune[] = {
    {500, 70, 40}, {800, 70, 40}, {1200, 70, 30}, {1200, 60, 20}, {1200, 60, 0},
};

// Where the completion actions go. The warning sound belongs to the front end (the
// desktop's bell, the terminal bell); the rest has a platform implementation below.
class ICompletionOutput {
 public:
  virtual ~ICompletionOutput() = default;
  virtual void WarningSound() = 0;
  // Each plays to its end before it returns.
  virtual void PlayTune(std::span<const CToneStep> steps) = 0;
  virtual void PlayWav(const std::string& path) = 0;
  // Sends text to the recipient; a failed send is silent.
  virtual void SendMessage(const std::string& to, const std::string& text) = 0;
};

// The tune and WAV files through the sound device, the message through smbclient. A
// front end derives from it and adds its warning sound.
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
