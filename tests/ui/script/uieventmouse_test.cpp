// The skin's mouse reactions as windows hand the mouse to them: over and out as the mouse moves
// from view to view, down and up on the deepest view with reactions, nothing behind a modal
// window, and a hovered view that goes away.
#include "sequencer/ui/script/uieventcollection.h"
#include "tests/support/ui/recordingeventhandler.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

class MouseReactionsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = openWindow("main");
        a = new UView(URect(FRect(0, 0, 50, 50)), u"a");
        b = new UView(URect(FRect(60, 0, 110, 50)), u"b");
        inner = new UView(URect(FRect(5, 5, 20, 20)), u"inner");
        window->addSubView(a);
        window->addSubView(b);
        a->addSubView(inner);
        set(a, UIEventCollection::kMouseOver, "a over");
        set(a, UIEventCollection::kMouseOut, "a out");
        set(a, UIEventCollection::kMouseDown, "a down");
        set(b, UIEventCollection::kMouseOver, "b over");
        set(b, UIEventCollection::kMouseUp, "b up");
        journal.clear();
    }
    void TearDown() override {
        window->close();
        WindowTest::TearDown();
    }
    void set(UView* view, int32 event, const char* label) {
        UIEventCollection::instance().setHandler(view, event, new RecordingEventHandler(label, journal));
    }
    Journal take() {
        Journal out = journal;
        journal.clear();
        return out;
    }

    JournalWindow* window = nullptr;
    UView* a = nullptr;
    UView* b = nullptr;
    UView* inner = nullptr;
    Journal journal;
};

TEST_F(MouseReactionsTest, theMouseStartsAndEndsTheViewsReactions) {
    struct Step {
        const char* name;
        int32 event;
        UPoint point;
        Journal journal;
    };
    const Step steps[] = {
        {"onto a", UWindow::kMouseMove, {30, 30}, {"a over execute"}},
        {"within a", UWindow::kMouseMove, {31, 30}, {}},
        {"onto b: out on a stops the over at once",
         UWindow::kMouseMove,
         {70, 10},
         {"a over stop now", "a out execute", "b over execute"}},
        {"no view there ends no hover", UWindow::kMouseMove, {200, 200}, {}},
        {"b has no out: its over ends with its cycle",
         UWindow::kMouseMove,
         {30, 30},
         {"b over stop later", "a out stop now", "a over execute"}},
        {"onto a's subview: a is left", UWindow::kMouseMove, {10, 10}, {"a over stop now", "a out execute"}},
        {"a press over the subview goes to a",
         UWindow::kMouseDown,
         {10, 10},
         {"a out stop now", "a down execute"}},
        {"a release there: a has no up", UWindow::kMouseUp, {10, 10}, {"a down stop later"}},
    };
    for (const Step& step : steps) {
        window->handleMouseEvent(step.event, step.point, step.event == UWindow::kMouseDown ? 1 : 0, 0);
        EXPECT_EQ(take(), step.journal) << step.name;
    }
}

TEST_F(MouseReactionsTest, behindAModalWindowNothingFires) {
    JournalWindow* modal = openWindow("modal", UWindow::kModal, 0, FRect(600, 100, 800, 300));
    UIEventCollection::instance().mouseMoved(window, UPoint(30, 30));
    UIEventCollection::instance().mouseDown(window, UPoint(30, 30));
    EXPECT_EQ(take(), Journal{});
    modal->close();
    deliverPosted();
    ASSERT_EQ(desktop->findWindowOfType(UWindow::kModal), nullptr);
    UIEventCollection::instance().mouseMoved(window, UPoint(30, 30));
    EXPECT_EQ(take(), Journal{"a over execute"});
}

TEST_F(MouseReactionsTest, aHoveredViewThatGoesAwayIsForgotten) {
    UIEventCollection& events = UIEventCollection::instance();
    events.mouseMoved(window, UPoint(70, 10));
    EXPECT_EQ(events.getHoverView(), b);
    window->removeSubView(b);
    b->release();
    EXPECT_EQ(events.getHoverView(), nullptr);
    take();
    events.mouseMoved(window, UPoint(30, 30));
    EXPECT_EQ(take(), Journal{"a over execute"}) << "no out fires on the view that went";

    // A hovered view without reactions of its own is forgotten as well.
    events.mouseMoved(window, UPoint(10, 10));
    ASSERT_EQ(events.getHoverView(), inner);
    a->removeSubView(inner);
    inner->release();
    EXPECT_EQ(events.getHoverView(), nullptr);
}

} // namespace
