// The mixer window: one strip per channel in mixer order, in step with the device's channel list
// (kept strips stay the same objects), a channel that goes away taking its strip, the filter, the
// strip lookup by point, the size limits, and the "Mixer" link actions.
#include "sequencer/base/values/upoint.h"
#include "sequencer/editors/mixer/pchannelstrip.h"
#include "sequencer/editors/mixer/pmixerwindow.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/win/urect.h"
#include "tests/mixer/slots/slottesting.h"

#include <vector>

namespace {

// A channel whose strip view is a plain view of the given width (none for width 0).
class WindowChannel : public TestChannel {
public:
    WindowChannel(int32 mixerIndex, int32 width) : TestChannel(mixerIndex, "Ch"), width(width) {}
    FObject* createView(int32 viewId) override {
        // With width 0 there is no view even for the strip kind, which is how the tests make a
        // channel that the window must turn down.
        if (viewId != PChannelStrip::kStripViewKind || width == 0) return nullptr;
        return new UView(URect(FRect(0, 0, width, 200)), u"Strip view");
    }
    int32 width;
};

// Refuses the channels with an odd mixer index.
class EvenChannels : public FObjectFilter {
public:
    // The casts are unchecked, so this filter may only be handed mixer channels. Index 3 leaves
    // remainder 1 and is refused; 4 leaves 0 and passes, as would 0.
    bool matches(FObject* object) override {
        return static_cast<PMixerChannel*>(static_cast<CmObject*>(object))->getMixerIndex() % 2 == 0;
    }
};

// Each test starts with an empty mixer device and no window. A test calls open() itself, since
// some need the scroll view and some do not, and changes made to the device reach the window's
// strips through deliver().
class MixerWindowTest : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        PMixerChannel::resetSelectionMode();
        mixer = new PMixerDevice("Mixer");
    }
    void TearDown() override {
        // Null when a test never opened a window or has already released it and cleared the
        // pointer. The window goes before the mixer it was made on.
        if (window) window->release();
        mixer->release();
        // Link groups are reached through static calls and belong to no fixture, so one left over
        // would upset the group counts of a later test.
        PMixerGroup::releaseAllGroups();
        SlotTest::TearDown();
    }
    // The height of 240 is the one the size limits are checked against later.
    void open(bool withScrollView) {
        window = new PMixerWindow(URect(FRect(0, 0, 400, 240)), 0, mixer, withScrollView);
    }
    // Channels with these mixer indices, in this order, in the device (mixer order).
    std::vector<WindowChannel*> addToMixer(std::initializer_list<int32> indices, int32 width = 50) {
        // The result keeps the order of the call, not the mixer's: after {3, 1, 2}, made[2] is the
        // channel with mixer index 2, although its strip stands second.
        std::vector<WindowChannel*> made;
        for (int32 index : indices) {
            auto* channel = new WindowChannel(index, width);
            EXPECT_TRUE(mixer->addChannel(channel, PMixerDevice::kOrdered));
            made.push_back(channel);
        }
        return made;
    }
    // The mixer indices of the row's strips, left to right.
    std::vector<int32> stripOrder() const {
        std::vector<int32> order;
        URowColumn* row = window->getStripRow();
        // Relies on the row holding nothing but strips, each with a channel; another kind of view
        // in the row would break the unchecked cast.
        for (UView* view = row->getFirstSubView(); view; view = row->getNextSubView(view))
            order.push_back(static_cast<PChannelStrip*>(view)->getChannel()->getMixerIndex());
        return order;
    }
    // The views themselves rather than their indices, so that a test can tell a kept strip from a
    // new one made for the same channel.
    std::vector<UView*> strips() const {
        std::vector<UView*> list;
        URowColumn* row = window->getStripRow();
        for (UView* view = row->getFirstSubView(); view; view = row->getNextSubView(view))
            list.push_back(view);
        return list;
    }
    // With execute false the window is only asked whether it would take the action; with true it
    // carries it out. Either way the result is the window's answer, 1 for taken and 0 for not.
    int32 sendLinkAction(bool execute, const char8* category, const char8* name) {
        FMessage message(execute ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
        message.setObject(GAction::kActionAttribute, new GAction(category, name), 1);
        return window->handleMessage(&message);
    }

    PMixerDevice* mixer = nullptr;
    PMixerWindow* window = nullptr;
};

TEST_F(MixerWindowTest, stripsFollowTheMixerOrderWhateverTheOrderTheyAreAddedIn) {
    open(false);
    std::vector<WindowChannel*> channels;
    for (int32 index : {5, 2, 9}) {
        // These channels never enter the device, so the window alone has to sort them, and the
        // test releases them itself.
        channels.push_back(new WindowChannel(index, 40));
        EXPECT_NE(window->addChannelStrip(channels.back()), nullptr);
    }
    EXPECT_EQ(stripOrder(), (std::vector<int32>{2, 5, 9}));
    EXPECT_EQ(window->countChannels(), 3);
    for (WindowChannel* channel : channels) {
        EXPECT_TRUE(window->removeChannelStrip(channel));
        EXPECT_FALSE(window->removeChannelStrip(channel)) << "no strip left for it";
        channel->release();
    }
    EXPECT_TRUE(stripOrder().empty());
}

TEST_F(MixerWindowTest, aChannelWithoutStripViewOrRefusedByTheFilterGetsNoStrip) {
    open(false);
    EvenChannels even;
    window->setChannelFilter(&even);
    // Each refused channel fails for one reason only: this one has an even index but no view, the
    // next has a view but an odd index.
    auto* noView = new WindowChannel(2, 0);
    auto* odd = new WindowChannel(3, 40);
    auto* fine = new WindowChannel(4, 40);
    EXPECT_EQ(window->addChannelStrip(nullptr), nullptr);
    EXPECT_EQ(window->addChannelStrip(noView), nullptr);
    EXPECT_EQ(window->addChannelStrip(odd), nullptr);
    PChannelStrip* strip = window->addChannelStrip(fine);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getChannel(), fine);
    EXPECT_EQ(strip->getFrameRect().rect.getWidth(), 40) << "the strip takes its view's width";
    EXPECT_EQ(window->countChannels(), 1);
    // The filter is a local of this test and TearDown runs after it is gone, so the window that
    // was given it is released here. Clearing the pointer keeps TearDown from releasing it a
    // second time.
    window->release();
    window = nullptr;
    for (auto* channel : {noView, odd, fine}) channel->release();
}

TEST_F(MixerWindowTest, aRebuildKeepsTheStripsOfTheChannelsThatStay) {
    for (bool withScrollView : {false, true}) {
        SCOPED_TRACE(withScrollView ? "in a scroll view" : "without scroll view");
        open(withScrollView);
        EXPECT_EQ(window->getScrollView() != nullptr, withScrollView);
        auto channels = addToMixer({3, 1, 2});
        deliver(); // the device's change 1 rebuilds
        EXPECT_EQ(stripOrder(), (std::vector<int32>{1, 2, 3}));
        const std::vector<UView*> before = strips();

        mixer->removeChannel(channels[2]); // index 2
        deliver();
        EXPECT_EQ(stripOrder(), (std::vector<int32>{1, 3}));
        const std::vector<UView*> after = strips();
        // Before the removal the strips stood for 1, 2 and 3, so entries 0 and 2 are those of
        // channels 1 and 3.
        EXPECT_EQ(after, (std::vector<UView*>{before[0], before[2]})) << "the same strip objects";
        channels[2]->release();

        auto* added = new WindowChannel(0, 50);
        // Index 0 sorts to the front, so the strip of channel 1 must move from place 0 to place 1
        // without being made anew.
        mixer->addChannel(added, PMixerDevice::kOrdered);
        deliver();
        EXPECT_EQ(stripOrder(), (std::vector<int32>{0, 1, 3}));
        EXPECT_EQ(strips()[1], before[0]);

        // The row is as wide as its strips, and so is the window at most.
        EXPECT_EQ(window->getStripRow()->getFrameRect().rect.getWidth(), 150);
        // Top and bottom of this rectangle hold height limits, not a position, so equal values
        // leave no room to resize. The width follows from three strips of 50.
        const FRect& limits = window->getSizeLimits().rect;
        EXPECT_EQ(limits.right - limits.left, 150);
        EXPECT_EQ(limits.top, 240);
        EXPECT_EQ(limits.bottom, 240) << "the height is fixed";
        // The next pass opens another window on the same mixer, so this one has to go first, and
        // the channels below are taken out to leave the device empty again.
        window->release();
        window = nullptr;
        for (PMixerChannel* channel :
             {static_cast<PMixerChannel*>(channels[0]), static_cast<PMixerChannel*>(channels[1]),
              static_cast<PMixerChannel*>(added)})
            mixer->removeChannel(channel), channel->release();
    }
}

TEST_F(MixerWindowTest, aChannelThatGoesAwayTakesItsStrip) {
    open(false);
    auto channels = addToMixer({1, 2, 3});
    deliver();
    mixer->removeChannel(channels[1]);
    channels[1]->release(); // destroyed before the device's change is delivered
    // Checked before deliver(): the strip must be gone as soon as its channel is, not only after
    // the rebuild. The second check shows that the late rebuild copes with the missing channel.
    EXPECT_EQ(stripOrder(), (std::vector<int32>{1, 3}));
    EXPECT_EQ(window->countChannels(), 2);
    deliver();
    EXPECT_EQ(stripOrder(), (std::vector<int32>{1, 3}));
}

TEST_F(MixerWindowTest, aPointFindsTheStripAndItsChannel) {
    open(false);
    auto channels = addToMixer({1, 2, 3}, 60);
    deliver();
    struct Case {
        int32 x, y;
        // A place in the channels vector, not a mixer index: 0 means the channel with mixer index
        // 1.
        int32 channel; // -1: none
    };
    // Strips 60 wide cover x 0 to 59, 60 to 119 and 120 to 179, so 60 already belongs to the
    // second. They are 200 high, so y 199 hits and 200 misses; x 180 is past the last strip though
    // still inside the window.
    const Case cases[] = {{0, 0, 0}, {59, 100, 0}, {60, 100, 1}, {179, 199, 2}, {180, 10, -1}, {10, 200, -1}};
    for (const Case& c : cases) {
        PMixerChannel* found = window->findChannelAt(UPoint(c.x, c.y));
        EXPECT_EQ(found, c.channel < 0 ? nullptr : static_cast<PMixerChannel*>(channels[size_t(c.channel)]))
            << c.x << "," << c.y;
    }
}

TEST_F(MixerWindowTest, theLinkActionsLinkAndUnlinkTheSelectedChannels) {
    open(false);
    auto channels = addToMixer({1, 2, 3});
    deliver();
    // The second call must leave the first channel selected, and channel 2 stays unselected so
    // that the test can see it kept out of the group.
    PMixerChannel::setChannelSelected(channels[0], true, false);
    PMixerChannel::setChannelSelected(channels[2], true, false);
    struct Case {
        bool execute;
        const char8* category;
        const char8* name;
        int32 answer;
        int32 groups;
    };
    // The rows build on each other, and groups is the count after each. Asking changes nothing, a
    // wrong category or name is refused, linking makes the one group, asking about unlinking
    // leaves it, and unlinking brings the count back to 0.
    const Case cases[] = {
        {false, PMixerWindow::kMixerCategory, PMixerWindow::kLinkChannels, 1, 0},
        {true, "Edit", PMixerWindow::kLinkChannels, 0, 0},
        {true, PMixerWindow::kMixerCategory, "Link Everything", 0, 0},
        {true, PMixerWindow::kMixerCategory, PMixerWindow::kLinkChannels, 1, 1},
        {false, PMixerWindow::kMixerCategory, PMixerWindow::kUnlinkChannels, 1, 1},
        {true, PMixerWindow::kMixerCategory, PMixerWindow::kUnlinkChannels, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.execute ? "Interpret " : "CanInterpret ") + c.category + "/" + c.name);
        EXPECT_EQ(sendLinkAction(c.execute, c.category, c.name), c.answer);
        EXPECT_EQ(PMixerGroup::countGroups(), c.groups);
        if (c.groups) {
            PMixerGroup* group = channels[0]->getLinkGroup();
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(channels[2]->getLinkGroup(), group);
            EXPECT_EQ(channels[1]->getLinkGroup(), nullptr);
        }
    }
    FMessage other("SomethingElse");
    EXPECT_EQ(window->handleMessage(&other), 0);
}

} // namespace
