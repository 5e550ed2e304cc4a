#pragma once
// The field tables of the copy item, its option block and the copy list.
#include <vector>

#include "settings/copy_dir_info.h"
#include "settings/copy_dir_list.h"
#include "settings/copy_prm.h"
#include "settings/field_table.h"

namespace ostrivane {

// The option block's fields in declared order, which is their order in a settings
// document.
const std::vector<TField<CCopyPrm>>& CopyPrmFields();
// The five entered texts of a copy item in document order (destination first).
const std::vector<TField<CCopyDirInfo>>& CopyItemTextFields();
// The six completion settings of the copy list in document order.
const std::vector<TField<CCopyDirList>>& CopyListFields();

}  // namespace ostrivane
