// The desktop's cursor, its stack, the busy cursor and its guard, with cursors that report when
// they are shown.
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/busycursorguard.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Journal shared by the cursors of this file: each show() appends its cursor's name. It outlives a
// single test, so SetUp empties it, and tests clear it again right before a step so that a
// comparison covers that step alone.
std::vector<std::string> shown;

class ShownCursor : public UCursor {
public:
    explicit ShownCursor(std::string name) : name(std::move(name)) {}
    void show() override { shown.push_back(name); }
    std::string name;
};

class DesktopCursor : public ::testing::Test {
protected:
    void SetUp() override {
        plat::open(nullptr);
        shown.clear();
        // Under these two names the desktop finds its fallback cursor and its busy cursor, so
        // "arrow" and "wait" in the journal stand for those two cases.
        UCursor::registerCursor(arrow, "arrow");
        UCursor::registerCursor(wait, "wait");
        desktop = UDesktop::instance();
        ASSERT_NE(desktop, nullptr);
    }
    void TearDown() override {
        // The desktop is put back while all four cursors are still alive: ending the busy state or
        // clearing the cursor can show the arrow, and the desktop holds a reference to its current
        // cursor until that is replaced.
        desktop->setBusyCursor(false);
        desktop->setCursor(nullptr, nullptr);
        // The names are detached before the releases below, so a later lookup does not lead to a
        // cursor of this test.
        UCursor::registerCursor(nullptr, "arrow");
        UCursor::registerCursor(nullptr, "wait");
        for (ShownCursor* c : {arrow, wait, hand, beam}) c->release();
        plat::close();
    }

    // Members are built in this order and destroyed in reverse, so the platform fake exists before
    // the controller and outlasts it.
    FakeEventHandler platform;
    UController controller;
    UDesktop* desktop = nullptr;
    // The cursors are reference counted; each new leaves the fixture one reference, which TearDown
    // gives back.
    ShownCursor* arrow = new ShownCursor("arrow");
    ShownCursor* wait = new ShownCursor("wait");
    ShownCursor* hand = new ShownCursor("hand");
    ShownCursor* beam = new ShownCursor("beam");
};

} // namespace

TEST_F(DesktopCursor, settingTheCursorShowsItAndNullFallsBackToTheArrow) {
    UView owner;
    struct Step {
        UCursor* cursor;
        std::vector<std::string> shown;
    };
    // The rows run in order on one desktop, so each depends on the cursor the row before left.
    // Null after beam shows the arrow, while null after null shows nothing.
    const Step steps[] = {
        {nullptr, {}},                                            // nothing was set: nothing to show
        {hand, {"hand"}}, {beam, {"beam"}}, {nullptr, {"arrow"}}, // a cursor was set before: the arrow
        {nullptr, {}},
    };
    for (const Step& s : steps) {
        shown.clear();
        EXPECT_TRUE(desktop->setCursor(s.cursor, &owner));
        EXPECT_EQ(shown, s.shown);
        EXPECT_EQ(desktop->getCursor(), s.cursor);
        // The owner is passed in every row, but without a cursor the desktop records no owner
        // either.
        EXPECT_EQ(desktop->getCursorOwner(), s.cursor ? &owner : nullptr);
    }
    EXPECT_FALSE(desktop->setCursor(reinterpret_cast<UCursor*>(-1), &owner)) << "the sentinel is refused";
    EXPECT_EQ(desktop->getCursor(), nullptr);
}

TEST_F(DesktopCursor, theCursorKeepsAReferenceUntilItIsReplaced) {
    // Counts are compared with this starting value, so the test depends on the change and not on
    // who else holds the cursor.
    const int32 before = hand->getRefCount();
    desktop->setCursor(hand, nullptr);
    EXPECT_EQ(hand->getRefCount(), before + 1);
    desktop->setCursor(beam, nullptr);
    EXPECT_EQ(hand->getRefCount(), before);
}

TEST_F(DesktopCursor, whileBusyOnlyTheRememberedCursorChanges) {
    desktop->setBusyCursor(true);
    EXPECT_TRUE(desktop->isBusyCursorShown());
    EXPECT_EQ(shown, std::vector<std::string>{"wait"});
    shown.clear();
    // While busy, setCursor stores hand without showing it; it appears when the busy state ends
    // below.
    desktop->setCursor(hand, nullptr);
    desktop->setBusyCursor(true); // already busy: nothing
    EXPECT_TRUE(shown.empty());
    // A refresh during the busy state shows the busy cursor again, not the remembered hand.
    desktop->updateCursor();
    EXPECT_EQ(shown, std::vector<std::string>{"wait"});
    shown.clear();
    desktop->setBusyCursor(false);
    EXPECT_EQ(shown, std::vector<std::string>{"hand"}) << "the remembered cursor shows again";
    shown.clear();
    desktop->setBusyCursor(false);
    EXPECT_TRUE(shown.empty()) << "not busy: nothing";

    desktop->setCursor(nullptr, nullptr);
    // A busy cursor can be given explicitly in place of the registered one. It is not remembered:
    // ending the busy state gives the arrow, not beam.
    desktop->setBusyCursor(true, beam);
    shown.clear();
    desktop->setBusyCursor(false);
    EXPECT_EQ(shown, std::vector<std::string>{"arrow"}) << "no cursor set: the arrow";
}

TEST_F(DesktopCursor, theStackGivesBackCursorAndOwnerInTurn) {
    UView first, second;
    EXPECT_FALSE(desktop->popCursor()) << "no stack yet";
    desktop->setCursor(hand, &first);
    EXPECT_TRUE(desktop->pushCursor(beam, &second));
    // A null cursor takes up a stack level like any other, so two pops are needed to get from here
    // back to hand.
    EXPECT_TRUE(desktop->pushCursor(nullptr, nullptr));
    shown.clear();
    EXPECT_TRUE(desktop->popCursor());
    EXPECT_EQ(desktop->getCursor(), beam);
    EXPECT_EQ(desktop->getCursorOwner(), &second);
    EXPECT_TRUE(desktop->popCursor());
    EXPECT_EQ(desktop->getCursor(), hand);
    EXPECT_EQ(desktop->getCursorOwner(), &first);
    EXPECT_EQ(shown, (std::vector<std::string>{"beam", "hand"}));
    EXPECT_FALSE(desktop->popCursor()) << "the stack is empty again";
    EXPECT_EQ(desktop->getCursor(), hand);
}

TEST_F(DesktopCursor, aViewThatGoesGivesUpItsCursor) {
    auto* owner = new UView;
    desktop->setCursor(hand, owner);
    // Taken after setCursor, so this count includes the desktop's reference, the one that must be
    // gone once the owner is.
    const int32 held = hand->getRefCount();
    shown.clear();
    // This drops the view's last reference; its destruction makes the desktop let go of both
    // cursor and owner.
    owner->release();
    EXPECT_EQ(desktop->getCursor(), nullptr);
    EXPECT_EQ(desktop->getCursorOwner(), nullptr);
    EXPECT_EQ(hand->getRefCount(), held - 1);
    EXPECT_EQ(shown, std::vector<std::string>{"arrow"});
}

// The busy state is a switch and not a counter: a single setBusyCursor(false) ends it however
// often it was switched on. A nested guard must therefore end only a busy state that it began
// itself.
TEST_F(DesktopCursor, nestedBusyGuardsLeaveTheOuterBusyCursorInPlace) {
    {
        BusyCursorGuard outer;
        EXPECT_TRUE(desktop->isBusyCursorShown());
        {
            BusyCursorGuard inner;
            EXPECT_TRUE(desktop->isBusyCursorShown());
        }
        EXPECT_TRUE(desktop->isBusyCursorShown()) << "the inner guard found it busy and leaves it so";
    }
    EXPECT_FALSE(desktop->isBusyCursorShown());

    // Made on another thread, a guard touches nothing.
    std::thread([] { BusyCursorGuard elsewhere; }).join();
    EXPECT_FALSE(desktop->isBusyCursorShown());
}

TEST_F(DesktopCursor, aViewThatGoesGivesUpTheCursorsItLeftOnTheStack) {
    auto* owner = new UView;
    UView other;
    // Taken before the desktop holds hand. The count rises by one with setCursor, stays up while
    // hand lies on the stack, and returns to this value when its owner goes.
    const int32 before = hand->getRefCount();
    desktop->setCursor(hand, owner);
    ASSERT_TRUE(desktop->pushCursor(beam, &other));
    owner->release();
    EXPECT_EQ(desktop->getCursorOwner(), &other) << "the current cursor's owner stays";
    EXPECT_EQ(hand->getRefCount(), before) << "the stack let the cursor of the view that went go";
    shown.clear();
    // The level itself survives its owner: the pop still succeeds, but yields no cursor and no
    // owner, and so shows the arrow.
    ASSERT_TRUE(desktop->popCursor());
    EXPECT_EQ(desktop->getCursorOwner(), nullptr) << "a view that is gone owns the cursor again";
    EXPECT_EQ(desktop->getCursor(), nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"arrow"});
}
