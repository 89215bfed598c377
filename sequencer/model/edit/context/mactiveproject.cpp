/*
 * Keeps one function pointer for the whole program and answers through it; a null project, node or
 * query gives false before any call.
 */
#include "sequencer/model/edit/context/mactiveproject.h"

#include "sequencer/model/edit/nodes/mdatanode.h"

namespace {

MActiveProjectQuery activeProjectQuery = nullptr;

} // namespace

void setActiveProjectQuery(MActiveProjectQuery query) {
    activeProjectQuery = query;
}

bool isActiveProject(MRoot* root) {
    return root && activeProjectQuery && activeProjectQuery(root);
}

bool isInActiveProject(const MDataNode* node) {
    return node && isActiveProject(node->getRoot());
}
