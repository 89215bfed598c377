// `TakeCount`: the take number that ends every record file name ("Kick_03"), and its holder
// `RLTakeCountHolder`, a member of the live application that follows the open projects.
//
// The number advances each time a recording stops, goes back to its start value when a project
// is closed, and is kept with the project: the XML form of a project file carries the root object
// "TakeCount" (attribute "takeCountID" = the current number); the chunk form carries none.
//
// Threads: the count is advanced on the transport's thread (the record-stop notification) and read
// by the record-path service on the main thread and the recorder's control thread, so the number
// is atomic. Everything else runs on the main thread.
#pragma once

#include "sequencer/model/project/iprojectmanager.h"

#include <atomic>

class FXmlRootArchive;
class MProject;

class TakeCount : public CmObject, public ITakeCounter {
public:
    CMOBJECT_CLASS(TakeCount, CmObject)

    static constexpr const char8* kRootName = "TakeCount";
    static constexpr const char8* kCountKey = "takeCountID";

    TakeCount() = default;
    TakeCount(const TakeCount& other);
    TakeCount& operator=(const TakeCount&) = delete;

    CmObject* clone() const override { return new TakeCount(*this); }
    // The binary forms carry nothing: true.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // "takeCountID" = current.
    bool storeAttributes(FAttributes& attributes) override;
    // "takeCountID" into current; a missing key reads as 0, a negative value becomes 0.
    bool restoreAttributes(FAttributes& attributes) override;

    int64 getTakeCount() override { return current.load(std::memory_order_acquire); }
    int64 getStartValue() const { return startValue; }
    void setCurrent(int64 value) { current.store(value, std::memory_order_release); }
    void setStartValue(int64 value) { startValue = value; }
    // Adds 1 (any thread).
    void advance() { current.fetch_add(1, std::memory_order_acq_rel); }
    // current = startValue.
    void reset() { setCurrent(startValue); }
    // Moves the count past take (to take + 1) when it is not there yet (any thread).
    void moveBeyond(int64 take);

private:
    int64 startValue = 1;
    std::atomic<int64> current{1};
};

class RLTakeCountHolder : public FObject, public IProjectListener {
public:
    // Registers with the installed project manager's listeners (nothing without one).
    RLTakeCountHolder();
    RLTakeCountHolder(const RLTakeCountHolder&) = delete;
    RLTakeCountHolder& operator=(const RLTakeCountHolder&) = delete;
    // Leaves the manager it registered with (when that is still installed) and withdraws the
    // counter from it.
    ~RLTakeCountHolder() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    TakeCount& getCounter() { return counter; }
    // A recording stopped: the count advances (the transport's thread).
    void takeEnded() { counter.advance(); }
    // Gives the installed project manager the counter; nothing without one.
    void attachToProjectManager();
    void reset() { counter.reset(); }
    // Adds the counter as the root "TakeCount", named as a reference (`<root name="TakeCount" ID=..>`)
    // with the object after the roots, as every root of the project file; the archive holds it
    // weakly until written.
    bool store(FXmlRootArchive& archive);
    // Takes start value and count from the root "TakeCount" of class "TakeCount" when there is
    // one (a reference, or a root written in place), then attaches the counter; true only when a
    // project manager is installed.
    bool restore(FXmlRootArchive& archive);

    // IProjectListener: added hands the counter to the manager, removed resets the count.
    void projectActivated(IRoot*) override {}
    void projectDeactivated(IRoot*) override {}
    void projectAdded(IRoot*) override { attachToProjectManager(); }
    void projectRemoved(IRoot*) override { reset(); }
    int32 mayRemoveProject(IRoot*) override { return 0; }

private:
    TakeCount counter;
    MProject* registeredWith = nullptr;
};
