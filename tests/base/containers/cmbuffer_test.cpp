/*
 * Checks a byte buffer and a rational number class through their results, their binary form and
 * their reference counts. The buffer tests write to a memory stream, rewind it and read back, so
 * each rewind has to come between the two. The rational tests run tables of cases, and heap
 * results are released once checked.
 */
#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/cmrational.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

struct Fraction {
    int64 n;
    int64 d;
};

// Takes over the caller's reference to the result and releases it, so r must not be used after the
// call.
void expectFraction(CmRational* r, Fraction f) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getNumerator(), f.n);
    EXPECT_EQ(r->getDenominator(), f.d);
    r->release();
}

} // namespace

TEST(CmBuffer, binaryFormRoundTripsSizeAndFill) {
    CmBuffer buffer(4096, 0xAB);
    buffer.setFillSize(10);
    FMemoryStream stream;
    ASSERT_TRUE(writeBuffer(stream, buffer));
    // The form holds two 32-bit numbers, size and fill, then the whole capacity and not just the
    // 10 filled bytes: 8 + 4096 = 4104.
    EXPECT_EQ(stream.getSize(), 8 + 4096);
    stream.rewind();
    CmBuffer loaded;
    ASSERT_TRUE(readBuffer(stream, loaded));
    EXPECT_EQ(loaded.getSize(), 4096u);
    EXPECT_EQ(loaded.getFillSize(), 10u);
    EXPECT_TRUE(loaded.isEqual(&buffer));
}

TEST(CmBuffer, refusesCraftedSizesAndKeepsItsBytes) {
    struct Case {
        uint32 size;
        uint32 fill;
        uint32 bytesPresent;
        const char* what;
    };
    for (Case c : {Case{16, 17, 16, "fill above size"}, Case{0xFFFFFFF0, 0, 16, "size beyond the data"},
                   Case{64, 10, 20, "truncated bytes"}}) {
        FMemoryStream stream;
        stream.writeUInt32(c.size);
        stream.writeUInt32(c.fill);
        std::unique_ptr<uint8[]> bytes(new uint8[c.bytesPresent]());
        stream.writeRaw(bytes.get(), c.bytesPresent);
        stream.rewind();
        // The target starts with known contents, so a refused read that had already resized or
        // overwritten it would show in the checks below.
        CmBuffer buffer(8, 0x11);
        buffer.setFillSize(3);
        EXPECT_FALSE(readBuffer(stream, buffer)) << c.what;
        EXPECT_EQ(buffer.getSize(), 8u) << c.what;
        EXPECT_EQ(buffer.getFillSize(), 3u) << c.what;
        EXPECT_EQ(buffer[0], 0x11) << c.what;
    }
}

TEST(CmBuffer, equalityNeedsSameSizeAndBytes) {
    CmBuffer a(16, 1);
    CmBuffer b(16, 1);
    CmBuffer longer(32, 1);
    CmRational other;
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&longer));
    EXPECT_FALSE(a.isEqual(&other));
    CmObject* copy = a.clone();
    EXPECT_NE(copy, &a);
    EXPECT_TRUE(copy->isEqual(&a));
    EXPECT_FALSE(copy->isTypeOf("Buffer"));
    copy->release();
}

TEST(CmRational, arithmeticReduces) {
    struct Case {
        Fraction a;
        char op;
        Fraction b;
        Fraction expected;
    };
    // Results come back reduced, but the sign stays where it arose: 4/1 * 1/-6 gives 4/-6, which
    // becomes 2/-3 and not -2/3.
    for (Case c : {Case{{1, 2}, '+', {1, 3}, {5, 6}}, Case{{1, 2}, '+', {1, 2}, {1, 1}},
                   Case{{1, 2}, '-', {1, 2}, {0, 1}}, Case{{2, 3}, '*', {3, 4}, {1, 2}},
                   Case{{1, 2}, '/', {1, 4}, {2, 1}}, Case{{4, 1}, '*', {1, -6}, {2, -3}}}) {
        CmRational a(c.a.n, c.a.d);
        CmRational b(c.b.n, c.b.d);
        CmRational* r = c.op == '+'   ? a.add(b)
                        : c.op == '-' ? a.subtract(b)
                        : c.op == '*' ? a.multiply(b)
                                      : a.divide(b);
        SCOPED_TRACE(c.op);
        expectFraction(r, c.expected);
    }
}

TEST(CmRational, compareByValueButEqualByFields) {
    CmRational half(1, 2);
    CmRational twoQuarters(2, 4);
    CmRational third(1, 3);
    EXPECT_EQ(half.compare(&twoQuarters), 0);
    // compare works on the value, so 1/2 and 2/4 tie, while isEqual looks at numerator and
    // denominator and tells them apart.
    EXPECT_FALSE(half.isEqual(&twoQuarters));
    EXPECT_EQ(third.compare(&half), -1);
}

TEST(CmRational, expandDenominatorEndsForEveryInput) {
    struct Case {
        Fraction start;
        int64 minimum;
        bool reached;
        Fraction expected;
    };
    // The denominator grows by doubling: 3, 6, 12 passes the minimum 8, so 1/3 becomes 4/12. Zero
    // and negative denominators can never get there, and LLONG_MAX is out of reach of 3. With
    // numerator LLONG_MAX / 2 the first doubling fits and the second would overflow, so the call
    // must leave the fraction as it was.
    for (Case c :
         {Case{{1, 3}, 8, true, {4, 12}}, Case{{3, 10}, 8, true, {3, 10}}, Case{{1, 0}, 8, false, {1, 0}},
          Case{{1, -3}, 8, false, {1, -3}}, Case{{1, 3}, LLONG_MAX, false, {1, 3}},
          Case{{LLONG_MAX / 2, 3}, 8, false, {LLONG_MAX / 2, 3}}}) {
        CmRational r(c.start.n, c.start.d);
        EXPECT_EQ(r.expandDenominator(c.minimum), c.reached);
        EXPECT_EQ(r.getNumerator(), c.expected.n);
        EXPECT_EQ(r.getDenominator(), c.expected.d);
    }
}

TEST(CmRational, isCreatedByIdThroughItsInterface) {
    FUnknown* made = ClassFactory::instance()->createInstance(IRational::iid);
    ASSERT_NE(made, nullptr);
    auto* rational = static_cast<IRational*>(made);
    rational->set(3, 4);
    EXPECT_EQ(rational->getNumerator(), 3);
    EXPECT_EQ(rational->getDenominator(), 4);
    // The factory's reference belongs to the test, and rational is the same object, so one release
    // covers both pointers.
    made->release();
}
