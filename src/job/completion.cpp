/*
 * Decides which message and sound end a run and sends them through ICompletionOutput, so that the
 * choice stays apart from the sound and network calls CCompletionOutput makes.
 */
#include "job/completion.h"

#include "platform/net_message.h"

namespace ostrivane {

void CCompletionOutput::PlayTune(std::span<const CToneStep> steps) { PlayPcm(RenderTune(steps), kTuneRate); }

void CCompletionOutput::PlayWav(const std::string& path) { PlayWavFile(path); }

void CCompletionOutput::SendMessage(const std::string& to, const std::string& text) {
  SendNetMessage(to, text, m_clock);
}

void PlayCompletionSound(int32_t speaker, const std::string& wavFile, ICompletionOutput& out) {
  if (speaker) {
    out.PlayTune(kSpeakerTune);
  } else {
    out.PlayWav(wavFile);
  }
}

void RunCompletionActions(const CCopyDirList& list, ICompletionOutput& out) {
  if (list.m_bNetSend) out.SendMessage(list.m_strNetTo, list.m_strNetMsg);
  if (list.m_bSound) {
    PlayCompletionSound(list.m_bSpeaker, list.m_strWavFile, out);
  } else {
    // With m_bSound off, the speaker flag and the WAV path are ignored, whatever they hold.
    out.WarningSound();
  }
}

}  // namespace ostrivane
