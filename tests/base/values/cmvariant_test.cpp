// The value variant: each kind held and cleared, owned texts copied and freed, owned objects
// referenced and released (also by the destructor), and copies that own their own.
#include "sequencer/base/values/cmvariant.h"

#include <gtest/gtest.h>

#include <string>

TEST(CmVariant, holdsEachKindAndIsEmptyAfterClearing) {
    CmVariant variant;
    EXPECT_TRUE(variant.isEmpty());
    variant.setInteger(-7);
    EXPECT_EQ(variant.getType(), CmVariant::kInteger);
    EXPECT_EQ(variant.getInteger(), -7);
    EXPECT_EQ(variant.getFloat(), 0.0) << "another kind reads as nothing";
    variant.setFloat(2.5);
    EXPECT_EQ(variant.getType(), CmVariant::kFloat);
    EXPECT_EQ(variant.getFloat(), 2.5);
    EXPECT_EQ(variant.getInteger(), 0);
    variant.setText8(nullptr, true);
    EXPECT_TRUE(variant.isEmpty()) << "no text is no value";
    variant.clear();
    EXPECT_TRUE(variant.isEmpty());
    EXPECT_STREQ(variant.getClassName(), "CmVariant");
    EXPECT_TRUE(variant.isTypeOf("CmObject"));
    EXPECT_TRUE(variant.isTypeOf("FObject"));
}

TEST(CmVariant, ownedTextsAreItsOwnCopiesAndBorrowedOnesAreNot) {
    char16 typed[] = u"take";
    CmVariant owned(typed);
    EXPECT_EQ(owned.getType(), CmVariant::kText16 | CmVariant::kOwned);
    typed[0] = u'm';
    EXPECT_EQ(std::u16string(owned.getText16()), u"take") << "a copy of its own";
    CmVariant borrowed;
    borrowed.setText16(typed, false);
    EXPECT_EQ(borrowed.getType(), CmVariant::kText16);
    EXPECT_EQ(borrowed.getText16(), typed);
    CmVariant copy(owned);
    EXPECT_NE(copy.getText16(), owned.getText16()) << "a copy owns another copy";
    owned.clear();
    EXPECT_EQ(std::u16string(copy.getText16()), u"take");
    char8 narrow[] = "mix";
    CmVariant text8;
    text8.setText8(narrow, true);
    narrow[0] = 'f';
    EXPECT_STREQ(text8.getText8(), "mix");
    text8 = borrowed;
    EXPECT_EQ(text8.getText16(), typed) << "assigning a borrowed text borrows it too";
}

TEST(CmVariant, anOwnedObjectIsReleasedWhenClearedReplacedOrDestroyed) {
    // Any object will do; another variant is one.
    auto* thing = new CmVariant;
    {
        CmVariant variant;
        variant.setObject(thing, true);
        EXPECT_EQ(thing->getRefCount(), 2);
        {
            CmVariant copy(variant);
            EXPECT_EQ(thing->getRefCount(), 3) << "the copy holds its own";
        }
        EXPECT_EQ(thing->getRefCount(), 2);
        variant.setInteger(1);
        EXPECT_EQ(thing->getRefCount(), 1) << "replacing the value releases it";
        variant.setObject(thing, true);
        EXPECT_EQ(thing->getRefCount(), 2);
    }
    EXPECT_EQ(thing->getRefCount(), 1) << "the destructor clears the value";
    CmVariant borrowed;
    borrowed.setObject(thing, false);
    EXPECT_EQ(thing->getRefCount(), 1);
    EXPECT_EQ(borrowed.getObject(), thing);
    borrowed.clear();
    EXPECT_EQ(thing->getRefCount(), 1);
    thing->release();
}
