#include "sequencer/model/project/mplaycontext.h"

#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"

#include <vector>

MPlayContext::MPlayContext(MEvent* object) : MContext(object) {}

MPlayContext::MPlayContext(MPlayContext* parent, MEvent* object) : MContext(parent, object), parent(parent) {
    if (parent) parent->addRef();
}

MPlayContext::MPlayContext(const MPlayContext& other) : MContext(other), parent(other.parent) {
    if (parent) parent->addRef();
}

MPlayContext::~MPlayContext() {
    if (parent) parent->release();
}

MPlayContext* makePlayContext(MEvent* event) {
    if (!event) return nullptr;
    // An event without content of its own belongs to the project of the node that holds it.
    MRoot* root = event->getRoot();
    if (!root && event->getParentNode()) root = event->getParentNode()->getRoot();
    if (!root) return nullptr;
    // From the event up to the outermost container whose holding node has an owner event; the
    // walk stops at a node without one. Each container is visited once, so a node that lists
    // its own owner among its events cannot make the walk go round.
    std::vector<MEvent*> chain;
    for (MEvent* current = event; current;) {
        MDataNode* holder = current->getParentNode();
        if (!holder) break;
        for (MEvent* seen : chain)
            if (seen == current) return nullptr;
        chain.push_back(current);
        current = holder->getPrimaryUser();
    }
    MPlayContext* context = new MPlayContext(static_cast<MEvent*>(root));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto* child = new MPlayContext(context, *it);
        context->release();
        context = child;
    }
    return context;
}
