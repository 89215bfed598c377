// The mixer model: channel order, the selected-channel value in both directions, the selection
// modes of a click, and the channel's values by tag and name.
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/mixer/slots/slottesting.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Tests start with a fresh, empty mixer, fill it through add() and compare what order() and
// selection() read back. Changes to the value, the list and the selection partly travel as posted
// messages, so tests call deliver() or dispatch the messenger before they look at the results.
class MixerModelTest : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        // The pending selection mode is shared by the whole process. One left over from another
        // test would change the first selection made here.
        PMixerChannel::resetSelectionMode();
        mixer = new PMixerDevice("Mixer");
    }
    void TearDown() override {
        // Channels still in the mixer go with it. A test releases a channel itself just when it
        // has removed it before.
        mixer->release();
        SlotTest::TearDown();
    }
    // Channels with these mixer indices, added with the flags.
    std::vector<TestChannel*> add(std::initializer_list<int32> indices, int32 flags) {
        // The returned pointers are borrowed: they are valid as long as the mixer holds the
        // channels. They stand in the order of the arguments, which is not the mixer's order when
        // the indices are unsorted.
        std::vector<TestChannel*> made;
        for (int32 index : indices) {
            auto* channel = new TestChannel(index, "Ch");
            EXPECT_TRUE(mixer->addChannel(channel, flags));
            made.push_back(channel);
        }
        return made;
    }
    // This reads the mixer indices in list order. getChannel answers null past the last position,
    // which ends the loop.
    std::vector<int32> order() {
        std::vector<int32> indices;
        for (int32 i = 0; PMixerChannel* channel = mixer->getChannel(i); ++i)
            indices.push_back(channel->getMixerIndex());
        return indices;
    }
    // The result holds positions in the mixer, not mixer indices. The two agree in the tests that
    // add 0, 1, 2 and so on.
    std::vector<int32> selection() {
        std::vector<int32> selected;
        for (int32 i = 0; PMixerChannel* channel = mixer->getChannel(i); ++i)
            if (channel->isSelected()) selected.push_back(i);
        return selected;
    }

    PMixerDevice* mixer = nullptr;
};

TEST_F(MixerModelTest, channelsAreOrderedByMixerIndexOnRequest) {
    add({3, 1, 2}, PMixerDevice::kOrdered);
    EXPECT_EQ(order(), (std::vector<int32>{1, 2, 3}));
    auto* other = new PMixerDevice("Other");
    // Without the flag, channels stay in the order of the calls, so 3, 1, 2 is kept even though
    // the indices are unsorted.
    for (int32 index : {3, 1, 2}) other->addChannel(new TestChannel(index), 0);
    std::vector<int32> unordered;
    for (int32 i = 0; PMixerChannel* channel = other->getChannel(i); ++i)
        unordered.push_back(channel->getMixerIndex());
    EXPECT_EQ(unordered, (std::vector<int32>{3, 1, 2}));
    other->release();
}

TEST_F(MixerModelTest, anIndexChangeWaitsForTheOrderRefresh) {
    auto channels = add({1, 2, 3}, PMixerDevice::kOrdered);
    // The first channel moves from index 1 to 5, but the list is just marked dirty and still reads
    // 5, 2, 3. Code that walks the list therefore sees no reordering until the refresh sorts it to
    // 2, 3, 5 and clears the mark.
    channels[0]->setMixerIndex(5);
    EXPECT_TRUE(mixer->isChannelOrderDirty());
    EXPECT_EQ(order(), (std::vector<int32>{5, 2, 3}));
    mixer->updateChannelOrder(false);
    EXPECT_EQ(order(), (std::vector<int32>{2, 3, 5}));
    EXPECT_FALSE(mixer->isChannelOrderDirty());
}

TEST_F(MixerModelTest, listChangesAnnounceChangeOne) {
    MessageLog log(mixer);
    auto channels = add({1}, 0);
    // Delivering after each change keeps the announcements apart, so the count rises by one per
    // step.
    deliver();
    EXPECT_EQ(log.count(PMixerDevice::kChannelsChanged), 1);
    EXPECT_TRUE(mixer->removeChannel(channels[0])) << "the reference comes back to the test";
    // The second removal finds no such channel. It answers false and announces nothing, which is
    // why the count below is 2 and not 3.
    EXPECT_FALSE(mixer->removeChannel(channels[0]));
    deliver();
    EXPECT_EQ(log.count(PMixerDevice::kChannelsChanged), 2);
    EXPECT_EQ(mixer->countChannels(), 0);
    // Removal gave the reference back to the test, and the mixer will not release this channel any
    // more.
    channels[0]->release();
}

TEST_F(MixerModelTest, theSelectedValueFollowsTheChannels) {
    auto channels = add({0, 1, 2, 3}, PMixerDevice::kOrdered);
    UValue* selected = mixer->getValue("selected");
    ASSERT_NE(selected, nullptr);
    // The value is a zero-based channel index, so four channels give a maximum of 4 - 1 = 3.
    EXPECT_EQ(selected->getMax(), 3);
    PMixerChannel::setChannelSelected(channels[0], true, false);
    PMixerChannel::setChannelSelected(channels[3], true, false);
    deliver();
    // With channels 0 and 3 selected the value shows the first of them.
    EXPECT_EQ(selected->getValue(), 0);
    // The argument counts among the selected channels, not in the list: number 1 is the second
    // selected one, channel 3, and number 2 does not exist.
    EXPECT_EQ(mixer->getSelectedChannel(1), channels[3]);
    EXPECT_EQ(mixer->getSelectedChannel(2), nullptr);
    mixer->resetSelectedChannels();
    deliver();
    EXPECT_EQ(selected->getValue(), 0) << "no selection clamps to the lowest index";

    // A control that sets the value selects exactly that channel, when the posted message
    // arrives.
    PMixerChannel::setChannelSelected(channels[1], true, false);
    // Setting the value posts a request and leaves the selection alone, so channel 1 is still the
    // selected one right after it. The dispatch below then selects channel 2 and drops channel 1.
    selected->setValueWith(2, true);
    EXPECT_EQ(selection(), (std::vector<int32>{1})) << "selected when the message is delivered";
    EXPECT_TRUE(FMessenger::instance()->isMessagePending(static_cast<FObject*>(mixer),
                                                         PMixerDevice::kSyncSelectionMessage));
    FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(selection(), (std::vector<int32>{2}));
}

// The value following the channels' selection is no request to select: a range or toggled
// selection of several channels stays as it is when the value moves to its first channel.
TEST_F(MixerModelTest, theSelectedValueFollowingTheChannelsKeepsASelectionOfSeveral) {
    auto channels = add({0, 1, 2, 3}, PMixerDevice::kOrdered);
    UValue* selected = mixer->getValue("selected");
    PMixerChannel::setChannelSelected(channels[1], true, false);
    PMixerChannel::setChannelSelected(channels[3], true, false);
    deliver();
    // Both rounds are needed: the value follows on the first delivery, and a selection request it
    // had wrongly posted would run here. Such a request would cut the selection from 1 and 3 down
    // to 1.
    FMessenger::instance()->dispatchMessages();
    deliver();
    EXPECT_EQ(selected->getValue(), 1);
    EXPECT_EQ(selection(), (std::vector<int32>{1, 3}));
}

TEST_F(MixerModelTest, theMixerSharesTheChannelsPendingSelectionMode) {
    IChannelSelectionMode* mode = nullptr;
    ASSERT_EQ(mixer->queryInterface(IChannelSelectionMode::iid, reinterpret_cast<void**>(&mode)), kResultOk);
    // The mode is set through the mixer's interface and read back through the channel class, so
    // both use one pending mode.
    mode->setSelectionMode(PMixerChannel::kToggle);
    EXPECT_EQ(PMixerChannel::getSelectionMode(), PMixerChannel::kToggle);
    auto channels = add({0, 1}, PMixerDevice::kOrdered);
    PMixerChannel::setChannelSelected(channels[0], true, false);
    // The next selection with mode 0 takes the pending mode (toggle) and puts it back to 1.
    PMixerChannel::selectChannel(channels[1], true, PMixerChannel::kPendingMode, nullptr);
    // Channel 0 stays selected because toggling changes just the clicked channel. The default
    // exclusive mode would have left channel 1 alone.
    EXPECT_EQ(selection(), (std::vector<int32>{0, 1}));
    EXPECT_EQ(mode->getSelectionMode(), PMixerChannel::kExclusive);
    mode->release();
}

TEST_F(MixerModelTest, anEmptyMixerHasMaximumZero) {
    // With no channels the count less one would be -1, so the maximum is held at 0.
    EXPECT_EQ(mixer->getValue("selected")->getMax(), 0);
    EXPECT_NE(mixer->getValue("soloDisplay"), nullptr);
    EXPECT_NE(mixer->getValue("muteDisplay"), mixer->getValue("soloDisplay"));
    EXPECT_EQ(mixer->getSelectedChannel(0), nullptr);
    EXPECT_FALSE(mixer->linkChannels());
}

// "Link Channels" and "Unlink Channels" form and dissolve link groups of the selected channels:
// a channel names exactly the group that lists it, and no group is left with a lone member.
TEST_F(MixerModelTest, linkingFormsAndDissolvesGroupsOfTheSelectedChannels) {
    // A step sets the selection, links or unlinks, and then checks the answer and the group of all
    // five channels. Steps of one case build on each other.
    struct Step {
        bool link; // else unlink
        std::vector<int32> selected;
        bool answer;
        // Per channel 0..4: the number of its group in order of making (0: none).
        std::vector<int32> groups;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int32 groupsListed;
    };
    // Group numbers follow the order of making and are not reused within a case. When 0 and 1 are
    // linked and then 1 and 4, channel 0 is left alone and its group is dissolved, so 0 shows none
    // while 1 and 4 show group 2, although just one group is still listed.
    const Case cases[] = {
        {"two selected make one group", {{true, {1, 3}, true, {0, 1, 0, 1, 0}}}, 1},
        {"one selected makes none", {{true, {2}, false, {0, 0, 0, 0, 0}}}, 0},
        {"nothing selected to unlink", {{false, {}, false, {0, 0, 0, 0, 0}}}, 0},
        {"a new link takes members from the old group, which keeps two",
         {{true, {0, 1, 2}, true, {1, 1, 1, 0, 0}}, {true, {2, 3}, true, {1, 1, 2, 2, 0}}},
         2},
        {"an old group left with one member is dissolved",
         {{true, {0, 1}, true, {1, 1, 0, 0, 0}}, {true, {1, 4}, true, {0, 2, 0, 0, 2}}},
         1},
        {"unlinking one of three keeps the other two linked",
         {{true, {0, 1, 2}, true, {1, 1, 1, 0, 0}}, {false, {2}, true, {1, 1, 0, 0, 0}}},
         1},
        {"unlinking one of two dissolves the group",
         {{true, {3, 4}, true, {0, 0, 0, 1, 1}}, {false, {4}, true, {0, 0, 0, 0, 0}}},
         0},
        {"unlinking channels that are not linked changes nothing",
         {{true, {0, 1}, true, {1, 1, 0, 0, 0}}, {false, {2, 3}, false, {1, 1, 0, 0, 0}}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The group list is shared by the process, so each case begins with none and groupsListed
        // counts its own groups.
        PMixerGroup::releaseAllGroups();
        auto channels = add({0, 1, 2, 3, 4}, PMixerDevice::kOrdered);
        std::vector<PMixerGroup*> made;
        for (const Step& step : c.steps) {
            // The selection is replaced for each step. Without this, channels from the step before
            // would be linked or unlinked as well.
            mixer->resetSelectedChannels();
            for (int32 index : step.selected) PMixerChannel::setChannelSelected(channels[index], true, false);
            EXPECT_EQ(step.link ? mixer->linkChannels() : mixer->unlinkChannels(), step.answer);
            // Groups not seen before are appended after each step, so the position in made plus
            // one is the number used in the table.
            for (int32 i = 0; i < PMixerGroup::countGroups(); ++i)
                if (std::find(made.begin(), made.end(), PMixerGroup::getGroup(i)) == made.end()) {
                    // Held, so that a later group cannot take a dissolved one's address.
                    made.push_back(PMixerGroup::getGroup(i));
                    made.back()->addRef();
                }
            for (size_t i = 0; i < channels.size(); ++i) {
                PMixerGroup* group = channels[i]->getLinkGroup();
                const int32 number =
                    group ? int32(std::find(made.begin(), made.end(), group) - made.begin()) + 1 : 0;
                EXPECT_EQ(number, step.groups[i]) << "channel " << i;
                // The link has to hold from both ends: the channel names the group, and the group
                // lists the channel.
                if (group) {
                    EXPECT_TRUE(group->hasMember(channels[i]));
                }
            }
        }
        EXPECT_EQ(PMixerGroup::countGroups(), c.groupsListed);
        for (int32 i = 0; i < PMixerGroup::countGroups(); ++i) {
            EXPECT_GE(PMixerGroup::getGroup(i)->countMembers(), 2);
            EXPECT_TRUE(PMixerGroup::getGroup(i)->includesCategory(PMixerGroup::kVolume));
        }
        for (TestChannel* channel : channels) {
            // The channels are taken out at the end of the case, so positions 0 to 4 in the next
            // case mean its own five channels. Removal returns the reference, which is then
            // released.
            mixer->removeChannel(channel);
            channel->release();
        }
        // This gives back the reference taken when the group was first seen. Until now it kept
        // dissolved groups alive so that their addresses stayed distinct.
        for (PMixerGroup* group : made) group->release();
    }
    PMixerGroup::releaseAllGroups();
}

TEST_F(MixerModelTest, eachNewGroupTakesTheFirstFreeName) {
    auto channels = add({0, 1, 2, 3, 4, 5}, PMixerDevice::kOrdered);
    // Selects just the picked channels, links them and answers the name of the group the first one
    // landed in. The list must not be empty, because its first element is read.
    auto link = [&](std::initializer_list<int32> picked) {
        mixer->resetSelectedChannels();
        for (int32 index : picked) PMixerChannel::setChannelSelected(channels[index], true, false);
        EXPECT_TRUE(mixer->linkChannels());
        return std::string(channels[*picked.begin()]->getLinkGroup()->getName().text8());
    };
    EXPECT_EQ(link({0, 1}), "Link 1");
    EXPECT_EQ(link({2, 3}), "Link 2");
    mixer->resetSelectedChannels();
    PMixerChannel::setChannelSelected(channels[0], true, false);
    // Unlinking channel 0 leaves channel 1 as a lone member, so the whole group goes and frees
    // "Link 1". The next link takes that name, not "Link 3".
    EXPECT_TRUE(mixer->unlinkChannels());
    EXPECT_EQ(link({4, 5}), "Link 1") << "the dissolved group's name is free again";
    PMixerGroup::releaseAllGroups();
}

TEST_F(MixerModelTest, aClickSelectsByItsModifiers) {
    struct Case {
        const char* what;
        int32 modifiers;
        std::vector<int32> selectedBefore;
        int32 clicked;
        std::vector<int32> selectedAfter;
    };
    // A range runs from the selection to the clicked channel in either direction: 2 selected and 5
    // clicked gives 2 to 5, and 4 selected and 1 clicked gives 1 to 4. Control adds 3 to the
    // selected 1 and 2, where a plain click would have replaced them.
    const Case cases[] = {
        {"plain: only the clicked", 0, {1, 2}, 4, {4}},
        {"Shift: the range", PMixerChannel::kShift, {2}, 5, {2, 3, 4, 5}},
        {"Shift below the selection", PMixerChannel::kShift, {4}, 1, {1, 2, 3, 4}},
        {"Control: toggles the clicked", PMixerChannel::kControl, {1, 2}, 3, {1, 2, 3}},
    };
    auto channels = add({0, 1, 2, 3, 4, 5}, PMixerDevice::kOrdered);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mixer->resetSelectedChannels();
        for (int32 i : c.selectedBefore) PMixerChannel::setChannelSelected(channels[size_t(i)], true, false);
        PMixerChannel* clicked = channels[size_t(c.clicked)];
        // A click works in two steps whose order matters. This call turns the modifiers into the
        // pending mode, and selectChannel then uses that mode and sets it back to exclusive.
        clicked->getEditMode(IMixerChannel::kSelectionTag, c.modifiers);
        PMixerChannel::selectChannel(clicked, true, PMixerChannel::kPendingMode, nullptr);
        EXPECT_EQ(selection(), c.selectedAfter);
        EXPECT_EQ(PMixerChannel::getSelectionMode(), PMixerChannel::kExclusive)
            << "the pending mode is used up";
    }
}

TEST_F(MixerModelTest, channelValuesByTagAndName) {
    auto channels = add({0}, 0);
    PMixerChannel* channel = channels[0];
    // Asking by tag must give the very object that the named getter gives, so the pointers are
    // compared and not the contents.
    EXPECT_EQ(channel->getParameterValue(kTagTitle), channel->getTitleValue());
    EXPECT_EQ(channel->getParameterValue(kTagWriteEnable), channel->getWriteEnableValue());
    EXPECT_EQ(channel->getParameterValue(kTagReadEnable), channel->getReadEnableValue());
    EXPECT_EQ(channel->getParameterValue(IMixerChannel::kSelectionTag), channel->getSelectedValue());
    // The tag the value reports is the stored number.
    EXPECT_EQ(channel->getReadEnableValue()->getTag(), 4014);

    UIntValue* index = channel->getMixerIndexValue();
    EXPECT_EQ(channel->getValue("mixerIndex"), index);
    // The mixer index value is enabled for 3 and disabled for 0, so its enabled state follows the
    // number it holds.
    index->setValueWith(3, true);
    EXPECT_TRUE(index->plugIsEnabled());
    index->setValueWith(0, true);
    EXPECT_FALSE(index->plugIsEnabled());
    EXPECT_TRUE(channel->getBool("hasSolo"));
    EXPECT_FALSE(channel->getBool("hasControlRoom")) << "the product's edition has no control room";

    EXPECT_FALSE(mixer->isAnyWriteEnabled());
    // Write-all reaches the channel's own write value, and the question whether one is enabled
    // reads it back. Read automation has its own pair of calls, tried last.
    mixer->setWriteAll(true);
    EXPECT_TRUE(mixer->isAnyWriteEnabled());
    mixer->setWriteAll(false);
    EXPECT_FALSE(mixer->isAnyWriteEnabled());
    mixer->setReadAll(true);
    EXPECT_TRUE(mixer->isAnyReadEnabled());
}

namespace {

// Answers one object, one value and one condition by name, and notes who asked for objects.
class NamedProperties : public IMixerChannelPropertyProvider {
public:
    // The requester is noted before the name is compared, so unanswered names leave an entry too.
    FUnknown* getChannelObject(const char8* name, FUnknown* requester) override {
        requesters.push_back(requester);
        return std::string(name) == "portSetup" ? static_cast<CmObject*>(&object) : nullptr;
    }
    UValue* getChannelValue(const char8* name) override {
        return std::string(name) == "stereoMode" ? &value : nullptr;
    }
    bool hasChannelCondition(const char8* name) override { return std::string(name) == "isLive"; }

    // Value and object are members of the provider, so the pointers it hands out are good just as
    // long as it lives, and nobody has to release them.
    UIntValue value;
    UIntValue object;
    std::vector<FUnknown*> requesters;
};

} // namespace

// What a channel's own lookups do not know goes to the program's property provider; what they
// know never does.
TEST_F(MixerModelTest, unknownNamesAreAskedOfThePropertyProvider) {
    PMixerChannel* channel = add({0}, 0)[0];
    // Without a provider an unknown name ends in null or false. These lines give the baseline for
    // the same names asked again below.
    EXPECT_EQ(channel->getValue("stereoMode"), nullptr);
    EXPECT_FALSE(channel->getBool("isLive"));

    NamedProperties provider;
    // The provider is set for the channel class as a whole, not for this one channel, and it is a
    // local object. It is therefore taken out again before the test ends.
    PMixerChannel::setPropertyProvider(&provider);
    EXPECT_EQ(channel->getValue("stereoMode"), &provider.value);
    EXPECT_EQ(channel->getValue("mixerIndex"), channel->getMixerIndexValue()) << "the channel's own first";
    EXPECT_EQ(channel->getValue("other"), nullptr);
    EXPECT_TRUE(channel->getBool("isLive"));
    // The provider would answer false for this name, so a true result shows that the channel's own
    // condition was used.
    EXPECT_TRUE(channel->getBool("hasSolo"));
    EXPECT_FALSE(channel->getBool("other"));
    EXPECT_EQ(channel->getObject("portSetup"), static_cast<FObject*>(&provider.object));
    EXPECT_EQ(channel->getObject("other"), nullptr);
    ASSERT_FALSE(provider.requesters.empty());
    // The channel passes itself as the requester. The casts give the same FUnknown address that
    // the channel passed, as the comparison is by pointer.
    EXPECT_EQ(provider.requesters.front(), static_cast<FUnknown*>(static_cast<CmObject*>(channel)));

    PMixerChannel::setPropertyProvider(nullptr);
    EXPECT_EQ(channel->getValue("stereoMode"), nullptr);
}

TEST_F(MixerModelTest, aCloneHoldsNoChannels) {
    add({0, 1}, 0);
    // The clone is a mixer of its own with an empty list. Releasing it must leave the two channels
    // of the original in place, which the last check confirms.
    auto* clone = static_cast<PMixerDevice*>(mixer->clone());
    EXPECT_EQ(clone->countChannels(), 0);
    clone->release();
    EXPECT_EQ(mixer->countChannels(), 2);
}

} // namespace
