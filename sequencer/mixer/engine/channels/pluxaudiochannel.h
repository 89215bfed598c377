// `PLUXAudioChannel`: the mixer channel of an audio track (kind 1, node class "AudioChannel").
//
// Its process chain begins with a track operator "Track" (`PluxOpTrack`) that plays the track's
// recorded audio; its input side is a recorder bus (`PluxOpRecorder` or one of its child busses)
// from which the channel records to disk. The track reaches the channel through the
// track-channel link (`ITrackChannelLink`, answered by queryInterface): it hands over its event
// source and its take collector.
//
// Recording (pluxaudiochannelrecording.cpp): the channel owns its record file from preparation
// (record-enable) through the take to its closing. The recorder's control thread starts, stops,
// splits and waits; its writer thread calls `writeRecordedAudio`, which fixes where in the
// recorder bus's input stream the file begins (input latency, pre-record), copies what the ring
// holds into the file and reports failures to the recorder; the track's take collector, which
// changes the project, hears of it only on the main thread (idle, stop). Files stay aligned
// with the timeline: what the engine did not capture (a suspension, a dropped block) is written
// as silence of that length, and a change of the ring's geometry (rate, block size, channels)
// ends the file where the old ring could still be read. Every record-file member is guarded by
// `recordLock`.
//
// Threads: the control operations on the main thread; recording as said; the playback side
// with the preload thread under `cacheLock` (pluxaudiochannelplayback.cpp). Nothing here runs
// on the audio thread.
#pragma once

#include "sequencer/audio/record/irecordchannel.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class AudioAccessor;
class AudioFile;
class ASpeakerArrangement;
class FMessage;
class FNPath;
class FStream;
class IAudioEventSource;
class IPluxTrackPlayer;
class ITakeCollector;
class PAudioSegment;
class PluxOpRecorder;
class PluxOpTrack;

class PLUXAudioChannel : public PLUXChannel, public IRecordChannel {
public:
    CMOBJECT_CLASS(PLUXAudioChannel, PLUXChannel)

    // The keys of the channel's record folder and input arrangement in its stored settings.
    static constexpr const char8* kRecordDirKey = "RecordDir";
    static constexpr const char8* kArrangementTypeKey = "InputBusArrangementType";

    // `audioFlags` bits.
    enum AudioFlags : uint32 {
        kPlaybackDirty = 0x001, // the cache must be reloaded over the dirty range
        kInputMonitoring = 0x002,
        kStopPending = 0x004,  // a stop time is set and not yet executed
        kStartPending = 0x008, // the recorder queued a start
        kRecording = 0x010,
        kSuppliedFile = 0x020, // the record file came from the caller
        kRecordError = 0x040,  // nothing more is written until the next start
        kNoPreRecord = 0x080,  // the next start takes no pre-record (after a split)
        kSplitting = 0x100,    // the stop is frame-aligned, the file closed asynchronously
        kStopReached = 0x200,  // every frame up to the stop time is written
    };
    // Change messages the channel posts.
    enum AudioChange : int32 {
        kInputBusChanged = 1016,
        kRecordingStarted = 1019,
        kRecordingStopped = 1020,
    };

    static constexpr double kDefaultPreloadTime = 4.0;
    // `fileStartTime` while the file's place is not fixed.
    static constexpr double kFileStartUnset = -10000.0;
    static constexpr int32 kRecordNameLength = 32;
    // Frames one write moves while no stop is set; pool buffers come in multiples of it.
    static constexpr int32 kWriteChunkFrames = 65536;
    // A file whose header lags the written frames by more than this is unhealthy.
    static constexpr int64 kHealthyLagFrames = 199999;
    // Waits for recorded data: 2 ms steps, at most this many for the range and for the stop.
    static constexpr int32 kWaitStepMs = 2;
    static constexpr int32 kRangeWaitSteps = 502;
    static constexpr int32 kStopWaitSteps = 2502;
    static constexpr double kNoDeviceSampleRate = 44100.0;

    // The texts the channel reports (translated where shown); the recording errors are
    // PLUXRecorder's.
    static constexpr const char16* kCannotCreateText = u"Could not create record file!";
    static constexpr const char16* kMismatchText =
        u"Can't record: Record File to Input Bus channel count mismatch!";

    // The class registry's creator: a channel with values only (no engine objects).
    PLUXAudioChannel();
    // name: the device-node name ("Audio %d"); title shown instead of it when given; mixer the
    // owning device (not made the parent here). emptySlots: a setup of all zero; else the
    // installed audio setup, else the edition's.
    PLUXAudioChannel(const char8* name, const char16* title, FNode* mixer, int32 mixerIndex,
                     bool emptySlots = false);
    // The channel copy plus track mode, flags (the recording ones cleared), preload time, record
    // name, input-bus arrangement type and the record folder; no file, take or cache state.
    PLUXAudioChannel(const PLUXAudioChannel& other);
    PLUXAudioChannel& operator=(const PLUXAudioChannel&) = delete;
    // Monitoring off, the prepared record file discarded (deleted from disk), references let go.
    ~PLUXAudioChannel() override;

    // Also answers `ITrackChannelLink`.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return PLUXChannel::addRef(); }
    uint32 release() override { return PLUXChannel::release(); }
    CmObject* clone() const override { return new PLUXAudioChannel(*this); }
    // Name and mixer-index changes renew the record name; record-enable goes to the recorder.
    void notify(CmObject* sender, int32 message) override;
    // "Idle", "SetupBuffers", "Set Record Folder", "Has Extern Record Folder", "Connect Default
    // Input"; the rest goes to the base.
    int32 handleMessage(FMessage* message) override;

    //--------------------------------------------------------------------------------------------
    // Engine side and input (pluxaudiochannel.cpp)

    // The track operator "Track" (the head of the chain).
    PluxOperator* createSourceOperator() override;
    // The source operator when it is a track operator, else null.
    virtual PluxOpTrack* getTrackOperator() const;
    // A recorder bus (or a child) becomes `recorderBus` and the track operator's monitor source;
    // any other bus or null leaves the channel without input (monitor and record-enable off and
    // disabled). A prepared record file is renewed for the new bus. Bracketed by a suspension.
    void setInputBusOperator(PluxOpBus* bus) override;
    PluxOpRecorder* getRecorderBus() const { return recorderBus; }
    // Input monitoring: the values follow; false without a track operator.
    bool setMonitoring(bool on) override;
    // After an engine rebuild the base's state, then the monitoring the monitor mode asks for.
    // Nothing of the three below while the input is a bus recorder's bus (its own device bus
    // state leaves direct monitoring alone).
    void reapplyEngineState() override;
    void createDirectMonitoring() override;
    void refreshDirectMonitoring() override;
    // The track operator's input arrangement, else the base's.
    const ASpeakerArrangement& getInputArrangement() const override;
    // The base's names, then the panner takes the track operator's output arrangement (what the
    // track plays is what it pans).
    void updateSpeakerNames() override;
    // Chooses the input bus for an arrangement: the current recorder when it fits, the default
    // input, an input bus of the mixer, a mono default for a stereo track, a child bus; else none.
    void connectDefaultInput(const ASpeakerArrangement& arrangement);
    // A source operator and a non-zero input-bus value.
    bool hasInput() const;
    int32 getMonitorMode() const;
    // False without an active process channel, when muted in track mode 2, or when frozen.
    bool canRecord() const;
    // The audio device's rate times its pull factor; 44100 without a device.
    double getSampleRate() const;
    // In frames: the input latency of the device behind the feeding input channel's device bus
    // (once: the bus answers the device's own figure), plus that input channel's processing
    // latency with latency compensation; 0 when no input channel with a device bus feeds it. Read
    // when a take starts (main thread); the take keeps it.
    int32 getInputLatency() const;

    int32 getTrackMode() const { return trackMode.load(std::memory_order_relaxed); }
    void setTrackMode(int32 mode);
    int32 getInputBusArrangementType() const { return inputBusArrangementType; }
    void setInputBusArrangementType(int32 type) { inputBusArrangementType = type; }

    // The track side, reached through the track-channel link.
    void setTrackSource(IAudioEventSource* source);
    void setTakeCollector(ITakeCollector* collector);
    IAudioEventSource* getTrackSource() const { return trackSource.load(std::memory_order_acquire); }
    ITakeCollector* getTakeCollector() const { return takeCollector; }
    // The track operator's output arrangement into out; false without a track operator.
    bool getTrackArrangement(ASpeakerArrangement* out) const;

    //--------------------------------------------------------------------------------------------
    // Record name and folder (pluxaudiochannel.cpp)

    // The name made a legal file name ("\ * ? / : < > |" and the double quote, and every control
    // character, become "_"), cut to 32 characters, every "." made "_", and "%02d - " with the
    // mixer index in front when the mixer-index value is enabled. A prepared file is renewed.
    void setRecordName(const String& text);
    // The title (the channel's name value) as the base sets it; the record name follows, as it
    // does when the user edits the name.
    void setTitle(const char16* title) override;
    const String& getRecordName() const { return recordName; }
    // A copy of a folder path, or null to clear; false (nothing changed) for a path that is not
    // a folder.
    bool setExternalRecordFolder(FNPath* path);
    FNPath* getExternalRecordFolder() const { return externalRecordFolder; }

    //--------------------------------------------------------------------------------------------
    // Recording (pluxaudiochannelrecording.cpp). The recorder's control thread, its writer
    // thread and the main thread meet under `recordLock`.

    // --- IRecordChannel ---

    // kInputMonitoring, kStopPending, kStartPending and kRecording of the audio flags.
    int32 getRecordFlags() override;
    // Only kStartPending and kStopPending change this way.
    void changeRecordFlags(int32 bits, bool on) override;
    int32 getRecordEnable() override;
    void setRecordEnable(bool on) override;
    // Creates the next record file unless one is prepared; false without a source arrangement,
    // a path, or when the file does not open ("Could not create record file!").
    bool prepareRecordFile() override;
    // Closes and deletes a prepared file; while recording only when forced (else false).
    bool discardRecordFile(bool force) override;
    // A prepared file is replaced by a new one; false when none was prepared.
    bool renewRecordFile() override;
    bool getRecordFilePath(String& path) override;
    // The project file and the track's event ID (found by the idle step while a take runs, which
    // registers the ID), the take's start and its offset into the file.
    bool getRecordFileOrigin(PluxTakeEntry& entry) override;
    // Starts recording at time (transport seconds) into the prepared file, or into supplied (an
    // accessor the caller made, taken over with a reference). False without a recorder bus, a
    // file, while a take runs, for a channel-count mismatch or when the collector refuses.
    bool startRecording(double time, AudioAccessor* supplied) override;
    // Sets the stop time.
    void requestStop(double time) override;
    // Control thread: waits in 2 ms steps, without the lock, until the frames up to time are
    // written (or the engine cannot deliver them).
    void waitForRecordedData(double time) override;
    // Writer thread: writes what the recorder bus holds, never past the file's limit; true when
    // frames were written.
    bool writeRecordedAudio() override;
    // Writes once a batch of new frames is in the ring (or a stop, a stopped or suspended engine
    // or the recorder's abort asks for the rest).
    bool writeRecordedAudioInBatches() override;
    // The least frames of a batched write: 16384 (64 KiB of float samples a track), and never
    // more than 0.17 s at lower rates, so that the samples on disk stay within 2 s of the input
    // with the 1.5-s sync interval and a round on top.
    static constexpr int64 kBatchWriteFrames = 16384;
    static constexpr double kBatchWriteSeconds = 0.17;
    static int64 batchWriteFramesAt(double rate) {
        const int64 frames = static_cast<int64>(rate * kBatchWriteSeconds);
        return frames < kBatchWriteFrames ? frames : kBatchWriteFrames;
    }
    // Ends the recording (the last frames written, the take finished, an empty file deleted).
    void stopRecording(double time) override;
    // Ends the file at time and continues in a new one without pre-record.
    void splitRecording(double time) override;
    // Recording, a file, no error, the recorder not aborting, at least 1 frame, and the file's
    // written frames no more than 199999 ahead of its header.
    bool isRecordingHealthy() override;
    // Within 199999 frames of the file's limit (4 GiB of RIFF without permission for large
    // files; no limit for RF64 and Wave64).
    bool isRecordFileNearlyFull() override;
    bool getRecordFileLimitTime(double& time) override;
    bool getCapturedEndTime(double& time) override;
    // The header's sizes brought up to the frames written, data and header flushed to disk.
    bool syncRecordFile() override;
    bool beginRecordFileSync() override;
    bool finishRecordFileSync() override;

    // Before the ring's geometry changes: every frame still readable is written, and a running
    // take is split there (the new file begins with the new geometry's first frame).
    void prepareForRingChange();
    // While locked the record-enable value is disabled (for a channel with input).
    void setRecordEnableLocked(bool locked);

    bool isRecording() const { return (audioFlags.load(std::memory_order_acquire) & kRecording) != 0; }
    bool isStopPending() const { return (audioFlags.load(std::memory_order_acquire) & kStopPending) != 0; }
    uint32 getAudioFlags() const { return audioFlags.load(std::memory_order_acquire); }
    bool hasRecordFile() const;
    // `fileStartTime`, 0 while unset.
    double getFileStartTime() const;
    double getRecordStartTime() const { return recordStartTime; }
    double getStopTime() const { return stopTime; }
    // Frames in the record file (0 without one).
    int64 getRecordedFrames();
    // The text of the last failure reported to the recorder (empty when none since the start).
    String getLastRecordError();

    //--------------------------------------------------------------------------------------------
    // Track playback (pluxaudiochannelplayback.cpp)

    // The play data changed (whole: between from and to, seconds; both 0 the whole track).
    void invalidatePlayback(bool whole, double from, double to);
    // IRecordChannel's playback side: the cache (null until the playback state is made, with the
    // track operator or by setupBuffers); isPlaying (asked by the loaders on every pass) also
    // reloads the cache where the track changed.
    PluxStreamCache* getPlaybackStream() override;
    bool isPlaying() override;
    void resizePlaybackStream(double seconds) override;
    double getPreloadTime() const { return preloadTime; }
    virtual void setPreloadTime(double seconds);
    // channels for the cache (frames -1 keeps its size).
    virtual void setupBuffers(int32 channels, int32 frames);

    // The track operator's player (the channel's playback side); the playback state is made on
    // the first call (main thread).
    IPluxTrackPlayer* getTrackPlayer();
    // Realtime: the block [from, to) of channels buffers from the cache (see IPluxTrackPlayer);
    // true when the buffers hold track audio.
    bool fillTrackBuffers(int64 from, int64 to, int32 channels, float* const* buffers);
    // Preload thread (the cache's source): frames [start, start + count) of the track into
    // channels buffers; 0 when all are produced (silence where no event plays), else a negative
    // code (0x80000000 without a track operator or for a channel-count mismatch).
    int32 readTrackAudio(int64 start, int32 count, int32 channels, float* const* buffers);
    // Preload thread: reloads the cache over [start, end) when the track changed there or the
    // play ranges moved; true when a reload ran and succeeded.
    bool refreshIfDirty(int64 start, int64 end, bool alignToEnd, bool crossfade);
    // The track operator's position in frames; 0 without one.
    int64 getPlayPosition();
    // The play ranges between two frames. A range is [start, end) on the track's timeline, placed
    // at start + offset in the asked span; flags kRangeJumpTarget (it begins where playback
    // jumped to), kRangeJumpSource (it ends where playback jumps) and kRangeSilent.
    struct PlayRange {
        double start = 0.0;
        double end = 0.0;
        double offset = 0.0;
        int32 flags = 0;
    };
    enum PlayRangeFlags : int32 { kRangeJumpTarget = 1, kRangeJumpSource = 2, kRangeSilent = 4 };
    // Where the play ranges come from instead of the linear timeline (cycle, jumps); not owned.
    class IPlayRangeProvider {
    public:
        virtual bool isValid() = 0;
        // Appends the ranges of [from, to) in play order.
        virtual void getPlayRanges(int64 from, int64 to, std::vector<PlayRange>& ranges) = 0;
        // Moves on whenever playback jumps: the whole cache is stale then.
        virtual int32 getChangeCount() = 0;

    protected:
        ~IPlayRangeProvider() = default;
    };
    void setPlayRangeProvider(IPlayRangeProvider* provider);
    // The transport's scrub: while it scrubs, the block plays the cache at the scrub's speed.
    // Called on the audio thread: an implementation must not allocate, lock or do I/O.
    class IScrubSource {
    public:
        // 1 when the block is not scrubbed.
        virtual int32 getScrubState() = 0;
        // The speed (cache frames per output frame) and the positions (cache frames) now and
        // after the block.
        virtual void getScrubPositions(double& speed, double& position, double& nextPosition) = 0;
        // The positions left the cached range: the loaders are to fill around them.
        virtual void requestScrubRefresh() = 0;
        // The ramp: 0 silent, 1 fade in, 3 fade out, any other none; done and length of the fade.
        virtual int32 getScrubRamp(double& done, double& length) = 0;
        // Every interval output samples the speed changes by speedStep.
        virtual void getScrubSpeedSteps(int32& interval, double& speedStep) = 0;

    protected:
        ~IScrubSource() = default;
    };
    // Process-wide (the transport installs it); null: no scrubbing.
    static void setScrubSource(IScrubSource* source);
    // The most output frames a scrubbed block reads from the cache at once.
    static constexpr int32 kScrubScratchFrames = 8192;
    // The provider's ranges while it is valid; else, while the coupled track's loop plays, the
    // span folded into the loop; else the linear timeline.
    void getPlayRanges(int64 from, int64 to, std::vector<PlayRange>& ranges);
    // The dirty range (INT64_MAX, 0 when clean) and the reloads counted so far.
    void getDirtyRange(int64& start, int64& end);
    int32 getReloadCount() const;

    // End of track playback
    //--------------------------------------------------------------------------------------------

    //--------------------------------------------------------------------------------------------
    // Store, restore and setup from track data (pluxaudiochannelstorage.cpp)

    // Versions of track data at and above this carry the full channel settings: no setup then.
    static constexpr int32 kFullSettingsVersion = 0x60000000;
    // The most speakers the legacy setup stream may name (the playback cache's limit).
    static constexpr int32 kMaxLegacySetupChannels = 16;

    // The channel's settings, then "RecordDir" (when a record folder is set or kept) and
    // "InputBusArrangementType" (with a recorder bus).
    bool storeAttributes(FAttributes& attributes) override;
    // The channel's settings; except in mode 3 the record folder (a folder outside the project is
    // kept but only used once the user confirms it) and the input-bus arrangement type (-3 when
    // missing); then "ConfigureAudioChannel".
    bool restoreSettings(FAttributes& attributes, int32 mode, int32 passOn) override;
    // Nothing for data of version kFullSettingsVersion or later ("Version" in attributes); else
    // setupFromTrackData(setup, null).
    void setupFromTrack(FObject* setup, FAttributes* attributes);
    // The track's arrangement and busses from its channel setup object (attributes, a speaker
    // arrangement, or the legacy stream of type code and channel count); versionStream, when
    // given, holds a string and the int32 version first.
    void setupFromTrackData(FObject* setup, FStream* versionStream);
    // A record folder the project named outside its own folder, kept (stored again) but not
    // recorded into until confirmed; null when none.
    FNPath* getKeptRecordFolder() const { return keptRecordFolder.get(); }

    // End of store, restore and setup
    //--------------------------------------------------------------------------------------------

protected:
    void setAudioFlags(uint32 bits) { audioFlags.fetch_or(bits, std::memory_order_acq_rel); }
    void clearAudioFlags(uint32 bits) { audioFlags.fetch_and(~bits, std::memory_order_acq_rel); }

private:
    class LinkPart;
    class RingReaderPart;
    class RingWriterPart;

    // Construction steps both constructors share.
    void initMembers();
    // A report to the recorder: with a text the recorder aborts showing it, without one it
    // aborts silently; the text is kept as the last record error.
    void reportRecordError(const char16* text);
    // Sets kRecordError and reports.
    void failRecording(const char16* text);
    // The recorder is aborting (no recorder: never).
    static bool isRecorderAborting();
    // The recorder's abort lets the writers finish what a lost driver captured.
    static bool isRecorderKeepingCaptures();
    // While the file holds no frame: where in the input stream it begins (latency, pre-record)
    // and the take's offset; false while that cannot be fixed yet.
    bool fixFilePosition(int64 first, int32 count);
    // writeRecordedAudio, holding back fewer than minimumFrames new frames while no stop is set,
    // the engine runs and captures, and the recorder does not abort.
    bool writeRecorded(int64 minimumFrames);
    // Writes frames to the file; a short write is a disk error (reported, false).
    bool writeFrames(const float* samples, int64 frames);
    // Writes frames of a one-channel take from position on straight from the ring to a file
    // that takes the ring's samples as they are (no copy between them). False when the ring
    // cannot give them so (nothing written: the caller copies them); otherwise true, with whole
    // telling whether every frame went in (a failure reported). Frames the audio thread wrote
    // over meanwhile leave the file again and are reported as an overrun.
    bool writeFromRing(int64 position, int64 frames, bool& whole);
    // Writes frames of silence of channels each; false on a failure (reported).
    bool writeSilence(int64 frames, int32 channels);
    // The record file's format limit in frames (INT64_MAX without one).
    int64 getRecordFileFrameLimit();
    // The engine stopped delivering: the stop time becomes the last captured frame.
    void endAtLastCapturedFrame();
    // A stop the writer already passed: the frames after it leave the file, so that the file
    // ends on the take's last frame (lock held).
    void cutFileAtStop();
    // A stop while the engine is stopped for an overload: it captures nothing until the mixer
    // restarts it, so the stretch from the last captured frame to the stop is written as silence
    // of its length (as a stretch a suspension left out), and every file of the take ends on the
    // stop frame (lock held).
    void fillUncapturedUpToStop();
    // A channel that goes while it records: what is readable is written and the take ends at its
    // last captured frame, its file kept.
    void endRunningTake();
    // Ends the running take at `at` and starts the next file on that same frame, without
    // pre-record (lock held).
    void splitTakeAt(double at);
    // Closes the record file's stream and deletes the file (lock held).
    void closeAndDeleteRecordFile();
    void renewPreparedFileUnlessRecording();
    // Main thread: tells the take collector what the writer found since the last telling (the
    // change of the take's file offset, then the recorded frames). The collector's operations
    // change the project, so the writer thread only keeps what it has to tell.
    void tellTakeCollector();
    // Main thread (the idle step while recording): finds the project file and the event ID of the
    // take collector's track.
    void refreshRecordOrigin();
    // Writer thread: keeps written frames for the collector's live overview (bounded).
    void keepForOverview(const float* samples, int64 frames, int32 channels);
    // keepForOverview of mono samples read from the ring, which the audio thread may be writing.
    void keepRingForOverview(const float* ring, int64 frames);
    // The part the recorder bus's ring tells before its geometry changes; leaveRing takes it off
    // the recorder bus.
    RingReaderPart* getRingReader();
    void joinRing();
    void leaveRing();
    void deleteRingReader();

    LinkPart* linkPart = nullptr;

    // Read by the audio thread (trackMode) and the preload thread as well.
    std::atomic<int32> trackMode{0};
    std::atomic<uint32> audioFlags{0};
    std::atomic<IAudioEventSource*> trackSource{nullptr};
    ITakeCollector* takeCollector = nullptr;
    double preloadTime = kDefaultPreloadTime;
    String recordName;
    FNPath* externalRecordFolder = nullptr;
    int32 inputBusArrangementType = -3;
    PluxOpRecorder* recorderBus = nullptr;

    // Guarded by recordLock.
    mutable FLock recordLock{"PLUXAudioChannel record"};
    AudioAccessor* recordFile = nullptr;
    AudioFile* recordAudioFile = nullptr; // the accessor's file (no reference of its own)
    PAudioSegment* take = nullptr;
    double recordStartTime = 0.0;
    double stopTime = -1.0;
    double fileStartTime = kFileStartUnset;
    int64 fileOrigin = 0;
    int64 writtenEnd = -1;
    // The input latency (frames) the take was started with: a frame captured at time t arrives
    // this many frames later in the recorder bus's stream.
    int64 takeLatency = 0;
    // A file begun by the split at a change of the ring's geometry starts at the split frame;
    // the frames from there to the new ring's first frame (ringBeginsAt, once found) were never
    // captured and go in as silence.
    bool splitAtRingChange = false;
    int64 ringBeginsAt = -1;
    // Frames in the record file.
    int64 fileFrames = 0;
    RingReaderPart* ringReader = nullptr;
    // The file offset the take collector was last told (it hears only changes).
    double toldRecordOffset = 0.0;
    // Frames written since the last telling, interleaved at overviewChannels; beyond
    // kMaxOverviewFrames only counted, and told as silence so the overview keeps its length.
    static constexpr int64 kMaxOverviewFrames = 4 * kWriteChunkFrames;
    std::vector<float> overviewFrames;
    int32 overviewChannels = 0;
    int64 overviewSkipped = 0;
    String lastRecordError;
    // Where the running take belongs (the take journal's origin): the project file (native) and
    // the track's event ID, found on the main thread, and the start and offset the journal was told.
    std::string originProject;
    int32 originTrackId = 0;
    double originStart = 0.0;
    double originOffset = 0.0;
    // The take collector the origin was found for (compared only, never called).
    ITakeCollector* originCollector = nullptr;

    // Track playback (pluxaudiochannelplayback.cpp): the cache, its source, the player part,
    // the cached event and the dirty range, made by getTrackPlayer; a copy holds none.
    struct PlaybackState;
    struct PlaybackStateDeleter {
        void operator()(PlaybackState* state) const;
    };
    std::unique_ptr<PlaybackState, PlaybackStateDeleter> playback;
    PlaybackState& playbackState();
    // Audio thread: one block at the scrub's speed from the cache; false when it plays nothing.
    bool scrubBlock(IScrubSource& scrub, int64 frames, int32 channels, float* const* buffers);
    // Frames [from, to) from the track's events into the buffers; frames produced or a code.
    int32 readFromEvents(int64 from, int64 to, int32 channels, float* const* buffers, int32 offset);

    // Store and restore (pluxaudiochannelstorage.cpp): the project's record folder that waits for
    // the user's confirmation (owned).
    struct KeptFolderDeleter {
        void operator()(FNPath* path) const;
    };
    std::unique_ptr<FNPath, KeptFolderDeleter> keptRecordFolder;
    void restoreRecordFolder(FAttributes& attributes);
};

// The channel as an audio channel; null for a null channel and for one of another kind.
PLUXAudioChannel* castToPLUXAudioChannel(PLUXChannel* channel);
