/*
 * Checks where a UChildWindow gets its native parent: from a handle given to the constructor, or
 * from the window around the view it is added to, in which case removal takes it away again. The
 * fixture's factory makes fake native windows, and fakeOf finds the one belonging to a window.
 * Where a test passes a parent itself, the address of a local int serves as the handle and is only
 * compared.
 */
#include "sequencer/win/window/uchildwindow.h"

#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

namespace {

using ChildWindowTest = WindowTest;

} // namespace

TEST_F(ChildWindowTest, takesTheStyleBitsAndRemembersItsSize) {
    int parent = 0;
    auto* child = new UChildWindow(&parent, URect(FRect(10, 20, 110, 70)), 0x80, u"child");
    // The class adds its own style bits to those given. The size below comes from the edges: 110 -
    // 10 = 100 and 70 - 20 = 50.
    EXPECT_EQ(child->getStyle(), 0x80u | UChildWindow::kChildStyle);
    EXPECT_EQ(child->getSize().x, 100);
    EXPECT_EQ(child->getSize().y, 50);
    EXPECT_EQ(child->getWindowType(), UWindow::kChild);
    EXPECT_EQ(child->getParentHandle(), &parent);
    child->release();
}

TEST_F(ChildWindowTest, aCloneIsAChildWindowOfTheSameSizeWithoutANativeWindow) {
    int parent = 0;
    auto* child = new UChildWindow(&parent, URect(FRect(10, 20, 110, 70)), 0x80, u"child");
    // Opened before cloning, so that there is a native window the copy could wrongly share.
    ASSERT_TRUE(child->open());
    CmObject* copied = child->clone();
    ASSERT_NE(copied, nullptr) << "a child window copies as a child window";
    ASSERT_TRUE(copied->isTypeOf("UChildWindow"));
    auto* copy = static_cast<UChildWindow*>(copied);
    EXPECT_EQ(copy->getWindowType(), UWindow::kChild);
    EXPECT_EQ(copy->getStyle(), child->getStyle());
    EXPECT_EQ(copy->getSize().x, 100);
    EXPECT_EQ(copy->getSize().y, 50);
    EXPECT_EQ(copy->getParentHandle(), &parent);
    EXPECT_EQ(copy->getPlatformWindow(), nullptr);
    EXPECT_NE(child->getPlatformWindow(), nullptr) << "the original keeps its native window";
    // The copy was never opened and is simply released, while the opened original ends through
    // close.
    copy->release();
    child->close();
}

TEST_F(ChildWindowTest, opensItsNativeWindowInsideTheGivenParent) {
    int parent = 0;
    auto* child = new UChildWindow(&parent, URect(FRect(0, 0, 50, 40)), 0, u"child");
    ASSERT_TRUE(child->open());
    FakePlatformWindow* fake = factory.fakeOf(child);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->parent, &parent);
    EXPECT_TRUE(fake->shown);
    EXPECT_EQ(factory.made.size(), 1u);
    child->close();
}

TEST_F(ChildWindowTest, underAParentViewItTakesItsWindowsHandleAndJoinsTheDesktopUntilRemoved) {
    JournalWindow* host = openWindow("host");
    auto* place = new UView(URect(FRect(10, 10, 200, 150)), u"place");
    host->addSubView(place);
    auto* child = new UChildWindow(nullptr, URect(FRect(5, 5, 105, 85)), 0, u"child");
    // addSubView takes over the caller's reference, as it does with place above. This second one
    // keeps child alive in the test's hands while a view owns the other.
    child->addRef();
    // No call to open is needed: joining a view inside an open window makes the native window.
    ASSERT_TRUE(place->addSubView(child));
    FakePlatformWindow* fake = factory.fakeOf(child);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->parent, factory.fakeOf(host)->getHandle());
    EXPECT_TRUE(desktop->hasWindow(child));
    EXPECT_EQ(child->getPlatformWindow(), fake);

    ASSERT_TRUE(place->removeSubView(child));
    EXPECT_FALSE(desktop->hasWindow(child));
    EXPECT_EQ(child->getPlatformWindow(), nullptr);
    // The handle taken from the host is forgotten, which lets the next view supply its own
    // window's handle.
    EXPECT_EQ(child->getParentHandle(), nullptr);

    // Moved under a view of another window, it lives inside that window's native window.
    JournalWindow* second = openWindow("second");
    auto* elsewhere = new UView(URect(FRect(0, 0, 120, 100)), u"elsewhere");
    second->addSubView(elsewhere);
    ASSERT_TRUE(elsewhere->addSubView(child));
    // Looked up afresh, because child gave up its first native window on removal and the earlier
    // pointer must not be used again.
    FakePlatformWindow* again = factory.fakeOf(child);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->parent, factory.fakeOf(second)->getHandle());
    EXPECT_EQ(child->getParentHandle(), factory.fakeOf(second)->getHandle());
    EXPECT_TRUE(desktop->hasWindow(child));
    ASSERT_TRUE(elsewhere->removeSubView(child));
    EXPECT_FALSE(desktop->hasWindow(child));
    // Each removal handed the parent's reference back.
    child->release();
    child->release();
    host->close();
    second->close();
}
