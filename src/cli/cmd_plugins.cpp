// plugins: what is installed beside the program, as the plug-ins describe themselves.
#include <ostream>

#include "cli/cli_app.h"
#include "cli/commands.h"
#include "cli/refusal.h"
#include "core/lexical_path.h"
#include "platform/clock.h"
#include "plugin/plugin_table.h"

namespace ostrivane::cli {
namespace {

// Line breaks and tabs of a plug-in's texts would break the line: written as spaces.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

}  // namespace

int CmdPlugins(const CArgs& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) throw CRefusal(Unexpected("plugins", args[0]));
  CSystemClock clock;
  CPluginTable table;
  std::string failure;
  if (!table.LoadFolder(PluginFolder(), clock, failure)) {
    err << "ostrivane-cli: " << failure << "\n";
    return kExitRefused;
  }
  for (int i = 0; i < table.GetCount(); ++i) {
    CPginAPI* plugin = table.At(i);
    if (!plugin) continue;
    const std::string file = JoinPath(table.Folder(), plugin->Name() + "." + plugin->Extension());
    out << file << "\t" << OneLine(plugin->Greet()) << "\t" << OneLine(plugin->Info()) << "\n";
  }
  return kExitOk;
}

}  // namespace ostrivane::cli
