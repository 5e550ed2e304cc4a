/*
 * Writes each message to stderr as one line in a single call and works out the answer from the
 * button set alone, so no call here waits for input.
 */
#include "tolvane/stderr_front.h"

#include <cstdio>

#include "tolvane/texts.h"

namespace ostrivane::tolvane {
namespace {

void WriteLine(const std::string& caption, const std::string& text) {
  std::string line = "tolvane: ";
  if (!caption.empty()) line += caption + ": ";
  // Line breaks become spaces, so a text such as "a\nb" stays on one line as "a b".
  for (char c : text) line += c == '\n' ? ' ' : c;
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

EMsgAnswer SafeAnswer(EMsgButtons buttons) {
  switch (buttons) {
    case EMsgButtons::kOk:
      return EMsgAnswer::kOk;
    case EMsgButtons::kYesNo:
      return EMsgAnswer::kNo;
    // Both sets offer Cancel, so they share the return after the switch.
    case EMsgButtons::kOkCancel:
    case EMsgButtons::kYesNoCancel:
      break;
  }
  return EMsgAnswer::kCancel;
}

EMsgAnswer CStderrFront::ShowMessage(void*, const std::string& caption, const std::string& text, EMsgIcon,
                                     EMsgButtons buttons) {
  WriteLine(caption, text);
  return SafeAnswer(buttons);
}

bool CStderrFront::EditSettings(void*, CSetParam&) {
  WriteLine(std::string(), "設定画面は表示できません (no display): 設定は変更されません");
  return false;
}

void CStderrFront::OpenNotice(void*, const std::string& text) { WriteLine(std::string(), text); }

void CStderrFront::ShowOutdatedHost() { WriteLine(std::string(), kOutdatedHost); }

}  // namespace ostrivane::tolvane
