#pragma once
// What the generation store's tests share: a reporter that records the store's failures
// and answers from a script, generations written by hand (as another installation, or
// an interrupted save, would have left them), and restoring one generation into a
// fresh folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

#include "history/diff_store.h"
#include "history/restore.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

namespace ostrivane::test {

class CScriptedReporter final : public IDiffReporter {
 public:
  EErrorAnswer Report(const std::string& text) override {
    m_texts.push_back(text);
    if (m_answers.empty()) return m_nDefault;
    const EErrorAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }

  std::vector<std::string> m_texts;
  std::deque<EErrorAnswer> m_answers;
  EErrorAnswer m_nDefault = EErrorAnswer::kStop;
};

// A store, its reporter and what it works with.
class CStoreBench {
 public:
  CStoreBench() { EXPECT_TRUE(m_buffers.Allocate(64 * 1024, nullptr)); }

  CDiffEnv Env() { return CDiffEnv{m_reporter, m_clock, m_buffers, nullptr}; }

  // Generation number below root: FILE built from rows, DELETE.DAT from the index.
  static void MakeGeneration(const std::string& root, int number, const std::vector<CTreeRow>& files,
                             const CDiffIndex& index) {
    const std::string folder = root + "/" + GenerationName(number);
    ::mkdir(root.c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    ::mkdir((folder + "/FILE").c_str(), 0755);
    BuildTree(folder + "/FILE", files);
    WriteFileBytes(folder + "/DELETE.DAT", FormatDiffIndex(index));
  }

  // Generation number of the store at root rebuilt into the fresh folder into; false
  // when the store cannot be listed or the rebuild fails.
  bool RestoreInto(const std::string& root, int number, const std::string& into) {
    ::mkdir(into.c_str(), 0755);
    CDiffStore store;
    CDiffEnv env = Env();
    std::string message;
    if (!OpenForRestore(store, root, env)) return false;
    const bool restored = RestoreGeneration(store, number, into, env, message);
    EXPECT_TRUE(message.empty()) << message;
    return restored;
  }

  CFakeClock m_clock;
  CCopyBuffers m_buffers;
  CScriptedReporter m_reporter;
};

inline CDiffIndex Index(std::vector<std::string> deleted, const std::string& note = std::string(),
                        const std::string& date = "06/06/2004 09:00:00") {
  CDiffIndex index;
  index.m_deleted = std::move(deleted);
  index.m_strDate = date;
  index.m_strNote = note;
  return index;
}

// The generation numbers the store at root lists, in order.
inline std::vector<int32_t> ListedNumbers(const std::string& root) {
  CStoreBench bench;
  CDiffStore store;
  CDiffEnv env = bench.Env();
  std::vector<int32_t> numbers;
  if (!OpenForRestore(store, root, env)) return {-1};
  for (const CDiffGeneration& gen : store.Generations()) numbers.push_back(gen.m_nNumber);
  return numbers;
}

}  // namespace ostrivane::test
