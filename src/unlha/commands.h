#pragma once
// The archiver's commands: pack, unpack, list and test. Each writes what it has to say
// (a listing, a summary) to out and reports a failure through error.
#include <string>
#include <string_view>

#include "unlha/archiver_error.h"
#include "unlha/command_line.h"
#include "unlha/lh5_encoder.h"

namespace ostrivane::unlha {

bool RunCommand(const CCommand& command, std::string& out, CArchiverError& error,
                const CLh5Tuning& tuning = CLh5Tuning());

// Parses and runs one command line; the result code of the library's entry point, with
// the failure's text appended to out.
int RunCommandLine(std::string_view line, std::string& out);

}  // namespace ostrivane::unlha
