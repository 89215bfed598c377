// The focus navigator of option popups over a window of controls: Tab order column first with
// wrap-around, the arrow keys to the nearest control beyond the current one, and the views that
// are no candidates.
#include "sequencer/ui/layout/ufocusnavigator.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/uviewfilter.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class RefuseNamed : public FObjectFilter {
public:
    explicit RefuseNamed(const char* name) : name(name) {}
    bool matches(FObject* object) override {
        return static_cast<UView*>(object)->getName() != String(name.c_str());
    }
    std::string name;
};

class FocusNavigatorTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = openWindow("popup");
        auto* panel = new UView(URect(FRect(0, 0, 400, 300)), u"panel");
        window->addSubView(panel);
        // One column a, b, c; right of it d high up and f lower down, both as far from b.
        add(panel, "a", FRect(10, 10, 90, 30));
        add(panel, "b", FRect(10, 40, 90, 60));
        add(panel, "c", FRect(10, 70, 90, 90));
        add(panel, "d", FRect(200, 0, 280, 20));
        add(panel, "f", FRect(200, 80, 280, 100));
        // z sits in a parent of no size: nothing of it is visible.
        auto* closed = new UView(URect(FRect(300, 200, 300, 200)), u"closed");
        panel->addSubView(closed);
        add(closed, "z", FRect(0, 0, 20, 20));
        // Not candidates: a focusable view that is no control, a disabled control and a control
        // that does not take the focus.
        auto* plain = new UView(URect(FRect(10, 120, 90, 140)), u"plain");
        plain->setFocusable(true);
        panel->addSubView(plain);
        views["plain"] = plain;
        add(panel, "disabled", FRect(10, 150, 90, 170))->setEnabled(false);
        add(panel, "unfocusable", FRect(10, 180, 90, 200))->setFocusable(false);
    }
    void TearDown() override {
        window->close();
        WindowTest::TearDown();
    }
    UView* add(UView* parent, const char* name, const FRect& frame) {
        auto* control = new UControl(URect(frame), String(name).text16(), nullptr, 0);
        control->setFocusable(true);
        parent->addSubView(control);
        views[name] = control;
        return control;
    }
    std::string nameOf(UView* view) { return view ? std::string(view->getName().text8()) : "null"; }

    JournalWindow* window = nullptr;
    std::map<std::string, UView*> views;
};

TEST_F(FocusNavigatorTest, movesFollowTheOrderAndTheGeometryOfTheControls) {
    struct Case {
        const char* from;
        int32 move;
        const char* skipped; // refused by the extra filter of this call, or null
        const char* to;
    };
    using N = UFocusNavigator;
    const Case cases[] = {
        // Tab down one column, Shift+Tab back up.
        {"a", N::kNext, nullptr, "b"},
        {"b", N::kNext, nullptr, "c"},
        {"c", N::kPrevious, nullptr, "b"},
        {"b", N::kPrevious, nullptr, "a"},
        // Column first: d is higher than every control of the left column but comes after them.
        {"c", N::kNext, nullptr, "d"},
        {"d", N::kNext, nullptr, "f"},
        // z has no visible part: its rectangle (0, 0, 0, 0) orders it first; the ends wrap.
        {"f", N::kNext, nullptr, "z"},
        {"z", N::kNext, nullptr, "a"},
        {"a", N::kPrevious, nullptr, "z"},
        {"z", N::kPrevious, nullptr, "f"},
        // The arrow keys: the nearest facing edge beyond the centre.
        {"a", N::kDown, nullptr, "b"},
        {"c", N::kUp, nullptr, "b"},
        {"a", N::kRight, nullptr, "d"},
        {"d", N::kLeft, nullptr, "a"},
        {"f", N::kLeft, nullptr, "c"},
        {"d", N::kRight, nullptr, "null"},
        // z's empty rectangle at the window's corner lies above a.
        {"a", N::kUp, nullptr, "z"},
        {"f", N::kRight, nullptr, "null"},
        // d and f are equally far from b: the one collected first wins.
        {"b", N::kRight, nullptr, "d"},
        // A filter of the call keeps d out for that call only.
        {"a", N::kRight, "d", "f"},
        {"c", N::kNext, "d", "f"},
        // Views that are no candidates: order moves find nothing, direction moves stay.
        {"plain", N::kNext, nullptr, "null"},
        {"plain", N::kRight, nullptr, "plain"},
        {"disabled", N::kPrevious, nullptr, "null"},
        {"disabled", N::kDown, nullptr, "disabled"},
        {"unfocusable", N::kNext, nullptr, "null"},
        {"unfocusable", N::kUp, nullptr, "unfocusable"},
        // A move that does not exist.
        {"a", N::kNoMove, nullptr, "null"},
    };
    FClassNameFilter controls("UControl");
    UNearestFocusNavigator navigator(&controls);
    for (const Case& c : cases) {
        RefuseNamed refuse(c.skipped ? c.skipped : "");
        UView* to = navigator.navigate(views.at(c.from), c.move, c.skipped ? &refuse : nullptr);
        EXPECT_EQ(nameOf(to), c.to) << c.from << " move " << c.move;
    }
    EXPECT_EQ(navigator.navigate(nullptr, N::kNext), nullptr);
    EXPECT_EQ(nameOf(navigator.navigate(views.at("c"), N::kNext)), "d") << "the call's filter is gone again";
}

TEST_F(FocusNavigatorTest, candidatesAreTheVisiblePartsGrownByOnePixel) {
    FClassNameFilter controls("UControl");
    UNearestFocusNavigator navigator(&controls);
    std::vector<UFocusNavigator::Candidate> list = navigator.collectCandidates(views.at("a"), false);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(nameOf(list[0].view), "a");
    UPoint origin(0, 0);
    views.at("a")->clientToWindow(origin);
    EXPECT_EQ(list[0].rect.left, origin.x - 1);
    EXPECT_EQ(list[0].rect.top, origin.y - 1);
    EXPECT_EQ(list[0].rect.getWidth(), 82);
    EXPECT_EQ(list[0].rect.getHeight(), 22);
    EXPECT_EQ(nameOf(list[5].view), "z");
    EXPECT_EQ(list[5].rect.left, 0);
    EXPECT_EQ(list[5].rect.right, 0);
    EXPECT_EQ(list[5].rect.bottom, 0);

    auto* loose = new UControl(URect(FRect(0, 0, 10, 10)), u"loose", nullptr, 0);
    EXPECT_TRUE(navigator.collectCandidates(loose, true).empty()) << "a view in no window has none";
    EXPECT_EQ(navigator.navigate(loose, UFocusNavigator::kNext), nullptr);
    loose->release();
}

TEST(FocusNavigatorRequestTest, theDesktopsRequestGivesTheMove) {
    struct Case {
        bool forward;
        bool restricted;
        int32 axis;
        int32 move;
    };
    using N = UFocusNavigator;
    const Case cases[] = {
        {true, false, N::kOrderAxis, N::kNext},
        {false, false, N::kOrderAxis, N::kPrevious},
        {true, true, N::kHorizontalAxis, N::kRight},
        {false, true, N::kHorizontalAxis, N::kLeft},
        {true, true, N::kVerticalAxis, N::kDown},
        {false, false, N::kVerticalAxis, N::kUp},
        {true, true, 3, N::kNoMove},
        {false, false, -1, N::kNoMove},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N::moveFromRequest(c.forward, c.restricted, c.axis), c.move) << c.axis << c.forward;
}

} // namespace
