#pragma once
// The calls a run makes into the parts that stand beside it: the plug-ins, the LZH
// archiver and the generation store. Each is optional; a run without one skips its
// calls (and an item that needs the archiver has already failed validation).
#include <string>

#include "engine/item_run.h"
#include "engine/run_archiver.h"
#include "engine/run_host.h"

namespace ostrivane {

// The plug-ins of one item, called at the fixed points of a pass. The gate calls
// return 0 to stop the run (the plug-in has told the user).
class IRunPlugins {
 public:
  virtual ~IRunPlugins() = default;
  virtual int OnStart(CItemRun& run) = 0;
  virtual int OnStandby(CItemRun& run) = 0;
  virtual void OnFinish(CItemRun& run) = 0;
  virtual void OnPacStart(CItemRun& run, const std::string& folder, const std::string& archive) = 0;
  virtual void OnPacFinish(CItemRun& run, const std::string& folder, const std::string& archive) = 0;
  virtual void OnAllPacStart(const std::string& folder, const std::string& archive) = 0;
  virtual void OnAllPacFinish(const std::string& folder, const std::string& archive) = 0;
  virtual void OnEnd(int itemNumber, int itemCount, const CCopyDirInfo& item) = 0;
  // The listener told about every copied file (BK_OnCopy), or null.
  virtual ICopyListener* CopyListener(CItemRun& run) = 0;
};

// The generation store of an item: restoring its current state into the work folder
// before the scan, saving this run's changes as a new generation after it.
class IGenerationStore {
 public:
  virtual ~IGenerationStore() = default;
  // notice: the notice the run opened for the step (null in a quiet run), on which the
  // store shows which generation it works on and its progress.
  virtual bool Restore(CItemRun& run, INotice* notice) = 0;
  virtual bool Save(CItemRun& run, INotice* notice) = 0;
};

struct CRunSeams {
  IRunPlugins* plugins = nullptr;
  IRunArchiver* archiver = nullptr;  // also what the validation asks whether it is there
  IGenerationStore* generations = nullptr;
};

}  // namespace ostrivane
