// `MAccessor`, the one way in which editors, views, commands and the model itself read or change
// the events of a data node, and `IEventIterator`, the plain iterator interface an accessor also
// answers (queried by its id; the pointer is the accessor itself).
//
// An accessor is a cursor over the node's events in their order, with random access by position,
// seeking by start time, insertion and removal with the node's bookkeeping, and an optional event
// filter that hides events from all of these. A read accessor (mode 0) holds the project root's
// reader lock for its whole life and a write accessor (mode 1) the writer lock, so a held accessor
// is also the model's lock; an unlocked one (mode 2) holds nothing and serves the model's own
// walks that already run under a lock. When a write accessor goes, the node's pending changes are
// handed to the update machinery. Accessors are reference counted, short-lived, main-thread
// objects that must not outlive their node. This base answers the empty behaviour;
// `MListAccessor` and `MArrayAccessor` serve the two node kinds.
#pragma once

#include "sequencer/base/objects/fobject.h"

class MDataNode;
class MEvent;
class MEventFilter;
class MRoot;

// The event iterator: the accessor's walk seen by code that knows only interfaces. Events come
// back as their interface root (no reference added); callers query what they need of them.
class IEventIterator : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0xC89D44AF, 0x5B7D4DA6, 0xAA89C5D7, 0x869EA86B);

    virtual FUnknown* nextEvent() = 0;
    virtual bool isDone() = 0;
    virtual void first() = 0;
    virtual void last() = 0;
    virtual int32 count() = 0;
    virtual FUnknown* eventAt(int32 position) = 0;

protected:
    ~IEventIterator() = default;
};

class MAccessor : public CmObject, public IEventIterator {
public:
    FOBJECT_TYPE(MAccessor, CmObject)

    enum Mode : int32 {
        kRead = 0,     // the root's reader lock is held
        kWrite = 1,    // the root's writer lock is held
        kUnlocked = 2, // nothing is held
    };

    // No node: takes no lock.
    explicit MAccessor(int32 mode = kRead);
    ~MAccessor() override;
    MAccessor(const MAccessor&) = delete;
    MAccessor& operator=(const MAccessor&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    // A new accessor of the same class, mode, filter, node and cursor; it takes a lock of its own.
    CmObject* clone() const override;

    // The event at the cursor; then the cursor moves to the next accepted event.
    virtual MEvent* next() { return nullptr; }
    virtual MEvent* prev() { return nullptr; }
    virtual MEvent* current() { return nullptr; }
    virtual void setCurrent(MEvent*) {}
    // Puts the cursor on an event that starts at time, else on the last event that starts before
    // it, else on the first event.
    virtual void seek(double time);
    // The event whose start is nearest to time; ties go to the earlier event.
    virtual MEvent* findNearest(double time);
    virtual bool removeCurrent() { return true; }
    // The caller gets the node's reference to a removed event.
    virtual bool remove(MEvent*) { return true; }
    virtual bool insert(MEvent*) { return true; }
    virtual bool contains(MEvent*) { return false; }
    virtual int32 indexOf(MEvent*) { return -1; }
    virtual MEvent* at(int32) { return nullptr; }
    int32 count() override { return 0; }
    // Removes and releases every accepted event.
    virtual bool removeAll() { return false; }
    // The filter stays the caller's; the cursor moves to the first accepted event.
    virtual void setFilter(MEventFilter* filter);
    virtual MEventFilter* getFilter() { return filter; }

    // The event iterator. The base is always done.
    FUnknown* nextEvent() override;
    bool isDone() override { return true; }
    void first() override {}
    void last() override {}
    FUnknown* eventAt(int32 position) override;

    int32 getMode() const { return mode; }

protected:
    // Takes the root lock of the mode through the node (modes 0 and 1); the destructor gives it
    // back to the root it was taken from, even when the node has moved to another root or left
    // it meanwhile, and, for a write, passes the node's pending changes on.
    MAccessor(MDataNode* node, int32 mode);

    // True when no filter is set or the filter accepts the event.
    bool accepts(MEvent* event) const;

    int32 mode;
    MEventFilter* filter = nullptr;

private:
    // The node whose root lock this accessor holds, null when it holds none.
    MDataNode* lockedNode = nullptr;
    // The root whose lock was taken (null when the node had none), referenced until the lock is
    // given back.
    MRoot* lockedRoot = nullptr;
};

// The overrides by which the accessor of a node kind serves its node's events: the cursor moves
// and seeking, the searches by event and position, insertion and removal, and the count.
#define MACCESSOR_DECLARE_EVENT_ACCESS                                                                       \
    MEvent* next() override;                                                                                 \
    MEvent* prev() override;                                                                                 \
    void setCurrent(MEvent* event) override;                                                                 \
    void seek(double time) override;                                                                         \
    bool removeCurrent() override;                                                                           \
    bool remove(MEvent* event) override;                                                                     \
    bool insert(MEvent* event) override;                                                                     \
    bool contains(MEvent* event) override;                                                                   \
    int32 indexOf(MEvent* event) override;                                                                   \
    MEvent* at(int32 position) override;                                                                     \
    int32 count() override;                                                                                  \
    bool removeAll() override;                                                                               \
    void first() override;                                                                                   \
    void last() override;
