// `Plux::IBusDescriptor`: a device bus's set-up as a small, self-contained record: its speakers,
// one pin per speaker in speaker-bit order, and the device port each pin is connected to, with
// descriptors of the child busses. It carries a bus's configuration from one place to another
// without the bus itself (the device bus fills one from its state and applies one to itself).
//
// The mixer implements it (`Plux::BusDescriptor`, sequencer/mixer/engine/routing/pluxbusdescriptor.h); the
// graph knows only this interface. The class is registered by class id under both ids below,
// which are also the interface's ids: creating either answers a new, empty descriptor.
//
// Indices outside the pins or children answer 0, null or kInvalidArgument; nothing throws.
// Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

namespace Plux {

class IBusDescriptor : public FUnknown {
public:
    // {156C067F-110F-4CE2-9DE3-5952667FBB8B}
    static constexpr TUID iid = makeTUID(0x156C067F, 0x110F4CE2, 0x9DE35952, 0x667FBB8B);
    // {E934BAB8-BE4E-457C-9C0F-1910BF641ADC}: the second id, answered the same way.
    static constexpr TUID kSecondIid = makeTUID(0xE934BAB8, 0xBE4E457C, 0x9C0F1910, 0xBF641ADC);

    // Drops every pin (releasing its connection) and every child, then appends one unconnected
    // pin per set bit of the mask, from bit 0 upwards. kResultOk.
    virtual tresult setSpeakers(uint64 speakerMask) = 0;
    virtual int32 getPinCount() = 0;
    // The pin's single speaker bit; 0 outside the pins.
    virtual uint64 getPinSpeaker(int32 index) = 0;
    // Replaces the pin's connection, holding a reference on the new one (null clears it).
    // kInvalidArgument outside the pins.
    virtual tresult setPinConnection(int32 index, FUnknown* port) = 0;
    // No reference added; null outside the pins or for an unconnected pin.
    virtual FUnknown* getPinConnection(int32 index) = 0;
    // Drops every pin and every child. kResultOk.
    virtual tresult clearDescriptor() = 0;
    virtual int32 getChildCount() = 0;
    // No reference added; null outside the children or for a child of another kind.
    virtual IBusDescriptor* getChild(int32 index) = 0;

protected:
    ~IBusDescriptor() = default;
};

} // namespace Plux
