// A fader-curve service for tests that need real fader and send levels: the level setters find
// it by class id while a test has installed one (the editors' taper is not linked into them).
// A test derives the curve it wants from FaderTaperStandIn, registers `create` once by class id
// (`MetaClass byId(nullptr, &FaderTaperStandIn::create, &IFaderTaper::iid, nullptr);`) and
// installs its curve for its duration.
#pragma once

#include "sequencer/audio/graph/channels/ifadertaper.h"
#include "sequencer/base/objects/metaclass.h"

#include <atomic>

class FaderTaperStandIn : public IFaderTaper {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IFaderTaper::iid || iid == FUnknown::iid) {
            *obj = static_cast<IFaderTaper*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Static objects of the test: never counted.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    // The stand-in the class-id lookup answers from now on (null: none).
    static void install(IFaderTaper* taper) { installed().store(taper); }
    // The creator the class-id registration calls.
    static FUnknown* create() { return installed().load(); }

private:
    static std::atomic<IFaderTaper*>& installed() {
        static std::atomic<IFaderTaper*> taper{nullptr};
        return taper;
    }
};
