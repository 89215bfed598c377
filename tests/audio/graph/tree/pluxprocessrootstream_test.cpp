// The root's stream position: the one numbering of the engine's timeline that the recorders stamp
// their blocks with. It must count on across resumes and set-ups and over what was not processed,
// or a take reading a recorder's ring would find its next frame in an old numbering.
#include "sequencer/audio/graph/tree/pluxprocessroot.h"

#include "tests/audio/graph/testprocessunit.h"

#include <gtest/gtest.h>

namespace {

class StreamRoot {
public:
    StreamRoot() : sides(&device, &mixer) {
        device.blockSize = 64;
        device.sampleRate = 48000.0;
        unit = new TestProcessUnit(String("unit"));
        root.addChild(unit);
        unit->release();
        startTestEngine(root);
    }
    ~StreamRoot() { root.suspend(); }

    // Blocks as a driver delivers them, its position growing by the block.
    void deliver(int32 blocks) {
        for (int32 i = 0; i < blocks; ++i) {
            root.onAudioBlock(0, driverPosition);
            driverPosition += device.blockSize;
        }
    }
    // Blocks of `frames` frames each, told with their length.
    void deliverFrames(int32 blocks, int32 frames) {
        for (int32 i = 0; i < blocks; ++i) {
            root.onAudioBlockFrames(0, driverPosition, frames);
            driverPosition += frames;
        }
    }

    FakeDeviceSide device;
    FakeMixerSide mixer;
    ScopedEngineSides sides;
    PluxProcessRoot root;
    TestProcessUnit* unit = nullptr;
    int64 driverPosition = 0;
};

} // namespace

TEST(PluxProcessRootStream, countsEveryBlockOnTheTimelineAndNeverStartsAgain) {
    struct Case {
        const char* name;
        void (*between)(StreamRoot&);
        // Samples the stream moves on by, besides the blocks delivered before and after.
        int64 moved;
    };
    const Case cases[] = {
        {"a resume",
         [](StreamRoot& s) {
             s.root.suspend();
             s.root.resume();
         },
         0},
        {"a set-up pass",
         [](StreamRoot& s) {
             s.root.beginSetup();
             s.root.endSetup();
             s.root.applyPendingResumes();
         },
         0},
        {"blocks delivered while suspended",
         [](StreamRoot& s) {
             s.root.suspend();
             s.deliver(5);
             s.root.resume();
         },
         5 * 64},
        {"a driver that lost three blocks", [](StreamRoot& s) { s.driverPosition += 3 * 64; }, 3 * 64},
        {"a driver that starts a new numbering", [](StreamRoot& s) { s.driverPosition = 0; }, 0},
        {"a driver the device layer switched",
         [](StreamRoot& s) {
             s.root.forgetDriverPosition();
             s.driverPosition += 5000;
         },
         0},
        {"a driver jump beyond any buffer",
         [](StreamRoot& s) { s.driverPosition += static_cast<int64>(3600 * 48000.0); }, 0},
        // A new buffer size on the driver before the engine is set up for it: processing would
        // put the blocks' frames out of place.
        {"blocks longer than the engine's", [](StreamRoot& s) { s.deliverFrames(3, 128); }, 3 * 128},
        {"blocks shorter than the engine's", [](StreamRoot& s) { s.deliverFrames(3, 32); }, 3 * 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamRoot s;
        s.deliver(10);
        EXPECT_EQ(s.root.streamSamples(), 10 * 64);
        c.between(s);
        s.deliver(4);
        EXPECT_EQ(s.root.streamSamples(), 14 * 64 + c.moved);
        EXPECT_EQ(s.unit->countProcessed(), 14) << "only the blocks of a running engine are processed";
    }
}

// Processed samples keep their meaning (samples since the last resume); only the stream position
// counts on.
TEST(PluxProcessRootStream, processedSamplesStillStartAgainAtEachResume) {
    StreamRoot s;
    s.deliver(3);
    s.root.suspend();
    s.root.resume();
    EXPECT_EQ(s.root.processedSamples(), 0);
    EXPECT_EQ(s.root.streamSamples(), 3 * 64);
}
