// The alternate view showing one subview by its value, following a resize with
// "resize-sets-value", moving the focus into the subview shown and routing messages to it; the
// visibility switch reporting its own visibility through its value, and which alternative is on
// screen when it lies inside one.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/layout/ualternateview.h"
#include "sequencer/ui/layout/uvisibiltyswitchcontrol.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A subview that notes the messages it is handed and answers 7.
class MessageTakingView : public UView {
public:
    explicit MessageTakingView(const FRect& frame) : UView(URect(frame), u"pane") {}
    // The answer 7 differs from the 0 that the wheel gets, so a test can tell that this view's
    // answer came back. The message needs an ID that is not null, as a std::string is built
    // straight from it.
    int32 handleMessage(FMessage* message) override {
        taken.push_back(message->getID());
        return 7;
    }
    std::vector<std::string> taken;
};

// An alternate view over three subviews 100 x 20, 200 x 20 and 300 x 20; the caller's value
// reference passes to the view.
UAlternateView* alternateOverThree(UValue* value, uint32 style) {
    auto* view = new UAlternateView(URect(FRect(0, 0, 300, 20)), value, style);
    // The view holds its own reference by now. A test that goes on using the value after the view
    // is gone, or releases it itself, must call addRef before coming here.
    value->release();
    for (int32 width : {100, 200, 300}) view->addSubView(new MessageTakingView(FRect(0, 0, width, 20)));
    return view;
}

// Answers -1 for no visible subview and -2 for several, so that two subviews shown at once fail a
// test instead of passing as the first.
int32 shownIndex(const UView& view) {
    int32 shown = -1;
    for (int32 i = 0; i < view.countSubViews(); ++i) {
        const UView* sub = view.getSubViewAt(i);
        if (!sub->isVisible()) continue;
        if (shown >= 0) return -2; // more than one
        shown = i;
    }
    return shown;
}

TEST(UAlternateViewTest, theValueChoosesTheOneSubviewShown) {
    using A = UAlternateView;
    struct Case {
        const char* name;
        int32 min;
        int32 max;
        int32 value;
        uint32 style;
        int32 shown; // -1: none
    };
    // The value counts from the minimum: 1 in 1..3 is position 0. With kUseNormalized the position
    // is the fraction times the three subviews, cut to a whole number: 0.5 * 3 = 1.5 shows 1 and
    // 0.999 * 3 = 2.997 shows 2. The full 1.0 would give 3, one past the end, and is held at 2
    // even without kLimitLast.
    const Case cases[] = {
        {"first", 0, 2, 0, 0, 0},
        {"last", 0, 2, 2, 0, 2},
        {"counted from the minimum", 1, 3, 1, 0, 0},
        {"past the subviews: none", 0, 5, 5, 0, -1},
        {"past the subviews with limitLast: the last", 0, 5, 5, A::kLimitLast, 2},
        {"normalised 0.999 of three: the third", 0, 1000, 999, A::kUseNormalized, 2},
        {"normalised 1.0: also the third", 0, 1000, 1000, A::kUseNormalized, 2},
        {"normalised 0.5: the second", 0, 1000, 500, A::kUseNormalized, 1},
        {"normalised 0: the first", 0, 1000, 0, A::kUseNormalized, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UIntValue(c.min, c.max);
        // Set before the view exists, so these rows test the choice made while the subviews are
        // added and not the reaction to a change.
        value->setValue(c.value);
        UAlternateView* view = alternateOverThree(value, c.style);
        EXPECT_EQ(shownIndex(*view), c.shown);
        for (int32 i = 0; i < view->countSubViews(); ++i)
            EXPECT_EQ((view->getSubViewAt(i)->getFlags() & UView::kDisabled) != 0, i != c.shown)
                << "hidden subviews are disabled";
        UView* current = view->currentChild();
        EXPECT_EQ(current ? view->indexOfSubView(current) : -1, c.shown)
            << "the current child is the one shown";
        view->release();
    }
}

TEST(UAlternateViewTest, aChangeOfTheValueSwitchesAndFollowsItsEnabledState) {
    auto* value = new UIntValue(0, 2);
    // Delivers the change inside setValue. Without it the view would hear of the change only when
    // the update handler delivers the deferred ones, and the checks right after setValue would
    // come too early.
    value->setImmediateNotification(true);
    // The helper gives up one reference; this second one keeps the value usable for the test,
    // which returns it below.
    value->addRef();
    UAlternateView* view = alternateOverThree(value, 0);
    value->setValue(1);
    EXPECT_EQ(shownIndex(*view), 1);
    value->getPlug()->setEnabled(false);
    EXPECT_FALSE(view->isEnabled());
    value->release();
    view->release();

    auto* always = new UIntValue(0, 2);
    always->setImmediateNotification(true);
    always->addRef();
    UAlternateView* active = alternateOverThree(always, UAlternateView::kAlwaysActive);
    always->getPlug()->setEnabled(false);
    EXPECT_TRUE(active->isEnabled()) << "alwaysActive";
    EXPECT_TRUE(active->getSubViewAt(0)->isEnabled());
    always->release();
    active->release();
}

TEST(UAlternateViewTest, theWheelGoesOnAndOtherMessagesReachTheSubviewShown) {
    auto* value = new UIntValue(1, 3);
    value->setValue(2);
    UAlternateView* view = alternateOverThree(value, 0);
    // The wheel message is turned down with 0 and must not reach a subview either, which is why
    // the lists below are expected to hold the other message or nothing.
    FMessage wheel(UDesktop::kWheelMessage);
    EXPECT_EQ(view->handleMessage(&wheel), 0);
    FMessage other("Something");
    EXPECT_EQ(view->handleMessage(&other), 7);
    // With the minimum 1 the value 2 shows the second subview: the message goes there, not to
    // the subview at position 2, which is hidden.
    EXPECT_EQ(static_cast<MessageTakingView*>(view->getSubViewAt(1))->taken,
              std::vector<std::string>{"Something"});
    EXPECT_TRUE(static_cast<MessageTakingView*>(view->getSubViewAt(2))->taken.empty());
    EXPECT_TRUE(static_cast<MessageTakingView*>(view->getSubViewAt(0))->taken.empty());
    view->release();
}

TEST(UAlternateViewTest, setIndexSpreadsThePositionOverTheSubviews) {
    struct Case {
        const char* name;
        int32 min;
        int32 max;
        uint32 style;
        int32 subviews;
        bool answer;
        float normalized;
    };
    // Always index 1; the value starts at a quarter.
    const Case cases[] = {
        {"index 1 of 3: the middle", 0, 100, 0, 3, true, 0.5f},
        {"a maximum of 0: the middle as well", -10, 0, 0, 3, true, 0.5f},
        {"limitLast with a maximum of 0: the end", -10, 0, UAlternateView::kLimitLast, 3, true, 1.0f},
        {"one subview: nothing", 0, 100, 0, 1, false, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UIntValue(c.min, c.max);
        value->setNormalized(0.25f);
        value->addRef();
        auto* view = new UAlternateView(URect(FRect(0, 0, 10, 10)), value, c.style);
        value->release();
        for (int32 i = 0; i < c.subviews; ++i)
            view->addSubView(new UView(URect(FRect(0, 0, 10, 10)), u"pane"));
        // Position i of n subviews stands at i / (n - 1) of the range, so index 1 of 3 is 1 / 2;
        // with kLimitLast and a maximum of 0 it goes to the end instead. A single subview would
        // make that a division by zero: the call then answers false and the value keeps its 0.25.
        EXPECT_EQ(view->setIndex(1, false), c.answer);
        EXPECT_FLOAT_EQ(value->plugGetNormalized(), c.normalized);
        view->release();
        value->release();
    }
}

TEST(UAlternateViewTest, resizeToChildFollowsTheSubviewShown) {
    auto* value = new UIntValue(0, 2);
    value->setImmediateNotification(true);
    value->addRef();
    UAlternateView* view = alternateOverThree(value, UAlternateView::kResizeToChild);
    // The view was made 300 wide and has already come down to its first subview. The style of the
    // same name in UAlignView only grows the view, while this one follows in both directions.
    EXPECT_EQ(view->getFrameRect().rect, FRect(0, 0, 100, 20));
    value->setValue(2);
    EXPECT_EQ(view->getFrameRect().rect, FRect(0, 0, 300, 20));
    value->setValue(1);
    EXPECT_EQ(view->getFrameRect().rect, FRect(0, 0, 200, 20)) << "shrinks too: hidden subviews do not count";
    value->release();
    view->release();
}

TEST(UAlternateViewTest, aResizeChoosesTheBestFittingSubviewAndSetsTheValue) {
    struct Case {
        const char* name;
        int32 width;
        int32 chosen;
    };
    // A subview fits when its saved width is no more than the new one: 250 has room for 100 and
    // 200 and takes 200. When nothing fits, as with 50, the smallest is taken.
    const Case cases[] = {
        {"room for the two smaller: the larger of them", 250, 1},
        {"room for all: the largest", 320, 2},
        {"room for none: the smallest", 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UIntValue(0, 2);
        value->setImmediateNotification(true);
        value->addRef();
        UAlternateView* view = alternateOverThree(value, UAlternateView::kResizeSetsValue);
        // The frames have to be saved because the chosen subview is stretched to the view, from
        // 200 to 250 in the first row, after which its own frame no longer tells the width it was
        // made with.
        EXPECT_EQ(view->getSavedFrames().size(), 3u);
        EXPECT_EQ(view->getSmallestChild(), view->getSubViewAt(0));
        view->setSize(URect(FRect(0, 0, c.width, 20)), true);
        EXPECT_EQ(value->getValue(), c.chosen);
        EXPECT_EQ(shownIndex(*view), c.chosen);
        EXPECT_EQ(view->getSubViewAt(c.chosen)->getFrameRect().rect, FRect(0, 0, c.width, 20))
            << "the chosen subview fills the view";
        value->release();
        view->release();
    }
}

TEST(UAlternateViewTest, removingTheSmallestSubviewFindsTheNextSmallest) {
    auto* value = new UIntValue(0, 2);
    UAlternateView* view = alternateOverThree(value, UAlternateView::kResizeSetsValue);
    UView* first = view->getSubViewAt(0);
    // Asserted because the release on the next line is right only if the removal has handed the
    // subview's reference back; after a failed removal the view would still own it.
    ASSERT_TRUE(view->removeSubView(first));
    first->release();
    EXPECT_EQ(view->getSavedFrames(), (std::vector<FRect>{{0, 0, 200, 20}, {0, 0, 300, 20}}));
    EXPECT_EQ(view->getSmallestChild(), view->getSubViewAt(0));
    view->release();
}

class AlternateFocus : public ViewTreeTest {
protected:
    UController controller;
    UDesktop desktop;
};

TEST_F(AlternateFocus, theFocusMovesIntoTheSubviewShownWhenItsOwnGoes) {
    struct Case {
        const char* name;
        bool focusInside; // in the subview being hidden, else elsewhere
        int32 next;       // the value switched to; 5 shows nothing
        int32 focused;    // index of the subview whose field has the focus; -1: the outside view, -2: none
    };
    const Case cases[] = {
        {"from the hidden subview into the one shown", true, 1, 1},
        {"nothing shown: no field is given the focus (the hidden one loses it)", true, 5, -2},
        {"the focus elsewhere stays there", false, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UIntValue(0, 5);
        value->setImmediateNotification(true);
        auto* view = new UAlternateView(URect(FRect(0, 0, 100, 50)), value, 0);
        std::vector<UView*> fields;
        for (int32 i = 0; i < 2; ++i) {
            auto* pane = new UView(URect(FRect(0, 0, 100, 50)), u"pane");
            auto* field = new UView(URect(FRect(10, 10, 60, 30)), u"field");
            field->setFocusable(true);
            pane->addSubView(field);
            fields.push_back(field);
            view->addSubView(pane);
        }
        auto* outside = new UView(URect(FRect(0, 60, 50, 80)), u"outside");
        outside->setFocusable(true);
        window->addSubView(outside);
        window->addSubView(view);
        (c.focusInside ? fields[0] : outside)->takeFocus();
        value->setValue(c.next);
        // -2 has to be tested before the general negative case, or it would be taken for the
        // outside view.
        const UView* expected = c.focused == -2 ? nullptr
                                : c.focused < 0 ? outside
                                                : fields[size_t(c.focused)];
        EXPECT_EQ(desktop.getFocusView(), expected);
        // The desktop serves every row, so it lets go of the focus before the views are released,
        // and the next row starts without one.
        desktop.setFocusView(nullptr);
        window->removeSubView(view);
        window->removeSubView(outside);
        view->release();
        outside->release();
        value->release();
    }
}

// Notes the subviews it is asked to size.
class SizeRequestNoter : public UView {
public:
    SizeRequestNoter() : UView(URect(FRect(0, 0, 200, 200)), u"holder") {}
    // The request is noted before the base class carries it out, and the base's answer is handed
    // on unchanged, so the holder sizes its subviews like a plain view.
    bool setSubViewSize(UView* subView, const URect& frame, bool invalidate) override {
        asked.push_back(subView);
        return UView::setSubViewSize(subView, frame, invalidate);
    }
    std::vector<UView*> asked;
};

TEST_F(AlternateFocus, requestParentResizeAsksTheParentForTheSubviewShownWhileOpen) {
    auto* value = new UIntValue(0, 5);
    value->setImmediateNotification(true);
    auto* holder = new SizeRequestNoter;
    auto* view = new UAlternateView(URect(FRect(0, 0, 100, 50)), value, UAlternateView::kRequestParentResize);
    // From here on the view alone keeps the value alive, so the setValue calls below depend on
    // holder, which owns the view, being released last.
    value->release();
    holder->addSubView(view);
    for (int32 i = 0; i < 2; ++i) view->addSubView(new UView(URect(FRect(0, 0, 100, 50)), u"pane"));
    EXPECT_TRUE(holder->asked.empty()) << "not in an open window";
    window->addSubView(holder);
    // Attaching to the window may itself ask for a size. The list is emptied so that the check
    // below covers just the switch of the value.
    holder->asked.clear();
    value->setValue(1);
    EXPECT_EQ(holder->asked, std::vector<UView*>{view->getSubViewAt(1)});
    holder->asked.clear();
    value->setValue(5);
    EXPECT_TRUE(holder->asked.empty()) << "nothing shown: nothing asked";
    window->removeSubView(holder);
    holder->release();
}

TEST(UVisibiltySwitchControlTest, showingAndHidingMoveTheValueToItsEnds) {
    using V = UVisibiltySwitchControl;
    struct Case {
        const char* name;
        uint32 style;
        bool startVisible;
        bool show; // else hide
        int32 start;
        int32 after;
    };
    // The value starts at 3 inside 0..10, so a move to either end and no move at all can be told
    // apart. The words act on a change of visibility: showing what is visible or hiding what is
    // hidden leaves the 3.
    const Case cases[] = {
        {"show-on: the maximum", V::kShowOn, false, true, 3, 10},
        {"show-off: the minimum", V::kShowOff, false, true, 3, 0},
        {"show-on wins over show-off", V::kShowOn | V::kShowOff, false, true, 3, 10},
        {"shown while visible: untouched", V::kShowOn, true, true, 3, 3},
        {"hide-on: the maximum", V::kHideOn, true, false, 3, 10},
        {"hide-off: the minimum", V::kHideOff, true, false, 3, 0},
        {"hidden while hidden: untouched", V::kHideOff, false, false, 3, 3},
        {"show words do nothing on hide", V::kShowOn, true, false, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UIntValue(0, 10);
        value->setValue(c.start);
        auto* control = new UVisibiltySwitchControl(URect(FRect(0, 0, 10, 10)), value, c.style);
        // The qualified call runs the base class's hide and skips the switch's own one, so the
        // control starts hidden with its value still at 3.
        if (!c.startVisible) control->UView::hide();
        ASSERT_EQ(control->isVisible(), c.startVisible);
        if (c.show)
            control->show();
        else
            control->hide();
        EXPECT_EQ(control->isVisible(), c.show);
        EXPECT_EQ(value->getValue(), c.after);
        EXPECT_FALSE(control->isValueTarget());
        control->release();
        value->release();
    }
}

class VisibilitySwitchOnScreen : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = openWindow("w");
    }
    void TearDown() override {
        // A test that closes the window itself sets the pointer to null, so it is checked before
        // it is used. What the close posts is delivered before the base class takes its parts
        // down.
        if (window && window->isWindowOpen()) window->close();
        deliverPosted();
        WindowTest::TearDown();
    }
    JournalWindow* window = nullptr;
};

TEST_F(VisibilitySwitchOnScreen, aSwitchInsideAnAlternativeReportsWhetherItsAlternativeIsOnScreen) {
    using V = UVisibiltySwitchControl;
    // Two pages, each with a switch of its own value (0..1, "show-on hide-off").
    auto* index = new UIntValue(0, 1);
    index->setImmediateNotification(true);
    auto* pages = new UAlternateView(URect(FRect(0, 0, 100, 50)), index, 0);
    std::vector<UIntValue*> reports;
    for (int32 i = 0; i < 2; ++i) {
        auto* page = new UView(URect(FRect(0, 0, 100, 50)), u"page");
        // The switch lies two levels below the page that the alternate view hides, and no step
        // calls show or hide on the switch itself, so it has to learn of its ancestors' changes.
        auto* inner = new UView(URect(FRect(0, 0, 100, 50)), u"inner");
        page->addSubView(inner);
        auto* report = new UIntValue(0, 1);
        report->setImmediateNotification(true);
        reports.push_back(report);
        // Shown moves the value to its maximum and hidden to its minimum, here 1 and 0, so while
        // the window is open each report reads 1 exactly when its switch is on screen.
        inner->addSubView(new V(URect(FRect(0, 0, 1, 1)), report, V::kShowOn | V::kHideOff));
        pages->addSubView(page);
    }
    auto reported = [&] { return std::vector<int32>{reports[0]->getValue(), reports[1]->getValue()}; };
    EXPECT_EQ(reported(), (std::vector<int32>{0, 0})) << "nothing on screen before the window has it";
    window->addSubView(pages);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<int32> reported;
    };
    // The steps build on one another, so their order must be kept: each starts from the state the
    // one before has left, and the first does nothing because adding the pages has already shown
    // page 0.
    const Step steps[] = {
        {"the window shows the first page", [] {}, {1, 0}},
        {"the second page shown", [&] { index->setValue(1); }, {0, 1}},
        {"the first page again", [&] { index->setValue(0); }, {1, 0}},
        {"the pages hidden", [&] { pages->hide(); }, {0, 0}},
        {"and shown again", [&] { pages->show(); }, {1, 0}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(reported(), step.reported) << step.what;
    }
    // A hide would have set the first report to 0. The close does not count as one, so the last
    // state stays in the values, which the test still owns.
    window->close();
    window = nullptr;
    EXPECT_EQ(reported(), (std::vector<int32>{1, 0})) << "a closing window changes nothing";
    index->release();
    for (UIntValue* report : reports) report->release();
}

} // namespace
