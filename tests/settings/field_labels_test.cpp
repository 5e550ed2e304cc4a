// The label table against the field tables: every stored field is named to a person by
// the page that edits it, and the values its page offers are the values the field takes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "settings/field_labels.h"
#include "settings/prm_fields.h"

namespace ostrivane {
namespace {

// The values shown by show besides the fields of the tables.
const std::set<std::string> kDocumentValues = {"m_dtLastRun", "items", "m_pgin"};

// Name, type and range of every field of the three tables.
struct CStoredField {
  std::string name;
  EFieldType type;
  CIntRange range;
};

template <class RECORD>
void Collect(const std::vector<TField<RECORD>>& table, std::vector<CStoredField>& fields) {
  for (const TField<RECORD>& field : table) fields.push_back({field.name, field.type, field.range});
}

std::vector<CStoredField> StoredFields() {
  std::vector<CStoredField> fields;
  Collect(CopyListFields(), fields);
  Collect(CopyItemTextFields(), fields);
  Collect(CopyPrmFields(), fields);
  return fields;
}

TEST(FieldLabels, EveryStoredFieldHasAPageALabelAndASummary) {
  for (const CStoredField& field : StoredFields()) {
    const CFieldLabel* label = FindFieldLabel(field.name);
    ASSERT_NE(label, nullptr) << field.name;
    EXPECT_NE(label->page, EFieldPage::kNone) << field.name;
    EXPECT_NE(label->control, EFieldControl::kNone) << field.name;
    EXPECT_TRUE(label->page == EFieldPage::kMainView || FieldPageCaption(label->page)) << field.name;
    // A control without a label of its own is named by its buttons.
    EXPECT_TRUE(label->label || !label->choices.empty()) << field.name;
    EXPECT_TRUE(label->summary && *label->summary) << field.name;
  }
}

TEST(FieldLabels, TheTableNamesNoFieldTwiceAndNothingElse) {
  std::set<std::string> known = kDocumentValues;
  for (const CStoredField& field : StoredFields()) known.insert(field.name);
  std::set<std::string> seen;
  for (const CFieldLabel& label : FieldLabels()) {
    EXPECT_TRUE(seen.insert(label.name).second) << label.name << " twice";
    EXPECT_EQ(known.count(label.name), 1u) << label.name << " is no field";
  }
  EXPECT_EQ(seen, known);
}

// A radio group offers every value its field takes, each once; the boxes of a mask
// offer every bit it can hold, each once; no choice names a value the field refuses.
TEST(FieldLabels, ChoicesAreExactlyTheValuesTheFieldTakes) {
  for (const CStoredField& field : StoredFields()) {
    const CFieldLabel& label = *FindFieldLabel(field.name);
    if (label.choices.empty()) continue;
    std::set<int32_t> offered;
    for (const CFieldChoice& choice : label.choices) {
      EXPECT_TRUE(field.range.Allows(choice.value)) << field.name << " " << choice.value;
      EXPECT_TRUE(offered.insert(choice.value).second) << field.name << " " << choice.value << " twice";
      EXPECT_TRUE(choice.text && *choice.text) << field.name;
    }
    std::set<int32_t> takes;
    switch (field.range.kind) {
      case CIntRange::EKind::kSpan:
        for (int32_t v = field.range.low; v <= field.range.high; ++v) takes.insert(v);
        break;
      case CIntRange::EKind::kBits:
        for (int32_t bit = 1; bit > 0 && bit <= field.range.high; bit <<= 1) {
          if (field.range.high & bit) takes.insert(bit);
        }
        break;
      case CIntRange::EKind::kAny:
        if (field.type == EFieldType::kSwitch) takes = {0, 1};
        break;
    }
    EXPECT_EQ(offered, takes) << field.name;
  }
}

}  // namespace
}  // namespace ostrivane
