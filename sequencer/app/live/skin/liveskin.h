// `LiveSkin`: the live product's own view classes for its skin. The program's look is the skin
// "Skins/skin/skin.xml" beside the program (resources/Skins/skin/ in the project): the main
// window ("RLMainWindow"), the meter content of a bridge ("RLMeterContent"), the start-up view
// ("RLStartupView"), the record panel, the mixdown options, the project setup, the key command
// list and the settings dialog ("RLSettingsDialog"), and the define "project.timescale.offset".
//
// View classes it registers with the view class registry (`UViewClass`), each named by a "view"
// element's "name"; the view itself takes the element's title as its name:
//   "LiveTrackView"      the project editor's track view (`LiveTrackView`), bound to the value
//                        its "value" property names ("hasActiveProject"), growing by "growBy"
//                        while the value "growWhenOff" names is off;
//   "LiveSettingsOpener" answers "Project" / "Settings" by opening "RLSettingsDialog";
//   "LiveFrame"          a container painting the scheme's frame element its "frame" property
//                        names ("dialogframe", "workarea", ...) under its views: the windows'
//                        backgrounds;
//   "LiveChannelMeter"   the editors' channel meter of the mixer channel whose controller the
//                        element is built with (nothing for any other controller).
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class LiveSkin {
public:
    static constexpr const char8* kStartupView = "RLStartupView";
    static constexpr const char8* kSettingsDialog = "RLSettingsDialog";
    static constexpr const char8* kMeterContent = "RLMeterContent";

    static constexpr const char8* kTrackViewClass = "LiveTrackView";
    static constexpr const char8* kSettingsOpenerClass = "LiveSettingsOpener";
    static constexpr const char8* kFrameClass = "LiveFrame";
    static constexpr const char8* kChannelMeterClass = "LiveChannelMeter";

    // Registers the view classes (once; later calls do nothing).
    static void registerViewClasses();
};
