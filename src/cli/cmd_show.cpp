// show: prints a settings document, one "name=value" line per field in the order the
// document stores them, under section lines in brackets, so scripts can read it line by
// line. With --labels each line ends in a tab and the label of the control that edits
// the field (for a choice, the chosen button).
#include <ostream>

#include "cli/cli_app.h"
#include "cli/cli_document.h"
#include "cli/commands.h"
#include "cli/field_help.h"
#include "cli/field_text.h"
#include "cli/refusal.h"
#include "settings/prm_fields.h"

namespace ostrivane::cli {
namespace {

// Writes the lines of a document as show prints them, with or without the labels.
class CShowWriter {
 public:
  CShowWriter(std::ostream& out, bool labels) : m_out(out), m_labels(labels) {}

  void Line(const std::string& name, const std::string& value, const char* labelName) {
    m_out << name << '=' << value;
    if (m_labels) m_out << '\t' << LabelLine(FindFieldLabel(labelName));
    m_out << '\n';
  }
  template <class RECORD>
  void Fields(const std::vector<TField<RECORD>>& table, const RECORD& record) {
    for (const TField<RECORD>& field : table) {
      m_out << field.name << '=' << FieldText(field, record);
      if (m_labels) m_out << '\t' << LabelOfValue(FindFieldLabel(field.name), field.type, IntOf(field, record));
      m_out << '\n';
    }
  }
  void Section(const std::string& name) { m_out << '[' << name << "]\n"; }

 private:
  template <class RECORD>
  static int32_t IntOf(const TField<RECORD>& field, const RECORD& record) {
    const bool integer = field.type == EFieldType::kInteger || field.type == EFieldType::kSwitch;
    return integer ? field.Int(record) : 0;
  }

  std::ostream& m_out;
  bool m_labels;
};

void ShowPlugins(const CPginList& selections, CShowWriter& writer) {
  writer.Line("m_pgin", std::to_string(selections.GetSize()), "m_pgin");
  for (int i = 0; i < selections.GetSize(); ++i) {
    const std::string prefix = "m_pgin[" + std::to_string(i + 1) + "].";
    writer.Line(prefix + "m_strName", ShownText(selections[i].m_strName), "m_pgin");
    writer.Line(prefix + "m_bEnabled", std::to_string(selections[i].m_bEnabled), "m_pgin");
  }
}

void ShowItem(const CCopyDirInfo& item, int number, CShowWriter& writer) {
  writer.Section("item " + std::to_string(number));
  writer.Fields(CopyItemTextFields(), item);
  writer.Fields(CopyPrmFields(), item.m_prm);
  ShowPlugins(item.m_prm.m_pgin, writer);
}

}  // namespace

int CmdShow(const CArgs& args, std::ostream& out) {
  std::string path;
  bool labels = false;
  for (const std::string& arg : args) {
    if (arg == "--labels") {
      labels = true;
    } else if (arg.compare(0, 2, "--") == 0) {
      throw CRefusal(UnknownOption("show", arg));
    } else if (path.empty()) {
      path = arg;
    } else {
      throw CRefusal(Unexpected("show", arg));
    }
  }
  if (path.empty()) throw CRefusal("show: the document is missing (ostrivane-cli show DOC.qvn)");
  CCliDocument document;
  document.Open(path);
  const CQuorvelinDoc& doc = document.Doc();
  const CCopyDirList& list = doc.m_list;
  CShowWriter writer(out, labels);
  writer.Section("document");
  writer.Line("m_dtLastRun", DateTimeText(doc.m_dtLastRun), "m_dtLastRun");
  writer.Line("items", std::to_string(list.m_items.GetSize()), "items");
  writer.Section("list");
  writer.Fields(CopyListFields(), list);
  for (int i = 0; i < list.m_items.GetSize(); ++i) ShowItem(list.m_items[i], i + 1, writer);
  return kExitOk;
}

}  // namespace ostrivane::cli
