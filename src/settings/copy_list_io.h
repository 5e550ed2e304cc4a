#pragma once
// The stored part of the copy list as settings documents and the defaults file hold it:
// the option block, the copy item (its five entered texts, destination first, then the
// option block) and the list (its completion settings, then the items).
//
// Writers always write every field, as the newest version does. Readers take the
// settings version of the data: a field that version did not store is skipped and
// keeps the value it already has.
#include <cstdint>

#include "settings/archive_stream.h"
#include "settings/copy_dir_info.h"
#include "settings/copy_dir_list.h"
#include "settings/copy_prm.h"
#include "settings/plugin_selection.h"

namespace ostrivane {

void WriteCopyPrm(CArchiveWriter& out, const CCopyPrm& prm);
void WriteCopyItem(CArchiveWriter& out, const CCopyDirInfo& item);
void WriteCopyList(CArchiveWriter& out, const CCopyDirList& list);

// plugins: the loaded plug-ins that each item's selections are reconciled with (null:
// none is loaded).
void ReadCopyPrm(CArchiveReader& in, CCopyPrm& prm, int version, IPluginTable* plugins);     // throw CArchiveFailure
void ReadCopyItem(CArchiveReader& in, CCopyDirInfo& item, int version, IPluginTable* plugins);  // throw CArchiveFailure
// Sizes the item array to the stored count and reads each item in place. A count that
// the data left cannot hold fails before anything is allocated for it.
void ReadCopyList(CArchiveReader& in, CCopyDirList& list, int version, IPluginTable* plugins);  // throw CArchiveFailure

// The fewest bytes one stored item of that version takes (empty texts, no plug-in).
uint64_t MinCopyItemBytes(int version);

}  // namespace ostrivane
