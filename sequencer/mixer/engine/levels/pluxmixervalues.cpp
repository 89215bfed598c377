// The input gain, pan, meter and channel meter values.
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <cmath>

// Turns stored positions into gains, pan sides and texts and turns typed text back into positions,
// and keeps the meter levels of a channel. The gain and pan setters compute a position and hand it
// to setValueFloatEdited, and the gains are derived from it again on each request. Text calls let
// a converter answer first and use the built-in form only when it does not. Balance texts also
// depend on the mixer's pan law at that moment, so one position can show other levels after a law
// change.
CMOBJECT_REGISTER(PLUXInputGainValue, UFloatValue, 0)
CMOBJECT_REGISTER(PLUXPanValue, UFloatValue, 0)
CMOBJECT_REGISTER(PluxMeterFloatValue, UFloatValue, 0)
CMOBJECT_REGISTER(PluxChannelMeterValue, UValue, 0)

namespace {

// 20 / ln(10): ln(gain) x this is the level in dB.
constexpr double kLogToDecibels = 8.685889;

} // namespace

// ---------------------------------------------------------------------------------------------
// Input gain

PLUXInputGainValue::PLUXInputGainValue() : UFloatValue(0.f, kTop) {
    value = kMiddle;
    setFlag(kStepwise, true);
}

// Position 0 is a special case: the formula alone would give 1/256 there, not silence. At three
// quarters of the range the exponent is 0.5, so the gain is 16, about +24 dB.
float PLUXInputGainValue::getGain() const {
    if (value == 0.f || max == min) return 0.f;
    const double normalized = (double(value) - double(min)) / (double(max) - double(min));
    return static_cast<float>(std::pow(256.0, 2.0 * normalized - 1.0));
}

// The inverse of getGain: a gain of 16 gives (0.5 + 1) x 0.5 = 0.75 of the top. A gain of exactly
// 1/256 also lands on position 0 and so reads back as silence. The result is scaled by max alone,
// which relies on min being 0.
void PLUXInputGainValue::setGain(double gain) {
    if (std::isnan(gain)) return;
    const double normalized = gain < 1.0 / 256.0 ? 0.0 : (std::log(gain) / std::log(256.0) + 1.0) * 0.5;
    setValueFloatEdited(static_cast<float>(double(max) * normalized));
}

// Steps are equal in decibels and, on this curve, equal in position too: 1 dB is about 340 of
// 32767. A step down that passes 1/256 ends in silence, and a step down from silence stays there.
void PLUXInputGainValue::stepBy(double decibels) {
    const double gain = getGain();
    // From silence the steps start at the bottom of the range, 1/256.
    const double level = gain > 0.0 ? 20.0 * std::log10(gain) : 20.0 * std::log10(1.0 / 256.0);
    setGain(std::pow(10.0, (level + decibels) / 20.0));
}

namespace {

// The modifier is read at each step, so it can change during a run of steps. Without a main loop
// the step is 1 dB.
double inputGainStep() {
    IMainLoop* ui = IMainLoop::instance();
    return ui && (ui->getModifiers() & IMainLoop::kShift) ? 0.1 : 1.0;
}

} // namespace

void PLUXInputGainValue::decrement() {
    stepBy(-inputGainStep());
}

void PLUXInputGainValue::increment() {
    stepBy(inputGainStep());
}

// The silence test gets the raw position, not the gain, so in practice just position 0 shows "-oo"
// and the quietest audible gains still show their level.
void PLUXInputGainValue::toString(String& out) {
    if (textFromConverter(out)) return;
    PLUXFaderCurve::levelText(out, value, double(getGain()));
}

void PLUXInputGainValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    double gain = 0.0;
    if (PLUXFaderCurve::parseLevel(text, gain)) setGain(gain);
}

bool PLUXInputGainValue::getDefaultFloat(float& out) const {
    out = kMiddle;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pan

PLUXPanValue::PLUXPanValue() : UFloatValue(0.f, kTop) {
    value = kCentre;
}

bool PLUXPanValue::getDefaultFloat(float& out) const {
    out = kCentre;
    return true;
}

double PLUXPanValue::normalized() const {
    if (max == min) return 0.0;
    return (double(value) - double(min)) / (double(max) - double(min));
}

// For example, position 24575.25 is 0.75 of the range and gives 50, shown as "R50" in left/right
// mode. Positions that round to 0 percent read "C" in all modes.
void PLUXPanValue::getShortText(String& out) const {
    // Percent of one side, rounded half away from zero.
    const int32 d = int32(std::round((normalized() - 0.5) * 200.0));
    if (d == 0) {
        out = "C";
    } else if (panMode == kLeftRight) {
        if (d <= -100)
            out = "L";
        else if (d >= 100)
            out = "R";
        else if (d < 0)
            out.printf("L%d", -d);
        else
            out.printf("R%d", d);
    } else if (panMode == kFrontRear) {
        if (d < 0)
            out.printf("F %d", -d);
        else
            out.printf("R %d ", d);
    } else {
        if (d < 0)
            out.printf("T %d", -d);
        else
            out.printf("B %d ", d);
    }
}

// Each side runs from 0 at the far end through c at the centre to 1 at its own end, in two
// straight pieces that meet at c. With c = 0.7071 and e = 0.25, right is 0.354 and left 0.854,
// which toString shows as -9.0 and -1.4 dB.
void PLUXPanValue::getBalanceGains(double c, double& left, double& right) const {
    // A dead zone round the centre, and the two ends.
    double e = normalized();
    // These limits are raw positions, so they fit the 0 .. 32767 range and no other: the dead zone
    // is 16384 with 256 on either side.
    if (value >= 16128.f && value <= 16640.f)
        e = 0.5;
    else if (value < 256.f)
        e = 0.0;
    else if (value > 32256.f)
        e = 1.0;
    if (e < 0.5) {
        right = 2.0 * c * e;
        left = (c - 1.0) * 2.0 * e + 1.0;
    } else {
        right = (c - 1.0) * 2.0 * (1.0 - e) + 1.0;
        left = 2.0 * c * (1.0 - e);
    }
}

void PLUXPanValue::toString(String& out) {
    if (textFromConverter(out)) return;
    if (panMode != kBalance) {
        getShortText(out);
        return;
    }
    double left = 0.0;
    double right = 0.0;
    getBalanceGains(PLUXFaderCurve::getPanLawScale(), left, right);
    // A side at gain 0 has no finite logarithm, so its text is written out. This happens at the
    // two ends of the pan.
    if (left < 1e-5) {
        out.printf("-%s  %.1f", "oo", std::log(right) * kLogToDecibels);
    } else if (right < 1e-5) {
        out.printf("%.1f  -%s", std::log(left) * kLogToDecibels, "oo");
    } else {
        const double leftLevel = std::log(left) * kLogToDecibels;
        const double rightLevel = std::log(right) * kLogToDecibels;
        out.printf(leftLevel > -10.0 && rightLevel > -10.0 ? "%.1f  %.1f" : "%.1f %.1f", leftLevel,
                   rightLevel);
    }
}

void PLUXPanValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    fromString(text);
}

void PLUXPanValue::fromString(const char16* text) {
    String typed(text);
    const double range = double(max) - double(min);
    // "C" centres in every mode. (Read as 0 dB of the right side, a balance pan would go hard
    // right under every pan law but 0 dB.)
    if (typed.findNext(0, char16('C'), ConstString::kCaseInsensitive) >= 0) {
        setValueFloatEdited(static_cast<float>(double(min) + range / 2.0));
        return;
    }
    // Done before any position in the text is looked up, so that "L2,5" is scanned as 2.5.
    typed.replaceText(u",", u".", true);
    int32 sideAt = typed.findNext(0, char16('L'), ConstString::kCaseInsensitive);
    // A balance level is a signed number of decibels: a text that names the right side ("R -9")
    // keeps its sign for the level, where "-" would otherwise name the left side.
    const int32 rightAt = panMode == kBalance && sideAt < 0
                              ? typed.findNext(0, char16('R'), ConstString::kCaseInsensitive)
                              : -1;
    // The minus sign is tried last, so "L -9" keeps it as part of the level. In left/right mode
    // "-30" means 30 percent left: e is 0.35.
    if (sideAt < 0 && rightAt < 0) sideAt = typed.findNext(0, char16('-'));
    const bool left = sideAt >= 0;
    const int32 numberAt = left ? sideAt + 1 : (rightAt >= 0 ? rightAt + 1 : 0);
    double n = 100.0;
    // A side without a number counts as 100: full deflection in the percent modes, and in balance
    // mode a level above 0 dB, which also goes to that end.
    if (!typed.scanFloat(n, uint32(numberAt), true)) n = 100.0;
    if (std::isnan(n)) return;
    double e = 0.5;
    if (panMode != kBalance) {
        const double percent = n < 0.0 ? 0.0 : (n > 100.0 ? 100.0 : n);
        e = left ? (1.0 - percent / 100.0) / 2.0 : (1.0 + percent / 100.0) / 2.0;
    } else if (n > 0.0) {
        // No side can exceed gain 1, so a level above 0 dB goes fully to the named side. One below
        // -100 dB counts as silence there and goes to the opposite end.
        e = left ? 0.0 : 1.0;
    } else if (n < -100.0) {
        e = left ? 1.0 : 0.0;
    } else {
        // The side's gain back to a position with the same law as the text.
        const double c = PLUXFaderCurve::getPanLawScale();
        const double h = std::pow(10.0, n / 20.0);
        // Solves getBalanceGains for the position, choosing the piece by whether the gain lies
        // below or above the centre gain c. "R -9" with c = 0.7071 gives h = 0.355 and side =
        // 0.251. The formula is that of the right side, so the left one is mirrored below.
        double side = h <= c ? h / (2.0 * c) : (1.0 - h) / (2.0 * (c - 1.0)) + 1.0;
        if (!std::isfinite(side)) side = 1.0;
        e = left ? 1.0 - side : side;
    }
    setValueFloatEdited(static_cast<float>(double(min) + range * e));
}

// ---------------------------------------------------------------------------------------------
// Meter level

PluxMeterFloatValue::PluxMeterFloatValue(float min, float max) : UFloatValue(min, max) {
    setFlag(kNotListened, true);
}

void PluxMeterFloatValue::setValueFloat(float level) {
    UFloatValue::setValueFloat(level < kFloor ? 0.f : level);
}

// The level is its own gain here. The floor in setValueFloat equals the silence limit of
// levelText, so a level stored as 0 shows "-oo".
void PluxMeterFloatValue::toString(String& out) {
    if (textFromConverter(out)) return;
    PLUXFaderCurve::levelText(out, value, double(value));
}

// ---------------------------------------------------------------------------------------------
// Channel meters

PluxChannelMeterValue::PluxChannelMeterValue(const PluxChannelMeterValue& other) : UValue(other) {
    // The copy takes over the reference each clone comes with and releases it in its destructor.
    // The list part is not copied: its initialiser ties it to the new object.
    for (UValue* meter : other.meters) meters.push_back(static_cast<UValue*>(meter->clone()));
    for (UValue* meter : other.meterMaxima) meterMaxima.push_back(static_cast<UValue*>(meter->clone()));
}

PluxChannelMeterValue::~PluxChannelMeterValue() {
    for (UValue* meter : meters) meter->release();
    for (UValue* meter : meterMaxima) meter->release();
}

tresult PluxChannelMeterValue::queryInterface(const TUID& id, void** obj) {
    if (id == IPluxMeterList::iid) {
        // The list part forwards its counting to this object, so a holder of the list keeps the
        // whole value alive.
        addRef();
        *obj = static_cast<IPluxMeterList*>(&listPart);
        return kResultOk;
    }
    return UValue::queryInterface(id, obj);
}

void PluxChannelMeterValue::setChannelCount(int32 n) {
    if (n < 0) n = 0;
    if (n > kMaxChannels) n = kMaxChannels;
    bool changed = false;
    // Each list takes over the creation reference of a new meter. Existing entries stay, including
    // those put in by setSources, and both lists settle before the single change signal.
    auto resize = [&](std::vector<UValue*>& list, int32 tag) {
        while (int32(list.size()) < n) {
            auto* meter = new PluxMeterFloatValue(0.f, kMeterTop);
            meter->setTag(tag);
            list.push_back(meter);
            changed = true;
        }
        while (int32(list.size()) > n) {
            list.back()->release();
            list.pop_back();
            changed = true;
        }
    };
    resize(meters, PLUXChannel::kIdAllMeter);
    resize(meterMaxima, PLUXChannel::kIdAllMeterMax);
    if (changed) notifyChanged(kChanged);
}

// The new entry is referenced before the old one is released, so putting an entry back into its
// own place cannot destroy it.
void PluxChannelMeterValue::put(std::vector<UValue*>& list, int32 index, UValue* entry) {
    entry->addRef();
    if (index < int32(list.size())) {
        list[size_t(index)]->release();
        list[size_t(index)] = entry;
    } else {
        list.push_back(entry);
    }
}

// An index past the end appends rather than leaving a gap: index 5 in a list of two becomes entry
// 2. Both values are checked first, so the two lists grow together. No change is signalled here.
void PluxChannelMeterValue::setSources(int32 index, UValue* meter, UValue* meterMax) {
    if (index < 0 || !meter || !meterMax) return;
    put(meters, index, meter);
    put(meterMaxima, index, meterMax);
}

UValue* PluxChannelMeterValue::getMeter(int32 index) const {
    return index >= 0 && index < int32(meters.size()) ? meters[size_t(index)] : nullptr;
}

UValue* PluxChannelMeterValue::getMeterMax(int32 index) const {
    return index >= 0 && index < int32(meterMaxima.size()) ? meterMaxima[size_t(index)] : nullptr;
}

IValuePlug* PluxChannelMeterValue::ListPart::meterAt(int32 index) {
    return UValue::getPlugInterface(owner->getMeter(index));
}

IValuePlug* PluxChannelMeterValue::ListPart::meterMaxAt(int32 index) {
    return UValue::getPlugInterface(owner->getMeterMax(index));
}
