// `MTakeRecorder`, the model side of recording on one audio track: while the transport records,
// the track's mixer channel writes the incoming audio into a new file and hands the track a take
// (`ITakeCollector`); the recorder turns it into a new clip, one or more events on the track
// (one per cycle pass when the cycle keeps its history), "Take %d" regions on the clip for the
// cycle passes, and one undoable macro for the whole recording.
//
// The recorder keeps the recording's state and runs the algorithm; everything it does to the
// project goes through `MTakeRecordHost` (the track's context, clip, pool, macro, lanes and the
// transport), so the audio track supplies the project and tests supply a small stand-in.
// Positions the host hands in and out are project seconds, except where "transport" is said;
// events are placed in project seconds.
//
// A take cut short (finished without a take: the audio domain changed, the track lost its
// channel) keeps what was recorded: its events end at the last frame written and the macro
// enters the undo history as at a normal stop. Only a take without frames leaves nothing.
//
// Threads: every operation takes the recorder lock; `recordedAudio` holds it only while it
// asks whether the overview is built, and feeds the overview after leaving it.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class FLock;
class MEvent;
class PAudioSegment;
class PClipLiveOverview;

class MTakeRecordHost {
public:
    // The transport's record modes ("audioRecordMode").
    enum RecordMode : int32 {
        kKeepHistory = 0,
        kCycleHistoryReplace = 1,
        kReplace = 2,
    };

    virtual ~MTakeRecordHost() = default;

    // --- the track ---

    // False when the owner event is permanently locked or its channel is frozen.
    virtual bool canRecord() = 0;
    // Fixes the owner event's context for the recording; false without one.
    virtual bool openContext() = 0;
    virtual void closeContext() = 0;
    // The owner event is told that from..to changed.
    virtual void rangeChanged(double from, double to) = 0;
    // The container is marked changed and notifies.
    virtual void containerChanged() = 0;
    // True when the channel's recording is stopping.
    virtual bool isChannelStopping() = 0;

    // --- the clip ---

    // A new clip on the take's stream, marked as a new recording, in the pool's default folder;
    // its audio marked as being written. False when none can be made.
    virtual bool createClip(PAudioSegment* take) = 0;
    virtual int64 getClipFrames() = 0;
    // Frames per second of the clip's audio (above 0 once the clip exists).
    virtual double getClipSampleRate() = 0;
    // Lets the pool show the clip's grown audio.
    virtual void refreshClip() = 0;
    // The take refers to the clip from now on.
    virtual void attachTake(PAudioSegment* take) = 0;
    virtual void setClipOrigin(double projectSeconds) = 0;
    // A locked region on the clip (frames of the clip; origin in project seconds).
    virtual void addRegion(const char16* name, double startFrame, double frameCount, double origin) = 0;
    // Takes the clip off the project's pending-update list; with deleteFiles its files and its
    // overview file are deleted (not moved to the trash) and it leaves the pool.
    virtual void discardClip(bool deleteFiles) = 0;
    // Whether the overview is built while recording (the preference, and a clip whose overview
    // can be built live); when it is, the live overview is started.
    virtual bool buildsOverview() = 0;
    // The live overview with a reference for the caller, null without one.
    virtual PClipLiveOverview* fetchOverview() = 0;
    // The seconds of the file (from its first frame) that the live overview newly covers, when it
    // grew: the clip is then marked changed and tells its dependents. False otherwise.
    virtual bool takeOverviewProgress(double& from, double& to) = 0;
    // The live overview is completed after the last frame and its file kept with the clip.
    virtual void finishOverview() = 0;

    // --- events and the macro ---

    // A new macro for the recording.
    virtual void beginMacro() = 0;
    // The macro becomes one entry of the undo history.
    virtual void commitMacro() = 0;
    // The macro is dropped without an undo entry (a recording that left nothing).
    virtual void dropMacro() = 0;
    // An event's place, in project seconds (the offset: seconds of the clip before the event's
    // audio), and its description.
    virtual double getEventStart(MEvent* event) = 0;
    virtual void setEventStart(MEvent* event, double start) = 0;
    virtual double getEventEnd(MEvent* event) = 0;
    // The length becomes end - start, not below 0.
    virtual void setEventEnd(MEvent* event, double end) = 0;
    virtual double getEventOffset(MEvent* event) = 0;
    virtual void setEventOffset(MEvent* event, double offset) = 0;
    virtual void setEventName(MEvent* event, const char16* name) = 0;
    // A new event on the clip, with one reference for the caller.
    virtual MEvent* createEvent() = 0;
    // Executes the event's insertion into the context's container and adds it to the macro.
    virtual void insertEvent(MEvent* event) = 0;
    // Takes the event out of the container and out of the macro.
    virtual void removeEvent(MEvent* event) = 0;
    // The recording's edit lock on the event and on the owner event.
    virtual void setEditLock(MEvent* event, bool locked) = 0;
    // The container's next stacking priority.
    virtual int32 nextPriority() = 0;
    virtual void setLane(MEvent* event, int32 lane) = 0;
    // The first free lane over from..to becomes the base lane; false when there is no lane
    // allocator.
    virtual bool beginLanes(double from, double to, int32& baseLane) = 0;
    virtual int32 nextLane() = 0;
    virtual void endLanes() = 0;
    // Cuts away the track's other events under from..to (the replace edit), added to the macro.
    virtual void replaceUnder(double from, double to, const std::vector<MEvent*>& recorded) = 0;
    virtual void selectEvent(MEvent* event) = 0;

    // --- the transport ---

    virtual bool isCycleOn() = 0;
    virtual double getLeftLocator() = 0;
    virtual double getRightLocator() = 0;
    virtual int32 getRecordMode() = 0;
    // The transport's position as of its last start, locate or jump, and as it moved since.
    virtual double getPosition() = 0;
    // The current position, transport seconds.
    virtual double getTransportTime() = 0;
    virtual double toProjectTime(double transportSeconds) = 0;
    // The transport's project time offset (added to origins).
    virtual double getProjectTimeOffset() = 0;
};

class MTakeRecorder {
public:
    // Recording flags.
    enum Flags : uint32 {
        kBuildOverview = 0x1,
        kCycleHistory = 0x2,
    };

    // The lookahead of the lane search without cycle.
    static constexpr double kLaneSearchLength = 2592000.0;
    // A take shorter than this does not count as a pass of its own, seconds.
    static constexpr double kShortPass = 5.0;

    MTakeRecorder();
    MTakeRecorder(const MTakeRecorder&) = delete;
    MTakeRecorder& operator=(const MTakeRecorder&) = delete;
    // Releases the recording's events and take.
    ~MTakeRecorder();

    // Not owned; null refuses every start.
    void setHost(MTakeRecordHost* newHost) { host = newHost; }
    MTakeRecordHost* getHost() const { return host; }

    bool startRecording(PAudioSegment* take);
    bool shiftRecording(double seconds);
    bool recordedAudio(const float* samples, int32 frameCount);
    bool recordRelocated();
    bool finishRecording(PAudioSegment* take);

    bool isRecording() const { return recording; }
    // The events of the recording in progress, in order (valid under the caller's care).
    const std::vector<MEvent*>& getRecordedEvents() const { return recordedEvents; }
    // The last event of the previous recording; null when none. The recorder keeps a reference,
    // so the event stays valid after it left the track (the caller checks whether it is there).
    MEvent* getLastRecordedEvent() const { return lastRecordedEvent; }
    int32 getTakeCount() const { return takeCount; }
    uint32 getRecordFlags() const { return recordFlags; }

private:
    bool startLocked(PAudioSegment* take);
    bool relocateLocked();
    bool finishLocked(PAudioSegment* take);
    void cyclePass(double position);
    void lastPass(double length);
    // A new locked event on the clip, inserted and appended; the recorder keeps the reference.
    MEvent* addEvent(double start, double end, double offset);
    void nameTake(MEvent* event, const char16* format, int32 number);
    void releaseEvents();
    void setLastRecorded(MEvent* event);
    double framesOf(double seconds) const;

    MTakeRecordHost* host = nullptr;
    FLock* lock;
    std::vector<MEvent*> recordedEvents;
    MEvent* lastRecordedEvent = nullptr;
    PAudioSegment* recordTake = nullptr;
    bool recording = false;
    bool hasLanes = false;
    // A cycle pass without history moved the first event onto the newest pass.
    bool firstShowsPass = false;
    int32 baseLane = 0;
    int32 takeCount = 0;
    uint32 recordFlags = 0;
};
