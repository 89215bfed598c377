// The process-wide registry of dependents and the carrier of change notifications.
//
// An object's dependents are called at once (`triggerUpdates`) or later, when someone
// delivers the queued changes (`deliverDeferedChanges`; the UI idle step does so on the main
// thread). Queued changes of one object with one message merge. The handler holds bare
// pointers and never learns of a destruction: a dependent removes its registrations, and an
// object its queued changes, before it goes away.
//
// One instance, made on first use by `instance` and released with the other singletons at
// exit. Every operation may be called from any thread; the lock is never held while a
// dependent or an object is called back.
#pragma once

#include "sequencer/base/objects/iupdatehandler.h"
#include "sequencer/base/threads/flock.h"

class UpdateHandler : public FObject, public IUpdateHandler, public IUpdateManager {
public:
    UpdateHandler();
    ~UpdateHandler() override;

    FOBJECT_TYPE(UpdateHandler, FObject)

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult addDependent(FUnknown* object, IDependent* dependent) override;
    tresult removeDependent(FUnknown* object, IDependent* dependent) override;
    tresult triggerUpdates(FUnknown* object, int32 message) override;
    tresult deferUpdates(FUnknown* object, int32 message) override;

    tresult cancelDeferedChanges(FUnknown* object) override;
    tresult deliverDeferedChanges(FUnknown* object) override;

    // Immediate delivery; with suppressDelivered the object's `onChangeDelivered` is not called.
    tresult triggerUpdates(FUnknown* object, int32 message, bool suppressDelivered);

    // The process-wide handler; made on demand when create is true, never after the singletons
    // were released (then null).
    static UpdateHandler* instance(bool create = true);

    // The message an object sends while it is destroyed: the handler never calls it back.
    static constexpr int32 kDestroyed = 2;
    // A change that dependents defer again each time it is delivered is delivered at most this
    // often by one `deliverDeferedChanges` call; the rest waits for the next call.
    static constexpr int32 kMaxRedeliveries = 64;

    using FObject::addDependent;
    using FObject::removeDependent;

private:
    struct Tables;
    struct Change;

    bool isBeingDelivered(FUnknown* identity) const; // lock held
    void removeQueued(FUnknown* identity);           // lock held
    void requeue(const Change* changes, int32 count);

    FLock lock{"FLock"};
    Tables* tables;
};
