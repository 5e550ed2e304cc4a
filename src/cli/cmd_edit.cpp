// new, add and set: the commands that write a settings document. Every argument is
// checked and every change made in memory before the document is written, so a refused
// command leaves the file as it was.
#include <ostream>

#include "cli/cli_app.h"
#include "cli/cli_document.h"
#include "cli/commands.h"
#include "cli/field_text.h"
#include "cli/refusal.h"
#include "platform/file_io.h"
#include "settings/prm_fields.h"

namespace ostrivane::cli {
namespace {

// An item field is one of the entered texts or an option.
void AssignItemField(CCopyDirInfo& item, const std::string& assignment) {  // throw CRefusal
  std::string name, value;
  if (!SplitAssignment(assignment, name, value)) throw CRefusal("'" + assignment + "': FIELD=VALUE expected");
  if (AssignField(CopyItemTextFields(), item, name, value)) return;
  if (AssignField(CopyPrmFields(), item.m_prm, name, value)) return;
  throw CRefusal("unknown item field '" + name + "' (ostrivane-cli fields lists them)");
}

void AssignListField(CCopyDirList& list, const std::string& assignment) {  // throw CRefusal
  std::string name, value;
  if (!SplitAssignment(assignment, name, value)) throw CRefusal("'" + assignment + "': FIELD=VALUE expected");
  if (AssignField(CopyListFields(), list, name, value)) return;
  throw CRefusal("unknown list field '" + name + "' (ostrivane-cli fields lists them)");
}

// The 0-based index of the item that the 1-based number text names.
int ItemIndex(const CCopyDirList& list, const std::string& text) {  // throw CRefusal
  int number = 0;
  bool digits = !text.empty() && text.size() <= 9;
  for (char c : text) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) number = number * 10 + (c - '0');
  }
  if (!digits) throw CRefusal("set: '" + text + "' is neither an item number nor 'list'");
  const int count = list.m_items.GetSize();
  if (number < 1 || number > count) {
    throw CRefusal("set: there is no item " + text + " (the list has " + std::to_string(count) +
                   (count == 1 ? " item)" : " items)"));
  }
  return number - 1;
}

// The value of an option that takes one ("--src S" or "--src=S"); false when arg is
// not option.
bool TakeOption(const CArgs& args, size_t& i, const char* option, std::string& value) {  // throw CRefusal
  const std::string& arg = args[i];
  const std::string name = option;
  if (arg.compare(0, name.size() + 1, name + "=") == 0) {
    value = arg.substr(name.size() + 1);
    return true;
  }
  if (arg != name) return false;
  if (i + 1 >= args.size()) throw CRefusal("add: " + name + " needs a value");
  value = args[++i];
  return true;
}

// The options of add that fill an entered text of the new item.
struct CTextOption {
  const char* option;
  const char* field;
};
constexpr CTextOption kTextOptions[] = {
    {"--src", "m_strSrcDir"},     {"--dst", "m_strDstDir"},       {"--copy", "m_strCopyMask"},
    {"--nocopy", "m_strNoCopyMask"}, {"--ignore", "m_strIgnoreMask"},
};
constexpr size_t kTextOptionCount = sizeof kTextOptions / sizeof kTextOptions[0];

// A plug-in to tick (--plugin NAME) or to untick (--no-plugin NAME).
struct CPluginTick {
  std::string name;
  bool ticked = true;
};

struct CAddRequest {
  std::string m_strDoc;
  std::string m_values[kTextOptionCount];
  bool m_given[kTextOptionCount] = {};
  std::vector<std::string> m_sets;  // FIELD=VALUE, in the order given
  std::vector<CPluginTick> m_ticks;
};

// Takes args[i] (and its value) when it is --plugin or --no-plugin.
bool TakePluginOption(const CArgs& args, size_t& i, std::vector<CPluginTick>& ticks) {  // throw CRefusal
  std::string name;
  if (TakeOption(args, i, "--plugin", name)) {
    ticks.push_back({name, true});
    return true;
  }
  if (TakeOption(args, i, "--no-plugin", name)) {
    ticks.push_back({name, false});
    return true;
  }
  return false;
}

void ApplyTicks(CCliDocument& document, CCopyDirInfo& item, const std::vector<CPluginTick>& ticks) {  // throw CRefusal
  for (const CPluginTick& tick : ticks) {
    if (!document.TickPlugin(item, tick.name, tick.ticked)) {
      throw CRefusal("no plug-in '" + tick.name + "' (ostrivane-cli plugins lists the installed ones)");
    }
  }
}

// Opens the document; a plug-in that could not be loaded is told on err (the saved
// blocks of every plug-in are kept all the same).
void OpenForEditing(CCliDocument& document, const std::string& path, std::ostream& err) {  // throw CRefusal
  document.Open(path);
  if (!document.PluginFailure().empty()) err << "ostrivane-cli: " << document.PluginFailure() << "\n";
}

// Takes args[i] (and its value) when it is one of the text options.
bool TakeTextOption(const CArgs& args, size_t& i, CAddRequest& request) {  // throw CRefusal
  for (size_t t = 0; t < kTextOptionCount; ++t) {
    std::string value;
    if (!TakeOption(args, i, kTextOptions[t].option, value)) continue;
    if (request.m_given[t]) throw CRefusal(std::string("add: ") + kTextOptions[t].option + " given twice");
    request.m_values[t] = value;
    request.m_given[t] = true;
    return true;
  }
  return false;
}

CAddRequest ParseAdd(const CArgs& args) {  // throw CRefusal
  CAddRequest request;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    if (TakeTextOption(args, i, request)) continue;
    if (TakePluginOption(args, i, request.m_ticks)) continue;
    if (TakeOption(args, i, "--set", value)) {
      request.m_sets.push_back(value);
    } else if (args[i].compare(0, 2, "--") == 0) {
      throw CRefusal("add: unknown option '" + args[i] + "'");
    } else if (request.m_strDoc.empty()) {
      request.m_strDoc = args[i];
    } else {
      throw CRefusal(Unexpected("add", args[i]));
    }
  }
  if (request.m_strDoc.empty()) {
    throw CRefusal("add: the document is missing (ostrivane-cli add DOC.qvn --src S --dst D)");
  }
  for (size_t t = 0; t < 2; ++t) {  // the two folders are required
    if (!request.m_given[t]) throw CRefusal(std::string("add: ") + kTextOptions[t].option + " is missing");
  }
  return request;
}

}  // namespace

int CmdNew(const CArgs& args, std::ostream&) {
  std::string path;
  bool force = false;
  for (const std::string& arg : args) {
    if (arg == "--force") {
      force = true;
    } else if (arg.compare(0, 2, "--") == 0) {
      throw CRefusal("new: unknown option '" + arg + "'");
    } else if (path.empty()) {
      path = arg;
    } else {
      throw CRefusal(Unexpected("new", arg));
    }
  }
  if (path.empty()) throw CRefusal("new: the document is missing (ostrivane-cli new DOC.qvn [--force])");
  if (!force && StatPath(path).exists) throw CRefusal("new: " + path + " exists already (--force replaces it)");
  CCliDocument document;
  document.New();
  document.Save(path);
  return kExitOk;
}

int CmdAdd(const CArgs& args, std::ostream&, std::ostream& err) {
  const CAddRequest request = ParseAdd(args);
  CCliDocument document;
  OpenForEditing(document, request.m_strDoc, err);
  CCopyDirInfo item;
  for (size_t t = 0; t < kTextOptionCount; ++t) {
    if (request.m_given[t]) AssignField(CopyItemTextFields(), item, kTextOptions[t].field, request.m_values[t]);
  }
  for (const std::string& assignment : request.m_sets) AssignItemField(item, assignment);
  document.ListPlugins(item);
  ApplyTicks(document, item, request.m_ticks);
  document.Doc().m_list.m_items.Add(item);
  document.Save(request.m_strDoc);
  return kExitOk;
}

int CmdSet(const CArgs& args, std::ostream&, std::ostream& err) {
  if (args.size() < 3) {
    throw CRefusal("set: arguments are missing (ostrivane-cli set DOC.qvn N|list FIELD=VALUE...)");
  }
  std::vector<std::string> assignments;
  std::vector<CPluginTick> ticks;
  for (size_t i = 2; i < args.size(); ++i) {
    if (!TakePluginOption(args, i, ticks)) assignments.push_back(args[i]);
  }
  CCliDocument document;
  OpenForEditing(document, args[0], err);
  CCopyDirList& list = document.Doc().m_list;
  if (args[1] == "list") {
    if (!ticks.empty()) throw CRefusal("set: plug-ins are ticked per item, not for the list");
    for (const std::string& assignment : assignments) AssignListField(list, assignment);
  } else {
    CCopyDirInfo& item = list.m_items[ItemIndex(list, args[1])];
    for (const std::string& assignment : assignments) AssignItemField(item, assignment);
    ApplyTicks(document, item, ticks);
  }
  document.Save(args[0]);
  return kExitOk;
}

}  // namespace ostrivane::cli
