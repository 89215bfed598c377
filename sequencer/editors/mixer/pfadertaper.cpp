// The fader taper service: the two tapers, the value text and its parsing, and the bar table.
#include "sequencer/editors/mixer/pfadertaper.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textformat.h"

#include <cmath>
#include <mutex>

namespace {

constexpr double kTop = 32767.0;
// dB per raw step of taper 1's upper part: the top 21954 steps run linearly in dB from -20 dB at
// raw 10813 to +12.04 dB at the top.
const double kStep1 = (20.0 * std::log10(4.0) + 20.0) / 21954.0;

FObject* theTaper = nullptr;

FUnknown* createTaper() {
    PFaderTaper* taper = PFaderTaper::instance();
    if (!taper) return nullptr;
    taper->addRef();
    return static_cast<IFaderTaper*>(taper);
}

MetaClass taperById(nullptr, &createTaper, &IFaderTaper::iid, nullptr);

} // namespace

PFaderTaper::PFaderTaper() {
    buildBarTable();
}

void PFaderTaper::buildBarTable() {
    barScale = (kBarEntries - 1) / barMaximum;
    // The entries up to the amplitude 0.0316 (-30 dB) rise linearly to 1/6, the rest follow the
    // level logarithmically and reach 1 at the maximum.
    int32 linearCount = int32(0.03162277117371559 / barMaximum * kBarEntries + 0.5);
    // A maximum this small leaves no linear stretch; one entry keeps the logarithm finite.
    if (linearCount < 1) linearCount = 1;
    if (linearCount > kBarEntries - 1) linearCount = kBarEntries - 1;
    const double logScale = -0.8333333134651184 / std::log10(double(linearCount) / (kBarEntries - 1));
    for (int32 i = 0; i < kBarEntries; i++) {
        if (i < linearCount)
            barTable[i] = float(float(i) * 0.16666667f / float(linearCount));
        else
            barTable[i] = std::log10(double(i) / (kBarEntries - 1)) * logScale + 1.0;
    }
}

void PFaderTaper::setBarMaximum(double maximum) {
    if (!(maximum > 0.0) || !std::isfinite(maximum) || maximum == barMaximum) return;
    barMaximum = maximum;
    buildBarTable();
}

double PFaderTaper::getBarPosition(double amplitude) const {
    // NaN counts as silence.
    if (!(amplitude > barMinimum)) amplitude = barMinimum;
    // The maximum times the scale comes out a hair below the last index; the maximum and above
    // read the last entry, the top of the bar.
    if (amplitude >= barMaximum) return barTable[kBarEntries - 1];
    int32 index = int32(amplitude * barScale);
    if (index > kBarEntries - 1) index = kBarEntries - 1;
    if (index < 0) index = 0;
    return barTable[index];
}

PFaderTaper* PFaderTaper::instance() {
    static std::once_flag made;
    std::call_once(made, [] {
        if (singletonsDestroyed()) return;
        theTaper = new PFaderTaper;
        addSingleton(&theTaper);
    });
    return static_cast<PFaderTaper*>(theTaper);
}

tresult PFaderTaper::queryInterface(const TUID& iid, void** obj) {
    if (obj && iid == IFaderTaper::iid) {
        addRef();
        *obj = static_cast<IFaderTaper*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

double PFaderTaper::rawToGain(double r, int32 taper) {
    if (taper == 1) {
        if (r <= 328.0) return r * 9.611786201118542e-8;
        if (r < 10813.0) return std::pow(10.0, -10813.0 / (r * 0.802185234643266 + 2138.971057802365));
        // The unity position is unity gain, as gainToRaw maps gain 1 onto it: the curve's line
        // through the top passes a hair above 1 there, which would colour every fader at 0 dB.
        if (std::fabs(r - kUnityRaw12dB) < 0.001) return 1.0;
        return std::pow(10.0, (20.0 * std::log10(4.0) - kStep1 * kTop + kStep1 * r) * 0.05);
    }
    if (r < 18688.0) return r * r * 1.43167471e-9;
    if (std::fabs(r - kUnityRaw6dB) < 0.001) return 1.0;
    if (r < kUnityRaw6dB) return r * 6.975446428e-5 - 0.80357142857;
    if (r == kTop) return 2.0;
    return r * 0.00014469686 - 2.74128201418;
}

double PFaderTaper::gainToRaw(double g, int32 taper, bool clamp) {
    // A negative gain has no position of its own, nor has one that is no number: both count as
    // silence (a NaN would otherwise fall through every stretch to the top).
    if (!(g >= 0.0)) g = 0.0;
    if (taper == 1) {
        if (g < 3.162277660168e-5) return g * 10372270.725353528;
        if (g < 0.1) return (-10813.0 / std::log10(g) - 2138.971057802365) / 0.802185234643266;
        if (g == 1.0) return kUnityRaw12dB;
        if (g <= 4.0 || !clamp)
            return (20.0 * std::log10(g) - (20.0 * std::log10(4.0) - kStep1 * kTop)) / kStep1;
        return kTop;
    }
    if (g < 0.5) return std::sqrt(g * 698482688.0);
    if (g < 1.0) return (g + 0.80357142857) * 14336.0;
    if (g <= 2.0 || !clamp) return (g + 2.74128201418) * 6911.0 + 1e-7;
    return kTop;
}

double PFaderTaper::gainToFaderPosition(double gain, int32 taper, bool clamp) {
    return gainToRaw(gain, taper, clamp) / kTop;
}

double PFaderTaper::faderPositionToGain(double position, int32 taper) {
    return rawToGain(position * kTop, taper);
}

double PFaderTaper::getUnityValue(int32 taper) {
    return taper == 1 ? kUnityRaw12dB : kUnityRaw6dB;
}

void PFaderTaper::formatPosition(double position, char16* text, int32 precision, int32 taper) {
    if (!text) return;
    const double gain = faderPositionToGain(position, taper);
    if (gain < 1e-6) {
        printText16(text, kTextCapacity, u"-oo");
    } else {
        const double level = 20.0 * std::log10(gain);
        printText16(text, kTextCapacity, precision == 1 || gain < 0.01 ? u"%.1f" : u"%.2f", level);
    }
}

double PFaderTaper::parsePosition(const char16* text, int32 taper) {
    const ConstString string(text);
    if (string == "-") return 0.0;
    double decibels = 0.0;
    // "nan" scans as a number; it reads as no number at all.
    if (!string.scanFloat(decibels, 0, true) || std::isnan(decibels)) decibels = 0.0;
    if (decibels < -120.0) return 0.0;
    return gainToFaderPosition(std::pow(10.0, decibels / 20.0), taper, true);
}
