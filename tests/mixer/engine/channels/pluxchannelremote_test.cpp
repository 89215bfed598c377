// The channel's remote parameter numbers: for each number, on channels with and without the
// objects the rows need, the answer, the value id and the object that holds the control. The
// rows overlap (1098 is both a pan position and the first insert number; 4099 is both the input
// gain and an insert number), so the table checks the order in which they are tried.
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "tests/mixer/engine/channelroottesting.h"
#include "tests/mixer/slots/slottesting.h"

namespace {

constexpr int32 code(char a, char b, char c, char d) {
    return static_cast<int32>((uint32(uint8(a)) << 24) | (uint32(uint8(b)) << 16) | (uint32(uint8(c)) << 8) |
                              uint32(uint8(d)));
}

// The bit form of an insert number: slot in bits 22 and up, form in bits 16 to 21.
constexpr int32 insertBits(uint32 slot, uint32 form, uint32 index) {
    return static_cast<int32>((slot << 22) | (form << 16) | index);
}

// A channel built from a setup, with or without its panner.
class RemoteChannel : public PLUXChannel {
public:
    RemoteChannel(const ChannelSetup& setup, bool withPanner)
        : PLUXChannel("Channel", nullptr, nullptr, 1), withPanner(withPanner) {
        setKind(kKindAudio);
        build(setup);
    }
    RemoteChannel(const RemoteChannel&) = delete;
    IChannelPanner* createPanner() override { return withPanner ? PLUXChannel::createPanner() : nullptr; }

private:
    bool withPanner;
};

// The channels of the table.
enum Channel { kFull, kNoPanner, kBare };
// Who should hold the control.
enum Holder { kNobody, kTheChannel, kTheFilter, kThePanner, kTheEq, kSend, kInsertPlugin };

struct Case {
    const char* what;
    Channel channel;
    int32 number;
    bool found;
    int32 valueId;
    Holder holder;
    int32 index = 0; // the send or insert slot of kSend and kInsertPlugin
};

class RemoteParameterTest : public ChannelRootTest {
protected:
    void SetUp() override {
        ChannelRootTest::SetUp();
        if (HasFatalFailure()) return;

        // Everything: input filter, panner, EQ, eight sends, eight inserts.
        ChannelSetup full;
        full.insertCount = 8;
        full.sendCount = 8;
        full.hasEq = true;
        full.hasInputFilter = true;
        channels[kFull] = new RemoteChannel(full, true);
        // Inserts and two sends, no panner, filter or EQ.
        ChannelSetup noPanner;
        noPanner.insertCount = 8;
        noPanner.sendCount = 2;
        channels[kNoPanner] = new RemoteChannel(noPanner, false);
        // Only the panner.
        channels[kBare] = new RemoteChannel(ChannelSetup{}, true);

        // Plug-ins in insert slots 0 and 3; 1 stays empty.
        for (RemoteChannel* channel : {channels[kFull], channels[kNoPanner]})
            for (int32 slot : {0, 3})
                channel->getInsertFolder()->getSlot(slot)->setDevice(new PDevice("Plugin", nullptr), true);
    }
    void TearDown() override {
        for (RemoteChannel* channel : channels)
            if (channel) channel->release();
        ChannelRootTest::TearDown();
    }

    FNode* expectedHolder(const Case& c) {
        RemoteChannel* channel = channels[c.channel];
        switch (c.holder) {
        case kNobody:
            return nullptr;
        case kTheChannel:
            return channel;
        case kTheFilter:
            return channel->getInputFilter();
        case kThePanner:
            return channel->getPannerDevice();
        case kTheEq:
            return channel->getEq();
        case kSend:
            return channel->getSendFolder()->getSlot(c.index);
        case kInsertPlugin:
            return channel->getInsertFolder()->getSlot(c.index)->getSlotDevice();
        }
        return nullptr;
    }

    RemoteChannel* channels[3] = {};
};

TEST_F(RemoteParameterTest, numbersFindTheObjectAndValueIdOfTheirControl) {
    // The EQ component's parameters as device tags (4201 + id).
    using namespace ProcessorComponents;
    constexpr int32 kTagOf = 4201;
    const Case cases[] = {
        // The channel's own controls.
        {"volume", kFull, 1025, true, 1025, kTheChannel},
        {"5007 is volume too", kFull, 5007, true, 1025, kTheChannel},
        {"mute", kFull, 1027, true, 1027, kTheChannel},
        {"volume without the objects", kBare, 5007, true, 1025, kTheChannel},
        // Input filter, by parameter name.
        {"input gain", kFull, 4099, true, PluxCtrlInputFilter::kTagInputGain, kTheFilter},
        {"input phase", kFull, 4100, true, PluxCtrlInputFilter::kTagInputPhase, kTheFilter},
        {"4099 without a filter is an insert number (slot 11: none)", kNoPanner, 4099, false, -1, kNobody},
        // Panner.
        {"pan x", kFull, 1026, true, PluxCtrlPanner::kTagPanX, kThePanner},
        {"pan y", kFull, code('P', 'A', 'N', '1'), true, PluxCtrlPanner::kTagPanY, kThePanner},
        {"first pan position", kFull, 1066, true, 4203, kThePanner},
        {"1098 goes to the panner first", kFull, 1098, true, 4235, kThePanner},
        {"1098 without a panner is insert 0's switch", kNoPanner, 1098, true, 4100, kInsertPlugin, 0},
        {"1026 without a panner", kNoPanner, 1026, false, -1, kNobody},
        // EQ, by parameter name.
        {"EQ bypass", kFull, code('E', 'Q', 'E', '0'), true, kTagOf + kEqBypass, kTheEq},
        {"band 1 on", kFull, code('E', 'Q', 'O', '0'), true, kTagOf + kEqBandOn + 0, kTheEq},
        {"band 2 frequency", kFull, code('E', 'Q', 'F', '1'), true, kTagOf + kEqBandFrequency + 1, kTheEq},
        {"band 1 q", kFull, code('E', 'Q', 'Q', '0'), true, kTagOf + kEqBandQ + 0, kTheEq},
        {"band 4 gain", kFull, code('E', 'Q', 'G', '3'), true, kTagOf + kEqBandGain + 3, kTheEq},
        {"there is no band 5", kFull, code('E', 'Q', 'G', '4'), false, -1, kNobody},
        {"EQ bypass without an EQ", kNoPanner, code('E', 'Q', 'E', '0'), false, -1, kNobody},
        // Sends.
        {"1058 is reserved with sends", kFull, 1058, false, -2, kNobody},
        {"1058 without sends", kBare, 1058, false, -1, kNobody},
        {"send 1 on", kFull, code('F', 'X', 'O', '0'), true, 4096, kSend, 0},
        {"send 8 pre/post", kFull, code('F', 'X', 'P', '7'), true, 4098, kSend, 7},
        {"send 3 level", kFull, code('F', 'X', 'G', '2'), true, 4097, kSend, 2},
        {"'FXO9' is not a send number", kFull, code('F', 'X', 'O', '9'), false, -1, kNobody},
        {"a send the rack does not have", kNoPanner, code('F', 'X', 'O', '5'), false, -1, kNobody},
        {"send numbers without sends", kBare, code('F', 'X', 'O', '0'), false, -1, kNobody},
        // Inserts: the two ranges.
        {"first range, slot 3 parameter 7", kFull, 1098 + 256 * 3 + 7, true, 4207, kInsertPlugin, 3},
        {"second range, slot 3 parameter 7", kFull, 6000 + 256 * 3 + 7, true, 4207, kInsertPlugin, 3},
        {"second range, slot 0 switch", kFull, 6000, true, 4100, kInsertPlugin, 0},
        {"second range, slot 3 switch", kNoPanner, 6000 + 256 * 3, true, 4100, kInsertPlugin, 3},
        {"an empty slot", kFull, 6000 + 256 * 1 + 2, false, -1, kNobody},
        {"a slot the rack does not have", kFull, 6000 + 256 * 8, false, -1, kNobody},
        {"inserts without a rack", kBare, 6000 + 256 * 3 + 7, false, -1, kNobody},
        // Inserts: the bit forms.
        {"bit form 20, slot 3 parameter 5", kFull, insertBits(3, 20, 5), true, 4206, kInsertPlugin, 3},
        {"bit form 21, slot 0 switch", kNoPanner, insertBits(0, 21, 0), true, 4100, kInsertPlugin, 0},
        {"bit form 22 is none", kFull, insertBits(3, 22, 5), false, -1, kNobody},
        {"bit form, slot far beyond the rack", kFull, insertBits(512, 20, 0), false, -1, kNobody},
        {"bit form, empty slot", kFull, insertBits(1, 21, 0), false, -1, kNobody},
        // Reserved codes.
        {"'MVL5' is reserved", kFull, code('M', 'V', 'L', '5'), false, -2, kNobody},
        {"the last reserved code", kBare, code('M', 'V', 'L', '0') + 127, false, -2, kNobody},
        {"past the reserved codes", kBare, code('M', 'V', 'L', '0') + 128, false, -1, kNobody},
        {"an unknown number", kFull, 0, false, -1, kNobody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoteChannel* channel = channels[c.channel];
        // Stale outputs must not survive the lookup.
        int32 valueId = 12345;
        FNode* target = channel;
        EXPECT_EQ(channel->findRemoteParameter(c.number, valueId, target), c.found);
        EXPECT_EQ(valueId, c.valueId);
        FNode* expected = expectedHolder(c);
        EXPECT_EQ(target, expected);
        if (c.holder != kNobody) {
            EXPECT_NE(expected, nullptr) << "the table names an object the channel has";
        }
    }
}

} // namespace
