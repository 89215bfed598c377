// Collapsible sections made from skin templates: opening makes the content, closing discards it
// (or keeps it with "static-expand", attached again on reopening) and tells the controller; the
// 250 ms animation on the test clock; the sizer value; the bound value both ways; the start and
// always-open styles; title clicks alone and in a group; the open state remembered for a section
// taken out of an open window; the skin's "expandable" element; the curtain's refusals.
#include "sequencer/ui/layout/uexpandview.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/layout/ucurtainview.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "tests/support/ui/installedskin.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Notes the messages the sections send; its "field" views take the focus.
class SectionController : public SkinTestController {
public:
    // Both lists grow together, so the same index in each belongs to one message. A message
    // without an ID is noted as an empty string, since a std::string cannot be made from null.
    int32 handleMessage(FMessage* message) override {
        messages.push_back(message->getID() ? message->getID() : "");
        parents.push_back(message->getObject(UExpandView::kParentAttribute));
        return 0;
    }
    // Null for other names and for a missing element. The field takes its frame from the skin
    // element, and being focusable it can serve the focus test below.
    UView* createView(const char8* name, UIViewElement* element) override {
        if (std::string(name ? name : "") != "field" || !element) return nullptr;
        auto* field = new UView(URect(element->getSizeRect()), u"field");
        field->setFocusable(true);
        return field;
    }
    std::vector<std::string> messages;
    std::vector<CmObject*> parents;
};

// A value that counts the edits reported to it.
class SectionEditCountingValue : public UIntValue {
public:
    SectionEditCountingValue() : UIntValue(0, 1) {}
    // Counts, then passes the call on so that the base value still handles the edit. A plain
    // setValue() does not count: after setValue(1) in the test of the removed section, the first
    // edit counted is the one made by the removal.
    void valueEdited() override {
        ++edits;
        UIntValue::valueEdited();
    }
    int32 edits = 0;
};

// A container that groups the sections below it.
class AwareView : public UView {
public:
    explicit AwareView(const FRect& frame) : UView(URect(frame), u"group") {}
    // The answer 1 makes this view the group for the sections beneath it, even with other views in
    // between. Other messages, and null, go to the base class.
    int32 handleMessage(FMessage* message) override {
        return message && message->isMessage(UExpandView::kRackAwareMessage) ? 1
                                                                             : UView::handleMessage(message);
    }
};

// The usual style here: the section opens downwards and its title takes clicks. Tests add further
// flags to it.
constexpr int32 kSection = UExpandView::kVertical | UExpandView::kTitleExpand;

// Each test gets a test clock, an installed skin, a controller that notes messages and an open
// window. Value changes reach a section when deliver() runs, and animations move when the timer is
// ticked, so a test decides when both happen.
class ExpandViewTest : public WindowTest {
protected:
    // The skin is installed before a test can add a section, because the title band is made from a
    // template at the moment of attaching.
    void SetUp() override {
        WindowTest::SetUp();
        skin = new InstalledSkin("layout/expandviews.xml");
        sections = new SectionController;
        window = openWindow("w");
    }
    // The order matters: animations stop before their views go, the window closes next, and what
    // is still queued is delivered while the controller lives. The controller and the skin follow
    // last, so nothing pending meets a released object.
    void TearDown() override {
        UAnimationTimer::removeAll();
        if (window && window->isWindowOpen()) window->close();
        deliverPosted();
        deliver();
        sections->release();
        delete skin;
        WindowTest::TearDown();
    }
    // A changed value does not reach its section by itself here; tests call this after setValue()
    // and before they look at the section.
    static void deliver() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
    // Runs the animation timer on the test clock until nothing animates (at most two seconds).
    void animate() {
        // The tick comes before the clock moves on, so the first one sees the time as the caller
        // left it. In steps of 10 ms an animation of 250 ms needs about 26 of the 200 rounds; the
        // limit keeps one that does not end from hanging the test.
        for (int i = 0; i < 200 && UAnimationTimer::hasAnimations(); ++i) {
            UAnimationTimer::tick(TestClock::now);
            TestClock::advance(10);
        }
    }
    // A section with the fixture's templates in parent (the window when null).
    UExpandView* section(int32 style, UValue* value = nullptr, UView* parent = nullptr,
                         const char8* content = "ExpContent") {
        // The frame's 20 is the height of the closed section. "ExpContent" is 100 high, so an open
        // section measures 120.
        auto* made = new UExpandView(URect(FRect(0, 0, 200, 20)), style, u"section", "ExpTitle", content,
                                     sections->getController(), value, u"sec");
        // Attaching does real work: the title is made, and the style or the value may open the
        // section at once. The parent owns the section from here on, and the pointer returned is
        // borrowed.
        EXPECT_TRUE((parent ? parent : static_cast<UView*>(window))->addSubView(made));
        return made;
    }
    static int32 height(const UView* view) { return view->getFrameRect().rect.getHeight(); }

    ScopedTestClock clock;
    InstalledSkin* skin = nullptr;
    SectionController* sections = nullptr;
    JournalWindow* window = nullptr;
};

} // namespace

TEST_F(ExpandViewTest, openingMakesTheContentAndClosingDiscardsOrKeepsIt) {
    struct Case {
        const char* what;
        int32 style;
        // Whether the content object survives closing.
        bool keeps;
    };
    const Case cases[] = {
        {"plain", kSection, false},
        {"static-expand", kSection | UExpandView::kStaticExpand, true},
    };
    for (const Case& c : cases) {
        // The controller serves both rounds, so the messages of the first must not count in the
        // second.
        sections->messages.clear();
        UExpandView* view = section(c.style);
        ASSERT_NE(view->getTitleView(), nullptr) << c.what << ": the title band is made on attaching";
        EXPECT_EQ(view->getCollapsedSize(), 20) << c.what;
        EXPECT_EQ(view->getContentView(), nullptr) << c.what << ": no content before the first opening";

        // True asks for the change at once, without animation; false lets it animate.
        ASSERT_TRUE(view->expand(true)) << c.what;
        UView* content = view->getContentView();
        ASSERT_NE(content, nullptr) << c.what;
        EXPECT_EQ(content->getParent(), view) << c.what;
        // The content starts under the band at 20 and is 100 high, which puts its bottom, and the
        // section's, at 120.
        EXPECT_EQ(content->getFrameRect().rect, FRect(0, 20, 200, 120)) << c.what << ": below the title band";
        EXPECT_EQ(height(view), 120) << c.what;
        EXPECT_TRUE(view->isExpanded()) << c.what;

        ASSERT_TRUE(view->collapse(true)) << c.what;
        EXPECT_FALSE(view->isExpanded()) << c.what;
        EXPECT_EQ(height(view), 20) << c.what;
        // Kept content is detached but remains the same object, and the controller hears nothing.
        // Discarded content is gone, and the controller is told once, with the section as the
        // parent named in the message.
        if (c.keeps) {
            EXPECT_EQ(view->getContentView(), content) << c.what << ": the content object stays";
            EXPECT_EQ(content->getParent(), nullptr) << c.what << ": out of the subviews";
            EXPECT_TRUE(sections->messages.empty()) << c.what;
        } else {
            EXPECT_EQ(view->getContentView(), nullptr) << c.what;
            EXPECT_EQ(sections->messages, std::vector<std::string>{UExpandView::kResetStateMessage})
                << c.what;
            EXPECT_EQ(sections->parents.back(), view) << c.what;
        }

        ASSERT_TRUE(view->expand(true)) << c.what;
        ASSERT_NE(view->getContentView(), nullptr) << c.what;
        EXPECT_EQ(view->getContentView()->getParent(), view)
            << c.what << ": shown again when the view reopens";
        if (c.keeps) {
            // The same object comes back, so whatever state its views hold survives the closing.
            EXPECT_EQ(view->getContentView(), content) << c.what;
        }
        EXPECT_EQ(height(view), 120) << c.what;
        EXPECT_EQ(view->countSubViews(), 2) << c.what << ": title and content, once each";
        // The next round starts with an empty window.
        window->removeAllSubViews();
    }
}

TEST_F(ExpandViewTest, withoutTemplatesOrControllerNothingOpens) {
    auto* bare = new UExpandView(URect(FRect(0, 0, 200, 20)), kSection, u"bare", "ExpTitle", "ExpContent",
                                 nullptr, nullptr, u"bare");
    window->addSubView(bare);
    // The templates exist here; the missing controller alone makes the opening fail.
    EXPECT_FALSE(bare->expand(true)) << "no controller";
    UExpandView* missing = section(kSection, nullptr, nullptr, "NoSuchTemplate");
    EXPECT_FALSE(missing->expand(true)) << "a template that cannot be made";
    // A failed opening leaves the section closed, which is why the collapse below has nothing to
    // do and answers false.
    EXPECT_FALSE(missing->isExpanded());
    EXPECT_FALSE(missing->collapse(true)) << "nothing to collapse";
    // Not added to a parent, so the test has to release this one itself.
    auto* detached = new UExpandView(URect(FRect(0, 0, 200, 20)), kSection, u"away", "ExpTitle", "ExpContent",
                                     sections->getController(), nullptr, u"away");
    EXPECT_FALSE(detached->expand(true)) << "a view that does not show";
    detached->release();
}

TEST_F(ExpandViewTest, theAnimationGrowsAndShrinksTheSectionAndSetsTheValue) {
    auto* value = new SectionEditCountingValue;
    UExpandView* view = section(kSection, value);
    // Switched on after attaching, so the opening below is the first thing that can animate.
    controller.animationsEnabled = true;
    ASSERT_TRUE(view->expand(false));
    EXPECT_TRUE(UAnimationTimer::isAnimating(view));
    // The value changes when the animation starts, not when it ends.
    EXPECT_EQ(value->getValue(), 1);
    EXPECT_EQ(value->edits, 1) << "set as the user's edit";
    EXPECT_FALSE(view->expand(false)) << "not while an animation runs";
    // This tick on the unmoved clock gives the animation its start. 125 of the 250 ms later the
    // height must lie between 20 and 120; just the bounds are checked, so the test does not depend
    // on the curve.
    UAnimationTimer::tick(TestClock::now);
    TestClock::advance(UExpandView::kAnimationMs / 2);
    UAnimationTimer::tick(TestClock::now);
    EXPECT_GT(height(view), 20);
    EXPECT_LT(height(view), 120) << "half way";
    // The clock is now 375 ms past the start, beyond the 250 ms, and animate() gives the tick that
    // finishes it.
    TestClock::advance(UExpandView::kAnimationMs);
    animate();
    EXPECT_EQ(height(view), 120);
    EXPECT_EQ(view->getContentView()->getFrameRect().rect, FRect(0, 20, 200, 120));

    ASSERT_TRUE(view->collapse(false));
    EXPECT_TRUE(view->isCollapsing());
    // While it closes, the section counts as expanded and collapsing together, though the value
    // already says 0. Code that asks for the state in between has to expect this.
    EXPECT_TRUE(view->isExpanded()) << "until the collapse has finished";
    EXPECT_EQ(value->getValue(), 0);
    animate();
    EXPECT_FALSE(view->isExpanded());
    EXPECT_FALSE(view->isCollapsing());
    EXPECT_EQ(height(view), 20);
    EXPECT_EQ(view->getContentView(), nullptr) << "discarded at the end";
    // Notices still queued for the value are delivered before the test gives it up.
    deliver();
    value->release();
}

TEST_F(ExpandViewTest, aChangedSizerAnimatesFromThePresentExtent) {
    auto* sizer = new UIntValue(0, 500);
    // The sizer replaces the content's own height of 100: the section opens to 20 for the band
    // plus 60, which is 80.
    sizer->setValue(60);
    UExpandView* view = section(kSection);
    view->setSizerValue(sizer);
    ASSERT_TRUE(view->expand(true));
    EXPECT_EQ(height(view), 80) << "the sizer is the content's extent";
    controller.animationsEnabled = true;
    // The section is already open, so the change animates from 80 to 20 plus 90, which is 110.
    sizer->setValue(90);
    deliver();
    ASSERT_TRUE(UAnimationTimer::isAnimating(view));
    UAnimationTimer::tick(TestClock::now);
    EXPECT_EQ(height(view), 80) << "the first step starts at the present extent, not the title band";
    TestClock::advance(UExpandView::kAnimationMs + 10);
    animate();
    EXPECT_EQ(height(view), 110);
    // The section is still in the window, so it lets go of the sizer before the test does.
    view->setSizerValue(nullptr);
    sizer->release();
}

TEST_F(ExpandViewTest, startAndAlwaysOpenStylesDecideTheFirstState) {
    struct Case {
        const char* what;
        // The value decides before start-expand does: with 0 the section stays closed. Always-open
        // comes before the value, so it opens even with 0, and a value of 1 opens a section that
        // has neither style.
        int32 style;
        int32 value; // -1: no value
        bool open;
        // What collapse() must answer. It is false for two reasons: the section is closed already,
        // or it is always open.
        bool collapses;
        // The controller's animations are on: the attachment opens at once all the same and
        // leaves them on.
        bool animations = false;
    };
    const Case cases[] = {
        {"start-expand without a value", kSection | UExpandView::kStartExpand, -1, true, true},
        {"start-expand with a value of 0", kSection | UExpandView::kStartExpand, 0, false, false},
        {"start-expand with a value of 1", kSection | UExpandView::kStartExpand, 1, true, true},
        {"always-open with a value of 0", kSection | UExpandView::kAlwaysOpen, 0, true, false},
        {"neither", kSection, -1, false, false},
        {"start-expand, animations on", kSection | UExpandView::kStartExpand, 1, true, true, true},
        {"always-open, animations on", kSection | UExpandView::kAlwaysOpen, -1, true, false, true},
        {"neither with a value of 1", kSection, 1, true, true},
        {"neither with a value of 1, animations on", kSection, 1, true, true, true},
        {"neither, animations on", kSection, -1, false, false, true},
    };
    for (const Case& c : cases) {
        UIntValue* value = nullptr;
        if (c.value >= 0) {
            value = new UIntValue(0, 1);
            value->setValue(c.value);
        }
        // Set before the section is added, because attaching is the moment under test.
        controller.animationsEnabled = c.animations;
        UExpandView* view = section(c.style, value);
        // Opening on attaching must not animate, but the controller's own setting has to be the
        // same afterwards.
        EXPECT_EQ(controller.animationsEnabled, c.animations) << c.what << ": restored";
        EXPECT_FALSE(UAnimationTimer::isAnimating(view)) << c.what;
        EXPECT_EQ(view->isExpanded(), c.open) << c.what;
        EXPECT_EQ(height(view), c.open ? 120 : 20) << c.what;
        EXPECT_EQ(view->collapse(true), c.collapses) << c.what;
        if (!c.collapses) {
            // A refused collapse leaves the section in the state it had, open or closed.
            EXPECT_EQ(view->isExpanded(), c.open) << c.what << ": unchanged";
        }
        window->removeAllSubViews();
        deliver();
        if (value) value->release();
    }
}

TEST_F(ExpandViewTest, theSectionFollowsItsValue) {
    auto* value = new UIntValue(0, 1);
    UExpandView* view = section(kSection, value);
    value->setValue(1);
    // With animations off, delivering the change brings the section straight to its full height;
    // no tick is needed.
    deliver();
    EXPECT_TRUE(view->isExpanded());
    EXPECT_EQ(height(view), 120);
    value->setValue(0);
    deliver();
    EXPECT_FALSE(view->isExpanded());
    EXPECT_EQ(height(view), 20);
    value->release();
}

TEST_F(ExpandViewTest, titleClicksToggleAloneOrTheWholeGroup) {
    struct Case {
        const char* what;
        bool grouped;
        int32 modifiers;
        // The open sections before the click, from left to right; "after" has the same order.
        bool before[3];
        int32 clicked;
        bool after[3];
    };
    // With alt the clicked section decides for the group. In {false, false, true} a click on 0,
    // which is closed, opens all three; in {true, true, false} a click on 1, which is open, closes
    // all three.
    const Case cases[] = {
        {"a plain click opens one and closes the others",
         true,
         0,
         {true, false, true},
         1,
         {false, true, false}},
        {"a plain click closes just that one", true, 0, {true, false, true}, 0, {false, false, true}},
        {"alt opens all", true, IMainLoop::kAlt, {false, false, true}, 0, {true, true, true}},
        {"alt closes all", true, IMainLoop::kAlt, {true, true, false}, 1, {false, false, false}},
        {"control toggles one alone", true, IMainLoop::kControl, {true, false, true}, 1, {true, true, true}},
        {"without a group a plain click does not open",
         false,
         0,
         {false, false, true},
         0,
         {false, false, true}},
        {"without a group control still opens",
         false,
         IMainLoop::kControl,
         {false, false, false},
         0,
         {true, false, false}},
    };
    for (const Case& c : cases) {
        UView* holder = new AwareView(FRect(0, 0, 400, 300));
        // Without a group a plain view takes the holder's place, so the aware message gets no 1
        // from it.
        if (!c.grouped) {
            holder->release();
            holder = new UView(URect(FRect(0, 0, 400, 300)), u"plain");
        }
        window->addSubView(holder);
        std::vector<UExpandView*> views;
        for (int32 i = 0; i < 3; ++i) {
            // Each section sits in a column of its own, at x 0, 120 and 240. They are therefore
            // not siblings, and can find each other just through the ancestor that answers the
            // aware message.
            auto* inner = new UView(URect(FRect(i * 120, 0, i * 120 + 110, 300)), u"column");
            holder->addSubView(inner);
            views.push_back(section(kSection, nullptr, inner));
            if (c.before[i]) views.back()->expand(true);
        }
        // The mouse call passes a point and no keys; the section asks the controller for the
        // modifiers. They are cleared right after the click so that the next round starts without
        // them.
        controller.setModifiers(c.modifiers);
        // The point lies inside the band of 20. The click is answered with true even where it
        // opens nothing, as in the plain click without a group.
        EXPECT_TRUE(views[size_t(c.clicked)]->onMouseDown(UPoint(5, 5))) << c.what;
        controller.setModifiers(0);
        for (int32 i = 0; i < 3; ++i)
            EXPECT_EQ(views[size_t(i)]->isExpanded(), c.after[i]) << c.what << " " << i;
        window->removeAllSubViews();
    }
}

TEST_F(ExpandViewTest, clicksOutsideTheTitleBandOrWhileATextIsEditedDoNothing) {
    UExpandView* view = section(kSection);
    // There is no group here, and a plain click would not open the section anyway. With control
    // held, a refusal must come from the case being tested.
    controller.setModifiers(IMainLoop::kControl);
    auto* editor = new UView(URect(FRect(0, 0, 10, 10)), u"editor");
    window->addSubView(editor);
    desktop->setEditingView(editor);
    EXPECT_FALSE(view->onMouseDown(UPoint(5, 5))) << "an in-place edit is open";
    EXPECT_FALSE(view->isExpanded());
    desktop->setEditingView(nullptr);
    // The band ends at 20, so y 25 is outside it.
    EXPECT_FALSE(view->onMouseDown(UPoint(5, 25))) << "below the title band";
    UExpandView* untitled = section(UExpandView::kVertical);
    EXPECT_FALSE(untitled->onMouseDown(UPoint(5, 5))) << "without title-expand";
    // The same click that was refused during the edit now opens the section, which shows that the
    // edit alone had stopped it.
    EXPECT_TRUE(view->onMouseDown(UPoint(5, 5)));
    EXPECT_TRUE(view->isExpanded());
    controller.setModifiers(0);
}

TEST_F(ExpandViewTest, aFocusedFieldKeepsTheFocusAcrossAnAnimatedOpening) {
    UExpandView* view = section(kSection | UExpandView::kStaticExpand);
    ASSERT_TRUE(view->expand(true));
    // The content's first subview is the "field" that the controller's createView() makes.
    UView* field = view->getContentView()->getFirstSubView();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isFocusable());
    // The focus has to be on the field before the animated opening starts, because that is when
    // the section notes the path to it.
    field->takeFocus();
    ASSERT_EQ(desktop->getFocusView(), field);
    controller.animationsEnabled = true;
    // Opening again while open animates from where it is; the path to the field is kept.
    ASSERT_TRUE(view->expand(false));
    // Takes the focus away while the animation runs, so that finding it on the field afterwards is
    // the section's doing.
    desktop->clearFocusView();
    animate();
    EXPECT_EQ(desktop->getFocusView(), field) << "the field has the focus back after the animation";
}

TEST_F(ExpandViewTest, anOpenSectionTakenOutOfAnOpenWindowIsRememberedAsOpen) {
    auto* value = new SectionEditCountingValue;
    // Set before attaching, so the section opens as it is added. This is not an edit, and the
    // count is still 0.
    value->setValue(1);
    UExpandView* view = section(kSection, value);
    ASSERT_TRUE(view->isExpanded());
    // The test's own reference keeps the section alive between taking it out and adding it again.
    view->addRef();
    ASSERT_TRUE(window->removeSubView(view));
    EXPECT_TRUE(value->isEditing()) << "marked";
    EXPECT_EQ(value->edits, 1) << "and reported";
    // Coming back clears the mark and reports a second edit; the section opens again because the
    // value is still 1.
    ASSERT_TRUE(window->addSubView(view));
    EXPECT_FALSE(value->isEditing()) << "the mark is cleared when it comes back";
    EXPECT_EQ(value->edits, 2);
    EXPECT_TRUE(view->isExpanded());
    // Closes the section through its value, for the counterpart: a closed one leaves no mark when
    // it is taken out.
    value->setValue(0);
    deliver();
    view->addRef();
    ASSERT_TRUE(window->removeSubView(view));
    EXPECT_FALSE(value->isEditing()) << "a closed section is not marked";
    // It is not added again this time, so the test gives up the reference taken above.
    view->release();
    deliver();
    value->release();
}

TEST_F(ExpandViewTest, theSkinBuildsASectionFromItsElement) {
    auto* sizer = new UIntValue(0, 500);
    sizer->setValue(50);
    // Both values are published before the page is made, because the element is bound to them by
    // name.
    sections->publish("size", sizer);
    sections->publish("open", new UIntValue(0, 1));
    UView* page = UIWizard::instance()->createViewFromTemplate("Page", sections->getController(), window);
    ASSERT_NE(page, nullptr);
    UExpandView* view = nullptr;
    // Takes the first section among the page's subviews; the type is checked before the cast.
    for (UView* sub = page->getFirstSubView(); sub && !view; sub = page->getNextSubView(sub))
        if (sub->isTypeOf("UExpandView")) view = static_cast<UExpandView*>(sub);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getStyle(), kSection | UExpandView::kStaticExpand);
    EXPECT_EQ(String(view->getIdentifier()), String(u"sec1"));
    EXPECT_EQ(view->getValue(), sections->findValue("open"));
    ASSERT_NE(view->getTitleView(), nullptr);
    // The published value opens the section as in theSectionFollowsItsValue, after delivery.
    sections->findValue("open")->setValue(1);
    deliver();
    EXPECT_TRUE(view->isExpanded());
    EXPECT_EQ(height(view), 70) << "title 20 and the sizer's 50";
    page->release();
}

TEST_F(ExpandViewTest, aCurtainCoversOnlyAViewItCanShow) {
    // The curtain is a local object, so it must not be left with a parent; the checks after the
    // two refusals confirm that it has none.
    UCurtainView curtain;
    auto* empty = new UView(URect(FRect(0, 0, 0, 0)), u"empty");
    window->addSubView(empty);
    EXPECT_FALSE(curtain.cover(empty, 100, 100, false)) << "an empty view";
    // The view is 150 wide from x 350 and runs over the window's edge.
    auto* clipped = new UView(URect(FRect(350, 0, 500, 50)), u"clipped");
    window->addSubView(clipped);
    EXPECT_FALSE(curtain.cover(clipped, 100, 100, true)) << "not entirely visible";
    EXPECT_EQ(curtain.getParent(), nullptr);
    EXPECT_FALSE(curtain.isWaiting());
    // Made from a curtain that covers nothing, the copy has full opacity.
    UCurtainView copy(curtain);
    EXPECT_EQ(copy.getOpacity(), 1.0f);
    EXPECT_FALSE(copy.isWaiting()) << "a copy has no timer";
}

TEST_F(ExpandViewTest, aClickThatOpensWithoutAnimationSetsTheValueToo) {
    struct Case {
        const char* what;
        // The controller's switch. The two cases reach the same result by different ways: the
        // switch is off, or it is on and the section's style forbids animation.
        bool animationSwitch;
        int32 style;
    };
    const Case cases[] = {
        {"animations switched off", false, kSection},
        {"a section that never animates", true, kSection | UExpandView::kAnimationDeny},
    };
    for (const Case& c : cases) {
        auto* value = new SectionEditCountingValue;
        // A group is needed, because a plain click opens nothing without one.
        auto* group = new AwareView(FRect(0, 0, 300, 300));
        window->addSubView(group);
        UExpandView* view = section(c.style, value, group);
        // Set after the section is attached, so it bears just on the clicks.
        controller.animationsEnabled = c.animationSwitch;
        ASSERT_TRUE(view->onMouseDown(UPoint(5, 5))) << c.what;
        deliver();
        EXPECT_TRUE(view->isExpanded()) << c.what;
        EXPECT_EQ(height(view), 120) << c.what;
        // Without an animation the click must still write the value; otherwise the open section
        // and its value of 0 would disagree.
        EXPECT_EQ(value->getValue(), 1) << c.what << ": the value says open";
        EXPECT_EQ(value->edits, 1) << c.what << ": as the user's edit";
        // The second click goes the other way: the section closes and the value returns to 0.
        ASSERT_TRUE(view->onMouseDown(UPoint(5, 5))) << c.what;
        deliver();
        EXPECT_FALSE(view->isExpanded()) << c.what;
        EXPECT_EQ(value->getValue(), 0) << c.what;
        // Off again before the next round adds its section.
        controller.animationsEnabled = false;
        window->removeAllSubViews();
        deliver();
        value->release();
    }
}

TEST_F(ExpandViewTest, aSectionWithoutTitleAttachedAgainWhileOpenStillClosesToItsBand) {
    // The title template is an empty name, so there is no title view to measure and the band has
    // to come from the section's own frame.
    auto* view = new UExpandView(URect(FRect(0, 0, 200, 20)), kSection, u"untitled", "", "ExpContent",
                                 sections->getController(), nullptr, u"untitled");
    ASSERT_TRUE(window->addSubView(view));
    EXPECT_EQ(view->getCollapsedSize(), 20) << "its own height is the band";
    ASSERT_TRUE(view->expand(true));
    EXPECT_EQ(height(view), 120);
    view->addRef();
    ASSERT_TRUE(window->removeSubView(view));
    // The section is 120 high when it is attached this time. Were its height measured again, the
    // band would become 120 and closing would leave it that high.
    ASSERT_TRUE(window->addSubView(view)) << "the window takes the reference back";
    EXPECT_TRUE(view->isExpanded());
    EXPECT_EQ(view->getCollapsedSize(), 20) << "the open height is not the band";
    ASSERT_TRUE(view->collapse(true));
    EXPECT_EQ(height(view), 20);
}

TEST_F(ExpandViewTest, aKeptContentIsTheSectionsOwnWhileItIsOutOfTheSubviews) {
    UExpandView* view = section(kSection | UExpandView::kStaticExpand);
    ASSERT_TRUE(view->expand(true));
    ASSERT_TRUE(view->collapse(true));
    UView* content = view->getContentView();
    ASSERT_NE(content, nullptr);
    // With no parent, the content cannot be found by walking the subviews or the parents; the
    // checks below need the section to answer for it.
    ASSERT_EQ(content->getParent(), nullptr) << "kept out of the subviews";
    UView* field = content->getFirstSubView();
    ASSERT_NE(field, nullptr);
    auto* stranger = new UView(URect(FRect(0, 0, 10, 10)), u"stranger");
    // Each pair is asked from both ends, containsView() from the holder and hasAncestor() from the
    // inner view, and the two answers must agree.
    struct Case {
        const char* what;
        const UView* holder;
        const UView* inner;
        bool contains;
    };
    const Case cases[] = {
        {"the section holds its kept content", view, content, true},
        {"and what lies inside it", view, field, true},
        {"so does the window around the section", window, field, true},
        {"the content does not hold the section", content, view, false},
        {"a view elsewhere is not the section's", view, stranger, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.holder->containsView(c.inner), c.contains) << c.what;
        EXPECT_EQ(c.inner->hasAncestor(c.holder), c.contains) << c.what;
    }
    // Put inside its own kept content, the section would become its own ancestor when it opens.
    view->addRef();
    // Taken out first, so that the refusal below cannot be due to the section still having a
    // parent.
    ASSERT_TRUE(window->removeSubView(view));
    EXPECT_FALSE(content->addSubView(view)) << "refused";
    // After the refusal the section is in no parent and the test still holds its reference, which
    // the window takes over below.
    EXPECT_EQ(view->getParent(), nullptr);
    EXPECT_TRUE(content->addSubView(stranger)) << "other views are welcome";
    ASSERT_TRUE(window->addSubView(view));
    ASSERT_TRUE(view->expand(true));
    // Opening attaches the kept content again, so the ordinary parent chain leads from the field
    // to the window.
    EXPECT_EQ(content->getParent(), view);
    EXPECT_TRUE(view->containsView(field)) << "a subview again";
    EXPECT_TRUE(field->hasAncestor(window));
}

TEST_F(ExpandViewTest, anOverlappingSectionClosedWithoutAnimationGetsItsTitleBack) {
    struct Case {
        const char* what;
        int32 style;
        bool duringAnOpening; // closed while an animated opening runs
    };
    const Case cases[] = {
        {"closed at once", 0, false},
        {"closed at once while it opens animated, keeping its content", UExpandView::kStaticExpand, true},
    };
    for (const Case& c : cases) {
        // With overlap the open content lies over the band instead of below it: the height is 100
        // and not 120, and the title is taken away while the section is open.
        UExpandView* view = section(kSection | UExpandView::kOverlap | c.style);
        ASSERT_NE(view->getTitleView(), nullptr) << c.what;
        ASSERT_EQ(view->getCollapsedSize(), 20) << c.what;
        if (c.duringAnOpening) {
            controller.animationsEnabled = true;
            ASSERT_TRUE(view->expand(false)) << c.what;
            UAnimationTimer::tick(TestClock::now);
            // Stops the opening half way, 125 ms in, so the close that follows meets a section
            // that is neither closed nor fully open.
            TestClock::advance(UExpandView::kAnimationMs / 2);
            UAnimationTimer::tick(TestClock::now);
            // Switched off before the close, while the opening has not finished.
            controller.animationsEnabled = false;
        } else {
            ASSERT_TRUE(view->expand(true)) << c.what;
            EXPECT_EQ(height(view), 100) << c.what << ": the content over the band";
        }
        EXPECT_EQ(view->getTitleView(), nullptr) << c.what << ": no title while open";
        ASSERT_TRUE(view->collapse(true)) << c.what;
        // Runs out whatever animation might be left, so the checks also show that nothing of the
        // interrupted opening comes back after the close.
        animate();
        EXPECT_FALSE(view->isExpanded()) << c.what;
        EXPECT_EQ(height(view), 20) << c.what;
        // Being there is not enough: the title must exist, be a subview of the section again and
        // be visible.
        ASSERT_NE(view->getTitleView(), nullptr) << c.what << ": the band shows its title again";
        EXPECT_EQ(view->getTitleView()->getParent(), view) << c.what;
        EXPECT_TRUE(view->getTitleView()->isVisible()) << c.what;
        window->removeAllSubViews();
        deliver();
    }
}
