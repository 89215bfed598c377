/*
 * Turns each plug-in callback into a small value record and either runs it on the spot or parks it
 * for the main loop. The interface methods only fill a Callback and pass it to handle, which picks
 * the path by thread; run is the one place where a record becomes a target call. Parked records
 * travel through the queue, a posted message, handleMessage and deliverQueued to run. queueLock
 * covers the queue, the posted flag and other threads' reads of target, and it is released before
 * the target or the messenger is called.
 */
#include "sequencer/plugins/host/pluxcomponenthandler.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"

#include <cstring>

PluxComponentHandler::PluxComponentHandler(IPluxCallbackTarget* target)
    : target(target), mainThread(std::this_thread::get_id()) {}

PluxComponentHandler::~PluxComponentHandler() = default;

tresult PluxComponentHandler::queryInterface(const TUID& iid, void** obj) {
    // Each interface base has its own address inside the object, so the cast must name the
    // interface asked for before the pointer becomes a void*.
    if (iid == IPluxComponentHandler::iid) {
        addRef();
        *obj = static_cast<IPluxComponentHandler*>(this);
        return kResultOk;
    }
    if (iid == IPluxComponentHandler2::iid) {
        addRef();
        *obj = static_cast<IPluxComponentHandler2*>(this);
        return kResultOk;
    }
    if (iid == IPluxUnitHandler::iid) {
        addRef();
        *obj = static_cast<IPluxUnitHandler*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void PluxComponentHandler::detach() {
    {
        // One locked step for all three: a callback from another thread is either already queued
        // and dropped here, or finds a null target in handle and is refused.
        std::lock_guard<std::mutex> guard(queueLock);
        target = nullptr;
        queue.clear();
        posted = false;
    }
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelMessages(static_cast<CmObject*>(this));
}

int32 PluxComponentHandler::countQueued() {
    std::lock_guard<std::mutex> guard(queueLock);
    return static_cast<int32>(queue.size());
}

tresult PluxComponentHandler::handle(const Callback& callback) {
    if (onMainThread()) return run(callback);
    // Looked up before queueing, so that no callback is left in the queue without a message to
    // deliver it.
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) return kResultFalse;
    bool post = false;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        if (!target) return kResultFalse;
        queue.push_back(callback);
        // Only the callback that finds posted false sends a message. If a worker queues three
        // edits before the main loop runs, the first posts and the other two just join the queue;
        // one delivery drains all three.
        post = !posted;
        posted = true;
    }
    if (post) messenger->postMessage(static_cast<CmObject*>(this), new FMessage(kDeliverMessage));
    return kResultOk;
}

tresult PluxComponentHandler::run(const Callback& c) {
    // handle skips its own target check on the main thread, so a direct call after detach is
    // refused here.
    if (!target) return kResultFalse;
    switch (c.kind) {
    case Kind::kBeginEdit:
        return target->beginEdit(Plux::ParamID(c.first));
    case Kind::kPerformEdit:
        return target->performEdit(Plux::ParamID(c.first), c.value);
    case Kind::kEndEdit:
        return target->endEdit(Plux::ParamID(c.first));
    case Kind::kRestart:
        return target->restartComponent(int32(c.first));
    case Kind::kDirty:
        return target->setDirty(c.first != 0);
    case Kind::kOpenEditor:
        return target->requestOpenEditor(c.name);
    case Kind::kStartGroup:
        return target->startGroupEdit();
    case Kind::kFinishGroup:
        return target->finishGroupEdit();
    case Kind::kUnitSelection:
        return target->notifyUnitSelection(Plux::UnitID(c.first));
    case Kind::kProgramListChange:
        return target->notifyProgramListChange(Plux::ProgramListID(c.first), int32(c.second));
    }
    return kResultFalse;
}

void PluxComponentHandler::deliverQueued() {
    // One callback at a time, so that a target that calls back (or detaches) sees a queue in order.
    for (;;) {
        Callback next;
        {
            std::lock_guard<std::mutex> guard(queueLock);
            if (queue.empty()) {
                // Cleared under the same lock that found the queue empty. A callback queued later
                // therefore sees false and posts again; one queued during the loop is picked up by
                // it.
                posted = false;
                return;
            }
            next = queue.front();
            queue.pop_front();
        }
        run(next);
    }
}

int32 PluxComponentHandler::handleMessage(FMessage* message) {
    if (!message || std::strcmp(message->getID(), kDeliverMessage) != 0)
        return CmObject::handleMessage(message);
    if (onMainThread()) deliverQueued();
    return 1;
}

tresult PluxComponentHandler::beginEdit(Plux::ParamID id) {
    Callback c{Kind::kBeginEdit};
    c.first = id;
    return handle(c);
}

tresult PluxComponentHandler::performEdit(Plux::ParamID id, Plux::ParamValue valueNormalized) {
    Callback c{Kind::kPerformEdit};
    c.first = id;
    c.value = valueNormalized;
    return handle(c);
}

tresult PluxComponentHandler::endEdit(Plux::ParamID id) {
    Callback c{Kind::kEndEdit};
    c.first = id;
    return handle(c);
}

tresult PluxComponentHandler::restartComponent(int32 flags) {
    Callback c{Kind::kRestart};
    c.first = flags;
    return handle(c);
}

tresult PluxComponentHandler::setDirty(bool state) {
    Callback c{Kind::kDirty};
    c.first = state ? 1 : 0;
    return handle(c);
}

tresult PluxComponentHandler::requestOpenEditor(const char8* name) {
    Callback c{Kind::kOpenEditor};
    if (name) {
        // Copied because the caller's buffer need not outlive a queued request. A 200-character
        // name gives length 127, and the zero goes into name[127], the last element. A null name
        // reaches the target as an empty string.
        size_t length = strnlen(name, size_t(kMaxEditorName));
        std::memcpy(c.name, name, length);
        c.name[length] = 0;
    }
    return handle(c);
}

tresult PluxComponentHandler::startGroupEdit() {
    return handle(Callback{Kind::kStartGroup});
}

tresult PluxComponentHandler::finishGroupEdit() {
    return handle(Callback{Kind::kFinishGroup});
}

tresult PluxComponentHandler::notifyUnitSelection(Plux::UnitID unitId) {
    Callback c{Kind::kUnitSelection};
    c.first = unitId;
    return handle(c);
}

tresult PluxComponentHandler::notifyProgramListChange(Plux::ProgramListID listId, int32 programIndex) {
    Callback c{Kind::kProgramListChange};
    c.first = listId;
    c.second = programIndex;
    return handle(c);
}
