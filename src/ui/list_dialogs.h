#pragma once
// Every question and chooser the copy list view opens goes through one of these
// functions, so that the widget tests can answer them without a modal window. The
// program uses ListDialogsFor, which opens the real dialogs over the view.
#include <QPoint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/message_host.h"

class QWidget;

namespace ostrivane::ui {

// One entry of a pop-up picker: the text shown and the text it stands for.
struct CPickEntry {
  std::string m_strText;
  std::string m_strValue;
};

// Where a pop-up picker opens: at the pointer, or to its left, and lower by an offset.
struct CPickPlacement {
  QPoint m_ptPointer;
  bool m_bLeftOfPointer = false;
  int m_nDown = 0;
};

// The choices of the apply-to-all question, kept from one use to the next.
enum class EApplyPart { kFileSelection = 0, kTabSettings = 1, kBoth = 2 };
struct CApplyChoice {
  EApplyPart m_part = EApplyPart::kBoth;
  bool m_bCurrentTabOnly = false;
};

struct CListDialogs {
  // A message box; the answer given.
  std::function<EMsgAnswer(const std::string& text, EMsgIcon icon, EMsgButtons buttons)> ask;
  // A folder chooser with its title, starting at start; nothing when cancelled.
  std::function<std::optional<std::string>(const std::string& title, const std::string& start)>
      chooseFolder;
  // A file chooser with its filter, starting at start; the chosen path.
  std::function<std::optional<std::string>(const std::string& filter, const std::string& start)>
      chooseFile;
  // A pop-up picker; the index of the entry chosen, or -1 when cancelled.
  std::function<int(const std::vector<CPickEntry>& entries, const CPickPlacement& placement)> pick;
  // The apply-to-all question, preset with choice; false unless OK.
  std::function<bool(CApplyChoice& choice)> applyToAll;
};

// The real dialogs, opened over parent.
CListDialogs ListDialogsFor(QWidget* parent);

// A message host that asks through dialogs.ask, for the parts of the engine that ask
// through one (the favourite commands).
class CListMessageHost final : public IMessageHost {
 public:
  explicit CListMessageHost(const CListDialogs& dialogs) : m_dialogs(dialogs) {}
  EMsgAnswer ShowMessage(const std::string& text, EMsgIcon icon, EMsgButtons buttons) override {
    return m_dialogs.ask(text, icon, buttons);
  }

 private:
  const CListDialogs& m_dialogs;
};

}  // namespace ostrivane::ui
