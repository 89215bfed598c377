// `PluxCtrlEQ`: the built-in channel EQ. It publishes its switch "On" (tag 4098), "bypass"
// (4102) and four bands, each with "band%d:on", "band%d:freq" (Hz), "band%d:q" and "band%d:gain"
// (dB), band n (from 1) at tags 4201 + 4 (n - 1) onwards in that order. Its view controller
// answers the EQ views ("ChannelEQDisplay", "eqPresetOptionMenu", "InspectorEqDisplay",
// "MixerPanelEqDisplay") once they exist; until then it makes none. Without an effect operator
// the chain passes audio unchanged.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/processors/pluxctrlprocessor.h"

class UFloatValue;

class PluxCtrlEQ : public PluxCtrlProcessor {
public:
    CMOBJECT_CLASS(PluxCtrlEQ, PluxCtrlProcessor)

    static constexpr int32 kBandCount = 4;
    enum Tag : int32 { kTagOn = 4098, kTagBypass = 4102, kTagFirstBand = 4201 };
    // Offsets of a band's parameters from its first tag.
    enum BandParameter : int32 { kBandOn = 0, kBandFreq = 1, kBandQ = 2, kBandGain = 3, kBandParameters = 4 };

    PluxCtrlEQ();
    // Parameters; no operator.
    PluxCtrlEQ(const PluxCtrlEQ& other);
    ~PluxCtrlEQ() override;

    CmObject* clone() const override { return new PluxCtrlEQ(*this); }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // Every band off and flat at its default frequency; not bypassed.
    void reset() override;

    static int32 bandTag(int32 band, BandParameter parameter) {
        return kTagFirstBand + band * kBandParameters + parameter;
    }

private:
    struct Band {
        UValue* on;
        UFloatValue* freq;
        UFloatValue* q;
        UFloatValue* gain;
    };

    // The value of parameter P of band B, for the parameter table.
    template <int32 B, int32 P> static UValue* bandValue(PDeviceNode& node);
    void makeBands();

    UValue* on;
    UValue* bypass;
    Band bands[kBandCount];
};
