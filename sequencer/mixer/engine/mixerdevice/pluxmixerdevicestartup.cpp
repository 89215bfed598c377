// The mixer device's start-up procedure and its preferences, the recording delay-compensation
// limit, the pan-law gains and the editor windows it offers.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdevicesettings.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/halyx/halyxenginesuspension.h"
#include "sequencer/mixer/slots/editionlimit.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/edition/editionstore.h"

#include <cmath>

namespace {

// The process-wide flags of two preferences.
bool overloadWarningsFlag = false;
// Starts true to match the default of 1 that registerPreferences stores. Where hasInstruments() is
// false no preference is bound to it, so it stays true until setSynthsUseAllReadWrite changes it.
bool synthsUseAllReadWriteFlag = true;

// Null until setEditorWindowMaker is called; createView tests it before the call.
PLUXMixerDevice::EditorWindowMaker editorWindowMaker = nullptr;

const GCommandRow kAudioCommands[] = {
    {"Audio", PLUXMixerDevice::kConstrainCommand, 0, 0, 0, nullptr, nullptr},
};

// These texts are filled during static initialisation, so WideLiteralCache::instance() has to work
// before main runs. The translation is looked up later, when registerPreferences calls
// FTranslatedString::get.
FTranslatedString kPrefSynths = {
    WideLiteralCache::instance()->wideString("Instruments use Automation Read All and Write All"), nullptr};
FTranslatedString kPrefMutePreSend = {WideLiteralCache::instance()->wideString("Mute Pre-Send when Mute"),
                                      nullptr};
FTranslatedString kPrefMuteGroup = {
    WideLiteralCache::instance()->wideString("Group Channels: Mute Sources as well"), nullptr};
FTranslatedString kPrefDelay = {
    WideLiteralCache::instance()->wideString("Delay Compensation Threshold (for Recording)"), nullptr};
FTranslatedString kPrefOverload = {WideLiteralCache::instance()->wideString("Warn on Processing Overloads"),
                                   nullptr};
// The sort key that puts the warnings last on the page.
constexpr const char8* kWarningsSortKey = "Warnings";

// Decides both whether the synth preference is registered and whether createView offers the
// instrument window, so the two appear together.
bool hasInstruments() {
    return editionLevel(EditionKey::kNumSynthFx, 0.f) > 0.f;
}

// The solo manager's switch as a preference value.
void muteGroupSourcesCallback(UValue* value, bool apply) {
    // With apply set, the preference's value goes to the solo manager; otherwise the manager's
    // state is read back into the value. preferenceCallback follows the same convention.
    if (apply)
        PSoloManager::setMuteGroupSources(value->getValue() != 0);
    else
        value->setValue(PSoloManager::getMuteGroupSources() ? 1 : 0);
}

// A setting the file does not hold yet starts at defaultValue.
void addPreference(GPreferenceManager& manager, GPreferenceValue* preference, const char8* key,
                   int32 defaultValue, const char8* sortKey = nullptr) {
    // Only a missing key is written, so a stored choice survives every start. Without a pool or
    // group the default is skipped, but the preference is still registered.
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (FDefaults* group = pool->getDefaults(PLUXMixerDevice::kPreferenceSection, 0, true);
            group && !group->contains(key))
            group->setInt(key, int64(defaultValue));
    preference->setSettingsKey(PLUXMixerDevice::kPreferenceSection, key);
    manager.addPreference(preference, GPreferencePath(kPluxPage), sortKey ? sortKey : key);
}

// Runs after the mixer is created in startUp, because preferenceCallback does nothing while
// instance() is null.
void registerPreferences() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return;
    if (hasInstruments()) {
        auto* synths = new GPrefBoolValue(FTranslatedString::get(kPrefSynths), &synthsUseAllReadWriteFlag);
        addPreference(*manager, synths, PLUXMixerDevice::kSynthsUseAllReadWriteKey, 1);
    }
    addPreference(*manager,
                  new GPreferenceValue(GPreferenceValue::kCheckBox, FTranslatedString::get(kPrefMutePreSend),
                                       &PLUXMixerDevice::preferenceCallback,
                                       PLUXMixerDevice::kPrefMutePreSend, new UValue),
                  PLUXMixerDevice::kMutePreSendKey, 1);
    // Tag 0 and no value object are enough here: muteGroupSourcesCallback serves this one
    // preference and doesn't look at the tag.
    addPreference(*manager,
                  new GPreferenceValue(GPreferenceValue::kCheckBox, FTranslatedString::get(kPrefMuteGroup),
                                       &muteGroupSourcesCallback, 0, nullptr),
                  PLUXMixerDevice::kMuteGroupSourcesKey, 1);
    // Edited in whole milliseconds, while the mixer keeps seconds; preferenceCallback converts.
    // The upper end is the constant clampThreshold uses, so a value entered here is not cut later.
    auto* delay =
        new GPreferenceValue(GPreferenceValue::kValueBox, FTranslatedString::get(kPrefDelay),
                             &PLUXMixerDevice::preferenceCallback, PLUXMixerDevice::kPrefDelayThreshold,
                             new UIntValue(0, static_cast<int32>(PLUXMixerDevice::kMaxDelayThresholdMs)));
    delay->setUnit(u"ms");
    addPreference(*manager, delay, PLUXMixerDevice::kDelayThresholdKey,
                  PLUXMixerDevice::kDefaultDelayThresholdMs);
    // Bound straight to the flag without a callback, so the preference and setOverloadWarnings
    // work on the same variable.
    auto* overload = new GPrefBoolValue(FTranslatedString::get(kPrefOverload), &overloadWarningsFlag);
    addPreference(*manager, overload, PLUXMixerDevice::kOverloadWarningsKey, 0, kWarningsSortKey);
}

void registerCommands() {
    GCommandManager* commands = GCommandManager::instance();
    if (!commands) return;
    commands->registerCommands(kAudioCommands,
                               static_cast<int32>(sizeof kAudioCommands / sizeof kAudioCommands[0]));
    if (!EditionStore::isEditionValueOff(EditionKey::kUseControlRoom))
        commands->registerCommand("Mixer", "Views: Studio Sends");
    // The comparison is strict: a level of 1 registers neither window command, a level of 2
    // registers both.
    if (editionLevel(EditionKey::kSupportedMixerWindows, 0.f) > 1.f) {
        commands->registerCommand("Mixer", "Windows: Next Mixer");
        commands->registerCommand("Mixer", "Windows: Close All");
    }
}

// A threshold in seconds within 0 .. 0.5 s; NaN gives 0.
double clampThreshold(double seconds) {
    // The negated test is deliberate: each ordered comparison with NaN is false, so "seconds <=
    // 0.0" would let NaN through. Traced: -1 gives 0, 0.2 stays 0.2, and 0.75 is cut to 0.5.
    if (!(seconds > 0.0)) return 0.0;
    const double top = PLUXMixerDevice::kMaxDelayThresholdMs / 1000.0;
    return seconds > top ? top : seconds;
}

} // namespace

bool PLUXMixerDevice::startUp() {
    // A repeated call ends here while a mixer exists; otherwise commands and preferences would be
    // registered a second time.
    if (instance()) return true;
    registerCommands();
    auto* mixer = new PLUXMixerDevice;
    MixerClipboard::create();
    if (PStudio* studio = PStudio::instance()) {
        // When the studio refuses the device, the reference from new is still held here and has to
        // be given back.
        if (!studio->addDevice(mixer, kStudioFlags)) mixer->release();
    }
    registerPreferences();
    return true;
}

// ---- preferences ----

void PLUXMixerDevice::preferenceCallback(UValue* value, bool apply) {
    PLUXMixerDevice* mixer = instance();
    if (!mixer || !value) return;
    switch (value->getTag()) {
    case kPrefDelayThreshold:
        // 120 ms is passed on as 0.12 s. On the way back the product can land just below a whole
        // number, so it is rounded rather than truncated.
        if (apply)
            mixer->setDelayCompensationThreshold(value->getValue() / 1000.0);
        else
            value->setValue(static_cast<int32>(std::lround(mixer->getDelayCompensationThreshold() * 1000.0)));
        return;
    case kPrefMutePreSend:
        if (apply)
            mixer->setMutePreSendInMute(value->getValue() != 0);
        else
            value->setValue(mixer->getMutePreSendInMute() ? 1 : 0);
        return;
    default:
        return;
    }
}

bool PLUXMixerDevice::getOverloadWarnings() {
    return overloadWarningsFlag;
}

void PLUXMixerDevice::setOverloadWarnings(bool on) {
    overloadWarningsFlag = on;
}

bool PLUXMixerDevice::getSynthsUseAllReadWrite() {
    return synthsUseAllReadWriteFlag;
}

void PLUXMixerDevice::setSynthsUseAllReadWrite(bool on) {
    synthsUseAllReadWriteFlag = on;
}

void PLUXMixerDevice::setMutePreSendInMute(bool on) {
    // An unchanged setting stops here and spares the walk over the channels. The walk reaches only
    // channels present now; one added later doesn't get the flag from this call.
    if (on == mutePreSendInMute) return;
    mutePreSendInMute = on;
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) channel->setMutePreSendsInMute(on);
}

// ---- delay compensation ----

void PLUXMixerDevice::setDelayCompensationThreshold(double seconds) {
    // Keeps the current on/off state and changes only the time. With the limit off, the new
    // threshold is still stored for when it is switched on.
    setDelayCompensationLimit(delayCompConstrained->getValue() > 0, seconds);
}

// Raising an active limit from 10 to 50 ms first frees the channels, then applies 50 ms. Lowering
// it, or switching it on, skips the freeing pass. Switching off needs that pass, since
// onLatencyChanged does nothing once delayCompConstrained is 0.
void PLUXMixerDevice::setDelayCompensationLimit(bool on, double thresholdSeconds) {
    const double threshold = clampThreshold(thresholdSeconds);
    if (on == delayLimitOn && threshold == delayThreshold) return;
    // Held to the end of the function, so the freeing pass and the new limit fall within one
    // suspension.
    HalyxEngineSuspension suspension;
    // Switching off, or raising a limit that is on: every channel first drops its old limit.
    if (!on || (delayLimitOn && threshold > delayThreshold)) {
        // Cleared before the call because applyDelayCompensationLimit takes its on/off state from
        // this member. delayThreshold still holds the old time during this pass.
        delayLimitOn = false;
        applyDelayCompensationLimit();
    }
    delayLimitOn = on;
    delayThreshold = threshold;
    // The latencies are evaluated again with the new limit while the engine is suspended.
    onLatencyChanged();
}

void PLUXMixerDevice::onLatencyChanged() {
    if (delayCompConstrained->getValue() > 0) applyDelayCompensationLimit();
}

// Fractions of a sample are dropped: 0.015 s at 44100 Hz is 661.5 and gives 661.
int32 PLUXMixerDevice::getDelayCompensationSamples() const {
    double rate = 0.0;
    // The process root is asked only when there is no deck. With neither, the rate stays 0 and the
    // result is 0.
    if (PluxDeck* deck = PluxDeck::instance())
        rate = deck->getEffectiveSampleRate();
    else if (PluxProcessRoot* root = PluxProcessRoot::instance())
        rate = root->getSampleRate();
    const double samples = rate * delayThreshold;
    if (!(samples > 0.0)) return 0;
    // Converting a double beyond the int32 range is undefined behaviour, so the result stops at
    // the largest int32.
    return samples >= 2147483647.0 ? 2147483647 : static_cast<int32>(samples);
}

void PLUXMixerDevice::applyDelayCompensationLimit() {
    const int32 samples = getDelayCompensationSamples();
    const bool on = delayLimitOn;
    // Only the audio channels that record are held to the limit; the others run free.
    for (int32 i = 0; PLUXChannel* channel = getAudioChannel(i); ++i) {
        // A channel without this value counts as not recording and is released with a limit of 0.
        // The state is read on each pass, so a change of record enable takes effect here at the
        // next pass.
        UValue* recordEnable = channel->getValue(IMixerChannel::kRecordEnableName);
        const bool recording = recordEnable && recordEnable->getValue() >= 1;
        channel->constrainLatency(recording && on, recording ? samples : 0);
    }
    // These kinds follow the switch alone, whatever their recording state. Kinds missing from the
    // list, such as inputs, are not touched.
    for (int32 kind :
         {PLUXChannel::kKindInstrumentTrack, PLUXChannel::kKindInstrumentChannel, PLUXChannel::kKindReWire,
          PLUXChannel::kKindGroup, PLUXChannel::kKindOutput, PLUXChannel::kKindFx})
        for (int32 i = 0; PLUXChannel* channel = getChannelOfKind(kind, i); ++i)
            channel->constrainLatency(on, samples);
}

// ---- pan law ----

float PLUXMixerDevice::getPanLawGain() const {
    // The gain is not kept per mixer: it comes from the static state of PLUXFaderCurve that
    // setPanLaw changes.
    return PLUXFaderCurve::getPanLawGain();
}

float PLUXMixerDevice::getPanLawScale() const {
    return PLUXFaderCurve::getPanLawScale();
}

void PLUXMixerDevice::setPanLaw(int32 code) {
    // Codes of 5 and above fall back to 0: 4 stays 4, 7 becomes 0. The curve and the channels get
    // the same stored code.
    const int32 stored = code < 5 ? code : 0;
    PLUXFaderCurve::setPanLaw(stored);
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) channel->setPanLaw(stored);
}

// ---- editor windows ----

void PLUXMixerDevice::setEditorWindowMaker(EditorWindowMaker maker) {
    // One maker serves the whole process and the last one set wins; null sends createView back to
    // the base class.
    editorWindowMaker = maker;
}

FObject* PLUXMixerDevice::createView(int32 viewId) {
    const bool offered =
        viewId == kPerformanceWindowId || (viewId == kInstrumentWindowId && hasInstruments());
    // A maker may return null to decline; the request then goes to the base class, as it does for
    // ids not offered here.
    if (offered && editorWindowMaker)
        if (FObject* window = editorWindowMaker(*this, viewId)) return window;
    return PMixerDevice::createView(viewId);
}
