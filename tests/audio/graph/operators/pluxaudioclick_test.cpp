// The metronome click (`PluxAudioClick`): where its events sound, how the synthesised tick is
// shaped, which queue plays, the transport's reset and full queues across threads, loaded
// sounds, and the pitch and level mappings.
#include "sequencer/audio/graph/operators/pluxaudioclick.h"

#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/time/transport/itransport.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "tests/audio/graph/fadertaperstandin.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kClickRate = 44100.0;
constexpr int32 kLength = 4410;
// The synthesised tick's first sample at the default level 0.75: the negative half-wave at full
// amplitude.
constexpr float kFirstSample = -0.75f * 0.499999f;

// A fader curve service that the level setters find by class id while a test installs it.
class FakeTaper : public FaderTaperStandIn {
public:
    double gainToFaderPosition(double gain, int32, bool) override { return gain; }
    // Recognisable and not the identity: position 0.5 gives 0.125.
    double faderPositionToGain(double position, int32 taper) override {
        lastTaper = taper;
        return position * position * position;
    }
    double getUnityValue(int32) override { return 25856.0; }
    void formatPosition(double, char16* text, int32, int32) override { text[0] = 0; }
    double parsePosition(const char16*, int32) override { return 0.0; }

    int32 lastTaper = -1;
};

FakeTaper fakeTaper;
MetaClass taperById(nullptr, &FaderTaperStandIn::create, &IFaderTaper::iid, nullptr);

// One rendered block, both channels filled with a value before rendering.
struct Block {
    std::vector<float> left;
    std::vector<float> right;
    // The first sample that differs from the fill, and how many do (-1 and 0 when none).
    int32 firstTouched = -1;
    int32 touched = 0;
};

Block renderBlock(PluxAudioClick& click, int64 start, int32 frames, bool useQueueA = false, float fill = 0.5f,
                  float gainLeft = 1.0f, float gainRight = 1.0f) {
    Block block;
    block.left.assign(static_cast<size_t>(frames), fill);
    block.right.assign(static_cast<size_t>(frames), fill);
    click.render(useQueueA, frames, start, gainLeft, gainRight, block.left.data(), block.right.data());
    for (int32 i = 0; i < frames; ++i) {
        if (block.left[static_cast<size_t>(i)] == fill) continue;
        if (block.firstTouched < 0) block.firstTouched = i;
        ++block.touched;
    }
    return block;
}

class ClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PluxProcessRoot::startUp());
        PluxProcessRoot::instance()->setSampleRate(kClickRate);
    }
    void TearDown() override {
        FaderTaperStandIn::install(nullptr);
        PluxProcessRoot::shutDown();
    }
};

} // namespace

// --- where an event sounds ---

TEST_F(ClickTest, eventsSoundFromTheirPositionForOneTenthOfASecond) {
    ASSERT_EQ(PluxAudioClick::clickLength(kClickRate), kLength);
    struct Case {
        const char* name;
        int64 event;
        int64 blockStart;
        int32 frames;
        int32 firstTouched;
        int32 touched;
        // Whether the event is still queued after the block (a click that ends inside the
        // block stays until the next block, for the other busses that render this one).
        bool kept;
    };
    const Case cases[] = {
        {"startsInsideTheBlock", 1000, 900, 256, 100, 156, true},
        {"startsAtTheBlockStart", 900, 900, 256, 0, 256, true},
        {"endsInsideTheBlock", 0, 4300, 256, 0, 110, true},
        {"lastSampleAtTheBlockStart", 0, 4409, 256, 0, 1, true},
        {"overAtTheBlockStart", 0, 4410, 256, -1, 0, false},
        {"longOver", 0, 100000, 256, -1, 0, false},
        {"startsRightAfterTheBlock", 1156, 900, 256, -1, 0, true},
        {"startsLongAfterTheBlock", 50000, 900, 256, -1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluxAudioClick click;
        ASSERT_TRUE(click.scheduleB(c.event, false));
        // Filled with zeros: the last samples of a click are far too small to show on 0.5.
        const Block block = renderBlock(click, c.blockStart, c.frames, false, 0.0f);
        EXPECT_EQ(block.firstTouched, c.firstTouched);
        EXPECT_EQ(block.touched, c.touched);
        // A click that starts inside the block starts with its first sample.
        if (c.firstTouched >= 0 && c.event >= c.blockStart) {
            EXPECT_EQ(block.left[static_cast<size_t>(c.firstTouched)], kFirstSample);
        }
        // A queued event sounds when its own position is rendered; a dropped one never again.
        const Block again = renderBlock(click, c.event, 1, false, 0.0f);
        EXPECT_EQ(again.touched, c.kept ? 1 : 0);
    }
}

TEST_F(ClickTest, clickStartsAtBlockSampleHundredWithItsFirstSample) {
    PluxAudioClick click;
    ASSERT_TRUE(click.scheduleB(1000, false));
    const Block block = renderBlock(click, 900, 256, false, 0.5f, 2.0f, 0.5f);
    for (int32 i = 0; i < 100; ++i) {
        ASSERT_EQ(block.left[static_cast<size_t>(i)], 0.5f) << i;
        ASSERT_EQ(block.right[static_cast<size_t>(i)], 0.5f) << i;
    }
    EXPECT_FLOAT_EQ(block.left[100], 0.5f + kFirstSample * 2.0f);
    EXPECT_FLOAT_EQ(block.right[100], 0.5f + kFirstSample * 0.5f);
}

TEST_F(ClickTest, aClickSpreadOverBlocksSoundsExactlyItsLength) {
    PluxAudioClick click;
    ASSERT_TRUE(click.scheduleB(100, false));
    int32 touched = 0;
    int64 first = -1, last = -1;
    for (int64 start = 0; start < 3 * kLength; start += 64) {
        const Block block = renderBlock(click, start, 64, false, 0.0f);
        for (int32 i = 0; i < 64; ++i) {
            if (block.left[static_cast<size_t>(i)] == 0.0f) continue;
            if (first < 0) first = start + i;
            last = start + i;
            ++touched;
        }
    }
    EXPECT_EQ(first, 100);
    EXPECT_EQ(last, 100 + kLength - 1);
    EXPECT_EQ(touched, kLength);
}

TEST_F(ClickTest, anEventLongBehindIsDroppedAndTheNextOneSounds) {
    PluxAudioClick click;
    ASSERT_TRUE(click.scheduleB(0, false));
    ASSERT_TRUE(click.scheduleB(5000, false));
    const Block block = renderBlock(click, 4900, 256);
    EXPECT_EQ(block.firstTouched, 100);
    EXPECT_EQ(block.touched, 156);
}

// --- the synthesised tick ---

TEST_F(ClickTest, squareWaveStartsNegativeAndFlipsAfterHalfAPeriod) {
    struct Case {
        const char* name;
        bool accent;
        double pitchSetting;
        int32 period;
        int32 half;
    };
    const Case cases[] = {
        {"accentAt1000Hz", true, 0.5, 44, 22},
        {"normalAt500Hz", false, 0.5, 88, 44},
        {"accentAt2000Hz", true, 1.0, 22, 11},
        {"normalAt250Hz", false, 0.0, 176, 88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluxAudioClick click;
        if (c.accent)
            click.setAccentPitch(c.pitchSetting);
        else
            click.setNormalPitch(c.pitchSetting);
        ASSERT_TRUE(click.scheduleB(0, c.accent));
        const Block block = renderBlock(click, 0, 4 * c.period, false, 0.0f);
        for (int32 d = 0; d < 4 * c.period; ++d) {
            const bool negative = d % c.period <= c.half;
            ASSERT_EQ(block.left[static_cast<size_t>(d)] < 0.0f, negative) << d;
        }
    }
}

TEST_F(ClickTest, tickDecaysWithTheFourthPowerOfTheRemainingTime) {
    PluxAudioClick click;
    ASSERT_TRUE(click.scheduleB(0, false));
    const Block block = renderBlock(click, 0, kLength, false, 0.0f);
    // Half way through, (1/2)^4 of the first sample's size remains.
    EXPECT_NEAR(std::fabs(block.left[kLength / 2]), std::fabs(kFirstSample) / 16.0f, 1e-6f);
    for (int32 d = 1; d < kLength; ++d)
        ASSERT_LT(std::fabs(block.left[static_cast<size_t>(d)]),
                  std::fabs(block.left[static_cast<size_t>(d - 1)]) + 1e-9f)
            << d;
}

// --- several busses render the same block ---

TEST_F(ClickTest, everyCallerOfABlockGetsTheWholeClick) {
    // Blocks shorter and longer than the click; two events, the second starting while the
    // first still sounds.
    for (const int32 frames : {256, 1000, 8192}) {
        SCOPED_TRACE(frames);
        PluxAudioClick click;
        ASSERT_TRUE(click.scheduleB(300, false));
        ASSERT_TRUE(click.scheduleB(5000, true));
        std::vector<float> first, second;
        for (int64 start = 0; start < 4 * kLength; start += frames) {
            const Block a = renderBlock(click, start, frames, false, 0.0f);
            const Block b = renderBlock(click, start, frames, false, 0.0f);
            first.insert(first.end(), a.left.begin(), a.left.end());
            second.insert(second.end(), b.left.begin(), b.left.end());
        }
        EXPECT_EQ(first, second);
        // Both clicks sounded for their whole length in the first caller's blocks.
        EXPECT_EQ(first[300], kFirstSample);
        EXPECT_NE(first[300 + kLength - 1], 0.0f);
        EXPECT_EQ(first[300 + kLength], 0.0f);
        EXPECT_NE(first[5000 + kLength - 1], 0.0f);
        // Both events are gone once a block starts after them.
        for (int32 i = 0; i < PluxAudioClick::kQueueLength; ++i)
            ASSERT_TRUE(click.scheduleB(100000 + i, false)) << i;
    }
}

// Two engine threads render the same blocks at once (as two busses may with multiprocessing):
// the queues stay consistent (ThreadSanitizer) and both get the same clicks.
TEST_F(ClickTest, twoEngineThreadsRenderTheSameBlocksAtOnce) {
    PluxAudioClick click;
    for (int32 i = 0; i < 40; ++i) ASSERT_TRUE(click.scheduleB(int64(i) * 5000 + 7, i % 4 == 0));
    constexpr int32 kBlocks = 800;
    constexpr int32 kFrames = 256;
    std::vector<float> outputs[2];
    std::atomic<int32> arrived{0};
    auto renderer = [&](int32 which) {
        std::vector<float> left(kFrames), right(kFrames);
        for (int32 block = 0; block < kBlocks; ++block) {
            std::fill(left.begin(), left.end(), 0.0f);
            click.render(false, kFrames, int64(block) * kFrames, 1.0f, 1.0f, left.data(), right.data());
            outputs[which].insert(outputs[which].end(), left.begin(), left.end());
            // Both finish a block before either starts the next, as the engine's block barrier.
            arrived.fetch_add(1);
            while (arrived.load() < 2 * (block + 1)) std::this_thread::yield();
        }
    };
    std::thread other(renderer, 1);
    renderer(0);
    other.join();
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(outputs[0][7], kFirstSample);
    EXPECT_EQ(outputs[0][39 * 5000 + 7], kFirstSample);
}

// --- which queue plays ---

TEST_F(ClickTest, queueBPlaysFirstAndQueueAOnlyWhenAskedFor) {
    // Queue A holds accents (1000 Hz), queue B normal clicks (500 Hz): at click sample 30 the
    // accent is on its positive half-wave, the normal click still negative.
    struct Case {
        const char* name;
        bool eventInA;
        bool eventInB;
        bool useQueueA;
        // 0 silent, +1 the accent of A, -1 the normal click of B.
        int expected;
    };
    const Case cases[] = {
        {"emptyBWithoutQueueAIsSilent", true, false, false, 0},
        {"emptyBWithQueueAPlaysA", true, false, true, +1},
        {"bBeforeA", true, true, true, -1},
        {"bWithoutQueueA", true, true, false, -1},
        {"nothingQueued", false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluxAudioClick click;
        if (c.eventInA) {
            ASSERT_TRUE(click.scheduleA(0, true));
        }
        if (c.eventInB) {
            ASSERT_TRUE(click.scheduleB(0, false));
        }
        const Block block = renderBlock(click, 0, 64, c.useQueueA, 0.0f);
        const float sample = block.left[30];
        EXPECT_EQ(sample > 0.0f ? 1 : sample < 0.0f ? -1 : 0, c.expected);
    }
}

// --- the transport's reset and full queues ---

TEST_F(ClickTest, fullQueueRefusesTheEventInsteadOfOverwritingAnUnreadOne) {
    PluxAudioClick click;
    for (int32 i = 0; i < PluxAudioClick::kQueueLength; ++i)
        ASSERT_TRUE(click.scheduleB(int64(i) * 10000, false)) << i;
    EXPECT_FALSE(click.scheduleB(777777, true));
    // All 64 are there, the first one unchanged.
    const Block first = renderBlock(click, 0, 64, false, 0.0f);
    EXPECT_EQ(first.left[0], kFirstSample);
    // Once the first is over, there is room for one more.
    renderBlock(click, 10000, 1);
    EXPECT_TRUE(click.scheduleB(777777, true));
    EXPECT_FALSE(click.scheduleB(888888, true));
}

// Two busses render a block from a full queue. The slower one has chosen the first unread entry
// when the faster one drops that event (over before the block) and the producer, finding room,
// writes a new event into the very entry: the slower bus still renders the event that sounds in
// the block, exactly as the faster one did, and the new event waits for its own time.
TEST_F(ClickTest, aSlowerCallerSkipsAnEntryTheProducerRefilledWhileItWasRead) {
    struct Case {
        const char* name;
        int64 refillPosition;
    };
    const Case cases[] = {
        {"refilled with an event long after the block", 2000000},
        {"refilled with an event inside the block", 10050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluxAudioClick click;
        ASSERT_TRUE(click.scheduleB(0, false));
        ASSERT_TRUE(click.scheduleB(10100, true));
        for (int32 i = 2; i < PluxAudioClick::kQueueLength; ++i)
            ASSERT_TRUE(click.scheduleB(100000 + int64(i) * 10000, false)) << i;

        struct Interleaving {
            PluxAudioClick* click;
            int64 refillPosition;
            Block faster;
            bool refilled = false;
        } steps{&click, c.refillPosition, {}, false};
        // Runs once, inside the slower caller's walk, just before it reads its first entry.
        click.setEntryReadHook(
            [](void* context) {
                auto& s = *static_cast<Interleaving*>(context);
                s.click->setEntryReadHook(nullptr, nullptr);
                s.faster = renderBlock(*s.click, 10000, 256, false, 0.0f);
                s.refilled = s.click->scheduleB(s.refillPosition, false);
            },
            &steps);
        const Block slower = renderBlock(click, 10000, 256, false, 0.0f);
        ASSERT_TRUE(steps.refilled) << "the faster caller made room in the full queue";
        EXPECT_EQ(steps.faster.firstTouched, 100);
        EXPECT_EQ(slower.left, steps.faster.left);
        EXPECT_EQ(slower.firstTouched, 100);
    }
}

TEST_F(ClickTest, resetDropsWhatWasScheduledBeforeItAndKeepsWhatCameAfter) {
    PluxAudioClick click;
    ASSERT_TRUE(click.scheduleA(100, true));
    ASSERT_TRUE(click.scheduleB(100, false));
    click.getTransportClient()->stop();
    ASSERT_TRUE(click.scheduleB(200, true));
    const Block block = renderBlock(click, 0, 256, true);
    EXPECT_EQ(block.firstTouched, 200);
    EXPECT_EQ(block.touched, 56);
    // The queue A event went with the reset: once B is over, A has nothing.
    renderBlock(click, 10000, 64, true);
    EXPECT_EQ(renderBlock(click, 10064, 64, true).touched, 0);
}

// The transport thread resets while the audio thread renders and the producer schedules: the
// read positions are written by the audio thread only, so nothing races (ThreadSanitizer), and
// after the last reset has been carried out no stale event sounds.
TEST_F(ClickTest, resetOnTheTransportThreadWhileTheAudioThreadRenders) {
    PluxAudioClick click;
    std::atomic<bool> done{false};
    std::atomic<int64> audioPosition{0};
    std::thread transportThread([&] {
        for (int32 round = 0; round < 3000; ++round) {
            const int64 at = audioPosition.load();
            for (int32 k = 0; k < 8; ++k) {
                click.scheduleA(at + k * 300, k == 0);
                click.scheduleB(at + k * 300 + 150, false);
            }
            click.getTransportClient()->stop();
            if (round % 16 == 0) std::this_thread::yield();
        }
        done = true;
    });
    std::vector<float> left(64), right(64);
    int64 position = 0;
    while (!done.load()) {
        click.render(true, 64, position, 1.0f, 1.0f, left.data(), right.data());
        position += 64;
        audioPosition.store(position);
    }
    transportThread.join();
    for (int32 block = 0; block < 200; ++block) {
        const Block rendered = renderBlock(click, position, 64, true);
        ASSERT_EQ(rendered.touched, 0) << block;
        position += 64;
    }
}

TEST_F(ClickTest, registersWithTheTransportAndFollowsItsStopAndMode) {
    auto engine = std::make_unique<TGTransport>();
    {
        PluxAudioClick click;
        ASSERT_TRUE(click.scheduleB(100, false));
        // The transport's own broadcast, as its stop command makes it.
        engine->TTransport::stop();
        EXPECT_EQ(renderBlock(click, 0, 256).touched, 0);
        engine->TTransport::setMode(ITransport::Offline);
        EXPECT_EQ(click.getClientState(), ITransport::Offline);
    }
    // The click is gone and no longer listens.
    engine->TTransport::stop();
    // A click that outlives its transport leaves it alone.
    auto* click = new PluxAudioClick;
    engine.reset();
    click->release();
}

// --- loaded sounds ---

namespace {

class ClickSoundTest : public ClickTest {
protected:
    void SetUp() override {
        ClickTest::SetUp();
        useWaveFiles();
        ASSERT_TRUE(folder.ok());
    }

    // A mono 16-bit file of frames at rate whose samples are a ramp of small steps.
    std::string writeSound(const std::string& name, double rate, int32 frames, int channels = 1) {
        WaveSpec spec;
        spec.channels = channels;
        spec.bits = 16;
        spec.rate = rate;
        std::string samples;
        for (int32 i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) samples += le(uint64(uint16(int16(1000 + (i % 100) * 10))), 2);
        EXPECT_TRUE(writeWave(folder.nativeOf(name), spec, samples));
        return name;
    }
    SharedPtr<FNPath> pathOf(const std::string& name) {
        String text = FNFileSystem::fromNativePath(folder.nativeOf(name).c_str());
        return SharedPtr<FNPath>::adopt(new FNPath(text.text16(), FPath::kFile));
    }

    TempFolder folder{"clicksound"};
};

} // namespace

// The conversion to the engine's rate delivers more frames than the file holds: the sound is
// read into a buffer of one click length, never into one of the file's frame count (run under
// AddressSanitizer).
TEST_F(ClickSoundTest, soundsAreReadAtTheEngineRateAndNeverBeyondOneClick) {
    struct Case {
        const char* name;
        double fileRate;
        int32 fileFrames;
        int channels;
        int64 minLength;
        int64 maxLength;
    };
    const Case cases[] = {
        {"sameRate", kClickRate, 1000, 1, 1000, 1000},
        {"upsampledShort", 22050.0, 1000, 1, 1990, 2010},
        {"upsampledStereo", 11025.0, 900, 2, 3590, 3610},
        {"upsampledLongerThanAClick", 22050.0, 22050, 1, kLength, kLength},
        {"longerThanAClick", kClickRate, 44100, 1, kLength, kLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".wav";
        writeSound(name, c.fileRate, c.fileFrames, c.channels);
        PluxAudioClick click;
        EXPECT_TRUE(click.loadNormalSound(pathOf(name)));
        EXPECT_GE(click.getNormalSoundLength(), c.minLength);
        EXPECT_LE(click.getNormalSoundLength(), c.maxLength);
        EXPECT_NE(click.getNormalSound(), nullptr);
        EXPECT_EQ(click.getAccentSoundLength(), 0);
    }
}

TEST_F(ClickSoundTest, loadedSoundPlaysInsteadOfTheTickWhileSoundsAreOn) {
    writeSound("tick.wav", kClickRate, 1000);
    PluxAudioClick click;
    ASSERT_TRUE(click.loadAccentSound(pathOf("tick.wav")));
    const float first = click.getAccentSound()[0];
    EXPECT_FLOAT_EQ(first, 1000.0f / 32768.0f);

    ASSERT_TRUE(click.scheduleB(0, true));
    // Sound level 0.5, doubled: the sample itself times the gain, for the sound's 1000 frames.
    const Block block = renderBlock(click, 0, 2048, false, 0.0f, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(block.left[0], first * 0.5f);
    EXPECT_FLOAT_EQ(block.right[0], first * 2.0f);
    EXPECT_EQ(block.touched, 1000);

    click.setUseSounds(false);
    ASSERT_TRUE(click.scheduleB(4410 + 0, true));
    EXPECT_FLOAT_EQ(renderBlock(click, 4410, 16, false, 0.0f).left[0], kFirstSample);
}

TEST_F(ClickSoundTest, aFileThatDoesNotOpenLeavesNoSoundAndTheEngineAsItWas) {
    writeSound("tick.wav", kClickRate, 1000);
    folder.writeFile("broken.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
    PluxProcessRoot* root = PluxProcessRoot::instance();
    const int32 suspends = root->getSuspendCount();
    PluxAudioClick click;
    ASSERT_TRUE(click.loadNormalSound(pathOf("tick.wav")));
    EXPECT_FALSE(click.loadNormalSound(pathOf("broken.wav")));
    EXPECT_EQ(click.getNormalSoundLength(), 0);
    EXPECT_EQ(click.getNormalSound(), nullptr);
    EXPECT_FALSE(click.loadNormalSound(pathOf("missing.wav")));
    // Rates more than a factor 100 from the engine's are no click sound, nor are files of more
    // than 64 channels.
    writeSound("far above.wav", kClickRate * 101.0, 1000);
    writeSound("far below.wav", kClickRate / 101.0, 1000);
    writeSound("many channels.wav", kClickRate, 100, 65);
    EXPECT_FALSE(click.loadNormalSound(pathOf("many channels.wav")));
    EXPECT_FALSE(click.loadNormalSound(pathOf("far above.wav")));
    EXPECT_FALSE(click.loadNormalSound(pathOf("far below.wav")));
    writeSound("near below.wav", kClickRate / 99.0, 100);
    EXPECT_TRUE(click.loadNormalSound(pathOf("near below.wav")));
    EXPECT_EQ(click.getNormalSoundLength(), kLength);
    EXPECT_FALSE(click.loadNormalSound(nullptr));
    EXPECT_EQ(root->getSuspendCount(), suspends);
}

TEST_F(ClickSoundTest, aCopyHasSoundsAndQueuesOfItsOwn) {
    writeSound("tick.wav", kClickRate, 1000);
    PluxAudioClick click;
    click.setNormalPitch(1.0);
    ASSERT_TRUE(click.loadNormalSound(pathOf("tick.wav")));
    ASSERT_TRUE(click.scheduleB(0, false));
    auto* copy = static_cast<PluxAudioClick*>(click.clone());
    EXPECT_EQ(copy->getNormalPitch(), 1000.0);
    ASSERT_EQ(copy->getNormalSoundLength(), 1000);
    EXPECT_NE(copy->getNormalSound(), click.getNormalSound());
    EXPECT_EQ(std::memcmp(copy->getNormalSound(), click.getNormalSound(), 1000 * sizeof(float)), 0);
    // Each plays its own queued event.
    EXPECT_EQ(renderBlock(*copy, 0, 64).touched, 64);
    renderBlock(*copy, 50000, 1);
    EXPECT_EQ(renderBlock(click, 0, 64).touched, 64);
    copy->release();
}

// --- pitch and level settings ---

TEST_F(ClickTest, pitchSettingsMapOntoTwoLinearHalves) {
    struct Case {
        double x;
        double normal;
        double accent;
    };
    const Case cases[] = {
        {0.0, 250.0, 500.0},   {0.25, 375.0, 750.0}, {0.5, 500.0, 1000.0},  {0.75, 750.0, 1500.0},
        {1.0, 1000.0, 2000.0}, {-3.0, 250.0, 500.0}, {7.0, 1000.0, 2000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        PluxAudioClick click;
        click.setNormalPitch(c.x);
        click.setAccentPitch(c.x);
        EXPECT_DOUBLE_EQ(click.getNormalPitch(), c.normal);
        EXPECT_DOUBLE_EQ(click.getAccentPitch(), c.accent);
    }
    PluxAudioClick click;
    click.setNormalPitch(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(click.getNormalPitch(), 500.0);
}

TEST_F(ClickTest, levelsFollowTheFaderCurveService) {
    PluxAudioClick click;
    // Without the service nothing changes.
    EXPECT_FALSE(click.setNormalLevel(0.5));
    EXPECT_FLOAT_EQ(click.getNormalLevel(), 0.75f);

    FaderTaperStandIn::install(&fakeTaper);
    struct Case {
        double x;
        float level;
    };
    const Case cases[] = {{0.5, 0.125f}, {1.0, 1.0f}, {0.0, 0.0f}, {2.0, 1.0f}, {-1.0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_TRUE(click.setNormalLevel(c.x));
        EXPECT_TRUE(click.setAccentLevel(c.x));
        EXPECT_FLOAT_EQ(click.getNormalLevel(), c.level);
        EXPECT_FLOAT_EQ(click.getAccentLevel(), c.level);
        EXPECT_EQ(fakeTaper.lastTaper, 0);
    }
    EXPECT_FALSE(click.setNormalLevel(std::numeric_limits<double>::quiet_NaN()));

    // The level scales the tick.
    ASSERT_TRUE(click.setNormalLevel(0.5));
    ASSERT_TRUE(click.scheduleB(0, false));
    EXPECT_FLOAT_EQ(renderBlock(click, 0, 1, false, 0.0f).left[0], -0.125f * 0.499999f);
}

TEST_F(ClickTest, theProcessClickIsMadeOnceAndDeletedOnce) {
    ASSERT_EQ(PluxAudioClick::getInstance(), nullptr);
    EXPECT_TRUE(PluxAudioClick::createInstance());
    PluxAudioClick* click = PluxAudioClick::getInstance();
    ASSERT_NE(click, nullptr);
    EXPECT_TRUE(PluxAudioClick::createInstance());
    EXPECT_EQ(PluxAudioClick::getInstance(), click);
    const int32 suspends = PluxProcessRoot::instance()->getSuspendCount();
    PluxAudioClick::deleteInstance();
    EXPECT_EQ(PluxAudioClick::getInstance(), nullptr);
    PluxAudioClick::deleteInstance();
    // The engine stood still while the click went; its resume is counted.
    EXPECT_EQ(PluxProcessRoot::instance()->getSuspendCount(), suspends + 1);
    EXPECT_EQ(PluxProcessRoot::instance()->getPendingResumes(), 1);
    EXPECT_NE(ClassFactory::instance()->findByName("PluxAudioClick"), nullptr);
}

TEST_F(ClickTest, nothingRendersWithoutARootOrARate) {
    PluxAudioClick click;
    ASSERT_TRUE(click.scheduleB(0, false));
    PluxProcessRoot::instance()->setSampleRate(5.0);
    EXPECT_EQ(renderBlock(click, 0, 64).touched, 0);
    PluxProcessRoot::shutDown();
    EXPECT_EQ(renderBlock(click, 0, 64).touched, 0);
    ASSERT_TRUE(PluxProcessRoot::startUp());
    PluxProcessRoot::instance()->setSampleRate(kClickRate);
    EXPECT_EQ(renderBlock(click, 0, 64).touched, 64);
}
