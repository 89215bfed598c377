// The overlay window on a headless window system: opened over its parent it covers the parent's
// client area through the parent's platform window and takes the parent's always-on-top and
// no-activate bits; it follows the parent while open; what it redraws becomes transparent. Made
// over an owner view it covers the owner's visible part and follows the owner and its scroll
// view.
#include "sequencer/ui/window/windows/uoverlaywindow.h"

#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/uscreen.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/window/diboverlaywindowtest.h"

#include <gtest/gtest.h>

namespace {

class OverlayWindowTest : public DibOverlayWindowTest {};

TEST_F(OverlayWindowTest, openingOverAParentCoversItsClientAreaAndTakesTwoOfItsStyleBits) {
    constexpr uint32 kOwn = UWindow::kTransparent;
    struct Case {
        const char* name;
        uint32 parentStyle;
        uint32 expectedStyle;
    };
    const Case cases[] = {
        {"a plain parent", UWindow::kSizable, kOwn},
        {"a parent on top", UWindow::kAlwaysOnTop | UWindow::kSizable, kOwn | UWindow::kAlwaysOnTop},
        {"a parent that never activates", UWindow::kNoActivate, kOwn | UWindow::kNoActivate},
        {"both", UWindow::kAlwaysOnTop | UWindow::kNoActivate | UWindow::kCloseButton,
         kOwn | UWindow::kAlwaysOnTop | UWindow::kNoActivate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent =
            new JournalWindow("parent", UWindow::kFloating, FRect(100, 100, 500, 400), c.parentStyle);
        ASSERT_TRUE(parent->open());
        // A native frame around the client area: the overlay covers the client area only.
        parent->setFrameAndClient(URect(FRect(96, 80, 504, 404)), URect(FRect(4, 20, 404, 320)), 0);
        auto* overlay = new UOverlayWindow(parent, kOwn | UWindow::kAlwaysOnTop);
        ASSERT_TRUE(overlay->open());
        EXPECT_TRUE(overlay->isOpen());
        EXPECT_EQ(overlay->getStyle(), c.expectedStyle);
        DibOverlay* platform = DibOverlay::of(overlay);
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->madeByCreate, 0);
        EXPECT_EQ(platform->below, parent->getPlatformWindow());
        EXPECT_EQ(platform->placed, FRect(100, 100, 500, 400));
        overlay->close();
        parent->close();
    }
}

TEST_F(OverlayWindowTest, withoutAParentWindowTheOverlayIsAWindowOfItsOwn) {
    struct Case {
        const char* name;
        bool parent;
    };
    const Case cases[] = {{"no parent", false}, {"a parent that is not open", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = c.parent ? new JournalWindow("parent", UWindow::kFloating) : nullptr;
        auto* overlay =
            c.parent ? new UOverlayWindow(parent, 0) : new UOverlayWindow(URect(FRect(0, 0, 50, 40)), 0);
        ASSERT_TRUE(overlay->open());
        DibOverlay* platform = DibOverlay::of(overlay);
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->madeByCreate, 1);
        overlay->close();
        if (parent) parent->release();
    }
}

TEST_F(OverlayWindowTest, anOpenOverlayFollowsItsParentAndForgetsItWhenItGoes) {
    auto* parent = new JournalWindow("parent", UWindow::kFloating, FRect(100, 100, 500, 400));
    ASSERT_TRUE(parent->open());
    auto* overlay = new UOverlayWindow(parent, 0);
    ASSERT_TRUE(overlay->open());
    parent->setPosition(UPoint(150, 120));
    EXPECT_EQ(overlay->getFrameRect().rect, FRect(150, 120, 550, 420));
    parent->setSize(UPoint(300, 200));
    EXPECT_EQ(overlay->getFrameRect().rect, FRect(150, 120, 450, 320));
    parent->close();
    EXPECT_EQ(overlay->getParentWindow(), nullptr);
    EXPECT_TRUE(overlay->isOpen());
    overlay->close();
}

TEST_F(OverlayWindowTest, aClosedOverlayNoLongerFollows) {
    auto* parent = new JournalWindow("parent", UWindow::kFloating, FRect(100, 100, 500, 400));
    ASSERT_TRUE(parent->open());
    auto* overlay = new UOverlayWindow(parent, 0);
    ASSERT_TRUE(overlay->open());
    overlay->addRef();
    overlay->close();
    parent->setPosition(UPoint(150, 120));
    EXPECT_EQ(overlay->getFrameRect().rect, FRect(100, 100, 500, 400));
    overlay->release();
    parent->close();
}

TEST_F(OverlayWindowTest, redrawAreaMakesJustThatAreaTransparent) {
    auto* parent = new JournalWindow("parent", UWindow::kFloating, FRect(100, 100, 300, 250));
    ASSERT_TRUE(parent->open());
    auto* overlay = new UOverlayWindow(parent, 0);
    overlay->redrawArea(URect(FRect(0, 0, 200, 150)));
    EXPECT_EQ(DibOverlay::of(overlay), nullptr) << "nothing while the overlay is not open";
    ASSERT_TRUE(overlay->open());
    DibOverlay* platform = DibOverlay::of(overlay);
    ASSERT_NE(platform, nullptr);
    struct Case {
        const char* name;
        bool insidePass; // redrawn while a drawing pass runs on the overlay
    };
    const Case cases[] = {{"a pass of its own", false}, {"inside a running pass", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        overlay->redrawArea(URect(FRect(0, 0, 200, 150)));
        ASSERT_NE(platform->bits, nullptr);
        for (int32 i = 0; i < platform->width * platform->height; ++i) platform->bits[i] = 0xFF336699u;
        const int32 before = platform->presents;
        {
            const URect whole(FRect(0, 0, 200, 150));
            UScreen* pass = c.insidePass ? new UScreen(overlay, nullptr, &whole) : nullptr;
            overlay->redrawArea(URect(FRect(10, 20, 30, 25)));
            EXPECT_EQ(platform->presents - before, c.insidePass ? 0 : 1);
            if (pass) pass->release();
        }
        EXPECT_EQ(platform->presents - before, 1);
        EXPECT_EQ(platform->pixel(10, 20), 0u);
        EXPECT_EQ(platform->pixel(29, 24), 0u);
        EXPECT_EQ(platform->pixel(9, 20), 0xFF336699u);
        EXPECT_EQ(platform->pixel(30, 24), 0xFF336699u);
        EXPECT_EQ(platform->pixel(10, 25), 0xFF336699u);
        EXPECT_EQ(platform->inkedCount(), 200 * 150 - 20 * 5);
    }
    overlay->close();
    parent->close();
}

// A window with a native frame around its client area: client (0, 0) lies at screen (104, 120).
JournalWindow* openFramedWindow(uint32 style = 0) {
    auto* window = new JournalWindow("owner window", UWindow::kFloating, FRect(100, 100, 500, 400), style);
    EXPECT_TRUE(window->open());
    window->setFrameAndClient(URect(FRect(100, 100, 508, 424)), URect(FRect(4, 20, 404, 320)), 0);
    return window;
}

TEST_F(OverlayWindowTest, overAnOwnerViewTheOverlayCoversItsVisiblePartOverItsWindow) {
    struct Case {
        const char* name;
        FRect owner;   // in the window's client area
        FRect covered; // screen coordinates
    };
    const Case cases[] = {
        {"inside the window", FRect(10, 30, 110, 80), FRect(114, 150, 214, 200)},
        {"cut by the window's right edge", FRect(350, 30, 450, 80), FRect(454, 150, 504, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalWindow* window = openFramedWindow(UWindow::kAlwaysOnTop);
        auto* owner = new UView(URect(c.owner), u"owner");
        window->addSubView(owner);
        auto* overlay = new UOverlayWindow(owner, 0);
        EXPECT_TRUE(overlay->isOverOwner());
        EXPECT_EQ(overlay->getTargetView(), owner);
        EXPECT_EQ(overlay->getParentWindow(), window);
        ASSERT_TRUE(overlay->open());
        EXPECT_EQ(overlay->getFrameRect().rect, c.covered);
        EXPECT_EQ(overlay->getStyle(), uint32(UWindow::kAlwaysOnTop));
        DibOverlay* platform = DibOverlay::of(overlay);
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->below, window->getPlatformWindow());
        overlay->close();
        window->close();
    }
}

TEST_F(OverlayWindowTest, anOpenOverlayFollowsItsOwnerAndTheOwnersScrollView) {
    struct Case {
        const char* name;
        bool inScrollView; // the owner is the client of a scroll view at (20, 40), 200 x 150
        void (*change)(UView* owner, UView* scroll);
        FRect covered;
    };
    const Case cases[] = {
        {"the owner moves", false,
         [](UView* owner, UView*) {
             URect frame(FRect(60, 70, 160, 120));
             owner->setSize(frame, false);
         },
         FRect(164, 190, 264, 240)},
        {"the owner grows", false,
         [](UView* owner, UView*) {
             URect frame(FRect(10, 30, 210, 130));
             owner->setSize(frame, false);
         },
         FRect(114, 150, 314, 250)},
        {"the scroll view moves", true,
         [](UView*, UView* scroll) {
             URect frame(FRect(50, 60, 250, 210));
             scroll->setSize(frame, false);
         },
         FRect(154, 180, 354, 330)},
        {"the scroll view shrinks", true,
         [](UView*, UView* scroll) {
             URect frame(FRect(20, 40, 120, 100));
             scroll->setSize(frame, false);
         },
         FRect(124, 160, 224, 220)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalWindow* window = openFramedWindow();
        UView* owner = nullptr;
        UScrollView* scroll = nullptr;
        if (c.inScrollView) {
            owner = new UView(URect(FRect(0, 0, 600, 500)), u"owner");
            scroll = new UScrollView(URect(FRect(20, 40, 220, 190)), 0, owner, 0, 0);
            window->addSubView(scroll);
        } else {
            owner = new UView(URect(FRect(10, 30, 110, 80)), u"owner");
            window->addSubView(owner);
        }
        auto* overlay = new UOverlayWindow(owner, 0);
        ASSERT_TRUE(overlay->open());
        if (scroll) {
            EXPECT_EQ(overlay->getFrameRect().rect, FRect(124, 160, 324, 310));
        }
        c.change(owner, scroll);
        EXPECT_EQ(overlay->getFrameRect().rect, c.covered);
        overlay->close();
        window->close();
    }
}

TEST_F(OverlayWindowTest, anOverlayForgetsAnOwnerThatGoesAndRepositionsNoMore) {
    JournalWindow* window = openFramedWindow();
    auto* owner = new UView(URect(FRect(10, 30, 110, 80)), u"owner");
    window->addSubView(owner);
    auto* overlay = new UOverlayWindow(owner, 0);
    ASSERT_TRUE(overlay->open());
    window->removeSubView(owner);
    owner->release();
    EXPECT_EQ(overlay->getTargetView(), nullptr);
    overlay->repositionOverOwner(false);
    EXPECT_EQ(overlay->getFrameRect().rect, FRect(114, 150, 214, 200));
    EXPECT_EQ(overlay->getParentWindow(), window);
    overlay->close();
    window->close();
}

TEST_F(OverlayWindowTest, aClosedOverlayStillHearsThatItsOwnerGoes) {
    JournalWindow* window = openFramedWindow();
    auto* owner = new UView(URect(FRect(10, 30, 110, 80)), u"owner");
    window->addSubView(owner);
    auto* overlay = new UOverlayWindow(owner, 0);
    ASSERT_TRUE(overlay->open());
    overlay->addRef();
    overlay->close();
    window->removeSubView(owner);
    owner->release();
    EXPECT_EQ(overlay->getTargetView(), nullptr);
    window->close();
    EXPECT_EQ(overlay->getParentWindow(), nullptr);
    overlay->release();
}

TEST_F(OverlayWindowTest, eraseRectClearsJustThatRectThroughThePort) {
    JournalWindow* window = openFramedWindow();
    auto* owner = new UView(URect(FRect(10, 30, 110, 80)), u"owner");
    window->addSubView(owner);
    auto* overlay = new UOverlayWindow(owner, 0);
    ASSERT_TRUE(overlay->open());
    DibOverlay* platform = DibOverlay::of(overlay);
    ASSERT_NE(platform, nullptr);
    overlay->redrawArea(URect(FRect(0, 0, 100, 50)));
    ASSERT_NE(platform->bits, nullptr);
    for (int32 i = 0; i < platform->width * platform->height; ++i) platform->bits[i] = 0xFF336699u;
    {
        UDrawPort port(overlay, nullptr);
        overlay->eraseRect(port, URect(FRect(5, 6, 15, 10)));
    }
    EXPECT_EQ(platform->pixel(5, 6), 0u);
    EXPECT_EQ(platform->pixel(14, 9), 0u);
    EXPECT_EQ(platform->pixel(15, 9), 0xFF336699u);
    EXPECT_EQ(platform->inkedCount(), 100 * 50 - 10 * 4);
    overlay->close();
    window->close();
}

} // namespace
