// fields: what every field of a settings document is. Without arguments one line per
// field, under the section lines [list] and [item]:
//   name<TAB>type<TAB>default<TAB>allowed values<TAB>label<TAB>values with their meaning
// so scripts can cut a column and people can read the labels of the options pages.
// `fields NAME` prints the whole sheet of one field, `fields --names` only the names.
#include <ostream>
#include <string_view>

#include "cli/cli_app.h"
#include "cli/commands.h"
#include "cli/field_help.h"
#include "cli/field_text.h"
#include "cli/refusal.h"
#include "settings/prm_fields.h"

namespace ostrivane::cli {
namespace {

constexpr const char* kList = "list";
constexpr const char* kItem = "item";
constexpr std::string_view kNamesOption = "--names";

// The record a field table describes (declared only: for decltype).
template <class RECORD>
RECORD RecordOf(const TField<RECORD>& field);

// Calls visit(section, table) for the field tables in the order `fields` lists them.
template <class VISIT>
void ForEachTable(VISIT&& visit) {
  visit(kList, CopyListFields());
  visit(kItem, CopyItemTextFields());
  visit(kItem, CopyPrmFields());
}

template <class RECORD>
void ListFields(const std::vector<TField<RECORD>>& table, std::ostream& out) {
  const RECORD defaults{};
  for (const TField<RECORD>& field : table) {
    const CFieldLabel* label = FindFieldLabel(field.name);
    out << field.name << '\t' << FieldTypeName(field.type) << '\t' << FieldText(field, defaults) << '\t'
        << AllowedValuesText(field.type, field.range) << '\t' << LabelLine(label) << '\t'
        << ValuesLine(field.type, field.range, label) << '\n';
  }
}

void ListAllFields(std::ostream& out) {
  const char* shown = nullptr;
  ForEachTable([&](const char* section, const auto& table) {
    if (section != shown) out << '[' << section << "]\n";
    shown = section;
    ListFields(table, out);
  });
}

// The names of one section, or of both when section is empty.
void ListNames(const std::string& section, std::ostream& out) {
  ForEachTable([&](const char* tableSection, const auto& table) {
    if (!section.empty() && section != tableSection) return;
    for (const auto& field : table) out << field.name << '\n';
  });
}

// The sheet of the field named name; false when no table has it.
bool ShowSheet(const std::string& name, std::ostream& out) {
  bool found = false;
  ForEachTable([&](const char* section, const auto& table) {
    const auto* field = found ? nullptr : FindField(table, name);
    if (!field) return;
    const decltype(RecordOf(*field)) defaults{};
    WriteFieldSheet({field->name, section, field->type, field->range, FieldText(*field, defaults)},
                    FindFieldLabel(name), out);
    found = true;
  });
  return found;
}

}  // namespace

int CmdFields(const CArgs& args, std::ostream& out) {
  if (args.size() > 1) throw CRefusal(Unexpected("fields", args[1]));
  if (args.empty()) {
    ListAllFields(out);
    return kExitOk;
  }
  const std::string& arg = args[0];
  if (arg == kNamesOption || arg == "--names=item" || arg == "--names=list") {
    const std::string section = arg == kNamesOption ? std::string() : arg.substr(kNamesOption.size() + 1);
    ListNames(section, out);
    return kExitOk;
  }
  if (arg.compare(0, 2, "--") == 0) throw CRefusal(UnknownOption("fields", arg));
  if (!ShowSheet(arg, out)) throw CRefusal("fields: unknown field '" + arg + "' (ostrivane-cli fields lists them)");
  return kExitOk;
}

}  // namespace ostrivane::cli
