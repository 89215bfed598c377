// `PChannelMeterView`: a channel's level meter. It shows its value (the float is the channel's
// linear peak amplitude) on the digital meter scale, lit from the bottom up to the level's
// position, each row in the colour the installed meter colour model (`CBreakPointSet`) gives
// that row. Every change of the value redraws it.
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class PChannelMeterView : public UControl {
public:
    CMOBJECT_CLASS(PChannelMeterView, UControl)

    // Shares meter (null: a value of its own, silent).
    PChannelMeterView(const URect& frame, UValue* meter);

    CmObject* clone() const override { return new PChannelMeterView(*this); }

    // The level's position along the meter, 0 (bottom, silence) .. 1 (top, 0 dBFS and above).
    double getMeterPosition() const;
    // The number of client rows lit from the bottom for the current level.
    int32 getLitRows() const;
    // The colour (0xAARRGGBB) of a client row, from the installed model.
    uint32 getRowColour(int32 row) const;

    bool draw(const URect& update) override;

    // The colour of the unlit part.
    static constexpr uint32 kBackgroundColour = 0xFF202020u;
};
