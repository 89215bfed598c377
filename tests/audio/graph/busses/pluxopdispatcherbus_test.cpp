// Dispatcher and receiver busses (`PluxOpDispatcherBus`, `PluxOpReceiverBus`), the external
// signal paths through device ports, and the external effect manager's older stored blocks.
#include "sequencer/audio/graph/busses/pluxexternaleffectmanager.h"
#include "sequencer/audio/graph/busses/pluxopdispatcherbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxopreceiverbus.h"
#include "sequencer/audio/graph/operators/pluxaudioclick.h"
#include "sequencer/base/objects/metaclass.h"
#include "tests/audio/graph/devicebustesting.h"
#include "tests/audio/graph/identityblocks.h"

#include <algorithm>
#include <functional>

using namespace devicebustesting;

namespace {

// The sample buffers, the identity fill and the comparisons below share this one length, so they
// stay in step when it changes.
constexpr int32 kDispatcherBlock = 64;

using DispatcherChannel = BlockChannel<kDispatcherBlock>;

// A destination that offers its own input buffer to its source, as some operators do.
class OwnBufferConsumer : public PluxOperator {
public:
    // Only the input side is given speakers; provideInputBuffer reads that arrangement back to
    // turn a speaker into a buffer index.
    explicit OwnBufferConsumer(const ASpeakerArrangement& arrangement) : PluxOperator(String("consumer")) {
        setInputArrangement(0, arrangement);
    }
    // The speaker's place in the input arrangement picks the buffer: for a stereo arrangement of
    // left and right, kLeft gives own[0] and kRight own[1]. A speaker that is not in the
    // arrangement, or one placed third or later, gets nullptr because there are just two buffers.
    float* provideInputBuffer(int32, const ASpeakerProperty& speaker) override {
        const int32 index = getInputArrangement(0)->indexOfSpeaker(speaker.getType());
        return index >= 0 && index < 2 ? own[index].samples : nullptr;
    }
    DispatcherChannel own[2];
};

// Gives the device ports fixed sample memory, so a test can run operators by hand and then compare
// what reached a playback buffer with what lay in a capture buffer. The captures are filled once
// in SetUp, so repeated process calls read the same samples.
class ExternalPaths : public DeviceBusBlockTest {
protected:
    void SetUp() override {
        DeviceBusBlockTest::SetUp();
        // The ports are handed the address of the fixture's own arrays. The receiver test depends
        // on that when it compares output pointers with captures[2].samples.
        for (int32 i = 0; i < 4; ++i) {
            capture(i)->setBuffer(captures[i].samples);
            playback(i)->setBuffer(playbacks[i].samples);
        }
        float* buffers[4] = {captures[0].samples, captures[1].samples, captures[2].samples,
                             captures[3].samples};
        // Sample i of capture c becomes identitySample(c, 7000 + i). The start of 7000 must match
        // the one in carries, or no comparison would succeed.
        fillIdentityBlock(buffers, 4, 7000, kDispatcherBlock);
    }

    // Compares exactly, without a tolerance: these paths must hand samples on unaltered, so a
    // gain, a ramp or anything mixed in counts as a failure. The channel is the zero-based capture
    // index, so capture_1 is channel 0.
    bool carries(const float* samples, int32 channel) const {
        for (int32 i = 0; i < kDispatcherBlock; ++i)
            if (samples[i] != identitySample(channel, 7000 + i)) return false;
        return true;
    }
    // Not the opposite of carries: a buffer with stale or altered samples is neither. The tests
    // therefore ask for silence separately where no signal is expected.
    static bool silent(const float* samples) {
        return std::all_of(samples, samples + kDispatcherBlock, [](float s) { return s == 0.0f; });
    }

    const ASpeakerArrangement stereo = arrangementOf({kLeft, kRight});
    DispatcherChannel captures[4];
    DispatcherChannel playbacks[4];
};

// Joins bus 0 of the source to bus 0 of the destination, speaker by speaker. The connection is
// made on the destination's side, which is why one case can later undo it with disconnectInput on
// the dispatcher.
void connectStereo(PluxOperator* destination, PluxOperator* source) {
    for (int32 type : {kLeft, kRight})
        destination->connectInput(source, 0, ASpeakerProperty(type), 0, ASpeakerProperty(type));
}

} // namespace

// ---- dispatcher ----

TEST_F(ExternalPaths, dispatcherSendsWhatIsRoutedIntoItToTheDevice) {
    // Each row starts from the same complete stereo wiring, and its change then alters one thing.
    // The change runs before the connect pass, so that pass already sees the altered wiring.
    struct Case {
        const char8* what;
        std::function<void(PluxOpDispatcherBus&, PluxOpHalyxInputBus&)> change;
        bool left;  // playback_1 carries capture_1
        bool right; // playback_2 carries capture_2
    };
    const Case cases[] = {
        {"both channels", [](PluxOpDispatcherBus&, PluxOpHalyxInputBus&) {}, true, true},
        {"a pin unconnected",
         [](PluxOpDispatcherBus& d, PluxOpHalyxInputBus&) { d.getPin(1)->disconnectAll(); }, true, false},
        {"a source unconnected",
         [](PluxOpDispatcherBus& d, PluxOpHalyxInputBus&) { d.disconnectInput(0, ASpeakerProperty(kLeft)); },
         false, true},
        {"a source without signal",
         [](PluxOpDispatcherBus&, PluxOpHalyxInputBus& in) { in.getPin(0)->disconnectAll(); }, false, true},
        {"fade requests are ignored",
         [](PluxOpDispatcherBus& d, PluxOpHalyxInputBus&) {
             // Both requests are made before the block runs, and the row still expects exact
             // samples. A dispatcher that muted or ramped on either call would fail in carries.
             d.stopNotify();
             d.restartNotify();
         },
         true, true},
        {"no click", [](PluxOpDispatcherBus& d, PluxOpHalyxInputBus&) { d.setClickEnabled(true); }, true,
         true},
    };
    // The click must exist and be scheduled for the "no click" row to mean anything: a click mixed
    // into the send would change the samples and break the exact comparison.
    ASSERT_TRUE(PluxAudioClick::createInstance());
    PluxAudioClick::getInstance()->scheduleB(0, true);
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto input = SharedPtr<PluxOpHalyxInputBus>::adopt(new PluxOpHalyxInputBus(String("In")));
        input->setArrangements(stereo, stereo);
        input->getPin(0)->connect(capture(0));
        input->getPin(1)->connect(capture(1));
        auto dispatcher =
            SharedPtr<PluxOpDispatcherBus>::adopt(new PluxOpDispatcherBus(String("Send"), stereo));
        dispatcher->getPin(0)->connect(playback(0));
        dispatcher->getPin(1)->connect(playback(1));
        connectStereo(dispatcher, input);
        c.change(*dispatcher, *input);
        CaseUnit caseUnit(root);
        caseUnit->addOperator(input);
        caseUnit->addOperator(dispatcher);
        caseUnit->runConnectPass();
        // The playback buffers outlive a row. With pin 1 unconnected nothing is written to
        // playback_2, so without this clearing the silence check would find the signal that the
        // first row left there.
        for (DispatcherChannel& channel : playbacks)
            std::fill(channel.samples, channel.samples + kDispatcherBlock, 0.0f);

        // The source runs first because the dispatcher reads what it produced in this block. Its
        // result is not checked, since one row deliberately leaves it without a signal; the
        // dispatcher has to report true in each row.
        input->process();
        EXPECT_TRUE(dispatcher->process());
        EXPECT_EQ(carries(playbacks[0].samples, 0), c.left);
        EXPECT_EQ(carries(playbacks[1].samples, 1), c.right);
        if (!c.left) {
            EXPECT_TRUE(silent(playbacks[0].samples));
        }
        if (!c.right) {
            EXPECT_TRUE(silent(playbacks[1].samples));
        }
    }
    // The click is one shared instance, so it must not stay behind for later tests. The loop holds
    // only EXPECT checks, so a failed row still gets here; an ASSERT inside it would skip this
    // call.
    PluxAudioClick::deleteInstance();
}

// ---- receiver ----

TEST_F(ExternalPaths, receiverPassesTheDeviceBuffersOnWithoutCopy) {
    auto receiver = SharedPtr<PluxOpReceiverBus>::adopt(new PluxOpReceiverBus(String("Return"), stereo));
    // Captures 2 and 3 feed playbacks 0 and 1. The differing indices show that the signal follows
    // the pins, and not a port with the same number.
    receiver->getPin(0)->connect(capture(2));
    receiver->getPin(1)->connect(capture(3));
    auto dispatcher = SharedPtr<PluxOpDispatcherBus>::adopt(new PluxOpDispatcherBus(String("Send"), stereo));
    dispatcher->getPin(0)->connect(playback(0));
    dispatcher->getPin(1)->connect(playback(1));
    connectStereo(dispatcher, receiver);
    unit->addOperator(receiver);
    unit->addOperator(dispatcher);
    start();

    // Equal addresses, not just equal samples, are what prove that nothing was copied. This holds
    // because the dispatcher offers no input buffer of its own; the consumer in the next test
    // does.
    EXPECT_EQ(receiver->getOutputBuffer(0, ASpeakerProperty(kLeft)), captures[2].samples);
    EXPECT_EQ(receiver->getOutputBuffer(0, ASpeakerProperty(kRight)), captures[3].samples);
    EXPECT_TRUE(receiver->process());
    dispatcher->process();
    EXPECT_TRUE(carries(playbacks[0].samples, 2));
    EXPECT_TRUE(carries(playbacks[1].samples, 3));

    // Offline the driver still fills and plays its buffers on its own clock: the return passes
    // silence on and the send writes nothing into the playback buffers.
    root->setOffline(true);
    root->applyPendingResumes();
    // The output switches to the shared silence buffer, so the driver's capture memory needs no
    // clearing. The false result of process tells the same thing: no signal in this block.
    EXPECT_EQ(receiver->getOutputBuffer(0, ASpeakerProperty(kLeft)), receiver->getSilenceBuffer());
    EXPECT_FALSE(receiver->process());
    // What the driver holds there stands for what it plays meanwhile.
    constexpr float kDriversOwn = 0.125f;
    // A nonzero constant is needed here: with zeros, a send that wrote silence could not be told
    // from one that wrote nothing.
    std::fill(playbacks[0].samples, playbacks[0].samples + kDispatcherBlock, kDriversOwn);
    dispatcher->process();
    EXPECT_TRUE(std::all_of(playbacks[0].samples, playbacks[0].samples + kDispatcherBlock,
                            [](float v) { return v == kDriversOwn; }));
    root->setOffline(false);
    root->applyPendingResumes();
    EXPECT_EQ(receiver->getOutputBuffer(0, ASpeakerProperty(kLeft)), captures[2].samples);

    // Without connected pins the outputs read silence and the bus produces nothing.
    receiver->disconnectPins();
    // The connect pass is run again after the pins are gone, before the outputs are read.
    unit->runConnectPass();
    EXPECT_FALSE(receiver->process());
    EXPECT_EQ(receiver->getOutputBuffer(0, ASpeakerProperty(kLeft)), receiver->getSilenceBuffer());
}

// The opposite of the pass-through case: when the consumer offers its own memory, the receiver's
// output is that memory, and the device samples have to be copied into it.
TEST_F(ExternalPaths, receiverFillsABufferItsConsumerOffers) {
    struct Case {
        const char8* what;
        bool delivers;
    };
    start();
    for (const Case& c : {Case{"device signal", true}, Case{"no device buffer", false}}) {
        SCOPED_TRACE(c.what);
        auto receiver = SharedPtr<PluxOpReceiverBus>::adopt(new PluxOpReceiverBus(String("Return"), stereo));
        receiver->getPin(0)->connect(capture(0));
        // In the second row the pin stays connected and only the port has no buffer, which is a
        // different path from a receiver without connected pins.
        capture(0)->setBuffer(c.delivers ? captures[0].samples : nullptr);
        auto consumer = SharedPtr<OwnBufferConsumer>::adopt(new OwnBufferConsumer(stereo));
        // What an earlier block left in the consumer's buffer must not be read as this block.
        std::fill(consumer->own[0].samples, consumer->own[0].samples + kDispatcherBlock, 0.75f);
        connectStereo(consumer, receiver);
        CaseUnit caseUnit(root);
        caseUnit->addOperator(receiver);
        caseUnit->addOperator(consumer);
        caseUnit->runConnectPass();

        ASSERT_EQ(receiver->getOutputBuffer(0, ASpeakerProperty(kLeft)), consumer->own[0].samples);
        // Returning false is not enough in the second row. The consumer reads its own memory, so
        // the 0.75 put there beforehand must have been overwritten with zeros.
        EXPECT_EQ(receiver->process(), c.delivers);
        EXPECT_TRUE(c.delivers ? carries(consumer->own[0].samples, 0) : silent(consumer->own[0].samples));
    }
}

// No block is run here; only the bookkeeping of connections is checked. A port taken by a new pin
// must be released on both sides, so the old pin counts 0 while the port still counts 1.
TEST_F(DeviceBusTest, aReceiverPinLosesItsPortToALaterConnection) {
    auto receiver =
        SharedPtr<PluxOpReceiverBus>::adopt(new PluxOpReceiverBus(String("Return"), arrangementOf({kLeft})));
    auto input = SharedPtr<PluxOpHalyxInputBus>::adopt(new PluxOpHalyxInputBus(String("In")));
    input->setArrangements(arrangementOf({kLeft}), arrangementOf({kLeft}));
    ASSERT_TRUE(receiver->getPin(0)->connect(capture(0)));
    ASSERT_TRUE(input->getPin(0)->connect(capture(0)));
    EXPECT_EQ(receiver->getPin(0)->countConnections(), 0);
    EXPECT_EQ(capture(0)->countConnections(), 1);
    // And the other way round: the receiver's pin takes the port for itself.
    ASSERT_TRUE(receiver->getPin(0)->connect(capture(0)));
    EXPECT_EQ(input->getPin(0)->countConnections(), 0);
    // The count alone would not say which pin holds the port, so the connection itself is
    // compared.
    EXPECT_EQ(capture(0)->getConnection(0), receiver->getPin(0));
}

// ---- external effect manager ----

namespace {

// A memory stream holding the int32 values, then count raw bytes.
void writeBlock(FMemoryStream& stream, std::initializer_list<int32> values, int32 rawBytes = 0) {
    // The values lie back to back, four bytes each, followed by the raw filler. The rewind at the
    // end lets the reader start at the first value.
    for (int32 value : values) stream.writeInt32(value);
    std::vector<char8> raw(static_cast<size_t>(rawBytes), 'r');
    int32 written = 0;
    if (rawBytes) stream.write(raw.data(), rawBytes, &written);
    stream.writeInt32(0x5A5A5A5A); // what follows the block
    stream.rewind();
}

} // namespace

TEST(PluxExternalEffectManager, readsTheExternalEffectBlocksOfOlderMixerFiles) {
    struct Case {
        const char8* what;
        bool skip; // skipState, else readLegacyState
        std::initializer_list<int32> values;
        int32 rawBytes;
        bool succeeds;
        int64 endsAt; // stream position after the call when it succeeds
    };
    // endsAt is the size of the block in bytes: {7, 12} with 12 raw bytes takes 4 + 4 + 12 = 20,
    // and a lone count takes 4. A count of zero or below reads as no effects, while a positive one
    // is refused. The length 1000 fails because only 12 filler bytes and the 4-byte marker follow
    // it.
    const Case cases[] = {
        {"no effects", false, {0}, 0, true, 4},
        {"a negative count", false, {-3}, 0, true, 4},
        {"one effect", false, {1}, 0, false, 0},
        {"two effects", false, {2}, 0, false, 0},
        {"a sub-chunk skipped", true, {7, 12}, 12, true, 20},
        {"an empty sub-chunk", true, {7, 0}, 0, true, 8},
        {"a sub-chunk longer than the stream", true, {7, 1000}, 12, false, 0},
        {"a negative sub-chunk length", true, {7, -4}, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMemoryStream stream;
        writeBlock(stream, c.values, c.rawBytes);
        auto manager = SharedPtr<PluxExternalEffectManager>::adopt(new PluxExternalEffectManager);
        CmBinaryArchive reader(&stream, false);
        EXPECT_EQ(c.skip ? manager->skipState(reader) : manager->readLegacyState(reader), c.succeeds);
        // After a failure the stream position is not checked, so the 0 in those rows is only a
        // filler.
        if (!c.succeeds) continue;
        EXPECT_EQ(stream.tell(), c.endsAt);
        // Reading the marker next shows that whatever follows the block in a file would be read
        // from the right place.
        int32 next = 0;
        EXPECT_TRUE(stream.readInt32(next));
        EXPECT_EQ(next, 0x5A5A5A5A);
    }
    // An empty stream holds no count.
    FMemoryStream empty;
    CmBinaryArchive reader(&empty, false);
    auto manager = SharedPtr<PluxExternalEffectManager>::adopt(new PluxExternalEffectManager);
    EXPECT_FALSE(manager->readLegacyState(reader));
    EXPECT_FALSE(manager->skipState(reader));
}

TEST(PluxExternalEffectManager, isAnEmptyDeviceMadeByName) {
    auto made = SharedPtr<CmObject>::adopt(
        castToCmObject(ClassFactory::instance()->createInstance("PluxExternalEffectManager")));
    ASSERT_NE(made.get(), nullptr);
    // The type has to be asserted before the static_cast below, which checks nothing itself.
    ASSERT_TRUE(made->isTypeOf("PDevice"));
    auto* manager = static_cast<PDevice*>(made.get());
    EXPECT_EQ(manager->countInputs(), 0);
    EXPECT_EQ(manager->countOutputs(), 0);
    // A device without inputs or outputs still has to report success for each of these state
    // changes.
    EXPECT_TRUE(manager->activate());
    EXPECT_TRUE(manager->restart());
    EXPECT_TRUE(manager->deactivate());
    EXPECT_TRUE(PluxExternalEffectManager::startUp());
}
