// Cross-fades over a view: the overlay laid into the container, its blend moved from 0 to 1 on the
// animation timer, the overlay taken out at the end, and a fade whose overlay was removed ending
// at its next tick.
#include "sequencer/ui/script/ufadeanimation.h"

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

namespace {

class FadeTest : public ViewTreeTest {
protected:
    void TearDown() override {
        // Fades still on the timer are dropped before the picture is released and before the base
        // fixture takes down the views they draw over.
        UAnimationTimer::removeAll();
        if (picture) picture->release();
        ViewTreeTest::TearDown();
    }
    UBitmap* picture = new UBitmap;
    // Serves only by its address, as the key under which a fade is found, replaced and ended.
    int owner = 0;
};

} // namespace

TEST_F(FadeTest, theOverlayBlendsFromTheOldPictureAndGoesAtTheEnd) {
    TestView* container = add("container", FRect(0, 0, 100, 50));
    ASSERT_TRUE(fadeBetween(container, URect(FRect(10, 10, 60, 40)), picture, nullptr, 100, &owner));
    ASSERT_EQ(container->countSubViews(), 1);
    // The cast relies on the overlay being the container's only child, which the assertion above
    // has made certain.
    auto* overlay = static_cast<UFadeOverlayView*>(container->getSubViewAt(0));
    EXPECT_EQ(overlay->getFrameRect().rect, FRect(10, 10, 60, 40));
    struct Tick {
        uint32 at;
        double blend;
    };
    // The first tick sets time 0, whatever its absolute value. 5050 is 50 of 100 ms and gives 0.5;
    // 5100 is the full duration and gives 1.0 with the overlay still in place.
    for (const Tick& t : {Tick{5000, 0.0}, Tick{5050, 0.5}, Tick{5100, 1.0}}) {
        UAnimationTimer::tick(t.at);
        EXPECT_DOUBLE_EQ(overlay->getBlend(), t.blend) << t.at;
    }
    // 110 ms is past the duration, so this tick ends the fade. The overlay has left the container
    // by then and its pointer is not used again.
    UAnimationTimer::tick(5110);
    EXPECT_FALSE(UAnimationTimer::isAnimating(&owner));
    EXPECT_EQ(container->countSubViews(), 0) << "the overlay leaves with the fade";
}

TEST_F(FadeTest, aRemovedOverlayEndsTheFadeAndANewFadeReplacesTheOwnersOld) {
    TestView* container = add("container", FRect(0, 0, 100, 50));
    fadeBetween(container, URect(FRect(0, 0, 100, 50)), picture, nullptr, 100, &owner);
    // The same owner again: the first fade ends and takes its overlay along, which leaves one
    // entry and one child instead of two of each.
    fadeBetween(container, URect(FRect(0, 0, 50, 50)), picture, nullptr, 100, &owner);
    EXPECT_EQ(UAnimationTimer::countAnimations(), 1);
    ASSERT_EQ(container->countSubViews(), 1) << "the first overlay went with its fade";
    UView* overlay = container->getSubViewAt(0);
    ASSERT_TRUE(container->removeSubView(overlay));
    // Taking the overlay out by hand leaves its reference with the test, which has to release it.
    overlay->release();
    // This is the fade's first tick, so none of its 100 ms have passed; it ends because its
    // overlay is no longer in the container.
    UAnimationTimer::tick(7000);
    EXPECT_FALSE(UAnimationTimer::isAnimating(&owner));
}

TEST_F(FadeTest, withoutBitmapsThereIsNoOverlayAndTheFadeEndsAtOnce) {
    TestView* container = add("container", FRect(0, 0, 100, 50));
    fadeBetween(container, URect(FRect(0, 0, 100, 50)), nullptr, nullptr, 100, &owner);
    EXPECT_EQ(container->countSubViews(), 0);
    // Again a first tick at time 0: with neither an old nor a new picture the fade does not wait
    // for its duration.
    UAnimationTimer::tick(8000);
    EXPECT_FALSE(UAnimationTimer::hasAnimations());
}
