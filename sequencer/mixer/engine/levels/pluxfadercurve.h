// `PLUXFaderCurve`: the mixer's fader curve and the mixer settings its level values read at each
// conversion.
//
// The curve itself is the program's fader taper service (`IFaderTaper`), which the mixer windows'
// area registers by class id; the mixer reaches it only through that id. Without the service a
// position reads as silence and a gain as position 0.
//
// The settings are the mixer's fader range (the top gain of a volume fader: 4.0, the start value,
// selects the +12 dB law, any other range the +6 dB law) and its pan-law code (start value 1),
// with the two gains the code selects. The mixer device sets them; every value that converts a
// position asks for them at the time of the conversion.
//
// Main thread only, as the values are.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;

class PLUXFaderCurve {
public:
    // The laws (taper codes) of the curve.
    static constexpr int32 kLaw6dB = 0;
    static constexpr int32 kLaw12dB = 1;
    static constexpr double kDefaultFaderRange = 4.0;
    static constexpr int32 kDefaultPanLaw = 1;

    // The gain of a normalised position (0 .. 1) in a law.
    static double positionToGain(double position, int32 law);
    // The normalised position of a gain; with clamp, gains above the top give 1.
    static double gainToPosition(double gain, int32 law, bool clamp);
    // The raw unity position: 25856 (+6 dB law) or 24517 (+12 dB law).
    static double unityPosition(int32 law);
    // The decibel text of a position's gain ("-oo" below 1e-6; one decimal with precision 1 or
    // below a gain of 0.01, else two).
    static void gainText(String& out, double position, int32 precision, int32 law);
    // The normalised position of a decibel text; false (position unchanged) for the text "-".
    static bool parseDecibels(const char16* text, int32 law, double& position);

    // Values below this show a level of minus infinity.
    static constexpr float kSilentLevel = 5e-5f;
    // The level text of a value: "-oo" when the value lies below kSilentLevel, else the level of
    // its gain in dB with one decimal.
    static void levelText(String& out, float value, double gain);
    // The gain of the number of decibels at the start of a text; false (gain unchanged) for no
    // number or NaN.
    static bool parseLevel(const char16* text, double& gain);

    // The mixer's fader range; a range that is no finite number above 0 is ignored.
    static double getFaderRange();
    static void setFaderRange(double range);
    // The law in force: +12 dB when the fader range is 4, else +6 dB.
    static int32 getFaderLaw();

    // The mixer's pan-law code and the gains it selects: 1 -3 dB, 2 0 dB, 3 -4.5 dB, 4 -3 dB
    // (scale 0 dB), any other -6 dB. The gain serves channel-count conversions, the scale the
    // channels' volume and pan values.
    static int32 getPanLaw();
    static void setPanLaw(int32 code);
    static float getPanLawGain();
    static float getPanLawScale();
};
