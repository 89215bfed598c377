// How the audio edit functions find what they work on, and the crossfade preset they share.
//
// `collectAudioEvents` fills an `AudioEventCandidates` (an `MEditCandidateList` with the time
// filter of a range selection) from a viewer: the event it edits when it shows a clip, else the
// audio events of its editor's selection (or, when that is empty, of its current part),
// leaving out events with the full edit lock and events on locked tracks. `collectAudioClips`
// gives the clips of those events, each once.
//
// The crossfade preset is an attribute tree in the defaults pool (group "Crossfade Settings",
// name "Crossfade Preset") with the children "FadeOut" and "FadeIn", each with an optional curve
// "Curve" and length "Length" (seconds). It comes from outside (the settings file), so every
// entry is type-tested and a length that is not a finite number counts as missing.
//
// Main thread only.
#pragma once

#include "sequencer/model/edit/meditcandidatelist.h"

#include <vector>

class FAttributes;
class IEditViewer;
class MContext;
class MInterpolator;
class PAudioClip;

class AudioEventCandidates {
public:
    // Bits of the flags of `collectAudioEvents`.
    enum CollectFlags : int32 {
        kNoFallback = 0x01,          // with kCurrentPartFallback: no fallback
        kNoRangeSelection = 0x04,    // fail on a range selection
        kCurrentPartFallback = 0x08, // an empty event selection takes the current part's events
        kNoShownClip = 0x10,         // fail when the viewer shows a clip
        kAnyMedia = 0x20,            // every selected event with media, not only audio events
        kNoClipFallback = 0x40,      // collectAudioClips: not the clip the viewer shows
        kContextLookupFlag = 0x80,   // handed to the viewer's context lookup
    };

    MEditCandidateList& getList() { return list; }
    const MEditCandidateList& getList() const { return list; }
    int32 count() const { return list.count(); }
    MEvent* eventAt(int32 index) const { return list.at(index).event; }
    MContext* contextAt(int32 index) const { return list.at(index).context; }

    bool hasRange() const { return rangeSet; }
    double getRangeStart() const { return rangeStart; }
    double getRangeEnd() const { return rangeEnd; }
    void setRange(double start, double end);
    void clearRange() { rangeSet = false; }

private:
    MEditCandidateList list;
    bool rangeSet = false;
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
};

// The context behind a viewer's object, or null.
MContext* asContext(CmObject* object);
// The viewer's context for event (flags: those of collectAudioEvents).
MContext* findViewerContext(IEditViewer* viewer, MEvent* event, int32 flags);
// Whether the context's track is locked against edits.
bool isTrackLocked(MContext* context);

bool collectAudioEvents(IEditViewer* viewer, AudioEventCandidates& list, bool checkOnly, int32 flags);
// The clips are not retained: they live while their events do.
bool collectAudioClips(IEditViewer* viewer, std::vector<PAudioClip*>& clips, bool checkOnly, int32 flags);

struct CrossfadePreset {
    static constexpr const char8* kGroup = "Crossfade Settings";
    static constexpr const char8* kName = "Crossfade Preset";
    static constexpr const char8* kType = "FAttributes";
    static constexpr const char8* kFadeOut = "FadeOut";
    static constexpr const char8* kFadeIn = "FadeIn";
    static constexpr const char8* kCurve = "Curve";
    static constexpr const char8* kLength = "Length";
    // The length without a preset.
    static constexpr double kDefaultLength = 0.03;
};

// New curves (one reference each): the preset's, else linear ones of length 1.
MInterpolator* getCrossfadePresetFadeOutCurve();
MInterpolator* getCrossfadePresetFadeInCurve();
// The longer of the two preset lengths; kDefaultLength when either is missing.
double getCrossfadePresetLength();
// The same read from a given preset tree (null: none), for the pool's entry and its readers.
MInterpolator* crossfadePresetCurve(FAttributes* preset, bool fadeIn);
double crossfadePresetLength(FAttributes* preset);
