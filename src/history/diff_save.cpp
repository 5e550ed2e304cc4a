// Saving a run as a new generation, and the rotation that keeps the number of
// generations within the maximum.
#include <algorithm>
#include <unordered_set>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "engine/tree_ops.h"
#include "history/diff_store.h"
#include "history/store_ops.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "platform/system_error.h"

namespace ostrivane {
namespace {

constexpr char kCopyingToStore[] = "コピー先へファイルをコピーしています";
constexpr char kWritingDeletions[] = "ファイル削除情報を履歴情報へ書き込んでいます";
constexpr char kCopyingBetween[] = "世代間でのファイルコピー";
constexpr int32_t kNoticePositions = 30000;
constexpr int32_t kHighestNumber = 999;

// Each path once, in the order first recorded; paths that name no entry below the
// root are no record of this store's.
std::vector<std::string> PlainPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const std::string& path : paths) {
    if (IsPlainRelativePath(path) && seen.insert(path).second) out.push_back(path);
  }
  return out;
}

void ShowStep(CDiffEnv& env, const char* text, size_t units) {
  if (!env.notice) return;
  env.notice->SetSubText(text);
  env.notice->StartProgress(0, static_cast<int32_t>(std::min<size_t>(units, INT32_MAX)), kNoticePositions);
}

// One recorded path of the target into the generation's FILE folder: a file or link
// copied, a folder made (an empty folder of the source is part of the state too).
// madeFolder is the folder the last file went into: a run records the files of a
// folder together, so the folders above are made (and looked at) once per folder, not
// once per file.
bool CopyOneChanged(const std::string& target, const std::string& fileFolder, const std::string& rel, CDiffEnv& env,
                    std::string& madeFolder, std::string& message) {
  const std::string src = JoinPath(target, rel);
  const std::string dst = JoinPath(fileFolder, rel);
  std::string error;
  int failure = 0;
  const std::string folder = dst.substr(0, dst.find_last_of('/'));
  if (PathKind(src) == EPathKind::kFolder) {
    if (CreateFolderPath(dst, fileFolder, &failure)) return true;
  } else if (folder == madeFolder || CreateFolderPath(folder, fileFolder, &failure)) {
    madeFolder = folder;
    if (CopyFileByPath(src, dst, error, env.buffers, env.clock)) return true;
  }
  if (error.empty()) error = StrPrintf("%s\n%s", dst.c_str(), SystemErrorText(failure).c_str());
  message = StrPrintf(kCopyFailed, error.c_str());
  return false;
}

}  // namespace

bool CDiffStore::Save(CDiffEnv& env, const CDateTime& when, const std::string& note) {
  if (m_changed.empty() && m_deleted.empty()) return true;
  if (m_nCount > kHighestNumber && !FreeHighestNumber(env)) return false;
  if (!WriteNewGeneration(m_nCount, env, when, note)) return false;
  ClearRunState();
  return Rotate(env);
}

// Numbers end at 999. A store that has used up the last one (numbers left free
// between its generations, or kept under a higher maximum) is numbered afresh, and
// rotated when that is not enough.
bool CDiffStore::FreeHighestNumber(CDiffEnv& env) {
  std::vector<int32_t> all;
  for (const CDiffGeneration& gen : m_gens) all.push_back(gen.m_nNumber);
  if (!Renumber(all, env)) return false;
  return m_nCount <= kHighestNumber || Rotate(env);
}

bool CDiffStore::WriteNewGeneration(int32_t number, CDiffEnv& env, const CDateTime& when, const std::string& note) {
  const std::string final = GenerationPath(number);
  const std::string part = final + ".new";
  // What an earlier save left half-written is no generation.
  if (!AttemptToEnd(env, [&](std::string& message) { return RemoveFolder(part, env, message); })) return false;
  CDiffGeneration gen;
  gen.m_nNumber = number;
  gen.m_index.m_deleted = PlainPaths(m_deleted);
  gen.m_index.m_strDate = when.NoteText();
  gen.m_index.m_strNote = note;
  bool written = CopyChangedFiles(JoinPath(part, kFileFolder), env);
  if (written) {
    ShowStep(env, kWritingDeletions, gen.m_index.m_deleted.size());
    written = WriteIndex(part, gen.m_index, env) && AttemptToEnd(env, [&](std::string& message) {
                std::string error;
                if (MoveRetry(part, final, error, env.clock)) return true;
                message = StrPrintf(kRenameFailed, part.c_str(), error.c_str());
                return false;
              });
  }
  if (!written) {
    static_cast<void>(RemoveTreeSilently(part));  // a leftover part folder is never read as a generation
    return false;
  }
  m_gens.push_back(std::move(gen));
  UpdateCount();
  return true;
}

bool CDiffStore::CopyChangedFiles(const std::string& fileFolder, CDiffEnv& env) {
  const bool made = AttemptToEnd(env, [&](std::string& message) {
    int failure = 0;
    if (CreateFolderPath(fileFolder, m_strRoot, &failure)) return true;
    message = StrPrintf(kCopyFailed, StrPrintf("%s\n%s", fileFolder.c_str(), SystemErrorText(failure).c_str()).c_str());
    return false;
  });
  if (!made) return false;
  const std::vector<std::string> changed = PlainPaths(m_changed);
  ShowStep(env, kCopyingToStore, changed.size());
  std::string madeFolder;
  for (const std::string& rel : changed) {
    if (env.notice) env.notice->StepProgress();
    const EStepResult result = Attempt(env, [&](std::string& message) {
      return CopyOneChanged(m_strTarget, fileFolder, rel, env, madeFolder, message);
    });
    if (result == EStepResult::kFailed) return false;
  }
  return true;
}

bool CDiffStore::WriteIndex(const std::string& folder, const CDiffIndex& index, CDiffEnv& env) {
  const std::string path = JoinPath(folder, kIndexName);
  const std::string bytes = FormatDiffIndex(index);
  return AttemptToEnd(env, [&](std::string& message) {
    int error = 0;
    if (WriteFileAtomically(path, bytes, &error)) return true;
    message = StrPrintf(kIndexWriteFailed, path.c_str(), SystemErrorText(error).c_str());
    return false;
  });
}

// Keeps at most the maximum. With one, every other generation is merged into the
// oldest, each once. Else the generations beyond the maximum (a maximum lowered since
// they were written) are merged into the one at the maximum's place, the second oldest
// into the oldest, and the rest numbered on from 0.
bool CDiffStore::Rotate(CDiffEnv& env) {
  std::vector<int32_t> numbers;
  for (const CDiffGeneration& gen : m_gens) numbers.push_back(gen.m_nNumber);
  const size_t count = numbers.size();
  const auto maximum = static_cast<size_t>(m_nMaximum);
  // Numbers a rename that did not finish left free are closed up.
  if (count <= maximum) return Renumber(numbers, env);
  if (maximum == 1) {
    for (size_t i = 1; i < count; ++i) {
      if (!Merge(numbers[i], numbers[0], true, env)) return false;
    }
    return Renumber({numbers[0]}, env);
  }
  for (size_t i = maximum; i + 1 < count; ++i) {
    if (!Merge(numbers[i], numbers[maximum - 1], false, env)) return false;
  }
  if (!Merge(numbers[1], numbers[0], true, env)) return false;
  std::vector<int32_t> survivors = {numbers[0]};
  for (size_t i = 2; i < maximum; ++i) survivors.push_back(numbers[i]);
  survivors.push_back(numbers[count - 1]);
  return Renumber(survivors, env);
}

// Folds generation newer into older. Nothing of newer is deleted before all of it is in
// older; a step that does not finish ends the save with both still there, which
// rebuilds to the same state.
bool CDiffStore::Merge(int32_t newer, int32_t older, bool olderIsBase, CDiffEnv& env) {
  const CDiffGeneration* from = Find(newer);
  CDiffGeneration* into = FindMutable(older);
  if (from == nullptr || into == nullptr) return false;
  if (env.notice) env.notice->SetSubText(kCopyingBetween);
  const std::string fromFolder = GenerationPath(newer);
  const std::string intoFolder = GenerationPath(older);
  const std::string intoFiles = JoinPath(intoFolder, kFileFolder);
  std::vector<std::string>& deleted = into->m_index.m_deleted;
  std::unordered_set<std::string> listed(deleted.begin(), deleted.end());
  for (const std::string& rel : from->m_index.m_deleted) {
    if (!AttemptToEnd(env, [&](std::string& message) {
          return RemoveBelow(intoFiles, rel, kFolderDeleteFailed, env, message);
        })) {
      return false;
    }
    if (!olderIsBase && listed.insert(rel).second) deleted.push_back(rel);
  }
  const std::string fromFiles = JoinPath(fromFolder, kFileFolder);
  if (!AttemptToEnd(env, [&](std::string& message) { return LayTree(fromFiles, intoFiles, env, message); })) {
    return false;
  }
  into->m_index.m_strDate = from->m_index.m_strDate;
  into->m_index.m_strNote = from->m_index.m_strNote;
  if (!WriteIndex(intoFolder, into->m_index, env)) return false;
  if (!AttemptToEnd(env, [&](std::string& message) { return RemoveFolder(fromFolder, env, message); })) return false;
  m_gens.erase(m_gens.begin() + (from - m_gens.data()));
  UpdateCount();
  return true;
}

// Gives the survivors, oldest first, the numbers 0, 1, 2, ...; each new number is free
// by then, since the numbers only go down.
bool CDiffStore::Renumber(const std::vector<int32_t>& survivors, CDiffEnv& env) {
  for (size_t i = 0; i < survivors.size(); ++i) {
    const auto number = static_cast<int32_t>(i);
    CDiffGeneration* gen = FindMutable(survivors[i]);
    if (gen == nullptr || gen->m_nNumber == number) continue;
    const std::string from = GenerationPath(gen->m_nNumber);
    const std::string to = GenerationPath(number);
    const bool moved = AttemptToEnd(env, [&](std::string& message) {
      std::string error;
      if (MoveRetry(from, to, error, env.clock)) return true;
      message = StrPrintf(kRenameFailed, from.c_str(), error.c_str());
      return false;
    });
    if (!moved) return false;
    gen->m_nNumber = number;
  }
  UpdateCount();
  return true;
}

}  // namespace ostrivane
