// The cycle transformer's folding and splitting, and the process-wide eternal-to-project
// transformer around it: spans it refuses, the plain offset, the bypass while the transport
// follows an outside source, counters, and readers that neither lock nor allocate nor outlive
// what they read.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/transport/itransport.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/trecorderpreload.h"

#include "tests/support/allocationcount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// The rate that turns seconds into samples: 9 s are 9 * 48000 = 432000.
constexpr double kTransformerRate = 48000.0;
const TTimeDomain kSamples(TTimeDomain::kSamples, kTransformerRate);

// The locators carry their domain, while position and eternal are plain numbers, in seconds here.
// Their difference is the offset the transformer works with: position 2 at eternal 10 gives 8.
TCycleTransformer::Input cycleInput(double left, double right, double position, double eternal,
                                    bool enabled = true, int32 mode = ITransport::Realtime) {
    TCycleTransformer::Input input;
    input.left = TTime(gSecondsDomain, left);
    input.right = TTime(gSecondsDomain, right);
    input.position = position;
    input.eternal = eternal;
    input.cycleEnabled = enabled;
    input.transportMode = mode;
    return input;
}

// Sets the installing flag, which matters only under External mode with an active recorder. The
// input's default mode is Realtime, so folding depends on the locators and the position alone.
SharedPtr<TCycleTransformer> makeCycle(double left, double right, double position, double eternal) {
    auto cycle = SharedPtr<TCycleTransformer>::adopt(new TCycleTransformer);
    cycle->updateFrom(cycleInput(left, right, position, eternal), true);
    return cycle;
}

std::vector<TTimePiece> piecesOf(TTimePieceList& list) {
    std::vector<TTimePiece> pieces;
    for (int32 i = 0; i < list.getCount(); i++) pieces.push_back(list.at(i));
    return pieces;
}

// A wrong count returns from this helper alone and the calling test goes on; the check keeps the
// loop from indexing past the end of expected.
void expectPieces(TTimePieceList& list, const std::vector<TTimePiece>& expected) {
    const std::vector<TTimePiece> pieces = piecesOf(list);
    ASSERT_EQ(pieces.size(), expected.size());
    for (size_t i = 0; i < pieces.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(pieces[i].start, expected[i].start);
        EXPECT_DOUBLE_EQ(pieces[i].end, expected[i].end);
        EXPECT_DOUBLE_EQ(pieces[i].offset, expected[i].offset);
        EXPECT_DOUBLE_EQ(pieces[i].cycleEnd, expected[i].cycleEnd);
        EXPECT_EQ(pieces[i].flags, expected[i].flags);
    }
}

constexpr int32 kStarts = TTimePiece::kStartsAtJump;
constexpr int32 kEnds = TTimePiece::kEndsAtJump;

// Leaves the process-wide transformer as the program starts it: no inner transformer, offset 0.
class TransformerTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // The default has to go first: setTransformer(nullptr) makes the default current, so the other
    // order would install it again. Synchronizing last lets the replaced transformers be released
    // before the next test counts references.
    static void reset() {
        global->setDefaultTransformer(nullptr);
        global->setTransformer(nullptr);
        global->setOffset(0.0);
        FReclaimer::synchronize();
    }
    static inline TEternalToProjectTransformer* const global = TEternalToProjectTransformer::getGlobal();
};

// The range 4..8 is 4 s long, so eternal 13 folds to 13 - 2 * 4 = 5. With position 2 at eternal 10
// the offset is 8, and 17 becomes 9, then 5. A time exactly on a wrap gives the end, 8, and not
// the start, 4. Sample results are whole: 432000.6 folds to 240000.6 and rounds to 240001.
TEST_F(TransformerTest, cycleFoldsEternalTimeIntoTheRange) {
    struct Case {
        const char* name;
        double position;
        double eternalAtUpdate;
        const TTimeDomain* domain;
        double eternal;
        double expected;
    } cases[] = {
        {"inside the range", 0, 0, &gSecondsDomain, 5.0, 5.0},
        {"before the range", 0, 0, &gSecondsDomain, 2.0, 2.0},
        {"one second past the end", 0, 0, &gSecondsDomain, 9.0, 5.0},
        {"on the end: the cycle end", 0, 0, &gSecondsDomain, 8.0, 8.0},
        {"on a later wrap: the cycle end", 0, 0, &gSecondsDomain, 12.0, 8.0},
        {"two passes on", 0, 0, &gSecondsDomain, 13.0, 5.0},
        {"offset from the update", 2, 10, &gSecondsDomain, 17.0, 5.0},
        {"samples", 0, 0, &kSamples, 9.0 * kTransformerRate, 5.0 * kTransformerRate},
        {"samples round to whole ones", 0, 0, &kSamples, 9.0 * kTransformerRate + 0.6,
         5.0 * kTransformerRate + 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cycle = makeCycle(4.0, 8.0, c.position, c.eternalAtUpdate);
        EXPECT_EQ(cycle->getMode(), TCycleTransformer::kCycle);
        EXPECT_DOUBLE_EQ(cycle->toProject(c.eternal, *c.domain), c.expected);
        global->setTransformer(cycle);
        EXPECT_DOUBLE_EQ(global->toProject(c.eternal, *c.domain), c.expected);
        EXPECT_EQ(global->getCycleTransformer(), cycle.get());
    }
}

// A piece lists start, end, offset, cycle end and flags, where offset is eternal minus project
// time. Eternal 7..13 becomes 7..8 (offset 0), 4..8 for eternal 8..12 (offset 4) and 4..5 for
// eternal 12..13 (offset 8): 1 + 4 + 1 = 6 s, the length of the span.
TEST_F(TransformerTest, cycleSplitsASpanIntoPassesWithTheirOffsets) {
    struct Case {
        const char* name;
        const TTimeDomain* domain;
        double scale;
        double start, end;
        std::vector<TTimePiece> expected;
    } cases[] = {
        {"two wraps",
         &gSecondsDomain,
         1.0,
         7.0,
         13.0,
         {{7, 8, 0, 8, kEnds}, {4, 8, 4, 8, kStarts | kEnds}, {4, 5, 8, 8, kStarts}}},
        {"two wraps in samples",
         &kSamples,
         kTransformerRate,
         7.0,
         13.0,
         {{7, 8, 0, 8, kEnds}, {4, 8, 4, 8, kStarts | kEnds}, {4, 5, 8, 8, kStarts}}},
        {"a span starting past the end folds its start", &gSecondsDomain, 1.0, 9.0, 10.0, {{5, 6, 4, 8, 0}}},
        {"a span ending on the end", &gSecondsDomain, 1.0, 7.0, 8.0, {{7, 8, 0, 8, kEnds}}},
        {"inside the range", &gSecondsDomain, 1.0, 5.0, 6.0, {{5, 6, 0, 8, 0}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every time field is scaled, the offset and cycle end too, since pieces come back in the
        // domain of the split. The flags have no unit.
        for (TTimePiece& piece : c.expected) {
            piece.start *= c.scale;
            piece.end *= c.scale;
            piece.offset *= c.scale;
            piece.cycleEnd *= c.scale;
        }
        global->setTransformer(makeCycle(4.0, 8.0, 0.0, 0.0));
        TTimePieceList list;
        ASSERT_TRUE(global->split(c.start * c.scale, c.end * c.scale, *c.domain, list));
        expectPieces(list, c.expected);
        // No piece starts at -1, so the answer rests on the flag: the piece 5..6 without kStarts
        // is no jump even though its start differs from the position passed in.
        EXPECT_TRUE(list.at(list.getCount() - 1).isJumpFrom(-1.0) ==
                    ((c.expected.back().flags & kStarts) != 0));
    }
}

// With left 10 and right 6 the project time leaps from 6 to 10, once. Eternal 5..7 plays 5..6 and
// then 10..11, whose offset is 6 - 10 = -4, so 6.5 maps to 10.5. The cycle end is set only on the
// piece that reaches the jump.
TEST_F(TransformerTest, skipJumpsFromTheRightLocatorToTheLeftOne) {
    struct Case {
        const char* name;
        double position;
        double start, end;
        std::vector<TTimePiece> expected;
        double eternal, project;
    } cases[] = {
        {"started before the gap", 5.0, 5.0, 7.0, {{5, 6, 0, 6, kEnds}, {10, 11, -4, 0, kStarts}}, 6.5, 10.5},
        {"within the span before the gap", 5.0, 5.0, 5.5, {{5, 5.5, 0, 0, 0}}, 5.5, 5.5},
        {"past the gap already jumped", 5.0, 7.0, 8.0, {{11, 12, -4, 0, 0}}, 7.0, 11.0},
        {"started after the gap: no jump", 7.0, 7.0, 8.0, {{7, 8, 0, 0, 0}}, 7.5, 7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Position and eternal are equal, so the offset is 0 and the gap begins at 6 in both
        // times.
        auto skip = makeCycle(10.0, 6.0, c.position, c.position);
        EXPECT_EQ(skip->getMode(), TCycleTransformer::kSkip);
        global->setTransformer(skip);
        TTimePieceList list;
        ASSERT_TRUE(global->split(c.start, c.end, gSecondsDomain, list));
        expectPieces(list, c.expected);
        EXPECT_DOUBLE_EQ(global->toProject(c.eternal, gSecondsDomain), c.project);
    }
}

// A range needs 0.05 s between its locators and a position before the right one to cycle. Reversed
// locators give a skip even from position 12, past both of them.
TEST_F(TransformerTest, foldsOnlyWhileTheRangeIsInForce) {
    struct Case {
        const char* name;
        TCycleTransformer::Input input;
        int32 expectedMode;
    } cases[] = {
        {"cycle", cycleInput(4, 8, 0, 0), TCycleTransformer::kCycle},
        {"cycle switched off", cycleInput(4, 8, 0, 0, false), TCycleTransformer::kNoFolding},
        {"locators 0.04 s apart", cycleInput(0, 0.04, 0, 0), TCycleTransformer::kNoFolding},
        {"locators 0.05 s apart", cycleInput(0, 0.05, 0, 0), TCycleTransformer::kCycle},
        {"position on the right locator", cycleInput(4, 8, 8, 8), TCycleTransformer::kNoFolding},
        {"position past the right locator", cycleInput(4, 8, 9, 9), TCycleTransformer::kNoFolding},
        {"right before left skips", cycleInput(10, 6, 12, 12), TCycleTransformer::kSkip},
        {"transport mode 1", cycleInput(4, 8, 0, 0, true, ITransport::Offline),
         TCycleTransformer::kNoFolding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cycle = SharedPtr<TCycleTransformer>::adopt(new TCycleTransformer);
        cycle->updateFrom(c.input, false);
        EXPECT_EQ(cycle->getMode(), c.expectedMode);
        EXPECT_EQ(cycle->isFolding(), c.expectedMode != TCycleTransformer::kNoFolding);
        if (c.expectedMode == TCycleTransformer::kNoFolding) {
            // No folding: the offset of the update alone.
            const double offset = c.input.eternal - c.input.position;
            // Eternal equals position in each case that does not fold, so offset is 0 and 20..30
            // comes back whole, with no cycle end.
            EXPECT_DOUBLE_EQ(cycle->toProject(20.0, gSecondsDomain), 20.0 - offset);
            TTimePieceList list;
            ASSERT_TRUE(cycle->split(20.0, 30.0, gSecondsDomain, list));
            expectPieces(list, {{20 - offset, 30 - offset, offset, 0, 0}});
        }
    }
}

bool preloadOfOneSecond(double& seconds) {
    seconds = 1.0;
    return true;
}

// Installing the transformer (flag set) while a machine drives the transport and a disk
// recorder is active folds only when the cycle end lies beyond the recorder's preload.
TEST_F(TransformerTest, anActiveRecorderNeedsTheCycleEndBeyondItsPreloadUnderMachineSync) {
    // With the cycle end at 8 and a preload of 1 s, position 7 reaches exactly 8 and still folds,
    // while 7.5 reaches 8.5 and does not. The last three rows keep 7.5 and lift one condition
    // each, which shows that all of them must hold to stop the fold.
    struct Case {
        const char* name;
        bool recorder;
        bool installing;
        int32 transportMode;
        double position;
        int32 expectedMode;
    } cases[] = {
        {"end beyond the preload", true, true, ITransport::External, 6.0, TCycleTransformer::kCycle},
        {"end on the preload", true, true, ITransport::External, 7.0, TCycleTransformer::kCycle},
        {"end within the preload", true, true, ITransport::External, 7.5, TCycleTransformer::kNoFolding},
        {"no recorder", false, true, ITransport::External, 7.5, TCycleTransformer::kCycle},
        {"not installing", true, false, ITransport::External, 7.5, TCycleTransformer::kCycle},
        {"no machine", true, true, ITransport::Realtime, 7.5, TCycleTransformer::kCycle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecorderPreload::setReader(c.recorder ? &preloadOfOneSecond : nullptr);
        auto cycle = SharedPtr<TCycleTransformer>::adopt(new TCycleTransformer);
        cycle->updateFrom(cycleInput(4, 8, c.position, c.position, true, c.transportMode), c.installing);
        EXPECT_EQ(cycle->getMode(), c.expectedMode);
    }
    // The reader is static and the fixture's reset leaves it alone, so it must be cleared here or
    // it would stay set for later tests.
    TRecorderPreload::setReader(nullptr);
}

// The steps build on each other: one transformer keeps its state from row to row, so reordering
// them changes the expected results. A range moved while nothing folds does not count as a change.
TEST_F(TransformerTest, changeCounterRisesWhenTheFoldChanges) {
    auto cycle = SharedPtr<TCycleTransformer>::adopt(new TCycleTransformer);
    global->setTransformer(cycle);
    // A start value that differs from the counter, so the first look reports a change. hasChanged
    // then stores the current count in seen, which is why a second look is quiet.
    int32 seen = -5;
    EXPECT_TRUE(global->hasChanged(seen));
    EXPECT_EQ(seen, global->getChangeCount());
    struct Step {
        const char* name;
        TCycleTransformer::Input input;
        bool changes;
    } steps[] = {
        {"folding starts", cycleInput(4, 8, 0, 0), true},
        {"same range again, other position", cycleInput(4, 8, 1, 1), false},
        {"new range while folding", cycleInput(4, 9, 1, 1), true},
        {"folding stops", cycleInput(4, 9, 1, 1, false), true},
        {"new range while not folding", cycleInput(2, 3, 1, 1, false), false},
        {"skip begins", cycleInput(9, 4, 1, 1), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        cycle->updateFrom(step.input, false);
        EXPECT_EQ(global->hasChanged(seen), step.changes);
        EXPECT_FALSE(global->hasChanged(seen)) << "a second look sees no change";
    }
}

// The shortest span depends on the domain. Half a sample is 0.5 / 48000 = 1.04e-5 s, longer than
// the 5.5e-6 s accepted in seconds, yet it is refused because samples need a whole one. A refused
// span leaves the list empty.
TEST_F(TransformerTest, refusesSpansTooShortToPlay) {
    struct Case {
        const char* name;
        const TTimeDomain* domain;
        double start, end;
        bool accepted;
    } cases[] = {
        {"5e-6 s", &gSecondsDomain, 1.0, 1.0 + 5.5e-6, true},
        {"4e-6 s", &gSecondsDomain, 1.0, 1.0 + 4e-6, false},
        {"empty", &gSecondsDomain, 1.0, 1.0, false},
        {"reversed", &gSecondsDomain, 2.0, 1.0, false},
        {"not a number", &gSecondsDomain, std::numeric_limits<double>::quiet_NaN(), 1.0, false},
        {"one sample", &kSamples, 100.0, 101.0, true},
        {"half a sample", &kSamples, 100.0, 100.5, false},
    };
    // The pass without a cycle must come first, because the transformer set in the second one
    // stays installed until TearDown.
    for (bool withCycle : {false, true}) {
        if (withCycle) global->setTransformer(makeCycle(4.0, 8.0, 0.0, 0.0));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TTimePieceList list;
            EXPECT_EQ(global->split(c.start, c.end, *c.domain, list), c.accepted);
            EXPECT_EQ(list.getCount(), c.accepted ? 1 : 0);
        }
    }
}

// The plain offset is subtracted: 10 - 3 = 7. getTimeOffset still answers 0, so it does not report
// this offset; getOffset does.
TEST_F(TransformerTest, withoutInnerTransformerUsesThePlainOffset) {
    global->setOffset(3.0);
    EXPECT_DOUBLE_EQ(global->toProject(10.0, gSecondsDomain), 7.0);
    EXPECT_DOUBLE_EQ(global->toProject(10.0 * kTransformerRate, kSamples), 7.0 * kTransformerRate);
    TTimePieceList list;
    ASSERT_TRUE(global->split(10.0, 11.0, gSecondsDomain, list));
    expectPieces(list, {{7, 8, 3, 0, 0}});
    EXPECT_EQ(global->getChangeCount(), -1);
    EXPECT_EQ(global->getTimeOffset(gSecondsDomain), 0.0);
    EXPECT_EQ(global->getEndLimit(gSecondsDomain), -1.0);
    EXPECT_FALSE(global->isBusy());
    EXPECT_EQ(global->getCycleTransformer(), nullptr);
    global->notifyJump();
    global->notifyStep();
    global->update(false); // no transport: nothing to take the offset from
    EXPECT_DOUBLE_EQ(global->getOffset(), 3.0);

    // A null transformer makes the default current.
    auto fallback = makeCycle(4.0, 8.0, 0.0, 0.0);
    // Setting a default installs nothing by itself. It takes over at the next
    // setTransformer(nullptr).
    global->setDefaultTransformer(fallback);
    EXPECT_EQ(global->getTransformer(), nullptr) << "the current one stays";
    global->setTransformer(nullptr);
    EXPECT_EQ(global->getCycleTransformer(), fallback.get());
    EXPECT_EQ(global->getEndLimit(gSecondsDomain), -1.0);
    EXPECT_EQ(global->getTimeOffset(gSecondsDomain), 0.0);
}

TEST_F(TransformerTest, externalModeBypassesTheCycle) {
    // Differs from the cycle's own offset of 0, so the result tells which path ran: eternal 9
    // gives 9 - 1 = 8 by the bypass and 5 by the fold.
    global->setOffset(1.0);
    global->setTransformer(makeCycle(4.0, 8.0, 0.0, 0.0));
    {
        // The transport is not handed to the transformer; its existence and mode are enough. Back
        // in Realtime the same inner transformer folds again without being reinstalled.
        TGTransport transport;
        transport.setMode(ITransport::External);
        EXPECT_DOUBLE_EQ(global->toProject(9.0, gSecondsDomain), 8.0);
        TTimePieceList list;
        ASSERT_TRUE(global->split(7.0, 13.0, gSecondsDomain, list));
        expectPieces(list, {{6, 12, 1, 0, 0}});
        transport.setMode(ITransport::Realtime);
        EXPECT_DOUBLE_EQ(global->toProject(9.0, gSecondsDomain), 5.0);
    }
}

TEST_F(TransformerTest, splitAllocatesNothingWithinTheReserve) {
    // A half-second cycle in samples, split block by block across many wraps.
    global->setTransformer(makeCycle(1.0, 1.5, 0.0, 0.0));
    TTimePieceList list;
    // The reserve has to be made before the counter starts, and removeAll must keep it, or each
    // block would allocate.
    list.resize(8);
    double project = 0.0;
    int32 wraps = 0;
    AllocationCount count;
    for (int32 block = 0; block < 4000; block++) {
        list.removeAll();
        const double start = block * 64.0;
        ASSERT_TRUE(global->split(start, start + 64.0, kSamples, list));
        double length = 0.0;
        for (int32 i = 0; i < list.getCount(); i++) {
            const TTimePiece& piece = list.at(i);
            length += piece.end - piece.start;
            // The range is samples 48000..72000. Its end falls on a block edge (72000 / 64 = 1125)
            // and a pass takes 375 blocks, so project must carry the last end into the next block
            // for a wrap to be noticed.
            if (piece.isJumpFrom(project)) wraps++;
            project = piece.end;
        }
        // The pieces must add up to the block, with no sample lost or played twice at a wrap.
        ASSERT_DOUBLE_EQ(length, 64.0);
    }
    EXPECT_EQ(count.made(), 0);
    EXPECT_GT(wraps, 0);
}

TEST_F(TransformerTest, replacedInnerTransformerLivesUntilReadersLeave) {
    auto first = makeCycle(4.0, 8.0, 0.0, 0.0);
    auto second = makeCycle(2.0, 3.0, 0.0, 0.0);
    global->setTransformer(first);
    // Covers the local pointer and whatever the transformer holds, so the test compares with this
    // number instead of assuming a count.
    const int32 held = first->getRefCount();
    {
        FReadSection section;
        EXPECT_DOUBLE_EQ(global->toProject(9.0, gSecondsDomain), 5.0);
        global->setTransformer(second);
        // The open read section keeps the old transformer's reference alive, although new lookups
        // already find the second one.
        FReclaimer::collect();
        EXPECT_EQ(first->getRefCount(), held) << "released under a reader";
        EXPECT_EQ(global->getCycleTransformer(), second.get());
    }
    // Runs after the section has closed; only then can the retired reference be dropped, which
    // leaves one fewer than before.
    EXPECT_TRUE(FReclaimer::synchronize());
    EXPECT_EQ(first->getRefCount(), held - 1);
}

// Readers on other threads convert and split while the main thread refolds and swaps the
// inner transformer; run under ThreadSanitizer and AddressSanitizer.
TEST_F(TransformerTest, readersRunWhileWritersReplaceTheFold) {
    auto a = makeCycle(4.0, 8.0, 0.0, 0.0);
    auto b = makeCycle(1.0, 2.0, 0.0, 0.0);
    global->setTransformer(a);
    std::atomic<bool> done{false};
    std::atomic<int32> faults{0};
    std::vector<std::thread> readers;
    for (int32 r = 0; r < 3; r++)
        readers.emplace_back([&] {
            TTimePieceList list;
            list.resize(16);
            for (double e = 0.0; !done.load(std::memory_order_relaxed); e += 0.37) {
                const double x = global->toProject(e, gSecondsDomain);
                // The offsets are 0 and left (1..3) always lies before right (4..8), so folding
                // only moves time back and x stays within 0..e. A skip would move it ahead and
                // break this check. Faults are counted here and checked by the main thread after
                // the join.
                if (!std::isfinite(x) || x < 0.0 || x > e + 1e-9) faults++;
                list.removeAll();
                if (!global->split(e, e + 0.5, gSecondsDomain, list)) faults++;
                if (e > 1e4) e = 0.0;
            }
        });
    // Updates alternate between both transformers, so they refold the installed one in place as
    // well as the idle one. Every seventh update switches the cycle off, and every tenth step
    // swaps which one is installed.
    for (int32 i = 0; i < 3000; i++) {
        TCycleTransformer* target = (i % 2) ? a.get() : b.get();
        target->updateFrom(cycleInput(1.0 + i % 3, 4.0 + i % 5, 0.0, 0.0, i % 7 != 0), false);
        if (i % 10 == 0) global->setTransformer((i / 10) % 2 ? a.get() : b.get());
    }
    // Must come before the joins, since the readers loop until they see it. Joining before the
    // test returns also keeps a, b and the counters alive for them.
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(faults.load(), 0);
}

} // namespace
