/*
 * Checks who owns what a tagged value points to. A value built from a pointer borrows it, while
 * copying or assigning makes an owner: texts are duplicated and objects gain a reference.
 * Clearing, overwriting or destroying an owner gives its share back, which the tests follow
 * through text addresses and reference counts.
 */
#include "sequencer/base/values/ftaggedvalue.h"

#include "sequencer/base/objects/fobject.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FTaggedValue, copiesOfTextsOwnTheirOwnCopy) {
    char8 source[] = "take";
    FTaggedValue borrowed(static_cast<const char8*>(source));
    EXPECT_FALSE(borrowed.isOwned());
    FTaggedValue copy(borrowed);
    EXPECT_TRUE(copy.isOwned());
    EXPECT_EQ(copy.getKind(), FTaggedValue::kString8);
    EXPECT_NE(copy.value.string8, source);
    // Changing the source afterwards shows that the copy has its own characters.
    source[0] = 'm';
    EXPECT_STREQ(copy.value.string8, "take");
    // A copy of an owned text is independent of it.
    FTaggedValue second(copy);
    copy.clear();
    EXPECT_EQ(copy.type, FTaggedValue::kEmpty);
    EXPECT_STREQ(second.value.string8, "take");

    const char16 wide[] = u"wide text";
    FTaggedValue wideCopy = FTaggedValue(wide);
    FTaggedValue owned(wideCopy);
    EXPECT_TRUE(owned.isOwned());
    EXPECT_NE(owned.value.string16, wide);
    // The size includes the terminating zero, so the copy has to carry that too.
    EXPECT_EQ(memcmp(owned.value.string16, wide, sizeof wide), 0);
}

TEST(FTaggedValue, copiesOfObjectsHoldAReference) {
    FObject* object = new FObject;
    {
        FTaggedValue borrowed(static_cast<FUnknown*>(object));
        FTaggedValue held(borrowed);
        EXPECT_TRUE(held.isOwned());
        // One reference belongs to the creator and one to the copy; the borrowing value adds none.
        EXPECT_EQ(object->getRefCount(), 2);
        FTaggedValue assigned;
        assigned = held;
        EXPECT_EQ(object->getRefCount(), 3);
        held.clear();
        EXPECT_EQ(object->getRefCount(), 2);
        // Overwriting an object with a number must release the object first held, which takes the
        // count from 2 to 1.
        assigned = FTaggedValue(int64(3));
        EXPECT_EQ(object->getRefCount(), 1);
    }
    // The borrowing value has now been destroyed as well and must not have released what it never
    // held.
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();
}

TEST(FTaggedValue, copiesNumbersBitForBit) {
    struct Case {
        FTaggedValue value;
        int16 kind;
    };
    const Case cases[] = {
        {FTaggedValue(int64(-5)), FTaggedValue::kInteger},
        {FTaggedValue(0.1), FTaggedValue::kFloat},
        {FTaggedValue(static_cast<const char8*>(nullptr)), FTaggedValue::kString8},
        {FTaggedValue(static_cast<FUnknown*>(nullptr)), FTaggedValue::kObject},
        {FTaggedValue(), FTaggedValue::kEmpty},
    };
    for (const Case& c : cases) {
        FTaggedValue copy(c.value);
        EXPECT_EQ(copy.type, c.value.type) << c.kind;
        EXPECT_EQ(copy.getKind(), c.kind);
        // Reading every kind through the integer member compares stored bits, so 0.1 must match
        // exactly and null pointers must stay null.
        EXPECT_EQ(copy.value.intValue, c.value.value.intValue) << c.kind;
    }
    FTaggedValue empty;
    empty.clear();
    EXPECT_EQ(empty.type, 0);
}

TEST(FTaggedValue, selfAssignmentKeepsTheValue) {
    FTaggedValue value(static_cast<const char8*>("keep"));
    FTaggedValue owned(value);
    FTaggedValue& same = owned;
    // Source and target are the same owned text, so freeing the old text before copying would lose
    // it.
    owned = same;
    EXPECT_STREQ(owned.value.string8, "keep");
}
