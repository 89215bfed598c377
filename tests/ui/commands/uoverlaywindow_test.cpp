// The overlay window on a headless window system: opened over its parent it covers the parent's
// client area through the parent's platform window and takes the parent's always-on-top and
// no-activate bits; it follows the parent while open; what it redraws becomes transparent.
#include "sequencer/ui/window/windows/uoverlaywindow.h"

#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/uscreen.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/window/diboverlay.h"

#include <gtest/gtest.h>

namespace {

class OverlayWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        setPlatformWindowFactory(&DibOverlay::factory);
    }
    void TearDown() override {
        setPlatformWindowFactory(nullptr);
        DibOverlay::releaseMade();
        Graphics::setFactory(nullptr);
        WindowTest::TearDown();
    }
};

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

} // namespace
