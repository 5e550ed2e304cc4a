#pragma once
// Archiver command lines: "COMMAND [-switches] ARCHIVE [FOLDER/] [PATTERN...]".
//
// Names with blanks come in double quotes. A line written without them still reads as
// meant when it can: an unquoted archive name runs to the first word that ends in
// ".lzh" (any case), and an unquoted folder to the first word that ends in "/". Only
// unquoted words that start with "-" are switches, so a quoted name may start with one.
#include <string>
#include <string_view>
#include <vector>

#include "unlha/archiver_error.h"

namespace ostrivane::unlha {

enum class ECommand { kAdd, kExtract, kList, kTest };

struct CCommand {
  ECommand m_kind = ECommand::kList;
  bool m_bExtractCommand = false;  // "x": paths kept without -x
  bool m_bRecurse = false;         // -r
  bool m_bKeepPaths = false;       // -x
  std::string m_strArchive;
  std::string m_strFolder;  // the base to pack or the target to unpack into; may be empty
  std::vector<std::string> m_arrPatterns;

  bool operator==(const CCommand&) const = default;
};

bool ParseCommandLine(std::string_view line, CCommand& command, CArchiverError& error);

}  // namespace ostrivane::unlha
