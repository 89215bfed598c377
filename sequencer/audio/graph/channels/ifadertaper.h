// `IFaderTaper`: the program's volume fader curve, the one mapping between a linear gain and a
// fader position that faders, their value texts and the fader-shaped meter scales share.
//
// The mixer windows' area implements it as a process-wide service, registered by class id only:
// creating that class through the class factory answers the one instance with a reference
// added, and the interface id equals the class id. The engine reaches it that way (the click's
// level setters), so this area needs nothing of the area above it but this declaration.
//
// Positions are normalised (raw fader values 0 to 32767 divided by 32767). Taper 1 reaches a
// gain of 4 (+12 dB) at the top; every other taper code selects taper 0, which reaches 2 (+6 dB).
// Any thread may call it; the service keeps no state that the calls change.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IFaderTaper : public FUnknown {
public:
    // {237CD8A3-D422-43E4-8418-7A034660FF4E}, the class id of the service as well.
    static constexpr TUID iid = makeTUID(0x237CD8A3, 0xD42243E4, 0x84187A03, 0x4660FF4E);

    // The raw unity values of the two tapers.
    static constexpr double kUnityRaw6dB = 25856.0;
    static constexpr double kUnityRaw12dB = 24517.0;
    // Room a caller gives formatPosition, terminator included.
    static constexpr int32 kTextCapacity = 32;

    // The position of a gain; with clamp, gains above the top give position 1.
    virtual double gainToFaderPosition(double gain, int32 taper, bool clamp) = 0;
    virtual double faderPositionToGain(double position, int32 taper) = 0;
    // The raw unity value (24517 or 25856), not normalised.
    virtual double getUnityValue(int32 taper) = 0;
    // Writes the decibel text of the position's gain into text (zero-terminated).
    virtual void formatPosition(double position, char16* text, int32 precision, int32 taper) = 0;
    // The position of a decibel text.
    virtual double parsePosition(const char16* text, int32 taper) = 0;

protected:
    ~IFaderTaper() = default;
};

// The taper service, found by its class id and held (one reference) for the life of the holder;
// empty when no service is registered. Every user of the curve reaches the service this way.
class FaderTaperRef {
public:
    FaderTaperRef();
    ~FaderTaperRef();
    FaderTaperRef(const FaderTaperRef&) = delete;
    FaderTaperRef& operator=(const FaderTaperRef&) = delete;

    IFaderTaper* operator->() const { return taper; }
    explicit operator bool() const { return taper != nullptr; }

private:
    IFaderTaper* taper = nullptr;
};
