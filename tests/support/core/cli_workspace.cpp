/*
 * Both MakeDocument and Run go through Cli, which points OSTRIVANE_HOME at the workspace's own
 * settings folder; Run needs the document that MakeDocument writes.
 */
#include "support/cli_workspace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace ostrivane::test {

CCliWorkspace::CCliWorkspace() {
  for (const std::string& folder : {m_home, m_src, m_dst}) ::mkdir(folder.c_str(), 0755);
}

CProgramResult CCliWorkspace::Cli(const std::vector<std::string>& args) const {
  return RunCliProgram(args, {{"OSTRIVANE_HOME", m_home}});
}

void CCliWorkspace::MakeDocument(const std::string& src, const std::string& dst,
                                 const std::vector<std::string>& fields) const {
  // ASSERT_EQ returns from this method only, so the calling test goes on after a failure here.
  ASSERT_EQ(Cli({"new", m_doc, "--force"}).status, 0);
  std::vector<std::string> add = {"add", m_doc, "--src", src, "--dst", dst};
  // Every field gets its own flag: "a=1", "b=2" becomes --set a=1 --set b=2.
  for (const std::string& field : fields) add.insert(add.end(), {"--set", field});
  const CProgramResult added = Cli(add);
  ASSERT_EQ(added.status, 0) << added.err;
}

CProgramResult CCliWorkspace::Run(const std::vector<std::string>& options) const {
  std::vector<std::string> args = {"run", m_doc};
  args.insert(args.end(), options.begin(), options.end());
  return Cli(args);
}

}  // namespace ostrivane::test
