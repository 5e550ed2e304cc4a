#pragma once
// The one routine through which the system copies a single file: the overwrite modes,
// the safe replacement, verification, attributes and moving.
//
// A new copy is always written under an aside name in the destination folder and takes
// the destination name only when it is complete, with its times and attributes set: a
// crash or a kill in the middle of a copy never leaves a truncated file under the
// destination name (which would look newer than its source and never be repaired). An
// overwrite in place (mode 1 without safe overwrite) rewrites the existing file itself,
// but under an aside name, from which it takes the destination name back once it is
// complete.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/folder.h"
#include "platform/clock.h"
#include "platform/file_copy.h"
#include "platform/file_ops.h"

namespace ostrivane {

// Overwrite modes of the option block.
enum EOverwriteMode : int32_t {
  kOverwriteNone = 0,     // a new file, no overwrite handling at all
  kOverwriteInPlace = 1,
  kOverwriteToTrash = 2,  // the previous file goes to the trash first
  kOverwriteMoveAside = 3 // the previous file goes to the move-aside path first
};

struct CCopyRequest {
  std::string src;        // M: the source path
  std::string srcFolder;
  std::string srcName;
  std::string dst;        // N: the destination path
  std::string dstFolder;
  std::string dstName;    // P: the destination name
  bool exists = false;    // P is in the destination
  CFileInfo info;         // the source as the scan read it (times, size, link)
  int32_t setAttr = 0;    // the attribute setting, 0 for none
  bool safe = false;
  bool move = false;
  bool verify = false;
  int32_t mode = kOverwriteInPlace;
  std::string moveAside;  // O: where the previous file goes in mode 3
  ICopyProgress* progress = nullptr;  // told how far the data copy has come, when given
};

// The renames a copy makes inside the destination folder: the system's by default.
// Tests put in a file system that cannot exchange two names (as vfat, NFS or CIFS) or
// one on which a chosen rename fails, to reach every clean-up.
struct CRenameOps {
  // Both give false with the errno in error when they fail.
  using FnRename = std::function<bool(const std::string&, const std::string&, int* error)>;
  // One rename that never replaces an entry.
  FnRename m_fnRename = RenameNoReplace;
  // Swaps two entries in one step.
  FnRename m_fnExchange = ExchangePaths;
};

// Copies req.src to req.dst as the options say. 1 when the file is in place; 0 with
// error set when not (nothing is shown; the caller reports). What a failure leaves:
// the destination name holds the previous file (or nothing, for a new file) or the
// complete new copy, the other one under an aside name where it was kept; never a
// partial file under the destination name, and never a previous file deleted before
// the new copy has taken its name. A symbolic link is copied as a link. The entry the
// destination name holds must be a regular file (a link, when a link is copied), and
// never the source itself under another name.
int CopyOneFile(const CCopyRequest& req, std::string& error, CCopyBuffers& buffers, IClock& clock,
                const CRenameOps& ops = CRenameOps());

// The Windows attribute byte of an attribute code with the attribute setting applied:
// per attribute, its bit shifted left by 8 in setAttr leaves it, its bit turns it on,
// neither turns it off. The result is again an attribute code.
int32_t ApplyAttributeSetting(int32_t attrCode, int32_t setAttr);

}  // namespace ostrivane
