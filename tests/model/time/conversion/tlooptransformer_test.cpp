// The loop transformer of a looped track: project time folded into the track's loop, eternal
// spans cut into loop-local pieces, the counter raised by a changed loop, and the audio thread
// reading the loop the track publishes while the main thread moves it (run under
// ThreadSanitizer by scripts/test --tsan).
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackloophandler.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/conversion/tlooptransformer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class LoopTransformerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TEternalToProjectTransformer* global = TEternalToProjectTransformer::getGlobal();
        global->setDefaultTransformer(nullptr);
        global->setTransformer(nullptr);
        // Without transport and inner transformer project time is eternal time.
        ASSERT_EQ(global->toProject(7.0, gSecondsDomain), 7.0);
        track = new MTrackEvent;
        handler = track->getLoopHandler();
    }
    void TearDown() override {
        track->release();
        FReclaimer::synchronize();
    }
    MTrackEvent* track = nullptr;
    TrackLoopHandler* handler = nullptr;
};

TEST_F(LoopTransformerTest, foldsProjectTimeAndCutsSpansAtTheLoopEnd) {
    const TTimePiece::Flags atStart = TTimePiece::kStartsAtJump;
    const TTimePiece::Flags atEnd = TTimePiece::kEndsAtJump;
    struct Case {
        const char* what;
        bool on;
        double start, end;
        double from, to;
        bool splits;
        std::vector<TTimePiece> pieces;
        double projectOfFrom;
    };
    const Case cases[] = {
        {"a span over two wraps",
         true,
         2,
         6,
         7,
         13,
         true,
         {{5, 6, 2, 6, atEnd}, {2, 6, 6, 6, atStart | atEnd}, {2, 3, 10, 6, atStart}},
         5},
        {"a span inside one pass", true, 2, 6, 9, 10, true, {{3, 4, 6, 6, 0}}, 3},
        {"a span starting on a wrap", true, 2, 6, 8, 9, true, {{2, 3, 6, 6, atStart}}, 2},
        {"an empty loop gives the project pieces", true, 4, 4, 7, 13, true, {{7, 13, 0, 0, 0}}, 7},
        {"a reversed loop gives the project pieces", true, 6, 2, 7, 13, true, {{7, 13, 0, 0, 0}}, 7},
        {"the loop switched off", false, 2, 6, 7, 13, false, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handler->setLoop(c.on, c.start, c.end);
        auto* transformer = new TLoopTransformer(handler, gSecondsDomain);
        EXPECT_EQ(transformer->isLooping(), c.on);
        TTimePieceList pieces;
        EXPECT_EQ(transformer->split(c.from, c.to, gSecondsDomain, pieces), c.splits);
        ASSERT_EQ(pieces.total(), int32(c.pieces.size()));
        for (int32 i = 0; i < pieces.total(); i++) EXPECT_EQ(pieces.at(i), c.pieces[size_t(i)]) << i;
        EXPECT_DOUBLE_EQ(transformer->toProject(c.from, gSecondsDomain), c.projectOfFrom);
        transformer->release();
    }
}

TEST_F(LoopTransformerTest, samplesAreWholeAndAChangedLoopRaisesTheCounter) {
    const TTimeDomain samples(TTimeDomain::kSamples, 1000.0);
    handler->setLoop(true, 2.0, 6.0);
    auto* transformer = new TLoopTransformer(handler, samples);
    EXPECT_EQ(transformer->getCachedStart(), 2000.0);
    EXPECT_EQ(transformer->getCachedEnd(), 6000.0);
    TTimePieceList pieces;
    ASSERT_TRUE(transformer->split(7000.4, 8500.0, samples, pieces));
    ASSERT_EQ(pieces.total(), 2);
    EXPECT_EQ(pieces.at(0).start, 5000.0);
    EXPECT_EQ(pieces.at(0).end, 6000.0);
    EXPECT_EQ(pieces.at(1).start, 2000.0);
    EXPECT_EQ(pieces.at(1).end, 2500.0);

    const int32 before = transformer->getChangeCount();
    EXPECT_EQ(transformer->getChangeCount(), before);
    handler->setLoopEnd(8.0);
    EXPECT_EQ(transformer->getChangeCount(), before + 1);
    EXPECT_EQ(transformer->getCachedEnd(), 8000.0);
    EXPECT_EQ(transformer->getChangeCount(), before + 1);
    transformer->release();

    // Without a handler times pass through and nothing is split.
    auto* bare = new TLoopTransformer(nullptr, gSecondsDomain);
    EXPECT_FALSE(bare->isLooping());
    EXPECT_EQ(bare->toProject(3.5, gSecondsDomain), 3.5);
    EXPECT_FALSE(bare->split(1.0, 2.0, gSecondsDomain, pieces));
    bare->release();
}

TEST_F(LoopTransformerTest, aTinyLoopOverALongSpanIsRefusedNotLoopedOver) {
    handler->setLoop(true, 1.0, 1.0 + 1e-6);
    auto* transformer = new TLoopTransformer(handler, gSecondsDomain);
    TTimePieceList pieces;
    EXPECT_FALSE(transformer->split(0.0, 1000.0, gSecondsDomain, pieces));
    EXPECT_LE(pieces.total(), TLoopTransformer::kMaxPieces);
    transformer->release();
}

// The audio thread splits while the main thread moves the loop between two ranges: every split
// sees one whole published loop, never a mix of the two, and nothing it reads is freed under it.
TEST_F(LoopTransformerTest, theAudioThreadReadsWholeLoopsWhileTheMainThreadMovesThem) {
    handler->setLoop(true, 1.0, 3.0);
    auto* transformer = new TLoopTransformer(handler, gSecondsDomain);
    std::atomic<bool> done{false};
    std::atomic<int32> splits{0};
    std::atomic<int32> mixed{0};
    std::thread audio([&] {
        TTimePieceList pieces;
        pieces.resize(TLoopTransformer::kMaxPieces);
        while (!done.load(std::memory_order_acquire)) {
            pieces.removeAll();
            if (!transformer->split(7.0, 13.0, gSecondsDomain, pieces)) continue;
            splits.fetch_add(1);
            const double loopEnd = pieces.at(0).cycleEnd;
            const double loopStart = loopEnd == 3.0 ? 1.0 : 2.0;
            for (int32 i = 0; i < pieces.total(); i++) {
                const TTimePiece& piece = pieces.at(i);
                if (piece.cycleEnd != loopEnd || piece.start < loopStart || piece.end > loopEnd ||
                    !(piece.end > piece.start))
                    mixed.fetch_add(1);
            }
        }
    });
    // The audio thread is under way before the loop moves.
    while (splits.load() == 0) std::this_thread::yield();
    for (int32 i = 0; i < 2000; i++) {
        if (i % 2 == 0)
            handler->setLoop(true, 2.0, 6.0);
        else
            handler->setLoop(true, 1.0, 3.0);
    }
    done.store(true, std::memory_order_release);
    audio.join();
    EXPECT_GT(splits.load(), 0);
    EXPECT_EQ(mixed.load(), 0);
    transformer->release();
}

} // namespace
