// Sends a stored set holds, restored into a channel without a send rack: only a project's own
// channel (mode 0) with a send in use tells the user, once, that they were discarded.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/mixer/engine/mixerupkeeptesting.h"

#include <string>
#include <vector>

using namespace upkeeptest;

namespace {

// Every message a restore sends ends up here: setLoadMessageHook installs noteLoadMessage, which
// appends. The list is emptied just before each restoreSettings, so anything reported while the
// channels are built or stored is not counted.
std::vector<std::string> loadMessages;

// Reads the 8-bit text from a copy, so the caller's string stays as it is; the list keeps its own
// characters and does not depend on that temporary.
void noteLoadMessage(const String& text) {
    loadMessages.emplace_back(String(text).text8());
}

class DiscardedSendsTest : public MixerUpkeepTest {
protected:
    // The hook and the restore context are static in PLUXChannel and would outlive this test. The
    // test body never takes its hook out again, so without this reset later tests would still
    // report into loadMessages.
    void TearDown() override {
        PLUXChannel::setRestoreContext(0);
        PLUXChannel::setLoadMessageHook(nullptr);
        MixerUpkeepTest::TearDown();
    }
    // An audio channel of the mixer with sends sends (0: no send rack).
    UpkeepChannel* channelWithSends(const char8* name, int32 number, int32 sends) {
        ChannelSetup setup;
        setup.sendCount = sends;
        auto* channel = new UpkeepChannel(PLUXChannel::kKindAudio, name, number);
        channel->build(setup);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this method
        // has to return the channel.
        EXPECT_TRUE(mixer->adoptChannel(channel));
        return channel;
    }
};

TEST_F(DiscardedSendsTest, OnlyAProjectsChannelWithoutSendsTellsOfASendInUse) {
    struct Case {
        const char* what;
        bool sendOn;
        int32 sendBus; // 0: the send has no bus
        int32 targetSends;
        int32 mode;
        int32 context;
        size_t messages;
    };
    // The first row is the one case with a message. Each later row differs from it in a single
    // field, so its 0 can be put down to that field alone.
    const Case cases[] = {
        {"a send in use into a channel without sends", true, 5, 0, PLUXChannel::kRestoreProject, 0, 1},
        {"the channel has sends: they are restored", true, 5, 2, PLUXChannel::kRestoreProject, 0, 0},
        {"a send switched off is no loss", false, 5, 0, PLUXChannel::kRestoreProject, 0, 0},
        {"a send without a bus is no loss", true, 0, 0, PLUXChannel::kRestoreProject, 0, 0},
        {"settings onto an existing channel", true, 5, 0, PLUXChannel::kRestoreExisting, 0, 0},
        {"a copy of another channel", true, 5, 0, PLUXChannel::kRestoreCopy, 0, 0},
        {"a partial duplicate leaves the sends alone", true, 5, 0, PLUXChannel::kRestoreProject,
         PLUXChannel::kRestoreContextPartial, 0},
    };
    PLUXChannel::setLoadMessageHook(&noteLoadMessage);
    int32 number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpkeepChannel* source = channelWithSends(("Source " + std::to_string(number)).c_str(), number, 1);
        // Counted up twice per case, so channels never share a name or number: case one uses 1 and
        // 2, case two 3 and 4.
        ++number;
        auto* send = static_cast<ASendSlot*>(source->getSendFolder()->getSlot(0));
        ASSERT_NE(send, nullptr);
        send->setActive(c.sendOn);
        send->getOutputBusValue()->setValue(c.sendBus);
        auto* set = new FAttributes;
        ASSERT_TRUE(source->storeAttributes(*set));
        FAttributes* storedSends = set->getAttributes("SendFolder");
        ASSERT_NE(storedSends, nullptr);
        // Checks the stored set itself: switched on with bus 5 counts as active, on with bus 0 or
        // off with bus 5 does not. The last three rows hold an active send and still expect no
        // message.
        EXPECT_EQ(ASlotFolder::hasActiveSend(*storedSends), c.sendOn && c.sendBus != 0);

        UpkeepChannel* target =
            channelWithSends(("Target " + std::to_string(number)).c_str(), number, c.targetSends);
        ++number;
        loadMessages.clear();
        PLUXChannel::setRestoreContext(c.context);
        set->rewindLists();
        target->restoreSettings(*set, c.mode, 0);
        PLUXChannel::setRestoreContext(0);
        // Has to stop the test on a mismatch, since loadMessages[0] is read next and must exist.
        ASSERT_EQ(loadMessages.size(), c.messages);
        if (c.messages > 0) {
            const std::string expected = "Sends for channel '" +
                                         std::string(String(target->getTitle()).text8()) +
                                         "' have been discarded. This program version does not support sends "
                                         "in this type of channel.";
            EXPECT_EQ(loadMessages[0], expected);
        }
        set->release();
    }
}

} // namespace
