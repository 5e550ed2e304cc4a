// show and fields: the commands that only read. Their output is one "name=value" (show)
// or "name<TAB>type<TAB>default<TAB>allowed values" (fields) line per field, in document
// order, under section lines in brackets, so scripts can read it line by line.
#include <ostream>

#include "cli/cli_app.h"
#include "cli/cli_document.h"
#include "cli/commands.h"
#include "cli/field_text.h"
#include "settings/prm_fields.h"

namespace ostrivane::cli {
namespace {

template <class RECORD>
void ShowFields(const std::vector<TField<RECORD>>& table, const RECORD& record, std::ostream& out) {
  for (const TField<RECORD>& field : table) out << field.name << '=' << FieldText(field, record) << '\n';
}

template <class RECORD>
void ListFields(const std::vector<TField<RECORD>>& table, std::ostream& out) {
  const RECORD defaults{};
  for (const TField<RECORD>& field : table) {
    out << field.name << '\t' << FieldTypeName(field.type) << '\t' << FieldText(field, defaults) << '\t'
        << AllowedValuesText(field.type, field.range) << '\n';
  }
}

void ShowPlugins(const CPginList& selections, std::ostream& out) {
  out << "m_pgin=" << selections.GetSize() << '\n';
  for (int i = 0; i < selections.GetSize(); ++i) {
    const std::string prefix = "m_pgin[" + std::to_string(i + 1) + "].";
    out << prefix << "m_strName=" << ShownText(selections[i].m_strName) << '\n';
    out << prefix << "m_bEnabled=" << selections[i].m_bEnabled << '\n';
  }
}

void ShowItem(const CCopyDirInfo& item, int number, std::ostream& out) {
  out << "[item " << number << "]\n";
  ShowFields(CopyItemTextFields(), item, out);
  ShowFields(CopyPrmFields(), item.m_prm, out);
  ShowPlugins(item.m_prm.m_pgin, out);
}

}  // namespace

int CmdShow(const CArgs& args, std::ostream& out) {
  if (args.empty()) throw CRefusal("show: the document is missing (ostrivane-cli show DOC.qvn)");
  if (args.size() > 1) throw CRefusal("show: unexpected argument '" + args[1] + "' (see ostrivane-cli --help)");
  CCliDocument document;
  document.Open(args[0]);
  const CQuorvelinDoc& doc = document.Doc();
  const CCopyDirList& list = doc.m_list;
  out << "[document]\n"
      << "m_dtLastRun=" << DateTimeText(doc.m_dtLastRun) << '\n'
      << "items=" << list.m_items.GetSize() << '\n'
      << "[list]\n";
  ShowFields(CopyListFields(), list, out);
  for (int i = 0; i < list.m_items.GetSize(); ++i) ShowItem(list.m_items[i], i + 1, out);
  return kExitOk;
}

int CmdFields(const CArgs& args, std::ostream& out) {
  if (!args.empty()) throw CRefusal("fields: unexpected argument '" + args[0] + "' (see ostrivane-cli --help)");
  out << "[list]\n";
  ListFields(CopyListFields(), out);
  out << "[item]\n";
  ListFields(CopyItemTextFields(), out);
  ListFields(CopyPrmFields(), out);
  return kExitOk;
}

}  // namespace ostrivane::cli
