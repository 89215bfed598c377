// Linked channels as the user meets them: an edit of one channel's fader, pan, mute or send level
// carried by the value synchroniser to the channels linked with it, through the value-edit
// stream, with the studio started. Four channels of one mixer, each with a fader (in decibels),
// a pan, a mute and a send node below it; a link group or the selection says which follow.
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/mixer/slots/pmixervaluesynchronizer.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/ui/values/ivaluechangehandler.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "tests/mixer/slots/linkedchannel.h"
#include "tests/mixer/slots/slottesting.h"
#include "tests/support/ui/headlessmainloop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace linkedchannel;

// Edits one mixer channel and compares what the others end up with, so that studio, mixer, channel
// values and synchroniser are exercised together. A case picks a link mode, then a selection or a
// group, prepares values with setters whose changes are not carried, and edits through beginEdit,
// plugSetNormalizedWith and endEdit, or through setValueWith for switches. Later cases cover the
// modifier keys, the switches of the link controller, nodes that go in mid gesture, cloning and
// the group edit. The synchroniser is reached through a static instance(), so its mode and
// relative setting carry over between table rows, and TearDown puts both back.
class LinkedValuesTest : public SlotTest {
protected:
    // The studio is started before any channel exists, because edits are not carried while it is
    // stopped. The mode found here is kept for TearDown, and relative linking is the starting
    // point that the expected numbers of most tables rest on.
    void SetUp() override {
        SlotTest::SetUp();
        PMixerChannel::resetSelectionMode();
        studio = new PStudio;
        studio->startDevices();
        mixer = new PMixerDevice("Mixer");
        for (int32 index = 0; index < 4; ++index) {
            auto* channel = new LinkedChannel(index);
            ASSERT_TRUE(mixer->addChannel(channel, PMixerDevice::kOrdered));
            channels.push_back(channel);
        }
        ASSERT_NE(synchronizer(), nullptr);
        savedMode = synchronizer()->getLinkMode();
        synchronizer()->setRelative(true);
    }
    // Order matters: linking is suspended and the old mode restored while the channels still
    // exist, then group and mixer go, and only then are posted messages delivered. That delivery
    // also brings the end of a group edit that a linked edit left pending. The studio is stopped
    // and released last, and its static instance cleared for the next case.
    void TearDown() override {
        synchronizer()->changeLinkMode(PMixerValueSynchronizer::kLinkSuspended);
        synchronizer()->changeLinkMode(savedMode);
        synchronizer()->setRelative(true);
        if (group) group->release();
        mixer->release();
        FMessenger::instance()->dispatchMessages();
        studio->stopDevices();
        studio->release();
        PStudio::clearInstance();
        SlotTest::TearDown();
    }
    static PMixerValueSynchronizer* synchronizer() { return PMixerValueSynchronizer::instance(); }

    // Clears the former selection first, so exactly the given channels are selected afterwards; an
    // empty list leaves none selected.
    void select(std::initializer_list<int32> indices) {
        mixer->resetSelectedChannels();
        for (int32 i : indices) PMixerChannel::setChannelSelected(channels[size_t(i)], true, false);
    }
    // The categories are cleared before the given ones are added, so the group links those and no
    // others. The pointer is simply overwritten: a case that calls this more than once must
    // release the former group itself, as the table of modes and groups does.
    void linkGroup(std::initializer_list<int32> indices, std::vector<const char8*> includes) {
        group = new PMixerGroup(u"Group");
        group->clearIncludes();
        for (const char8* category : includes) group->addInclude(category);
        for (int32 i : indices) group->addMember(channels[size_t(i)]);
    }
    LinkedChannel& ch(int32 i) { return *channels[size_t(i)]; }
    // A fader gesture of channel i through the given levels; the edit stays open with keepOpen.
    void dragFader(int32 i, std::initializer_list<double> levels, bool keepOpen = false) {
        // Levels are turned into positions by the fader's own curve, since the edit call takes a
        // normalized position. With several levels the followers are moved once per level within a
        // single gesture.
        PLUXVolumeValue* fader = ch(i).volume;
        fader->beginEdit();
        for (double db : levels) fader->plugSetNormalizedWith(float(fader->positionOfDecibels(db)), true);
        if (!keepOpen) fader->endEdit(true);
    }
    // Positions are normalized, 0 for the left end and 1 for the right; the edit is closed before
    // returning.
    void dragPan(int32 i, std::initializer_list<float> positions) {
        ch(i).pan->beginEdit();
        for (float x : positions) ch(i).pan->plugSetNormalizedWith(x, true);
        ch(i).pan->endEdit(true);
    }
    // Rounded to a tenth of a decibel, because a level passes through a float position and back. A
    // fader reading -2.98 counts as -3.0, which lets whole vectors be compared with ==.
    std::vector<double> levels() {
        std::vector<double> out;
        for (LinkedChannel* channel : channels) out.push_back(std::round(channel->decibels() * 10.0) / 10.0);
        return out;
    }
    // Rounded to hundredths for the same reason: 0.2f plus 0.1f need not equal 0.3f bit for bit,
    // but both round to it.
    std::vector<float> pans() {
        std::vector<float> out;
        for (LinkedChannel* channel : channels)
            out.push_back(std::round(channel->pan->plugGetNormalized() * 100.f) / 100.f);
        return out;
    }
    // The highest level the fader can show, read from its curve instead of being written into the
    // expected numbers.
    double top() { return ch(0).volume->decibelsOfPosition(1.0); }

    PStudio* studio = nullptr;
    PMixerDevice* mixer = nullptr;
    // Position in this vector is the channel index used by ch(), select() and the expected
    // vectors. The fixture releases the mixer and not these pointers.
    std::vector<LinkedChannel*> channels;
    // Null until linkGroup is called; TearDown releases whatever group is left here.
    PMixerGroup* group = nullptr;
    int32 savedMode = PMixerValueSynchronizer::kLinkGroups;
};

// Relative linking adds the master's change in decibels to each follower. Channel 1 starts at -6,
// so a drag to -3 is +3 and takes channel 2 from -20 to -17. A drag to +3 asks for +9, but channel
// 0 starts 6 dB below the top, so everyone gets +6: t, 0 and -14. Channel 3 is not selected and
// keeps -8.
TEST_F(LinkedValuesTest, aFaderGestureMovesTheSelectedFadersRelativelyAndStopsAtTheTop) {
    HeadlessMainLoop loop;
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    // Rounded like levels(), otherwise the exact comparison with t - 3.0 could fail on digits that
    // levels() has dropped.
    const double t = std::round(top() * 10.0) / 10.0;
    struct Case {
        const char* what;
        // With Alt or Control the limit applies to each fader alone: channel 0 stays at t, while
        // the master goes the full 9 dB to +3 and channel 2 from -20 to -11.
        int32 modifiers;
        std::initializer_list<double> master;
        std::vector<double> after;
    } cases[] = {
        {"up by 3 dB: each from where it started", 0, {-3.0}, {t - 3.0, -3.0, -17.0, -8.0}},
        {"down by 10 dB", 0, {-16.0}, {t - 16.0, -16.0, -30.0, -8.0}},
        {"up by 9 dB: all stop where channel 0 reaches the top", 0, {-3.0, 3.0}, {t, 0.0, -14.0, -8.0}},
        {"Alt lets the others go on while the one at the top stays",
         IMainLoop::kAlt,
         {-3.0, 3.0},
         {t, 3.0, -11.0, -8.0}},
        {"Control does the same", IMainLoop::kControl, {3.0}, {t, 3.0, -11.0, -8.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From the second row on, the selection of the row before is still linked while these
        // levels are set. The starting points hold because setDecibels is not carried to the
        // followers.
        for (int32 i = 0; i < 4; ++i)
            ch(i).setDecibels(std::vector<double>{t - 6.0, -6.0, -20.0, -8.0}[size_t(i)]);
        select({0, 1, 2});
        // The modifiers must be in place before the drag, as they decide during the edit whether
        // the followers are held together.
        loop.setModifiers(c.modifiers);
        dragFader(1, c.master);
        EXPECT_EQ(levels(), c.after);
        // Once endEdit has run, no set of followers may remain, or the next row would start inside
        // an old gesture.
        EXPECT_EQ(synchronizer()->countActiveSets(), 0);
    }
    loop.setModifiers(0);
}

// The bottom is treated unlike the top. Channel 0 has no room left downwards, and if that limited
// the gesture as the top does, a drag from -6 to -16 would move nobody. Instead it stays at 0
// while channel 2 takes the full -10 dB, from -20 to -30.
TEST_F(LinkedValuesTest, aFaderAtTheBottomDoesNotHoldTheOthersBack) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    ch(0).volume->setNormalized(0.f);
    ch(1).setDecibels(-6.0);
    ch(2).setDecibels(-20.0);
    select({0, 1, 2});
    dragFader(1, {-16.0});
    EXPECT_EQ(ch(0).volume->plugGetNormalized(), 0.f) << "silence stays silence";
    EXPECT_NEAR(ch(1).decibels(), -16.0, 0.05);
    EXPECT_NEAR(ch(2).decibels(), -30.0, 0.05);
}

// The master starts at 0.5 between 0.2 and 0.7. A drag to 0.9 asks for +0.4, but channel 2 has
// only 0.3 left, so all move by 0.3 to 0.5, 0.8 and 1. A drag to 0.1 asks for -0.4, and channel 0
// allows only 0.2, giving 0, 0.3 and 0.5. Absolute linking copies the master's position, whatever
// the distances were.
TEST_F(LinkedValuesTest, pansLinkRelativelyClampedAtBothEndsAbsolutelyInSurroundOrWhenAbsolute) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    struct Case {
        const char* what;
        bool absolute;
        bool surround;
        std::initializer_list<float> master;
        std::vector<float> after;
    } cases[] = {
        {"relative", false, false, {0.6f}, {0.3f, 0.6f, 0.8f, 0.4f}},
        {"held where channel 2 reaches the right", false, false, {0.9f}, {0.5f, 0.8f, 1.f, 0.4f}},
        {"held where channel 0 reaches the left", false, false, {0.1f}, {0.f, 0.3f, 0.5f, 0.4f}},
        {"absolute", true, false, {0.6f}, {0.6f, 0.6f, 0.6f, 0.4f}},
        {"surround pans link absolutely even when relative", false, true, {0.6f}, {0.6f, 0.6f, 0.6f, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings are written on every row, so no row inherits them from the one before.
        // Surround is set on the edited channel alone, and that is enough to make its followers
        // copy the position.
        synchronizer()->setRelative(!c.absolute);
        ch(1).surround = c.surround;
        for (int32 i = 0; i < 4; ++i)
            ch(i).pan->setNormalized(std::vector<float>{0.2f, 0.5f, 0.7f, 0.4f}[size_t(i)]);
        select({0, 1, 2});
        dragPan(1, c.master);
        EXPECT_EQ(pans(), c.after);
    }
}

// Tells who follows, not by how much: all faders start at -10 and the edited one goes to -3, so
// relative and absolute linking would give the same numbers. In the row with selection {0, 1} and
// group {0, 3}, channel 1 reaches 0 by the selection and 3 through the group of 0, while channel 2
// belongs to neither and stays at -10.
TEST_F(LinkedValuesTest, whichChannelsFollowByModeSelectionAndGroup) {
    struct Case {
        const char* what;
        int32 mode;
        std::initializer_list<int32> selected;
        std::initializer_list<int32> grouped;
        // Categories the group links. They limit group linking only: in the last row there are
        // neither members nor categories, and the selection still carries the fader.
        std::vector<const char8*> includes;
        int32 edited;
        std::vector<double> after;
    } cases[] = {
        {"suspended: nobody",
         PMixerValueSynchronizer::kLinkSuspended,
         {0, 1, 2},
         {0, 1, 2, 3},
         {"volume"},
         1,
         {-10, -3, -10, -10}},
        {"groups: the group's members",
         PMixerValueSynchronizer::kLinkGroups,
         {0, 1},
         {1, 2, 3},
         {"volume"},
         1,
         {-10, -3, -3, -3}},
        {"groups: a group without volume links no fader",
         PMixerValueSynchronizer::kLinkGroups,
         {},
         {1, 2, 3},
         {"mute", "sends"},
         1,
         {-10, -3, -10, -10}},
        {"ad hoc: the selected ones and their groups",
         PMixerValueSynchronizer::kLinkSelected,
         {0, 1},
         {0, 3},
         {"volume"},
         1,
         {-3, -3, -10, -3}},
        {"ad hoc: an unselected channel links through its group only",
         PMixerValueSynchronizer::kLinkSelected,
         {0, 1},
         {2, 3},
         {"volume"},
         2,
         {-10, -10, -3, -3}},
        {"ad hoc: selection links whatever the group's categories",
         PMixerValueSynchronizer::kLinkSelected,
         {0, 1},
         {},
         {},
         0,
         {-3, -3, -10, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The former group has to go before linkGroup overwrites the pointer, so that its members
        // do not stay linked into the next row.
        if (group) group->release();
        group = nullptr;
        linkGroup(c.grouped, c.includes);
        for (int32 i = 0; i < 4; ++i) ch(i).setDecibels(-10.0);
        select(c.selected);
        ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(c.mode));
        dragFader(c.edited, {-3.0});
        EXPECT_EQ(levels(), c.after);
    }
}

// The edited value sits on the send node, not on the channel, and the followers' values are those
// of their own send nodes. The group lists only the sends, so that category alone lets the level
// through. Channel 3 is no member and keeps 0.
TEST_F(LinkedValuesTest, aValueBelowTheChannelFollowsAtTheSamePathForItsCategory) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkGroups));
    linkGroup({0, 1, 2}, {"sends"});
    ch(0).send->level->beginEdit();
    ch(0).send->level->plugSetNormalizedWith(0.75f, true);
    ch(0).send->level->endEdit(true);
    std::vector<float> after;
    for (LinkedChannel* channel : channels) after.push_back(channel->send->level->plugGetNormalized());
    EXPECT_EQ(after, (std::vector<float>{0.75f, 0.75f, 0.75f, 0.f}));
}

// Covers the rule that a channel following in an open gesture cannot start a change of its own.
// The drag from -10 to -4 is left open, so channels 1 and 2 remain driven until the master's
// endEdit.
TEST_F(LinkedValuesTest, aDrivenValueIsRefusedAndPutBackAndTheEndOfTheEditStopsTheFollowing) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkGroups));
    linkGroup({0, 1, 2}, {"volume", "pan"});
    for (int32 i = 0; i < 3; ++i) ch(i).setDecibels(-10.0);
    dragFader(0, {-4.0}, true);
    // One set stands for the whole gesture, although it has two followers.
    ASSERT_EQ(synchronizer()->countActiveSets(), 1);
    EXPECT_TRUE(ch(1).volume->isEditing()) << "followers edit with the master";
    // Read after the drag, because the begin and the change carried from the master have already
    // been counted for this follower.
    const int32 heard = ch(1).counter.edits[kTagVolume];

    // Someone else moves follower 1: put back, and its channel is not told.
    ch(1).volume->plugSetNormalizedWith(float(ch(1).volume->positionOfDecibels(-20.0)), true);
    EXPECT_NEAR(ch(1).decibels(), -4.0, 0.05);
    EXPECT_EQ(ch(1).counter.edits[kTagVolume], heard);
    // Another value of a driven channel is refused as well (its channel is not told).
    const int32 pansHeard = ch(2).counter.edits[kTagPan];
    // Pan is a category of this group, so without the refusal the change would reach channel 0.
    // Being driven applies to the channel as a whole, not just to the fader that is following.
    ch(2).pan->plugSetNormalizedWith(0.9f, true);
    EXPECT_EQ(ch(2).counter.edits[kTagPan], pansHeard);
    EXPECT_EQ(ch(0).pan->plugGetNormalized(), 0.f) << "nothing was carried from it";

    // The master's edit ends: the followers end theirs and stop following.
    ch(0).volume->endEdit(true);
    EXPECT_FALSE(ch(1).volume->isEditing());
    EXPECT_EQ(synchronizer()->countActiveSets(), 0);
    EXPECT_FALSE(synchronizer()->isDriven(&ch(1)));
    // The roles are now swapped: channel 1 goes from -4 to -12, and the same -8 dB takes channel 0
    // from -4 to -12.
    ch(1).volume->beginEdit();
    ch(1).volume->plugSetNormalizedWith(float(ch(1).volume->positionOfDecibels(-12.0)), true);
    EXPECT_NEAR(ch(1).decibels(), -12.0, 0.05) << "a follower's own edit is its own again";
    EXPECT_NEAR(ch(0).decibels(), -12.0, 0.05) << "and now leads the group";
    ch(1).volume->endEdit(true);
}

// Guards against a follower being reached twice and against its own change being carried back to
// the master. Either would raise the counters above five, even if the final levels were still
// right.
TEST_F(LinkedValuesTest, everyFollowerHearsEachChangeOnceAndNothingLoops) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    // Two overlapping ways to the same channels: the selection and a group.
    linkGroup({0, 1, 2}, {"volume"});
    select({0, 1, 2});
    // Preparing the levels must not be counted as an edit, since the counters are compared with
    // exactly five and are not reset after this.
    for (int32 i = 0; i < 3; ++i) ch(i).setDecibels(-10.0);
    dragFader(0, {-9.0, -8.0, -7.0});
    // Begin, three changes, end: five edit reports each, the master's and the followers'.
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ch(i).counter.edits[kTagVolume], 5);
        EXPECT_NEAR(ch(i).decibels(), -7.0, 0.05);
    }
    EXPECT_EQ(ch(3).counter.edits[kTagVolume], 0);
}

// A switch set in one call has no endEdit that could free its followers, so they are freed by idle
// steps of the main loop instead. Until then an edit coming from a follower is not carried on,
// which keeps a late answer from undoing the switch.
TEST_F(LinkedValuesTest, aSwitchIsCarriedOnceAndItsFollowersStayDrivenForFiveIdleSteps) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    select({0, 1, 2});
    {
        // Lives only in this block, so that the edits after it run without a main loop.
        HeadlessMainLoop loop;
        ch(1).mute->setValueWith(1, true);
        EXPECT_EQ(ch(0).mute->getValue(), 1);
        EXPECT_EQ(ch(2).mute->getValue(), 1);
        EXPECT_TRUE(synchronizer()->isDriven(&ch(0)));
        // A late edit of a driven channel is refused until the idle steps forgot it.
        ch(0).mute->setValueWith(0, true);
        EXPECT_EQ(ch(2).mute->getValue(), 1);
        // After exactly this many steps the channel is still driven; it takes one step more to
        // forget it.
        for (int32 step = 0; step < PMixerValueSynchronizer::kIdleStepsToForget; ++step) loop.idle(false);
        EXPECT_TRUE(synchronizer()->isDriven(&ch(0)));
        loop.idle(false);
        EXPECT_FALSE(synchronizer()->isDriven(&ch(0)));
        // The same call that was refused above is carried now, which shows that the refusal came
        // from being driven and not from the value.
        ch(0).mute->setValueWith(0, true);
        EXPECT_EQ(ch(2).mute->getValue(), 0);
    }
    // Without a main loop nothing would forget them: they are forgotten when the edit is done.
    ch(1).mute->setValueWith(1, true);
    EXPECT_EQ(synchronizer()->countDrivenNodes(), 0);
    ch(0).mute->setValueWith(0, true);
    EXPECT_EQ(ch(1).mute->getValue(), 0);
}

// Two separate ways of being off: a stopped studio links nothing although the mode allows it, and
// the suspended mode links nothing although the studio runs.
TEST_F(LinkedValuesTest, nothingLinksBeforeTheStudioIsStartedOrWhileSuspended) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    select({0, 1});
    studio->stopDevices();
    ch(0).mute->setValueWith(1, true);
    EXPECT_EQ(ch(1).mute->getValue(), 0) << "studio not started";
    studio->startDevices();

    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSuspended));
    EXPECT_EQ(countValueChangeHandlers(), 0) << "suspended linking costs the edits nothing";
    // Channel 0 was left at 1, so it is switched off first; setting 1 again would be no change and
    // would prove nothing.
    ch(0).mute->setValueWith(0, true);
    ch(0).mute->setValueWith(1, true);
    EXPECT_EQ(ch(1).mute->getValue(), 0);
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    // Leaving the suspended mode installs the handler again, and just one of them.
    EXPECT_EQ(countValueChangeHandlers(), 1);
}

// If solo were carried in exclusive mode, one click would solo several channels, against the point
// of that mode. The same edit is therefore expected to leave channel 1 at 0 in exclusive mode and
// to set it to 1 in normal mode.
TEST_F(LinkedValuesTest, soloIsNotLinkedWhileTheSoloManagerIsExclusive) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    select({0, 1});
    PSoloManager* manager = PSoloManager::instance();
    // The manager is reached through a static instance, so its mode is put back at the end for the
    // cases that follow.
    const int32 before = manager->getSoloMode();
    struct Case {
        int32 mode;
        int32 followerAfter;
    } cases[] = {{PSoloManager::kExclusive, 0}, {PSoloManager::kNormal, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        manager->setSoloMode(c.mode);
        // Plain setValue resets both channels without linking, so the second row starts from 0
        // again.
        ch(0).solo->setValue(0);
        ch(1).solo->setValue(0);
        ch(0).solo->setValueWith(1, true);
        EXPECT_EQ(ch(1).solo->getValue(), c.followerAfter);
    }
    manager->setSoloMode(before);
}

// Alt alone suspends, Shift with Alt links ad hoc, and the first mode returns when the last of the
// held keys is up. In the second row Shift alone leaves mode 1, Alt added gives 2, releasing Alt
// keeps 2 because Shift is still down, and releasing Shift returns to 1. From suspended there is
// no return: the mode stays at 2.
TEST_F(LinkedValuesTest, altAndShiftAltSwitchTheModeForAsLongAsTheyAreHeld) {
    using S = PMixerValueSynchronizer;
    constexpr int32 alt = IMainLoop::kAlt;
    constexpr int32 shiftAlt = IMainLoop::kShift | IMainLoop::kAlt;
    struct Step {
        bool down;
        int32 code;
        int32 modifiers;
        // Link mode as a number: 0 is suspended, 1 groups and 2 selected.
        int32 modeAfter;
    };
    struct Case {
        const char* what;
        int32 modeBefore;
        std::vector<Step> steps;
    } cases[] = {
        {"Alt suspends until released",
         S::kLinkGroups,
         {{true, S::kAltKeyCode, alt, 0}, {false, S::kAltKeyCode, 0, 1}}},
        {"Shift and Alt link ad hoc until released",
         S::kLinkGroups,
         {{true, S::kShiftKeyCode, 1, 1},
          {true, S::kAltKeyCode, shiftAlt, 2},
          {false, S::kAltKeyCode, 1, 2},
          {false, S::kShiftKeyCode, 0, 1}}},
        {"Alt, then Shift with it: back to the first mode",
         S::kLinkSelected,
         {{true, S::kAltKeyCode, alt, 0},
          {true, S::kShiftKeyCode, shiftAlt, 2},
          {false, S::kShiftKeyCode, alt, 2},
          {false, S::kAltKeyCode, 0, 2}}},
        {"suspended before: Shift and Alt link ad hoc for good",
         S::kLinkSuspended,
         {{true, S::kAltKeyCode, shiftAlt, 2}, {false, S::kAltKeyCode, 0, 2}}},
        {"other keys change nothing", S::kLinkGroups, {{true, 55, alt, 1}, {false, 55, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(S::setLinkMode(c.modeBefore));
        for (const Step& step : c.steps) {
            if (step.down)
                synchronizer()->onKeyDown(0, step.code, step.modifiers);
            else
                synchronizer()->onKeyUp(0, step.code, step.modifiers);
            EXPECT_EQ(synchronizer()->getLinkMode(), step.modeAfter);
        }
        // Nothing may stay saved once the keys are up, or a later release could bring back a mode
        // from an earlier key press.
        EXPECT_EQ(synchronizer()->getSavedLinkMode(), 0);
    }
}

// Alt would normally suspend linking. In an open gesture that would change the rules under
// followers already in edit, so the key is answered with false and the mode stays.
TEST_F(LinkedValuesTest, keysDoNothingWhileAnEditIsBeingLinked) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    select({0, 1});
    dragFader(0, {-3.0}, true);
    ASSERT_EQ(synchronizer()->countActiveSets(), 1);
    EXPECT_FALSE(synchronizer()->onKeyDown(0, PMixerValueSynchronizer::kAltKeyCode, IMainLoop::kAlt));
    EXPECT_EQ(synchronizer()->getLinkMode(), PMixerValueSynchronizer::kLinkSelected);
    // Closes the gesture that dragFader left open, so that no follower is still in edit when the
    // fixture is taken down.
    ch(0).volume->endEdit(true);
}

} // namespace

namespace {

// The channel-link controller: its switches show the synchroniser's state and set it.
TEST_F(LinkedValuesTest, theChannelLinkSwitchesShowAndSetTheMode) {
    // The application runs the start-up procedure; the test runs what it runs.
    ASSERT_EQ(countProcedures(true, "PChannelLinkModeController", 100), 1);
    ASSERT_EQ(countProcedures(false, "PMixerValueSynchronizer", 50), 1);
    // Registration has to come first, since the controller is then created by category and name
    // through the registry.
    ASSERT_TRUE(PChannelLinkController::registerComponent());
    FUnknown* made = FComponentRegistry::instance().createInstance(PChannelLinkController::kComponentCategory,
                                                                   PChannelLinkController::kComponentName);
    auto* controller = static_cast<PChannelLinkController*>(castToCmObject(made));
    ASSERT_NE(controller, nullptr) << "registered by its start-up procedure";
    UValue* suspend = controller->findValue(PChannelLinkController::kSuspendName);
    UValue* adHoc = controller->findValue(PChannelLinkController::kAdHocName);
    UValue* absolute = controller->findValue(PChannelLinkController::kAbsoluteName);
    // Order of the expected vectors: suspend, ad hoc, absolute.
    auto shown = [&] {
        return std::vector<int32>{suspend->getValue(), adHoc->getValue(), absolute->getValue()};
    };

    // The rows build on each other and cannot be reordered. Suspending from mode 2 also turns the
    // ad hoc switch off, so switching suspend off finds it off and goes to groups, 1, and not back
    // to 2. The absolute switch changes only the relative setting and leaves the mode at 1.
    struct Case {
        const char* what;
        UValue* const* switched; // null: the mode set directly
        int32 to;
        int32 modeAfter;
        bool relativeAfter;
        std::vector<int32> shownAfter;
    } cases[] = {
        {"the mode set elsewhere shows", nullptr, PMixerValueSynchronizer::kLinkSelected, 2, true, {0, 1, 0}},
        {"suspend on", &suspend, 1, 0, true, {1, 0, 0}},
        {"suspend off: ad hoc showed off while suspended, so groups link", &suspend, 0, 1, true, {0, 0, 0}},
        {"ad hoc on", &adHoc, 1, 2, true, {0, 1, 0}},
        {"ad hoc off links groups", &adHoc, 0, 1, true, {0, 0, 0}},
        {"absolute on", &absolute, 1, 1, false, {0, 0, 1}},
        {"absolute off", &absolute, 0, 1, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.switched)
            (*c.switched)->setValueWith(c.to, true);
        else
            ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(c.to));
        EXPECT_EQ(synchronizer()->getLinkMode(), c.modeAfter);
        EXPECT_EQ(synchronizer()->isRelative(), c.relativeAfter);
        EXPECT_EQ(shown(), c.shownAfter);
    }
    controller->release();
}

} // namespace

namespace {

// A value that tells when it would report an edit to a node that is gone (and then reports
// nothing, so that the case stays defined).
std::vector<const void*> goneNodes;
// Reset by the case right after a node has gone, so that only later reports are counted.
int32 reportsToGoneNodes = 0;

class WatchedLevel : public UFloatValue {
public:
    // The controller's address is only compared, never followed, because the node behind it may
    // already be destroyed. Returning before the base call keeps the report from reaching it.
    void valueEdited() override {
        if (std::find(goneNodes.begin(), goneNodes.end(), getController()) != goneNodes.end()) {
            ++reportsToGoneNodes;
            return;
        }
        UFloatValue::valueEdited();
    }
};

// A node whose value outlives it when someone else holds the value: the node lets go of it
// without unbinding it, as table-owned values are let go.
class GoingNode : public PDeviceNode {
public:
    GoingNode() : PDeviceNode("Going", nullptr, nullptr), level(new WatchedLevel) {
        linkedchannel::bind(level, this, kSendLevelTag, true);
    }
    // The address is noted before the value is released. If another holder keeps the value alive,
    // its controller still points here, and valueEdited recognises it by this entry.
    ~GoingNode() override {
        goneNodes.push_back(this);
        level->release();
    }
    // Hands out the node's own level under the tag it was bound with; other tags go to the base
    // class.
    UValue* getParameterValue(int32 tag) override {
        return tag == kSendLevelTag ? level : PDeviceNode::getParameterValue(tag);
    }
    WatchedLevel* level;
};

// Two gestures for two roles. In the first a follower's node goes and the rest must carry on; in
// the second the master's node goes, so nobody is left to call endEdit and the followers have to
// be released without it.
TEST_F(LinkedValuesTest, aFollowerWhoseNodeGoesMidGestureLeavesTheGesture) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    select({0, 1, 2});
    // Nodes of earlier cases went at addresses new nodes may take.
    goneNodes.clear();
    std::vector<GoingNode*> nodes;
    for (int32 i = 0; i < 3; ++i) {
        nodes.push_back(new GoingNode);
        ch(i).addChild(nodes.back());
    }
    WatchedLevel* master = nodes[0]->level;
    master->beginEdit();
    master->plugSetNormalizedWith(0.5f, true);
    ASSERT_EQ(nodes[2]->level->plugGetNormalized(), 0.5f);

    // Channel 1's node goes while the gesture lasts.
    ch(1).removeChild(nodes[1]);
    // From here on nodes[1] points to a node that is gone, and the case does not use it again.
    nodes[1]->release();
    reportsToGoneNodes = 0;
    master->plugSetNormalizedWith(0.7f, true);
    master->endEdit(true);
    EXPECT_EQ(reportsToGoneNodes, 0) << "nothing reported to the node that went";
    EXPECT_EQ(nodes[2]->level->plugGetNormalized(), 0.7f) << "the others go on following";
    EXPECT_EQ(synchronizer()->countActiveSets(), 0);

    // The master's node going ends the gesture for its followers.
    master->beginEdit();
    master->plugSetNormalizedWith(0.2f, true);
    ASSERT_TRUE(nodes[2]->level->isEditing());
    ch(0).removeChild(nodes[0]);
    // No endEdit was called on the master, yet the follower's edit must be closed; otherwise it
    // would stay in edit with nobody leading it.
    nodes[0]->release();
    EXPECT_EQ(synchronizer()->countActiveSets(), 0);
    EXPECT_FALSE(nodes[2]->level->isEditing());
}

} // namespace

namespace {

// Cloned in the middle of a gesture, so that there is an active set and a driven channel to copy.
// The number of value-change handlers must stay the same both when the copy is made and when it is
// released.
TEST_F(LinkedValuesTest, aCloneCopiesTheStateAndListensToNothing) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    synchronizer()->setRelative(false);
    select({0, 1});
    dragFader(0, {-3.0}, true);
    const int32 handlers = countValueChangeHandlers();
    auto* copy = static_cast<PMixerValueSynchronizer*>(synchronizer()->clone());
    EXPECT_EQ(copy->getLinkMode(), PMixerValueSynchronizer::kLinkSelected);
    EXPECT_FALSE(copy->isRelative());
    EXPECT_EQ(copy->countActiveSets(), 1) << "the same gesture, shared";
    EXPECT_TRUE(copy->isDriven(&ch(1)));
    EXPECT_EQ(countValueChangeHandlers(), handlers);
    copy->release();
    // The original still ends the gesture after the copy has gone, so releasing the copy did not
    // take the shared set with it.
    ch(0).volume->endEdit(true);
    EXPECT_EQ(synchronizer()->countActiveSets(), 0);
    EXPECT_EQ(countValueChangeHandlers(), handlers) << "the copy went without taking the handler";
}

} // namespace

namespace {

// The group edit outlasts the call that caused it and is closed by a message the synchroniser
// posts to itself. It is therefore still active directly after setValueWith and ends only when
// messages are dispatched.
TEST_F(LinkedValuesTest, aLinkedEditIsOneGroupEditUntilItsPostedEnd) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    select({0, 1, 2});
    FMessenger* messenger = FMessenger::instance();
    // Delivers what was posted earlier, so that the check below starts with no group edit open.
    messenger->dispatchMessages();
    ASSERT_FALSE(isGroupEditActive());
    ch(0).mute->setValueWith(1, true);
    EXPECT_TRUE(isGroupEditActive()) << "the followers' changes are stamped as one edit";
    EXPECT_TRUE(messenger->isMessagePending(static_cast<FObject*>(synchronizer()),
                                            PMixerValueSynchronizer::kFinishGroupEditMessage));
    // A second linked edit before the message came renews the group edit, without nesting.
    ch(0).mute->setValueWith(0, true);
    // If the second edit had opened a nested group edit, a single end would leave one open and the
    // next check would fail.
    messenger->dispatchMessages();
    EXPECT_FALSE(isGroupEditActive()) << "one end closes it";
}

// Each row makes the edited value unfit for linking in one way and expects the other channel to
// stay at 0. The follower's value is left as it was, so it is the state of the master's value that
// counts.
TEST_F(LinkedValuesTest, disabledUnflaggedAndListValuesAreNotLinked) {
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    select({0, 1});
    struct Case {
        const char* what;
        void (*prepare)(UValue* value);
    } cases[] = {
        {"disabled", [](UValue* value) { value->plugSetEnabled(false); }},
        {"not following channel links", [](UValue* value) { value->setFlag(UValue::kFlag4000, false); }},
        {"a list", [](UValue* value) { value->setKind(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ch(0).mute->setValue(0);
        ch(1).mute->setValue(0);
        // Taken before the row changes anything, since the list row overwrites the kind bits that
        // are restored from here.
        const uint32 flags = ch(0).mute->getFlags();
        c.prepare(ch(0).mute);
        ch(0).mute->setValueWith(1, true);
        EXPECT_EQ(ch(1).mute->getValue(), 0);
        // All three properties are restored on each row, whichever of them was changed, so the
        // rows stay independent of each other.
        ch(0).mute->setKind(int32(flags & UValue::kValueKindMask));
        ch(0).mute->setFlag(UValue::kFlag4000, true);
        ch(0).mute->plugSetEnabled(true);
    }
    ch(0).mute->setValueWith(0, true);
    ch(0).mute->setValueWith(1, true);
    EXPECT_EQ(ch(1).mute->getValue(), 1) << "and linked again as before";
}

} // namespace
