#include "history/diff_store.h"

#include <algorithm>
#include <cerrno>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "history/store_ops.h"
#include "platform/dir_reader.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/system_error.h"

namespace ostrivane {
namespace {

constexpr char kRebuildStep[] = "しばらくお待ちください %d / %d";
constexpr char kMissingGeneration[] = "コピー元ファイルが認識出来ません\n%s";

}  // namespace

int32_t ClampDiffCount(int32_t count) { return std::clamp<int32_t>(count, 1, 999); }

bool ParseGenerationName(std::string_view name, int32_t& number) {
  if (name.size() != 7 || name.substr(0, 4) != "DIFF") return false;
  number = 0;
  for (const char c : name.substr(4)) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return true;
}

std::string GenerationName(int32_t number) { return StrPrintf("DIFF%03d", number); }

std::string CDiffStore::GenerationPath(int32_t number) const {
  return JoinPath(m_strRoot, GenerationName(number));
}

const CDiffGeneration* CDiffStore::Find(int32_t number) const {
  for (const CDiffGeneration& gen : m_gens) {
    if (gen.m_nNumber == number) return &gen;
  }
  return nullptr;
}

CDiffGeneration* CDiffStore::FindMutable(int32_t number) {
  return const_cast<CDiffGeneration*>(static_cast<const CDiffStore*>(this)->Find(number));
}

void CDiffStore::UpdateCount() {
  std::sort(m_gens.begin(), m_gens.end(),
            [](const CDiffGeneration& a, const CDiffGeneration& b) { return a.m_nNumber < b.m_nNumber; });
  m_nCount = m_gens.empty() ? 0 : m_gens.back().m_nNumber + 1;
}

bool CDiffStore::Open(const std::string& root, const std::string& target, int32_t maximum, CDiffEnv& env) {
  m_strRoot = root;
  m_strTarget = target;
  m_nMaximum = ClampDiffCount(maximum);
  ClearRunState();
  return List(env);
}

// The index of generation number; a generation without one has no deletions and no
// note. Only reads.
bool CDiffStore::ReadGeneration(int32_t number, CDiffGeneration& gen, std::string& message) const {
  gen = CDiffGeneration();
  gen.m_nNumber = number;
  const std::string path = JoinPath(GenerationPath(number), kIndexName);
  std::string bytes;
  int error = 0;
  if (!ReadRegularFile(path, bytes, &error)) {
    if (error == ENOENT) return true;
    message = StrPrintf(kStoreUnreadable, path.c_str(), SystemErrorText(error).c_str());
    return false;
  }
  std::string problem;
  if (ParseDiffIndex(bytes, gen.m_index, problem)) return true;
  message = StrPrintf(kIndexDamaged, path.c_str(), problem.c_str());
  return false;
}

bool CDiffStore::List(CDiffEnv& env) {
  return AttemptToEnd(env, [&](std::string& message) {
    m_gens.clear();
    m_nCount = 0;
    CDirReader reader;
    int error = 0;
    // The root may be a link the user chose; below it nothing is followed.
    if (!reader.Open(m_strRoot, env.clock, kListTotalMs, kListStepMs, &error, true)) {
      if (error == ENOENT) return true;
      message = StrPrintf(kStoreUnreadable, m_strRoot.c_str(), SystemErrorText(error).c_str());
      return false;
    }
    std::vector<int32_t> numbers;
    CDirEntry entry;
    int32_t number = 0;
    while (reader.Next(entry)) {
      if (entry.kind == EEntryKind::kFolder && ParseGenerationName(entry.name, number)) numbers.push_back(number);
    }
    if (reader.Failed()) {
      message = StrPrintf(kStoreUnreadable, m_strRoot.c_str(), SystemErrorText(reader.Error()).c_str());
      return false;
    }
    for (const int32_t found : numbers) {
      CDiffGeneration gen;
      if (!ReadGeneration(found, gen, message)) return false;
      m_gens.push_back(std::move(gen));
    }
    UpdateCount();
    return true;
  });
}

bool CDiffStore::Rebuild(int32_t count, CDiffEnv& env) {
  for (int32_t i = 0; i < count; ++i) {
    if (env.notice) env.notice->SetSubText(StrPrintf(kRebuildStep, i + 1, count));
    if (const CDiffGeneration* gen = Find(i)) {
      if (!ApplyGeneration(*gen, env)) return false;
      continue;
    }
    bool leftOut = false;
    if (!ApplyMissing(i, env, leftOut)) return false;
    // One answer covers every number up to the next generation.
    while (leftOut && i + 1 < count && Find(i + 1) == nullptr) ++i;
  }
  return true;
}

// Deletions first, then the files: what the run deleted and later made again, or a file
// that became a folder, is in the state afterwards.
bool CDiffStore::ApplyGeneration(const CDiffGeneration& gen, CDiffEnv& env) {
  for (const std::string& rel : gen.m_index.m_deleted) {
    const EStepResult result = Attempt(env, [&](std::string& message) {
      return RemoveBelow(m_strTarget, rel, kDeleteFailed, env, message);
    });
    if (result == EStepResult::kFailed) return false;
  }
  const std::string files = JoinPath(GenerationPath(gen.m_nNumber), kFileFolder);
  return Attempt(env, [&](std::string& message) { return LayTree(files, m_strTarget, env, message); }) !=
         EStepResult::kFailed;
}

// A number between others without its generation (removed by hand, a rename that did
// not finish): reported as the copy of its files failing. Trying again looks for it
// anew; going on leaves it out (and the next save numbers the generations afresh).
bool CDiffStore::ApplyMissing(int32_t number, CDiffEnv& env, bool& leftOut) {
  CDiffGeneration gen;
  const EStepResult result = Attempt(env, [&](std::string& message) {
    const std::string folder = GenerationPath(number);
    if (PathKind(folder) == EPathKind::kFolder) return ReadGeneration(number, gen, message);
    message = StrPrintf(kCopyFailed, StrPrintf(kMissingGeneration, JoinPath(folder, kFileFolder).c_str()).c_str());
    return false;
  });
  leftOut = result == EStepResult::kSkipped;
  return leftOut || (result == EStepResult::kDone && ApplyGeneration(gen, env));
}

}  // namespace ostrivane
