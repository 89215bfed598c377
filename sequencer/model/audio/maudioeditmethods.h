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

    int32 interpretAction(GViewer* viewer, GAction* action, bool checkOnly) override;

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
    int32 interpretAudioAction(GViewer* viewer, GAction* action, bool checkOnly);
};
