// The option menu listing: one row per item with the value's current row highlighted, placement
// below or above the option menu by the 30% rule, only one listing open, the fade in on opening
// and the fade out and close after the watched value changed (animation timer on the test clock).
#include "sequencer/ui/trees/window/optionmenulistingview.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

UMenu* listingMenu(int32 items) {
    auto* menu = new UMenu(u"Choices");
    const char16* const titles[] = {u"Off", u"Low", u"Mid", u"High"};
    for (int32 i = 0; i < items; ++i) menu->addItem(titles[i % 4], i + 1, nullptr);
    return menu;
}

TEST(OptionMenuListing, oneRowPerItemAndTheCurrentOneHighlighted) {
    ScopedDefaultScheme scheme;
    UpdateHandler::instance(true);
    UMenu* menu = listingMenu(4);
    auto* value = new UMenuValue(menu, 0);
    menu->release();
    value->setValue(2);
    auto* listing = new OptionMenuListingView(URect(FRect(0, 0, 120, 90)), value, value->getMenu());
    ASSERT_EQ(listing->countRows(), 4);
    for (int32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listing->getRow(i)->getIndex(), i);
        EXPECT_EQ(listing->getRow(i)->isHighlighted(), i == 2);
        EXPECT_EQ(listing->getRow(i)->getFrameRect().rect.getHeight(), OptionMenuListingView::kRowHeight);
    }
    value->setValue(0);
    EXPECT_TRUE(listing->getRow(0)->isHighlighted()) << "the rows follow the value";
    listing->release();
    value->release();
}

TEST(OptionMenuListing, theListingOpensBelowOrAboveTheOptionMenu) {
    const URect monitor(FRect(0, 0, 800, 600));
    struct Case {
        const char* what;
        FRect optionMenu;
        int32 count;
        FRect frame;
    };
    const Case cases[] = {
        {"below", FRect(10, 100, 130, 120), 4, FRect(10, 120, 130, 210)},
        {"at most half the monitor", FRect(10, 0, 130, 20), 40, FRect(10, 20, 130, 320)},
        {"cut to the room below", FRect(10, 400, 130, 420), 12, FRect(10, 420, 130, 600)},
        {"above when less than 30% below", FRect(10, 500, 130, 520), 12, FRect(10, 250, 130, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OptionMenuListingView::placeListing(monitor, URect(c.optionMenu), c.count).rect, c.frame);
    }
}

class OptionMenuListingOpen : public ::testing::Test {
protected:
    // The value reaches its dependents through the update handler.
    void SetUp() override { ASSERT_NE(UpdateHandler::instance(true), nullptr); }
    void TearDown() override { UAnimationTimer::removeAll(); }
    ScopedDefaultScheme scheme;
    FakeEventHandler platform;
    ScopedTestClock clock;
    UController ui;
    FakePlatformWindowFactory factory;
};

TEST_F(OptionMenuListingOpen, itFadesInAndAfterAChangeFadesOutAndCloses) {
    UMenu* menu = listingMenu(3);
    auto* control = new UOptionMenu(URect(FRect(0, 0, 100, 20)), 0, menu, nullptr, 0, 0);
    menu->release();
    const URect at(FRect(100, 100, 200, 120));
    ASSERT_TRUE(OptionMenuListingView::openOptionMenuListing(at, control, nullptr));
    OptionMenuListingView* listing = OptionMenuListingView::getOpenListing();
    ASSERT_NE(listing, nullptr);
    UWindow* window = listing->getWindow();
    ASSERT_NE(window, nullptr);
    window->addRef();
    EXPECT_FALSE(OptionMenuListingView::openOptionMenuListing(at, control, nullptr)) << "one at a time";
    EXPECT_EQ(window->getFrameRect().rect.getHeight(), 3 * OptionMenuListingView::kRowHeight + 10);

    for (uint32 t = 0; t <= 300; t += 10) UAnimationTimer::tick(TestClock::now + t);
    EXPECT_NEAR(window->getOpacity(), OptionMenuListingView::kFadeInEnd, 1e-3);

    const int32 before = control->getValue()->getValue();
    control->getValue()->setValue(2);
    ASSERT_NE(control->getValue()->getValue(), before);
    // The value's broadcast arrives with the deferred changes.
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_EQ(OptionMenuListingView::getOpenListing(), nullptr) << "no longer the open one";
    EXPECT_TRUE(window->isWindowOpen()) << "still fading";
    for (uint32 t = 310; t <= 1000; t += 10) UAnimationTimer::tick(TestClock::now + t);
    EXPECT_FALSE(window->isWindowOpen()) << "closed when the opacity reached 0";
    window->release();
    control->release();
}

TEST_F(OptionMenuListingOpen, aMenuWithoutItemsOpensNothing) {
    auto* empty = new UMenu(u"Empty");
    auto* control = new UOptionMenu(URect(FRect(0, 0, 100, 20)), 0, empty, nullptr, 0, 0);
    empty->release();
    EXPECT_FALSE(OptionMenuListingView::openOptionMenuListing(URect(FRect(0, 0, 100, 20)), control, nullptr));
    EXPECT_EQ(OptionMenuListingView::getOpenListing(), nullptr);
    control->release();
}

} // namespace
