// `PluxOpChildBus`: a child bus of a `PluxOpBus` for a subset of the parent's speakers (a stereo
// pair inside a surround bus). It has no channel buffers of its own: each of its speakers writes
// into the parent's buffer of the same speaker, and its process adds its own sources there after
// the parent has written its sum. Made by `PluxOpBus::createChildBus`; its node parent is the
// bus it belongs to, which holds it. A child bus has no children of its own.
//
// Threads: as the bus (pluxopbus.h): set-up on the main thread, process on the block thread of
// the parent's unit, called by the parent's process.
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"

class PluxOpChildBus : public PluxOpBus {
public:
    CMOBJECT_CLASS(PluxOpChildBus, PluxOpBus)

    explicit PluxOpChildBus(const String& name = String(), int32 busType = kDefaultBus);
    PluxOpChildBus(const PluxOpChildBus& other) = default;

    CmObject* clone() const override { return new PluxOpChildBus(*this); }

    // Each speaker takes the parent bus's output buffer and flag of the same speaker; without a
    // parent bus (or for a speaker the parent lacks) the scratch buffer and flag 0. True.
    bool connectBuffers() override;
    // Adds the ready sources to the shared buffers, leaving the parent's sum. False, and nothing
    // touched, when no source contributed.
    bool process() override;

protected:
    // A child bus reads no children of its own from stored data.
    PluxOpBus* makeStoredChild() override { return nullptr; }
};
