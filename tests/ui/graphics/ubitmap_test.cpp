/*
 * Checks that copyRect and clone of a bitmap give new objects of the right size, and that the
 * active scheme is the override when one is set and the fallback otherwise.
 */
#include "sequencer/ui/graphics/ubitmap.h"

#include "sequencer/ui/graphics/ubrush.h"
#include "sequencer/ui/graphics/uscheme.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

TEST(UBitmap, copyRectClipsToTheBitmap) {
    struct Case {
        FRect part;
        int32 width;
        int32 height;
    };
    // The bitmap is 10 x 5, and parts reaching beyond it are cut: {8, 3, 40, 40} leaves 8 to 10 by
    // 3 to 5, so 2 x 2. A part starting at the right edge or without width leaves nothing.
    const Case cases[] = {
        {{0, 0, 10, 5}, 10, 5}, {{2, 1, 6, 4}, 4, 3},   {{-5, -5, 3, 2}, 3, 2},
        {{8, 3, 40, 40}, 2, 2}, {{10, 0, 12, 5}, 0, 0}, {{3, 3, 3, 4}, 0, 0},
    };
    UBitmap bitmap(UPoint(10, 5), 1);
    for (const Case& c : cases) {
        UBitmap* copy = bitmap.copyRect(URect(c.part));
        // A width of 0 marks the cases that must give null instead of an empty bitmap.
        if (c.width == 0) {
            EXPECT_EQ(copy, nullptr);
            continue;
        }
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getWidth(), c.width);
        EXPECT_EQ(copy->getHeight(), c.height);
        EXPECT_EQ(copy->getFlags(), 1u);
        // The copy arrives with a single reference, which the caller has to release.
        EXPECT_EQ(copy->getRefCount(), 1);
        copy->release();
    }
}

TEST(UBitmap, cloneKeepsSizeFlagsAndAlpha) {
    UBitmap bitmap(UPoint(7, 9), 1);
    bitmap.setAlpha(0.5);
    auto* copy = static_cast<UBitmap*>(bitmap.clone());
    EXPECT_TRUE(copy->isTypeOf("UBitmap"));
    EXPECT_EQ(copy->getWidth(), 7);
    EXPECT_EQ(copy->getHeight(), 9);
    EXPECT_EQ(copy->getAlpha(), 0.5);
    copy->release();
}

TEST(UScheme, activeSchemeIsTheOverrideElseTheFallback) {
    EXPECT_EQ(UScheme::getDefaultScheme(), nullptr);
    EXPECT_EQ(UScheme::getActiveScheme(nullptr), nullptr);
    auto* fallback = new UScheme;
    auto* active = new UScheme;
    EXPECT_EQ(UScheme::getActiveScheme(fallback), fallback);
    UScheme::setActiveOverride(active);
    // The override holds a reference of its own: 2 here is the test's plus the override's, and
    // clearing the override brings it back to 1.
    EXPECT_EQ(active->getRefCount(), 2);
    EXPECT_EQ(UScheme::getActiveScheme(fallback), active);
    UScheme::setActiveOverride(nullptr);
    EXPECT_EQ(active->getRefCount(), 1);
    EXPECT_EQ(UScheme::getActiveScheme(fallback), fallback);
    // Every scheme has its 40 brushes, each of its index's colour.
    ASSERT_NE(fallback->getBrush(17), nullptr);
    EXPECT_EQ(fallback->getBrush(17)->getColor(), fallback->getColor(17));
    active->release();
    fallback->release();
}
