// Press and release dispatch, page keys, focus on click, focus navigation, idle registration,
// mouse tracking and tooltip identifiers of views.
#include "tests/ui/views/viewfixture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/views/uviewfilter.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <set>
#include <string>
#include <vector>

namespace {

// One journal for all views, in the order their handlers run. It outlives a test, so the fixture
// empties it before and after, and a test empties it before each case.
std::vector<std::string> presses;

std::string at(const char* what, const std::string& label, const UPoint& p) {
    return label + " " + what + " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// Journals its presses, frame presses and releases; answers them as told, after offering a
// press to its own subviews as the base does.
class PressView : public TestView {
public:
    PressView(const char* label, const FRect& frame, int32 border = 0) : TestView(label, frame, border) {}

    // The entry is written before the base class offers the press on, so a container stands before
    // its subviews in the journal. The subviews are asked whatever answers holds; the view's own
    // answer counts only when none of them took the press.
    bool onMouseDown(const UPoint& where) override {
        presses.push_back(at("down", label, where));
        return UView::onMouseDown(where) || answers;
    }
    bool onMouseUp(const UPoint& where) override {
        presses.push_back(at("up", label, where));
        return UView::onMouseUp(where) || answers;
    }
    bool onFrameMouseDown(const UPoint& where) override {
        presses.push_back(at("frame", label, where));
        return answers;
    }

    bool answers = false;
};

// Members are built before SetUp and destroyed after TearDown, so the controller and the desktop
// exist for as long as the window is open. The four view pointers do not own: the tree does.
class ViewInput : public ViewTreeTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        presses.clear();
        // root fills the window; box has a 5-pixel border; lower and upper overlap inside it.
        root = addPress("root", FRect(0, 0, 200, 200), nullptr);
        box = addPress("box", FRect(10, 10, 110, 110), root, 5);
        lower = addPress("lower", FRect(10, 10, 50, 50), box);
        upper = addPress("upper", FRect(30, 30, 80, 80), box);
    }
    void TearDown() override {
        presses.clear();
        // Closed while whole, so that the desktop forgets it before it goes.
        window->close();
        ViewTreeTest::TearDown();
    }

    // With no parent given the view goes into the window, and the tree takes over the new view's
    // reference. A failure is only recorded, since a fatal assertion cannot be used in a function
    // that returns a value.
    PressView* addPress(const char* label, const FRect& frame, UView* parent, int32 border = 0) {
        auto* view = new PressView(label, frame, border);
        EXPECT_TRUE((parent ? parent : window)->addSubView(view));
        return view;
    }
    PressView* byLabel(const std::string& label) {
        for (PressView* v : {root, box, lower, upper})
            if (v->label == label) return v;
        return nullptr;
    }
    // Sets the button state that the dispatch reads, as onMouseDown is given only a point; call it
    // before the press. In the tables 1 is left, 2 middle, 4 right and 5 left with right. The
    // position passed here is not the one under test.
    void press(int32 buttons) { controller.setMouseEvent(UPoint(0, 0), uint16(buttons)); }

    UController controller;
    UDesktop desktop;
    PressView* root = nullptr;
    PressView* box = nullptr;
    PressView* lower = nullptr;
    PressView* upper = nullptr;
};

} // namespace

TEST_F(ViewInput, pressesGoDownTheTreeFromTheTopSubviewAsTheButtonsSay) {
    struct Case {
        const char* name;
        int32 buttons;
        // Each view sees the point in its own client coordinates. For (50, 50), box gives 50 - 15
        // = 35, upper, which starts at 45 in root, gives 5, and lower, which starts at 25, gives
        // 25.
        UPoint where; // in root's client coordinates
        std::set<std::string> answering;
        // A view not listed here has its override passed over by a right press, but its subviews
        // are still searched: with lower alone listed, the journal holds lower without box.
        std::set<std::string> takingRightClicks;
        std::set<std::string> disabled;
        bool handled;
        // Both the views reached and their order count. In the border cases, box's frame starts at
        // (10, 10) of root, so (12, 50) is 2 pixels in, within the border of 5, and is journalled
        // as (2, 40).
        std::vector<std::string> journal;
    };
    // box's client origin is at (15, 15) in root; lower spans 25..65 and upper 45..95 there.
    const Case cases[] = {
        {"the upper of two overlapping subviews is asked first, the lower one next",
         1,
         {50, 50},
         {},
         {},
         {},
         false,
         {"box down (35, 35)", "upper down (5, 5)", "lower down (25, 25)"}},
        {"a handled press stops the walk",
         1,
         {50, 50},
         {"upper"},
         {},
         {},
         true,
         {"box down (35, 35)", "upper down (5, 5)"}},
        {"a press in the border goes to the frame handler in frame-local coordinates",
         1,
         {12, 50},
         {"box"},
         {},
         {},
         true,
         {"box frame (2, 40)"}},
        {"a right press skips the overrides of views without their own right clicks",
         4,
         {30, 30},
         {"box", "lower"},
         {},
         {},
         false,
         {}},
        {"a view that takes right clicks gets them itself",
         4,
         {30, 30},
         {"lower"},
         {"lower"},
         {},
         true,
         {"lower down (5, 5)"}},
        {"below a container taking right clicks the press passes on to its subviews' base dispatch",
         4,
         {30, 30},
         {"lower"},
         {"box"},
         {},
         false,
         {"box down (15, 15)"}},
        {"a right press in a border without right clicks is nobody's",
         4,
         {12, 50},
         {"box"},
         {},
         {},
         false,
         {}},
        {"a right press in a border of a view taking right clicks reaches its frame handler",
         4,
         {12, 50},
         {"box"},
         {"box"},
         {},
         true,
         {"box frame (2, 40)"}},
        {"a disabled subview is skipped and the one below is asked",
         1,
         {50, 50},
         {},
         {},
         {"upper"},
         false,
         {"box down (35, 35)", "lower down (25, 25)"}},
        {"a disabled container keeps the press from all its subviews",
         1,
         {50, 50},
         {},
         {},
         {"box"},
         false,
         {}},
        {"the right edge is outside the frame (half-open)", 1, {125, 50}, {}, {}, {}, false, {}},
        {"the middle button dispatches like the left",
         2,
         {30, 30},
         {},
         {},
         {},
         false,
         {"box down (15, 15)", "lower down (5, 5)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three switches are set for each of these views in each case, so nothing carries over
        // from the case before. Root is left out, as the call goes straight to its base
        // implementation.
        for (PressView* v : {box, lower, upper}) {
            v->answers = c.answering.count(v->label) > 0;
            v->setEnabled(c.disabled.count(v->label) == 0);
            v->setTakesRightClicks(c.takingRightClicks.count(v->label) > 0);
        }
        presses.clear();
        press(c.buttons);
        // The qualified call passes by root's own override, so root neither appears in the journal
        // nor adds its answer.
        EXPECT_EQ(root->UView::onMouseDown(c.where), c.handled);
        EXPECT_EQ(presses, c.journal);
    }
}

TEST_F(ViewInput, releasesGoToTheTopSubviewThatAcceptsThePoint) {
    struct Case {
        const char* name;
        UPoint where;
        std::set<std::string> answering;
        std::set<std::string> disabled;
        bool handled;
        // Coordinates are worked out as for presses: (50, 50) is (35, 35) in box, (5, 5) in upper
        // and (25, 25) in lower. A release has no counterpart to the frame handler, so (12, 50)
        // leaves the journal empty even though box would answer.
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"overlap: upper first, then lower",
         {50, 50},
         {},
         {},
         false,
         {"box up (35, 35)", "upper up (5, 5)", "lower up (25, 25)"}},
        {"the first true ends the walk",
         {50, 50},
         {"upper"},
         {},
         true,
         {"box up (35, 35)", "upper up (5, 5)"}},
        {"a release in the border reaches no handler", {12, 50}, {"box"}, {}, false, {}},
        {"a disabled view gets no release",
         {50, 50},
         {},
         {"upper"},
         false,
         {"box up (35, 35)", "lower up (25, 25)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (PressView* v : {box, lower, upper}) {
            v->answers = c.answering.count(v->label) > 0;
            v->setEnabled(c.disabled.count(v->label) == 0);
        }
        presses.clear();
        EXPECT_EQ(root->UView::onMouseUp(c.where), c.handled);
        EXPECT_EQ(presses, c.journal);
    }
}

// A view on top whose handler takes away the sibling just below it and declines: the walk goes
// on to the views still there, and the removed one is not offered the press or release.
TEST_F(ViewInput, aSiblingRemovedWhileAPressIsOfferedIsSkipped) {
    class RemovingView : public PressView {
    public:
        // Added last, it lies on top of upper, and its frame starts at box's client origin, so it
        // sees the same coordinates as box: (35, 35).
        RemovingView(UView* victim) : PressView("remover", FRect(0, 0, 100, 100)), victim(victim) {}
        // The sibling goes before the view journals and declines, so the tree has already changed
        // when the walk in box comes to its next step.
        bool onMouseDown(const UPoint& where) override {
            takeVictim();
            return PressView::onMouseDown(where);
        }
        bool onMouseUp(const UPoint& where) override {
            takeVictim();
            return PressView::onMouseUp(where);
        }
        void takeVictim() {
            // A victim already out of a tree is left alone. The reference that removal hands back
            // is not released here; the test passes it on to box again when it puts the view back.
            if (victim->getParent()) victim->getParent()->removeSubView(victim);
        }
        UView* victim;
    };
    struct Case {
        const char* name;
        bool release;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"press", false, {"box down (35, 35)", "remover down (35, 35)", "lower down (25, 25)"}},
        {"release", true, {"box up (35, 35)", "remover up (35, 35)", "lower up (25, 25)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test keeps the victim alive, so that a walk over the removed link would reach it.
        upper->addRef();
        auto* remover = new RemovingView(upper);
        ASSERT_TRUE(box->addSubView(remover));
        press(1);
        presses.clear();
        const bool handled =
            c.release ? root->UView::onMouseUp(UPoint(50, 50)) : root->UView::onMouseDown(UPoint(50, 50));
        EXPECT_FALSE(handled);
        EXPECT_EQ(presses, c.journal);
        EXPECT_EQ(upper->getParent(), nullptr);
        // Out of the tree the remover's reference is the test's again.
        if (box->removeSubView(remover)) remover->release();
        // Back in its place below the others' top, for the next case and the tear-down.
        ASSERT_TRUE(box->addSubView(upper));
        // Gives back the extra reference taken at the start of the case. The one left over from
        // the removal has gone to box with addSubView, so upper ends each case with the count it
        // began with.
        upper->release();
    }
}

TEST_F(ViewInput, aPressMovesTheFocusOnlyForTheLeftButtonAlone) {
    struct Case {
        const char* name;
        int32 buttons;
        UPoint where;            // in root's client coordinates
        const char* focusBefore; // label, "" for none, "other" for a view in another window
        std::set<std::string> focusable;
        // A label, or "" for no focus. The point (30, 30) falls on lower, at (5, 5) of it; (100,
        // 100) is (85, 85) in box, past upper's edge at 80, and so meets box alone.
        const char* focusAfter;
    };
    const Case cases[] = {
        {"a focusable view pressed with the left button takes the focus",
         1,
         {30, 30},
         "",
         {"lower"},
         "lower"},
        {"the innermost focusable view under the point ends with it",
         1,
         {30, 30},
         "",
         {"box", "lower"},
         "lower"},
        {"a press on the focused field inside a focusable container keeps the focus there",
         1,
         {30, 30},
         "lower",
         {"box", "lower"},
         "lower"},
        {"a press elsewhere in the container moves the focus to the container",
         1,
         {100, 100},
         "lower",
         {"box", "lower"},
         "box"},
        {"a focus view in another window is replaced", 1, {100, 100}, "other", {"box"}, "box"},
        {"the middle button never moves the focus", 2, {30, 30}, "", {"lower"}, ""},
        {"left and right together never move the focus", 5, {30, 30}, "", {"lower"}, ""},
        {"the right button never moves the focus", 4, {30, 30}, "", {"lower"}, ""},
        {"a view that cannot take the focus leaves it", 1, {30, 30}, "upper", {"upper"}, "upper"},
    };
    TestWindow otherWindow(FRect(0, 0, 50, 50));
    ASSERT_TRUE(otherWindow.open());
    auto* elsewhere = new TestView("elsewhere", FRect(0, 0, 10, 10));
    ASSERT_TRUE(otherWindow.addSubView(elsewhere));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (PressView* v : {box, lower, upper}) v->setFocusable(c.focusable.count(v->label) > 0);
        const std::string before = c.focusBefore;
        desktop.setFocusView(before.empty() ? nullptr : before == "other" ? elsewhere : byLabel(before));
        press(c.buttons);
        root->UView::onMouseDown(c.where);
        const std::string after = c.focusAfter;
        EXPECT_EQ(desktop.getFocusView(), after.empty() ? nullptr : static_cast<UView*>(byLabel(after)));
    }
    desktop.setFocusView(nullptr);
    otherWindow.close();
}

TEST_F(ViewInput, onlyPlainPageKeysAreForTheScrollViewAndNoneIsThere) {
    struct Case {
        // Character, virtual key and modifiers, in that order. The last case is a plain letter
        // with no virtual key, so its failure message would print 0.
        UKeyCode key;
    };
    const Case cases[] = {
        {{0, UKeyCode::kPageUp, 0}},
        {{0, UKeyCode::kPageDown, 0}},
        {{0, UKeyCode::kPageUp, UKeyCode::kShift}},
        {{0, UKeyCode::kDown, 0}},
        {{u'a', 0, 0}},
    };
    for (const Case& c : cases) EXPECT_FALSE(lower->onKeyDown(c.key)) << int(c.key.virtualKey);
    EXPECT_FALSE(lower->onKeyUp(UKeyCode(0, UKeyCode::kPageUp, 0)));
    EXPECT_FALSE(lower->scrollOriginTo(UPoint(0, 0)));
}

TEST_F(ViewInput, focusNavigationFindsFocusableShowingEnabledVisibleViewsInTreeOrder) {
    // Either way a container's descendants come before the container itself; the backward walk
    // starts at the last subview.
    for (PressView* v : {box, lower, upper}) v->setFocusable(true);
    // Forwards the order is lower, upper, box, and nothing follows box: the search does not wrap
    // round.
    EXPECT_EQ(root->findFirstFocusable(0), lower);
    EXPECT_EQ(root->findLastFocusable(0), upper);
    EXPECT_EQ(root->findNextFocusable(0, lower), upper);
    EXPECT_EQ(root->findNextFocusable(0, upper), box);
    EXPECT_EQ(root->findNextFocusable(0, box), nullptr);
    EXPECT_EQ(root->findPreviousFocusable(0, upper), lower);
    // Backwards the order is upper, lower, box, which is not the forward order reversed. Box comes
    // last both ways, so it is the answer for the view before lower.
    EXPECT_EQ(root->findPreviousFocusable(0, lower), box);

    struct Case {
        const char* name;
        // Called with false to put the obstacle in place and with true to take it away. The
        // lambdas capture nothing, which lets them convert to a plain function pointer.
        void (*change)(UView* view, bool undo);
    };
    const Case cases[] = {
        {"not focusable", [](UView* v, bool undo) { v->setFocusable(undo); }},
        {"hidden", [](UView* v, bool undo) { undo ? v->show() : v->hide(); }},
        {"disabled", [](UView* v, bool undo) { v->setEnabled(undo); }},
        {"clipped away",
         [](UView* v, bool undo) {
             // Box's client area is 90 pixels each way, 100 less a border of 5 on both sides, so a
             // frame starting at 200 is wholly outside it and no part of the view shows.
             v->setSize(URect(undo ? FRect(10, 10, 50, 50) : FRect(200, 200, 240, 240)), false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(lower, false);
        EXPECT_EQ(root->findFirstFocusable(0), upper);
        c.change(lower, true);
        EXPECT_EQ(root->findFirstFocusable(0), lower);
    }

    // The first argument is a mask whose bit 0 stands for remote navigation, in setting and in
    // asking. Asked with 0, an excluded view reports false, so plain navigation is not affected.
    lower->setRemoteFocusExcluded(0, true);
    EXPECT_FALSE(lower->isRemoteFocusExcluded(1)) << "mask without bit 0 changes nothing";
    lower->setRemoteFocusExcluded(1, true);
    EXPECT_TRUE(lower->isRemoteFocusExcluded(1));
    EXPECT_FALSE(lower->isRemoteFocusExcluded(0));
    EXPECT_EQ(root->findFirstFocusable(1), upper) << "remote navigation skips the excluded view";
    EXPECT_EQ(root->findFirstFocusable(0), lower) << "plain navigation still finds it";
}

TEST_F(ViewInput, focusIsTheDesktopsAndTakingItNeedsAnEnabledFocusableView) {
    lower->setFocusable(true);
    EXPECT_TRUE(lower->canTakeFocus());
    // Only the container changes here; lower keeps its own enabled state, and enabling the
    // container again is enough for the takeFocus below to work.
    box->setEnabled(false);
    EXPECT_FALSE(lower->canTakeFocus()) << "a disabled ancestor disables the view";
    box->setEnabled(true);
    lower->takeFocus();
    EXPECT_EQ(desktop.getFocusView(), lower);
    EXPECT_TRUE(lower->hasFocus());
    EXPECT_FALSE(upper->hasFocus());
    desktop.setFocusView(nullptr);
}

TEST_F(ViewInput, idleRegistrationAndMouseTrackingGoThroughDesktopAndWindow) {
    upper->enableIdle(true);
    EXPECT_TRUE(desktop.isIdleEnabled(upper));
    upper->enableIdle(false);
    EXPECT_FALSE(desktop.isIdleEnabled(upper));
    upper->trackMouse();
    EXPECT_EQ(window->getMouseOverView(), upper);
    auto* loose = new TestView("loose", FRect(0, 0, 10, 10));
    loose->trackMouse();
    EXPECT_EQ(window->getMouseOverView(), upper) << "a view without a window tracks nothing";
    loose->enableIdle(true);
    loose->release();
    EXPECT_FALSE(desktop.isIdleEnabled(loose)) << "the destructor unregisters";
}

TEST_F(ViewInput, aTooltipIdentifierCountsAsATooltip) {
    struct Case {
        const char16* text;
        // Null leaves the identifier unset; an empty string sets it, and a set identifier counts
        // as a tooltip even when empty.
        const char16* id;
        bool has;
    };
    const Case cases[] = {
        {u"", nullptr, false},
        {u"Gain", nullptr, true},
        {u"", u"mixer.gain", true},
        {u"", u"", true},
    };
    for (const Case& c : cases) {
        auto* view = new TestView("tip", FRect(0, 0, 10, 10));
        view->setTooltip(c.text);
        if (c.id) view->setTooltipID(c.id);
        EXPECT_EQ(view->hasTooltip(), c.has);
        if (c.id) {
            ASSERT_NE(view->getTooltipID(), nullptr);
            EXPECT_EQ(String(view->getTooltipID()), String(c.id));
        } else {
            EXPECT_EQ(view->getTooltipID(), nullptr);
        }
        String out;
        // Succeeds with an empty text too, and gives the text alone: for the case with mixer.gain
        // and no text, out is empty rather than holding the identifier.
        EXPECT_TRUE(view->getTooltip(out, nullptr));
        EXPECT_EQ(out, String(c.text));
        view->release();
    }
    auto* view = new TestView("tip", FRect(0, 0, 10, 10));
    view->setTooltipID(u"first");
    view->setTooltipID(u"second");
    EXPECT_EQ(String(view->getTooltipID()), String(u"second")) << "one cell, updated in place";
    view->release();
}

TEST_F(ViewInput, aViewAsksTheDesktopForACursorUnlessItIsAlreadyCurrent) {
    auto* hand = new UCursor;
    auto* cross = new UCursor;
    UCursor::registerCursor(hand, "test-hand");
    struct Case {
        const char* name;
        PressView* asking;
        UCursor* cursor;
        const char8* byName;
        bool answer;
        UCursor* current;
        // The desktop's state runs on from case to case, so their order matters: upper asks for
        // hand in the second case, but lower, which showed it in the first, is still the owner.
        PressView* owner;
    };
    const Case cases[] = {
        {"a new cursor is shown for its view", lower, hand, nullptr, true, hand, lower},
        {"the current cursor answers at once and keeps its owner", upper, hand, nullptr, true, hand, lower},
        {"another cursor changes hands", upper, cross, nullptr, true, cross, upper},
        {"a registered name is looked up", lower, nullptr, "test-hand", true, hand, lower},
        {"an unknown name asks for nothing", upper, nullptr, "no-such-cursor", false, hand, lower},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.byName ? c.asking->setCursor(c.byName) : c.asking->setCursor(c.cursor), c.answer);
        EXPECT_EQ(desktop.getCursor(), c.current);
        EXPECT_EQ(desktop.getCursorOwner(), c.owner);
    }
    // Reset gives up the cursor and the ownership together. Upper then has to set cross again, to
    // be an owner whose removal can be observed.
    lower->resetCursor();
    EXPECT_EQ(desktop.getCursorOwner(), nullptr);
    EXPECT_NE(desktop.getCursor(), hand);
    upper->setCursor(cross);
    ASSERT_TRUE(box->removeSubView(upper));
    EXPECT_EQ(desktop.getCursorOwner(), nullptr) << "a removed view no longer holds the cursor";
    upper->release();
    // The removal left the reference with the test, which has just released it; the field is
    // cleared so that nothing uses the view again.
    upper = nullptr;
    // The name is set to null before the test gives up its cursors, so that the register does not
    // go on naming a cursor the test has released.
    UCursor::registerCursor(nullptr, "test-hand");
    hand->release();
    cross->release();
}

namespace {

// A window that keeps its own focus view (type 8).
class OwnFocusWindow : public TestWindow {
public:
    OwnFocusWindow() : TestWindow(FRect(0, 0, 100, 100)) {}
    // hasFocus goes by this type: with 8 it asks for the window's own focus view instead of the
    // desktop's.
    int32 getWindowType() const override { return 8; }
};

} // namespace

TEST_F(ViewInput, inAWindowWithItsOwnFocusTheWindowsFocusViewHasTheFocus) {
    auto* own = new OwnFocusWindow;
    ASSERT_TRUE(own->open());
    auto* inside = new TestView("inside", FRect(0, 0, 10, 10));
    ASSERT_TRUE(own->addSubView(inside));
    desktop.setFocusView(inside);
    EXPECT_FALSE(inside->hasFocus()) << "the desktop's focus does not count there";
    own->setFocusView(inside);
    EXPECT_TRUE(inside->hasFocus());
    desktop.setFocusView(nullptr);
    EXPECT_TRUE(inside->hasFocus());
    own->setFocusView(nullptr);
    own->close();
    own->release();
}
