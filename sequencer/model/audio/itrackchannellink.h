// The interfaces through which an audio track and the mixer channel that plays and records it
// reach each other. The mixer lies above the model, so the model declares all three:
//
// - `ITrackChannelLink`, answered by the audio channel through its queryInterface: the track
//   hands it the track's event source and take collector when it connects (null for both when
//   it disconnects), tells it where the play data changed, and asks whether a stop is pending;
// - `IAudioEventSource`, answered by the audio track: the playback segment that plays at or
//   after a time, for the channel's disk reader and the waveform display;
// - `ITakeCollector`, answered by the audio track: the receiver of the takes the channel
//   records, of the file offset of a take and of the recorded samples (for the live overview).
//
// A take is a `PAudioSegment` the channel makes for the stream of its record file: its start is
// the record start (transport seconds), its offset the take's place in the file (seconds from
// the file's first frame to the start, the pre-record), its end the stop, and its source the
// stream being written. The collector may keep a reference to it until `finishRecording`.
//
// The channel keeps a reference to the source and the collector it is given and releases them
// when it is given others or null. Threads: `setTrackSource`, `setTakeCollector`,
// `invalidatePlayback` and `getEventAt` are called on the main thread and the channel's preload
// thread; the collector's operations on the channel's recording path and the main thread's idle.
// None of them runs on the audio thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class ASpeakerArrangement;
class IAudioEventSource;
class ITakeCollector;
class PAudioSegment;

class ITrackChannelLink : public FUnknown {
public:
    // {6772E9E7-1B98-4061-A780-16EA559C4BAA}
    static constexpr TUID iid = makeTUID(0x6772E9E7, 0x1B984061, 0xA78016EA, 0x559C4BAA);

    // The track's event lookup (null detaches); the channel keeps a reference.
    virtual void setTrackSource(IAudioEventSource* source) = 0;
    // The track's take collector (null detaches); the channel keeps a reference.
    virtual void setTakeCollector(ITakeCollector* collector) = 0;
    // The play data changed: with whole true between from and to (seconds; both 0 for the whole
    // track), the channel drops what it read ahead there.
    virtual void invalidatePlayback(bool whole, double from, double to) = 0;
    // True while the channel's recording is stopping (a stop time is set).
    virtual bool isStopPending() = 0;
    // Copies the channel's track output arrangement into out; false when it has none.
    virtual bool getTrackArrangement(ASpeakerArrangement* out) = 0;

protected:
    ~ITrackChannelLink() = default;
};

// The caller's memory of its last lookup. entry is the caller's: the source only reads it.
struct AudioEventCache {
    // The source's change count when the entry was found; a different count means the play data
    // were rebuilt since and the entry may be gone.
    int32 changeCount = 0;
    bool hasEntry = false;
    PAudioSegment* entry = nullptr;
};

class IAudioEventSource : public FUnknown {
public:
    // {77B644AE-362B-4A19-8C9D-3164152E968F}
    static constexpr TUID iid = makeTUID(0x77B644AE, 0x362B4A19, 0x8C9D3164, 0x152E968F);

    // While cache.changeCount equals the source's change count and the cache holds an entry,
    // the entry (with a reference added; null when the entry is null). Otherwise the cache's
    // count becomes the source's and the first queued segment whose end is at or after time
    // (seconds) is returned with a reference; null when none. The caller releases the result.
    virtual PAudioSegment* getEventAt(double time, AudioEventCache& cache) = 0;
    // Writes 0 into reserved and the source's change count into count.
    virtual void getChangeCount(int32& reserved, int32& count) = 0;

protected:
    ~IAudioEventSource() = default;
};

class ITakeCollector : public FUnknown {
public:
    // {3A02AE4F-C9D7-4EA9-9625-8488E0B6EAE2}
    static constexpr TUID iid = makeTUID(0x3A02AE4F, 0xC9D74EA9, 0x96258488, 0xE0B6EAE2);

    // A new take begins; false refuses it (the channel then records nothing).
    virtual bool startRecording(PAudioSegment* take) = 0;
    // The take's file offset grew by seconds (the pre-record fixed once the first frames are
    // known). Callers pass only the change since their last call. False when not recording.
    virtual bool shiftRecording(double seconds) = 0;
    // Frames just written to the take's file: interleaved 32-bit floats at the file's channel
    // count, frameCount frames. Feeds the live overview; true.
    virtual bool recordedAudio(const float* samples, int32 frameCount) = 0;
    // Called on every idle while recording: the take's events follow the transport (the end
    // grows, cycle passes make new events). False when the channel stops.
    virtual bool recordRelocated() = 0;
    // The take ended. Null: the take in progress was cut short (the track lost its channel, the
    // audio domain changed); its end is the current position. False without any take.
    virtual bool finishRecording(PAudioSegment* take) = 0;

protected:
    ~ITakeCollector() = default;
};
