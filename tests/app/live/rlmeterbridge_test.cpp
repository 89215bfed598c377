// The meter bridge over a mixer with numbered audio channels, in a window that counts as shown:
// paging with its labels and buttons, the peak text threshold, the channel selection by drag,
// the right-click reset, the meters-per-page choice kept in the settings, and the channels of a
// project the main controller activates.
#include "sequencer/app/live/meterbridgeview.h"
#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/app/live/rlmeterviewcontroller.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/app/live/rlmaincontrollertesting.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/mixer/engine/channelroottesting.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A window that counts as shown without a platform window, so that its views attach.
class MeterBridgeShownWindow : public UWindow {
public:
    explicit MeterBridgeShownWindow(const FRect& frame) : UWindow(URect(frame), 0, u"host") {}
    int32 getWindowType() const override { return kDocument; }
    bool isShowing() const override { return true; }
};

// The main controller's part: the channels the bridge selected, in order.
class SelectionTarget : public FController {
public:
    int32 handleMessage(FMessage* message) override {
        if (!message->isMessage(MeterBridgeView::kSelectChannelMessage)) return 0;
        selected.push_back(message->getObject("Channel"));
        return 1;
    }
    std::vector<CmObject*> selected;
};

// Templates as the skin would build them: a content of 40 x 200, a background, a peak text.
int32 peakTextsMade = 0;
UView* makePart(const String& name, PLUXChannel*) {
    String text(name);
    if (text.compare(ConstString("content")) == 0) return new UView(URect(FRect(0, 0, 40, 200)), nullptr);
    if (text.compare(ConstString("peak")) == 0) ++peakTextsMade;
    return new UView(URect(FRect(0, 0, 40, 200)), nullptr);
}

// A scripted drag: each step hands out the next point.
std::deque<UPoint> dragPoints;
bool nextDragPoint(MeterBridgeView&, UPoint& where) {
    if (dragPoints.empty()) return false;
    where = dragPoints.front();
    dragPoints.pop_front();
    return true;
}

// The editors' hooks, whose channel meter view is made for the meter it shows.
class MeterViewHooks : public maincontrollertest::FakeEditorHooks {
public:
    UView* createChannelMeterView(const URect& frame, UValue* meter) override {
        meters.push_back(meter);
        return new UView(frame, nullptr);
    }
    std::vector<UValue*> meters;
};

class MeterBridgeTest : public ChannelRootTest {
protected:
    void SetUp() override {
        ChannelRootTest::SetUp();
        if (HasFatalFailure()) return;
        if (FDefaultPool* pool = FDefaultPool::instance())
            if (FDefaults* group = pool->getDefaults(RLMeterViewController::kSettingsGroup, 0, true))
                group->remove(RLMeterViewController::kMetersPerPageKey);
        MeterBridgeView::setChannelPartMaker(&makePart);
        MeterBridgeView::setMouseTracker(&nextDragPoint);
        peakTextsMade = 0;
        mixer = new PLUXMixerDevice;
        target = new SelectionTarget;
        settings.contentTemplate = String("content");
        settings.backgroundTemplate = String("background");
        settings.peakTextTemplate = String("peak");
    }
    void TearDown() override {
        if (window) {
            window->removeAllSubViews();
            window->release();
        }
        if (controller) controller->release();
        if (target) target->release();
        if (mixer) mixer->release();
        MeterBridgeView::setChannelPartMaker(nullptr);
        MeterBridgeView::setMouseTracker(nullptr);
        dragPoints.clear();
        ChannelRootTest::TearDown();
    }

    // count audio channels numbered 1..count.
    void addAudioChannels(int32 count) {
        root->suspend();
        resumeEngineLater later;
        for (int32 i = 1; i <= count; ++i) {
            auto* channel = new BareChannel(PLUXChannel::kKindAudio, "Audio", i);
            ASSERT_TRUE(mixer->adoptChannel(channel));
            channels.push_back(channel);
        }
    }
    // The bridge in a parent of the given size, in a shown window; attaching it builds it.
    MeterBridgeView* showBridge(int32 width, int32 height) {
        controller = new RLMeterViewController;
        window = new MeterBridgeShownWindow(FRect(0, 0, width, height));
        auto* parent = new UView(URect(FRect(0, 0, width, height)), nullptr);
        bridge = new MeterBridgeView(URect(FRect(0, 0, width, height)), mixer, target->getController(),
                                     controller, settings);
        controller->setView(bridge);
        parent->addSubView(bridge);
        window->addSubView(parent);
        window->attached(nullptr);
        return bridge;
    }
    std::string label() {
        String text;
        controller->getValues()->getValueText(RLMeterViewController::kTagSelectedPage, text);
        return text.text8();
    }
    bool enabled(int32 tag) { return controller->getValues()->isValueEnabled(tag); }
    void press(int32 tag) { controller->getValues()->setValueNotify(tag, 1); }
    // The channel numbers the bridge shows, in order.
    std::vector<int32> shownNumbers() const { return shownNumbersOf(bridge); }
    static std::vector<int32> shownNumbersOf(const MeterBridgeView* shown) {
        std::vector<int32> numbers;
        for (int32 i = 0; i < shown->countSubViews(); ++i)
            if (auto* view = dynamic_cast<MixerChannelView*>(shown->getSubViewAt(i)))
                numbers.push_back(view->getChannel()->getMixerIndex());
        return numbers;
    }

    PLUXMixerDevice* mixer = nullptr;
    SelectionTarget* target = nullptr;
    RLMeterViewController* controller = nullptr;
    MeterBridgeShownWindow* window = nullptr;
    MeterBridgeView* bridge = nullptr;
    MeterBridgeView::Settings settings;
    std::vector<PLUXChannel*> channels;
};

TEST_F(MeterBridgeTest, pagesThroughTheChannelsWithLabelsAndButtons) {
    addAudioChannels(8);
    // 130 pixels hold three meters of 40 (floor(130 / 41)): pages 1-3, 4-6, 7-8.
    showBridge(130, 300);
    ASSERT_EQ(bridge->getMetersPerPage(), 3u);
    EXPECT_EQ(bridge->getPageCount(), 3u);
    EXPECT_EQ(shownNumbers(), (std::vector<int32>{1, 2, 3}));
    EXPECT_EQ(label(), "Channel: 1 - 3 (8)");
    EXPECT_FALSE(enabled(RLMeterViewController::kTagPreviousPage));
    EXPECT_TRUE(enabled(RLMeterViewController::kTagNextPage));

    press(RLMeterViewController::kTagNextPage);
    press(RLMeterViewController::kTagNextPage);
    EXPECT_EQ(shownNumbers(), (std::vector<int32>{7, 8}));
    // The last page ends with the last channel: no total.
    EXPECT_EQ(label(), "Channel: 7 - 8");
    EXPECT_TRUE(enabled(RLMeterViewController::kTagPreviousPage));
    EXPECT_FALSE(enabled(RLMeterViewController::kTagNextPage));

    // "nextPage" on the last page changes nothing; the main controller's wrapping step does.
    press(RLMeterViewController::kTagNextPage);
    EXPECT_EQ(controller->getPage(), 2);
    controller->nextPageWrapping();
    EXPECT_EQ(controller->getPage(), 0);
    EXPECT_EQ(shownNumbers(), (std::vector<int32>{1, 2, 3}));

    press(RLMeterViewController::kTagPreviousPage);
    EXPECT_EQ(controller->getPage(), 0) << "no page before the first";
}

TEST_F(MeterBridgeTest, withoutChannelsBothPageButtonsAreOff) {
    showBridge(500, 300);
    EXPECT_EQ(bridge->getChannelCount(), 0u);
    EXPECT_EQ(bridge->countSubViews(), 0);
    EXPECT_FALSE(enabled(RLMeterViewController::kTagPreviousPage));
    EXPECT_FALSE(enabled(RLMeterViewController::kTagNextPage));
}

TEST_F(MeterBridgeTest, showsPeakTextsOnlyOnWideMeters) {
    // Three channels on 130 pixels: meters of 42 pixels.
    addAudioChannels(3);
    showBridge(130, 300);
    EXPECT_GE(bridge->getMeterWidth(), MeterBridgeView::kPeakTextMinWidth);
    EXPECT_EQ(peakTextsMade, 3);
    for (int32 i = 0; i < bridge->countSubViews(); ++i)
        EXPECT_NE(static_cast<MixerChannelView*>(bridge->getSubViewAt(i))->findPeakTextView(), nullptr);

    // A layout that is not fixed with 64 meters per page on 130 pixels: meters of 9 pixels.
    bridge->removeAllSubViews();
    MeterBridgeView::Settings narrow = settings;
    narrow.isMeterLayoutFixed = false;
    bridge->setSettings(narrow);
    peakTextsMade = 0;
    bridge->rebuild();
    EXPECT_LT(bridge->getMeterWidth(), MeterBridgeView::kPeakTextMinWidth);
    EXPECT_EQ(peakTextsMade, 0);
    EXPECT_EQ(bridge->countSubViews(), 3);
}

TEST_F(MeterBridgeTest, aDragSelectsEachChannelItPassesOnce) {
    addAudioChannels(5);
    showBridge(300, 300);
    ASSERT_EQ(bridge->countSubViews(), 5);
    // Across the five views left to right, lingering on two of them.
    std::vector<int32> centres;
    for (int32 i = 0; i < 5; ++i) {
        const FRect& frame = bridge->getSubViewAt(i)->getFrameRect().rect;
        centres.push_back((frame.left + frame.right) / 2);
    }
    for (int32 x : {centres[0], centres[1], centres[1], centres[2], centres[3], centres[3], centres[4]})
        dragPoints.emplace_back(x, 100);
    UController ui;
    ui.setMouseEvent(UPoint(0, 0), 1);
    EXPECT_TRUE(bridge->onMouseDown(UPoint(centres[0], 100)));
    ASSERT_EQ(target->selected.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(target->selected[i], channels[i]) << i;
}

// While a drag selects channels the bridge's window is the active one; the window active before
// is active again afterwards, unless it closed meanwhile.
TEST_F(MeterBridgeTest, theBridgesWindowIsActiveForTheDragAndThePreviousOneAfter) {
    class OtherWindow : public MeterBridgeShownWindow {
    public:
        OtherWindow() : MeterBridgeShownWindow(FRect(400, 0, 600, 200)) {}
        bool isWindowOpen() const override { return open; }
        bool open = true;
    };
    addAudioChannels(2);
    showBridge(300, 300);
    UController ui;
    UDesktop* desktop = UDesktop::instance();
    ASSERT_NE(desktop, nullptr);
    static std::vector<UWindow*> activeDuringDrag;
    MeterBridgeView::setMouseTracker([](MeterBridgeView& view, UPoint& where) {
        activeDuringDrag.push_back(UDesktop::instance()->getActiveWindow());
        return nextDragPoint(view, where);
    });
    for (const bool stillOpen : {true, false}) {
        SCOPED_TRACE(stillOpen ? "the previous window is open" : "the previous window closed");
        auto* other = new OtherWindow;
        other->activate(true);
        ASSERT_EQ(desktop->getActiveWindow(), other);
        other->open = stillOpen;
        activeDuringDrag.clear();
        target->selected.clear();
        const FRect& frame = bridge->getSubViewAt(1)->getFrameRect().rect;
        dragPoints.emplace_back((frame.left + frame.right) / 2, 100);
        ui.setMouseEvent(UPoint(0, 0), 1);
        EXPECT_TRUE(bridge->onMouseDown(UPoint(5, 100)));
        ASSERT_FALSE(activeDuringDrag.empty());
        for (UWindow* active : activeDuringDrag) EXPECT_EQ(active, window) << "during the drag";
        EXPECT_EQ(desktop->getActiveWindow(), stillOpen ? static_cast<UWindow*>(other) : window);
        EXPECT_EQ(target->selected.size(), 2u);
        desktop->getActiveWindow()->activate(false);
        other->release();
    }
}

// A project load suspends the idle step while it makes its channels: the mixer's changes then
// wait, and the bridge shows the channels at the first idle step after the suspension (it stayed
// empty before).
TEST_F(MeterBridgeTest, channelsMadeWhileIdleIsSuspendedAreShownAfterwards) {
    UController ui;
    showBridge(300, 300);
    ASSERT_EQ(bridge->countSubViews(), 0);
    ui.suspendIdle(true);
    addAudioChannels(3);
    mixer->notifyChanged(1); // the mixer's change, as a load tells it
    EXPECT_EQ(bridge->countSubViews(), 0) << "nothing is built while the load runs";
    EXPECT_TRUE(bridge->isRebuildPending());
    bridge->onIdle(0);
    EXPECT_EQ(bridge->countSubViews(), 0) << "nor at an idle step while still suspended";
    ui.suspendIdle(false);
    bridge->onIdle(0);
    EXPECT_FALSE(bridge->isRebuildPending());
    EXPECT_EQ(shownNumbers(), (std::vector<int32>{1, 2, 3}));
}

// Reopening a project: its load makes the channels while the idle step is suspended, and the
// main controller's activation of the project shows them on both of its bridges at once.
TEST_F(MeterBridgeTest, theMainControllerShowsTheChannelsOfTheProjectItActivates) {
    maincontrollertest::OpenProjects projects;
    UController ui;
    auto* main = new RLMainController(nullptr);
    window = new MeterBridgeShownWindow(FRect(0, 0, 300, 600));
    std::vector<MeterBridgeView*> bridges;
    for (const char* name : {"MeterBridge", "BigMeterBridge"}) {
        UIViewElement element("View", name, FRect(0, 0, 300, 300));
        auto* made = dynamic_cast<MeterBridgeView*>(main->createView(name, &element));
        ASSERT_NE(made, nullptr) << name;
        made->setSettings(settings);
        auto* parent = new UView(URect(FRect(0, 0, 300, 300)), nullptr);
        parent->addSubView(made);
        window->addSubView(parent);
        bridges.push_back(made);
    }
    window->attached(nullptr);
    ui.suspendIdle(true);
    addAudioChannels(3);
    mixer->notifyChanged(1);
    projects.open("Show");
    for (MeterBridgeView* shown : bridges)
        EXPECT_EQ(shownNumbersOf(shown), (std::vector<int32>{1, 2, 3})) << "before any idle step";
    ui.suspendIdle(false);
    window->removeAllSubViews();
    projects.manager->removeProject(projects.roots.back());
    main->release();
}

TEST_F(MeterBridgeTest, aRightClickSelectsNothing) {
    addAudioChannels(2);
    showBridge(300, 300);
    UController ui;
    ui.setMouseEvent(UPoint(0, 0), 4);
    dragPoints.emplace_back(10, 100);
    const FRect& frame = bridge->getSubViewAt(0)->getFrameRect().rect;
    EXPECT_TRUE(bridge->onMouseDown(UPoint(frame.left + 1, 100)));
    EXPECT_TRUE(static_cast<MixerChannelView*>(bridge->getSubViewAt(0))->onMouseDown(UPoint(1, 1)));
    EXPECT_TRUE(target->selected.empty());
}

TEST_F(MeterBridgeTest, theMetersPerPageChoiceIsKeptAndBoundedInTheSettings) {
    FDefaults* group = FDefaultPool::instance()->getDefaults(RLMeterViewController::kSettingsGroup, 0, true);
    ASSERT_NE(group, nullptr);
    struct Case {
        int64 stored;
        int32 choice, meters, rows;
    };
    const Case cases[] = {{3, 3, 128, 4}, {0, 0, 32, 2}, {99, 4, 160, 4}, {-7, 0, 32, 2}};
    for (const Case& c : cases) {
        group->setInt(RLMeterViewController::kMetersPerPageKey, c.stored);
        auto* made = new RLMeterViewController;
        EXPECT_EQ(made->getChoice(), c.choice) << c.stored;
        EXPECT_EQ(made->getPageMeters(), c.meters) << c.stored;
        EXPECT_EQ(made->getPageRows(), c.rows) << c.stored;
        made->release();
    }
    // A fresh group starts at "64"; the choice made goes back at the end.
    group->remove(RLMeterViewController::kMetersPerPageKey);
    auto* made = new RLMeterViewController;
    EXPECT_EQ(made->getChoice(), RLMeterViewController::kDefaultChoice);
    made->getValues()->setValueNotify(RLMeterViewController::kTagMetersPerPage, 2);
    EXPECT_EQ(made->getPageMeters(), 96);
    made->release();
    EXPECT_EQ(group->getInt(RLMeterViewController::kMetersPerPageKey), 2);
}

TEST_F(MeterBridgeTest, theEditorsMeterStandsInWhileTheSkinHasNoTemplates) {
    MeterBridgeView::setChannelPartMaker(nullptr);
    addAudioChannels(2);
    MeterViewHooks hooks;
    showBridge(400, 300);
    EXPECT_EQ(bridge->countSubViews(), 2);
    ASSERT_FALSE(hooks.meters.empty());
    EXPECT_EQ(hooks.meters.back(), static_cast<UValue*>(channels[1]->getAllMeterLevelValue()));
    EXPECT_EQ(peakTextsMade, 0) << "no background or peak text without their templates";
}

} // namespace
