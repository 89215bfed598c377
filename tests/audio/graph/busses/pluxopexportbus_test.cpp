// Export busses: which part of each block is captured for the range, how the ring and the
// export writer hand the blocks to the block writer, and that the writer serves every capturing
// operator until the last one goes, and is left to end on its own when it hangs.
#include "sequencer/audio/graph/busses/pluxopexportbus.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "tests/audio/graph/graphengine.h"
#include "tests/support/threadsrefused.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Keeps what it is given; can refuse, or hang until opened.
class RecordingWriter : public IExportBlockWriter {
public:
    // The samples are copied out of the channel pointers, because those are only the caller's to
    // lend during write. Channel 0 is enough for the mono busses used here.
    struct Block {
        int64 start;
        int64 end;
        int32 frames;
        std::vector<float> first; // channel 0
    };

    // Runs on the export's writer thread while the test thread looks on, hence the lock. A hanging
    // call announces itself and then waits; a refusing one returns false and records nothing, so
    // blocks holds accepted writes only.
    bool write(int64 start, int64 end, float* const* channels, int32 frames, PluxOpExportBus*) override {
        std::unique_lock<std::mutex> guard(mutex);
        if (hang) {
            // Never counted down again: it says how many calls have begun to hang, so
            // waitUntilHanging succeeds even if it is called after the hang began.
            ++waiting;
            changed.notify_all();
            // The wait gives up the mutex while it sleeps. Without that, open could never take it
            // to end the hang, and taken would block as well.
            changed.wait(guard, [this] { return !hang; });
        }
        if (refuse) return false;
        blocks.push_back({start, end, frames, std::vector<float>(channels[0], channels[0] + frames)});
        changed.notify_all();
        return true;
    }

    // Returns a copy made under the lock, so a test can go through it while the writer thread adds
    // more blocks.
    std::vector<Block> taken() {
        std::lock_guard<std::mutex> guard(mutex);
        return blocks;
    }
    // Generous: the writer thread may be slow on a loaded machine.
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, std::chrono::seconds(30), [&] { return blocks.size() >= count; });
    }
    bool waitUntilHanging() {
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, std::chrono::seconds(30), [&] { return waiting > 0; });
    }
    // Wakes all waiters because one condition variable serves both the hanging write and the
    // test's own waits; waking just one could pick the wrong one.
    void open() {
        std::lock_guard<std::mutex> guard(mutex);
        hang = false;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Block> blocks;
    bool refuse = false;
    bool hang = false;
    int32 waiting = 0;
};

// Polls, since the end of a thread is only visible here through the count. Gives up with false
// after 30 seconds, so a thread that never ends fails the test and does not block it.
bool waitForLiveWriters(int32 count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PluxOpExportBus::countLiveWriterThreads() != count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ExportBusTest : public OfflineGraphTest {
protected:
    void TearDown() override {
        // The timeout is a static setting, so the short one from the hanging-writer test would
        // otherwise last into the tests after it.
        PluxOpExportBus::setStopTimeoutForTests(-1);
        OfflineGraphTest::TearDown();
    }

    // A mono export bus fed by a constant 0.5 signal from a unit that runs before it.
    PluxOpExportBus* makeBus(IExportBlockWriter* writer, const char* name = "export") {
        const ASpeakerArrangement mono(ASpeakerArrangement::kMono);
        TestProcessUnit* busUnit = unit(name);
        // The writer is passed as a bare pointer to an object on the test's stack, so it must live
        // until the bus is destroyed and the writer thread has finished with it.
        auto* bus = new PluxOpExportBus(String(name), PluxOpBus::kDefaultBus, writer);
        bus->setArrangements(mono, mono);
        busUnit->addOperator(bus); // the test keeps its reference until destroy
        TestProcessUnit* source = unit("source");
        feed(bus, source, {0.5f});
        busUnit->addInputUnit(source);
        // Both units are remembered because destroy has to take the source out of the graph along
        // with the bus.
        units[bus] = {busUnit, source};
        return bus;
    }
    // Takes the bus's units out of the graph and drops the test's reference: destroyed.
    void destroy(PluxOpExportBus* bus) {
        // The graph is suspended while its units are taken out. The release comes last, when the
        // bus is no longer part of the graph.
        root->suspend();
        root->removeChild(units[bus].first);
        root->removeChild(units[bus].second);
        root->resume();
        bus->release();
    }

    std::map<PluxOpExportBus*, std::pair<TestProcessUnit*, TestProcessUnit*>> units;
};

TEST(ExportBusRing, HoldsAboutThreeSecondsOfBlocksAndAtLeastFive) {
    struct Case {
        double rate;
        int32 block;
        int32 records;
    };
    // Three seconds at 48000 Hz are 144000 samples, and 144000 / 512 = 281.25 gives 281. For 44100
    // Hz, 132300 / 256 gives 516, while 132300 / 32768 gives 4 and is raised to the minimum of 5.
    // A block size of 0 yields 0, with no minimum applied.
    const Case cases[] = {{48000.0, 512, 281}, {44100.0, 32768, 5}, {44100.0, 256, 516}, {96000.0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PluxOpExportBus::ringSizeFor(c.rate, c.block), c.records) << c.rate << " Hz, " << c.block;
}

TEST_F(ExportBusTest, CapturesOnlyThePartOfEachBlockInsideTheRange) {
    RecordingWriter writer;
    PluxOpExportBus* bus = makeBus(&writer);
    // Blocks of 256 from 0: the second begins before the start, the third crosses the end.
    bus->setRange(300, 700);
    start();
    // This is the value from the ring table for 44100 Hz and blocks of 256.
    EXPECT_EQ(bus->getRingSize(), 516);
    for (int32 i = 0; i < 5; ++i) {
        ASSERT_TRUE(block());
        // The second block covers 256 to 511 and the range starts at 300, so 300 - 256 = 44 is the
        // first offset inside it. Offset 43 is the last one silenced.
        if (i == 1) {
            const float* out = bus->getOutputBuffers(0)[0];
            EXPECT_EQ(out[43], 0.f) << "the part before the start is silenced in the bus output";
            EXPECT_EQ(out[44], 0.5f);
        }
    }
    // The writing happens on another thread, so the ring has to be drained before the recorded
    // blocks are looked at.
    ASSERT_TRUE(bus->waitForWriter(true, 1000));
    const std::vector<RecordingWriter::Block> blocks = writer.taken();
    ASSERT_EQ(blocks.size(), 2u) << "blocks before the start and from the end on capture nothing";
    struct Expected {
        int64 start;
        int64 end;
        int32 frames;
    };
    // The end is exclusive: 512 - 300 = 212 frames from the second block and 700 - 512 = 188 from
    // the third. The other three of the five blocks lie wholly outside the range.
    const Expected expected[] = {{300, 512, 212}, {512, 700, 188}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(blocks[i].start, expected[i].start);
        EXPECT_EQ(blocks[i].end, expected[i].end);
        EXPECT_EQ(blocks[i].frames, expected[i].frames);
        EXPECT_EQ(blocks[i].first.front(), 0.5f);
        EXPECT_EQ(blocks[i].first.back(), 0.5f);
    }
    EXPECT_FALSE(bus->hasError());
    destroy(bus);
}

TEST_F(ExportBusTest, FreezeExporterCapturesItsInputAndSilencesItsOutput) {
    RecordingWriter writer;
    const ASpeakerArrangement mono(ASpeakerArrangement::kMono);
    TestProcessUnit* chain = unit("chain");
    auto* signal = add(chain, new TestSignalOperator(mono));
    signal->setLevel(0, 0.75f);
    auto* exporter = new PluxOpFreezeExporter(String("freeze exporter"), PluxOpBus::kDefaultBus, &writer);
    exporter->setArrangements(mono, mono);
    chain->addOperator(exporter);
    auto* probe = add(chain, new TestProbeOperator(mono));
    wire(signal, exporter);
    wire(exporter, probe);
    // The range spans two blocks but only one is run, so one recorded block is expected below.
    exporter->setRange(0, 2 * kBlock);
    start();
    ASSERT_TRUE(block());
    // Differs from the plain export bus, which lets the samples inside the range through to its
    // output. The capture must therefore be taken before the output is cleared, as the 0.75
    // checked below shows.
    EXPECT_EQ(probe->sample(0, 0), 0.f) << "the rest of the graph hears nothing";
    EXPECT_EQ(probe->sample(0, kBlock - 1), 0.f);
    ASSERT_TRUE(exporter->waitForWriter(true, 1000));
    const std::vector<RecordingWriter::Block> blocks = writer.taken();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].frames, kBlock);
    EXPECT_EQ(blocks[0].first[0], 0.75f) << "what came in is what was captured";
    EXPECT_EQ(blocks[0].first[kBlock - 1], 0.75f);
    // Done by hand because destroy only knows the busses that makeBus registered.
    root->suspend();
    root->removeChild(chain);
    root->resume();
    exporter->release();
}

// Each sample is its index in the block, so a captured block tells where it was taken from.
class RampSignal : public TestSignalOperator {
public:
    explicit RampSignal(const ASpeakerArrangement& speakers) : TestSignalOperator(speakers) {}
    bool process() override {
        float* const* outputs = getOutputBuffers(0);
        for (int32 k = 0; outputs && k < getOutputChannelCount(); ++k)
            for (int32 i = 0; i < blockSize; ++i) outputs[k][i] = static_cast<float>(i);
        return true;
    }
};

TEST_F(ExportBusTest, CapturedSamplesAreTheOnesInsideTheRange) {
    RecordingWriter writer;
    const ASpeakerArrangement mono(ASpeakerArrangement::kMono);
    TestProcessUnit* chain = unit("chain");
    auto* ramp = add(chain, new RampSignal(mono));
    auto* exporter = new PluxOpFreezeExporter(String("freeze exporter"), PluxOpBus::kDefaultBus, &writer);
    exporter->setArrangements(mono, mono);
    chain->addOperator(exporter);
    wire(ramp, exporter);
    start();

    struct Piece {
        int64 start;
        int64 end;
        float first;
        float last;
    };
    struct Case {
        const char* what;
        int64 start; // relative to the next block's first sample
        int64 end;
        std::vector<Piece> pieces;
    };
    // With blocks of 256, the range 100 to 300 splits at 256: the first piece carries the ramp
    // values 100 to 255, the second starts again at 0 and ends at 299 - 256 = 43. The range 300 to
    // 512 starts at 300 - 256 = 44 and adds no empty piece from the block that begins at 512.
    const Case cases[] = {
        {"a range that begins and ends inside one block", 10, 50, {{10, 50, 10.f, 49.f}}},
        {"a range from inside one block into the next",
         100,
         300,
         {{100, 256, 100.f, 255.f}, {256, 300, 0.f, 43.f}}},
        {"a range that ends on a block boundary", 300, 512, {{300, 512, 44.f, 255.f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one running graph, so the position moves on by three blocks with each.
        // Ranges are set from the current position, and blocks recorded by earlier cases are
        // skipped by their count.
        const int64 base = root->getSamplePosition(false);
        const size_t before = writer.taken().size();
        exporter->setRange(base + c.start, base + c.end);
        // Three blocks cover 768 samples, past the furthest end of 512, so each range is finished
        // before its pieces are counted.
        for (int32 i = 0; i < 3; ++i) ASSERT_TRUE(block());
        ASSERT_TRUE(exporter->waitForWriter(true, 1000));
        const std::vector<RecordingWriter::Block> blocks = writer.taken();
        // Must stop the test on a mismatch, because the loop below indexes the recorded blocks by
        // the expected number of pieces.
        ASSERT_EQ(blocks.size() - before, c.pieces.size());
        for (size_t k = 0; k < c.pieces.size(); ++k) {
            const RecordingWriter::Block& got = blocks[before + k];
            const Piece& want = c.pieces[k];
            EXPECT_EQ(got.start - base, want.start);
            EXPECT_EQ(got.end - base, want.end);
            ASSERT_EQ(got.frames, static_cast<int32>(want.end - want.start));
            EXPECT_EQ(got.first.front(), want.first);
            EXPECT_EQ(got.first.back(), want.last);
        }
    }
    root->suspend();
    root->removeChild(chain);
    root->resume();
    exporter->release();
}

TEST_F(ExportBusTest, RefusedBlockSetsTheErrorAndTheWaitFailsAtOnce) {
    RecordingWriter writer;
    writer.refuse = true;
    PluxOpExportBus* bus = makeBus(&writer);
    bus->setRange(0, 256);
    start();
    ASSERT_TRUE(block());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The refusal happens on the writer thread, some time after the block was processed, so the
    // error has to be waited for.
    while (!bus->hasError() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(bus->hasError());
    EXPECT_FALSE(bus->waitForWriter(true, 1000));
    EXPECT_EQ(bus->countQueued(), 1) << "the refused block stays for a later pass";
    destroy(bus);
}

TEST_F(ExportBusTest, WaitWithoutFullDrainEndsBelowAQuarterOfTheRing) {
    RecordingWriter writer;
    writer.hang = true;
    PluxOpExportBus* bus = makeBus(&writer);
    // An end far beyond what the test runs, so each processed block is captured whole.
    bus->setRange(0, 1 << 30);
    start();
    ASSERT_TRUE(block());
    // The first block has to be inside the writer before the second is run; otherwise it would not
    // be certain that one is held and one is queued.
    ASSERT_TRUE(writer.waitUntilHanging());
    ASSERT_TRUE(block());
    // One block held by the hanging writer, one queued: far below a quarter of 516.
    EXPECT_TRUE(bus->waitForWriter(false, 1000));
    writer.open();
    EXPECT_TRUE(bus->waitForWriter(true, 1000));
    EXPECT_EQ(writer.taken().size(), 2u);
    destroy(bus);
}

TEST_F(ExportBusTest, DestroyingOneExportLeavesTheWriterToTheOthers) {
    RecordingWriter first;
    RecordingWriter second;
    PluxOpExportBus* a = makeBus(&first, "export a");
    PluxOpExportBus* b = makeBus(&second, "export b");
    a->setRange(0, 1 << 30);
    b->setRange(0, 1 << 30);
    start();
    ASSERT_TRUE(block());
    // Makes sure that the first export has really been served before it goes, so the shared writer
    // thread was in use by both.
    ASSERT_TRUE(first.waitFor(1));
    destroy(a);
    EXPECT_TRUE(PluxOpExportBus::isWriterRunning()) << "the writer ends with its last operator";
    for (int32 i = 0; i < 3; ++i) ASSERT_TRUE(block());
    EXPECT_TRUE(b->waitForWriter(true, 1000));
    EXPECT_FALSE(b->hasError());
    // One block from before the other export was destroyed and three after it: nothing was lost
    // when that one left.
    EXPECT_EQ(second.taken().size(), 4u);
    destroy(b);
    EXPECT_FALSE(PluxOpExportBus::isWriterRunning());
}

// A writer thread the system cannot make is not taken for a running one: the export's first
// block is refused (its error shows at once), and the next export bus makes a writer.
TEST_F(ExportBusTest, AWriterThatCannotBeMadeFailsTheExportAtOnce) {
    RecordingWriter refusedWriter;
    PluxOpExportBus* bus = nullptr;
    {
        ThreadsRefused refused;
        // If threads could still be made, the rest of the test would prove nothing.
        ASSERT_TRUE(refused.isHeld());
        bus = makeBus(&refusedWriter, "export a");
    }
    EXPECT_FALSE(PluxOpExportBus::isWriterRunning());
    bus->setRange(0, 1 << 30);
    start();
    ASSERT_TRUE(block());
    // Checked without polling, unlike a refusal by the block writer: the error must already be set
    // when the block has been processed.
    EXPECT_TRUE(bus->hasError()) << "the first block finds no writer";
    RecordingWriter writer;
    // Made while the graph is already running and the failed export still exists, so a new bus
    // must try again for a writer by itself.
    PluxOpExportBus* next = makeBus(&writer, "export b");
    EXPECT_TRUE(PluxOpExportBus::isWriterRunning());
    destroy(next);
    destroy(bus);
    EXPECT_FALSE(PluxOpExportBus::isWriterRunning());
}

TEST_F(ExportBusTest, HangingWriterIsLeftToEndWithItsBlockKeptAlive) {
    // Keeps destroy from waiting long for a writer that is known not to end.
    PluxOpExportBus::setStopTimeoutForTests(20);
    // Later counts are compared with this one, so threads that were already alive do not disturb
    // the result.
    const int32 before = PluxOpExportBus::countLiveWriterThreads();
    RecordingWriter writer;
    writer.hang = true;
    PluxOpExportBus* bus = makeBus(&writer);
    bus->setRange(0, 256);
    start();
    ASSERT_TRUE(block());
    ASSERT_TRUE(writer.waitUntilHanging());
    destroy(bus); // the last operator: the writer is asked to stop and does not end in time
    // The two queries differ here on purpose: the abandoned thread no longer counts as the running
    // writer, yet it is still alive and still counted.
    EXPECT_FALSE(PluxOpExportBus::isWriterRunning());
    EXPECT_EQ(PluxOpExportBus::countLiveWriterThreads(), before + 1) << "not killed: still running";
    writer.open();
    // The thread uses the local writer until it ends, so the test must wait for it before that
    // object goes out of scope. The wait also makes sure that the block has been recorded.
    ASSERT_TRUE(waitForLiveWriters(before));
    const std::vector<RecordingWriter::Block> blocks = writer.taken();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].frames, 256);
    EXPECT_EQ(blocks[0].first[255], 0.5f) << "the ring outlived its operator while it was written";
}

} // namespace
