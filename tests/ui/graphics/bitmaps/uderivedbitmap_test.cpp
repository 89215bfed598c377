// The derived bitmap as the knobs keep their skin bitmaps: the source itself while it has the
// size asked for, a scaled copy otherwise, made anew after each new size request.
#include "sequencer/ui/graphics/bitmaps/uderivedbitmap.h"

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

namespace {

// The holders are locals of the test bodies, so they are gone before TearDown has the cache drop
// its copies.
class DerivedBitmapHolder : public GdiPlusBitmapTest {
protected:
    void TearDown() override {
        // The cache's copies belong to the back end the fixture ends.
        UIWizard::instance()->notifySkinListeners();
        GdiPlusBitmapTest::TearDown();
    }
};

TEST_F(DerivedBitmapHolder, answersTheSourceWhenItFitsAndAScaledCopyOtherwise) {
    struct Case {
        const char* name;
        int32 width;
        int32 height;
        bool source;
        int32 madeWidth;
        int32 madeHeight;
    };
    // A copy gets exactly the size asked for, without keeping proportions: 20 x 10 becomes 40 x
    // 40. With a width of -1 the height of 30 is ignored as well, and the source itself is
    // answered.
    const Case cases[] = {
        {"no size requested", 0, 0, true, 20, 10},
        {"the source's own size", 20, 10, true, 20, 10},
        {"larger", 40, 40, false, 40, 40},
        {"smaller", 10, 5, false, 10, 5},
        {"a negative size asks for the source's own", -1, 30, true, 20, 10},
    };
    UBitmap* bitmap = makeFilledBitmap(20, 10, 0xFF00FF00u);
    for (const Case& c : cases) {
        UDerivedBitmap derived(bitmap);
        derived.setSize(c.width, c.height);
        UBitmap* shown = derived.getBitmap();
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_EQ(shown == bitmap, c.source) << c.name;
        EXPECT_EQ(shown->getWidth(), c.madeWidth) << c.name;
        EXPECT_EQ(shown->getHeight(), c.madeHeight) << c.name;
        // The source has a single colour, so scaling cannot change it and the comparison can be
        // exact. Pixel (2, 2) lies inside even the smallest result, 10 x 5.
        EXPECT_EQ(pixelAt(shown, 2, 2), 0xFF00FF00u) << c.name;
    }
    bitmap->release();
}

TEST_F(DerivedBitmapHolder, aNewRequestMakesANewCopyAndACopyOfTheHolderKeepsItsOwn) {
    UBitmap* bitmap = makeFilledBitmap(20, 10, 0xFFFF0000u);
    UDerivedBitmap derived(bitmap);
    derived.setSize(40, 20);
    EXPECT_EQ(derived.getBitmap()->getWidth(), 40);
    derived.setSize(30, 30);
    EXPECT_EQ(derived.getBitmap()->getWidth(), 30);
    EXPECT_EQ(derived.getBitmap()->getHeight(), 30);

    // The copied holder shares the source but has its own size request, so setting it to 20 x 10
    // leaves the first holder at 30 x 30.
    UDerivedBitmap copy(derived);
    EXPECT_EQ(copy.getSource(), bitmap);
    copy.setSize(20, 10);
    EXPECT_EQ(copy.getBitmap(), bitmap) << "back at the source's size";
    EXPECT_EQ(derived.getBitmap()->getWidth(), 30) << "the original keeps its copy";

    // Without a source there is nothing to scale, so the answer is null even though a size of 30 x
    // 30 was requested.
    derived.setSource(nullptr);
    EXPECT_EQ(derived.getBitmap(), nullptr);
    bitmap->release();
}

} // namespace
