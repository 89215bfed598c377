/*
 * Checks that a modifier group holds one mask for each function name and that the shared pool
 * admits one group for each name.
 */
#include "sequencer/ui/commands/geditmodifiers.h"

#include <gtest/gtest.h>

TEST(GEditModifiers, aFunctionKeepsItsLastMaskAndAnUnknownOneHasNone) {
    auto* group = new GEditModifiers("Test Editing");
    group->setModifier("Copy", 2);
    group->setModifier("Fine", 1);
    // Setting Copy again replaces the mask 2 with 4 instead of joining them to 6, so three calls
    // leave two functions.
    group->setModifier("Copy", 4);
    EXPECT_EQ(group->getModifier("Copy"), 4);
    EXPECT_EQ(group->getModifier("Fine"), 1);
    EXPECT_EQ(group->countModifiers(), 2);
    EXPECT_EQ(group->getModifier("Other"), 0);
    EXPECT_EQ(group->getModifier(nullptr), 0);
    group->release();
}

TEST(GEditModifierPool, keepsOneGroupOfEachNameWithAReferenceOfItsOwn) {
    GEditModifierPool* pool = GEditModifierPool::instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool, GEditModifierPool::instance());
    // The pool is one shared instance and this group stays in it after the test, so no other test
    // may add the name.
    auto* group = new GEditModifiers("Test Pool Group");
    ASSERT_TRUE(pool->addModifiers(group));
    group->release();
    EXPECT_EQ(pool->getModifiers("Test Pool Group"), group) << "the pool keeps it alive";
    auto* second = new GEditModifiers("Test Pool Group");
    EXPECT_FALSE(pool->addModifiers(second));
    second->release();
    EXPECT_EQ(pool->getModifiers("Test Pool Group"), group);
    EXPECT_EQ(pool->getModifiers("No Such Group"), nullptr);
    EXPECT_FALSE(pool->addModifiers(nullptr));
}
