// `IActionIterator` and `GActionNodeIterator`: a walk over an undo history tree. Mode -2 walks the
// whole tree (the active path first, then each side branch in the order met), -1 the active path,
// n >= 0 the path to branch n (branch numbers must be current).
//
// The iterator refers to the entries without owning them; the tree must outlive it. Main thread
// only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <deque>

class GAction;
class GActionNode;

class IActionIterator : public FUnknown {
public:
    // {6F833E93-5D74-4936-BDB2-4F0A4E551596}
    static constexpr TUID iid = makeTUID(0x6F833E93, 0x5D744936, 0xBDB24F0A, 0x4E551596);

    // The action of the entry the step returns; null when over or at the root.
    virtual GAction* nextAction() = 0;
    virtual bool isDone() = 0;
    // The first step after a reset returns the start entry.
    virtual void reset() = 0;

protected:
    ~IActionIterator() = default;
};

class GActionNodeIterator : public CmObject {
public:
    FOBJECT_TYPE(GActionNodeIterator, CmObject)

    enum Mode : int32 { kWholeTree = -2, kActivePath = -1 };

    GActionNodeIterator(GActionNode* start, int32 mode);
    GActionNodeIterator(const GActionNodeIterator& other);

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new GActionNodeIterator(*this); }

    // The interface part; no reference added.
    IActionIterator* getInterface() { return &face; }

    // One step: the entry returned, null when the walk is over.
    GActionNode* nextEntry();
    GAction* nextAction();
    bool isDone() const { return next == nullptr; }
    void reset();

private:
    class Face : public IActionIterator {
    public:
        explicit Face(GActionNodeIterator* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        GAction* nextAction() override { return owner->nextAction(); }
        bool isDone() override { return owner->isDone(); }
        void reset() override { owner->reset(); }
        GActionNodeIterator* owner;
    };

    Face face{this};
    std::deque<GActionNode*> pending;
    GActionNode* next = nullptr;
    GActionNode* start = nullptr;
    int32 mode = kActivePath;
};
