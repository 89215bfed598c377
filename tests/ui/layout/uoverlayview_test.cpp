// The overlay view over fake platform windows: its own transparent window over the parent's,
// placed over the view's visible part and following its moves, redrawn and moved without the
// window below being asked to redraw; a plain view towards its parent (type test, input,
// activation, attaching once); drawn only by its own window; made by the skin's view class.
#include "sequencer/ui/layout/uoverlayview.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts its drawing without touching a device.
class OverlayLineView : public UView {
public:
    explicit OverlayLineView(const FRect& frame) : UView(URect(frame), u"counting") {}
    bool draw(const URect&) override {
        ++draws;
        return true;
    }
    int32 draws = 0;
};

class OverlayViewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = openWindow("w", UWindow::kDocument, 0, FRect(100, 100, 500, 400));
        below = factory.fakeOf(window);
        ASSERT_NE(below, nullptr);
    }
    void TearDown() override {
        if (window && window->isWindowOpen()) window->close();
        deliverPosted();
        WindowTest::TearDown();
    }
    // The window's fake drawing calls ("invalidate ...") since the last clear.
    std::vector<std::string> redrawsBelow() const { return below->callsStartingWith("invalidate"); }

    JournalWindow* window = nullptr;
    FakePlatformWindow* below = nullptr;
};

} // namespace

TEST_F(OverlayViewTest, itIsAViewToItsParentAndAnOverlayWindowOfItsOwn) {
    UOverlayView overlay(URect(FRect(0, 0, 10, 10)));
    EXPECT_STREQ(overlay.getClassName(), "UOverlayView");
    EXPECT_TRUE(overlay.isTypeOf("UOverlayView"));
    EXPECT_TRUE(overlay.isTypeOf("UView"));
    EXPECT_TRUE(overlay.isTypeOf("CmObject"));
    EXPECT_FALSE(overlay.isTypeOf("UWindow")) << "not a window to anyone asking";
    EXPECT_EQ(overlay.getWindowType(), UWindow::kOverlay);
    EXPECT_TRUE(overlay.getStyle() & UWindow::kNoActivate);
    EXPECT_TRUE(overlay.getFlags() & UView::kWantsAncestorSize);
    EXPECT_TRUE(overlay.getFlags() & UView::kWantsAncestorMove);
    EXPECT_TRUE(overlay.show()) << "never opened as a window";
    EXPECT_FALSE(overlay.isWindowOpen());
    EXPECT_EQ(overlay.placementRect().rect, FRect()) << "without a parent";
}

TEST_F(OverlayViewTest, itsWindowCoversTheVisiblePartAndFollowsTheView) {
    struct Case {
        const char* what;
        FRect frame;  // in the holder at (20, 30), 200 x 100
        FRect placed; // in window coordinates
    };
    const Case cases[] = {
        {"inside", FRect(10, 10, 60, 40), FRect(30, 40, 80, 70)},
        {"partly out at the right", FRect(180, 10, 260, 40), FRect(200, 40, 220, 70)},
        {"partly out at the top", FRect(10, -20, 60, 40), FRect(30, 30, 80, 70)},
    };
    for (const Case& c : cases) {
        auto* holder = new UView(URect(FRect(20, 30, 220, 130)), u"holder");
        window->addSubView(holder);
        const size_t before = factory.made.size();
        auto* overlay = new UOverlayView(URect(c.frame));
        ASSERT_TRUE(holder->addSubView(overlay)) << c.what;
        ASSERT_EQ(factory.made.size(), before + 1) << c.what << ": a platform window of its own";
        FakePlatformWindow* own = factory.fakeOf(overlay);
        ASSERT_NE(own, nullptr) << c.what;
        EXPECT_TRUE(own->shown) << c.what;
        EXPECT_EQ(overlay->placementRect().rect, c.placed) << c.what;
        EXPECT_EQ(overlay->getFrameRect().rect, c.frame)
            << c.what << ": the platform's report leaves the frame";

        below->calls.clear();
        own->calls.clear();
        URect moved(c.frame);
        moved.rect.left += 5;
        moved.rect.right += 5;
        EXPECT_TRUE(overlay->setSize(moved, true)) << c.what;
        EXPECT_EQ(own->callsStartingWith("setSize").size(), 1u) << c.what << ": the window follows";
        EXPECT_TRUE(redrawsBelow().empty()) << c.what << ": the views below are not redrawn";
        EXPECT_FALSE(overlay->setSize(moved, true)) << c.what << ": the same frame changes nothing";

        // The holder moves: the overlay's window follows without a redraw below.
        own->calls.clear();
        below->calls.clear();
        holder->setSize(URect(FRect(25, 30, 225, 130)), false);
        EXPECT_FALSE(own->callsStartingWith("setSize").empty()) << c.what;
        EXPECT_TRUE(redrawsBelow().empty()) << c.what;
        window->removeAllSubViews();
        EXPECT_FALSE(own->shown) << c.what << ": detached, the window goes";
    }
}

TEST_F(OverlayViewTest, redrawingTheOverlayAsksOnlyItsOwnWindow) {
    auto* overlay = new UOverlayView(URect(FRect(10, 10, 110, 60)));
    window->addSubView(overlay);
    FakePlatformWindow* own = factory.fakeOf(overlay);
    ASSERT_NE(own, nullptr);
    below->calls.clear();
    overlay->invalidate();
    EXPECT_EQ(own->invalidated.back(), FRect(0, 0, 100, 50));
    EXPECT_TRUE(redrawsBelow().empty());
    EXPECT_TRUE(overlay->invalidateRect(URect(FRect(90, 40, 300, 300))));
    EXPECT_EQ(own->invalidated.back(), FRect(90, 40, 100, 50)) << "clipped to the visible part";
    EXPECT_TRUE(overlay->invalidateRect(URect(FRect(200, 200, 300, 300))));
    const FRect crossing = own->invalidated.back();
    EXPECT_TRUE(crossing.right >= crossing.left && crossing.bottom >= crossing.top) << "empty, not inverted";
    EXPECT_EQ(crossing.getWidth() * crossing.getHeight(), 0);
    // Partly above its parent, the overlay's window starts at its visible part: what a view inside
    // invalidates lands there shifted by the hidden part.
    auto* holder = new UView(URect(FRect(0, 100, 200, 200)), u"holder");
    window->addSubView(holder);
    auto* raised = new UOverlayView(URect(FRect(10, -20, 60, 40)));
    holder->addSubView(raised);
    auto* line = new UView(URect(FRect(5, 0, 8, 60)), u"line");
    raised->addSubView(line);
    FakePlatformWindow* raisedWindow = factory.fakeOf(raised);
    ASSERT_NE(raisedWindow, nullptr);
    line->invalidate();
    EXPECT_EQ(raisedWindow->invalidated.back(), FRect(5, 0, 8, 40));
    raised->invalidate();
    EXPECT_EQ(raisedWindow->invalidated.back(), FRect(0, 0, 50, 40));
    UOverlayView detached(URect(FRect(0, 0, 10, 10)));
    EXPECT_FALSE(detached.invalidateRect(URect(FRect(0, 0, 5, 5)))) << "no platform window";
}

TEST_F(OverlayViewTest, itIsDrawnOnlyByItsOwnWindow) {
    auto* overlay = new UOverlayView(URect(FRect(10, 10, 110, 60)));
    window->addSubView(overlay);
    auto* line = new OverlayLineView(FRect(40, 0, 41, 50));
    overlay->addSubView(line);
    EXPECT_TRUE(overlay->draw(URect(FRect(0, 0, 100, 50))));
    EXPECT_EQ(line->draws, 0) << "the parent's drawing pass draws nothing of it";
    // Its own window's paint puts a device on the overlay itself.
    auto* device = new FObject;
    overlay->registerDrawDevice(device, true);
    EXPECT_TRUE(overlay->draw(URect(FRect(0, 0, 100, 50))));
    EXPECT_EQ(line->draws, 1);
    overlay->registerDrawDevice(device, false);
    device->release();
}

TEST_F(OverlayViewTest, itNeitherActivatesNorAttachesTwice) {
    auto* first = new UView(URect(FRect(0, 0, 200, 100)), u"first");
    auto* second = new UView(URect(FRect(0, 100, 200, 200)), u"second");
    window->addSubView(first);
    window->addSubView(second);
    auto* overlay = new UOverlayView(URect(FRect(10, 10, 60, 40)));
    ASSERT_TRUE(first->addSubView(overlay));
    EXPECT_FALSE(second->addSubView(overlay)) << "attached already";
    EXPECT_EQ(overlay->getParent(), first) << "it stays where it is";
    UWindow* active = desktop->getActiveWindow();
    overlay->activate(true);
    EXPECT_EQ(desktop->getActiveWindow(), active) << "never the active window";
    EXPECT_FALSE(overlay->onMouseDown(UPoint(5, 5))) << "a view without subviews takes no press";
}

TEST_F(OverlayViewTest, theSkinsViewClassMakesOne) {
    ASSERT_TRUE(UOverlayView::registerSkinClass());
    UIViewElement element(u"overlayview");
    UView* made = UViewClass::createView(UOverlayView::kSkinClass, element, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTypeOf("UOverlayView"));
    made->release();
}
