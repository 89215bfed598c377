// The multitrack audio device's recording preferences and device settings: their keys and
// defaults in the "PLUX Multitrack" settings group, the recording format, the RF64 permission and
// automatic monitoring.
#include "sequencer/audio/device/pluxdevicesettings.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdeckrecorder.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/audio/files/wave/largeaudiofiles.h"
#include "sequencer/audio/files/wave/wave64filehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/model/audio/maudiotrackpreferences.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <cmath>
#include <vector>

// Connects the device's settings to the preferences tree, the stored settings group and the
// running audio objects. A one-time procedure registers the entries, then converts old keys; after
// that a single callback reads or sets the device by tag. The recording preferences take a
// separate way, loaded from and stored to the group named after the device. Several setters carry
// side effects, such as resizing pre-record rings, sending priorities, renewing prepared files or
// reapplying monitors, so writing their members directly would leave those objects behind.
static_assert(PluxDeck::kMaxPreRecordSeconds == PluxOpRecorder::kMaxPreRecordSeconds,
              "the device offers the pre-record times the recorders' rings hold");

namespace {

PluxDeck::Fat32Check fat32Check = nullptr;

// Without a file system instance the answer is false, so the folder counts as not FAT32 and does
// not block RF64.
bool onFat32(FNPath& folder) {
    if (fat32Check) return fat32Check(folder);
    FNFileSystem* files = FNFileSystem::instance();
    return files && files->isFat32(&folder);
}

FTranslatedString kTitleScrubVolume = {u"Scrub Volume", nullptr};
FTranslatedString kTitleScrubQuality = {u"Use High Quality Scrub Mode", nullptr};
FTranslatedString kTitleScrubInserts = {u"Use Inserts While Scrubbing", nullptr};
FTranslatedString kTitleAutoMonitoring = {u"Auto Monitoring", nullptr};
FTranslatedString kTitlePreRecord = {u"Audio Pre-Record Seconds", nullptr};
FTranslatedString kTitleLargeFiles = {u"When Recording Wave Files larger than 4GB", nullptr};

// Both directions of the device-settings entries, by tag: apply false reads the device into the
// value, apply true sets the device from it.
void deckPreferenceCallback(UValue* value, bool apply) {
    PluxDeck* deck = PluxDeck::instance();
    if (!deck) return;
    const int32 state = value->getValue();
    switch (value->getTag()) {
    // The entry counts thousandths, so 500 in the value is 0.5 on the device. Reading back rounds,
    // because a product of 289.9999 would be cut to 289 and the box would show one step too
    // little.
    case kPrefTagScrubVolume:
        if (apply)
            deck->setScrubVolume(state / 1000.0);
        else
            value->setValue(static_cast<int32>(std::lround(deck->getScrubVolume() * 1000.0)));
        return;
    case kPrefTagScrubQuality:
        if (apply)
            deck->setScrubQualityMode(state);
        else
            value->setValue(deck->getScrubQualityMode());
        return;
    case kPrefTagAutoMonitoring:
        if (apply)
            deck->setAutoMonitoringMode(state);
        else
            value->setValue(deck->getAutoMonitoringMode());
        return;
    case kPrefTagScrubInserts:
        if (apply)
            deck->setScrubWithInserts(state);
        else
            value->setValue(deck->getScrubWithInserts());
        return;
    // Reading back takes the preference flag, not the effective permission. The menu therefore
    // still shows RF64 while a record folder on FAT32 rules it out.
    case kPrefTagLargeFiles:
        if (apply)
            deck->setRecordWithRF64(state != 0);
        else
            value->setValue(deck->hasFlag(PluxDeck::kRecordRF64) ? 1 : 0);
        return;
    case kPrefTagPreRecord:
        // The device's time as it is, with its fractions (a stored 2500 ms is 2.5 s, not 3).
        if (!value->isTypeOf("UFloatValue", true)) return;
        if (apply)
            deck->setPreRecordSeconds(static_cast<UFloatValue*>(value)->getValueFloat());
        else
            static_cast<UFloatValue*>(value)->setValueFloat(static_cast<float>(deck->getPreRecordSeconds()));
        return;
    default:
        return;
    }
}

// An item's position is the number that gets stored and applied, so the titles must stay in the
// order of the values they name.
UStringListValue* menuOf(const char16* const* titles, int32 count) {
    auto* menu = new UStringListValue;
    for (int32 i = 0; i < count; i++) menu->append(titles[i]);
    return menu;
}

// A setting the file does not hold yet starts at the entry's default.
void addEntry(GPreferenceManager& manager, GPreferenceValue* entry, GPreferencePath& path,
              const char8* section, const char8* key, int32 defaultValue) {
    // A key that is already present keeps its value, so a user's choice is not overwritten at
    // registration. Without a pool or group no default is written, yet the entry is still
    // registered.
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (FDefaults* group = pool->getDefaults(section, 0, true); group && !group->contains(key))
            group->setInt(key, int64(defaultValue));
    entry->setSettingsKey(section, key);
    manager.addPreference(entry, path, key);
}

// "PluxDeck" at level 50: the old keys of the settings group become the new ones.
bool convertSettingsProcedure() {
    PluxDeck::registerPreferences();
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (FDefaults* group = pool->getDefaults(PluxDeck::kDeviceName, 0, false))
            PluxDeck::convertOldPreferenceKeys(*group);
    return true;
}

const OneTimeProcedure settingsProcedure(true, &convertSettingsProcedure, "PluxDeck", 50);

// The group, or null when it does not exist (nothing is read or written then).
FDefaults* settingsGroup() {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getDefaults(PluxDeck::kDeviceName, 0, false) : nullptr;
}

int32 roundSettingValue(double value) {
    return static_cast<int32>(std::lround(value));
}

// The recordable file types, built once on first use.
const std::vector<FFileType*>& recordFileTypes() {
    // The order of this list gives recordFileTypeIndex its meaning. A fixed type that is null is
    // skipped and moves the later ones down: without the broadcast type, Wave64 has index 1
    // instead of 2. Types registered after the first call do not appear.
    static const std::vector<FFileType*> types = [] {
        std::vector<FFileType*> list;
        for (FFileType* type : {WaveFileHandler::getWaveFileType(WaveFileHandler::kWaveFile),
                                WaveFileHandler::getWaveFileType(WaveFileHandler::kBroadcastWaveFile),
                                Wave64FileHandler::getWave64FileType()})
            if (type) list.push_back(type);
        CmArray flagged(0, 8);
        AudioFileHandler::collectFileTypes(flagged, kRecordableTypeFlag, 0);
        for (int32 i = 0, n = AudioFileHandler::getFileTypeCount(); i < n; i++) {
            FFileType* type = AudioFileHandler::getHandlerFileType(i);
            if (!type) continue;
            // Two type objects with the same description count as one format, so it is not listed
            // twice.
            bool listed = false;
            for (FFileType* have : list)
                if (have == type || have->getDescription() == type->getDescription()) listed = true;
            if (listed) continue;
            // MXF is accepted by its description even without the recordable bit. Other types need
            // a match, by object or description, among the flagged ones.
            bool recordable = type->getDescription() == ConstString(u"MXF File");
            for (int32 k = 0; !recordable && k < flagged.count(); k++) {
                auto* other = static_cast<FFileType*>(flagged.at(k));
                recordable = other == type || other->getDescription() == type->getDescription();
            }
            if (recordable) list.push_back(type);
        }
        return list;
    }();
    return types;
}

} // namespace

int32 autoMonitorState(int32 mode, bool recordEnabled, bool recording, bool transportRunning,
                       int32 currentMonitor) {
    switch (mode) {
    case PluxDeck::kMonitorWhileRecordEnabled:
        return recordEnabled ? kMonitorOn : kMonitorOff;
    case PluxDeck::kMonitorWhileRecordRunning:
        return recording ? kMonitorOn : kMonitorOff;
    case PluxDeck::kMonitorTapemachine:
        // This test comes before the recording one, so a channel that is not record-enabled and
        // has its monitor off stays untouched even if recording is true. With its monitor on it
        // passes this test and is switched off unless it records.
        if (!recordEnabled && currentMonitor == kMonitorOff) return kMonitorLeaveAlone;
        // A record-enabled channel is on while the transport stands, off once it runs, and on
        // again as soon as recording begins.
        return (recording || (recordEnabled && !transportRunning)) ? kMonitorOn : kMonitorOff;
    default:
        return kMonitorLeaveAlone;
    }
}

void PluxDeck::registerPreferences() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return;
    // The entries share one callback and differ there by tag, so a new entry needs its own tag and
    // its own case in deckPreferenceCallback.
    auto entry = [](FTranslatedString& title, int32 tag, UValue* value, int32 kind) {
        return new GPreferenceValue(kind, FTranslatedString::get(title), &deckPreferenceCallback, tag, value);
    };
    GPreferencePath scrubPage(kScrubPath);
    GPreferencePath pluxPage(kPluxPage);
    GPreferencePath recordPage(AudioTrackPreferences::kRecordAudioPage);
    addEntry(
        *manager,
        entry(kTitleScrubVolume, kPrefTagScrubVolume, new UIntValue(0, 1000), GPreferenceValue::kValueBox),
        scrubPage, kSettingsSection, kKeyScrubVolume, 500);
    addEntry(*manager, entry(kTitleScrubQuality, kPrefTagScrubQuality, nullptr, GPreferenceValue::kCheckBox),
             scrubPage, kSettingsSection, kKeyScrubQualityMode, 1);
    addEntry(*manager,
             entry(kTitleAutoMonitoring, kPrefTagAutoMonitoring, menuOf(kAutoMonitoringTitles, 4),
                   GPreferenceValue::kOptionMenu),
             pluxPage, kSettingsSection, kKeyAutoMonitoring, PluxDeck::kMonitorManual);
    // The pre-record time is the device's own setting: the entry shows and applies it only.
    auto* preRecord = entry(kTitlePreRecord, kPrefTagPreRecord,
                            new UFloatValue(0.f, static_cast<float>(PluxDeck::kMaxPreRecordSeconds)),
                            GPreferenceValue::kValueBox);
    // This goes around addEntry, so no default is seeded and no settings key is attached. The time
    // is kept in milliseconds by storeRecordingPreferences, and a second stored copy could
    // disagree with it.
    manager->addPreference(preRecord, recordPage, kKeyPreRecordSeconds);
    addEntry(*manager, entry(kTitleScrubInserts, kPrefTagScrubInserts, nullptr, GPreferenceValue::kCheckBox),
             scrubPage, kSettingsSection, kKeyScrubWithInserts, 0);
    addEntry(*manager,
             entry(kTitleLargeFiles, kPrefTagLargeFiles, menuOf(kLargeFileTitles, 2),
                   GPreferenceValue::kOptionMenu),
             recordPage, AudioTrackPreferences::kAudioRecordSection, kKeyLargeFileFormat, 1);
}

void PluxDeck::setFat32CheckForTesting(Fat32Check check) {
    fat32Check = check;
}

void PluxDeck::convertOldPreferenceKeys(FDefaults& group) {
    int32 value = 0;
    // An old key overrides the new one and is then removed. The removal matters because the offset
    // must be added once: an amount of 3 becomes 5 seconds, and a second run finds no old key and
    // changes nothing.
    if (group.getInt(kKeyPreloadAmount, value)) {
        group.setInt(kKeyPreloadSeconds, value + 2);
        group.remove(kKeyPreloadAmount);
    }
    if (group.getInt(kKeyInputLatency, value)) {
        group.setInt(kKeyRecordShiftSamples, value);
        group.remove(kKeyInputLatency);
    }
}

void PluxDeck::loadRecordingPreferences() {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    IDeckHardwareSide* hardware = deckHardwareSide();
    FDefaults* group = settingsGroup();
    // Without a stored group the process options are switched off, the first two just where the
    // machine supports them. The device's own members keep their values, and the priority is still
    // sent out.
    if (!group) {
        if (root) {
            if (root->hasSeveralProcessors()) root->setReserveCpu(false);
            if (root->canMultiprocess()) root->setMultiprocessing(false);
            root->setDisableCpuEnergySaving(false);
        }
        updatePriority();
        return;
    }
    int32 value = 0;
    if (group->getInt(kKeyRecordShiftSamples, value)) recordShiftSamples = value;
    if (group->getInt(kKeyRecordLatencyCompensation, value)) setFlag(kLatencyCompensation, value != 0);
    if (group->getInt(kKeySupportBigger4GB, value)) setRecordWithRF64(value != 0);
    if (group->getInt(kKeyReleaseHardware, value)) setFlag(kReleaseHardware, value != 0);
    // The setter clamps the stored time and resizes the rings, so 2500 arrives as 2.5 seconds
    // within the allowed range.
    if (group->getInt(kKeyPreRecordMilliseconds, value)) setPreRecordSeconds(value / 1000.0);
    // Flag and hardware are set directly here, since setAudioBoost would send the priority itself
    // and the call below sends it in either case.
    if (group->getInt(kKeyAudioBoost, value)) {
        setFlag(kAudioBoost, value != 0);
        hardware->setBoostMode(value != 0);
    }
    updatePriority();
    if (group->getInt(kKeyPreloadSeconds, value)) deckrecorder::setPreloadSeconds(value);
    if (root) {
        if (group->getInt(kKeyReserveCpu, value) && root->hasSeveralProcessors())
            root->setReserveCpu(value != 0);
        // Multiprocessing always starts off; the stored switch is dropped.
        root->setMultiprocessing(false);
        group->remove(kKeyMultiProcessing);
        // A missing key counts as off. The && stops before value is tested, which could still hold
        // the number of an earlier key.
        root->setDisableCpuEnergySaving(group->getInt(kKeyDisableCpuEnergySaving, value) && value != 0);
    }
}

void PluxDeck::storeRecordingPreferences() {
    FDefaults* group = settingsGroup();
    if (!group) return;
    group->setInt(kKeyRecordShiftSamples, recordShiftSamples);
    group->setInt(kKeyRecordLatencyCompensation, hasFlag(kLatencyCompensation) ? 1 : 0);
    group->setInt(kKeySupportBigger4GB, hasFlag(kRecordRF64) ? 1 : 0);
    group->setInt(kKeyReleaseHardware, hasFlag(kReleaseHardware) ? 1 : 0);
    // The time in use is written, not one that is still waiting for takes to end.
    group->setInt(kKeyPreRecordMilliseconds, roundSettingValue(preRecordSeconds * 1000.0));
    // Only the preference's bit: a sync session has its own.
    group->setInt(kKeyAudioBoost, hasFlag(kAudioBoost) ? 1 : 0);
    double preload = 0.0;
    if (deckrecorder::getPreloadSeconds(preload))
        group->setInt(kKeyPreloadSeconds, roundSettingValue(preload));
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) {
        // An option this machine lacks is not written, so a value already in the group stays as it
        // was.
        if (root->canMultiprocess()) group->setInt(kKeyMultiProcessing, root->isMultiprocessing() ? 1 : 0);
        if (root->hasSeveralProcessors()) group->setInt(kKeyReserveCpu, root->getReserveCpu() ? 1 : 0);
        group->setInt(kKeyDisableCpuEnergySaving, root->getDisableCpuEnergySaving() ? 1 : 0);
    }
}

void PluxDeck::setPreRecordSeconds(double seconds) {
    // Clamping comes before the comparison, so a request beyond the longest time changes nothing
    // when that time is already in use. Negative requests become 0, which leaves -1.0 free to mean
    // that no change is waiting.
    if (seconds < 0.0) seconds = 0.0;
    // The longest pre-record time is the one the recorders' rings are made for.
    const double longest = PluxOpRecorder::getMaxPreRecordSeconds();
    if (seconds > longest) seconds = longest;
    if (seconds == preRecordSeconds) {
        // Back to the time in use while a change waited: the waiting one is dropped.
        pendingPreRecordSeconds = -1.0;
        return;
    }
    IDeckMixerSide* mixer = deckMixerSide();
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (mixer->exists() && root) {
        // A new ring length would cut a running take's pre-record: the rings are resized only
        // while nothing records; the value waits until the takes have ended.
        if (isAnyChannelRecording()) {
            // The wait is silent: the old time stays in use and no change is announced. A later
            // request replaces this one.
            pendingPreRecordSeconds = seconds;
            return;
        }
        // Processing is suspended before the time and the rings change, so that it does not run
        // with a time that no longer fits its ring.
        root->suspend();
        preRecordSeconds = seconds;
        mixer->resizePreRecordBuffers();
        root->scheduleResume();
    } else {
        preRecordSeconds = seconds;
    }
    pendingPreRecordSeconds = -1.0;
    notifyChanged(kChangedPreRecord);
}

void PluxDeck::updatePriority() {
    deckHardwareSide()->sendPriorityUpdate(1);
    // The realtime threads follow the new audio priority at once, not at the next engine start.
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->refreshRealtimePriority();
}

// Flag and hardware mode come first, so the priority update goes out with the new state in place.
void PluxDeck::setAudioBoost(bool on) {
    setFlag(kAudioBoost, on);
    deckHardwareSide()->setBoostMode(on);
    updatePriority();
}

// The flag keeps what the user asked for, and the permission is worked out from it separately. The
// wish thus survives a stay on a FAT32 volume.
void PluxDeck::setRecordWithRF64(bool on) {
    setFlag(kRecordRF64, on);
    updateRF64Permission();
}

void PluxDeck::updateRF64Permission() {
    bool permitted = hasFlag(kRecordRF64);
    // A FAT32 file cannot grow past 4 GB, so RF64 gains nothing there. Without a record folder the
    // preference alone decides. The result is stored, not worked out on reading, so this must run
    // again when the flag or the folder changes.
    if (permitted && recordFolder && onFat32(*recordFolder)) permitted = false;
    rf64Permitted.store(permitted, std::memory_order_release);
    setLargeAudioFilesEnabled(permitted);
}

// Callers store the new depth or type first, so that the renewed files are made with it.
void PluxDeck::renewPreparedRecordFiles() {
    for (int32 i = 0, n = deckchannels::count(); i < n; i++) deckchannels::renewRecordFile(i);
}

void PluxDeck::setRecordBitDepth(int32 bits) {
    if (bits == recordBitDepth) return;
    setFlag(kEstimateStale, true);
    recordBitDepth = bits;
    renewPreparedRecordFiles();
    notifyChanged(kChangedBitDepth);
}

bool PluxDeck::setRecordFileTypeIndex(int32 index, bool updateChannels) {
    const int32 count = static_cast<int32>(recordFileTypes().size());
    // False means that nothing changed, either because the index is out of range or because it is
    // already selected. With three types, 0 to 2 are valid and 3 is refused.
    if (index < 0 || index >= count || index == recordFileTypeIndex) return false;
    recordFileTypeIndex = index;
    if (updateChannels) renewPreparedRecordFiles();
    return true;
}

FFileType* PluxDeck::getRecordFileType() const {
    const std::vector<FFileType*>& types = recordFileTypes();
    if (recordFileTypeIndex < 0 || recordFileTypeIndex >= static_cast<int32>(types.size())) return nullptr;
    return types[static_cast<size_t>(recordFileTypeIndex)];
}

// Types are added in index order, so in a list that was empty before, a type's position can be
// passed to setRecordFileTypeIndex.
void PluxDeck::collectRecordFileTypes(CmContainer& list) const {
    for (FFileType* type : recordFileTypes()) list.add(type);
}

// The mode takes effect on the channels at once. Switching to manual leaves each monitor as the
// previous mode set it.
void PluxDeck::setAutoMonitoringMode(int32 mode) {
    autoMonitoringMode = mode;
    for (int32 i = 0, n = deckchannels::count(); i < n; i++) applyAutoMonitoring(i);
}

void PluxDeck::applyAutoMonitoring(int32 channelIndex) {
    IDeckMixerSide* mixer = deckMixerSide();
    if (channelIndex < 0 || channelIndex >= deckchannels::count()) return;
    const int32 current = mixer->getMonitor(channelIndex);
    const int32 state = autoMonitorState(autoMonitoringMode, deckchannels::isRecordEnabled(channelIndex),
                                         deckchannels::isRecordingOrStarting(channelIndex),
                                         deckTransportSide()->isRunning(), current);
    // The mixer is called just for a real change, so repeated calls with the same conditions do
    // not set the monitor again.
    if (state != kMonitorLeaveAlone && state != current) mixer->setMonitor(channelIndex, state);
}
