#pragma once
// Every message box of the desktop program goes through here, so that the tests can
// answer the questions the real widgets ask (a hook replaces the box) and the lower
// layers reach the person through their own interface (IMessageHost).
#include <functional>
#include <string>

#include "core/message_host.h"

class QWidget;

namespace ostrivane::ui {

// The title every message box carries: the program's name.
inline constexpr const char* kMessageTitle = "OSTRIVANE";

// Shows text with the icon and buttons asked for, modal to parent, and returns the
// button chosen. Closing the box without a choice gives the "no" of a question box
// (Cancel where the box has one).
EMsgAnswer AskUser(QWidget* parent, const std::string& text, EMsgIcon icon, EMsgButtons buttons);

// A question with Yes/No and the question icon; true on Yes.
bool AskYesNo(QWidget* parent, const std::string& text);

// What a test puts in place of the boxes: it receives what would be shown and returns
// the answer. While one is set no box appears.
using AskHook = std::function<EMsgAnswer(const std::string& text, EMsgIcon icon, EMsgButtons buttons)>;

// Sets the hook for its own lifetime and restores the previous one afterwards.
class CScopedAskHook {
 public:
  explicit CScopedAskHook(AskHook hook);
  ~CScopedAskHook();
  CScopedAskHook(const CScopedAskHook&) = delete;
  CScopedAskHook& operator=(const CScopedAskHook&) = delete;

 private:
  AskHook m_previous;
};

// The lower layers' door to a person: message boxes over the given window.
class CWidgetMessageHost final : public IMessageHost {
 public:
  explicit CWidgetMessageHost(QWidget* parent = nullptr) : m_pParent(parent) {}
  void SetParent(QWidget* parent) { m_pParent = parent; }
  EMsgAnswer ShowMessage(const std::string& text, EMsgIcon icon, EMsgButtons buttons) override {
    return AskUser(m_pParent, text, icon, buttons);
  }

 private:
  QWidget* m_pParent;
};

}  // namespace ostrivane::ui
