#pragma once
// A fresh folder for whole-program tests of ostrivane-cli: a settings folder (home/), a
// source (src/), a destination (dst/) and a settings document (list.qvn), with the
// program run against that settings folder only.
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace ostrivane::test {

class CCliWorkspace {
 public:
  CCliWorkspace();

  // Runs ostrivane-cli with args and the workspace's settings folder.
  CProgramResult Cli(const std::vector<std::string>& args) const;
  // Makes the document anew with one item from src to dst, setting each "name=value"
  // of fields on it (a failure fails the test).
  void MakeDocument(const std::string& src, const std::string& dst, const std::vector<std::string>& fields) const;
  // Runs the document with the options given.
  CProgramResult Run(const std::vector<std::string>& options = {}) const;

  CTempDir m_dir;
  const std::string m_home = m_dir / "home";
  const std::string m_src = m_dir / "src";
  const std::string m_dst = m_dir / "dst";
  const std::string m_doc = m_dir / "list.qvn";
};

}  // namespace ostrivane::test
