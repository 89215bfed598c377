#include "sequencer/model/edit/nodes/maccessor.h"

#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"

MAccessor::MAccessor(int32 mode) : mode(mode) {}

MAccessor::MAccessor(MDataNode* node, int32 mode) : mode(mode) {
    if (node && (mode == kRead || mode == kWrite)) {
        lockedNode = node;
        lockedRoot = node->getRoot();
        if (lockedRoot) lockedRoot->addRef();
        node->lockRoot(mode, true);
    }
}

MAccessor::~MAccessor() {
    if (!lockedNode) return;
    if (lockedNode->getRoot() == lockedRoot) {
        lockedNode->lockRoot(mode, false);
    } else if (lockedRoot) {
        // The node changed roots while the lock was held: the node's own path would reach the
        // wrong root (or none), so the lock goes straight back to the root it came from. A node
        // attached only meanwhile took no lock and gives none back.
        mode == kRead ? lockedRoot->unlockRead() : lockedRoot->unlockWrite();
    }
    // The write is over: its changes go to the update machinery now that the lock is free.
    if (mode == kWrite && lockedNode->getUpdateFlags() != 0) lockedNode->notifyChangedLater(1);
    if (lockedRoot) lockedRoot->release();
}

tresult MAccessor::queryInterface(const TUID& queried, void** obj) {
    if (queried == IEventIterator::iid) {
        addRef();
        *obj = static_cast<IEventIterator*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(queried, obj);
}

CmObject* MAccessor::clone() const {
    auto* copy = new MAccessor(mode);
    copy->filter = filter;
    return copy;
}

bool MAccessor::accepts(MEvent* event) const {
    return !filter || filter->accepts(event);
}

void MAccessor::setFilter(MEventFilter* newFilter) {
    filter = newFilter;
    first();
}

void MAccessor::seek(double time) {
    if (isDone()) first();
    if (isDone()) return;
    MEvent* event = current();
    if (event->getStart() == time) return;
    if (event->getStart() > time) {
        while ((event = current()) != nullptr && event->getStart() > time) prev();
        if (isDone()) first();
        return;
    }
    while ((event = current()) != nullptr) {
        if (event->getStart() == time) return;
        if (event->getStart() > time) {
            prev();
            return;
        }
        next();
    }
    last();
}

MEvent* MAccessor::findNearest(double time) {
    seek(time);
    MEvent* found = next();
    if (!found || time <= found->getStart()) return found;
    MEvent* following = current();
    if (!following) return found;
    return time - found->getStart() <= following->getStart() - time ? found : following;
}

FUnknown* MAccessor::nextEvent() {
    MEvent* event = next();
    return event ? static_cast<FObject*>(event) : nullptr;
}

FUnknown* MAccessor::eventAt(int32 position) {
    MEvent* event = at(position);
    return event ? static_cast<FObject*>(event) : nullptr;
}
