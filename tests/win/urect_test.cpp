#include "sequencer/win/urect.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<int32> int32sOf(const FMemoryStream& stream) {
    std::vector<int32> values(static_cast<size_t>(stream.getSize() / 4));
    std::memcpy(values.data(), stream.getData(), values.size() * 4);
    return values;
}

} // namespace

TEST(URect, isCreatedByNameWithZeroEdges) {
    FUnknown* made = ClassFactory::instance()->createInstance("URect");
    auto* rect = static_cast<URect*>(castToCmObject(made));
    ASSERT_NE(rect, nullptr);
    EXPECT_TRUE(rect->isTypeOf("CmObject"));
    EXPECT_TRUE(rect->isA("URect"));
    EXPECT_EQ(rect->rect, FRect(0, 0, 0, 0));
    rect->release();
}

TEST(URect, binaryFormIsTopLeftBottomRight) {
    FMemoryStream stream;
    URect rect(FRect(1, 2, 3, 4));
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(rect.save(writer));
    }
    EXPECT_EQ(int32sOf(stream), (std::vector<int32>{2, 1, 4, 3}));

    stream.rewind();
    URect back;
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(back.load(reader));
    EXPECT_EQ(back.rect, FRect(1, 2, 3, 4));
}

TEST(URect, truncatedBinaryFormFailsTheLoad) {
    int32 values[2] = {7, 8};
    FMemoryStream stream(values, sizeof(values));
    URect rect(FRect(10, 20, 30, 40));
    CmBinaryArchive reader(&stream, false);
    EXPECT_FALSE(rect.load(reader));
    EXPECT_EQ(rect.rect.top, 7);
    EXPECT_EQ(rect.rect.left, 8);
}

TEST(URect, attributesRoundTripAndMissingOnesLeaveEdges) {
    URect rect(FRect(-5, 6, 700, 80000));
    FAttributes attributes;
    ASSERT_TRUE(rect.storeAttributes(attributes));
    int32 value = 0;
    ASSERT_TRUE(attributes.getInt("L", value));
    EXPECT_EQ(value, -5);
    ASSERT_TRUE(attributes.getInt("B", value));
    EXPECT_EQ(value, 80000);

    URect back;
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_EQ(back.rect, rect.rect);

    FAttributes onlyLeft;
    onlyLeft.setInt("L", 5);
    ASSERT_TRUE(back.restoreAttributes(onlyLeft));
    EXPECT_EQ(back.rect, FRect(5, 6, 700, 80000));
}

TEST(URect, cloneCopiesEdges) {
    URect rect(FRect(1, 2, 3, 4));
    auto* copy = static_cast<URect*>(rect.clone());
    EXPECT_EQ(copy->rect, rect.rect);
    EXPECT_NE(copy, &rect);
    copy->release();
}
