// The audio system setup panel's controller.
#include "sequencer/audio/device/pluxaudiosetupcontroller.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdeckrecorder.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/device/pluxdriverswitch.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fpowermanager.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/busycursorguard.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <cmath>
#include <cstring>

// Backs the audio setup panel with a container of tagged values, filled from the deck, the
// recorder and the process root and kept current by "Idle" messages. Edits come back through
// notify(): driver, control panel, reset and sample rate act at once, while other edits only tell
// the view and wait for apply(). Driver and rate information is read through the hardware and
// engine sides. The driver list and the rate menu are rebuilt only when their source changed, so
// idle refreshes leave the entries alone. Deck and process root may both be absent, so they are
// tested before use.
CMOBJECT_REGISTER(PAudioSystemController, FController, 0)

namespace {

// The position is the stored meaning: 0 is normal and 1 is boost, which the constructor selects
// from kAudioBoost and apply() reads back as "greater than 0". The closing null ends the list, as
// no count is passed with it.
const char16* const kPriorityTitles[] = {u"Normal", u"Boost", nullptr};

// Halves round away from zero, so 2.5 becomes 3 and 2.4 becomes 2. The preload and pre-record
// times are held as doubles but shown as whole seconds.
int32 roundSetupValue(double value) {
    return static_cast<int32>(std::lround(value));
}

// Samples as milliseconds at the engine's rate, "%4.3f ms".
void latencyText(int32 samples, String& out) {
    // The process root's rate comes first and the deck's effective rate stands in when the root is
    // missing or has no rate yet.
    PluxProcessRoot* root = PluxProcessRoot::instance();
    double rate = root ? root->getSampleRate() : 0.0;
    // Written as a negated comparison so that a NaN rate also takes the fallback; a plain "rate <=
    // 0.0" would let it through.
    if (!(rate > 0.0))
        if (PluxDeck* deck = PluxDeck::instance()) rate = deck->getEffectiveSampleRate();
    // Without any usable rate the factor is 0, which gives "0.000 ms" instead of a division by
    // zero. With 512 samples at 48000 Hz the text is "10.667 ms".
    const double secondsPerSample = rate > 0.0 ? 1.0 / rate : 0.0;
    out.printf("%4.3f ms", samples * 1000.0 * secondsPerSample);
}

// Writes only when the text differs, because the refreshes come here on each "Idle" and mostly
// carry the same text. A tag that has no value yet, or whose value is not a string, is ignored.
void setSetupText(UValueContainer& values, int32 tag, const String& text) {
    auto* value = dynamic_cast<UStringValue*>(values.findValueByTag(tag));
    if (value && !(value->getString() == text)) value->setString(text.text16());
}

} // namespace

// The controller is passed to the values it adds, and their edits arrive in notify(). Settings are
// read once here, with 0 or "off" shown where the deck or the root is missing; later refreshes do
// not read them again, so pending edits survive until apply().
PAudioSystemController::PAudioSystemController() : values(new UValueContainer) {
    PluxDeck* deck = PluxDeck::instance();
    PluxProcessRoot* root = PluxProcessRoot::instance();

    // The driver value has to exist before refreshDriverList(), which looks it up by tag and
    // returns without doing anything when it is not found.
    values->addStringListValue(this, kTagDriver, "zuloDriver");
    refreshDriverList();
    values->addBoolValue(this, kTagDriverPanel, "zuloDriverPanel");
    values->addBoolValue(this, kTagResetDriver, "resetZulo");
    values->addStringValue(this, kTagRunningState, "zuloRunningState");
    values->addStringValue(this, kTagInputLatency, "inputLatency");
    values->addStringValue(this, kTagOutputLatency, "outputLatency");
    values->addStringValue(this, kTagPrefetchLatency, "prefetchLatency")->setString(u"n/a");
    values->addStringValue(this, kTagSampleRate, "sampleRate");
    values->addStringValue(this, kTagPullFactor, "pullFactor");

    UStringListValue* priority = values->addStringListValue(this, kTagAudioPriority, "audioPriority");
    priority->appendAll(const_cast<const char16**>(kPriorityTitles));
    priority->setValueWith(deck && deck->hasFlag(PluxDeck::kAudioBoost) ? 1 : 0, false);
    values->addBoolValue(this, kTagReleaseHardware, "releaseHardware")
        ->setValueWith(deck && deck->hasFlag(PluxDeck::kReleaseHardware) ? 1 : 0, false);
    // Stays at 2 seconds, the lowest value the range below accepts, if the recorder leaves the
    // variable unwritten.
    double preload = 2.0;
    deckrecorder::getPreloadSeconds(preload);
    values->addIntValue(2, 6, this, kTagPreload, "preload")->setValueWith(roundSetupValue(preload), false);
    UValue* multi = values->addBoolValue(this, kTagMultiProcessing, "multiProcessing");
    multi->setValueWith(root && root->isMultiprocessing() ? 1 : 0, false);
    values->enableValue(kTagMultiProcessing, root && root->canMultiprocess());
    values->addBoolValue(this, kTagPrefetchMode, "prefetchmode");
    values->enableValue(kTagPrefetchMode, false);
    values->addBoolValue(this, kTagPrefetchCycles, "prefetchcycles");
    values->enableValue(kTagPrefetchCycles, false);
    values->addBoolValue(this, kTagDisableEnergySaving, "disableCpuEnergySaving")
        ->setValueWith(root && root->getDisableCpuEnergySaving() ? 1 : 0, false);
    values->addBoolValue(this, kTagLatencyCompensation, "recordLatencyCompensation")
        ->setValueWith(deck && deck->hasFlag(PluxDeck::kLatencyCompensation) ? 1 : 0, false);
    // The shift is counted in samples, not milliseconds: the limit of 100000 is about 2.08 seconds
    // at 48000 Hz.
    values->addIntValue(-100000, 100000, this, kTagRecordShift, "recordShift")
        ->setValueWith(deck ? deck->getRecordShiftSamples() : 0, false);
    values->addBoolValue(this, kTagResetExpertOptions, "resetExpertOptions");
    values->addIntValue(0, 60, this, kTagPreRecordTime, "preRecordTime")
        ->setValueWith(deck ? roundSetupValue(deck->getPreRecordSeconds()) : 0, false);

    // These need the text values added above. The rate menu does not exist yet, so
    // refreshSampleRate() fills only its text. The running state and the enabling of the driver
    // buttons follow with the first refresh().
    refreshLatencies();
    refreshSampleRate();
    refreshPullFactor();
    if (IMainLoop* controller = IMainLoop::instance()) controller->addIdleListener(this);
}

// The copy holds its own container, which its destructor releases. The view is shared and owned by
// neither controller.
PAudioSystemController::PAudioSystemController(const PAudioSystemController& other)
    : FController(other), values(static_cast<UValueContainer*>(other.values->clone())), view(other.view),
      menuRates(other.menuRates) {}

PAudioSystemController::~PAudioSystemController() {
    // Leaves the idle list before the container is released, since an "Idle" arriving afterwards
    // would refresh through a released pointer.
    if (IMainLoop* controller = IMainLoop::instance()) controller->removeIdleListener(this);
    values->release();
}

UValue* PAudioSystemController::findValue(const char8* name) {
    if (!name) return nullptr;
    if (UValue* value = values->findValue(name)) return value;
    // The menu is built only for a panel that asks for it. It must be added before
    // fillSampleRateMenu(), which finds it by tag; from then on the lookup above answers, and each
    // refresh keeps the menu up to date.
    if (std::strcmp(name, "selectSampleRate") == 0) {
        values->addStringListValue(this, kTagSelectSampleRate, "selectSampleRate");
        fillSampleRateMenu();
        return values->findValueByTag(kTagSelectSampleRate);
    }
    return nullptr;
}

bool PAudioSystemController::checkCondition(const char8* name) {
    if (!name) return false;
    // The power-scheme service (made on first use) tells whether it can switch the scheme.
    if (std::strcmp(name, "canSetMaximumCpuPower") == 0) {
        FPowerManager* power = FPowerManager::instance();
        return power && power->isAvailable();
    }
    if (std::strcmp(name, "hasProject") == 0) return deckProjectSide()->getCurrentDocument() != nullptr;
    return false;
}

int32 PAudioSystemController::handleMessage(FMessage* message) {
    if (!message) return 0;
    // Idle and apply messages are answered with 1 as handled; anything else gets the base class's
    // answer.
    if (message->isMessage(IMainLoop::kIdleMessage)) {
        refresh();
        return 1;
    }
    if (message->isMessage("Apply") || message->isMessage("apply")) {
        apply();
        return 1;
    }
    return FController::handleMessage(message);
}

void PAudioSystemController::tellView(int32 code) {
    if (view) view->notify(this, code);
}

// ---- Refresh ----

void PAudioSystemController::refresh() {
    refreshLatencies();
    refreshSampleRate();
    refreshPullFactor();
    refreshDriverControls();
    refreshRunningState();
}

void PAudioSystemController::refreshLatencies() {
    IDeckHardwareSide* hardware = deckHardwareSide();
    String input, output;
    // With two or more active devices there is no single latency to show, so both fields carry the
    // same notice instead of numbers.
    if (hardware->countActiveDevices() >= 2) {
        input.assign(kMultipleDevicesText);
        output.assign(kMultipleDevicesText);
    } else {
        int32 in = 0, out = 0;
        // A failed query may have written one of the two numbers; both are cleared so that no half
        // result is shown.
        if (!hardware->getLatencies(in, out)) in = out = 0;
        latencyText(in, input);
        latencyText(out, output);
    }
    setSetupText(*values, kTagInputLatency, input);
    setSetupText(*values, kTagOutputLatency, output);
}

void PAudioSystemController::refreshSampleRate() {
    IDeckHardwareSide* hardware = deckHardwareSide();
    const double rate = engineDeviceSide()->getSampleRate();
    String text;
    formatSampleRate(rate, text);
    text.append(u" ");
    if (hardware->isExternallyClocked()) text.append(u"(externally clocked)");
    setSetupText(*values, kTagSampleRate, text);
    fillSampleRateMenu();
}

void PAudioSystemController::fillSampleRateMenu() {
    auto* menu = dynamic_cast<UStringListValue*>(values->findValueByTag(kTagSelectSampleRate));
    if (!menu) return;
    IDeckHardwareSide* hardware = deckHardwareSide();
    // Holds indices into the standard rate table, not rates. If only the indices 0, 1 and 3 are
    // supported, the menu has three entries and entry 2 stands for index 3; menuRates keeps this
    // mapping for notify().
    std::vector<int32> supported;
    for (int32 i = 0; i < countStandardSampleRates(); i++)
        if (hardware->isSampleRateSupported(standardSampleRate(i))) supported.push_back(i);
    // The entry count is compared as well, so that a menu out of step with menuRates is rebuilt
    // even when the supported rates are unchanged.
    if (supported != menuRates || menu->countStrings() != static_cast<int32>(supported.size())) {
        menu->removeAll();
        for (int32 index : supported) {
            String title;
            formatSampleRate(standardSampleRate(index), title);
            menu->append(title.text16());
        }
        menuRates = supported;
    }
    // The selection follows the engine's rate on each refresh, even when the entries stay. A rate
    // that is not among the entries selects entry 0.
    const int32 current = findStandardSampleRate(engineDeviceSide()->getSampleRate());
    int32 entry = 0;
    for (size_t i = 0; i < menuRates.size(); i++)
        if (menuRates[i] == current) entry = static_cast<int32>(i);
    menu->setValueWith(entry, false);
}

void PAudioSystemController::refreshPullFactor() {
    String text;
    formatPullFactor(engineDeviceSide()->getPullFactor(), text);
    setSetupText(*values, kTagPullFactor, text);
}

void PAudioSystemController::refreshDriverControls() {
    // The control panel and the reset are offered only while at least one device is active.
    const bool active = deckHardwareSide()->countActiveDevices() > 0;
    values->enableValue(kTagDriverPanel, active);
    values->enableValue(kTagResetDriver, active);
    refreshDriverList();
}

void PAudioSystemController::refreshDriverList() {
    auto* drivers = dynamic_cast<UStringListValue*>(values->findValueByTag(kTagDriver));
    if (!drivers) return;
    IDeckHardwareSide* hardware = deckHardwareSide();
    std::vector<String> names;
    // Drivers without a name are skipped, so a list position need not equal the manager's driver
    // index. That is why selections are matched by name.
    for (int32 i = 0, n = hardware->countDrivers(); i < n; i++)
        if (const char8* name = hardware->getDriverName(i)) {
            names.emplace_back();
            names.back().assign(name);
        }
    // Rebuilt only when the manager's list changed, so that a refresh keeps the choice shown.
    bool same = drivers->countStrings() == static_cast<int32>(names.size());
    // Order counts too: the same names in another order cause a rebuild. The loop ends at the
    // first difference, and an entry without text counts as one.
    for (size_t i = 0; same && i < names.size(); i++) {
        const char16* shown = drivers->getString(static_cast<int32>(i));
        same = shown && names[i] == String(shown);
    }
    if (same) return;
    drivers->removeAll();
    for (const String& name : names) drivers->append(name.text16());
    // Removing the entries also removed what the old selection referred to, so it is found again
    // from the active device's name. With no active device, or one that is not listed, no
    // selection is set here.
    if (const char8* active = hardware->getActiveDeviceName()) {
        String text;
        text.assign(active);
        const int32 index = drivers->indexOf(text.text16());
        if (index >= 0) drivers->setValueWith(index, false);
    }
}

void PAudioSystemController::refreshRunningState() {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    String text;
    // The deck clears this mark when it is told that the engine stopped, so the text returns to
    // "not processing" at the next refresh.
    text.assign(root && root->hasSeenCallback() ? kRunningText : kNotProcessingText);
    setSetupText(*values, kTagRunningState, text);
}

// ---- Edits ----

void PAudioSystemController::notify(CmObject* sender, int32 message) {
    auto* value = dynamic_cast<UValue*>(sender);
    // Only change messages from values in this controller's own container are treated as edits;
    // everything else goes to the base class.
    if (!value || message != UValue::kChanged || values->indexOfValue(value) < 0) {
        FController::notify(sender, message);
        return;
    }
    IDeckHardwareSide* hardware = deckHardwareSide();
    switch (value->getTag()) {
    case kTagDriver:
        onDriverChosen();
        break;
    case kTagDriverPanel:
        // A button's value acts only when it is above 0, so its return to 0 does not open the
        // panel again.
        if (value->getValue() > 0) hardware->openControlPanel();
        break;
    case kTagResetDriver:
        if (value->getValue() > 0) hardware->resetManager();
        break;
    case kTagSelectSampleRate: {
        const int32 entry = value->getValue();
        PluxDeck* deck = PluxDeck::instance();
        // The entry is checked against menuRates, because that list, not the menu's text, gives
        // the rate. The deck's present pull factor is passed along so that only the rate changes.
        if (deck && entry >= 0 && entry < static_cast<int32>(menuRates.size())) {
            // The hardware and the engine change at once: the busy cursor shows while they do.
            BusyCursorGuard busy;
            deck->setSampleRate(standardSampleRate(menuRates[static_cast<size_t>(entry)]),
                                deck->getPullFactor(), true);
        }
        break;
    }
    case kTagResetExpertOptions:
        resetExpertOptions();
        tellView(kViewValuesEdited);
        break;
    // Plain settings only report that something was edited; nothing reaches the deck, the recorder
    // or the process root until apply().
    default:
        tellView(kViewValuesEdited);
        break;
    }
}

void PAudioSystemController::onDriverChosen() {
    auto* drivers = dynamic_cast<UStringListValue*>(values->findValueByTag(kTagDriver));
    if (!drivers) return;
    const char16* chosen = drivers->getString(drivers->getValue());
    IDeckHardwareSide* hardware = deckHardwareSide();
    // The list already shows the new choice when the question appears. Answer 1 switches by name
    // and refreshes the driver controls, as the set of active devices may have changed; any other
    // answer puts the active driver's name back.
    if (askUser(kSwitchQuestion, AlertKinds::kQuestion, u"Switch", u"Keep") == 1) {
        if (PluxDeck* deck = PluxDeck::instance()) {
            String name;
            name.assign(chosen ? chosen : u"");
            deck->selectDriver(name.text8(), true);
        }
        tellView(kViewDriverSwitched);
        refreshDriverControls();
        return;
    }
    // "Keep": the driver stays, and so does the choice shown.
    if (const char8* active = hardware->getActiveDeviceName()) {
        String text;
        text.assign(active);
        const int32 index = drivers->indexOf(text.text16());
        if (index >= 0) drivers->setValueWith(index, false);
    }
}

void PAudioSystemController::resetExpertOptions() {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    // Changes the shown values only; apply() is what carries them into the engine. The hardware
    // release option and the pre-record time are not touched.
    values->setIntValue(kTagAudioPriority, 0);
    // The value's range takes 0 up to its minimum of 2.
    values->setIntValue(kTagPreload, 0);
    // Where multiprocessing is unavailable its value is already disabled, and it is left alone.
    if (root && root->canMultiprocess()) values->setIntValue(kTagMultiProcessing, 0);
    values->setIntValue(kTagDisableEnergySaving, 0);
    values->setIntValue(kTagLatencyCompensation, 1);
    values->setIntValue(kTagRecordShift, 0);
}

// ---- Apply ----

void PAudioSystemController::apply() {
    // Each target is tested separately, so a missing deck, recorder or root skips only its own
    // settings.
    PluxDeck* deck = PluxDeck::instance();
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (deck) deck->setAudioBoost(values->getIntValue(kTagAudioPriority) > 0);
    if (deckrecorder::exists()) deckrecorder::setPreloadSeconds(values->getIntValue(kTagPreload));
    if (deck) {
        deck->setFlag(PluxDeck::kLatencyCompensation, values->getIntValue(kTagLatencyCompensation) > 0);
        deck->setFlag(PluxDeck::kReleaseHardware, values->getIntValue(kTagReleaseHardware) > 0);
        deck->setRecordShiftSamples(values->getIntValue(kTagRecordShift));
        deck->setPreRecordSeconds(values->getIntValue(kTagPreRecordTime));
    }
    // Asked again here because the answer may differ from the one the constructor got. When it is
    // no, the value is forced to 0, so the panel does not show an option that was not applied.
    const bool canMultiprocess = root && root->canMultiprocess();
    if (canMultiprocess)
        root->setMultiprocessing(values->getIntValue(kTagMultiProcessing) > 0);
    else
        values->setIntValue(kTagMultiProcessing, 0);
    values->enableValue(kTagMultiProcessing, canMultiprocess);
    const bool saveEnergyOff = values->getIntValue(kTagDisableEnergySaving) > 0;
    if (root) {
        // The notice belongs to the step from off to on, so the old state must be read before the
        // new one is stored below. Applying again with the option already on in the root shows no
        // notice.
        if (!root->getDisableCpuEnergySaving() && saveEnergyOff)
            askUser(kPowerSchemeNotice, AlertKinds::kInformation, u"OK");
        root->setDisableCpuEnergySaving(saveEnergyOff);
    }
}
