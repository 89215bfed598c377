// `LiveSkin`: the live product's built-in skin. There are no skin files: the templates the live
// controllers are shown through are element trees built in code, put into one `UIDescription`
// and installed as the skin loader's description, where `UApplication::loadSkin` would have put
// a loaded one.
//
// Templates (each bound by value name to the controller it is built with):
//   "RLMainWindow"    the main window over `RLMainController`: the menu bar ("MenuBar"), a switch
//                     on "showOpenDocView" between the open project and the start-up view, and the
//                     settings opener. The project pane switches on "trackView" between the big
//                     meter bridge ("BigMeterBridge", the whole pane) and the page "trackPage":
//                     the project's track view and, below it while "showMeterBridge" is on, the
//                     meter bridge ("MeterBridge"; while it is off the track view takes its
//                     room). Both bridges make each channel's meter from "RLMeterContent".
//   "RLMeterContent"  one channel's part of a meter bridge, built over the channel's controller:
//                     the editors' channel meter ("channelMeter") over its level.
//   "RLStartupView"   placed by the main window with the child "startup": "recentList" and the
//                     buttons Load, Open, New, Settings, Quit.
//   "RLRecordPanel"   the record panel over `RLRecordPanelController`'s values: "record" a
//                     toggle mirroring the transport, the record folder shown with a
//                     "Choose..." button ("chooseRecordFolder", an edit of "recordFolder").
//   "RLAudioMixdown"  the mixdown options: "exportFull", "exportCycle", "exportWav", "exportMP3".
//   "ArrangementSetupDialog"  the project setup's values; the start, length and display offset
//                     as time controls ("TimeControl"), the bar offset in a value box
//                     ("ValueBox"), the formats, rates, pan law and
//                     maximum volume as option menus ("OptionMenu") of their choices.
//   "KeyCommandList"  the command and key list of `GCommandEditController`.
//   "RLSettingsDialog" the settings dialog over "marrick-live-settings": "adjustTrackCount"
//                     (only with the condition "hasProject"), "ok", "cancel" and the pages
//                     "arrangeSetup" and "portSetup" ("portMatrix", "stereoMode").
// Defines: "project.timescale.offset" 6. The skin conditions ("marrick", "marrick-live") are the
// live application's to define.
//
// View classes it adds to `UIViewClasses`: "LiveTrackView" (the project editor's track view,
// rebuilt whenever its value, "hasActiveProject", changes; "growWhenOff"/"growBy" let it grow
// while another value is off), "LiveSettingsOpener" (answers the command "Project" /
// "Settings" by opening "RLSettingsDialog"), "LiveFrame" (a container painting the system
// scheme's frame element under its views: the windows' backgrounds) and "LiveChannelMeter" (the
// editors' channel meter of the mixer channel whose controller the element is built with;
// nothing for any other controller).
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UIDescription;

class LiveSkin {
public:
    static constexpr const char8* kStartupView = "RLStartupView";
    static constexpr const char8* kSettingsDialog = "RLSettingsDialog";
    static constexpr const char8* kMeterContent = "RLMeterContent";

    static constexpr const char8* kTrackViewClass = "LiveTrackView";
    static constexpr const char8* kSettingsOpenerClass = "LiveSettingsOpener";
    static constexpr const char8* kFrameClass = "LiveFrame";
    static constexpr const char8* kChannelMeterClass = "LiveChannelMeter";

    // The main window's size; the views inside are laid out on it and follow it by their
    // attach flags.
    static constexpr int32 kMainWidth = 960;
    static constexpr int32 kMainHeight = 640;

    // A new description holding every template and the define; one reference for the caller.
    static UIDescription* createDescription();
    // Registers the skin's own view classes (done again harmlessly).
    static void registerViewClasses();
    // Puts the built-in skin in force on the process's skin loader: the view classes, a new
    // description, then the loader's apply and finish (the skin listeners are told). True when the loader
    // holds the description afterwards.
    static bool install();
    // Drops the description from the loader (when it is still the one installed) and the view
    // classes.
    static void uninstall();
};
