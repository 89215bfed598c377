// `MAudioTrackRecordHost`, what a take does to the project of an audio track: the recorder of
// the track (`MTakeRecorder`) asks it for the track's context, makes the take's clip and events
// through it, collects the recording's edits in the project's open macro (one "Record" entry of
// the undo history) and reads the transport device.
//
// Event positions are converted through the owner event's context (project seconds to the
// track's units); lengths and offsets count in the clip's units. Transport time is taken as
// project time, wrapped into the cycle when the cycle is on and the time lies beyond the right
// locator. The take's clip is marked as a new recording and joins the project's pool; its origin
// time is the project time of the file's first frame. With the preference "Create Audio Images
// During Record" the clip's waveform overview is built while the take records (in the clip's
// images folder), and its file is kept with the clip. The owner event carries the recording's
// edit lock as long as its recorded events do.
// Main thread, and the channel's recording path under the recorder's lock.
#pragma once

#include "sequencer/model/audio/mtakerecorder.h"

#include <map>

class MAudioTrack;
class MCommand;
class MContext;
class MLaneRecordHandler;
class MMacroCommand;
class MRoot;
class PAudioClip;
class PClipLiveOverview;

class MAudioTrackRecordHost : public MTakeRecordHost {
public:
    explicit MAudioTrackRecordHost(MAudioTrack& track) : track(track) {}
    MAudioTrackRecordHost(const MAudioTrackRecordHost&) = delete;
    MAudioTrackRecordHost& operator=(const MAudioTrackRecordHost&) = delete;
    ~MAudioTrackRecordHost() override;

    // The clip of the recording in progress (or of the last one until the next starts); null
    // without one. No reference added.
    PAudioClip* getClip() const { return clip; }

    bool canRecord() override;
    bool openContext() override;
    void closeContext() override;
    void rangeChanged(double from, double to) override;
    void containerChanged() override;
    bool isChannelStopping() override;

    bool createClip(PAudioSegment* take) override;
    int64 getClipFrames() override;
    double getClipSampleRate() override;
    void refreshClip() override;
    void attachTake(PAudioSegment* take) override;
    void setClipOrigin(double projectSeconds) override;
    void addRegion(const char16* name, double startFrame, double frameCount, double origin) override;
    void discardClip(bool deleteFiles) override;
    bool buildsOverview() override;
    PClipLiveOverview* fetchOverview() override;
    bool takeOverviewProgress(double& from, double& to) override;
    void finishOverview() override;

    void beginMacro() override;
    void commitMacro() override;
    void dropMacro() override;
    double getEventStart(MEvent* event) override;
    void setEventStart(MEvent* event, double start) override;
    double getEventEnd(MEvent* event) override;
    void setEventEnd(MEvent* event, double end) override;
    double getEventOffset(MEvent* event) override;
    void setEventOffset(MEvent* event, double offset) override;
    void setEventName(MEvent* event, const char16* name) override;
    MEvent* createEvent() override;
    void insertEvent(MEvent* event) override;
    void removeEvent(MEvent* event) override;
    void setEditLock(MEvent* event, bool locked) override;
    int32 nextPriority() override;
    void setLane(MEvent* event, int32 lane) override;
    bool beginLanes(double from, double to, int32& baseLane) override;
    int32 nextLane() override;
    void endLanes() override;
    void replaceUnder(double from, double to, const std::vector<MEvent*>& recorded) override;
    void selectEvent(MEvent* event) override;

    bool isCycleOn() override;
    double getLeftLocator() override;
    double getRightLocator() override;
    int32 getRecordMode() override;
    double getPosition() override;
    double getTransportTime() override;
    double toProjectTime(double transportSeconds) override;
    double getProjectTimeOffset() override;

private:
    double clipUnitsToSeconds(double units) const;
    double secondsToClipUnits(double seconds) const;
    void releaseClip();
    void releaseOverview();

    MAudioTrack& track;
    MContext* context = nullptr;
    MRoot* root = nullptr;
    PAudioClip* clip = nullptr;
    // The live overview of the recording in progress, null without one.
    PClipLiveOverview* overview = nullptr;
    MMacroCommand* macro = nullptr;
    // The executed insertion of each recorded event, to take it back.
    std::map<MEvent*, MCommand*> insertions;
    // The lanes of a recording that keeps its history, null otherwise.
    MLaneRecordHandler* lanes = nullptr;
};
