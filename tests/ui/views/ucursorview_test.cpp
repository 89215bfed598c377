/*
 * Checks how a cursor view hands its cursor to the desktop, first through mouse moves sent to an
 * open window and then by calling its hook directly. The fixture keeps one shared cursor with a
 * reference of its own, and the tests read the outcome back as the desktop's cursor, the cursor's
 * owner and its reference count.
 */
#include "sequencer/ui/views/ucursorview.h"

#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

namespace {

class CursorView : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform.setMonitors({FRect(0, 0, 1920, 1080)});
    }
    void TearDown() override {
        cursor->release();
        WindowTest::TearDown();
    }

    UCursor* cursor = new UCursor;
};

} // namespace

TEST_F(CursorView, theCursorShowsWhileThePointerIsOverTheArea) {
    JournalWindow* window = openWindow("w");
    auto* area = new UCursorView(URect(FRect(20, 20, 60, 60)), cursor, u"area");
    auto* empty = new UCursorView(URect(FRect(100, 20, 140, 60)), nullptr, u"empty");
    ASSERT_TRUE(window->addSubView(area));
    ASSERT_TRUE(window->addSubView(empty));
    struct Step {
        const char* name;
        UPoint point;
        UCursor* current;
        UView* owner;
    };
    // The steps run in order on one window, so each starts from the state the last one left: "out
    // again" shows that leaving the area clears the cursor the two steps before it had set.
    const Step steps[] = {
        {"outside", {5, 5}, nullptr, nullptr},
        {"over the area", {30, 30}, cursor, area},
        {"still over it", {50, 40}, cursor, area},
        {"out again", {80, 80}, nullptr, nullptr},
        {"over an area without a cursor", {120, 30}, nullptr, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        window->handleMouseEvent(UWindow::kMouseMove, step.point, 0, 0);
        EXPECT_EQ(desktop->getCursor(), step.current);
        EXPECT_EQ(desktop->getCursorOwner(), step.owner);
    }
    window->close();
}

TEST_F(CursorView, itsHookAnswersWhetherItSetACursorAndCopiesShareIt) {
    UCursorView with(URect(FRect(0, 0, 10, 10)), cursor, u"with");
    UCursorView without(URect(FRect(0, 0, 10, 10)), nullptr, u"without");
    EXPECT_EQ(cursor->getRefCount(), 2);
    EXPECT_FALSE(without.onSetCursor(UPoint(1, 1)));
    EXPECT_TRUE(with.onSetCursor(UPoint(1, 1)));
    EXPECT_EQ(desktop->getCursor(), cursor);
    auto* copy = static_cast<UCursorView*>(with.clone());
    EXPECT_EQ(copy->getCursor(), cursor);
    EXPECT_TRUE(copy->isTypeOf("UCursorView"));
    EXPECT_TRUE(copy->isTypeOf("UView"));
    EXPECT_EQ(cursor->getRefCount(), 4) << "the desktop, both views and the copy";
    copy->release();
    // Releasing the copy takes the count from 4 to 3, and clearing the desktop's cursor takes it
    // to 2: the fixture's reference and the one held by `with`.
    desktop->setCursor(nullptr, nullptr);
    EXPECT_EQ(cursor->getRefCount(), 2);
}
