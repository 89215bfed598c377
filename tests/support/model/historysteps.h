// How many undo steps a project's history holds below its root up to the current one: the edit
// tests count them to see that an edit is one step, or none when it was refused.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"

inline int32 historySteps(GActionProcessor* history) {
    int32 n = 0;
    for (GActionNode* e = history->getCurrent(); e && e != history->getRoot(); e = e->getParent()) ++n;
    return n;
}
