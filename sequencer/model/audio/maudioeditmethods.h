// `MAudioEditMethods`, the edit methods of audio events: one static object serves every audio
// event (`MAudioEvent::getEditMethods`). It answers the viewers' questions about the actions of
// the categories "Audio", "Edit" and "Quantize Category" and runs the audio edit functions
// (functions/maudioeditfunctions.h) behind them.
//
// The answers of `interpretAction`: 1 interpreted (in a check: available), -1 not possible here
// (shown disabled), 0 not an action of these methods, 5 taken with nothing done.
//
// The module's start-up (one-time procedure "MAudioEditMethods", level 50) makes the value of
// "On Processing Shared Clips" and files it and "Playback Toggle triggers Local Preview" with the
// preference manager when there is one; the shut-down releases the value.
//
// Main thread only.
#pragma once

#include "sequencer/model/edit/events/meditmethods.h"

class UMenuValue;

class MAudioEditMethods : public MEditMethods {
public:
    // The choices of `newVersionMode`, in order.
    enum NewVersionMode : int32 { kOpenOptionsDialog = 0, kAssumeNewVersions = 1, kAssumeSkipping = 2 };

    static constexpr const char8* kAudioCategory = "Audio";
    static constexpr const char8* kEditCategory = "Edit";
    static constexpr const char8* kQuantizeCategory = "Quantize Category";
    // The preferences' storage (group and name in the defaults pool) and pages.
    static constexpr const char8* kNewVersionGroup = "Audio";
    static constexpr const char8* kNewVersionKey = "New Version Mode";
    static constexpr const char8* kLocalPreviewGroup = "Transport";
    static constexpr const char8* kLocalPreviewKey = "Local Preview Start/Stop";
    static constexpr const char16* kNewVersionPage = u"Editing/Audio";
    static constexpr const char16* kLocalPreviewPage = u"Transport";

    static MAudioEditMethods& instance();

    int32 interpretAction(IEditViewer* viewer, GAction* action, bool checkOnly) override;

    // --- placing, copying and timing events (maudioeventmethods.cpp) ---

    // Clips outside their pool's trash, objects that the object converters turn into a path
    // that they turn into a clip (a dropped file), audio events and audio part events.
    bool acceptsObject(FObject* object, FObject* target, int32 flags) override;
    // An audio event without clip counts samples at the project's rate (one shared domain, set
    // again on every call); other events as in the base.
    const TTimeDomain* getEditTimeDomain(MContext* context, MEvent* event) override;
    // A new event of a dropped clip (added to the context's pool first) over the whole clip, at
    // position; another object is turned into a path and that into a new clip by the object
    // converters. Null when no clip comes of it or for a clip in its pool's trash.
    MEvent* createEventForObject(MContext* context, FObject* object, double position) override;
    // The base's copies; crossfades between copied events are linked between their copies, and
    // copies for another project get clips of that project's pool.
    bool copyEvents(MRoot* targetRoot, CmContainer* source, CmContainer* target, int32 kind,
                    int32 flag) override;
    // A pitch command to the semitones (limited to -24..24), keeping the fine tune.
    MCommand* createTransposeCommand(MEvent* event, MDataNode* node, int32 semitones) override;
    // The base's, never splitting events at the edges.
    bool copyRange(MContext* context, double start, double length, int32 options, int32 value,
                   CmContainer* target) override;
    // Up to a crossfade successor's start when the successor is in events.
    double getEffectiveLength(MContext* context, MEvent* event, CmContainer* events) override;

    // --- mute, replacing audio, root key and clip copies ---

    // The clip dropped onto an audio event replaces its clip ("Replace Audio", one undo step);
    // a clip several events use asks whether all of them change. Answers what the replacement
    // answered.
    bool replaceAudioByDrop(MContext* context, MEvent* target, FObject* object) override;
    // A root-key command for the event's clip, none when the key is in place or a command of the
    // builder acts on the clip already (events that share it give one). Always true.
    bool addRootKeyCommand(MCommandBuilder& builder, MEvent* event, FObject* unused, int16 key) override;
    // Nothing here yet: the track colours have no mode that takes a clip's musical category.
    void setTrackColorFromClip(MEvent* track, FObject* object) override;
    void relinkCopiedCrossfades(CmContainer* events) override;
    // An audio event gets a copy of its clip, which takes the old clip's place in the pool folder.
    bool makeClipUnique(MCommandBuilder& builder, MContext* context, MEvent* event) override;
    // For an audio event also: its clip is online.
    bool canEditMedia(MEvent* event, int32 a, int32 b) override;
    bool handlesEvent(MEvent* event) override;

    // The question of a drop onto a shared clip and its buttons (answers 1, 2, 3).
    static constexpr const char16* kReplaceAllQuestion =
        u"Do you want to modify all events that refer to the same audio material?";
    static constexpr const char16* kReplaceAllButton = u"All";
    static constexpr const char16* kReplaceOnlyThisButton = u"Only this";
    static constexpr const char16* kReplaceCancelButton = u"Cancel";
    static constexpr const char16* kReplaceAudioTitle = u"Replace Audio";
    static constexpr int32 kTransposeLimit = 24;

    // The start-up and shut-down of the module state.
    static bool initialize();
    static bool terminate();

    // Nothing without the value; 0 without it.
    static void setNewVersionMode(int32 mode);
    static int32 getNewVersionMode();
    // The value while the module runs (no reference added), else null.
    static UMenuValue* getNewVersionModeValue();
    static bool isLocalPreviewToggle();
    static void setLocalPreviewToggle(bool on);

private:
    int32 interpretAudioAction(IEditViewer* viewer, GAction* action, bool checkOnly);
};
