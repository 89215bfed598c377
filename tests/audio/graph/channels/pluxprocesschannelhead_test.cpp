// A bus at the head of a process channel's chain (an output channel's mix bus) mixes what other
// channels route into it: their units are the channel's input units, so that the root runs them
// before it, and the mix reaches the channel's output bus.
#include "tests/audio/graph/channeltesting.h"
#include "tests/audio/graph/testprocessunit.h"

using namespace channeltesting;

namespace {

class HeadBusTest : public ChannelGraphTest {};

} // namespace

TEST_F(HeadBusTest, theChannelsRoutedIntoTheHeadBusAreInputUnitsAndRunFirst) {
    build();
    auto* mix = new PluxOpBus(String("mix"));
    mix->setArrangements(kStereo, kStereo);
    CallLog mixLog;
    FakeOwner mixOwner{mixLog, "/Mixer/Stereo Out"};
    PluxProcessChannelSetup mixSetup;
    mixSetup.owner = &mixOwner;
    auto* mixChannel = new PluxProcessChannel(mixSetup);
    root->addChild(mixChannel);
    mixChannel->release();
    mixOwner.channel = mixChannel;
    mixChannel->setTrackOperator(mix);
    mix->release();
    PluxOpBus* master = makeBus("master");
    mixChannel->setOutputBusOperator(master);
    busUnit->addInputUnit(mixChannel);
    EXPECT_EQ(mixChannel->countInputUnits(), 0) << "nothing routed into the mix bus yet";

    channel->setOutputBusOperator(mix);
    ASSERT_EQ(mixChannel->countInputUnits(), 1);
    EXPECT_EQ(mixChannel->getInputUnit(0), channel);
    start();
    run(3);
    EXPECT_LT(root->indexInProcessOrder(channel), root->indexInProcessOrder(mixChannel));
    EXPECT_EQ(took(master, 0), 1.0f);
    EXPECT_EQ(took(master, 1), 2.0f);

    channel->setOutputBusOperator(nullptr);
    EXPECT_EQ(mixChannel->countInputUnits(), 0) << "the channel routed elsewhere";
    mixChannel->setOutputBusOperator(nullptr);
}
