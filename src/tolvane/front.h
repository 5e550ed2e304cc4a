#pragma once
// What the plug-in shows a person: messages and questions, the settings dialog, the
// notices while it copies and packs, and the notice for an outdated program. The
// desktop program's dialog implements it; without a display the plug-in writes to
// standard error and takes the safe answers (StderrFront).
#include <string>

#include "core/message_host.h"
#include "tolvane/texts.h"

namespace ostrivane::tolvane {

class CSetParam;

class ITolvaneFront {
 public:
  virtual ~ITolvaneFront() = default;
  // owner: the window handle the program passed (may be null); caption: empty for the
  // plug-in's own name.
  virtual EMsgAnswer ShowMessage(void* owner, const std::string& caption, const std::string& text, EMsgIcon icon,
                                 EMsgButtons buttons) = 0;
  // Shows the settings dialog over form; true when it ended with OK (the form's check
  // passed), false when cancelled. The form holds the entries either way.
  virtual bool EditSettings(void* owner, CSetParam& form) = 0;
  // A notice that stays while a step works; closed by CloseNotice.
  virtual void OpenNotice(void* owner, const std::string& text) = 0;
  virtual void CloseNotice() = 0;
  // The program that loaded the plug-in is older than the plug-in expects.
  virtual void ShowOutdatedHost() = 0;
};

// An error that stops the run: under the plug-in's caption, which also heads the text.
inline void ShowRunError(ITolvaneFront& front, void* owner, const std::string& text) {
  front.ShowMessage(owner, kCaption, std::string(kCaption) + "\n" + text, EMsgIcon::kError, EMsgButtons::kOk);
}

// Opens a notice for the life of the object.
class CNoticeScope {
 public:
  CNoticeScope(ITolvaneFront& front, void* owner, const std::string& text) : m_front(front) {
    m_front.OpenNotice(owner, text);
  }
  ~CNoticeScope() { m_front.CloseNotice(); }
  CNoticeScope(const CNoticeScope&) = delete;
  CNoticeScope& operator=(const CNoticeScope&) = delete;

 private:
  ITolvaneFront& m_front;
};

}  // namespace ostrivane::tolvane
