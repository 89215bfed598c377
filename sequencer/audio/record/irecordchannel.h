// `IRecordChannel`: what the disk side of the audio engine (the recorder and the preloader in
// `record/`) asks of one audio channel of the mixer. The mixer's audio channel implements it; the
// mixer side of the engine (graph/ienginesides.h) hands the channels out by index.
//
// The channel owns its record file from preparation through the take to its closing and does the
// writing; the recorder only decides when each operation runs and in which order, and the
// preloader calls the writer and fills the channel's playback stream.
//
// Times are transport times in seconds. The channel's record flags:
//   0x002  input monitoring is on (the preloader does not wait for its playback stream)
//   0x004  a stop is pending (set by `requestStop`, cleared by the recorder after `stopRecording`)
//   0x008  a start is pending (set by the recorder when it queues a start, cleared after
//          `startRecording`)
//   0x010  recording
//
// Threads and locks: every operation takes the channel's own record lock, which comes after the
// counted processing lock and the recorder's lock. `prepareRecordFile`, `discardRecordFile`,
// `renewRecordFile` and the record-enable value run on the main thread; `startRecording`,
// `stopRecording`, `splitRecording` and `waitForRecordedData` on the thread that processes the
// recorder's requests (main); `writeRecordedAudio`, `isRecordFileNearlyFull`,
// `getRecordFileLimitTime` and `syncRecordFile` on the preloader thread. None of them is called
// on the audio thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class AudioAccessor;
class PluxStreamCache;
class String;
struct PluxTakeEntry;

class IRecordChannel {
public:
    // The record flags above.
    enum RecordFlags : int32 {
        kInputMonitoring = 0x002,
        kRecordStopPending = 0x004,
        kRecordStartPending = 0x008,
        kRecordRunning = 0x010,
    };

    // True for record flags of a take that runs without a pending stop, or whose start is queued.
    static constexpr bool isRecordingOrStarting(int32 flags) {
        return ((flags & kRecordRunning) && !(flags & kRecordStopPending)) || (flags & kRecordStartPending);
    }

    // A record file is nearly full this many frames before its limit.
    static constexpr int64 kNearlyFullFrames = 199999;

    virtual ~IRecordChannel() = default;

    // --- record flags and record enable ---

    virtual int32 getRecordFlags() = 0;
    // Sets (on) or clears the given bits of the record flags; only kRecordStartPending and
    // kRecordStopPending are changed this way.
    virtual void changeRecordFlags(int32 bits, bool on) = 0;
    // The "recordEnable" value: above 0 when the channel is record-enabled.
    virtual int32 getRecordEnable() = 0;
    // Switches the record-enable value (used to switch it back off when a file fails).
    virtual void setRecordEnable(bool on) = 0;

    // --- the record file ---

    // Creates the next record file when none is prepared; false when none could be made.
    virtual bool prepareRecordFile() = 0;
    // Closes and deletes a prepared file; while recording only when forced. False when it
    // refused.
    virtual bool discardRecordFile(bool force) = 0;
    // Discards a prepared file and prepares a new one; false when none was prepared or the new
    // one failed.
    virtual bool renewRecordFile() = 0;
    // The path of the prepared or recorded file, empty without one (the take journal lists it).
    virtual bool getRecordFilePath(String& path) = 0;
    // While a take runs: where it belongs (the project file, the track's event ID, the take's start
    // and its offset into the file) into entry's origin, for the take journal. False, changing nothing,
    // when that is not known.
    virtual bool getRecordFileOrigin(PluxTakeEntry& entry) {
        (void)entry;
        return false;
    }

    // --- the take ---

    // Begins a take at time, into suppliedFile when given (kept by the channel), else into the
    // prepared file. False when it could not begin.
    virtual bool startRecording(double time, AudioAccessor* suppliedFile) = 0;
    // Marks the stop: sets kRecordStopPending and the stop time.
    virtual void requestStop(double time) = 0;
    // Waits (without the lock, in short sleeps, bounded) until the frames up to time are on disk.
    virtual void waitForRecordedData(double time) = 0;
    // Preloader thread: writes what the recorder bus holds into the file, never past the file's
    // limit (frames beyond it wait in the ring for the next file). True when it wrote something.
    virtual bool writeRecordedAudio() = 0;
    // Preloader thread, its normal steps: as writeRecordedAudio, but fewer new frames than a
    // batch, with no stop to reach and the engine running, wait in the ring for a later step, so
    // that every file takes few large writes however many tracks record. By default every write.
    virtual bool writeRecordedAudioInBatches() { return writeRecordedAudio(); }
    // Ends the take at time (the last frames up to it are written first).
    virtual void stopRecording(double time) = 0;
    // Ends the file at time and goes on in a new one from exactly that frame.
    virtual void splitRecording(double time) = 0;
    // Whether the file keeps up with the input.
    virtual bool isRecordingHealthy() = 0;
    // Preloader thread: the file holds no more than kNearlyFullFrames frames less than it may.
    virtual bool isRecordFileNearlyFull() = 0;
    // Preloader or main thread: the transport time at which the file reaches its limit; false
    // when the file has no limit or its position on the time line is not fixed yet.
    virtual bool getRecordFileLimitTime(double& time) = 0;
    // Main thread, while recording: the transport time up to which the input is captured and
    // readable (the end of what the recorder bus holds); false when it is not known.
    virtual bool getCapturedEndTime(double& time) {
        (void)time;
        return false;
    }
    // Preloader thread, while recording: writes the file's current sizes into its header (no
    // other byte changes) and flushes the samples written so far and the header to the disk
    // (fdatasync), so that an interruption loses nothing written before. True when done or when
    // nothing needed it; false when the sizes or the flush failed.
    virtual bool syncRecordFile() = 0;
    // syncRecordFile in two halves, for the preloader's round over every recording file:
    // beginRecordFileSync writes the current sizes into the header and starts writing the file to
    // the disk without waiting; finishRecordFileSync waits until the samples and the header of the
    // begin are there. The round begins every file before it finishes the first, so that the disk
    // takes all files at once and one journal commit carries all their sizes. By default the
    // begin is the whole sync and the finish has nothing left to do.
    virtual bool beginRecordFileSync() { return syncRecordFile(); }
    virtual bool finishRecordFileSync() { return true; }

    // --- playback side, for the preloader ---

    // The channel's playback stream, null without one (no reference added).
    virtual PluxStreamCache* getPlaybackStream() = 0;
    // True while the channel plays its track (its stream is filled).
    virtual bool isPlaying() = 0;
    // Resizes the playback stream for seconds of preload.
    virtual void resizePlaybackStream(double seconds) = 0;
};
