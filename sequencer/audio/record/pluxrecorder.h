// `PLUXRecorder`, the recorder: it turns the transport's record start and stop, and record-enable
// changes of single channels, into per-channel record requests with exact times, and hands them to
// the audio channels (irecordchannel.h) on the main thread. The channels do the work on their
// files; the recorder decides when, keeps the requests in order, splits files that reach their
// size limit, journals the files being written and aborts recording on a full disk or a write
// error with a message.
//
// It also owns the counted processing lock that keeps the disk loader threads (pluxpreloader.h)
// away from the channel lists while the engine changes, the preload time and the list of extra
// playback streams the preloader fills besides the channels' own.
//
// Exactly one recorder exists at a time, made by the multitrack audio device and reachable
// through `instance` until it goes. What it asks of the transport and of the UI goes through two
// small interfaces (`IRecorderTransport`, `IRecorderUI`); the transport's default uses the
// application's transport, the UI's comes from the factory the application installs at start-up
// (over the UI controller); tests install their own.
//
// Threads and locks: `startRecording` and `stopRecording` run on the thread that processes the
// transport's commands; `onRecordEnableChanged`, the idle step and request processing on the main
// thread; `noteSplitCandidate` on the preloader thread. All of them hold the recorder's lock while
// they touch the pending requests or the split candidates. The counted processing lock is taken
// only on the main thread (checked in debug builds); lock order: the counted processing lock, then
// the recorder's lock, then a channel's own.
#pragma once

#include "sequencer/audio/files/audiofilefinishpass.h"
#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/flock.h"

#include <atomic>
#include <string>
#include <vector>

class IRecordChannel;
class IRecorderHost;
class IRecordListener;
class PluxPreloader;
class PluxStreamCache;
class PluxTakeJournal;
class String;

// What the recorder and the preloader ask of the transport.
class IRecorderTransport {
public:
    // The preloader's view of the transport's mode word.
    enum Mode : int32 { kModeNormal = 0, kModeDirect = 1, kModeScrubbing = 2 };

    virtual ~IRecorderTransport() = default;

    // The transport's record mode is on.
    virtual bool isRecordMode() = 0;
    // The transport runs (plays or records).
    virtual bool isRunning() = 0;
    // The current position on the transport's time line, seconds.
    virtual double getPosition() = 0;
    // The current edit position: the position recorded by an active group edit, else the
    // position of the global time source; seconds.
    virtual double getEditPosition() = 0;
    // A group edit is under way (requests are processed when it ends).
    virtual bool isGroupEditActive() = 0;
    // Asks the transport to leave record mode; false when it refuses (its record lock is on).
    virtual bool requestRecordOff() = 0;
    // Stops the transport; false when it refuses (its record lock is on).
    virtual bool stop() = 0;
    // Waits until the transport's command queue is empty, at most 5000 ms; false when it did not.
    virtual bool waitUntilIdle() = 0;
    // The mode word, one of Mode (other values: nothing to preload).
    virtual int32 getMode() = 0;
    // The scrub position in samples; false when it is not available yet.
    virtual bool getScrubPosition(int64& samples) = 0;
    // Registers or unregisters the recorder's record listener.
    virtual void addRecordListener(IRecordListener* listener) = 0;
    virtual void removeRecordListener(IRecordListener* listener) = 0;
    // While the transport runs: the earliest time (seconds, as the record listener hears
    // them) a record stop still to come may fall at. A transport tells its stops after the
    // engine passed their time, so the frames after it may still be left out of the take.
    // False when no such bound is known (the default). Any thread.
    virtual bool getEarliestStopTime(double& time) {
        (void)time;
        return false;
    }
};

// What the recorder asks of the UI.
class IRecorderUI {
public:
    virtual ~IRecorderUI() = default;

    // Posts a "Notification" with the text (an alert when delivered).
    virtual void postNotification(const String& text) = 0;
    // Shows a notification popup without time-out and lets the UI redraw once.
    virtual void showPopup(const String& text) = 0;
    // Closes the popup of showPopup.
    virtual void closePopup() = 0;
    // Registers or unregisters the recorder for the "Idle" message.
    virtual void addIdleListener(CmObject* listener) = 0;
    virtual void removeIdleListener(CmObject* listener) = 0;
};

class PLUXRecorder : public CmObject {
public:
    CMOBJECT_CLASS(PLUXRecorder, CmObject)

    // The texts the recorder shows or is handed.
    static constexpr const char16* kDiskFullText = u"Audio recording aborted. The Disk is full!\n";
    static constexpr const char16* kTooManyTracksText = u"Recording Error: Too many tracks recording.";
    static constexpr const char16* kDriverNotRunningText = u"Recording Error: Zulo driver is not running.";
    static constexpr const char16* kDiskWriteErrorText = u"Recording Error: Disk write error.";
    static constexpr const char16* kFinishingRecordText = u"Finishing Record...";
    // More pending stops than this bring up kFinishingRecordText while they are processed.
    static constexpr int32 kQuietStopCount = 64;
    // The preload time at construction, seconds.
    static constexpr double kDefaultPreloadSeconds = 2.0;

    // The host (not owned; may be null in tests) is told about record-enable and record-state
    // changes and asked whether the disk is nearly full. Becomes the process's recorder.
    explicit PLUXRecorder(IRecorderHost* host = nullptr);
    PLUXRecorder(const PLUXRecorder&) = delete;
    PLUXRecorder& operator=(const PLUXRecorder&) = delete;
    // Stops streaming when it runs, releases the pending requests and withdraws.
    ~PLUXRecorder() override;

    // The process's recorder, or null when none exists. Any thread.
    static PLUXRecorder* instance();

    // Null restores the defaults: the application's transport and the default UI. Not owned.
    // While streaming, the record listener moves from the old transport to the new one.
    void setTransport(IRecorderTransport* transport);
    void setUI(IRecorderUI* ui);
    void setHost(IRecorderHost* host);
    IRecorderTransport& getTransport();
    IRecorderUI& getUI();

    // Makes the default UI of every recorder made from now on (owned by the recorder); the
    // application installs its own over the UI controller while static data is initialised.
    // Without a factory (or when it answers null) the default UI shows nothing and registers
    // nothing, as there is no UI controller to reach.
    using UIFactory = IRecorderUI* (*)();
    static void setDefaultUIFactory(UIFactory factory);

    // --- record requests ---

    // Queues a start at time for every record-enabled channel that does not record; refuses (and
    // aborts with kDiskFullText) when the host says the disk is nearly full, and (aborting with
    // kDiskWriteErrorText) while streaming could not start. Transport thread.
    bool startRecording(double time);
    // Queues a stop at time for every recording channel. True.
    bool stopRecording(double time);
    // A channel's record enable changed (main thread): starts or stops it at the edit position
    // while the transport records; prepares its file when it became enabled (switching it back
    // off when that fails: false).
    bool onRecordEnableChanged(IRecordChannel* channel);
    // Some channel records without a pending stop, or has a start pending.
    bool isAnyChannelRecording();
    // Ends the recording once: stops the transport (waiting for it with waitForTransport) and
    // posts message, when given, as a notification. Ignored while an abort is under way, until
    // the next startRecording. A transport whose record lock refuses the record-off does not end
    // the take: the recording channels are stopped here all the same (a disk or a device that
    // can no longer feed the take ends it whatever the user locked), and a refused stop is asked
    // again at every idle step until the transport takes it (the lock goes once nothing records).
    // keepsCaptures: the abort comes from a device that can feed nothing more, so the channels
    // still write every frame it captured before they end; an abort of any other kind, also one
    // reported while such an abort runs, stops their writers at once.
    void abortRecording(const char16* message, bool waitForTransport = false, bool keepsCaptures = false);
    bool isAborting() const { return aborting.load(std::memory_order_acquire) != kNotAborting; }
    // An abort runs that lets the channels write what was captured before it.
    bool isAbortKeepingCaptures() const {
        return aborting.load(std::memory_order_acquire) == kAbortKeepingCaptures;
    }
    // Pending starts plus pending stops.
    int32 countPendingRequests();
    // Pending stops of the process (any thread).
    static int32 countPendingStops();
    // The transport's earliest time of a record stop still to come; false when it knows none.
    // The record channels' writers leave the frames after it in the ring. Any thread.
    bool getEarliestStopTime(double& time);
    // Main thread, recorder's lock taken here: waits for every pending stop's data, begins and
    // ends the takes in order, prepares the stopped channels' next files, empties the list and
    // brings the take journal up to date.
    void processRecordRequests();

    // --- split candidates ---

    // Preloader thread: after channel flushed, notes it when its file is nearly full (unless a
    // start or stop is pending for it or it is noted already).
    void noteSplitCandidate(IRecordChannel* channel);
    int32 countSplitCandidates();
    // Main thread, before a channel goes: drops its pending requests and its candidacy.
    void forgetChannel(IRecordChannel* channel);

    // --- idle ---

    // "Idle": processes pending requests (with kFinishingRecordText above kQuietStopCount pending
    // stops) and splits the candidates at the earlier of the transport position (on the sample
    // grid) and the time each file reaches its limit. Handled for "Idle" only.
    int32 handleMessage(FMessage* message) override;
    void idle();

    // --- preload and streams ---

    // Suspends the engine, stores the time, resizes every channel's playback stream, and resumes
    // it on leaving. Nothing when unchanged.
    void setPreloadSeconds(double seconds);
    double getPreloadSeconds() const { return preloadSeconds.load(std::memory_order_acquire); }
    // Under the counted processing lock: adds the stream unless listed, or removes it.
    bool addExtraStream(PluxStreamCache* stream);
    bool removeExtraStream(PluxStreamCache* stream);
    // The preloader's walk (it holds the processing lock's mutex for its step).
    int32 countExtraStreams() const;
    PluxStreamCache* getExtraStream(int32 index) const;

    // --- counted processing lock ---

    // take: counts up, the first taker locks the mutex; else counts down, the last releaser
    // unlocks it. Answers the count before. Main thread.
    int32 lockProcessing(bool take);
    bool isProcessingLocked() const;

    // --- streaming: the preloader and loader threads ---

    // Starts the loaders and the preloader, registers the record listener and the idle listener.
    // False when the preloader thread could not be started: nothing reaches the disk then, and
    // every record start until the next start of streaming is refused and aborted with
    // kDiskWriteErrorText (the listeners are registered all the same, so the start is heard).
    bool startStreaming();
    // Stops the threads (at most 2000 ms each) and unregisters both.
    void stopStreaming();
    bool isStreaming() const { return streaming; }
    // Streaming was asked for and its preloader thread could not be started.
    bool isStreamingRefused() const { return streamingRefused.load(std::memory_order_acquire); }
    float getDiskLoad() const;
    bool isDiskOverloaded() const;
    PluxPreloader& getPreloader();

    // --- take journal ---

    // The journal of the files being written: the recorder's own at the default place until a
    // test sets another (not owned); null journals nothing.
    void setTakeJournal(PluxTakeJournal* journal);
    PluxTakeJournal* getTakeJournal() const { return journal; }
    // Device activation: repairs every file a previous run left listed and empties the journal
    // (files this run is preparing or recording stay listed and untouched). Answers the number of
    // files repaired or deleted.
    int32 repairInterruptedTakes();
    // A channel's record file at path (native, as getRecordFilePath answers it) was created
    // (listed), or deleted or taken over by a finished take (unlisted). The journal lists the
    // prepared files too, so that a file a crash left without frames is deleted by the repair.
    void listPreparedFile(const String& path, bool listed);
    // Journal changes between a begin and the outermost end are written once, at that end: a pass
    // over many channels (their takes ended, their next files prepared) replaces the journal once
    // instead of once per file, each replacement being two flushes to the disk. Nested.
    void beginJournalBatch();
    void endJournalBatch();
    // A batch for the scope's life on recorder (none when null): a caller that record-enables or
    // prepares many channels at once holds one around the pass, so that the journal is replaced
    // once, before the pass returns, and lists every file the pass prepared. The files whose
    // takes the pass ends are finished in one finish pass (AudioFileFinishPass) of the scope's
    // thread, which waits for all of them to reach the disk before the journal is written.
    class JournalBatch {
    public:
        explicit JournalBatch(PLUXRecorder* recorder) : recorder(recorder) {
            if (recorder) recorder->beginJournalBatch();
        }
        ~JournalBatch() {
            finishing.end();
            if (recorder) recorder->endJournalBatch();
        }
        JournalBatch(const JournalBatch&) = delete;
        JournalBatch& operator=(const JournalBatch&) = delete;

    private:
        PLUXRecorder* recorder;
        AudioFileFinishPass finishing;
    };
    // A running take's origin (its project, track or file start) changed: the journal is written
    // again at the next idle step. Any thread.
    void noteJournalOriginChanged() { journalOriginChanged.store(true, std::memory_order_release); }
    // A take that ended stays in the journal, with its origin, until a saved project holds its
    // events, so that a kill between its end and the save still brings it back. A project file
    // (native path) was saved holding the events of the files held: the finished takes of those
    // files leave the journal. Main thread.
    void releaseSavedTakes(const std::vector<std::string>& held);
    // The project at project (native path) closes: its finished takes leave the journal, saved
    // or not (the user's choice). Main thread.
    void releaseTakesOfProject(const std::string& project);
    // The finished takes the journal keeps (journalLock taken here).
    std::vector<PluxTakeEntry> getFinishedTakes();

    // The recorder's lock (requests, split candidates, record state changes).
    FLock& getLock() { return lock; }

private:
    class RecordRequest;
    class RecordListener;
    class DefaultTransport;
    class HeadlessUI;

    // Index of channel among the mixer's audio channels, -1 when it is none of them.
    static int32 findChannelIndex(IRecordChannel* channel);
    // Appends a request (lock held) and tells the host.
    void queueRequest(IRecordChannel* channel, int32 index, double time, bool isStart);
    bool hasPendingStart(IRecordChannel* channel) const;
    // Some channel records without a pending stop, or has a start pending (flags only, no lock).
    bool anyChannelRecording();
    // Rewrites the journal with the files of the channels that record (lock held).
    void updateJournal();
    // The files of running takes, the finished ones no saved project holds, the prepared ones and
    // those not yet repaired (journalLock held).
    std::vector<PluxTakeEntry> journalEntries() const;
    // Writes the journal when what it should list changed (journalLock held).
    void writeJournal();
    void splitCandidates();

    IRecorderHost* host;
    // Set on the main thread, read by the preloader and the control thread as well.
    std::atomic<IRecorderTransport*> transport{nullptr};
    IRecorderUI* ui = nullptr;
    DefaultTransport* defaultTransport;
    IRecorderUI* defaultUI;
    RecordListener* recordListener;
    PluxTakeJournal* ownJournal;
    PluxTakeJournal* journal = nullptr;
    // The files the journal lists now, and what it should list: the files of the running takes,
    // the prepared ones and, until the repair, those an earlier run left listed (all guarded by
    // journalLock, a leaf lock also taken under a channel's record lock).
    std::vector<PluxTakeEntry> journaledFiles;
    std::vector<PluxTakeEntry> runningFiles;
    // Takes that ended and that no saved project holds yet.
    std::vector<PluxTakeEntry> finishedFiles;
    std::vector<std::string> preparedFiles;
    std::vector<PluxTakeEntry> inheritedFiles;
    bool journalInherited = false;
    std::atomic<bool> journalOriginChanged{false};
    // Open journal batches, and whether a write waits for the outermost end (journalLock).
    int32 journalBatchDepth = 0;
    bool journalBatchChanged = false;
    FLock journalLock{"PLUXRecorderJournal"};
    std::atomic<double> preloadSeconds{kDefaultPreloadSeconds};
    std::vector<PluxStreamCache*> extraStreams;
    std::vector<IRecordChannel*> splitList;
    std::vector<RecordRequest*> pending;
    FLock lock{"PLUXRecorder"};
    // Guards splitList only (the preloader never waits for the recorder's lock).
    FLock splitLock{"PLUXRecorderSplits"};
    // Whether an abort runs, and of which kind; one atomic, so that a writer never sees an abort
    // without its kind.
    enum AbortState : int32 { kNotAborting, kAbortStoppingWriters, kAbortKeepingCaptures };
    std::atomic<int32> aborting{kNotAborting};
    // An abort that could not take the lock leaves its stop to the idle step.
    std::atomic<bool> stopDeferred{false};
    // The abort's transport stop was refused (a record lock); the idle step asks again.
    std::atomic<bool> abortStopPending{false};
    std::atomic<double> deferredStop{0.0};
    bool streaming = false;
    std::atomic<bool> streamingRefused{false};
};

// Holds one count of the counted processing lock for the scope: taken by the constructor and
// released by the destructor (also when the scope is left by an exception), both only when a
// recorder exists. Main thread.
class ProcessingLockGuard {
public:
    ProcessingLockGuard();
    ~ProcessingLockGuard();
    ProcessingLockGuard(const ProcessingLockGuard&) = delete;
    ProcessingLockGuard& operator=(const ProcessingLockGuard&) = delete;

private:
    PLUXRecorder* recorder;
};
