/*
 * Keeps the running take number, stores it with the project and connects it to the project
 * manager. The count is a single atomic, changed without a lock, while the start value is plain
 * and serves resets. The holder owns the counter as a member and lends its address to the manager
 * and the archive, which is why its destructor withdraws it from the manager.
 */
#include "sequencer/app/live/takecount.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/project/mproject.h"

CMOBJECT_REGISTER(TakeCount, CmObject, 0)

TakeCount::TakeCount(const TakeCount& other)
    : CmObject(other), startValue(other.startValue), current(other.current.load(std::memory_order_acquire)) {}

bool TakeCount::load(CmArchive&) {
    return true;
}

bool TakeCount::save(CmArchive&) {
    return true;
}

bool TakeCount::storeAttributes(FAttributes& attributes) {
    // The start value is not written, so a newly restored object keeps its default of 1.
    return attributes.setInt(kCountKey, getTakeCount());
}

bool TakeCount::restoreAttributes(FAttributes& attributes) {
    int64 value = 0;
    if (!attributes.getInt(kCountKey, value) || value < 0) value = 0;
    setCurrent(value);
    return true;
}

void TakeCount::moveBeyond(int64 take) {
    // take + 1 would overflow here, so the count stays as it is.
    if (take >= INT64_MAX) return;
    int64 now = current.load(std::memory_order_acquire);
    // A failed exchange reloads now, so the test repeats against the other thread's number. Take 7
    // lifts a count of 5 to 8 but leaves 9 alone.
    while (now <= take && !current.compare_exchange_weak(now, take + 1, std::memory_order_acq_rel)) {
    }
}

RLTakeCountHolder::RLTakeCountHolder() {
    if (MProject* manager = MProject::instance()) {
        manager->addListener(this);
        registeredWith = manager;
    }
}

RLTakeCountHolder::~RLTakeCountHolder() {
    MProject* manager = MProject::instance();
    // registeredWith is only compared, not followed, so a manager that has since been replaced is
    // not touched.
    if (manager && manager == registeredWith) {
        manager->removeListener(this);
        if (manager->getTakeCounter() == &counter) manager->setTakeCounter(nullptr);
    }
}

tresult RLTakeCountHolder::queryInterface(const TUID& iid, void** obj) {
    if (iid == IProjectListener::iid) {
        addRef();
        *obj = static_cast<IProjectListener*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

void RLTakeCountHolder::attachToProjectManager() {
    if (MProject* manager = MProject::instance()) manager->setTakeCounter(&counter);
}

bool RLTakeCountHolder::store(FXmlRootArchive& archive) {
    return archive.addRootReference(TakeCount::kRootName, &counter);
}

bool RLTakeCountHolder::restore(FXmlRootArchive& archive) {
    // The root written in place (as store writes it), or as a reference to a "TakeCount" object.
    auto* stored = new TakeCount;
    bool present = archive.restoreRoot(TakeCount::kRootName, stored);
    if (!present) {
        if (CmObject* object = archive.getRootReference(TakeCount::kRootName, TakeCount::kRootName)) {
            // The unused object goes before the pointer changes, so the one release at the end
            // serves both cases.
            stored->release();
            stored = static_cast<TakeCount*>(object);
            present = true;
        }
    }
    if (present) {
        counter.setStartValue(stored->getStartValue());
        counter.setCurrent(stored->getTakeCount());
    }
    stored->release();
    attachToProjectManager();
    return MProject::instance() != nullptr;
}
