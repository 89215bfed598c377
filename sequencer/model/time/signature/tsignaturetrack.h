// `TSignatureTrack`, the time-signature map interface, and `TBarInfo`, its answer to which bar
// holds a position. The project's signature track implements it, and so does the constant map of
// tconstantmaps.h; musical time domains reach bars through it. Positions are ticks (480 per
// quarter note, 1920 per whole note); bars and beats count from 0. Reference counted through
// `FUnknown`; a musical domain holds one reference on its map.
#pragma once

#include "sequencer/base/objects/fobject.h"

// The bar that contains a position (64-bit form).
struct TBarInfo {
    int64 barStart = 0;       // tick position of the bar's start
    int64 barEnd = 0;         // start of the next bar, never later than the start of the next signature
    int64 bar = 0;            // 0 is the first bar; negative before the musical origin
    int32 beat = 0;           // beat within the bar, in beats of 1920 / denominator ticks
    double tick = 0.0;        // ticks within the beat, with the fraction of the position
    int64 signatureStart = 0; // start position of the signature in force
    int64 signatureEnd = 0;   // start of the next signature, or the largest int64 when none follows
    int16 numerator = 0;
    int16 denominator = 0;
};

// The same fields with the positions and the bar in 32 bits.
struct TBarInfo32 {
    int32 barStart = 0;
    int32 barEnd = 0;
    int32 bar = 0;
    int32 beat = 0;
    double tick = 0.0;
    int32 signatureStart = 0;
    int32 signatureEnd = 0;
    int16 numerator = 0;
    int16 denominator = 0;
};

class TSignatureTrack : public FUnknown {
public:
    // {7D1F0C3A-52B4-4E8A-9C61-0F3B2A7E5D94}
    static constexpr TUID iid = makeTUID(0x7D1F0C3A, 0x52B44E8A, 0x9C610F3B, 0x2A7E5D94);
    // {563A1D42-6C14-4D83-A7DB-1CDB979367F5}: the class id that creates a stand-alone map (4/4
    // from bar 0) and answers its interface.
    static constexpr TUID classId = makeTUID(0x563A1D42, 0x6C144D83, 0xA7DB1CDB, 0x979367F5);

    // The 32-bit forms of the five operations that follow them.
    virtual bool getBarInfo32(double position, TBarInfo32& out) = 0;
    virtual double getBarPosition32(int32 bar, int32 beat, double ticks) = 0;
    virtual void setSignatureAt32(int32 position, int16 numerator, int16 denominator) = 0;
    virtual int64 snapToBar32(int32 position, int32 mode, int32 threshold) = 0;
    virtual bool hasPendingChanges32() = 0;

    // The bar that holds a tick position; false when the map cannot tell.
    virtual bool getBarInfo(double position, TBarInfo& out) = 0;
    // Tick position of a 0-based bar, a 0-based beat in it and a tick offset.
    virtual double getBarPosition(int64 bar, int32 beat, double ticks) = 0;
    // Sets the signature of the bar that holds the position.
    virtual void setSignatureAt(int64 position, int16 numerator, int16 denominator) = 0;
    // Mode 0 the nearest bar line, 1 the previous, 2 the following one beyond threshold ticks.
    virtual int64 snapToBar(int64 position, int32 mode, int32 threshold) = 0;
    // True while changes of the map wait to be delivered.
    virtual bool hasPendingChanges() = 0;
    // True when one signature holds everywhere; a map that cannot tell answers false.
    virtual bool isConstant() { return false; }

protected:
    ~TSignatureTrack() = default;
};
