// The running edit of `MEditContext`: which events an edit put into which edit contexts, for the
// post commands that adjust the events of the edit just made.
#include "sequencer/model/edit/context/meditcontext.h"

#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/events/mevent.h"

#include <utility>
#include <vector>

namespace {

// Each pair holds one reference on its context and one on its event.
std::vector<std::pair<MEditContext*, MEvent*>>& runningEdit() {
    static std::vector<std::pair<MEditContext*, MEvent*>> edits;
    return edits;
}

} // namespace

void MEditContext::noteEditedEvent(MEditContext* context, MEvent* event) {
    if (!context || !event) return;
    for (const auto& edit : runningEdit())
        if (edit.first == context && edit.second == event) return;
    context->addRef();
    event->addRef();
    runningEdit().emplace_back(context, event);
}

bool MEditContext::collectEditedEvents(MContext* context, CmContainer& list) {
    bool visited = false;
    for (const auto& edit : runningEdit()) {
        if (context && edit.first->getDataNode() != context->getDataNode()) continue;
        visited = true;
        list.add(edit.second);
    }
    return visited;
}

void MEditContext::selectEditedEvents(MContext*) {}

void MEditContext::finishEdit() {
    std::vector<std::pair<MEditContext*, MEvent*>> edits;
    edits.swap(runningEdit());
    for (auto& edit : edits) {
        edit.second->release();
        edit.first->release();
    }
}
