#include "cli/cmd_history.h"

#include <iostream>
#include <ostream>

#include "cli/cli_app.h"
#include "cli/cli_document.h"
#include "cli/field_text.h"
#include "cli/refusal.h"
#include "core/str_format.h"
#include "history/packed_store.h"
#include "history/restore.h"
#include "pack/unlha_archiver.h"
#include "platform/clock.h"
#include "platform/date_time_clock.h"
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

// What the clean-up of the work folders has to say goes to standard error: it may
// happen while a refusal is on its way out.
class CStandardErrorMessages final : public IMessageHost {
 public:
  EMsgAnswer ShowMessage(const std::string& text, EMsgIcon, EMsgButtons) override {
    std::cerr << "ostrivane-cli: " << text << '\n';
    return EMsgAnswer::kOk;
  }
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

  // Opens the store of the item; refused when the item keeps none that can be read.
  // An item that packs has its archive unpacked into a work folder of the command's
  // own, deleted when the command ends.
  CDiffStore& OpenStore() {  // throw CRefusal
    const CCopyDirList& list = m_document.Doc().m_list;
    const CCopyDirInfo& item = list.m_items.GetAt(m_nItem - 1);
    CTokenExpander tokens(m_settings, m_clock, m_document.Doc().m_path.m_strFull);
    std::string root, message;
    switch (RestoreSourceOf(item)) {
      case ERestoreSource::kNoGenerations:
        Refuse(StrPrintf("item %d does not keep generations (m_bDiff=0)", m_nItem));
      case ERestoreSource::kPacked:
        if (!m_archiver.Available()) Refuse(kArchiverMissing);
        if (!m_packed.Unpack(list, m_nItem - 1, tokens, m_settings, DateTimeNow(m_clock), root, message)) {
          Refuse(message);
        }
        break;
      case ERestoreSource::kStore:
        if (!ResolveStoreRoot(item, tokens, root, message)) Refuse(message);
        break;
    }
    CDiffEnv env = Env();
    if (!OpenForRestore(m_store, root, env)) Refuse(m_reporter.Text());
    return m_store;
  }

  // The archive that was looked for and is not there, when the item packs; else empty.
  const std::string& MissingArchive() const { return m_packed.MissingArchive(); }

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
  CSharedLibrary m_library;
  CUnlhaAPI m_unlha{m_library, LibraryPathOfProgram()};
  CUnlhaArchiver m_archiver{m_unlha, m_clock, nullptr};
  CStandardErrorMessages m_cleanUpMessages;
  // Declared after the archiver it uses, so its work folder is gone before the library.
  CPackedStore m_packed{m_archiver, m_cleanUpMessages};
  CDiffStore m_store;
  int m_nItem = 0;
};

}  // namespace

int CmdGenerations(const std::vector<std::string>& args, std::ostream& out) {
  CHistoryCommand command("generations", args, 2);
  const CDiffStore& store = command.OpenStore();
  const std::string& missing = command.MissingArchive();
  if (!missing.empty()) {
    // A name with date codes names another archive on another day.
    std::cerr << "ostrivane-cli: generations: there is no archive " << missing << '\n';
  }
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
