// The mixer's fader curve over the taper service, and the mixer settings it is read with.
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"

#include "sequencer/audio/graph/channels/ifadertaper.h"
#include "sequencer/base/strings/fstring.h"

#include <atomic>
#include <cmath>

namespace {

// Converts between fader positions, gains and decibel texts, and holds two program-wide settings
// that choose the curve and the pan gains. Curve conversions ask for the taper on each call and
// answer 0 without it, while level texts are plain logarithms that need no service. Values keep a
// position, not a gain, so changing a setting alters the gain a position stands for without moving
// the position.
double faderRange = PLUXFaderCurve::kDefaultFaderRange;
// Set on the main thread, read by the busses on the audio thread.
std::atomic<int32> panLaw{PLUXFaderCurve::kDefaultPanLaw};

} // namespace

double PLUXFaderCurve::positionToGain(double position, int32 law) {
    FaderTaperRef taper;
    if (!taper || std::isnan(position)) return 0.0;
    return taper->faderPositionToGain(position, law);
}

double PLUXFaderCurve::gainToPosition(double gain, int32 law, bool clamp) {
    FaderTaperRef taper;
    if (!taper || std::isnan(gain)) return 0.0;
    return taper->gainToFaderPosition(gain, law, clamp);
}

// The answer is on the raw scale up to 32767, unlike the normalised positions of the conversions
// above, so a caller divides by the raw top first.
double PLUXFaderCurve::unityPosition(int32 law) {
    return law == kLaw12dB ? IFaderTaper::kUnityRaw12dB : IFaderTaper::kUnityRaw6dB;
}

// Without the taper the text comes out empty, because the buffer starts zeroed.
void PLUXFaderCurve::gainText(String& out, double position, int32 precision, int32 law) {
    FaderTaperRef taper;
    char16 text[IFaderTaper::kTextCapacity] = {0};
    if (taper) taper->formatPosition(position, text, precision, law);
    out = text;
}

bool PLUXFaderCurve::parseDecibels(const char16* text, int32 law, double& position) {
    if (ConstString(text) == "-") return false;
    FaderTaperRef taper;
    if (!taper) return false;
    const double parsed = taper->parsePosition(text, law);
    if (std::isnan(parsed)) return false;
    position = parsed;
    return true;
}

// Silence is judged by value but the level is taken from gain, since a fader passes its raw
// position as value. A gain of 0.5 reads "-6.0".
void PLUXFaderCurve::levelText(String& out, float value, double gain) {
    if (value < kSilentLevel) {
        out = "-oo";
        return;
    }
    out.printf("%.1f", 20.0 * std::log10(gain));
}

bool PLUXFaderCurve::parseLevel(const char16* text, double& gain) {
    double decibels = 0.0;
    if (!ConstString(text).scanFloat(decibels) || std::isnan(decibels)) return false;
    // ln(10) / 20: e ^ (dB x this) is the gain of a level.
    gain = std::exp(decibels * 0.115129255);
    return true;
}

double PLUXFaderCurve::getFaderRange() {
    return faderRange;
}

void PLUXFaderCurve::setFaderRange(double range) {
    if (!std::isfinite(range) || range <= 0.0) return;
    faderRange = range;
}

// The comparison is exact: a range of 3.99 already selects the +6 dB law.
int32 PLUXFaderCurve::getFaderLaw() {
    return faderRange == 4.0 ? kLaw12dB : kLaw6dB;
}

int32 PLUXFaderCurve::getPanLaw() {
    return panLaw.load(std::memory_order_relaxed);
}

// Relaxed order is enough, as the code stands alone and publishes no other data.
void PLUXFaderCurve::setPanLaw(int32 code) {
    panLaw.store(code, std::memory_order_relaxed);
}

namespace {

float panLawGainOf(int32 law) {
    switch (law) {
    case 1:
    case 4:
        return 0.70710677f;
    case 2:
        return 1.0f;
    case 3:
        return 0.59460354f;
    default:
        return 0.5f;
    }
}

} // namespace

float PLUXFaderCurve::getPanLawGain() {
    return panLawGainOf(panLaw.load(std::memory_order_relaxed));
}

float PLUXFaderCurve::getPanLawScale() {
    // One read: a law set meanwhile never mixes two laws' answers.
    const int32 law = panLaw.load(std::memory_order_relaxed);
    return law == 4 ? 1.0f : panLawGainOf(law);
}
