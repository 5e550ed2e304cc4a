#pragma once
// The generation store of one copy item. Its root holds numbered generations: DIFF000
// is the oldest state still kept, in full, and every later DIFFnnn holds what one run
// changed: the files it copied in FILE (at their paths below the item's root) and, in
// DELETE.DAT, the entries it deleted, the run's date-time and its comment.
//
// A generation means one thing everywhere: first its deletions are applied to the state
// before it, then its FILE tree is laid over what is left. So a file deleted by one run
// and made again by a later one survives every rebuild and every merge: merging a newer
// generation into an older one removes from the older FILE what the newer one deletes,
// adds those deletions to the older list (the oldest generation, applied to nothing,
// keeps none), then lays the newer files over it.
//
// A new generation is written under a name that is no generation (DIFFnnn.new) and
// renamed into place when complete; rotation runs only after that, so a failed or
// interrupted rotation never loses the run's changes. A merge deletes the newer
// generation only after everything of it has reached the older one.
#include <cstdint>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "history/diff_env.h"
#include "history/diff_index.h"

namespace ostrivane {

// The kept number of generations: 1 to 999, whatever a document holds.
int32_t ClampDiffCount(int32_t count);

// "DIFF" and three decimal digits; number receives their value.
bool ParseGenerationName(std::string_view name, int32_t& number);
std::string GenerationName(int32_t number);

struct CDiffNote {
  CDateTime m_dtDate;
  std::string m_strNote;
};

struct CDiffGeneration {
  int32_t m_nNumber = 0;
  CDiffIndex m_index;

  CDiffNote Note() const { return {m_index.Date(), m_index.m_strNote}; }
};

class CDiffStore {
 public:
  // Lists root and reads every generation's index, ordered by number. A root that is
  // not there holds no generation (a first run). A root that cannot be listed and an
  // index that cannot be read or is damaged are reported; false unless a retry then
  // succeeds. Nothing in the root is ever written by reading it.
  bool Open(const std::string& root, const std::string& target, int32_t maximum, CDiffEnv& env);
  // Where Rebuild applies the generations.
  void SetTarget(const std::string& target) { m_strTarget = target; }

  // Applies generations 0 to count - 1 to the target, in order of their numbers. A
  // number without a generation is reported as its copy failure (once for a run of
  // such numbers).
  bool Rebuild(int32_t count, CDiffEnv& env);
  bool RebuildAll(CDiffEnv& env) { return Rebuild(m_nCount, env); }

  // What the run copied into and deleted from the target, as paths below it.
  void RecordChanged(const std::string& rel) { m_changed.push_back(rel); }
  void RecordDeleted(const std::string& rel) { m_deleted.push_back(rel); }
  void ClearRunState() {
    m_changed.clear();
    m_deleted.clear();
  }

  // Writes the recorded changes as a new generation (none when nothing was recorded),
  // then merges the oldest generations until at most the maximum are kept, numbered
  // from 0 without gaps.
  bool Save(CDiffEnv& env, const CDateTime& when, const std::string& note);

  const std::string& Root() const { return m_strRoot; }
  // The highest generation number plus one.
  int32_t Count() const { return m_nCount; }
  int32_t Maximum() const { return m_nMaximum; }
  const std::vector<CDiffGeneration>& Generations() const { return m_gens; }
  const CDiffGeneration* Find(int32_t number) const;

 private:
  std::string GenerationPath(int32_t number) const;
  bool List(CDiffEnv& env);
  bool ReadGeneration(int32_t number, CDiffGeneration& gen, std::string& message) const;
  bool ApplyGeneration(const CDiffGeneration& gen, CDiffEnv& env);
  bool ApplyMissing(int32_t number, CDiffEnv& env, bool& leftOut);
  // Saving (diff_save.cpp).
  bool FreeHighestNumber(CDiffEnv& env);
  bool WriteNewGeneration(int32_t number, CDiffEnv& env, const CDateTime& when, const std::string& note);
  bool CopyChangedFiles(const std::string& fileFolder, CDiffEnv& env);
  bool WriteIndex(const std::string& folder, const CDiffIndex& index, CDiffEnv& env);
  bool Rotate(CDiffEnv& env);
  bool Merge(int32_t newer, int32_t older, bool olderIsBase, CDiffEnv& env);
  bool Renumber(const std::vector<int32_t>& survivors, CDiffEnv& env);
  void UpdateCount();
  CDiffGeneration* FindMutable(int32_t number);

  std::string m_strRoot;
  std::string m_strTarget;
  int32_t m_nMaximum = 3;
  int32_t m_nCount = 0;
  std::vector<CDiffGeneration> m_gens;  // ordered by number
  std::vector<std::string> m_changed;
  std::vector<std::string> m_deleted;
};

}  // namespace ostrivane
