// `PluxDeck`, the audio device "PLUX Multitrack": the hardware side of the audio engine. It keeps
// the project sample rate and pull factor, switches the driver, reacts to the driver's messages,
// creates and removes mixer channels within the edition's limits, holds the recording
// preferences and device settings, the record folder and the remaining-record-time estimate,
// and hosts the recorder.
//
// The deck reaches the areas above it only through the sides of pluxdecksides.h and the engine's
// sides (ienginesides.h: the driver's rate, the audio channels as record channels), and the
// recorder through its host part (irecorderhost.h). Its rate and pull factor are the project's;
// the driver's are `getHardwareSampleRate` and `getHardwarePullFactor`. A running take always
// ends before the effective rate changes, so no file goes on at a rate it does not carry.
//
// The first deck made is the process's deck (`instance`) until it goes.
//
// While active the deck registers its transport listener; what the listener hears on the
// transport's thread is carried out on the main thread. The process clock is the transport's
// reference clock (`PluxProcessTimer::newReferenceClock`, set by the default transport side).
//
// Threads: everything runs on the main thread, except the recorder-host part, which the
// transport's command thread also calls when takes start and stop, and the transport listener,
// which that thread calls (the mode and the locate position are atomics). So the state bits and the
// number of active recordings are atomics, changed bit by bit (fetch_or / fetch_and) so that
// concurrent changes of different bits never overwrite each other.
#pragma once

#include "sequencer/audio/device/ideckparts.h"
#include "sequencer/audio/device/irecorderhost.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/model/project/imixerchannel.h"

#include <atomic>
#include <thread>

class CmContainer;
class FAttributes;
class FDefaults;
class FFileType;
class FMessage;
class FNPath;
class IDeckDocument;
class IRecordNameProvider;
class String;
class UValue;
class UValueContainer;

class PluxDeck : public PDevice,
                 public IMultitrackDeviceSide,
                 public IDeckTransportListener,
                 public IDeckProjectListener {
public:
    CMOBJECT_CLASS(PluxDeck, PDevice)

    // The device's name, also its settings group's name.
    static constexpr const char8* kDeviceName = "PLUX Multitrack";

    // State bits of the flag word.
    enum Flag : int32 {
        kChannelCreated = 0x1,
        kRestartTransport = 0x2,
        kAudioBoost = 0x4,
        kHardwareAcquired = 0x10,
        kTakeEnded = 0x20,
        kRefreshVolumes = 0x40,
        kEstimateStale = 0x80,
        kReleaseHardware = 0x100,
        kLatencyCompensation = 0x200,
        kRepublishTimes = 0x400,
        kRecordRF64 = 0x800,
        kLiveMode = 0x1000,
        // An external sync session is active. Its own bit, so that a sync session never turns on
        // (or stores) the "AudioBoost" preference.
        kSyncActive = 0x8000,
        kInitialFlags = 0xA90
    };

    // Change codes published to the deck's observers.
    enum ChangeCode : int32 {
        kChangedRemainingTime = 100,
        kChangedRecordingTimes = 101,
        kChangedRecordFolder = 102,
        kChangedPreRecord = 103,
        kChangedSampleRate = 104,
        kChangedBitDepth = 105,
        kChangedRecordEnable = 106
    };

    // The deck's channel kinds.
    enum ChannelKind : int32 {
        kAudioChannel = 1,
        kGroupChannel = 4,
        kEffectChannel = 5,
        kRewireChannel = 6,
        kInstrumentChannel = 7,
        kChannelKind8 = 8
    };

    // Automatic monitoring modes.
    enum AutoMonitoring : int32 {
        kMonitorManual = 0,
        kMonitorWhileRecordEnabled = 1,
        kMonitorWhileRecordRunning = 2,
        kMonitorTapemachine = 3
    };

    // The remaining-record-time estimate before it was computed, or while no free space could be
    // read: unknown, never "nearly full".
    static constexpr int32 kUnknownMinutes = -1;
    // Below this many minutes the disk counts as nearly full.
    static constexpr int32 kNearlyFullMinutes = 2;
    // While recording the estimate is refreshed at least this often (UI ticks in ms).
    static constexpr int32 kEstimateIntervalMs = 15000;
    static constexpr double kMaxPreRecordSeconds = 60.0;

    PluxDeck();
    PluxDeck(const PluxDeck& other);
    PluxDeck& operator=(const PluxDeck&) = delete;
    ~PluxDeck() override;

    // The process's deck, or null when none exists.
    static PluxDeck* instance();
    // Creator of the registered meta class: a heap deck that is not made the process's deck.
    static CmObject* create();
    // "PluxDeckPreInit": builds the process's deck and adds it to the studio (flags 0x102).
    static bool preInit();

    CmObject* clone() const override { return new PluxDeck(*this); }

    // ---- Device life (pluxdeck.cpp) ----
    bool activate() override;
    bool deactivate() override;
    void reset() override {}
    // The settings store: writes the recording preferences.
    void storeSettings() override { storeRecordingPreferences(); }
    // The driver-state messages.
    int32 handleMessage(FMessage* message) override;
    // Republishes the values on change codes 100 and 101.
    void onChangeDelivered(int32 message) override;

    // ---- Sample rate and pull factor (pluxdriverswitch.cpp) ----
    double getSampleRate() const { return sampleRate; }
    double getPullFactor() const { return pullFactor; }
    // Rate times pull factor: the rate the audio channels work with.
    double getEffectiveSampleRate() const { return sampleRate * pullFactor; }
    double getHardwareSampleRate() const;
    double getHardwarePullFactor() const;
    bool isExternallyClocked() const;
    bool isSampleRateSupported(double rate) const;
    bool isPullFactorSupported(double pull) const;
    // Takes that run at a change of the effective rate end there first (the files keep the rate
    // they were written at); the engine is restarted afterwards.
    void setSampleRate(double rate, double pull, bool applyToHardware);
    // True when there is a problem; message (may be null) gets the warning or the empty text.
    bool checkSampleRate(double rate, bool compareWithHardware, String* message) const;
    bool checkPullFactor(double pull, bool compareWithHardware, String* message) const;
    // Ends the running takes first, then asks (or adopts) as the driver's new rate requires.
    void onSampleRateChanged();
    void onSampleRateToBeSet();
    bool selectDriver(const char8* name, bool showError);
    // 0 success, 1 failure.
    int32 selectDriverByName(const char8* name, bool showError);
    const char8* getActiveDeviceName() const;
    int32 countDrivers() const;
    const char8* getDriverName(int32 index) const;

    // ---- Engine changes, channels, hardware release (pluxdeck.cpp) ----
    // Nested; only the outermost begin stops the transport (when asked) and takes the counted
    // processing lock, only the outermost end releases it. Both answer the new depth.
    int32 beginEngineChange(bool stopTransport);
    int32 endEngineChange();
    int32 getEngineChangeDepth() const { return engineChangeDepth; }
    // Free room for a new channel of a kind. A negative edition limit means no limit.
    int32 remainingChannelCapacity(int32 kind) const;
    // The unlimited capacity answer.
    static constexpr int32 kUnlimitedCapacity = 0x7FFFFFFF;
    CmObject* createChannel(int32 kind);
    // Removes the channel from the mixer under the processing and the recorder's locks; when the
    // mixer held its last reference, the channel goes after both locks are given back.
    bool removeChannel(CmObject* channel);
    void suspendEngine();
    void resumeEngineLater();
    void setApplicationActive(bool active);
    // "SyncActivate" / "SyncDeactivate".
    void syncActivate();
    void syncDeactivate();
    bool isAnyChannelRecording() const;
    void releaseAllRecordFiles();
    // True while any audio channel records.
    bool isRecordingInProgress() const { return activeRecordings.load(std::memory_order_acquire) > 0; }
    // 0..1, the share of the preloader's time spent on the disks.
    float getDiskLoad() const;
    bool isDiskOverloaded() const;

    // ---- Transport listener (registered with the transport while the deck is active) ----
    void transportStarted() override;
    void transportStopped() override;
    void transportLocated(double seconds) override;
    void transportModeChanged(int32 mode) override;
    // The transport calls these on its own thread too: what they ask of the mixer is posted to
    // the deck under these names and runs on the main thread.
    static constexpr const char8* kTransportStartedMessage = "DeckTransportStarted";
    static constexpr const char8* kTransportStoppedMessage = "DeckTransportStopped";
    static constexpr const char8* kTransportScrubMessage = "DeckTransportScrub";
    // A take's start or end heard on the transport's thread: the channel's monitoring follows
    // on the main thread (its values are main-thread state).
    static constexpr const char8* kAutoMonitoringMessage = "DeckAutoMonitoring";
    // The names of the values the deck publishes for the record panel.
    static constexpr const char8* kRemainingRecordTimeName = "remainingRecordTime";
    static constexpr const char8* kRecordingTimeName = "recordingTime";
    static constexpr const char8* kRecordingTimeTotalName = "recordingTimeTotal";
    static constexpr const char8* kRecordLockedName = "recordLocked";
    // What the audio device manager tells the deck besides the driver's own events: the block
    // size changed, a new sample rate is about to be set, the engine started or stopped, a
    // device's direct monitoring was switched.
    static constexpr const char8* kBlockSizeChangedMessage = "blockSizeChanged";
    static constexpr const char8* kSampleRateToBeSetMessage = "Sample Rate to be set";
    static constexpr const char8* kEngineStartedMessage = "Halyx Started";
    static constexpr const char8* kEngineStoppedMessage = "Halyx Stopped";
    static constexpr const char8* kMonitoringActivationMessage = "Update Monitoring Activation";

    // ---- Project listener (registered with the project container while the deck is active) ----
    void documentOpened(IDeckDocument* document) override;
    void documentClosed(IDeckDocument* document) override;

    // ---- Recording preferences and settings (pluxdevicesettings.cpp) ----
    void loadRecordingPreferences();
    void storeRecordingPreferences();
    // "PluxDeck" at level 50: converts the old keys of the settings group.
    static void convertOldPreferenceKeys(FDefaults& group);
    // Adds the device settings' entries to the preference manager (when one exists).
    static void registerPreferences();
    double getPreRecordSeconds() override { return preRecordSeconds; }
    // The saved "AudioBoost" preference (a sync session's bit is not it).
    bool isAudioBoost() override { return hasFlag(kAudioBoost); }
    void setPreRecordSeconds(double seconds);
    void setAudioBoost(bool on);
    void setRecordWithRF64(bool on);
    // The global permission for RF64 record files: the preference, off on a FAT32 record folder.
    bool isRF64Permitted() const { return rf64Permitted.load(std::memory_order_acquire); }
    void setRecordBitDepth(int32 bits);
    int32 getRecordBitDepth() const { return recordBitDepth; }
    bool setRecordFileTypeIndex(int32 index, bool updateChannels);
    int32 getRecordFileTypeIndex() const { return recordFileTypeIndex; }
    // The type at the index; null when the list is shorter.
    FFileType* getRecordFileType() const;
    // Adds the recordable types (not owned) to list.
    void collectRecordFileTypes(CmContainer& list) const;
    void setAutoMonitoringMode(int32 mode);
    int32 getAutoMonitoringMode() const { return autoMonitoringMode; }
    void applyAutoMonitoring(int32 channelIndex);
    int32 getRecordShiftSamples() const { return recordShiftSamples; }
    void setRecordShiftSamples(int32 samples) { recordShiftSamples = samples; }
    // Set on the main thread, read by the audio thread's scrub blocks.
    double getScrubVolume() const { return scrubVolume.load(std::memory_order_acquire); }
    void setScrubVolume(double volume) { scrubVolume.store(volume, std::memory_order_release); }
    int32 getScrubQualityMode() const { return scrubQualityMode; }
    void setScrubQualityMode(int32 mode) { scrubQualityMode = mode; }
    int32 getScrubWithInserts() const { return scrubWithInserts; }
    void setScrubWithInserts(int32 mode) { scrubWithInserts = mode; }

    // ---- Record folders and remaining time (pluxrecordfolders.cpp) ----
    bool setRecordFolder(FNPath* folder);
    // No reference added; null without one.
    FNPath* getRecordFolder() const { return recordFolder; }
    void setRecordFolderFromProject(IDeckDocument* document);
    void storeRecordFolder(IDeckDocument* document);
    // New path (caller releases) of the open document's "Audio" folder, when a folder is set.
    FNPath* getProjectAudioFolder() const;
    // New path (caller releases) of the subfolder "Audio" of folder.
    static FNPath* makeAudioFolderPath(const FNPath& folder);
    void replaceRecordPath(const FNPath& oldFolder, const FNPath& newFolder);
    // kResultOk, or kInvalidArgument when a policy is set already and the new one is not null.
    tresult setRecordFolderPolicy(FUnknown* policy);
    FUnknown* getRecordFolderPolicy() const { return recordFolderPolicy; }
    // The provider of record file names (not owned; its owner clears it before it goes):
    // kInvalidArgument, storing nothing, when one is set and provider is not null. Read by the
    // record-path service on the recorder's control thread too.
    tresult setRecordNameProvider(IRecordNameProvider* provider);
    IRecordNameProvider* getRecordNameProvider() const {
        return recordNameProvider.load(std::memory_order_acquire);
    }
    // Every audio channel rebuilds its prepared record file (its name changed).
    void refreshRecordFiles() { renewPreparedRecordFiles(); }
    void updateRemainingRecordTime(bool warn);
    int32 getRemainingRecordMinutes() const { return remainingRecordMinutes.load(std::memory_order_acquire); }
    // Values by name: the device node's own first (`PDeviceNode::findValue`), then the
    // published values ("remainingRecordTime", "recordingTime", "recordingTimeTotal",
    // "recordLocked"), created on first request.
    UValue* findValue(const char8* name);
    double getCurrentTakeSeconds() const { return currentTakeSeconds.load(std::memory_order_acquire); }
    double getTotalRecordedSeconds() const { return totalRecordedSeconds.load(std::memory_order_acquire); }

    // ---- State bits and counters ----
    int32 getFlags() const { return flags.load(std::memory_order_acquire); }
    bool hasFlag(int32 bit) const { return (getFlags() & bit) != 0; }
    void setFlag(int32 bit, bool on);
    int32 getActiveRecordings() const { return activeRecordings.load(std::memory_order_acquire); }
    int32 getTransportMode() const { return transportMode.load(std::memory_order_acquire); }
    int64 getLocatePosition() const { return locatePosition.load(std::memory_order_acquire); }

    // The recorder-host part handed to the recorder.
    IRecorderHost* getRecorderHost() { return &recorderHost; }
    // The parts handed out by class id (ideckparts.h); no reference added. Their references are
    // the deck's.
    IRecordFolderPolicyHolder* getRecordFolderPolicyHolder() { return &policyHolder; }
    IDeckDriverSelection* getDriverSelection() { return &driverSelection; }

    // Test hooks: the UI tick the estimate is stamped with (ms), and the edition limits by name
    // (the application's configuration values). Both are off (null) unless set.
    using TickSource = int32 (*)();
    using EditionLimit = bool (*)(const char8* name, double& value);
    static void setTickSource(TickSource source);
    static void setEditionLimitSource(EditionLimit source);
    // Test hook: whether a folder lies on a FAT32 volume (null: the file system's volume type).
    using Fat32Check = bool (*)(FNPath& folder);
    static void setFat32CheckForTesting(Fat32Check check);
    // Test hooks: the root of a folder's volume (a new path the caller releases, null when it
    // cannot be named) and its free bytes (false: unreadable). Null: the file system (statvfs).
    using VolumeRootSource = FNPath* (*)(FNPath& folder);
    using FreeSpaceSource = bool (*)(FNPath& folder, uint64& freeBytes);
    static void setVolumeSourcesForTesting(VolumeRootSource root, FreeSpaceSource freeSpace);

    // ---- Channels of track connections (pluxdeckchannelallocator.cpp) ----
    // The deck answers `IChannelAllocator` through queryInterface: a track connected by the
    // deck's name and a channel number gets a new mixer channel of that number's kind, and hands
    // it back (the mixer removes it) when it disconnects.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // A track connection's number (1 audio, 4 group, 5 FX, 6 ReWire, 7 instrument channel,
    // 8 instrument track) to a new mixer channel (borrowed from the mixer); null for any other
    // number and when the mixer makes no channel of that kind.
    CmObject* createMixerChannel(int32 number);
    IChannelAllocator* getChannelAllocator() { return &channelAllocator; }

private:
    class ChannelAllocatorPart : public IChannelAllocator {
    public:
        explicit ChannelAllocatorPart(PluxDeck& deck) : deck(deck) {}
        tresult queryInterface(const TUID& iid, void** obj) override { return deck.queryInterface(iid, obj); }
        uint32 addRef() override { return deck.addRef(); }
        uint32 release() override { return deck.release(); }
        void beginAllocation() override { depth++; }
        PDeviceNode* allocateChannel(int32 channel) override;
        void releaseChannel(PDeviceNode* channel) override;
        // The channel made inside the bracket derives its engine state from the settings the
        // connection gave it ("UpdateState") when the outermost bracket closes.
        void endAllocation() override;

    private:
        PluxDeck& deck;
        int32 depth = 0;
        // Borrowed from the mixer while the bracket is open.
        PDeviceNode* allocated = nullptr;
    };
    ChannelAllocatorPart channelAllocator{*this};

private:
    // Posts id (with value) to the deck when called off the main thread; false on the main thread.
    bool relayToMainThread(const char8* id, int64 value = 0);
    // Begins or ends scrubbing on the mixer's channels (on the main thread).
    void setScrubbing(bool on);
    // What a transport stop asks beyond letting the clock go (on the main thread).
    void afterTransportStop();
    class RecorderHostPart : public IRecorderHost {
    public:
        explicit RecorderHostPart(PluxDeck& deck) : deck(deck) {}
        void onRecordEnableChanged(int32 channelIndex) override;
        void onRecordStateChanged(int32 channelIndex, bool started, double time) override;
        bool isDiskNearlyFull() override;

    private:
        PluxDeck& deck;
    };

    class PolicyHolderPart : public IRecordFolderPolicyHolder {
    public:
        explicit PolicyHolderPart(PluxDeck& deck) : deck(deck) {}
        tresult queryInterface(const TUID& iid, void** obj) override { return deck.queryInterface(iid, obj); }
        uint32 addRef() override { return deck.addRef(); }
        uint32 release() override { return deck.release(); }
        tresult setRecordFolderPolicy(FUnknown* policy) override {
            return deck.setRecordFolderPolicy(policy);
        }

    private:
        PluxDeck& deck;
    };

    class DriverSelectionPart : public IDeckDriverSelection {
    public:
        explicit DriverSelectionPart(PluxDeck& deck) : deck(deck) {}
        tresult queryInterface(const TUID& iid, void** obj) override { return deck.queryInterface(iid, obj); }
        uint32 addRef() override { return deck.addRef(); }
        uint32 release() override { return deck.release(); }
        int32 selectDriverByName(const char8* name, bool showError) override {
            return deck.selectDriverByName(name, showError);
        }
        const char8* getActiveDeviceName() override { return deck.getActiveDeviceName(); }
        int32 countDrivers() override { return deck.countDrivers(); }
        const char8* getDriverName(int32 index) override { return deck.getDriverName(index); }

    private:
        PluxDeck& deck;
    };

    void renewPreparedRecordFiles();
    // Ends the running takes: at the last frame every channel captured when atCapturedEnd (the
    // transport's position when no channel knows it), else at the transport's position.
    void endRunningTakes(bool atCapturedEnd);
    void updateRF64Permission();
    // "UpdatePriority" to the studio's devices, and the root's realtime threads take the
    // priority the device side now asks for.
    void updatePriority();
    void updateRunningTakeLength();
    void publishRemainingTime();
    void publishRecordingTimes();
    int32 currentTick() const;
    void idle(FMessage* message);

    // Written by the transport listener on the thread that runs the transport's commands.
    std::atomic<int32> transportMode{0};
    // Written on the main thread, read on the transport's thread too (its locates).
    std::atomic<double> sampleRate{44100.0};
    std::atomic<double> pullFactor{1.0};
    int32 recordBitDepth = 16;
    int32 recordFileTypeIndex = 0;
    FNPath* recordFolder = nullptr;
    FUnknown* recordFolderPolicy = nullptr;
    std::atomic<IRecordNameProvider*> recordNameProvider{nullptr};
    double preRecordSeconds = 10.0;
    std::atomic<double> scrubVolume{0.5};
    int32 scrubQualityMode = 1;
    int32 scrubWithInserts = 0;
    std::atomic<int64> locatePosition{0};
    int32 engineChangeDepth = 0;
    int32 recordShiftSamples = 0;
    int32 autoMonitoringMode = 0;
    std::atomic<int32> flags{kInitialFlags};
    // Written on the main thread, read also on the transport's command thread.
    std::atomic<int32> remainingRecordMinutes{kUnknownMinutes};
    int32 lastEstimateTick = 0;
    std::atomic<int32> activeRecordings{0};
    // The take times: set by the recorder host on the transport's command thread, read and
    // advanced on the main thread.
    std::atomic<double> currentTakeSeconds{0.0};
    std::atomic<double> totalRecordedSeconds{0.0};
    std::atomic<double> recordStartTime{0.0};
    UValueContainer* values = nullptr;
    std::atomic<bool> rf64Permitted{true};
    // A pre-record time asked for while takes ran; applied once none runs (-1: none).
    double pendingPreRecordSeconds = -1.0;
    // A folder the open project names outside its own folder, kept (not recorded into) until the
    // user confirms it; storing the project leaves its "recordDir" as it was.
    FNPath* keptProjectFolder = nullptr;
    RecorderHostPart recorderHost{*this};
    PolicyHolderPart policyHolder{*this};
    DriverSelectionPart driverSelection{*this};
    // The thread the deck was made on: its main thread.
    std::thread::id mainThread = std::this_thread::get_id();
};
