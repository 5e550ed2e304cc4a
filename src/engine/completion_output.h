#pragma once
// Where the completion actions of a run go: the sound that says a run has ended and the
// message to another computer. The run decides which of them the copy list asks for
// and plays them in order; a front end only supplies the means (IRunHost::
// CompletionOutput). The plus-alpha page's test buttons use the same outputs.
#include <span>
#include <string>

#include "platform/sound.h"

namespace ostrivane {

class ICompletionOutput {
 public:
  virtual ~ICompletionOutput() = default;
  // The warning sound: the desktop's bell, the terminal bell.
  virtual void WarningSound() = 0;
  // The tune of the speaker (steps as the run gives them), or a WAV file; each plays to
  // its end before it returns, and a sound that cannot be played is silently skipped.
  virtual void PlayTune(std::span<const CToneStep> steps) = 0;
  virtual void PlayWav(const std::string& path) = 0;
  // Sends text to the recipient named to; a failed send is silent.
  virtual void SendMessage(const std::string& to, const std::string& text) = 0;
};

}  // namespace ostrivane
