// Placeholder until the deletion pass lands: nothing is deleted on either side.
#include "engine/deletion.h"

namespace ostrivane {

int DeleteOneSideFiles(CItemRun&, EDeletePhase, bool, CFolder*, CFolder*) { return 1; }
int DeleteDstOnlyTree(CItemRun&, CFolder&, const std::string&, const std::string&, const std::string&) { return 1; }
int DeleteFolders(CItemRun&) { return 1; }

}  // namespace ostrivane
