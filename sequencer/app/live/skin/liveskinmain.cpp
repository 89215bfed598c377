// The main window's templates: the window itself, the start-up view it shows while no project
// is open, and the settings dialog its settings opener shows.
#include "sequencer/app/application/pmarrickliveapplication.h"
#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/app/live/rlportsettingscontroller.h"
#include "sequencer/app/live/rlsettingscontroller.h"
#include "sequencer/app/live/skin/liveskin.h"
#include "sequencer/app/live/skin/liveskinelements.h"
#include "sequencer/app/project/parrangesetupdialog.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/views/uview.h"

namespace liveskin {

namespace {

constexpr uint32 kAll = UView::kAttachAll;
constexpr uint32 kTopBand = UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight;
constexpr uint32 kBottomBand = UView::kAttachLeft | UView::kAttachRight | UView::kAttachBottom;

constexpr int32 kMenuHeight = 24;
constexpr int32 kBridgeHeight = 170;

// A meter bridge of that name; each channel's meter is made from the meter content template.
UIViewElement* meterBridge(const char8* name, Box box, uint32 attach) {
    UIViewElement* bridge = group(name, box, attach);
    bridge->setProperty("contentTemplate", LiveSkin::kMeterContent);
    return bridge;
}

// The open project, switched by "trackView": the big meter bridge over the whole pane, or the
// track view with, below it while "showMeterBridge" is on, the meter bridge (while it is off the
// track view takes its room). The small bridge belongs to the track view's page, so the meter
// view never shows the same meters twice.
UIViewElement* makeProjectPane(int32 width, int32 height) {
    UIViewElement* pane = frame("projectPane", "workarea", {0, 0, width, height}, kAll);
    UIViewElement* pages = pane->addView(switchOn("trackView", {0, 0, width, height}, kAll));
    pages->addView(meterBridge(RLMainController::kBigMeterBridgeView, {0, 0, width, height}, kAll));

    UIViewElement* trackPage = pages->addView(group("trackPage", {0, 0, width, height}, kAll));
    const int32 upper = height - kBridgeHeight;
    UIViewElement* trackView =
        trackPage->addView(element(LiveSkin::kTrackViewClass, "projectTracks", {0, 0, width, upper}, kAll));
    trackView->setProperty("value", "hasActiveProject");
    // Without the meter bridge the tracks take its room.
    trackView->setProperty("growWhenOff", "showMeterBridge");
    trackView->setProperty("growBy", kBridgeHeight);
    UIViewElement* bridge =
        trackPage->addView(switchOn("showMeterBridge", {0, upper, width, kBridgeHeight}, kBottomBand));
    bridge->addView(group("noMeterBridge", {0, 0, width, kBridgeHeight}, kAll));
    bridge->addView(meterBridge(RLMainController::kMeterBridgeView, {0, 0, width, kBridgeHeight}, kAll));
    return pane;
}

} // namespace

UIViewElement* makeMainWindow() {
    const int32 width = LiveSkin::kMainWidth;
    const int32 height = LiveSkin::kMainHeight;
    UIViewElement* window =
        frame(PMarrickLiveApplication::kMainWindowTemplate, "dialogframe", {0, 0, width, height}, kAll);
    window->addView(group("MenuBar", {0, 0, width, kMenuHeight}, kTopBand));

    // "showOpenDocView" 0 shows the project, 1 the start-up view.
    const int32 content = height - kMenuHeight;
    UIViewElement* pages =
        window->addView(switchOn("showOpenDocView", {0, kMenuHeight, width, content}, kAll));
    pages->addView(makeProjectPane(width, content));
    UIViewElement* startup = pages->addView(group("startupView", {0, 0, width, content}, kAll));
    startup->setProperty("controller", "startup");
    startup->setProperty("template", LiveSkin::kStartupView);

    window->addView(element(LiveSkin::kSettingsOpenerClass, "settingsOpener", {0, 0, 0, 0}));
    return window;
}

UIViewElement* makeStartupView() {
    constexpr int32 kLeft = 40;
    constexpr int32 kListWidth = 290;
    constexpr int32 kButtonLeft = kLeft + kListWidth + 24;
    constexpr int32 kButtonWidth = 120;
    constexpr int32 kButtonHeight = 24;
    UIViewElement* view = frame(LiveSkin::kStartupView, "dialogframe",
                                {0, 0, LiveSkin::kMainWidth, LiveSkin::kMainHeight - kMenuHeight}, kAll);
    // The list and the buttons keep their place and size when the window grows: the list view
    // follows its container on every side, so the container stays fixed.
    UIViewElement* box = view->addView(group("startupBox", {0, 0, kButtonLeft + kButtonWidth + 20, 520}));
    box->addView(label("Marrick Live", {kLeft, 24, 400, 24}));
    box->addView(label("Recent Projects", {kLeft, 60, kListWidth, 18}));
    box->addView(group("recentList", {kLeft, 82, kListWidth, 400}));

    struct Button {
        const char8* value;
        const char8* title;
        int32 top;
    };
    static constexpr Button kButtons[] = {{"loadSelected", "Load", 82},
                                          {"openOther", "Open", 114},
                                          {"newProject", "New", 146},
                                          {"settings", "Settings", 194},
                                          {"quitProgram", "Quit", 242}};
    for (const Button& b : kButtons)
        box->addView(button(b.value, b.title, {kButtonLeft, b.top, kButtonWidth, kButtonHeight}));
    return view;
}

UIViewElement* makeMeterContent() {
    // The size of one channel's meter; the bridge fits it into its rows, the meter follows.
    constexpr Box kMeter{0, 0, 24, 160};
    UIViewElement* content = group(LiveSkin::kMeterContent, kMeter);
    content->addView(element(LiveSkin::kChannelMeterClass, "channelMeter", kMeter, kAll));
    return content;
}

UIViewElement* makeSettingsDialog() {
    constexpr int32 kWidth = 560;
    constexpr int32 kHeight = 480;
    UIViewElement* dialog = frame(LiveSkin::kSettingsDialog, "dialogframe", {0, 0, kWidth, kHeight}, kAll);
    dialog->addView(label("Settings", {10, 8, 300, 20}));

    // The project setup page: only while the dialog was made for a project.
    UIViewElement* setup = dialog->addView(group("arrangeSetupPage", {10, 34, 540, 250}));
    setup->setProperty("controller", PArrangeSetupController::kChildName);
    setup->setProperty("template", PArrangeSetupController::kTemplateName);

    // The port settings page: the output mode and the port matrix.
    UIViewElement* ports = dialog->addView(group("portSetupPage", {10, 290, 540, 140}));
    ports->setProperty("controller", RLPortSettingsController::kChildName);
    ports->addView(label("Outputs", {0, 0, 80, 20}));
    ports->addView(checkBox("multiTrackMode", "Multi Track", {86, 0, 120, 20}));
    ports->addView(checkBox(RLPortSettingsController::kStereoModeValue, "Stereo", {212, 0, 100, 20}));
    ports->addView(group(RLPortSettingsController::kPortMatrixView, {0, 26, 540, 110}));

    // Only a dialog made for a project offers to adjust its tracks (the controller publishes the
    // value then and only then).
    UIViewElement* adjust = dialog->addView(
        button(RLSettingsController::kAdjustTrackCountValue, "Adjust Track Count", {10, 444, 160, 24}));
    adjust->setProperty("condition", RLSettingsController::kHasProjectCondition);
    dialog->addView(button("ok", "OK", {370, 444, 84, 24}));
    dialog->addView(button("cancel", "Cancel", {466, 444, 84, 24}));
    return dialog;
}

} // namespace liveskin
