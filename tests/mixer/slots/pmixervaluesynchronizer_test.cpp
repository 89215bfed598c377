// The channels' link mode: which channels follow an edit of one channel's value. Only the
// selected channels link, and only in mode 2 (the live product's); a channel that is not
// selected, or any channel in modes 0 and 1 (no link groups), links nobody.
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/mixer/slots/pmixervaluesynchronizer.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/mixer/slots/slottesting.h"

#include <vector>

namespace {

// Gives each test a mixer with four channels. The synchronizer is one shared instance, so its link
// mode is saved before a test and put back afterwards.
class LinkModeTest : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        // This state belongs to the class and not to a channel, so it would otherwise carry over
        // from an earlier test.
        PMixerChannel::resetSelectionMode();
        mixer = new PMixerDevice("Mixer");
        for (int32 index = 0; index < 4; ++index) {
            auto* channel = new TestChannel(index, "Ch");
            ASSERT_TRUE(mixer->addChannel(channel, PMixerDevice::kOrdered));
            channels.push_back(channel);
        }
        savedMode = synchronizer().getLinkMode();
    }
    void TearDown() override {
        // Runs even when SetUp stopped at a failed assertion; savedMode then still has its initial
        // kLinkGroups.
        synchronizer().changeLinkMode(savedMode);
        mixer->release();
        SlotTest::TearDown();
    }
    static PMixerValueSynchronizer& synchronizer() { return *PMixerValueSynchronizer::instance(); }
    UValue* writeSwitch(size_t i) { return channels[i]->getParameterValue(kTagWriteEnable); }

    PMixerDevice* mixer = nullptr;
    // Plain pointers that the fixture does not release one by one; it releases only the mixer, so
    // they must not be used after that.
    std::vector<TestChannel*> channels;
    int32 savedMode = PMixerValueSynchronizer::kLinkGroups;
};

TEST_F(LinkModeTest, anEditReachesTheOtherSelectedChannelsOnlyInModeTwo) {
    struct Case {
        const char* what;
        int32 mode;
        size_t edited;
        // Expected write switches by channel index. With channels 0, 2 and 3 selected, an edit of
        // channel 0 in kLinkSelected gives {1, 0, 1, 1}.
        std::vector<int32> switchesAfter;
    } cases[] = {
        {"suspended", PMixerValueSynchronizer::kLinkSuspended, 0, {1, 0, 0, 0}},
        {"link groups (none built)", PMixerValueSynchronizer::kLinkGroups, 0, {1, 0, 0, 0}},
        {"selected channels", PMixerValueSynchronizer::kLinkSelected, 0, {1, 0, 1, 1}},
        {"an unselected channel links nobody", PMixerValueSynchronizer::kLinkSelected, 1, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mixer->resetSelectedChannels();
        for (size_t i : {size_t(0), size_t(2), size_t(3)})
            PMixerChannel::setChannelSelected(channels[i], true, false);
        // Clears what the previous case left: after {1, 0, 1, 1}, the edit of channel 1 would
        // otherwise read {1, 1, 1, 1} instead of {0, 1, 0, 0}.
        for (size_t i = 0; i < channels.size(); ++i) writeSwitch(i)->setValue(0);
        ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(c.mode));
        writeSwitch(c.edited)->setValue(1);
        // Called after the edited channel already has its new value, which the linked channels
        // then take over.
        synchronizer().followEdit(*channels[c.edited], kTagWriteEnable);
        std::vector<int32> after;
        for (size_t i = 0; i < channels.size(); ++i) after.push_back(writeSwitch(i)->getValue());
        EXPECT_EQ(after, c.switchesAfter);
    }
}

TEST_F(LinkModeTest, aModeOutsideTheThreeIsRefused) {
    // Starts from a mode other than the fixture's initial one, so a refusal that reset the mode to
    // kLinkGroups would show.
    ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
    // The nearest values on either side of the valid range 0 to 2.
    for (int32 mode : {-1, 3}) {
        EXPECT_FALSE(PMixerValueSynchronizer::setLinkMode(mode)) << mode;
        EXPECT_EQ(synchronizer().getLinkMode(), PMixerValueSynchronizer::kLinkSelected) << mode;
    }
}

} // namespace
