// The channel strip: it shows the strip view its channel makes and takes its size, shrinks to no
// width for a channel without one, and answers its controls' names from the channel.
#include "sequencer/editors/mixer/pchannelstrip.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/win/urect.h"
#include "tests/mixer/slots/slottesting.h"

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

} // namespace
