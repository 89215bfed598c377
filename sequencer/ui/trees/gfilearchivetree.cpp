#include "sequencer/ui/trees/gfilearchivetree.h"

#include "sequencer/foundation/files/ffilearchive.h"
#include "sequencer/ui/trees/gtree.h"

CmObject* gMakeFileArchiveTree(FFileArchiveNode* root) {
    // The archive's flags for its tree: sorted, the nodes neither owned nor shared.
    constexpr int32 kArchiveTreeFlags = GTree::kSorted;
    return new GTree(nullptr, root, kArchiveTreeFlags);
}

namespace {

// Installed before main: the archives of the foundation layer make their trees through it.
[[maybe_unused]] const bool kFileArchiveTreeInstalled =
    (FFileArchive::setTreeFactory(&gMakeFileArchiveTree), true);

} // namespace
