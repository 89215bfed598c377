// The channel strip: it shows the strip view its channel makes and takes its size, shrinks to no
// width for a channel without one, and answers its controls' names from the channel.
#include "sequencer/editors/mixer/pchannelstrip.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/win/urect.h"
#include "tests/mixer/slots/slottesting.h"

#include <string>

namespace {

// A channel whose strip view (kind 4097) is a plain view of the given size, or none.
class StripChannel : public TestChannel {
public:
    FObject* createView(int32 viewId) override {
        if (viewId != PChannelStrip::kStripViewKind || width == 0) return nullptr;
        return new UView(URect(FRect(0, 0, width, 300)), u"Strip view");
    }
    int32 width = 0;
};

using ChannelStripTest = SlotTest;

TEST_F(ChannelStripTest, takesTheSizeOfTheChannelsStripView) {
    auto* strip = new PChannelStrip(URect(FRect(10, 20, 110, 220)), u"Strip");
    auto* withView = new StripChannel;
    withView->width = 64;
    strip->setChannel(withView);
    EXPECT_EQ(strip->getChannel(), withView);
    EXPECT_EQ(strip->getFrameRect().rect.getWidth(), 64);
    EXPECT_NE(strip->getFirstSubView(), nullptr);

    auto* without = new StripChannel;
    strip->setChannel(without);
    EXPECT_EQ(strip->getFrameRect().rect.getWidth(), 0);
    EXPECT_EQ(strip->getFirstSubView(), nullptr) << "the old content went with the old channel";
    EXPECT_EQ(strip->getValue("mixerIndex"), static_cast<UValue*>(without->getMixerIndexValue()));
    EXPECT_TRUE(strip->getBool("hasSolo"));

    strip->setChannel(nullptr);
    EXPECT_EQ(strip->getValue("mixerIndex"), nullptr);
    strip->release();
    withView->release();
    without->release();
}

// A mixer device that answers one condition and one object of its own.
class AnsweringMixer : public PMixerDevice {
public:
    AnsweringMixer() : PMixerDevice("Mixer") {}
    bool checkCondition(const char8* name) override {
        return std::string(name) == "mixerKnows" || PMixerDevice::checkCondition(name);
    }
};

// The strip's controller interface: the transport's record switch, the channel's names, and the
// mixer device's answers where the channel has none.
TEST_F(ChannelStripTest, itsControllerInterfaceAsksTheChannelThenItsMixer) {
    auto* studio = new PStudio;
    ASSERT_TRUE(TransportDevice::startUp());
    TransportDevice* transport = TransportDevice::getInstance();
    ASSERT_NE(transport, nullptr);

    auto* mixer = new AnsweringMixer;
    auto* channel = new StripChannel;
    mixer->addChannel(channel, 0);
    auto* strip = new PChannelStrip(URect(FRect(0, 0, 10, 10)), u"Strip");
    strip->setChannel(channel);

    void* part = nullptr;
    ASSERT_EQ(strip->queryInterface(IController::iid, &part), kResultOk);
    auto* controller = static_cast<IController*>(part);
    EXPECT_EQ(controller->findValue(PChannelStrip::kRecordStateName),
              transport->getParameterValue(TransportDevice::kTagRecord));
    EXPECT_NE(controller->findValue(PChannelStrip::kRecordStateName), nullptr);
    EXPECT_EQ(controller->findValue("mixerIndex"), static_cast<UValue*>(channel->getMixerIndexValue()));
    EXPECT_TRUE(controller->checkCondition("hasSolo")) << "the channel's own";
    EXPECT_TRUE(controller->checkCondition("mixerKnows")) << "the mixer's, where the channel says no";
    EXPECT_FALSE(controller->checkCondition("nobodyKnows"));
    controller->release();

    strip->setChannel(nullptr);
    EXPECT_FALSE(strip->getBool("mixerKnows")) << "no channel, no mixer";
    strip->release();
    mixer->release();
    studio->removeAllDevices();
    studio->release();
    PStudio::clearInstance();
}

} // namespace
