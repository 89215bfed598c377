// `ITempoEvent`, the interface through which the tempo track, editors and the tempo commands read
// and change one tempo event without knowing its class (queried from the event by its id).
//
// The setters take the editing context and a command target. Without a target, or with one that
// only executes (mode 2), the change is made at once and 0 is answered. Otherwise the context must
// be an `MContext` (else kInvalidArgument, nothing changed): a tempo or tempo-type command for the
// event in the context's data node is handed to the target's submit, and 0 is answered. Main
// thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class MCommandTarget;

class ITempoEvent : public FUnknown {
public:
    // {744BA1A4-81F4-4B37-B070-2929FB512527}
    static constexpr TUID iid = makeTUID(0x744BA1A4, 0x81F44B37, 0xB0702929, 0xFB512527);

    // Quarter notes per minute: 60 / seconds per quarter.
    virtual float getTempo() = 0;
    // Stores 60 / max (bpm, 1) seconds per quarter.
    virtual tresult setTempo(FUnknown* context, float bpm, MCommandTarget* target) = 0;
    // 0 the tempo jumps at the event, 1 it ramps towards it from the previous event.
    virtual int32 getTempoType() = 0;
    virtual tresult setTempoType(FUnknown* context, int32 type, MCommandTarget* target) = 0;

protected:
    ~ITempoEvent() = default;
};
