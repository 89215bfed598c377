// The scroll view: its values and scroll interface, the ranges it keeps, the bars it shows, how
// it moves the content (pixels against repaints), and the wheel, hand scrolling, page keys,
// make-visible requests and the edge scroller.
#include "sequencer/ui/window/scroll/uscrollview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/uscrollbar.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uscrollvalue.h"
#include "sequencer/ui/window/scroll/uscroller.h"
#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Drives UScrollView with real clip views, clients and bars in a fake platform window and compares
// positions, frames and platform calls with worked numbers. Input changes a scroll value at once;
// the client's frame usually follows when the deferred changes are delivered, which is why many
// tests call deliver between setting a position and reading a frame. The fixture supplies a
// scheme, a test clock and an open window, which the helpers use to add views and send wheel
// messages. Rows that add a view to the shared window take it out again, so that the next starts
// without it.
TEST(UScrollView, answersTheScrollInterfaceThatViewsInsideItFind) {
    auto* scroll = new UScrollView(URect(FRect(0, 0, 100, 80)));
    auto* inner = new UView(URect(FRect(0, 0, 50, 50)), u"inner");
    auto* content = new UView(URect(FRect(0, 0, 20, 20)), u"content");
    inner->addSubView(content);
    scroll->addSubView(inner);
    void* found = nullptr;
    // A successful query hands out a reference, which the release below gives back.
    ASSERT_EQ(scroll->queryInterface(IScrollView::iid, &found), kResultOk);
    EXPECT_EQ(found, static_cast<IScrollView*>(scroll));
    static_cast<IScrollView*>(found)->release();
    EXPECT_EQ(content->findParentScrollView(2), scroll);
    EXPECT_EQ(content->findParentScrollView(1), nullptr);
    // inner was added as an ordinary subview and not as the client, so the request finds a scroll
    // view with nothing it could move.
    EXPECT_FALSE(content->makeRectVisible(URect(FRect(0, 0, 5, 5)), 0)) << "no client view to scroll";
    // Only the creating reference is left, so the lookups above added none that stayed.
    EXPECT_EQ(scroll->getRefCount(), 1);
    scroll->release();
    // Checks that each class can be made from its name alone, which needs its registration with
    // the class factory.
    for (const char* name : {"UScrollView", "UScrollClient", "UScrollValue", "UScrollBar"}) {
        FUnknown* made = ClassFactory::instance()->createInstance(name);
        ASSERT_NE(made, nullptr) << name;
        made->release();
    }
}

TEST(UScrollView, itsPositionValuesBroadcastTheirChanges) {
    // Asks for the update handler to be created if there is none yet; the values broadcast through
    // it.
    ASSERT_NE(UpdateHandler::instance(true), nullptr);
    UScrollView scroll(URect(FRect(0, 0, 100, 80)));
    UValue* values[] = {scroll.getHScrollValue(), scroll.getVScrollValue()};
    ASSERT_NE(values[0], nullptr);
    ASSERT_NE(values[1], nullptr);
    EXPECT_NE(values[0], values[1]);
    for (UValue* value : values) {
        EXPECT_TRUE(value->isTypeOf("UScrollValue"));
        EXPECT_EQ(value->getValue(), 0);
        ViewChangeRecorder bar;
        value->addDependent(&bar);
        // Sends changes during the call itself, so the recorder can be checked without a delivery
        // step.
        value->setImmediateNotification(true);
        // The maximum is raised first, because a position is kept within the range and 120 would
        // not fit otherwise.
        value->setMax(500);
        value->setValue(120);
        EXPECT_FALSE(bar.messages.empty());
        EXPECT_EQ(bar.messages.back(), UValue::kChanged);
        // The recorder is a local of this loop, so it is taken off before it goes out of scope.
        value->removeDependent(&bar);
    }

    auto* shared = new UIntValue(0, 10);
    scroll.setHScrollValue(shared);
    EXPECT_EQ(scroll.getHScrollValue(), shared);
    // One reference is the test's and one the scroll view's.
    EXPECT_EQ(shared->getRefCount(), 2);
    UScrollView copy(scroll);
    EXPECT_NE(copy.getHScrollValue(), shared) << "a copy scrolls on values of its own";
    // The copy has its own value objects but starts at the position of the original.
    EXPECT_EQ(copy.getVScrollValue()->getValue(), 120);
    scroll.setVScrollValue(nullptr);
    EXPECT_EQ(scroll.getVScrollValue(), nullptr) << "null leaves the axis without a value";
    // Without a value the position reads as 0, so callers need no null check of their own for it.
    EXPECT_EQ(scroll.getVScrollPos(), 0);
    UScrollView bare(scroll);
    EXPECT_EQ(bare.getVScrollValue(), nullptr);
    shared->release();
}

namespace {

constexpr int32 kBar = 16; // the scheme's scroll bar width in these tests

// A window-system setting with a scheme (bar width 16), the test clock and a scripted platform
// pointer; scroll views live in an open 400 x 300 window.
class ScrollViewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The scheme is the default before the window and the scroll views exist, so they find the
        // bar width when they are laid out.
        scheme = new UScheme;
        scheme->setMetric(UScheme::kScrollBarWidth, kBar);
        UScheme::setDefaultScheme(scheme);
        window = openWindow("w");
    }
    // The window closes first, then posted messages and deferred changes are run off while the
    // scheme is still in place, and only then does the scheme go.
    void TearDown() override {
        if (window && window->isWindowOpen()) window->close();
        deliverPosted();
        deliver();
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
        WindowTest::TearDown();
    }

    // A position can be read back right after it is set, but the client's frame moves when this
    // delivers the deferred change.
    static void deliver() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }

    // A scroll view at frame in the window around a new client of clientSize.
    UScrollView* addScroll(const FRect& frame, UScrollView::StyleBits style, const FRect& client) {
        // The client is handed over to the scroll view and not released by the tests. The scroll
        // view itself is: a test that reuses the window calls removeSubView and then release.
        auto* scroll = new UScrollView(URect(frame), style, new UView(URect(client), u"client"));
        window->addSubView(scroll);
        return scroll;
    }
    FakePlatformWindow* platformWindow() const {
        // The cast holds because windows opened under this fixture get their platform window from
        // the fake factory.
        return static_cast<FakePlatformWindow*>(window->getPlatformWindow());
    }
    // The cast fits the UScrollValue that a scroll view makes for itself. It no longer does once a
    // test has put a UIntValue or null in its place.
    static UScrollValue* vertical(UScrollView* scroll) {
        return static_cast<UScrollValue*>(scroll->getVScrollValue());
    }
    static UScrollValue* horizontal(UScrollView* scroll) {
        return static_cast<UScrollValue*>(scroll->getHScrollValue());
    }
    // Sends a wheel message straight to the scroll view and returns its answer, 1 for handled.
    // Modifier keys are not part of the message; they come from the controller.
    static int32 wheel(UScrollView* scroll, int64 axis, double distance) {
        FMessage message(UDesktop::kWheelMessage);
        message.setInt(UDesktop::kWheelAxisKey, axis);
        message.setFloat(UDesktop::kWheelDistanceKey, distance);
        return scroll->handleMessage(&message);
    }

    ScopedTestClock clock;
    UScheme* scheme = nullptr;
    JournalWindow* window = nullptr;
};

using ScrollRanges = ScrollViewTest;

TEST_F(ScrollRanges, followTheClientAndClipSizesInPixelsAndInUnits) {
    struct Case {
        const char* name;
        int32 unit;
        int32 clipHeight, clientHeight;
        // In pixels a line is a fifth of the clip and a page nine tenths: 60 and 270 for 300. In
        // units of 16 a clip of 40 shows 2 whole units, and a client of 100 needs 7, so the
        // maximum is 7 - 2 = 5. A clip smaller than one unit still counts as 1 visible.
        int32 maximum, visible, line, page;
    };
    const Case cases[] = {
        {"pixels", -1, 300, 1000, 700, 300, 60, 270},
        {"units of 16", 16, 40, 100, 5, 2, 1, 2},
        {"client smaller than the clip", -1, 300, 100, 0, 100, 60, 270},
        {"unit larger than the clip", 64, 40, 100, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UScrollView* scroll = addScroll(FRect(0, 0, 200, c.clipHeight), 0, FRect(0, 0, 200, c.clientHeight));
        scroll->setScrollSteps(c.unit, c.unit);
        UScrollValue* value = vertical(scroll);
        EXPECT_EQ(value->getMin(), 0);
        EXPECT_EQ(value->getMax(), c.maximum);
        EXPECT_EQ(value->getVisibleSize(), c.visible);
        EXPECT_EQ(value->getLineStep(), c.line);
        EXPECT_EQ(value->getPageStep(), c.page);
        window->removeSubView(scroll);
        scroll->release();
    }
}

TEST_F(ScrollRanges, anAxisWhoseRangeTheOwnerKeepsIsLeftAlone) {
    UScrollView* scroll =
        addScroll(FRect(0, 0, 200, 300), UScrollView::kOwnVerticalRange, FRect(0, 0, 900, 1000));
    // The vertical maximum stays 0 although the client is 700 taller than the clip. The other axis
    // is still computed: 900 - 200 = 700.
    EXPECT_EQ(vertical(scroll)->getMax(), 0);
    EXPECT_EQ(horizontal(scroll)->getMax(), 700);
}

using ScrollLayout = ScrollViewTest;

TEST_F(ScrollLayout, aWidthOfMinusOneTakesTheClientsPlusTheVerticalBar) {
    auto* scroll = new UScrollView(URect(FRect(0, 0, -1, 100)), UScrollView::kVerticalBar,
                                   new UView(URect(FRect(0, 0, 200, 500)), nullptr));
    EXPECT_EQ(scroll->getFrameRect().rect.getWidth(), 200 + kBar);
    URect clip;
    ASSERT_TRUE(scroll->getClipFrame(clip));
    EXPECT_EQ(clip.rect, FRect(0, 0, 200, 100));
    ASSERT_NE(scroll->getVerticalBar(), nullptr);
    EXPECT_EQ(scroll->getVerticalBar()->getFrameRect().rect, FRect(200, 0, 200 + kBar, 100));
    EXPECT_TRUE(scroll->getVerticalBar()->isTypeOf("UScrollBar"));
    // The bar works on the view's own value object, so moving either one moves both.
    EXPECT_EQ(static_cast<UScrollBar*>(scroll->getVerticalBar())->getValue(), scroll->getVScrollValue());
    scroll->release();
}

TEST_F(ScrollLayout, aGivenBarWidthWinsOverTheSchemesAndACopyKeepsIt) {
    struct Case {
        // -1 asks for the scheme's width, while 0 is a real width: the bars then exist but take no
        // room.
        int32 given;
        int32 width;
    };
    const Case cases[] = {{-1, kBar}, {10, 10}, {0, 0}};
    const UScrollView::StyleBits style = UScrollView::kHorizontalBar | UScrollView::kVerticalBar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        auto* scroll = new UScrollView(URect(FRect(0, 0, 200, 100)), style,
                                       new UView(URect(FRect(0, 0, 500, 500)), nullptr), -1, c.given);
        // The copy has to carry over the given width, as it would otherwise fall back to the
        // scheme's 16.
        UScrollView copy(*scroll);
        for (const UScrollView* view :
             {static_cast<const UScrollView*>(scroll), static_cast<const UScrollView*>(&copy)}) {
            URect clip;
            ASSERT_TRUE(view->getClipFrame(clip));
            // With a given width of 10 the clip is 190 by 90. Both bars stop there too, so the
            // corner between them belongs to neither.
            EXPECT_EQ(clip.rect, FRect(0, 0, 200 - c.width, 100 - c.width));
            ASSERT_NE(view->getVerticalBar(), nullptr);
            EXPECT_EQ(view->getVerticalBar()->getFrameRect().rect,
                      FRect(200 - c.width, 0, 200, 100 - c.width));
            ASSERT_NE(view->getHorizontalBar(), nullptr);
            EXPECT_EQ(view->getHorizontalBar()->getFrameRect().rect,
                      FRect(0, 100 - c.width, 200 - c.width, 100));
        }
        scroll->release();
    }
}

TEST_F(ScrollLayout, barsHeaderGapAndFrameShareTheArea) {
    // The area of 204 by 154 loses 2 on each side to the frame and becomes 200 by 150. The header
    // of 20 and its gap of 2 put the clip's top at 22, and bars of 16 end it at 184 and 134, so it
    // is 112 high. The vertical bar starts below the header too.
    const UScrollView::StyleBits style = UScrollView::kHorizontalBar | UScrollView::kVerticalBar |
                                         UScrollView::kHeader | UScrollView::kHeaderGap | UScrollView::kFrame;
    auto* scroll = new UScrollView(URect(FRect(0, 0, 204, 154)), style,
                                   new UView(URect(FRect(0, 0, 500, 500)), nullptr), 20);
    EXPECT_EQ(scroll->getClientRect().rect, FRect(2, 2, 202, 152)) << "the frame insets by 2";
    URect clip;
    scroll->getClipFrame(clip);
    EXPECT_EQ(clip.rect, FRect(0, 22, 200 - kBar, 150 - kBar));
    EXPECT_EQ(scroll->getHorizontalBar()->getFrameRect().rect, FRect(0, 150 - kBar, 200 - kBar, 150));
    EXPECT_EQ(scroll->getVerticalBar()->getFrameRect().rect, FRect(200 - kBar, 22, 200, 150 - kBar));
    EXPECT_EQ(scroll->getClipHeight(), 150 - kBar - 22);
    auto* header = new UView(URect(FRect(0, 0, 500, 20)), nullptr);
    EXPECT_TRUE(scroll->setHeaderView(header));
    EXPECT_EQ(scroll->getHeaderView(), header);
    scroll->release();

    auto* plain = new UScrollView(URect(FRect(0, 0, 100, 100)));
    auto* refused = new UView(URect(FRect(0, 0, 10, 10)), nullptr);
    EXPECT_FALSE(plain->setHeaderView(refused)) << "a header needs the header style";
    // A refused header is not taken over, so the test still has to release it.
    refused->release();
    plain->release();
}

TEST_F(ScrollLayout, theDefaultHeaderHeightAndTheClipBackgroundComeFromTheScheme) {
    // Metric and colour are set before the view is built, since it takes both from the scheme.
    scheme->setMetric(UScheme::getMetricIndex("columnheaderheight"), 24);
    const UColor workArea(0xFF123456u);
    scheme->setColor(UScheme::getColorIndex("workarea"), workArea);
    // No header height is passed, which lets the scheme's 24 apply.
    auto* scroll = new UScrollView(URect(FRect(0, 0, 102, 102)), UScrollView::kHeader | UScrollView::kBorder,
                                   new UView(URect(FRect(0, 0, 500, 500)), nullptr));
    EXPECT_EQ(scroll->getHeaderHeight(), 24);
    EXPECT_EQ(scroll->getClientRect().rect, FRect(1, 1, 101, 101)) << "the border insets by 1";
    URect clip;
    scroll->getClipFrame(clip);
    EXPECT_EQ(clip.rect, FRect(0, 24, 100, 100));
    EXPECT_EQ(scroll->getClipView()->getBrush().getColor(), workArea);
    scroll->release();
}

TEST_F(ScrollLayout, anAutomaticBarComesWithAWideClientAndGoesWithItReturningToTheLeftEdge) {
    UScrollView* scroll =
        addScroll(FRect(0, 0, 200, 100), UScrollView::kAutoHorizontalBar, FRect(0, 0, 150, 80));
    UView* client = scroll->getClientView();
    EXPECT_EQ(scroll->getHorizontalBar(), nullptr);
    // The size is changed through the clip view, the client's parent, so that the scroll view
    // learns of it. 500 wide in a clip of 200 brings the bar and a range of 300.
    scroll->getClipView()->setSubViewSize(client, URect(FRect(0, 0, 500, 80)), true);
    ASSERT_NE(scroll->getHorizontalBar(), nullptr);
    EXPECT_EQ(scroll->getClipHeight(), 100 - kBar) << "the clip view gives the bar its height";
    EXPECT_EQ(horizontal(scroll)->getMax(), 300);

    scroll->setHScrollPos(120);
    deliver();
    EXPECT_EQ(client->getFrameRect().rect.left, -120);
    // The frame from -120 to 30 is 150 wide and fits the 200 again, so the bar goes although the
    // client is scrolled. The position falls back to 0 at once and the client's frame follows with
    // the delivery.
    scroll->getClipView()->setSubViewSize(client, URect(FRect(-120, 0, 30, 80)), true);
    EXPECT_EQ(scroll->getHorizontalBar(), nullptr);
    EXPECT_EQ(scroll->getClipHeight(), 100);
    EXPECT_EQ(scroll->getHScrollPos(), 0);
    deliver();
    EXPECT_EQ(client->getFrameRect().rect.left, 0) << "shown from its left edge again";
    // The client was given a height of 80 and still ends up with the clip's 100.
    EXPECT_EQ(client->getFrameRect().rect.getHeight(), 100) << "and as high as the clip view";
}

TEST_F(ScrollLayout, barMarginsShowTheSubviewsBesideAHighEnoughBarAndHideThemBesideALowOne) {
    struct Case {
        int32 height; // of the view; the bar is this less the bottom margin of 40
        bool shown;
        int32 barBottom;
    };
    // At height 100 the bar ends at 60 and leaves room for the subview. At 84 only 44 would
    // remain, which is too low for a bar, so the subview is hidden and the bar takes the full 84.
    const Case cases[] = {{100, true, 60}, {84, false, 84}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        UScrollView* scroll =
            addScroll(FRect(0, 0, 200, c.height), UScrollView::kVerticalBar | UScrollView::kBarMargins,
                      FRect(0, 0, 200, 500));
        // Placed in the bar's column just below where the shortened bar ends: from 60 to 80 when
        // the view is 100 high.
        auto* beside = new UView(URect(FRect(200 - kBar, c.height - 40, 200, c.height - 20)), nullptr);
        scroll->addSubView(beside);
        scroll->setVScrollBarMargins(-2, 40);
        // Adds to the style and doesn't replace it: the vertical bar asked for at construction is
        // still there in the check below.
        scroll->setStyle(UScrollView::kBarMargins);
        EXPECT_EQ(beside->isVisible(), c.shown);
        EXPECT_EQ(scroll->getVerticalBar()->getFrameRect().rect.bottom, c.barBottom);
        window->removeSubView(scroll);
        scroll->release();
    }
}

TEST_F(ScrollLayout, theClipViewTellsTheClientItsNewSizeAndKeepsItAsHighAsItselfWhenAsked) {
    struct Client : UView {
        Client() : UView(URect(FRect(0, 0, 500, 80)), nullptr) {}
        int32 handleMessage(FMessage* message) override {
            if (message->isMessage(UScrollView::kUpdateSizeMessage)) {
                auto* before = static_cast<URect*>(message->getObject(UScrollView::kOldSizeKey));
                auto* after = static_cast<URect*>(message->getObject(UScrollView::kNewSizeKey));
                // Stores copies of the rectangles, so the record does not depend on the objects in
                // the message.
                if (before && after) sizes.push_back({before->rect, after->rect});
            }
            return 0;
        }
        std::vector<std::pair<FRect, FRect>> sizes;
    };
    auto* client = new Client;
    auto* scroll = new UScrollView(URect(FRect(0, 0, 200, 100)), UScrollView::kClientFitsHeight, client);
    window->addSubView(scroll);
    scroll->setSize(URect(FRect(0, 0, 300, 150)), true);
    ASSERT_FALSE(client->sizes.empty());
    // The two rectangles differ in kind. The old one is the clip's frame within the scroll view,
    // the new one its client area, which starts at 0.
    EXPECT_EQ(client->sizes.back().first, FRect(0, 0, 200, 100)) << "the clip's frame before";
    EXPECT_EQ(client->sizes.back().second, FRect(0, 0, 300, 150)) << "its client area after";

    EXPECT_EQ(client->getFrameRect().rect, FRect(0, 0, 500, 150)) << "as high as the clip, as wide as before";
    // The client of 500 in the new clip width of 300 leaves 200.
    EXPECT_EQ(horizontal(scroll)->getMax(), 200) << "the ranges follow the new clip";
    // Adds the header bit and keeps the fitting height, which the last check relies on.
    scroll->setStyle(UScrollView::kHeader);
    scroll->setHeaderHeight(30);
    EXPECT_EQ(client->sizes.back().first, FRect(0, 0, 300, 150)) << "the clip's frame before";
    // The header of 30 leaves 150 - 30 = 120 for the clip.
    EXPECT_EQ(client->sizes.back().second, FRect(0, 0, 300, 120));
    scroll->setHeaderHeight(10);
    // The clip stood below a header of 30, so its old frame starts at 30. With a header of 10 its
    // new height is 140, and the client follows.
    EXPECT_EQ(client->sizes.back().first, FRect(0, 30, 300, 150)) << "a moved clip reports where it was";
    EXPECT_EQ(client->getFrameRect().rect.getHeight(), 140);
}

TEST_F(ScrollLayout, aBarEndsBeforeTheWindowsSizeGripWhenTheViewReachesTheCorner) {
    struct Case {
        const char* name;
        uint32 windowStyle;
        // The second row ends at 380, short of the window's right edge at 400, so its bar can't
        // run into the grip.
        FRect frame; // in the window's 400 x 300 client area
        bool grip;
    };
    const Case cases[] = {
        {"in the corner of a window with a grip", UWindow::kSizable | UWindow::kSizeGrip,
         FRect(100, 100, 400, 300), true},
        {"away from the corner", UWindow::kSizable | UWindow::kSizeGrip, FRect(100, 100, 380, 300), false},
        {"a window without a grip", UWindow::kSizable, FRect(100, 100, 400, 300), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalWindow* gripped = openWindow("grip", UWindow::kDocument, c.windowStyle);
        auto* scroll = new UScrollView(URect(c.frame), UScrollView::kHorizontalBar,
                                       new UView(URect(FRect(0, 0, 900, 90)), nullptr));
        gripped->addSubView(scroll);
        EXPECT_EQ(scroll->hasGripCorner(), c.grip);
        const int32 width = c.frame.getWidth();
        // In the corner the bar is one bar width shorter, 300 - 16 = 284, to leave the grip free.
        EXPECT_EQ(scroll->getHorizontalBar()->getFrameRect().rect.right, c.grip ? width - kBar : width);
        gripped->close();
        // Lets the closing finish before the next row opens its window.
        deliverPosted();
    }
}

using ScrollContent = ScrollViewTest;

TEST_F(ScrollContent, theClientOriginFollowsThePositionsInPixelsAndUnits) {
    UScrollView* scroll = addScroll(FRect(0, 0, 200, 100), 0, FRect(0, 0, 1000, 2000));
    UView* client = scroll->getClientView();
    scroll->setVScrollPos(250);
    scroll->setHScrollPos(40);
    deliver();
    EXPECT_EQ(client->getFrameRect().rect, FRect(-40, -250, 960, 1750));
    // Changes what a position means but not its number: 40 was 40 pixels across and is now 40
    // units of 10.
    scroll->setScrollSteps(10, 16);
    scroll->setVScrollPos(5);
    deliver();
    EXPECT_EQ(client->getFrameRect().rect.top, -80) << "5 units of 16";
    EXPECT_EQ(client->getFrameRect().rect.left, -400) << "the kept position 40 now counts units of 10";
    // The previous offset was 80 pixels, at position 5. A comparison of the new position with that
    // offset would take this for no change, so units have to be converted first: 80 times 16 is
    // 1280.
    scroll->setVScrollPos(80);
    deliver();
    EXPECT_EQ(client->getFrameRect().rect.top, -1280) << "a position equal to the last offset in pixels";
}

TEST_F(ScrollContent, aSmallStepMovesThePixelsAndAJumpOrTheRepaintStyleRepaintsTheClipView) {
    struct Case {
        const char* name;
        UScrollView::StyleBits style;
        int32 to;
        // The call names the clip view's rectangle in the window and then the offset: scrolling
        // down by 30 moves the pixels by -30.
        const char* expected;    // the platform's scroll call, or empty for a repaint
        bool collecting = false; // the window collects its updates meanwhile
    };
    // A jump by 100 in a clip 100 high leaves no pixels in sight that could be reused, so moving
    // them would gain nothing.
    const Case cases[] = {
        {"a step", 0, 30, "scroll 10 20 210 120 0 -30"},
        {"a jump of the clip's height", 0, 100, ""},
        {"the repaint style", UScrollView::kRepaintOnScroll, 30, ""},
        {"a step while the window collects updates", 0, 30, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UScrollView* scroll = addScroll(FRect(10, 20, 210, 120), c.style, FRect(0, 0, 200, 1000));
        // Adding the view already caused calls and invalid areas; both records are emptied so that
        // only the scroll counts.
        platformWindow()->calls.clear();
        platformWindow()->invalidated.clear();
        // Collecting has to span the delivery too, because the content is moved there and not when
        // the position is set.
        if (c.collecting) window->collectUpdates(true);
        scroll->setVScrollPos(c.to);
        deliver();
        if (c.collecting) window->collectUpdates(false);
        const std::vector<std::string> scrolls = platformWindow()->callsStartingWith("scroll");
        if (*c.expected) {
            ASSERT_EQ(scrolls.size(), 1u);
            EXPECT_EQ(scrolls[0], c.expected);
        } else {
            EXPECT_TRUE(scrolls.empty());
            ASSERT_FALSE(platformWindow()->invalidated.empty());
            EXPECT_EQ(platformWindow()->invalidated.back(), FRect(10, 20, 210, 120))
                << "the clip view is invalid";
        }
        // Whichever way the screen is brought up to date, the client's frame moves by the full
        // distance.
        EXPECT_EQ(scroll->getClientView()->getFrameRect().rect.top, -c.to);
        window->removeSubView(scroll);
        scroll->release();
    }
}

TEST_F(ScrollContent, theHeaderFollowsTheRowsAndTheViewUnderTheMouseIsLetGoUnlessKept) {
    struct Case {
        const char* name;
        UScrollView::StyleBits style;
        int32 headerLeft;
        bool hoverKept;
    };
    const Case cases[] = {
        {"a header that follows", UScrollView::kHeader | UScrollView::kHeaderFollows, -40, false},
        {"a header that stays, the view under the mouse kept",
         UScrollView::kHeader | UScrollView::kKeepMouseView, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UScrollView* scroll = addScroll(FRect(0, 0, 200, 120), c.style, FRect(0, 0, 1000, 1000));
        auto* header = new UView(URect(FRect(0, 0, 1000, 20)), nullptr);
        scroll->setHeaderView(header);
        // Scrolling moves the content under a pointer that stays where it is, so the recorded view
        // may no longer be the right one afterwards.
        window->setMouseOverView(scroll->getClientView());
        scroll->setHScrollPos(40);
        deliver();
        EXPECT_EQ(header->getFrameRect().rect.left, c.headerLeft);
        EXPECT_EQ(window->getMouseOverView() == scroll->getClientView(), c.hoverKept);
        // Clears the window's record before the view it may name is removed.
        window->setMouseOverView(nullptr);
        window->removeSubView(scroll);
        scroll->release();
    }
}

using ScrollWheel = ScrollViewTest;

TEST_F(ScrollWheel, movesTheVerticalOrHorizontalPositionByAFifthOrATenthOfTheClip) {
    struct Case {
        const char* name;
        int64 axis;
        int32 modifiers;
        UScrollView::StyleBits style;
        double distance;
        // A clip of 300 gives 60 a notch vertically and 30 horizontally. The signs differ between
        // the axes: a positive distance lowers the vertical position (100 - 60 = 40) and raises
        // the horizontal one (100 + 30 = 130).
        int32 vertical, horizontal; // positions after, from 100 and 100
    };
    const Case cases[] = {
        {"one notch away", 1, 0, 0, 1.0, 40, 100},
        {"one notch toward", 1, 0, 0, -1.0, 160, 100},
        {"shift", 1, 1, 0, 1.0, 100, 130},
        {"control", 1, 4, 0, 1.0, 100, 130},
        {"the horizontal wheel", 2, 0, 0, -2.0, 100, 40},
        {"the horizontal style", 1, 0, UScrollView::kWheelHorizontal, 1.0, 100, 130},
        {"a fraction truncates", 1, 0, 0, 0.5, 70, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UScrollView* scroll = addScroll(FRect(0, 0, 300, 300), c.style, FRect(0, 0, 1000, 1000));
        scroll->setVScrollPos(100);
        scroll->setHScrollPos(100);
        controller.setModifiers(c.modifiers);
        EXPECT_EQ(wheel(scroll, c.axis, c.distance), 1);
        EXPECT_EQ(scroll->getVScrollPos(), c.vertical);
        EXPECT_EQ(scroll->getHScrollPos(), c.horizontal);
        // Reset so that the next row, and its setup, start without modifiers.
        controller.setModifiers(0);
        window->removeSubView(scroll);
        scroll->release();
    }
}

TEST_F(ScrollWheel, anEmptyRangeIsNotHandledAndUnitsDivideTheStep) {
    UScrollView* fits = addScroll(FRect(0, 0, 300, 300), 0, FRect(0, 0, 100, 100));
    // With nothing to scroll the wheel is refused with 0, which leaves it free for others to
    // handle.
    EXPECT_EQ(wheel(fits, 1, 1.0), 0);
    UScrollView* units = addScroll(FRect(0, 0, 300, 300), 0, FRect(0, 0, 1000, 1600));
    units->setScrollSteps(10, 10);
    units->setVScrollPos(50);
    EXPECT_EQ(wheel(units, 1, 1.0), 1);
    // A clip of 300 holds 30 units of 10, a fifth of that is 6, and 50 - 6 = 44.
    EXPECT_EQ(units->getVScrollPos(), 44) << "30 units a clip, a fifth of them";
}

TEST_F(ScrollWheel, anAxisWithoutAValueIsNeverScrolled) {
    // Only a horizontal value: the vertical wheel scrolls horizontally.
    UScrollView* across =
        addScroll(FRect(0, 0, 300, 300), UScrollView::kVerticalBar, FRect(0, 0, 1000, 1000));
    across->setVScrollValue(nullptr);
    across->setHScrollPos(100);
    EXPECT_EQ(wheel(across, 1, 1.0), 1);
    // The clip is 300 - 16 = 284 wide, a tenth is 28.4 and truncates to 28.
    EXPECT_EQ(across->getHScrollPos(), 128) << "a tenth of the clip, 300 less the bar";
    EXPECT_FALSE(across->scrollPage(2));
    // No horizontal value: the horizontal wheel is handled and changes nothing.
    UScrollView* down =
        addScroll(FRect(0, 0, 300, 300), UScrollView::kHorizontalBar, FRect(0, 0, 1000, 1000));
    down->setHScrollValue(nullptr);
    down->setVScrollPos(100);
    // Unlike the vertical wheel above, this one is not redirected to the remaining axis, yet it
    // still counts as handled.
    EXPECT_EQ(wheel(down, 2, 1.0), 1);
    EXPECT_EQ(down->getVScrollPos(), 100);
    EXPECT_EQ(down->getHScrollPos(), 0);
    // The rectangle's rows, 120 to 130, are already in sight below position 100. The horizontal
    // part can't be met without a value, so nothing changes.
    EXPECT_FALSE(down->makeVisible(URect(FRect(500, 120, 510, 130)), 0)) << "nothing to the right";
    deliver();
    EXPECT_EQ(down->getClientView()->getFrameRect().rect, FRect(0, -100, 1000, 900));
}

TEST_F(ScrollWheel, otherMessagesGoToTheClientButTheContextMenuDoesNot) {
    struct Client : UView {
        Client() : UView(URect(FRect(0, 0, 100, 100)), nullptr) {}
        int32 handleMessage(FMessage* message) override {
            seen.push_back(message->getID());
            // An answer that no other handler here gives, so a 7 from the scroll view shows that
            // the client was asked.
            return 7;
        }
        std::vector<std::string> seen;
    };
    auto* client = new Client;
    auto* scroll = new UScrollView(URect(FRect(0, 0, 50, 50)), 0, client);
    FMessage other("Anything");
    EXPECT_EQ(scroll->handleMessage(&other), 7);
    FMessage menu(UScrollClient::kContextMenuMessage);
    EXPECT_EQ(scroll->handleMessage(&menu), 0);
    // Names the clip view as the view the menu was asked for. With that the clip view hands the
    // message on to the client.
    menu.setObject(UScrollClient::kBaseViewKey, scroll->getClipView(), 0);
    EXPECT_EQ(scroll->getClipView()->handleMessage(&menu), 7) << "the clip view passes its own on";
    // The context menu appears once: the first try, sent to the scroll view, stopped there.
    EXPECT_EQ(client->seen, (std::vector<std::string>{"Anything", "ContextMenu"}));
    scroll->release();
}

using HandScrolling = ScrollViewTest;

TEST_F(HandScrolling, theMiddleButtonDragsTheContentUnderTheMoveHandCursor) {
    // A hand cursor of its own: the headless platform has no stock cursors.
    auto* hand = new UCursor;
    // The registration keeps its own reference, so the test can release its one right away.
    UCursor::registerCursor(hand, UScrollView::kHandCursor);
    hand->release();
    struct Case {
        const char* name;
        int32 unit;
    };
    for (const Case& c : {Case{"pixels", -1}, Case{"units", 16}}) {
        SCOPED_TRACE(c.name);
        UScrollView* scroll = addScroll(FRect(0, 0, 300, 200), 0, FRect(0, 0, 3000, 3000));
        scroll->setScrollSteps(c.unit, c.unit);
        scroll->setVScrollPos(50);
        scroll->setHScrollPos(60);
        // Journals the notices the window passes on, which shows that a drag is announced once at
        // its start and once at its end.
        auto* controllerJournal = new RecordingController("c");
        window->setController(controllerJournal);
        // The window passes what it does not handle to its controller.
        UCursor* before = desktop->getCursor();
        HeldButton button(controller);
        std::vector<int32> positionsAtFlush;
        std::string cursorDuring;
        int32 flushes = 0;
        // The press runs its own loop until the button is up and flushes in each turn, so this
        // callback plays the user: the first flush moves the pointer 10 down and the third lets
        // the button go. Without that release the loop would not end.
        button.events.onFlush = [&] {
            ++flushes;
            if (UCursor* shown = desktop->getCursor())
                cursorDuring = shown == UCursor::getNamedCursor("movehand") ? "movehand" : "other";
            if (flushes == 1) button.moveOver(*scroll, UPoint(100, 110));
            if (flushes == 3) button.events.buttons = 0;
            // Recorded after the move of this turn but before the scroll view has looked at the
            // pointer again, so the first entry is still the starting 50.
            positionsAtFlush.push_back(scroll->getVScrollPos());
        };
        button.moveOver(*scroll, UPoint(100, 100));
        // Empties the journal so that the comparison below sees the notices of the drag alone.
        windowJournal.clear();
        EXPECT_TRUE(button.press(*scroll, HeldButton::kMiddle, UPoint(100, 100)));
        // The content follows the pointer, so dragging down lowers the position: 50 - 10 = 40. In
        // units the 10 is taken as 10 positions and not divided by 16.
        EXPECT_EQ(scroll->getVScrollPos(), 40) << "10 pixels down lower it by 10, also in units";
        EXPECT_EQ(scroll->getHScrollPos(), 60);
        EXPECT_EQ(positionsAtFlush.front(), 50) << "nothing moved before the mouse did";
        EXPECT_EQ(cursorDuring, "movehand");
        EXPECT_EQ(desktop->getCursor(), before) << "the previous cursor comes back";
        const std::vector<std::string> expected = {"c WillScroll", "c ScrollDone"};
        EXPECT_EQ(windowJournal, expected);
        window->setController(nullptr);
        controllerJournal->release();
        window->removeSubView(scroll);
        scroll->release();
    }
    // The registration outlives the test, so it is undone here.
    UCursor::registerCursor(nullptr, UScrollView::kHandCursor);
}

TEST_F(HandScrolling, aLeftPressGoesToTheSubviewsAndNoWindowMeansNoHandScrolling) {
    struct Pressed : UView {
        Pressed() : UView(URect(FRect(0, 0, 1000, 1000)), nullptr) {}
        bool onMouseDown(const UPoint&) override {
            ++presses;
            return true;
        }
        int32 presses = 0;
    };
    auto* client = new Pressed;
    auto* scroll = new UScrollView(URect(FRect(0, 0, 300, 200)), 0, client);
    window->addSubView(scroll);
    HeldButton button(controller);
    EXPECT_TRUE(button.press(*scroll, HeldButton::kLeft, UPoint(10, 10)));
    EXPECT_EQ(client->presses, 1);
    window->removeSubView(scroll);
    // The view is alive but belongs to no window now, so the middle button is refused.
    EXPECT_FALSE(button.press(*scroll, HeldButton::kMiddle, UPoint(10, 10)));
    scroll->release();
}

using MakeVisible = ScrollViewTest;

TEST_F(MakeVisible, bringsARectangleIntoSightFromEitherSide) {
    struct Case {
        const char* name;
        FRect rect; // in client coordinates; the view shows 200 x 100 from (0, 300)
        bool changed;
        int32 vertical, horizontal;
    };
    // The view is 100 high, so a bottom edge of 470 asks for 370. A rectangle taller than that
    // can't fit and is aligned by its top. The last one is 110 high and asks for 1990, which is
    // held to the maximum of 2000 - 100 = 1900.
    const Case cases[] = {
        {"below: its bottom meets the visible bottom", FRect(10, 450, 20, 470), true, 370, 0},
        {"above: its top meets the visible top", FRect(10, 250, 20, 270), true, 250, 0},
        {"taller than the view: its top at the top", FRect(10, 350, 20, 600), true, 350, 0},
        {"already visible", FRect(10, 320, 20, 380), false, 300, 0},
        {"to the right", FRect(250, 320, 260, 330), true, 300, 60},
        {"beyond the range: the end", FRect(10, 1990, 20, 2100), true, 1900, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UScrollView* scroll = addScroll(FRect(0, 0, 200, 100), 0, FRect(0, 0, 1000, 2000));
        scroll->setVScrollPos(300);
        // The client's frame has to match position 300 before the request, whose rectangle is in
        // client coordinates.
        deliver();
        EXPECT_EQ(scroll->getClientView()->makeRectVisible(URect(c.rect), 0), c.changed);
        EXPECT_EQ(scroll->getVScrollPos(), c.vertical);
        EXPECT_EQ(scroll->getHScrollPos(), c.horizontal);
        window->removeSubView(scroll);
        scroll->release();
    }
}

TEST_F(MakeVisible, pacedStepsKeepFortyMillisecondsApartAndUnitsRoundTheTarget) {
    UScrollView* scroll = addScroll(FRect(0, 0, 200, 100), 0, FRect(0, 0, 1000, 2000));
    // Pixels across and units of 10 down, so a vertical target has to be divided.
    scroll->setScrollSteps(-1, 10);
    HeldButton quietPlatform(controller); // its flushes do nothing
    // Emptied so that the checks below see only waits made by the paced steps.
    TestClock::sleeps.clear();
    EXPECT_TRUE(scroll->makeVisible(URect(FRect(0, 205, 10, 215)), UScrollView::kPaced));
    EXPECT_EQ(scroll->getVScrollPos(), 11) << "(215 - 100) / 10, truncated";
    EXPECT_TRUE(TestClock::sleeps.empty()) << "the first step does not wait";
    TestClock::advance(15);
    deliver();
    EXPECT_TRUE(scroll->makeVisible(URect(FRect(0, 400, 10, 410)), UScrollView::kPaced));
    // 15 of the 40 ms had already passed, so 25 are left to wait.
    EXPECT_EQ(TestClock::sleeps, (std::vector<int32>{25}));
}

TEST_F(MakeVisible, animatesOnlyWhileTheControllerAllowsIt) {
    UScrollView* scroll = addScroll(FRect(0, 0, 200, 100), 0, FRect(0, 0, 1000, 2000));
    controller.animationsEnabled = true;
    EXPECT_TRUE(scroll->makeVisible(URect(FRect(0, 500, 10, 510)), UScrollView::kAnimated));
    EXPECT_EQ(scroll->getVScrollPos(), 0) << "the animation moves it";
    EXPECT_EQ(UAnimationTimer::countAnimations(), 1);
    // The first tick only gives the animation its starting time; the second, a full duration
    // later, brings it to the end at 510 - 100 = 410.
    UAnimationTimer::tick(TestClock::now);
    UAnimationTimer::tick(TestClock::now + UScrollView::kAnimationDuration);
    EXPECT_EQ(scroll->getVScrollPos(), 410);
    deliver();
    controller.animationsEnabled = false;
    EXPECT_TRUE(scroll->makeVisible(URect(FRect(0, 0, 10, 10)), UScrollView::kAnimated));
    EXPECT_EQ(scroll->getVScrollPos(), 0) << "at once without animations";
    // Takes out whatever animation may still refer to the view before the window goes.
    UAnimationTimer::remove(scroll);
}

// Snap points every 50 pixels.
class EveryFifty : public IScrollSnapFilter {
public:
    int32 snap(int32 position, int32 mode) const override {
        // Adding 50 before the second remainder keeps the result from 0 to 49 for negative
        // positions as well, so -20 goes down to -50 and not up to 0. For 120 the remainder is 20
        // and the point below is 100.
        const int32 below = position - ((position % 50) + 50) % 50;
        // A position already on a point stays there even when the point above is asked for: 100
        // gives 100, while 120 gives 150.
        return mode == kAbove && below != position ? below + 50 : below;
    }
};

TEST_F(MakeVisible, aSnappingValueStopsAtItsSnapPoints) {
    EveryFifty snaps;
    struct Case {
        const char* name;
        int32 from;
        FRect rect;
        int32 to;
    };
    // The first wants 270 - 100 = 170 and takes 150 below it. The second wants 115, whose point
    // below is 100, where it already stands, so it takes 150. The third wants 260, its top edge,
    // and takes 250.
    const Case cases[] = {
        {"down to the point below while that still scrolls down", 100, FRect(0, 260, 10, 270), 150},
        {"up to the point above when the one below would not move", 100, FRect(0, 205, 10, 215), 150},
        {"scrolling up, down to the point below", 300, FRect(0, 260, 10, 270), 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UScrollView* scroll = addScroll(FRect(0, 0, 200, 100), 0, FRect(0, 0, 200, 2000));
        vertical(scroll)->setSnapFilter(&snaps);
        // 20 past the point, so the position set has to be pulled back to it.
        scroll->setVScrollPos(c.from + 20);
        EXPECT_EQ(scroll->getVScrollPos(), c.from) << "a position set goes to the point below";
        EXPECT_EQ(vertical(scroll)->getLineStep(), 50) << "from one point to the next";
        deliver();
        EXPECT_TRUE(scroll->makeVisible(URect(c.rect), 0));
        EXPECT_EQ(scroll->getVScrollPos(), c.to);
        // The filter is a local of the test, so the value lets go of it before the view is
        // removed.
        vertical(scroll)->setSnapFilter(nullptr);
        window->removeSubView(scroll);
        scroll->release();
    }
}

using PageKeys = ScrollViewTest;

TEST_F(PageKeys, turnThePageOfTheNearestScrollViewAndOnlyWithoutModifiers) {
    UScrollView* scroll = addScroll(FRect(0, 0, 200, 300), 0, FRect(0, 0, 1000, 3000));
    auto* inner = new UView(URect(FRect(0, 0, 50, 50)), nullptr);
    scroll->getClientView()->addSubView(inner);
    UKeyCode down(0, UKeyCode::kPageDown, 0);
    // The key is given to a view deep inside the client and has to find its way out to the scroll
    // view.
    EXPECT_TRUE(inner->onKeyDown(down));
    EXPECT_EQ(scroll->getVScrollPos(), 270);
    UKeyCode up(0, UKeyCode::kPageUp, 0);
    EXPECT_TRUE(inner->onKeyDown(up));
    EXPECT_EQ(scroll->getVScrollPos(), 0);
    UKeyCode shifted(0, UKeyCode::kPageDown, 1);
    EXPECT_FALSE(inner->onKeyDown(shifted));
    EXPECT_TRUE(scroll->scrollPage(1));
    // The clip is 200 wide and a page is nine tenths of it.
    EXPECT_EQ(scroll->getHScrollPos(), 180);
    EXPECT_FALSE(scroll->scrollPage(3));
    scroll->setVScrollValue(new UIntValue(0, 10));
    // The scroll view holds its own reference to the new value, so the creating one is given up
    // here.
    scroll->getVScrollValue()->release();
    EXPECT_FALSE(scroll->scrollPage(2)) << "a value without page steps";
}

using EdgeScroller = ScrollViewTest;

TEST_F(EdgeScroller, scrollsTowardTheEdgeTheMouseIsNearAtMostOncePerMargin) {
    UScrollView* scroll = addScroll(FRect(0, 0, 200, 300), 0, FRect(0, 0, 200, 3000));
    UView* client = scroll->getClientView();
    scroll->setVScrollPos(500);
    deliver();
    HeldButton pointer(controller);
    UScroller scroller(25);

    // The view shows the client's rows 500 to 800, so 650 is 150 away from either edge.
    pointer.moveOver(*client, UPoint(100, 650));
    EXPECT_FALSE(scroller.prepare(client)) << "the middle is no edge";
    EXPECT_EQ(scroller.getScrollView(), scroll);

    pointer.moveOver(*client, UPoint(100, 510));
    ASSERT_TRUE(scroller.prepare(client));
    // The step is how far the pointer has gone into the margin: 25 - 10 = 15, negative toward the
    // top.
    EXPECT_EQ(scroller.getVerticalStep(), -15) << "10 pixels inside the top edge";
    EXPECT_EQ(scroller.getHorizontalStep(), 0);
    TestClock::sleeps.clear();
    scroller.scroll();
    EXPECT_EQ(scroll->getVScrollPos(), 485);
    // No delivery is called here: the scroller has the change carried out itself, since the user
    // is watching a drag.
    EXPECT_EQ(client->getFrameRect().rect.top, -485) << "the content moved at once";
    TestClock::advance(10);
    scroller.scroll();
    EXPECT_EQ(scroll->getVScrollPos(), 470);
    // 10 ms had passed since the last step, so 15 more fill up the 25.
    EXPECT_EQ(TestClock::sleeps, (std::vector<int32>{15})) << "25 ms apart";

    // The view now shows rows 470 to 770, so row 815 lies 45 below its bottom edge.
    pointer.moveOver(*client, UPoint(100, 785 + 5 + 25));
    ASSERT_TRUE(scroller.prepare(client));
    EXPECT_GT(scroller.getVerticalStep(), 0) << "beyond the bottom edge scrolls down";

    auto* outside = new UView(URect(FRect(0, 0, 10, 10)), nullptr);
    window->addSubView(outside);
    EXPECT_FALSE(scroller.prepare(outside));
    // A failed search also clears the scroll view found earlier, so a later step can't move the
    // wrong one.
    EXPECT_EQ(scroller.getScrollView(), nullptr);
}

} // namespace
