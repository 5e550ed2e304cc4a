#pragma once
// The front without a display: every message and notice is a line on standard error
// (after "tolvane: " and the caption), every question takes its safe answer (No,
// Cancel), and the settings dialog is cancelled, so nothing is changed or replaced
// that nobody agreed to.
#include "tolvane/front.h"

namespace ostrivane::tolvane {

class CStderrFront final : public ITolvaneFront {
 public:
  EMsgAnswer ShowMessage(void* owner, const std::string& caption, const std::string& text, EMsgIcon icon,
                         EMsgButtons buttons) override;
  bool EditSettings(void* owner, CSetParam& form) override;
  void OpenNotice(void* owner, const std::string& text) override;
  void CloseNotice() override {}
  void ShowOutdatedHost() override;
};

// The answer a question gets when nobody can be asked.
EMsgAnswer SafeAnswer(EMsgButtons buttons);

}  // namespace ostrivane::tolvane
