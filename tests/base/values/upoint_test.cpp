/*
 * Checks the reference-counted point object: creation by class name, its two stored forms and
 * cloning. The binary form is two 32-bit integers and loads completely or not at all, while the
 * attribute form takes each coordinate separately and tolerates missing ones. Objects from the
 * factory or from clone belong to the test, which releases them.
 */
#include "sequencer/base/values/upoint.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(UPoint, isCreatedByNameAtTheOrigin) {
    FUnknown* made = ClassFactory::instance()->createInstance("UPoint");
    auto* point = static_cast<UPoint*>(castToCmObject(made));
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(point->isA("UPoint"));
    EXPECT_TRUE(point->isTypeOf("CmObject"));
    EXPECT_TRUE(point->isTypeOf("FObject"));
    // With false as second argument the base classes are not searched, so the same name that
    // matched above fails.
    EXPECT_FALSE(point->isTypeOf("CmObject", false));
    EXPECT_EQ(point->x, 0);
    EXPECT_EQ(point->y, 0);
    point->release();
}

TEST(UPoint, binaryFormIsXThenY) {
    FMemoryStream stream;
    UPoint point(-3, 70000);
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(point.save(writer));
    }
    // Two 4-byte integers and nothing else: a header or a tag would change the size.
    ASSERT_EQ(stream.getSize(), 8);
    int32 values[2];
    std::memcpy(values, stream.getData(), sizeof(values));
    EXPECT_EQ(values[0], -3);
    EXPECT_EQ(values[1], 70000);

    // Writing left the position at the end, so the reader needs the stream back at its start.
    stream.rewind();
    UPoint back;
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(back.load(reader));
    EXPECT_EQ(back.toPoint(), FPoint(-3, 70000));
}

TEST(UPoint, truncatedBinaryFormFailsAndKeepsThePoint) {
    struct Case {
        int32 bytes;
    };
    // Four bytes hold a complete x but no y, and seven lack the last byte of y. The point must
    // still be (5, 6), so x cannot be stored until y has been read.
    const Case cases[] = {{0}, {3}, {4}, {7}};
    int32 values[2] = {11, 12};
    for (const Case& c : cases) {
        FMemoryStream stream(values, c.bytes);
        UPoint point(5, 6);
        CmBinaryArchive reader(&stream, false);
        EXPECT_FALSE(point.load(reader)) << c.bytes;
        EXPECT_EQ(point.toPoint(), FPoint(5, 6)) << c.bytes;
    }
}

TEST(UPoint, attributesAreHAndVAndMissingOnesLeaveTheCoordinate) {
    UPoint point(3, -7);
    FAttributes attributes;
    ASSERT_TRUE(point.storeAttributes(attributes));
    EXPECT_EQ(attributes.getIntValue("H"), 3);
    EXPECT_EQ(attributes.getIntValue("V"), -7);

    struct Case {
        bool withH;
        bool withV;
        FPoint expected;
    };
    const Case cases[] = {
        {true, true, {3, -7}}, {true, false, {3, 2}}, {false, true, {1, -7}}, {false, false, {1, 2}}};
    for (const Case& c : cases) {
        FAttributes stored;
        if (c.withH) stored.setInt("H", 3);
        if (c.withV) stored.setInt("V", -7);
        UPoint back(1, 2);
        // Missing attributes are no failure: with H alone, (1, 2) becomes (3, 2) and the call
        // still returns true.
        EXPECT_TRUE(back.restoreAttributes(stored));
        EXPECT_EQ(back.toPoint(), c.expected);
    }
}

TEST(UPoint, cloneIsAnIndependentCopy) {
    UPoint point(8, 9);
    auto* copy = static_cast<UPoint*>(point.clone());
    ASSERT_NE(copy, &point);
    EXPECT_EQ(copy->toPoint(), FPoint(8, 9));
    copy->x = 1;
    EXPECT_EQ(point.x, 8);
    // The clone starts with a single reference of its own, which the release below gives up.
    EXPECT_EQ(copy->getRefCount(), 1);
    copy->release();
}
