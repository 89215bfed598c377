/*
 * Checks the sorted list of disjoint ranges, the single range and the numeric helpers, mostly by
 * running tables of cases through one operation. A list is filled from plain number pairs, changed
 * in place or queried, then read back as pairs and compared. Those comparisons are exact, since an
 * expected end is a number that went in, either as a range end or as a limit of the call. Objects
 * made by cloning are held by reference count, so the test that clones one also releases it.
 */
#include "sequencer/model/edit/context/mnumerichelpers.h"
#include "sequencer/model/edit/context/mrange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using RangeSpans = std::vector<std::pair<double, double>>;

// Reads by index up to the count, so the order of the list is compared too. A refused index is
// reported with EXPECT because gtest's ASSERT macros need a function that returns void.
RangeSpans rangeSpansOf(const MRanges& ranges) {
    RangeSpans out;
    for (int32 i = 0; i < ranges.count(); i++) {
        double s = 0, e = 0;
        EXPECT_TRUE(ranges.getRangeAt(i, s, e));
        out.emplace_back(s, e);
    }
    return out;
}

// Fills the list through addRange itself with tolerance 0, so spans that touch or overlap would
// arrive merged. Tables that want separate ranges must leave gaps between them.
MRanges rangesFromSpans(const RangeSpans& spans) {
    MRanges ranges;
    for (const auto& [s, e] : spans) ranges.addRange(s, e, 0.0);
    return ranges;
}

struct RangeAddCase {
    const char* name;
    // The adds run in this order, each with its own tolerance, so a later add can join ranges that
    // an earlier one left apart.
    std::vector<std::pair<std::pair<double, double>, double>> adds; // (span, tolerance)
    RangeSpans expected;
};

TEST(MRangesAdd, mergesSortsAndKeepsApartByTheTolerance) {
    const RangeAddCase cases[] = {
        {"apart then bridged", {{{0, 1}, 0}, {{2, 3}, 0}}, {{0, 1}, {2, 3}}},
        {"a bridge merges all three", {{{0, 1}, 0}, {{2, 3}, 0}, {{1, 2}, 0}}, {{0, 3}}},
        {"within the tolerance", {{{0, 1}, 0.1}, {{1.05, 2}, 0.1}}, {{0, 2}}},
        {"beyond a small tolerance", {{{0, 1}, 0.01}, {{1.05, 2}, 0.01}}, {{0, 1}, {1.05, 2}}},
        {"before all goes first", {{{5, 6}, 0}, {{8, 9}, 0}, {{1, 2}, 0.5}}, {{1, 2}, {5, 6}, {8, 9}}},
        {"after all goes last", {{{1, 2}, 0}, {{5, 6}, 0}, {{8, 9}, 0.5}}, {{1, 2}, {5, 6}, {8, 9}}},
        {"between two is inserted", {{{1, 2}, 0}, {{8, 9}, 0}, {{4, 5}, 0}}, {{1, 2}, {4, 5}, {8, 9}}},
        {"covering several leaves one", {{{1, 2}, 0}, {{3, 4}, 0}, {{5, 6}, 0}, {{0, 10}, 0}}, {{0, 10}}},
        {"covering some, reaching into the next",
         {{{1, 2}, 0}, {{3, 4}, 0}, {{5, 6}, 0}, {{8, 9}, 0}, {{0, 5.5}, 0}},
         {{0, 6}, {8, 9}}},
        {"inside one changes nothing", {{{0, 10}, 0}, {{2, 3}, 0}}, {{0, 10}}},
        {"touching joins at tolerance 0", {{{0, 1}, 0}, {{1, 2}, 0}}, {{0, 2}}},
        {"a point span is kept", {{{0, 1}, 0}, {{3, 3}, 0}}, {{0, 1}, {3, 3}}},
        {"growing close to the next takes it in", {{{0, 5}, 0}, {{5.05, 6}, 0}, {{1, 2}, 0.1}}, {{0, 6}}},
        // A reversed span, one that is not a number and a negative tolerance would break the
        // order the searches need.
        {"reversed is refused", {{{1, 2}, 0}, {{4, 3.5}, 0.1}}, {{1, 2}}},
        {"not a number is refused",
         {{{1, 2}, 0}, {{std::nan(""), 9}, 0.1}, {{0, std::nan("")}, 0}},
         {{1, 2}}},
        {"a negative tolerance counts as 0", {{{0, 2}, 0}, {{1, 3}, -5}}, {{0, 3}}},
    };
    for (const RangeAddCase& c : cases) {
        MRanges ranges;
        // The tolerance is the widest gap that still joins: 1..1.05 is a gap of 0.05, closed at
        // 0.1 but kept at 0.01. It applies to the merged range as well as to the new span: adding
        // 1..2 inside 0..5 with 0.1 also takes in 5.05..6.
        for (const auto& [span, tolerance] : c.adds) ranges.addRange(span.first, span.second, tolerance);
        EXPECT_EQ(rangeSpansOf(ranges), c.expected) << c.name;
    }
}

TEST(MRangesQueries, containsBoundsOverlapsAndAccess) {
    struct RangeContainsCase {
        RangeSpans list;
        double a, b, tolerance;
        bool expected;
    };
    // The span must fit within one range, so 0.5..2.5 fails over the gap between 1 and 2. The
    // tolerance lets each end stick out: 0.1..0.9 fits 0.2..0.8 at 0.1. An empty list contains
    // nothing, not even 0..0.
    const RangeContainsCase cases[] = {
        {{{0.2, 0.8}}, 0.1, 0.9, 0.1, true},
        {{{0.2, 0.8}}, 0.1, 0.9, 0.0, false},
        {{{0.2, 0.8}}, 0.2, 0.8, 0.0, true},
        {{{0.2, 0.8}}, 0.1, 0.8, -0.5, false},
        {{{0, 1}, {2, 3}}, 0.5, 2.5, 0, false},
        {{{0, 1}, {2, 3}}, 2.0, 3.0, 0, true},
        {{}, 0, 0, 0, false},
    };
    for (const RangeContainsCase& c : cases)
        EXPECT_EQ(rangesFromSpans(c.list).containsRange(c.a, c.b, c.tolerance), c.expected)
            << c.a << ".." << c.b << " tol " << c.tolerance;

    MRanges list = rangesFromSpans({{1, 2}, {4, 6}});
    double min = -1, max = -1;
    ASSERT_TRUE(list.getBounds(min, max));
    EXPECT_EQ(min, 1.0);
    EXPECT_EQ(max, 6.0);
    EXPECT_TRUE(list.overlapsRange(1.5, 1.6));
    EXPECT_FALSE(list.overlapsRange(2.0, 4.0)) << "touching does not count";
    double s = -1, e = -1;
    EXPECT_FALSE(list.firstOverlap(2.0, 4.0, s, e));
    // The overlap comes back cut to the query: 1.5..5 meets 1..2 first, which leaves 1.5..2.
    ASSERT_TRUE(list.firstOverlap(1.5, 5.0, s, e));
    EXPECT_EQ(s, 1.5);
    EXPECT_EQ(e, 2.0);
    EXPECT_FALSE(list.getRangeAt(-1, s, e));
    EXPECT_FALSE(list.getRangeAt(2, s, e));
    EXPECT_EQ(list.at(2), nullptr);
    // Stops the test here on null, since the next line dereferences the pointer.
    ASSERT_NE(list.at(1), nullptr);
    EXPECT_EQ(list.at(1)->end, 6.0);

    // Starts with an unrelated range so that anything left over in the output would show up in the
    // comparison.
    MRanges out = rangesFromSpans({{100, 200}});
    ASSERT_TRUE(list.intersectInto(1.5, 5.0, &out));
    EXPECT_EQ(rangeSpansOf(out), (RangeSpans{{1.5, 2}, {4, 5}}));
    EXPECT_FALSE(list.intersectInto(2.0, 4.0, &out));
    EXPECT_TRUE(out.isEmpty()) << "out is emptied first";
    // Source and destination are the same list here, so emptying the destination before the source
    // has been read would lose the ranges.
    ASSERT_TRUE(list.intersectInto(0, 5.0, &list)) << "into itself";
    EXPECT_EQ(rangeSpansOf(list), (RangeSpans{{1, 2}, {4, 5}}));

    // A clone owns copies of the ranges.
    MRanges original = rangesFromSpans({{0, 1}, {3, 4}});
    auto* copy = static_cast<MRanges*>(original.clone());
    // Bridges the gap in the original, which would turn a shared list into the single range 0..4;
    // the copy must still show two.
    original.addRange(1, 3, 0);
    EXPECT_EQ(rangeSpansOf(*copy), (RangeSpans{{0, 1}, {3, 4}}));
    EXPECT_TRUE(copy->isTypeOf("MRanges"));
    copy->release();
}

TEST(MRangesClip, removesWhatLiesOutsideAndCutsTheRest) {
    struct RangeClipCase {
        RangeSpans list;
        double a, b;
        RangeSpans expected;
    };
    // In the first row the limits 1..4 cut 0..2 to 1..2 and 3..6 to 3..4, and drop 7..8 entirely.
    const RangeClipCase cases[] = {
        {{{0, 2}, {3, 6}, {7, 8}}, 1, 4, {{1, 2}, {3, 4}}},
        {{{0, 2}, {3, 6}}, 10, 20, {}},
        {{{0, 2}, {3, 6}}, -10, 20, {{0, 2}, {3, 6}}},
        // Touching keeps an empty range at the edge.
        {{{0, 2}, {3, 6}}, 2, 3, {{2, 2}, {3, 3}}},
    };
    for (const RangeClipCase& c : cases) {
        MRanges ranges = rangesFromSpans(c.list);
        ranges.clip(c.a, c.b);
        EXPECT_EQ(rangeSpansOf(ranges), c.expected) << c.a << ".." << c.b;
    }
}

TEST(MRangesInvert, givesTheGapsInside) {
    struct RangeInvertCase {
        RangeSpans list;
        double a, b;
        RangeSpans expected;
    };
    const RangeInvertCase cases[] = {
        {{{2, 3}, {5, 6}}, 0, 10, {{0, 2}, {3, 5}, {6, 10}}},
        {{}, 0, 10, {{0, 10}}},
        {{{20, 30}}, 0, 10, {{0, 10}}},
        {{{2, 3}, {5, 6}, {8, 9}}, 2.5, 5.5, {{3, 5}}},
        {{{0, 3}, {5, 12}}, 1, 10, {{3, 5}}},
        // Ranges that reach past the ends leave no reversed gaps behind: a list that covers the
        // whole span has no gap in it.
        {{{0, 20}}, 5, 10, {}},
        {{{5, 12}}, 0, 10, {{0, 5}}},
    };
    for (const RangeInvertCase& c : cases) {
        MRanges ranges = rangesFromSpans(c.list);
        // The result is true even when no gap remains, as with 0..20 inverted within 5..10, so it
        // doesn't tell whether the list is empty.
        EXPECT_TRUE(ranges.invertWithin(c.a, c.b));
        EXPECT_EQ(rangeSpansOf(ranges), c.expected) << c.a << ".." << c.b;
    }
}

TEST(MRangeOperations, assignIncludeExtendMoveAndTests) {
    struct Case {
        const char* name;
        MRange range;
        void (MRange::*op)(double, double);
        double a, b;
        double start, end;
    };
    // A reversed pair collapses onto its first number: 4, 2 becomes 4..4. On an empty range
    // include and extend differ: include drops the old point, so 5..5 becomes 1..3, while extend
    // keeps it and gives 1..5.
    const Case cases[] = {
        {"assign", MRange(0, 0), &MRange::assign, 4, 2, 4, 4},
        {"assign in order", MRange(9, 9), &MRange::assign, 1, 2, 1, 2},
        {"include into empty", MRange(5, 5), &MRange::include, 1, 3, 1, 3},
        {"include reversed into empty", MRange(5, 5), &MRange::include, 3, 1, 3, 3},
        {"include grows", MRange(2, 4), &MRange::include, 1, 3, 1, 4},
        {"extend empty", MRange(5, 5), &MRange::extend, 1, 3, 1, 5},
    };
    // Takes each case by value because the operation changes its range and the table is const.
    for (Case c : cases) {
        (c.range.*c.op)(c.a, c.b);
        EXPECT_EQ(c.range.start, c.start) << c.name;
        EXPECT_EQ(c.range.end, c.end) << c.name;
    }
    MRange range(2, 5);
    range.moveTo(10);
    EXPECT_EQ(range.start, 10.0);
    EXPECT_EQ(range.end, 13.0);
    // Moving keeps the length, but a negative length counts as 0, so both ends land on 7.
    MRange reversed(2, 1);
    reversed.moveTo(7);
    EXPECT_EQ(reversed.start, 7.0);
    EXPECT_EQ(reversed.end, 7.0);

    EXPECT_TRUE(MRange(1, 2).overlaps(1.5, 3));
    EXPECT_FALSE(MRange(1, 2).overlaps(2, 3));
    // An empty range overlaps nothing, even in the middle of the query.
    EXPECT_FALSE(MRange(2, 2).overlaps(0, 5));
    EXPECT_TRUE(MRange(1, 2).contains(1.5));
    EXPECT_FALSE(MRange(1, 2).contains(1));
    EXPECT_FALSE(MRange(2, 1).contains(1.5));
    // The temporary is gone after this statement, so the copy has to stand on its own until it is
    // released.
    auto* copy = static_cast<MRange*>(MRange(3, 4).clone());
    EXPECT_EQ(copy->start, 3.0);
    EXPECT_EQ(copy->end, 4.0);
    EXPECT_STREQ(copy->getClassName(), "MRange");
    copy->release();
}

TEST(NumericHelpers, decibelsLinesNearestAndRounding) {
    // Gains of zero or below have no logarithm and give the fixed floor of -1000 instead.
    EXPECT_EQ(gainToDb(0.0), -1000.0);
    EXPECT_EQ(gainToDb(-1.0), -1000.0);
    EXPECT_NEAR(gainToDb(0.5), -6.0206, 1e-4);
    EXPECT_NEAR(dbToGain(-6.0), 0.50119, 1e-5);
    EXPECT_DOUBLE_EQ(dbToGain(20.0), 10.0);
    for (double dB : {-60.0, -6.0, 0.0, 3.5, 24.0}) EXPECT_NEAR(gainToDb(dbToGain(dB)), dB, 1e-12);

    double slope = 0, intercept = 0;
    // The slope is (7 - 3) / (3 - 1) = 2 and the intercept 3 - 2 * 1 = 1, so x = 10 gives 21.
    lineThroughPoints(1, 3, 3, 7, slope, intercept);
    EXPECT_DOUBLE_EQ(slope, 2.0);
    EXPECT_DOUBLE_EQ(intercept, 1.0);
    EXPECT_DOUBLE_EQ(valueOnLine(10, 1, 3, 3, 7), 21.0);

    EXPECT_EQ(nearerValue(1.0, 3.0, 2.0), 1.0) << "ties give a";
    EXPECT_EQ(nearerValue(1.0, 3.0, 2.5), 3.0);
    EXPECT_EQ(nearerInteger(int32(1), int32(3), int32(2)), 1);
    EXPECT_EQ(nearerInteger(int32(1), int32(3), int32(3)), 3);
    const int32 lowest = std::numeric_limits<int32>::min(), highest = std::numeric_limits<int32>::max();
    EXPECT_EQ(nearerInteger(lowest, highest, highest), highest) << "distances do not overflow";
    EXPECT_EQ(nearerInteger(int64(10), int64(-10), int64(-9)), int64(-10));
    // The distances are 2^63 and 2^63 - 1. The first doesn't fit in int64, yet the lower limit
    // must still win by one.
    EXPECT_EQ(nearerInteger(std::numeric_limits<int64>::max(), std::numeric_limits<int64>::min(), int64(-1)),
              std::numeric_limits<int64>::min());

    EXPECT_DOUBLE_EQ(logBase2(8.0), 3.0);
    EXPECT_FLOAT_EQ(logBase2(0.25f), -2.0f);

    struct RoundingCase {
        double x, expected;
    };
    // Halves go up, towards positive infinity: -2.5 gives -2, where std::round would give -3.
    for (const RoundingCase& r : {RoundingCase{2.5, 3}, {-2.5, -2}, {2.49, 2}, {-2.51, -3}, {0.0, 0}})
        EXPECT_EQ(roundToInteger(r.x), r.expected) << r.x;
    EXPECT_EQ(roundFloat(-2.5f), -2.0f);
    EXPECT_EQ(roundFloat(1.5f), 2.0f);
}

} // namespace
