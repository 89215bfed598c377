// `UWindowRedrawMeasure`: a component that measures how long a window takes to redraw itself
// completely. Components make it by its class id, which is also the id of its one interface; the
// measurement makes the window the only one that may be invalidated, suspends the idle step,
// invalidates the window and times one pass of the pending events.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IWindowRedrawMeasure : public FUnknown {
public:
    // {F533BD79-9994-4482-B338-0439E5721379}
    static constexpr TUID iid = makeTUID(0xF533BD79, 0x99944482, 0xB3380439, 0xE5721379);

    // Nanoseconds the window took to redraw; -1 when the argument is no open window.
    virtual int64 measure(FUnknown* window) = 0;

protected:
    ~IWindowRedrawMeasure() = default;
};

class UWindowRedrawMeasure : public FObject {
public:
    FOBJECT_TYPE(UWindowRedrawMeasure, FObject)

    static constexpr TUID classId = IWindowRedrawMeasure::iid;

    UWindowRedrawMeasure() = default;
    UWindowRedrawMeasure(const UWindowRedrawMeasure&) = delete;
    UWindowRedrawMeasure& operator=(const UWindowRedrawMeasure&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    int64 measure(FUnknown* window);
    IWindowRedrawMeasure* getInterface() { return &part; }

private:
    class Part : public IWindowRedrawMeasure {
    public:
        explicit Part(UWindowRedrawMeasure* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int64 measure(FUnknown* window) override { return owner->measure(window); }

    private:
        UWindowRedrawMeasure* owner;
    };

    Part part{this};
};
