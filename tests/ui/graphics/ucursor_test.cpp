/*
 * Checks how a cursor is found by name: in the built-in table, among cursors already made, and
 * among registered ones, which go first. The made and registered cursors are shared by the
 * process, so the tests that use them call releaseCursors at the start and at the end.
 */
#include "sequencer/ui/graphics/ucursor.h"

#include <gtest/gtest.h>

TEST(UCursor, namesOfTheBuiltInTableShareTheirStockKinds) {
    struct Case {
        const char8* name;
        int32 kind;
    };
    // Several names may share a kind, as "pointhand" and "pencil" do with 12. Case matters, and an
    // unknown or empty name gives -1.
    const Case cases[] = {{"arrow", 0},
                          {"beam", 4},
                          {"wait", 10},
                          {"copy", 11},
                          {"pointhand", 12},
                          {"pencil", 12},
                          {"split-horizontal", 5},
                          {"split-vertical", 6},
                          {"size-all", 9},
                          {"Arrow", -1},
                          {"hourglass", -1},
                          {"", -1}};
    for (const Case& c : cases) EXPECT_EQ(UCursor::getStandardKind(c.name), c.kind) << c.name;
}

TEST(UCursor, namedCursorIsMadeOnceAndUnknownNamesGiveNone) {
    UCursor::releaseCursors();
    UCursor* wait = UCursor::getNamedCursor("wait");
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(UCursor::getNamedCursor("wait"), wait);
    EXPECT_NE(UCursor::getNamedCursor("arrow"), wait);
    EXPECT_EQ(UCursor::getNamedCursor("hourglass"), nullptr);
    EXPECT_EQ(UCursor::getNamedCursor(nullptr), nullptr);
    // Headless there is no platform cursor; showing it does nothing.
    wait->makeCurrent();
    UCursor::releaseCursors();
}

TEST(UCursor, skinCursorsOverrideTheTableUntilRemoved) {
    UCursor::releaseCursors();
    auto* own = new UCursor;
    UCursor::registerCursor("wait", own);
    UCursor::registerCursor("knob", own);
    EXPECT_EQ(UCursor::getNamedCursor("wait"), own);
    EXPECT_EQ(UCursor::getNamedCursor("knob"), own);
    // One reference is the test's, and each of the two registered names holds another.
    EXPECT_EQ(own->getRefCount(), 3);
    UCursor::registerCursor("knob", nullptr);
    EXPECT_EQ(UCursor::getNamedCursor("knob"), nullptr);
    UCursor::releaseCursors();
    EXPECT_EQ(own->getRefCount(), 1);
    // The test's reference keeps the cursor alive here, so a different pointer proves that "wait"
    // comes from the table again.
    EXPECT_NE(UCursor::getNamedCursor("wait"), own);
    own->release();
    UCursor::releaseCursors();
}
