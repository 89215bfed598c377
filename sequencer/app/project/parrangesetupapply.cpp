// The project document's setup against the running system: the setup follows the system before
// each save (`syncSetup`), the system follows the setup when it changes (`applySetup`), and a
// changed sample rate keeps the audio events at their sample positions (`changeSampleRate`).
// The default system over the process's audio device, mixer, transport, studio and window
// manager is here too.
#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetup.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"

#include <cmath>
#include <vector>

namespace {

// The system of the process's objects; each answers harmlessly when its object is missing.
class ProcessSystem : public IArrangementSystem {
public:
    // Callers ask this before they trust the device getters, whose fallback numbers look like real
    // settings.
    bool hasAudioDevice() override { return PluxDeck::instance() != nullptr; }
    double getDeviceSampleRate() override {
        PluxDeck* deck = PluxDeck::instance();
        return deck ? deck->getSampleRate() : 44100.0;
    }
    double getDevicePullFactor() override {
        PluxDeck* deck = PluxDeck::instance();
        return deck ? deck->getPullFactor() : 1.0;
    }
    // The system rate is the hardware's, while the device rate above is the deck's own. applySetup
    // compares both, since the deck can be given a rate without passing it to the hardware.
    double getSystemSampleRate() override {
        PluxDeck* deck = PluxDeck::instance();
        return deck ? deck->getHardwareSampleRate() : 44100.0;
    }
    double getSystemPullFactor() override {
        PluxDeck* deck = PluxDeck::instance();
        return deck ? deck->getHardwarePullFactor() : 1.0;
    }
    // Without a deck nothing can object to a rate, so the answer is yes.
    bool isSampleRateSupported(double rate) override {
        PluxDeck* deck = PluxDeck::instance();
        return !deck || deck->isSampleRateSupported(rate);
    }
    bool isPullFactorSupported(double pull) override {
        PluxDeck* deck = PluxDeck::instance();
        return !deck || deck->isPullFactorSupported(pull);
    }
    bool isRateLocked() override {
        PluxDeck* deck = PluxDeck::instance();
        return deck && deck->isExternallyClocked();
    }
    // The last argument decides whether the deck passes the rate on to the hardware or only takes
    // it for itself.
    void setDeviceSampleRate(double rate, double pull, bool applyToHardware) override {
        if (PluxDeck* deck = PluxDeck::instance()) deck->setSampleRate(rate, pull, applyToHardware);
    }
    int32 getDeviceSampleSize() override {
        PluxDeck* deck = PluxDeck::instance();
        return deck ? deck->getRecordBitDepth() : 24;
    }
    bool setDeviceSampleSize(int32 bits) override {
        // The deck stores any depth; the take files know only these.
        PluxDeck* deck = PluxDeck::instance();
        // A size such as 20 is refused before the deck sees it, because legalSampleSize would turn
        // it into 24.
        if (!deck || PArrangeSetup::legalSampleSize(bits) != bits) return false;
        deck->setRecordBitDepth(bits);
        // Success is judged by reading the depth back, so a deck that kept another depth reports
        // false and applySetup can react.
        return deck->getRecordBitDepth() == bits;
    }
    void setDeviceRecordFileType(int32 index) override {
        if (PluxDeck* deck = PluxDeck::instance()) deck->setRecordFileTypeIndex(index, true);
    }

    void setMixerPanLaw(int32 index) override {
        if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) mixer->setPanLaw(index);
    }
    // The mixer keeps no separate switch for these laws yet.
    void setMixerPanLawFlag(bool) override {}
    void setMixerVolumeMax(double factor) override {
        if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) mixer->setFaderRange(factor);
    }

    // A missing device counts as not running, so applySetup then neither stops nor restarts
    // anything.
    bool isTransportRunning() override {
        TransportDevice* device = TransportDevice::getInstance();
        return device && device->isRunning();
    }
    void stopTransport() override {
        if (TransportDevice* device = TransportDevice::getInstance()) device->requestStop();
    }
    void startTransport() override {
        if (TransportDevice* device = TransportDevice::getInstance()) device->requestStart();
    }
    double getTransportPosition() override {
        TransportDevice* device = TransportDevice::getInstance();
        return device ? device->getPosition() : 0.0;
    }
    void locateTransport(double seconds) override {
        if (TransportDevice* device = TransportDevice::getInstance()) device->locate(seconds);
    }
    void refreshTransportPosition() override {
        if (TGTransport* transport = TGTransport::getTransport()) transport->relocate(nullptr);
    }
    // Read from the transport object, while the setter below writes to both the device and the
    // transport object to keep the two in step.
    int32 getTransportFrameRate() override {
        TGTransport* transport = TGTransport::getTransport();
        return transport ? transport->getFrameRateType() : PArrangeSetup::kDefaultFrameType;
    }
    int32 getTransportTimeFormat() override {
        TGTransport* transport = TGTransport::getTransport();
        return transport ? transport->getTimeFormat().type : PArrangeSetup::kDefaultFrameType;
    }
    void setTransportFrameRate(int32 type) override {
        if (TransportDevice* device = TransportDevice::getInstance()) device->setFrameRate(type);
        if (TGTransport* transport = TGTransport::getTransport()) transport->setFrameRateType(type);
    }
    void setTransportTimeFormat(int32 type) override {
        if (TransportDevice* device = TransportDevice::getInstance()) device->setTimeDomainType(type);
        if (TGTransport* transport = TGTransport::getTransport()) transport->setTimeFormat(type);
    }
    // The project start becomes the device's time offset and the display offset becomes its time
    // origin. Both go to the device only.
    void setTransportTimeOffsets(const TTime& start, const TTime& displayOffset) override {
        if (TransportDevice* device = TransportDevice::getInstance()) {
            device->setProjectTimeOffset(start);
            device->setTimeOrigin(displayOffset);
        }
    }
    double getProjectTimeOffset() override {
        TransportDevice* device = TransportDevice::getInstance();
        return device ? device->getProjectTimeOffset().convertTo(gSecondsDomain) : 0.0;
    }
    int32 getTransportBarOffset() override {
        TransportDevice* device = TransportDevice::getInstance();
        return device ? device->getBarOffset() : 0;
    }
    // The factor is set through a static call, so it belongs to the process and not to one
    // project. applySetup therefore sets it again each time.
    void setFilmSpeedFactor(double factor) override { TTimeDomain::setFilmPullFactor(factor); }

    // The studio keeps its device states in the project's snapshot; there is nothing to copy.
    void updateTrackedDevices() override {}
    bool hasStudioChanges() override {
        PStudio* studio = PStudio::instance();
        return studio && studio->isModified();
    }
    void clearStudioChanges() override {
        if (PStudio* studio = PStudio::instance()) studio->clearModified();
    }
    bool hasWindowChanges() override {
        UWindowManager* manager = UWindowManager::instance();
        return manager && manager->isModified();
    }
    // Takes away the window manager's modified mark, the one hasWindowChanges reports.
    void refreshWindows() override {
        if (UWindowManager* manager = UWindowManager::instance()) manager->clearModified();
    }
    void setWindowProject(MRoot* root) override {
        if (UWindowManager* manager = UWindowManager::instance()) manager->setCurrentProject(root);
    }
    void giveProjectLayouts(CmObject* layouts) override {
        if (UWindowManager* manager = UWindowManager::instance()) manager->setProjectLayouts(layouts);
    }
    // Null means there are no layouts to take, which is also the answer without a window manager.
    CmObject* takeProjectLayouts() override {
        UWindowManager* manager = UWindowManager::instance();
        return manager ? manager->takeProjectLayouts() : nullptr;
    }
    CmObject* readLegacyLayouts(CmArchive& archive) override {
        UWindowManager* manager = UWindowManager::instance();
        return manager ? manager->readLegacyLayouts(archive) : nullptr;
    }
};

// Serves whenever no other system is installed. It holds no state of its own and looks up each
// process object at every call, so those objects may appear or disappear later.
ProcessSystem processSystem;
IArrangementSystem* installedSystem = nullptr;

// The mixer's pan-law index of a setup code; -1 leaves the mixer's index as it is.
int32 mixerPanLawIndex(int32 code) {
    // These indexes are not the setup codes: codes 2 and 3 fall together on 1, which shifts the
    // later ones, so code 6 becomes 4. Code 0 and unknown codes give -1.
    switch (code) {
    case 1:
        return 0;
    case 2:
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    default:
        return -1;
    }
}

} // namespace

void PArrangement::setSystem(IArrangementSystem* system) {
    // Only the pointer is kept and nothing is deleted here, so the caller's object must stay alive
    // while it is installed. Passing null brings back the process system.
    installedSystem = system;
}

IArrangementSystem& PArrangement::getSystem() {
    return installedSystem ? *installedSystem : processSystem;
}

bool PArrangement::syncSetup() {
    MProject* projects = MProject::instance();
    // The transport and the device reflect the active project. Syncing an inactive one would
    // overwrite its setup with another project's values, so it is left alone and the call still
    // succeeds.
    if (!setup || !root || !projects || !projects->isActiveProject(root)) return true;
    IArrangementSystem& system = getSystem();
    // Collects whether anything differed, so that a project already in step is not marked as
    // changed by the mere act of saving.
    bool changed = false;
    const int32 frameRate = system.getTransportFrameRate();
    if (frameRate != setup->frameType) {
        setup->frameType = frameRate;
        changed = true;
    }
    const int32 format = system.getTransportTimeFormat();
    if (format != setup->timeType) {
        setup->timeType = format;
        changed = true;
    }
    // The root gives its length in seconds, so it is wrapped in that domain before being compared
    // with the setup's length.
    const TTime rootLength(gSecondsDomain, root->getLength());
    if (!(setup->length == rootLength)) {
        setup->length.setTime(rootLength);
        changed = true;
    }
    // Without a device the process system answers 24, which would overwrite a project's 16 or 32
    // bits, so the comparison is skipped.
    if (system.hasAudioDevice()) {
        const int32 bits = system.getDeviceSampleSize();
        if (bits != setup->sampleSize) {
            setup->sampleSize = bits;
            changed = true;
        }
    }
    if (changed) setChanged();
    return true;
}

// With fromDevice the project range, the offsets and the transport position are handled too, and
// the device's present rate counts as the old one. The quiet flag is only handed on to
// modifyProjectOffset.
bool PArrangement::applySetup(bool fromDevice, bool quiet) {
    if (!setup || !root) return false;
    IArrangementSystem& system = getSystem();

    // 1. The transport stands still while the setup is applied.
    const double position = system.getTransportPosition();
    // Remembered before the stop, because afterwards the transport can no longer tell whether it
    // has to be started again.
    const bool wasRunning = system.isTransportRunning();
    if (wasRunning) system.stopTransport();

    // 2. The project range follows the setup.
    if (fromDevice) {
        // The root's range starts at zero here; the setup's start time reaches the transport as an
        // offset in step 7 instead.
        root->setStart(0.0);
        root->setLength(setup->length.convertTo(gSecondsDomain));
    }

    // 3. The mixer.
    const int32 panIndex = mixerPanLawIndex(setup->panLaw);
    // For code 0 or an unknown code the mixer keeps its present index.
    if (panIndex >= 0) system.setMixerPanLaw(panIndex);
    // The flag carries what the index cannot: codes 2 and 3 have the same index and differ only
    // here, and code 0 has no index at all.
    system.setMixerPanLawFlag(setup->panLaw == 0 || setup->panLaw == 3);
    system.setMixerVolumeMax(getMaxVolumeFactor());

    // 4. The audio device: record format, then the rate.
    double oldRate = setup->sampleRate;
    // These starting values are the setup's own. Without fromDevice, changeSampleRate would
    // therefore get a position ratio of exactly 1 and move nothing.
    double oldPull = setup->pullFactor;
    const bool hasDevice = system.hasAudioDevice();
    bool restart = wasRunning;
    if (hasDevice) {
        system.setDeviceRecordFileType(setup->recordFileType);
        // The result is kept for the check after the rate has been set, when the device is asked
        // for its size again.
        const bool sizeTaken = system.setDeviceSampleSize(setup->sampleSize);
        if (fromDevice) {
            // Has to be read before setDeviceSampleRate below, which replaces it. With the device
            // at 44100 and the setup at 48000, step 6 can only see the change because 44100 was
            // saved here.
            oldRate = system.getDeviceSampleRate();
            oldPull = system.getDevicePullFactor();
        }
        const double rate = setup->sampleRate;
        const double pull = setup->pullFactor;
        // Compared with the hardware first: if the hardware already runs at the wanted rate and
        // pull, it need not be set again.
        if (system.getSystemSampleRate() != rate || system.getSystemPullFactor() != pull) {
            // The hardware is changed only when it is not locked to an outside clock and supports
            // both values. Otherwise the deck alone takes the new rate, so the project still runs
            // with its own setting.
            const bool toHardware = !system.isRateLocked() && system.isSampleRateSupported(rate) &&
                                    system.isPullFactorSupported(pull);
            system.setDeviceSampleRate(rate, pull, toHardware);
        } else if (system.getDeviceSampleRate() != rate || system.getDevicePullFactor() != pull) {
            // The hardware already matches and only the deck lags behind, so the rate is not
            // passed on.
            system.setDeviceSampleRate(rate, pull, false);
        }
        const int32 deviceBits = system.getDeviceSampleSize();
        // Both conditions are needed: the device must have refused the size and must really stand
        // at another one. The setup then takes over the device's size, so project and device
        // agree, and the user is told.
        if (deviceBits != setup->sampleSize && !sizeTaken) {
            setup->sampleSize = deviceBits;
            UAlertController::alert(FTranslator::instance()->translate(u"Sample size could not be set."),
                                    UAlertController::kWarning, FTranslatedString::get(FStandardTexts::kOk));
            setChanged();
        }
    }

    // 5. Offsets: the live product never shifts the project's content.
    if (fromDevice && !isLiveMode()) {
        const double setupOffset =
            setup->start.convertTo(gSecondsDomain) - setup->displayOffset.convertTo(gSecondsDomain);
        // Relies on the transport still holding its earlier offset. Step 7 overwrites it, so this
        // comparison has to come first.
        const double difference = system.getProjectTimeOffset() - setupOffset;
        const int32 transportBars = system.getTransportBarOffset();
        // The tolerance of 0.1 ms keeps rounding in the time conversions from counting as a shift.
        // Bar offsets are integers and are compared exactly.
        if (std::fabs(difference) > 0.0001 || setup->barOffset != transportBars)
            modifyProjectOffset(difference, transportBars - setup->barOffset, quiet);
    }

    // 6. A rate that changed moves the audio events; the transport then stays stopped.
    if (hasDevice && (system.getDeviceSampleRate() != oldRate || system.getDevicePullFactor() != oldPull)) {
        // Runs after the device was set, since changeSampleRate takes the setup's rate as the new
        // one and needs the old values passed in.
        changeSampleRate(oldRate, oldPull);
        // Overrides the remembered running state, so step 7 does not start playback after a rate
        // change.
        restart = false;
    }

    // 7. The transport follows the setup.
    setChanged();
    // The film factor, offsets and formats are set before the transport is located and restarted,
    // so it resumes with the new settings in place.
    system.setFilmSpeedFactor(setup->filmPullFactor);
    system.setTransportTimeOffsets(setup->start, setup->displayOffset);
    system.setTransportFrameRate(setup->frameType);
    system.setTransportTimeFormat(setup->timeType);
    if (fromDevice) {
        // Returns to the position read before the stop, then has the transport refresh its own
        // position from there.
        system.locateTransport(position);
        system.refreshTransportPosition();
    }
    if (restart) system.startTransport();
    return true;
}

void PArrangement::changeSampleRate(double oldRate, double oldPullFactor) {
    if (!root || !setup) return;
    const double newRate = setup->sampleRate;
    const double newEffectiveRate = double(setup->sampleRate) * setup->pullFactor;
    // Written as negated comparisons so that a NaN rate is refused along with zero and negative
    // ones; the ratio below divides by the effective rate.
    if (!(newRate > 0.0) || !(newEffectiveRate > 0.0) || !std::isfinite(oldRate) ||
        !std::isfinite(oldPullFactor))
        return;
    // Keeps sample numbers constant while the length of a sample changes. From 44100 to 48000 with
    // both pull factors 1 the ratio is 0.91875: an event at 10 s sits on sample 441000, which at
    // 48000 lies at 9.1875 s.
    const double positionRatio = (oldRate * oldPullFactor) / newEffectiveRate;

    // The pool's clips at another rate, by their time domain, and whether events play any clip.
    bool clipsWithEvents = false;
    std::vector<PMediaDescriptor*> linearClips;
    std::vector<PMediaDescriptor*> musicalClips;
    PPool* pool = root->getPool();
    // Without a pool clipsWithEvents stays false, so the function ends before any event is moved.
    if (pool) {
        std::vector<PPool::MediaUse> uses;
        pool->collectMediaUse(uses);
        for (const PPool::MediaUse& use : uses) {
            PAudioClip* clip = castToAudioClip(use.medium);
            if (!clip) continue;
            // Set before the filter below, so a clip that already has the new rate, or has no
            // file, still counts as a reason to move events.
            if (use.eventCount > 0) clipsWithEvents = true;
            // Only a clip with a file has something to convert.
            if (!clip->getAudio() || !clip->getFile(0) || double(clip->getSampleRate()) == newRate) continue;
            if (use.medium->getTimeDomain().isMusical())
                musicalClips.push_back(use.medium);
            else
                linearClips.push_back(use.medium);
        }
    }

    // Outside the live mode the files at another rate may be converted to the new one.
    if (pool && oldRate != newRate && !isLiveMode()) {
        FTranslator* translator = FTranslator::instance();
        // Holds the list by reference, so conformFiles gets the address of the real vector; both
        // vectors outlive the loop.
        struct ConvertQuestion {
            const std::vector<PMediaDescriptor*>& clips;
            const char16* text;
        };
        const ConvertQuestion questions[] = {
            {linearClips, u"Convert audio files to new rate?"},
            {musicalClips, u"Do you want to convert the sample rate of clips in musical mode?\nNote that "
                           u"converting them will not affect playback."}};
        // Up to two questions, one for each kind of clip, because files of musical clips can be
        // left at their rate independently of the others. An empty list asks nothing.
        for (const ConvertQuestion& question : questions) {
            if (question.clips.empty()) continue;
            const int32 answer = UAlertController::alert(
                translator->translate(question.text), UAlertController::kQuestion,
                translator->translate(u"Convert"), FTranslatedString::get(FStandardTexts::kNo));
            // Convert is the first button and gives 1; with other answers the files stay as they
            // are.
            if (answer == 1) pool->conformFiles(&question.clips, false, false);
        }
    }
    // The ratio can be 1 even though rate and pull both changed, as long as their product stayed
    // the same. Positions are then already right.
    if (!clipsWithEvents || positionRatio == 1.0) return;

    // Outside the live mode the user says whether the events keep their sample positions.
    if (!isLiveMode()) {
        // No is the first button here and Yes the second, so only answer 2 goes on. This is the
        // reverse of the conversion question above.
        const int32 answer =
            UAlertController::alert(FTranslator::instance()->translate(
                                        u"Do you want to keep audio events at their sample positions?"),
                                    UAlertController::kQuestion, FTranslatedString::get(FStandardTexts::kNo),
                                    FTranslatedString::get(FStandardTexts::kYes));
        if (answer != 2) return;
    }

    std::vector<MTrackEvent*> tracks;
    collectRootTracks(root, false, tracks);
    MCommandBuilder builder(root);
    std::vector<MEvent*> events;
    for (MTrackEvent* track : tracks) {
        MDataNode* node = track->getDataNode();
        // The vector is reused for each track. Without clearing it, events of earlier tracks would
        // be scaled again and paired with the wrong node.
        events.clear();
        collectTrackContents(track, events);
        for (MEvent* event : events) {
            // Positions are scaled from zero, not from the project start, so the distances between
            // events shrink or grow by the same ratio.
            const double start = event->getStart() * positionRatio;
            // Events in the sample domain get only a new start; length and offset are left out of
            // their command.
            if (event->getTimeDomain().type == TTimeDomain::kSamples) {
                builder.add(new MSimpleMoveCommand(event, node, start));
            } else {
                // The end offset (the extra length) is in the old rate's time too.
                const double extra = event->getExtraLength();
                // Start, length and offset take the same ratio, so the event covers the same
                // samples as before: 2 s become 1.8375 s at 0.91875. A negative extra length is no
                // duration and is passed as -1.0 instead of being scaled.
                builder.add(new MSizeCommand(event, node, start, event->getLength() * positionRatio,
                                             event->getOffset() * positionRatio,
                                             extra >= 0.0 ? extra * positionRatio : -1.0));
            }
        }
    }
    // Tracks without events give no commands, and then no empty step is committed.
    if (builder.isEmpty()) return;
    // Live mode runs the commands directly, just as it skipped both questions. Otherwise they are
    // committed together as one titled step.
    if (isLiveMode())
        builder.execute();
    else
        builder.commit(FTranslator::instance()->translate(u"Adjust Event Positions"));
}
