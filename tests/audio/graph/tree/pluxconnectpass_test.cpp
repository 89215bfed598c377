// Connect passes across units: an operator wired by speaker to an operator of another unit reads
// the buffers that unit's last pass bound. When a unit wires again (a device bus's unit after a
// suspension in which its ports were rebound, a reconnect while the engine runs), every unit that
// reads its buffers, directly or through an operator working in place, must wire after it, in
// process order, whatever the order of the root's children. Run under AddressSanitizer, these
// tests also show that no reader touches a buffer its source has freed.
#include "sequencer/audio/graph/tree/pluxprocessunit.h"

#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxopreceiverbus.h"
#include "sequencer/audio/graph/scheduling/pluxunitlist.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "tests/audio/graph/devicebustesting.h"
#include "tests/audio/graph/graphengine.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/audio/graph/testoperators.h"
#include "tests/support/speakertypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const ASpeakerArrangement kConnectPassStereo = arrangementOfTypes({-1, -2});

// A source whose every connect pass hands its outputs new memory and frees what the pass before
// handed out (as a device bus's channel buffers may change across a suspension). Each block it
// writes a value of its own per channel: 1000 x (channel + 1) + the block's number.
class TestRebindingSource : public PluxOperator {
public:
    explicit TestRebindingSource(const ASpeakerArrangement& speakers)
        : PluxOperator(String("rebinding source")) {
        setOutputArrangement(0, speakers);
    }

    static float valueOf(int32 channel, int32 block) {
        return 1000.0f * static_cast<float>(channel + 1) + block;
    }

    bool connectBuffers() override {
        PluxOperator::connectBuffers();
        const auto slot = static_cast<size_t>(ringPosition);
        if (slots.size() <= slot) slots.resize(slot + 1);
        // The new memory is made while the old still exists, so it never has the old address.
        std::vector<std::unique_ptr<float[]>> fresh;
        for (int32 k = 0; k < getOutputChannelCount(); ++k) {
            fresh.emplace_back(new float[static_cast<size_t>(blockSize)]());
            setOutputBuffer(0, k, fresh.back().get());
        }
        slots[slot].swap(fresh);
        ++passes;
        return true;
    }
    bool process() override {
        ++blocks;
        for (int32 k = 0; k < getOutputChannelCount(); ++k) {
            float* out = getOutputBuffers(0)[k];
            std::fill(out, out + blockSize, valueOf(k, blocks));
        }
        return true;
    }

    int32 countPasses() const { return passes; }
    int32 countBlocks() const { return blocks; }

private:
    std::vector<std::vector<std::unique_ptr<float[]>>> slots;
    int32 passes = 0;
    int32 blocks = 0;
};

class CrossUnitWiring : public OfflineGraphTest {
protected:
    // Source unit -> (a unit whose operator passes the source's buffers on in place) -> reader
    // unit, each fed by the one before. The root's children come in that order, or the other
    // way round.
    void build(bool readerFirst, bool throughMiddle) {
        if (readerFirst) readerUnit = unit("reader");
        if (throughMiddle && readerFirst) middleUnit = unit("middle");
        sourceUnit = unit("source");
        if (throughMiddle && !readerFirst) middleUnit = unit("middle");
        if (!readerFirst) readerUnit = unit("reader");
        source = add(sourceUnit, new TestRebindingSource(kConnectPassStereo));
        probe = add(readerUnit, new TestProbeOperator(kConnectPassStereo));
        if (throughMiddle) {
            // The operator base: no process of its own, and its outputs are its inputs' buffers.
            auto* through = add(middleUnit, new PluxOperator(String("in place")));
            through->setInputArrangement(0, kConnectPassStereo);
            through->setOutputArrangement(0, kConnectPassStereo);
            wire(source, through);
            wire(through, probe);
            middleUnit->addInputUnit(sourceUnit);
            readerUnit->addInputUnit(middleUnit);
        } else {
            wire(source, probe);
            readerUnit->addInputUnit(sourceUnit);
        }
    }

    // The reader heard the source's latest block on both channels.
    void expectReaderHearsTheLatestBlock() {
        for (int32 k = 0; k < 2; ++k) {
            EXPECT_EQ(probe->inputBuffer(k), source->getOutputBuffers(0)[k]) << "channel " << k;
            const float expected = TestRebindingSource::valueOf(k, source->countBlocks());
            EXPECT_EQ(probe->sample(k, 0), expected) << "channel " << k;
            EXPECT_EQ(probe->sample(k, kBlock - 1), expected) << "channel " << k;
        }
    }

    TestProcessUnit* sourceUnit = nullptr;
    TestProcessUnit* middleUnit = nullptr;
    TestProcessUnit* readerUnit = nullptr;
    TestRebindingSource* source = nullptr;
    TestProbeOperator* probe = nullptr;
};

TEST_F(CrossUnitWiring, aReaderInAnotherUnitWiresAfterItsSourcesPass) {
    enum class Rewire {
        acrossASuspension, // only the source's unit is pending when the engine resumes
        whileRunning,      // the source's unit reconnects on the running engine
    };
    struct Case {
        const char* name;
        bool readerFirst;
        bool throughMiddle;
        Rewire rewire;
    };
    const Case cases[] = {
        {"source first, across a suspension", false, false, Rewire::acrossASuspension},
        {"reader first, across a suspension", true, false, Rewire::acrossASuspension},
        {"source first, while running", false, false, Rewire::whileRunning},
        {"reader first, while running", true, false, Rewire::whileRunning},
        {"through a unit in place, across a suspension", false, true, Rewire::acrossASuspension},
        {"through a unit in place, reader first, while running", true, true, Rewire::whileRunning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        build(c.readerFirst, c.throughMiddle);
        start();
        ASSERT_TRUE(block());
        expectReaderHearsTheLatestBlock();
        for (int32 round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const int32 passes = source->countPasses();
            if (c.rewire == Rewire::acrossASuspension) {
                root->suspend();
                sourceUnit->markConnectPending();
                root->resume();
            } else {
                sourceUnit->reconnect();
            }
            ASSERT_GT(source->countPasses(), passes);
            EXPECT_FALSE(readerUnit->isConnectPending());
            for (int32 k = 0; k < 2; ++k) {
                ASSERT_TRUE(block());
                expectReaderHearsTheLatestBlock();
            }
        }
    }
}

TEST_F(CrossUnitWiring, readersAreTheUnitsThatOutputWiresReachOnward) {
    build(false, true);
    PluxUnitList readers;
    sourceUnit->collectReaderUnits(readers);
    ASSERT_EQ(readers.count(), 2);
    EXPECT_EQ(readers.at(0), middleUnit);
    EXPECT_EQ(readers.at(1), readerUnit);
    readers.clear();
    readerUnit->collectReaderUnits(readers);
    EXPECT_TRUE(readers.isEmpty());
}

// The receiver bus hands its readers the device's channel buffers themselves. A reader in
// another unit, before or after the bus's unit among the root's children, must follow the channel
// buffers the device layer gives the ports during a suspension (a device unplugged and plugged in
// again), never keep the released ones.
class ReceiverAcrossUnits : public devicebustesting::DeviceBusBlockTest {
protected:
    static constexpr int32 kFrames = 64;
    using Channel = devicebustesting::BlockChannel<kFrames>;

    void SetUp() override {
        device.blockSize = kFrames;
        DeviceBusBlockTest::SetUp();
    }
    // New channel memory for both capture ports; the old goes.
    void replugCaptures() {
        for (int32 k = 0; k < 2; ++k) {
            auto fresh = std::make_unique<Channel>();
            capture(k)->setBuffer(fresh->samples);
            channels[k] = std::move(fresh);
        }
    }
    void fillCaptures(int64 frame) {
        float* buffers[2] = {channels[0]->samples, channels[1]->samples};
        fillIdentityBlock(buffers, 2, frame, kFrames);
    }

    std::unique_ptr<Channel> channels[2];
};

TEST_F(ReceiverAcrossUnits, aReaderInAnotherUnitFollowsTheChannelBuffersAcrossASuspension) {
    const ASpeakerArrangement stereo =
        devicebustesting::arrangementOf({devicebustesting::kLeft, devicebustesting::kRight});
    for (const bool readerFirst : {false, true}) {
        SCOPED_TRACE(readerFirst ? "reader first among the root's children" : "bus first");
        TearDown();
        SetUp();
        replugCaptures();
        auto receiver = SharedPtr<PluxOpReceiverBus>::adopt(new PluxOpReceiverBus(String("Return"), stereo));
        receiver->getPin(0)->connect(capture(0));
        receiver->getPin(1)->connect(capture(1));
        auto* probe = new TestProbeOperator(stereo);
        TestProcessUnit* units[2] = {new TestProcessUnit("first"), new TestProcessUnit("second")};
        for (TestProcessUnit* made : units) {
            root->addChild(made);
            made->release();
        }
        TestProcessUnit* receiverUnit = units[readerFirst ? 1 : 0];
        TestProcessUnit* readerUnit = units[readerFirst ? 0 : 1];
        receiverUnit->addOperator(receiver);
        readerUnit->addOperator(probe);
        probe->release();
        wireInOrder(receiver, probe);
        readerUnit->addInputUnit(receiverUnit);
        start();

        int64 frame = 0;
        for (int32 round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            if (round > 0) {
                root->suspend();
                replugCaptures();
                root->resume();
            }
            fillCaptures(frame);
            ASSERT_TRUE(block());
            for (int32 k = 0; k < 2; ++k) {
                EXPECT_EQ(probe->inputBuffer(k), channels[k]->samples) << "channel " << k;
                EXPECT_EQ(probe->sample(k, 0), identitySample(k, frame)) << "channel " << k;
                EXPECT_EQ(probe->sample(k, kFrames - 1), identitySample(k, frame + kFrames - 1))
                    << "channel " << k;
            }
            frame += kFrames;
        }
    }
}

} // namespace
