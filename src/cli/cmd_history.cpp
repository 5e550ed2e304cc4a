#include "cli/cmd_history.h"

#include <ostream>

#include "cli/cli_app.h"
#include "cli/cli_document.h"
#include "cli/field_text.h"
#include "cli/refusal.h"
#include "core/str_format.h"
#include "history/restore.h"
#include "platform/clock.h"
#include "platform/split_path.h"
#include "settings/app_settings.h"

namespace ostrivane::cli {
namespace {

// A failure while reading or rebuilding ends the command: its text becomes the refusal.
class CRefusingReporter final : public IDiffReporter {
 public:
  EErrorAnswer Report(const std::string& text) override {
    m_strText = text;
    return EErrorAnswer::kStop;
  }
  const std::string& Text() const { return m_strText; }

 private:
  std::string m_strText;
};

// A number of up to maxDigits decimal digits; -1 when text is none.
int ParseNumber(const std::string& text, size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return -1;
  int number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// What both commands work on: the settings, the item and its opened store.
class CHistoryCommand {
 public:
  CHistoryCommand(const char* name, const std::vector<std::string>& args, size_t argCount) : m_szName(name) {
    if (args.size() != argCount) {
      throw CRefusal(StrPrintf("%s: %zu arguments expected (see ostrivane-cli --help)", name, argCount));
    }
    m_document.Open(args[0]);
    m_settings.Load();
    m_nItem = ItemNumber(args[1]);
  }

  // Opens the store of the item; refused when the item keeps none that can be read here.
  CDiffStore& OpenStore() {  // throw CRefusal
    const CCopyDirInfo& item = m_document.Doc().m_list.m_items.GetAt(m_nItem - 1);
    switch (RestoreSourceOf(item)) {
      case ERestoreSource::kNoGenerations:
        Refuse(StrPrintf("item %d does not keep generations (m_bDiff=0)", m_nItem));
      case ERestoreSource::kPacked:
        Refuse(StrPrintf("item %d keeps its generations in an LZH archive (m_bPack=1), which cannot be read yet",
                         m_nItem));
      case ERestoreSource::kStore:
        break;
    }
    CTokenExpander tokens(m_settings, m_clock, m_document.Doc().m_path.m_strFull);
    std::string root, message;
    if (!ResolveStoreRoot(item, tokens, root, message)) Refuse(message);
    CDiffEnv env = Env();
    if (!OpenForRestore(m_store, root, env)) Refuse(m_reporter.Text());
    return m_store;
  }

  CDiffEnv Env() { return CDiffEnv{m_reporter, m_clock, m_buffers, nullptr}; }
  CCopyBuffers& Buffers() { return m_buffers; }
  const CAppSettings& Settings() const { return m_settings; }
  const CRefusingReporter& Reporter() const { return m_reporter; }
  [[noreturn]] void Refuse(const std::string& text) const { throw CRefusal(std::string(m_szName) + ": " + text); }

 private:
  int ItemNumber(const std::string& text) const {
    const int count = m_document.Doc().m_list.m_items.GetSize();
    const int number = ParseNumber(text, 9);
    if (number < 1 || number > count) {
      Refuse(StrPrintf("there is no item %s (the list has %d %s)", text.c_str(), count, count == 1 ? "item" : "items"));
    }
    return number;
  }

  const char* m_szName;
  CCliDocument m_document;
  CAppSettings m_settings;
  CSystemClock m_clock;
  CCopyBuffers m_buffers;
  CRefusingReporter m_reporter;
  CDiffStore m_store;
  int m_nItem = 0;
};

}  // namespace

int CmdGenerations(const std::vector<std::string>& args, std::ostream& out) {
  CHistoryCommand command("generations", args, 2);
  const CDiffStore& store = command.OpenStore();
  for (const CDiffGeneration& gen : store.Generations()) {
    const CDiffNote note = gen.Note();
    out << StrPrintf("%03d", gen.m_nNumber) << '\t' << DateTimeText(note.m_dtDate) << '\t' << ShownText(note.m_strNote)
        << '\n';
  }
  return kExitOk;
}

int CmdRestore(const std::vector<std::string>& args, std::ostream& out) {
  CHistoryCommand command("restore", args, 4);
  const int number = ParseNumber(args[2], 3);
  if (number < 0) command.Refuse("'" + args[2] + "' is no generation number (000 to 999)");
  const std::string folder = FullPathName(args[3]);
  CDiffStore& store = command.OpenStore();
  if (store.Find(number) == nullptr) {
    command.Refuse("item " + args[1] + " has no generation " + args[2] + " (generations " + args[0] + " " + args[1] +
                   " lists them)");
  }
  if (!command.Buffers().Allocate(command.Settings().FileBuffSize, nullptr)) command.Refuse("out of memory");
  CDiffEnv env = command.Env();
  std::string message;
  if (!RestoreGeneration(store, number, folder, env, message)) {
    command.Refuse(message.empty() ? command.Reporter().Text() : message);
  }
  out << kRestoreCompleted << '\n';
  return kExitOk;
}

}  // namespace ostrivane::cli
