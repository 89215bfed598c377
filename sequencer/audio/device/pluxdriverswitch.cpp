// The multitrack audio device's driver switch, sample rate and pull factor.
//
// A running take is written at the rate its file carries. Any change of the effective rate (a
// driver switch, a new project rate, the driver's own new rate) first ends the running takes
// where they are; only then is the engine restarted, or the user asked what to do.
#include "sequencer/audio/device/pluxdriverswitch.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdeckrecorder.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/win/iapplicationside.h"

#include <cmath>
#include <cstring>

namespace {

// The standard sample rates a project or the audio system may use, as the set-up dialogs share
// them (single precision, ascending).
constexpr float kStandardRates[] = {11025.f, 22050.f, 32000.f,  44100.f,  48000.f,  64000.f,
                                    88200.f, 96000.f, 176400.f, 192000.f, 352800.f, 384000.f};

// The film pull-up and pull-down factors and their texts; only "Off" is translated.
struct PullFactorEntry {
    double factor;
    const char16* text;
};
const PullFactorEntry kPullFactors[] = {{(25.0 / 24.0) * 1.001, u"+4.1667% +0.1%"},
                                        {25.0 / 24.0, u"+4.1667%"},
                                        {(25.0 / 24.0) / 1.001, u"+4.1667% -0.1%"},
                                        {1.001, u"+0.1%"},
                                        {1.0, nullptr},
                                        {1000.0 / 1001.0, u"-0.1%"},
                                        {0.96 * 1.001, u"-4% +0.1%"},
                                        {0.96, u"-4%"},
                                        {0.96 * (1000.0 / 1001.0), u"-4% -0.1%"}};
FTranslatedString kPullOffText = {u"Off", nullptr};

} // namespace

int32 countStandardSampleRates() {
    return static_cast<int32>(sizeof(kStandardRates) / sizeof(kStandardRates[0]));
}

double standardSampleRate(int32 index) {
    return index >= 0 && index < countStandardSampleRates() ? kStandardRates[index] : 0.0;
}

int32 findStandardSampleRate(double rate) {
    for (int32 i = 0; i < countStandardSampleRates(); i++)
        if (std::fabs(kStandardRates[i] - rate) < 0.1) return i;
    return -1;
}

void formatSampleRate(double rate, String& out) {
    const int64 hertz = static_cast<int64>(std::llround(rate));
    out.printf("%d.%03d kHz", static_cast<int32>(hertz / 1000), static_cast<int32>(hertz % 1000));
}

int32 countPullFactors() {
    return static_cast<int32>(sizeof(kPullFactors) / sizeof(kPullFactors[0]));
}

double standardPullFactor(int32 index) {
    return index >= 0 && index < countPullFactors() ? kPullFactors[index].factor : 0.0;
}

void formatPullFactor(double pull, String& out) {
    // The first factor equal to pull or within 1e-6 of it; one that matches none shows the first.
    int32 found = 0;
    for (int32 i = 0; i < countPullFactors(); i++)
        if (kPullFactors[i].factor == pull || std::fabs(kPullFactors[i].factor - pull) < 1e-6) {
            found = i;
            break;
        }
    const char16* text = kPullFactors[found].text;
    out.assign(text ? text : FTranslatedString::get(kPullOffText));
}

// ---- Hardware queries ----

// The driver the engine runs on tells its own rate and pull factor (44100 and 1 without one).
double PluxDeck::getHardwareSampleRate() const {
    return engineDeviceSide()->getSampleRate();
}

double PluxDeck::getHardwarePullFactor() const {
    return engineDeviceSide()->getPullFactor();
}

bool PluxDeck::isExternallyClocked() const {
    return deckHardwareSide()->isExternallyClocked();
}

bool PluxDeck::isSampleRateSupported(double rate) const {
    return deckHardwareSide()->isSampleRateSupported(rate);
}

bool PluxDeck::isPullFactorSupported(double pull) const {
    return deckHardwareSide()->isPullFactorSupported(pull);
}

const char8* PluxDeck::getActiveDeviceName() const {
    return deckHardwareSide()->getActiveDeviceName();
}

int32 PluxDeck::countDrivers() const {
    return deckHardwareSide()->countDrivers();
}

const char8* PluxDeck::getDriverName(int32 index) const {
    return deckHardwareSide()->getDriverName(index);
}

// ---- Takes across a rate change ----

void PluxDeck::endRunningTakes(bool atCapturedEnd) {
    if (!deckrecorder::isAnyChannelRecording()) return;
    // The captured end lies ahead of the transport's position: a file is cut back to its take's
    // end, and the frames of the old rate after that position would be lost.
    double end = 0.0;
    if (!atCapturedEnd || !deckrecorder::getCapturedEndTime(end))
        end = deckTransportSide()->getPositionSeconds();
    deckrecorder::stopRecordings(end);
}

// ---- Sample rate and pull factor ----

void PluxDeck::setSampleRate(double rate, double pull, bool applyToHardware) {
    if (!(rate > 0.0)) return;
    const bool effectiveChanged = rate * pull != sampleRate * pullFactor;
    // The files of running takes carry the old rate: they end here, before anything changes.
    if (effectiveChanged || rate != sampleRate) endRunningTakes(true);
    IDeckHardwareSide* hardware = deckHardwareSide();
    if (applyToHardware && (rate != getHardwareSampleRate() || pull != getHardwarePullFactor()))
        hardware->setHardwareSampleRate(rate, pull);
    IDeckTransportSide* transport = deckTransportSide();
    transport->setSampleRate(rate * pull, pull);
    pullFactor = pull;
    const bool rateChanged = rate != sampleRate;
    sampleRate = rate;
    // A prepared file carries the rate it will be recorded at (rate times pull): a change of the
    // pull factor alone changes it too.
    if (rateChanged || effectiveChanged) renewPreparedRecordFiles();
    if (rateChanged) setFlag(kEstimateStale, true);
    if (effectiveChanged) {
        deckMixerSide()->restartEngine(true);
        transport->resetPlayEngine();
    }
    notifyChanged(kChangedSampleRate);
}

bool PluxDeck::checkSampleRate(double rate, bool compareWithHardware, String* message) const {
    const char16* warning = nullptr;
    if (isExternallyClocked()) {
        if (rate != getHardwareSampleRate()) warning = kRateWordClockWarning;
    } else if (!isSampleRateSupported(rate)) {
        warning = kRateUnsupportedWarning;
    } else if (compareWithHardware && rate != getHardwareSampleRate()) {
        warning = kRateMismatchWarning;
    }
    if (message) message->assign(warning ? warning : u"");
    return warning != nullptr;
}

bool PluxDeck::checkPullFactor(double pull, bool compareWithHardware, String* message) const {
    const char16* warning = nullptr;
    if (!isExternallyClocked()) {
        if (!isPullFactorSupported(pull))
            warning = kPullUnsupportedWarning;
        else if (compareWithHardware && pull != getHardwarePullFactor())
            warning = kPullMismatchWarning;
    }
    if (message) message->assign(warning ? warning : u"");
    return warning != nullptr;
}

void PluxDeck::onSampleRateChanged() {
    const double hardwareRate = getHardwareSampleRate();
    const double hardwarePull = getHardwarePullFactor();
    if (hardwareRate == sampleRate && hardwarePull == pullFactor) {
        notifyChanged(kChangedSampleRate);
        return;
    }
    // The driver already runs at the new rate: the takes end before any question is asked, so
    // no file goes on at a rate it does not carry while the dialog is open.
    endRunningTakes(true);
    IDeckDocument* document = deckProjectSide()->getCurrentDocument();
    if (!document) {
        setSampleRate(hardwareRate, hardwarePull, true);
        return;
    }
    if (isExternallyClocked()) {
        notifyChanged(kChangedSampleRate);
        return;
    }
    String hardwareText, projectText, hardwarePullText, projectPullText;
    formatSampleRate(hardwareRate, hardwareText);
    formatSampleRate(sampleRate, projectText);
    formatPullFactor(hardwarePull, hardwarePullText);
    formatPullFactor(pullFactor, projectPullText);
    // Until the "ZULOSampleRateChanged" view exists the question is one alert text that names
    // both rates.
    String text;
    text.assign(kRateQuestion);
    text.append(u"\n\n");
    text.append(hardwareText);
    text.append(u" / ");
    text.append(hardwarePullText);
    text.append(u"  <->  ");
    text.append(projectText);
    text.append(u" / ");
    text.append(projectPullText);
    if (askUser(text.text16(), AlertKinds::kQuestion, kAdjustProjectButton, kAllowRatesButton) == 1) {
        setSampleRate(hardwareRate, hardwarePull, true);
        document->sendMessage(kDocumentSampleRateChangedMessage);
    }
    notifyChanged(kChangedSampleRate);
}

void PluxDeck::onSampleRateToBeSet() {
    const double hardwareRate = getHardwareSampleRate();
    const double hardwarePull = getHardwarePullFactor();
    if (hardwareRate != sampleRate || hardwarePull != pullFactor) {
        if (!deckProjectSide()->getCurrentDocument()) {
            setSampleRate(hardwareRate, hardwarePull, true);
            return;
        }
        if (!isExternallyClocked() && isSampleRateSupported(sampleRate) &&
            isPullFactorSupported(pullFactor)) {
            setSampleRate(sampleRate, pullFactor, true);
            return;
        }
    }
    notifyChanged(kChangedSampleRate);
}

// ---- Driver switch ----

bool PluxDeck::selectDriver(const char8* name, bool showError) {
    IDeckTransportSide* transport = deckTransportSide();
    endRunningTakes(false);
    const bool wasRunning = transport->isRunning();
    transport->stop();
    transport->resetPlayEngine();
    if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer()) timer->clearLock();
    String error;
    const bool switched = name && deckHardwareSide()->selectDriver(name, error);
    // A driver opened anew numbers its blocks from its own start: that is no jump of the
    // engine's timeline (no samples were lost).
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->forgetDriverPosition();
    if (switched) {
        if (IApplicationSide* application = IApplicationSide::instance()) {
            FMessage message("NewZuloDriver");
            application->handleMessage(&message);
        }
        transport->restorePlayState();
        if (wasRunning) {
            transport->markForRestart();
            transport->start();
        }
        return true;
    }
    transport->restorePlayState();
    if (!showError) return false;
    if (error.isEmpty()) {
        if (!name || !*name) return false;
        // The name goes in as text, never as a format.
        error.assign(kDriverErrorPrefix);
        error.append(name);
        error.append(u".");
    }
    askUser(error.text16(), AlertKinds::kWarning, u"OK");
    return false;
}

int32 PluxDeck::selectDriverByName(const char8* name, bool showError) {
    if (!name) return 1;
    const char8* active = getActiveDeviceName();
    if (active && std::strcmp(active, name) == 0) return 0;
    for (int32 i = 0, n = countDrivers(); i < n; i++) {
        const char8* driver = getDriverName(i);
        if (driver && std::strcmp(driver, name) == 0) return selectDriver(driver, showError) ? 0 : 1;
    }
    return 1;
}
