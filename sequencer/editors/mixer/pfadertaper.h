// `PFaderTaper`: the fader taper service, the one mapping between a linear gain and a fader
// position that volume faders, their value texts and fader-shaped meter scales share (the
// mixer's level values and the engine's click reach it by class id).
//
// One process-wide instance, made on first use and released with the singletons at exit. It is
// registered by class id only ({237CD8A3-D422-43E4-8418-7A034660FF4E}, also the id of
// `IFaderTaper`): creating that class answers the instance's interface with a reference added.
//
// Positions are raw fader values 0 .. 32767, handed out normalised (raw / 32767). Taper 1 reaches
// a gain of 4 (+12.04 dB) at the top, every other taper code selects taper 0, which reaches 2
// (+6.02 dB). Without clamping, gains above the top give positions above 1.
//
// It also holds the table of the small level bars of the track controls: 1000 bar positions
// (0 .. 1) over the amplitudes 0 .. the bar maximum (the float square root of 2, the top level of
// the channels' meters), linear up to about -30 dB and logarithmic above.
//
// The taper operations and the bar reading change nothing: any thread may call them. Only
// setBarMaximum changes the table, on the main thread while no bar is being read.
#pragma once

#include "sequencer/audio/graph/channels/ifadertaper.h"

class PFaderTaper : public IFaderTaper, public FObject {
public:
    FOBJECT_TYPE(PFaderTaper, FObject)

    // The process-wide instance (no reference added); null once the singletons are released.
    static PFaderTaper* instance();

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    double gainToFaderPosition(double gain, int32 taper, bool clamp) override;
    double faderPositionToGain(double position, int32 taper) override;
    // 24517 for taper 1, 25856 for taper 0.
    double getUnityValue(int32 taper) override;
    // "-oo" below a gain of 1e-6, else the level in dB with two decimals (one with precision 1 or
    // below a gain of 0.01). text must hold kTextCapacity units.
    void formatPosition(double position, char16* text, int32 precision, int32 taper) override;
    // "-" is position 0; else a number of dB (a comma counts as a decimal point, characters
    // before the number are skipped); levels below -120 dB give 0; no number reads as 0 dB.
    double parsePosition(const char16* text, int32 taper) override;

    // The raw fader value of a gain and the gain of a raw value.
    static double gainToRaw(double gain, int32 taper, bool clamp);
    static double rawToGain(double raw, int32 taper);

    // Entries of the bar table.
    static constexpr int32 kBarEntries = 1000;
    // The bar maximum it starts with: the float square root of 2.
    static constexpr double kDefaultBarMaximum = 1.4142135381698608;

    // The bar position (0 .. 1) of an amplitude: the table entry of the amplitude, clamped to the
    // bar minimum and maximum (no interpolation between entries).
    double getBarPosition(double amplitude) const;
    double getBarMinimum() const { return barMinimum; }
    double getBarMaximum() const { return barMaximum; }
    // A new top amplitude (above 0; anything else, NaN included, is ignored); the table is built
    // anew.
    void setBarMaximum(double maximum);

private:
    PFaderTaper();
    void buildBarTable();

    double barMinimum = 0.0;
    double barMaximum = kDefaultBarMaximum;
    double barScale = 0.0;
    double barTable[kBarEntries];
};
