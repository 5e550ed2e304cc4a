/*
 * Shows a question as a QMessageBox, or passes it to a hook, and gives back the answer. AskUser is
 * the path for both, and small switches translate icon, buttons and result between the program's
 * values and Qt's. The hook is one shared value that CScopedAskHook swaps in and out.
 */
#include "ui/ask_user.h"

#include <QMessageBox>
#include <utility>

#include "ui/qt_text.h"

namespace ostrivane::ui {
namespace {

AskHook& Hook() {
  static AskHook hook;
  return hook;
}

QMessageBox::Icon BoxIcon(EMsgIcon icon) {
  switch (icon) {
    case EMsgIcon::kError: return QMessageBox::Critical;
    case EMsgIcon::kWarning: return QMessageBox::Warning;
    case EMsgIcon::kQuestion: return QMessageBox::Question;
    case EMsgIcon::kInformation: return QMessageBox::Information;
    case EMsgIcon::kNone: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(EMsgButtons buttons) {
  switch (buttons) {
    case EMsgButtons::kOk: return QMessageBox::Ok;
    case EMsgButtons::kOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case EMsgButtons::kYesNo: return QMessageBox::Yes | QMessageBox::No;
    case EMsgButtons::kYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

EMsgAnswer Answer(int button, EMsgButtons buttons) {
  switch (button) {
    case QMessageBox::Ok: return EMsgAnswer::kOk;
    case QMessageBox::Yes: return EMsgAnswer::kYes;
    case QMessageBox::No: return EMsgAnswer::kNo;
    case QMessageBox::Cancel: return EMsgAnswer::kCancel;
    default: break;
  }
  // The box was closed without a button: the safe answer of its kind.
  switch (buttons) {
    case EMsgButtons::kOk: return EMsgAnswer::kOk;
    case EMsgButtons::kYesNo: return EMsgAnswer::kNo;
    case EMsgButtons::kOkCancel:
    case EMsgButtons::kYesNoCancel: break;
  }
  return EMsgAnswer::kCancel;
}

}  // namespace

EMsgAnswer AskUser(QWidget* parent, const std::string& text, EMsgIcon icon, EMsgButtons buttons) {
  // Tested first, so with a hook set no widget is created and parent is not used.
  if (Hook()) return Hook()(text, icon, buttons);
  QMessageBox box(BoxIcon(icon), QString::fromUtf8(kMessageTitle), ToQt(text), BoxButtons(buttons), parent);
  // Makes Escape and closing the window count as No, the same answer that Answer() falls back to
  // for this set.
  if (buttons == EMsgButtons::kYesNo) box.setEscapeButton(QMessageBox::No);
  return Answer(box.exec(), buttons);
}

bool AskYesNo(QWidget* parent, const std::string& text) {
  return AskUser(parent, text, EMsgIcon::kQuestion, EMsgButtons::kYesNo) == EMsgAnswer::kYes;
}

// The old hook is moved out as the new one goes in, so scopes nest: with A set, a scope for B
// gives back A when it ends. Scopes must end in the reverse order of their start.
CScopedAskHook::CScopedAskHook(AskHook hook) : m_previous(std::exchange(Hook(), std::move(hook))) {}

CScopedAskHook::~CScopedAskHook() { Hook() = std::move(m_previous); }

}  // namespace ostrivane::ui
