/*
 * Checks where a window ends up when it is moved, resized, moved to another monitor, animated or
 * reopened, using a fake platform instead of a real screen. The tests share a fixture with two
 * monitors; one derived fixture adds an emptied group of stored defaults, another a clock the
 * tests turn by hand. A typical test drives a JournalWindow, then compares its frame with worked
 * numbers or reads the calls recorded by the fake platform window. Saved state is written when a
 * window closes and read when the next one opens, so those tests run two windows in turn over the
 * same group. Many tests are tables whose cases must not influence each other.
 */
#include "sequencer/ui/window/windows/uwindow.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/window/windows/collectupdatesguard.h"
#include "tests/support/ui/uwindowfixture.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Two monitors side by side; the work areas are 30 pixels shorter at the bottom.
constexpr FRect kLeft(0, 0, 1920, 1080);
// It starts where the left monitor ends, so no gap lies between them, and it is lower: with the 30
// pixels taken off, the work areas end at 1050 on the left and 994 here. Most expected bottoms
// below derive from these two numbers.
constexpr FRect kRight(1920, 0, 3200, 1024);

// The other fixtures derive from this one, so changing the monitors shifts the expected numbers in
// their tests as well.
class WindowGeometry : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Runs after the base SetUp and before any window exists, so each window of a test meets
        // both monitors from the start.
        platform.setMonitors({kLeft, kRight});
    }
};

// Points are compared as text so that a failed expectation prints both coordinates, such as "3150,
// 100".
std::string geometryText(const UPoint& p) {
    return std::to_string(p.x) + ", " + std::to_string(p.y);
}

} // namespace

// The rule differs by type and style. A framed window needs 50 px, or its whole width if that is
// smaller, inside the monitors: at x 3170 only 30 px remain before 3200, so it moves to 3200 - 50
// = 3150, while a 40 px window moves to 3160. At the bottom the work area counts: 1050 - 50 = 1000
// for a framed window, 1050 - 100 = 950 for an unframed popup 100 high. A full-screen window snaps
// to a monitor's corner.
TEST_F(WindowGeometry, positionsAreKeptReachableOnTheMonitors) {
    struct Case {
        const char* what;
        int32 type;
        uint32 style;
        FRect frame; // its size is what counts
        // A point below every monitor is judged by shared width. At x 2000 the 400 px wide window
        // lies wholly under the right monitor, whose work area ends at 994, so the result is y =
        // 994 - 300 = 694 with x unchanged.
        UPoint proposed;
        UPoint expected;
        // The answer constrainToMonitors must give: true only if it altered the point. A case
        // where proposed and expected are equal therefore has false here.
        bool changed;
    };
    const uint32 framed = UWindow::kFrame | UWindow::kTitle;
    const Case cases[] = {
        {"inside a monitor",
         UWindow::kDocument,
         framed,
         FRect(0, 0, 400, 300),
         {100, 100},
         {100, 100},
         false},
        {"30 px left on the right comes back to 50",
         UWindow::kDocument,
         framed,
         FRect(0, 0, 400, 300),
         {3170, 100},
         {3150, 100},
         true},
        {"a 40 px window keeps all of its width",
         UWindow::kDocument,
         framed,
         FRect(0, 0, 40, 300),
         {3190, 100},
         {3160, 100},
         true},
        {"hanging out on the left keeps 50 px",
         UWindow::kDocument,
         framed,
         FRect(0, 0, 400, 300),
         {-380, 100},
         {-350, 100},
         true},
        {"a framed window never goes above the work area",
         UWindow::kDocument,
         framed,
         FRect(0, 0, 400, 300),
         {100, -20},
         {100, 0},
         true},
        {"a framed window may hang out at the bottom but 50 px",
         UWindow::kDocument,
         framed,
         FRect(0, 0, 400, 300),
         {100, 1040},
         {100, 1000},
         true},
        {"an unframed popup may not hang out at the bottom",
         UWindow::kPopup,
         0,
         FRect(0, 0, 200, 100),
         {100, 1000},
         {100, 950},
         true},
        {"across both monitors counts as reachable",
         UWindow::kDocument,
         framed,
         FRect(0, 0, 400, 300),
         {1800, 100},
         {1800, 100},
         false},
        {"beyond every monitor: fully onto the nearest",
         UWindow::kDocument,
         framed,
         FRect(0, 0, 400, 300),
         {5000, 200},
         {2800, 200},
         true},
        {"below every monitor: fully onto the one sharing most width",
         UWindow::kDocument,
         framed,
         FRect(0, 0, 400, 300),
         {2000, 3000},
         {2000, 694},
         true},
        {"full screen: a point inside monitor 2 lands on its corner",
         UWindow::kFullScreen,
         0,
         FRect(0, 0, 1920, 1080),
         {2000, 100},
         {1920, 0},
         true},
        {"full screen: already on a corner",
         UWindow::kFullScreen,
         0,
         FRect(0, 0, 1920, 1080),
         {1920, 0},
         {1920, 0},
         false},
        {"full screen: off every monitor goes to the first",
         UWindow::kFullScreen,
         0,
         FRect(0, 0, 1920, 1080),
         {-5000, -5000},
         {0, 0},
         true},
        {"child windows are never constrained",
         UWindow::kChild,
         0,
         FRect(0, 0, 400, 300),
         {9000, 9000},
         {9000, 9000},
         false},
    };
    for (const Case& c : cases) {
        JournalWindow window("w", c.type, c.frame, c.style);
        // A copy, because constrainToMonitors corrects the point in place and the table is const.
        UPoint p(c.proposed);
        EXPECT_EQ(window.constrainToMonitors(p), c.changed) << c.what;
        EXPECT_EQ(geometryText(p), geometryText(c.expected)) << c.what;
    }
}

// With an empty monitor list there is nothing to constrain against, so even an absurd point must
// come back unaltered and be reported as unchanged, rather than being pulled to a default corner.
TEST_F(WindowGeometry, withoutMonitorsPositionsStayAsGiven) {
    platform.monitors.clear();
    JournalWindow window("w", UWindow::kDocument, FRect(0, 0, 400, 300), UWindow::kFrame);
    UPoint p(99999, -99999);
    EXPECT_FALSE(window.constrainToMonitors(p));
    EXPECT_EQ(geometryText(p), "99999, -99999");
}

TEST_F(WindowGeometry, movingAnOpenWindowGoesThroughTheConstraintToThePlatform) {
    JournalWindow* window = openWindow("w", UWindow::kDocument, UWindow::kFrame, FRect(100, 100, 500, 400));
    FakePlatformWindow* fake = factory.fakeOf(window);
    // Drops the calls recorded while the window opened, so that the list compared below holds just
    // what setPosition caused.
    fake->calls.clear();
    window->setPosition(UPoint(3170, 100));
    // The recorded text is x, y, width, height. The position is already corrected from 3170 to
    // 3150 when it reaches the platform, and the size is the 400 x 300 of the opening frame.
    EXPECT_EQ(fake->callsStartingWith("setSize"), (std::vector<std::string>{"setSize 3150 100 400 300"}));
    EXPECT_EQ(window->getFrameRect().rect, FRect(3150, 100, 3550, 400)) << "the platform reported it back";
    window->close();
}

// The offset from the old monitor's corner carries over to the new one: 100 px right of 0 becomes
// 100 px right of 1920, giving 2020. Asking for the current monitor succeeds without a move, while
// an index outside 0 to 1 answers false and leaves the frame alone.
TEST_F(WindowGeometry, setMonitorKeepsThePlaceRelativeToTheMonitor) {
    struct Case {
        const char* what;
        int32 index;
        bool answer;
        FRect frame;
    };
    const Case cases[] = {
        {"to the right monitor", 1, true, FRect(2020, 100, 2420, 400)},
        {"already there", 0, true, FRect(100, 100, 500, 400)},
        {"no such monitor", 2, false, FRect(100, 100, 500, 400)},
        {"a negative index", -1, false, FRect(100, 100, 500, 400)},
    };
    for (const Case& c : cases) {
        JournalWindow* window =
            openWindow("w", UWindow::kDocument, UWindow::kFrame, FRect(100, 100, 500, 400));
        EXPECT_EQ(window->setMonitor(c.index), c.answer) << c.what;
        EXPECT_EQ(window->getFrameRect().rect, c.frame) << c.what;
        window->close();
    }
}

TEST_F(WindowGeometry, sizeLimitsClampTheClientSize) {
    struct Case {
        const char* what;
        // Left and top hold the minimum width and height, right and bottom the maximum. A zero
        // does not clamp to nothing: with a maximum of (300, 0) the height of 300 survives.
        FRect limits;
        UPoint requested; // (0, 0): no setSize
        UPoint expected;
    };
    const Case cases[] = {
        {"only the maximum width changes", FRect(0, 0, 300, 0), {0, 0}, {300, 300}},
        {"the default minimum is 80 x 20", FRect(), {50, 10}, {80, 20}},
        {"the minimum wins over a smaller maximum", FRect(500, 0, 300, 0), {0, 0}, {500, 300}},
        {"within the limits", FRect(), {640, 480}, {640, 480}},
        {"the default maximum is 10000", FRect(), {20000, 20000}, {10000, 10000}},
    };
    for (const Case& c : cases) {
        JournalWindow* window = openWindow("w", UWindow::kDocument, 0, FRect(100, 100, 500, 400));
        // New limits act on the open window at once, without a setSize. The opening width of 400
        // shrinks to 300 in the first case and grows to 500 in the third, where minimum and
        // maximum contradict each other.
        window->setSizeLimits(URect(c.limits));
        // Skipped only when both coordinates are zero, which is how a case says that setting the
        // limits alone must have the effect.
        if (c.requested.x || c.requested.y) window->setSize(c.requested);
        UPoint size;
        window->getSize(size);
        EXPECT_EQ(geometryText(size), geometryText(c.expected)) << c.what;
        window->close();
    }
}

// Left and top stay fixed and the size is corrected from there. With limits of 100 x 50 to 300 x
// 200, a rectangle of 40 x 20 at (10, 10) grows to end at (110, 60), and one of 890 x 890 shrinks
// to end at (310, 210).
TEST_F(WindowGeometry, constrainFrameAppliesTheLimitsByMovingTheRightAndBottomEdges) {
    JournalWindow window("w", UWindow::kDocument);
    window.setSizeLimits(URect(FRect(100, 50, 300, 200)));
    struct Case {
        FRect proposed;
        FRect expected;
        bool unchanged;
    };
    const Case cases[] = {
        {FRect(10, 10, 200, 100), FRect(10, 10, 200, 100), true},
        {FRect(10, 10, 50, 30), FRect(10, 10, 110, 60), false},
        {FRect(10, 10, 900, 900), FRect(10, 10, 310, 210), false},
    };
    for (const Case& c : cases) {
        URect r(c.proposed);
        // Mind the sense of the answer: constrainSize returns true when the rectangle was left as
        // it was, whereas constrainToMonitors returns true when it changed the point.
        EXPECT_EQ(window.constrainSize(r), c.unchanged);
        EXPECT_EQ(r.rect, c.expected);
    }
}

TEST_F(WindowGeometry, collectingIsAFlagThatSendsOneMoveAndResize) {
    JournalWindow* window = openWindow("w", UWindow::kDocument, 0, FRect(100, 100, 500, 400));
    FakePlatformWindow* fake = factory.fakeOf(window);
    fake->calls.clear();
    window->collectUpdates(true);
    // Turned on twice on purpose. If collecting were counted, the single off below would leave the
    // window collecting and no call would be sent.
    window->collectUpdates(true);
    window->setPosition(UPoint(200, 150));
    window->setSize(UPoint(640, 480));
    EXPECT_TRUE(fake->callsStartingWith("setSize").empty())
        << "nothing reaches the platform while collecting";
    window->collectUpdates(false);
    EXPECT_EQ(fake->callsStartingWith("setSize"), (std::vector<std::string>{"setSize 200 150 640 480"}))
        << "one off ends it, however often it was turned on";
    EXPECT_FALSE(window->isCollectingUpdates());
    window->close();
}

// The guard puts back the collecting state it found instead of simply switching it off, which is
// what makes nesting work. The inner guard's redraw request must not get through while the outer
// one still collects. When the outer guard ends, the pending move and resize go out before the
// redraw, so the redraw sees the final frame.
TEST_F(WindowGeometry, collectGuardRestoresTheStateFromBeforeAndRedrawsWhenAsked) {
    JournalWindow* window = openWindow("w", UWindow::kDocument, 0, FRect(100, 100, 500, 400));
    FakePlatformWindow* fake = factory.fakeOf(window);
    fake->calls.clear();
    {
        CollectUpdatesGuard outer(window, true);
        {
            CollectUpdatesGuard inner(window, true);
            window->setPosition(UPoint(200, 150));
        }
        EXPECT_TRUE(window->isCollectingUpdates()) << "an inner guard leaves the outer one collecting";
        EXPECT_TRUE(fake->calls.empty()) << "no move and no redraw while the outer guard collects";
        window->setSize(UPoint(640, 480));
    }
    EXPECT_FALSE(window->isCollectingUpdates());
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"setSize 200 150 640 480", "update"}))
        << "one move and resize, then the redraw";

    fake->calls.clear();
    try {
        // Without the second argument the guard asks for no redraw. It is destroyed during
        // unwinding, before the handler is entered, so the new position is still sent, together
        // with the 640 x 480 from the block above.
        CollectUpdatesGuard unwinding(window);
        window->setPosition(UPoint(300, 250));
        throw std::runtime_error("layout failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(window->isCollectingUpdates()) << "an exception ends the collecting too";
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"setSize 300 250 640 480"})) << "no redraw unless asked";

    // A guard must accept a null window both when it is made and when it is destroyed at the end
    // of the test.
    CollectUpdatesGuard nothing(nullptr, true);
    window->close();
}

TEST_F(WindowGeometry, framesReportedByThePlatformKeepTheBorder) {
    // Left, top, right, bottom. The frame is thus 4 + 4 = 8 px wider and 24 + 4 = 28 px higher
    // than the client area.
    factory.border = {4, 24, 4, 4};
    JournalWindow* window = openWindow("w", UWindow::kDocument, 0, FRect(100, 100, 500, 400));
    FakePlatformWindow* fake = factory.fakeOf(window);
    // The platform reports the client size, and the window adds the border: 100 + 400 + 8 = 508
    // and 100 + 300 + 28 = 428.
    fake->report(UPoint(100, 100), UPoint(400, 300));
    EXPECT_EQ(window->getFrameRect().rect, FRect(100, 100, 508, 428));
    // The other direction: this frame measures 608 x 468, and taking off 8 and 28 leaves the 600 x
    // 440 that getSize returns.
    window->setFrame(URect(FRect(50, 60, 658, 528)));
    UPoint size;
    window->getSize(size);
    EXPECT_EQ(geometryText(size), "600, 440") << "frame minus the border";
    EXPECT_EQ(window->getFrameRect().rect, FRect(50, 60, 658, 528));
    window->close();
}

namespace {

// A saved-state group of its own for each test, removed afterwards.
class WindowSavedState : public WindowGeometry {
protected:
    void SetUp() override {
        WindowGeometry::SetUp();
        pool = FDefaultPool::instance();
        ASSERT_NE(pool, nullptr);
        // Removed before the test too, so values left behind by a run that was cut short cannot be
        // restored into the first window.
        pool->removeDefaults(kGroup);
    }
    void TearDown() override {
        pool->removeDefaults(kGroup);
        WindowGeometry::TearDown();
    }

    // Returns the window unopened, since open() is the point at which stored state is applied. The
    // persistence name has to be set by then, and a test can still add subviews first.
    JournalWindow* makeWindow(uint32 style, int32 type = UWindow::kDocument,
                              const FRect& frame = FRect(100, 100, 500, 400)) {
        auto* window = new JournalWindow("w", type, frame, style);
        window->setPersistenceName(kGroup);
        return window;
    }
    // Creates the group if it does not exist yet. A test that wants to know whether a window wrote
    // anything has to pass false instead, as this call would bring the group into being.
    FDefaults* group() { return pool->getDefaults(kGroup, 0, true); }

    static constexpr const char8* kGroup = "WindowSavedStateTest";
    FDefaultPool* pool = nullptr;
};

} // namespace

TEST_F(WindowSavedState, sizePositionAndOpacityComeBackInTheNextRun) {
    const uint32 style = UWindow::kRememberSize | UWindow::kRememberPos | UWindow::kTransparent |
                         UWindow::kMenu | UWindow::kFrame;
    JournalWindow* first = makeWindow(style);
    ASSERT_TRUE(first->open());
    first->setPosition(UPoint(2100, 200));
    first->setSize(UPoint(640, 480));
    first->setOpacity(0.5f);
    first->close();

    JournalWindow* second = makeWindow(style);
    ASSERT_TRUE(second->open());
    EXPECT_EQ(second->getFrameRect().rect, FRect(2100, 200, 2740, 680));
    EXPECT_FLOAT_EQ(second->getOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(factory.fakeOf(second)->opacity, 0.5f);
    EXPECT_EQ(group()->getInt("Maximized"), 0) << "no maximize box: not written";
    // Needed besides the getInt above, because a missing key also reads as 0.
    EXPECT_FALSE(group()->contains("Maximized"));
    second->close();
}

TEST_F(WindowSavedState, aMaximizedWindowSavesItsNormalRectangleAndOpensMaximized) {
    const uint32 style = UWindow::kRememberSize | UWindow::kRememberPos | UWindow::kMaximizeBox;
    JournalWindow* first = makeWindow(style);
    ASSERT_TRUE(first->open());
    FakePlatformWindow* fake = factory.fakeOf(first);
    fake->hasRestoredRect = true;
    // Stands for the rectangle the platform would return to after maximizing. It differs from the
    // opening frame, so finding 800 x 600 at (300, 200) in the group proves that this one was
    // saved.
    fake->restoredRect = FRect(300, 200, 1100, 800);
    first->setShowState(UWindow::kMaximized);
    first->close();
    EXPECT_EQ(group()->getInt("Maximized"), 1);
    auto* size = static_cast<UPoint*>(group()->getObject("Size", "UPoint"));
    auto* location = static_cast<UPoint*>(group()->getObject("Location", "UPoint"));
    ASSERT_TRUE(size && location);
    EXPECT_EQ(geometryText(*size), "800, 600");
    EXPECT_EQ(geometryText(*location), "300, 200");

    JournalWindow* second = makeWindow(style);
    ASSERT_TRUE(second->open());
    EXPECT_TRUE(second->isMaximized());
    EXPECT_EQ(factory.fakeOf(second)->showFlags, IPlatformWindow::kMaximize);
    EXPECT_EQ(second->getFrameRect().rect, FRect(300, 200, 1100, 800));
    second->close();
}

TEST_F(WindowSavedState, aFullScreenWindowRemembersItsMonitor) {
    const uint32 style = UWindow::kRememberPos;
    JournalWindow* first = makeWindow(style, UWindow::kFullScreen, kLeft);
    ASSERT_TRUE(first->open());
    first->setMonitor(1);
    first->close();
    EXPECT_EQ(group()->getInt("MonitorIndex"), 1);
    EXPECT_FALSE(group()->contains("Size"));

    // Created on the left monitor again, so a left edge of 1920 can only come from the stored
    // index.
    JournalWindow* second = makeWindow(style, UWindow::kFullScreen, kLeft);
    ASSERT_TRUE(second->open());
    EXPECT_EQ(second->getMonitor(), 1);
    EXPECT_EQ(second->getFrameRect().rect.left, 1920);
    second->close();
}

// Two kinds of bad value are told apart. One of the wrong type, not a number or absurdly large is
// dropped, and the window keeps its opening state. A merely unsuitable one is corrected: size (-5,
// -5) becomes the minimum 80 x 20, opacity 5 becomes 1, and location (9000, 9000) becomes (3200 -
// 400, 994 - 300) = (2800, 694).
TEST_F(WindowSavedState, badStoredValuesAreIgnoredOrBroughtIntoRange) {
    // A const integer with a constant initializer, so the lambdas can use it without a capture. A
    // capture would stop them from converting to the plain function pointer in the table.
    const int32 huge = std::numeric_limits<int32>::max();
    struct Case {
        const char* what;
        void (*store)(FDefaults* group);
        FRect frame;
        float opacity;
    };
    const Case cases[] = {
        {"a size that is no point", [](FDefaults* g) { g->setObject("Size", new URect(FRect(0, 0, 9, 9))); },
         FRect(100, 100, 500, 400), 1.0f},
        {"a size beyond any screen", [](FDefaults* g) { g->setObject("Size", new UPoint(huge, huge)); },
         FRect(100, 100, 500, 400), 1.0f},
        {"a negative size is clamped to the minimum",
         [](FDefaults* g) { g->setObject("Size", new UPoint(-5, -5)); }, FRect(100, 100, 180, 120), 1.0f},
        {"a location beyond any screen",
         [](FDefaults* g) { g->setObject("Location", new UPoint(huge, -huge)); }, FRect(100, 100, 500, 400),
         1.0f},
        {"a location that is text", [](FDefaults* g) { g->setString("Location", "10, 10"); },
         FRect(100, 100, 500, 400), 1.0f},
        {"a location off every monitor is brought back",
         [](FDefaults* g) { g->setObject("Location", new UPoint(9000, 9000)); }, FRect(2800, 694, 3200, 994),
         1.0f},
        {"an opacity that is not a number", [](FDefaults* g) { g->setFloat("Opacity", std::nan("")); },
         FRect(100, 100, 500, 400), 1.0f},
        {"an opacity above 1", [](FDefaults* g) { g->setFloat("Opacity", 5.0); }, FRect(100, 100, 500, 400),
         1.0f},
        {"an opacity below 0", [](FDefaults* g) { g->setFloat("Opacity", -2.0); }, FRect(100, 100, 500, 400),
         0.0f},
        {"a maximized flag that is text", [](FDefaults* g) { g->setString("Maximized", "yes"); },
         FRect(100, 100, 500, 400), 1.0f},
    };
    const uint32 style = UWindow::kRememberSize | UWindow::kRememberPos | UWindow::kTransparent |
                         UWindow::kMenu | UWindow::kFrame | UWindow::kMaximizeBox;
    for (const Case& c : cases) {
        // The window of the previous case wrote its own state on closing, which would otherwise
        // mix with the one bad value under test.
        pool->removeDefaults(kGroup);
        c.store(group());
        JournalWindow* window = makeWindow(style);
        ASSERT_TRUE(window->open()) << c.what;
        EXPECT_EQ(window->getFrameRect().rect, c.frame) << c.what;
        EXPECT_FLOAT_EQ(window->getOpacity(), c.opacity) << c.what;
        EXPECT_FALSE(window->isMaximized()) << c.what;
        window->close();
    }
}

TEST_F(WindowSavedState, aBadMonitorIndexLeavesTheFullScreenWindowWhereItIs) {
    // One negative index, the first index past the two monitors, and one that does not fit in 32
    // bits.
    for (int64 index : {int64(-7), int64(2), int64(1) << 40}) {
        pool->removeDefaults(kGroup);
        group()->setInt("MonitorIndex", index);
        JournalWindow* window = makeWindow(UWindow::kRememberPos, UWindow::kFullScreen, kLeft);
        ASSERT_TRUE(window->open());
        EXPECT_EQ(window->getFrameRect().rect, kLeft) << index;
        window->close();
    }
}

TEST_F(WindowSavedState, theGroupIsOnlyWrittenForWindowsThatRememberSomething) {
    JournalWindow* window = makeWindow(UWindow::kFrame);
    ASSERT_TRUE(window->open());
    window->close();
    // Looks the group up without creating it. Either outcome passes, no group at all or an empty
    // one.
    FDefaults* existing = pool->getDefaults(kGroup, 0, false);
    EXPECT_TRUE(!existing || existing->isEmpty());
}

// The style has no remember flag, so nothing travels through the stored defaults: the second
// window opens with the default frame, and what it shows afterwards comes from the attributes
// alone.
TEST_F(WindowSavedState, layoutAttributesRoundTrip) {
    const uint32 style = UWindow::kSizable | UWindow::kMinimizeBox | UWindow::kTransparent | UWindow::kMenu;
    JournalWindow* first = makeWindow(style);
    ASSERT_TRUE(first->open());
    first->setPosition(UPoint(300, 250));
    first->setSize(UPoint(500, 350));
    first->setOpacity(0.25f);
    FAttributes layout;
    ASSERT_TRUE(first->storeAttributes(layout));
    first->close();

    JournalWindow* second = makeWindow(style);
    ASSERT_TRUE(second->open());
    ASSERT_TRUE(second->restoreAttributes(layout));
    EXPECT_EQ(second->getFrameRect().rect, FRect(300, 250, 800, 600));
    EXPECT_FLOAT_EQ(second->getOpacity(), 0.25f);
    second->close();

    FAttributes bad;
    bad.setString("Position", u"somewhere");
    // One coordinate out of range rejects the whole size. The 5 is not raised to the minimum
    // height of 20 either; the height stays 300.
    bad.setObject("Size", new UPoint(std::numeric_limits<int32>::max(), 5), true);
    bad.setFloat("Opacity", std::nan(""));
    JournalWindow* third = makeWindow(style);
    ASSERT_TRUE(third->open());
    // Unusable values do not make the call fail. It still answers true and just leaves the state
    // they would have set.
    ASSERT_TRUE(third->restoreAttributes(bad));
    EXPECT_EQ(third->getFrameRect().rect, FRect(100, 100, 500, 400));
    EXPECT_FLOAT_EQ(third->getOpacity(), 1.0f);
    third->close();
}

namespace {

// At namespace scope because the clock consists of plain functions, which have no object to keep
// the time in.
uint32 geometryTestTick = 0;
uint32 readTestTick() {
    return geometryTestTick;
}
// Waiting moves the time forward instead of blocking, so code that sleeps through this clock
// returns at once.
void sleepTestClock(int32 ms) {
    geometryTestTick += uint32(ms);
}
const UController::Clock geometryTestClock{&readTestTick, &sleepTestClock};

class WindowAnimation : public WindowGeometry {
protected:
    void SetUp() override {
        WindowGeometry::SetUp();
        // Reset for each test, since the variable outlives the fixture and an earlier test may
        // have advanced it.
        geometryTestTick = 1000;
        previous = UController::setClock(&geometryTestClock);
    }
    void TearDown() override {
        UAnimationTimer::remove(nullptr);
        UController::setClock(previous);
        WindowGeometry::TearDown();
    }
    const UController::Clock* previous = nullptr;
};

} // namespace

// Each edge is interpolated separately and the fraction dropped. Halfway, the left edge is 100 +
// 201 / 2 = 200.5, shown as 200; at three quarters it is 250.75, shown as 250. The odd distances
// are chosen to make this rounding visible, and the last step must still land exactly on 301.
TEST_F(WindowAnimation, theFrameMovesEdgeByEdgeAndEndsExactlyOnTheTarget) {
    JournalWindow* window = openWindow("w", UWindow::kDocument, 0, FRect(100, 100, 500, 400));
    ASSERT_TRUE(window->animateToFrame(URect(FRect(301, 201, 701, 601)), 200));
    struct Step {
        uint32 at;
        FRect frame;
    };
    const Step steps[] = {
        {1100, FRect(200, 150, 600, 500)},
        {1150, FRect(250, 175, 650, 550)},
        {1200, FRect(301, 201, 701, 601)},
    };
    // The same time as the fixture's clock, so a step at 1100 is 100 ms into the 200 ms.
    UAnimationTimer::tick(1000);
    for (const Step& step : steps) {
        UAnimationTimer::tick(step.at);
        EXPECT_EQ(window->getFrameRect().rect, step.frame) << step.at;
    }
    // A tick at exactly the duration still runs; the next one ends it where it is.
    UAnimationTimer::tick(1210);
    EXPECT_EQ(window->getFrameRect().rect, FRect(301, 201, 701, 601));
    EXPECT_EQ(window->getResizeAnimation(), nullptr) << "the animation ended";
    window->close();
}

// The second animation has to start from where the first one was interrupted. After 50 of 100 ms
// the left edge is halfway from 100 to 900, at 500; from there the top runs from 100 to 500 and is
// at 300 after another 50 ms.
TEST_F(WindowAnimation, aSecondAnimationStopsTheFirstWithoutJumpingToItsTarget) {
    JournalWindow* window = openWindow("w", UWindow::kDocument, 0, FRect(100, 100, 500, 400));
    window->animateToFrame(URect(FRect(900, 100, 1300, 400)), 100);
    UAnimationTimer::tick(1000);
    UAnimationTimer::tick(1050);
    EXPECT_EQ(window->getFrameRect().rect, FRect(500, 100, 900, 400));
    // The ticks are passed in as numbers and do not move the clock, so it is set by hand to the
    // time of the last tick before the next animation starts.
    geometryTestTick = 1050;
    window->animateToFrame(URect(FRect(500, 500, 900, 800)), 100);
    EXPECT_EQ(window->getFrameRect().rect, FRect(500, 100, 900, 400)) << "no jump to the first target";
    EXPECT_EQ(UAnimationTimer::countAnimations(), 1);
    UAnimationTimer::tick(1050);
    UAnimationTimer::tick(1100);
    EXPECT_EQ(window->getFrameRect().rect, FRect(500, 300, 900, 600));
    window->close();
    EXPECT_EQ(UAnimationTimer::countAnimations(), 0) << "closing the window stops its animation";
}

namespace {

// A persistent view that remembers one number.
class RememberingView : public UView {
public:
    explicit RememberingView(int64 value) : UView(URect(FRect(0, 0, 10, 10)), u"remembering"), value(value) {
        setPersistent(true);
    }
    // Store and restore must use the same key, otherwise the number is written but never found
    // again.
    bool storeAttributes(FAttributes& attributes) override { return attributes.setInt("value", value); }
    bool restoreAttributes(FAttributes& attributes) override { return attributes.getInt("value", value); }
    int64 value;
};

} // namespace

// The persistent view sits one level down inside a plain one, so saving and restoring have to
// descend through the content view. The second window gets a tree with the same names whose view
// starts at 7; 42 can only reach it through the stored group.
TEST_F(WindowSavedState, subviewStatesComeBackWithRememberViews) {
    struct Case {
        const char* what;
        uint32 style;
        int64 restored;
    };
    const Case cases[] = {
        {"remembered", UWindow::kRememberViews, 42},
        {"not remembered", 0, 7},
    };
    for (const Case& c : cases) {
        pool->removeDefaults(kGroup);
        JournalWindow* first = makeWindow(c.style);
        auto* content = new UView(URect(FRect(0, 0, 100, 60)), u"content");
        auto* remembering = new RememberingView(7);
        content->addSubView(remembering);
        first->addSubView(content);
        ASSERT_TRUE(first->open()) << c.what;
        // Changed after opening, so the stored number shows that the state is taken at closing
        // time.
        remembering->value = 42;
        first->close();
        FDefaults* written = pool->getDefaults(kGroup, 0, false);
        // The group may not exist at all when nothing is remembered, hence the null check before
        // the lookup.
        EXPECT_EQ(written && written->contains("Subviews"), c.style != 0) << c.what;

        JournalWindow* second = makeWindow(c.style);
        auto* again = new UView(URect(FRect(0, 0, 100, 60)), u"content");
        auto* fresh = new RememberingView(7);
        again->addSubView(fresh);
        second->addSubView(again);
        ASSERT_TRUE(second->open()) << c.what;
        EXPECT_EQ(fresh->value, c.restored) << c.what;
        second->close();
    }
}

// A stored show state takes effect only if the style has the matching box. Without it the window
// stays normal, and storing it again must leave the key out, so a flag that was ignored is not
// passed on.
TEST_F(WindowSavedState, layoutAttributesApplyTheStoredShowState) {
    struct Case {
        const char* what;
        uint32 style;
        const char8* key;
        int32 expected;
    };
    const Case cases[] = {
        {"maximized with a maximize box", UWindow::kMaximizeBox, "Maximized", UWindow::kMaximized},
        {"maximized without a maximize box", 0, "Maximized", UWindow::kNormal},
        {"minimized with a minimize box", UWindow::kMinimizeBox, "Minimized", UWindow::kMinimized},
        {"minimized without a minimize box", 0, "Minimized", UWindow::kNormal},
    };
    for (const Case& c : cases) {
        JournalWindow* window = makeWindow(c.style);
        ASSERT_TRUE(window->open());
        FAttributes layout;
        layout.setInt(c.key, 1);
        window->restoreAttributes(layout);
        EXPECT_EQ(window->getShowState(), c.expected) << c.what;
        FAttributes stored;
        window->storeAttributes(stored);
        EXPECT_EQ(stored.contains(c.key), c.expected != UWindow::kNormal) << c.what;
        window->close();
    }
}
