// Colour-filled bitmaps: the opacity kept within 0..1, a fill painted again only for a new
// colour, and a skin-named fill that follows a skin reload or falls back to its own colour.
#include "sequencer/ui/controls/colors/ubitmapfill.h"

#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The skin's colour "accent" for the named-colour lookup; changed by the tests.
uint32 accent = 0xFF112233;

// Answers only for "accent" and leaves out untouched for other names, so a fill can be seen to
// cope with a name the skin does not know.
bool accentLookup(const char8* name, UColor& out) {
    if (std::strcmp(name, "accent") != 0) return false;
    out = UColor(accent);
    return true;
}

class ColourFillBitmapTest : public GdiPlusBitmapTest {};

TEST_F(ColourFillBitmapTest, theOpacityStaysWithinZeroAndOne) {
    struct Case {
        double given, stored;
    };
    // Both ways in are checked: the constructor keeps 1.5 as 1.0, and setOpacity returns what it
    // stored, not what it was given.
    for (const Case& c : {Case{1.5, 1.0}, Case{-0.2, 0.0}, Case{0.25, 0.25}}) {
        UBitmapFill fill(4, 4, UColor(0xFF00FF00u), c.given);
        EXPECT_DOUBLE_EQ(fill.getOpacity(), c.stored) << c.given;
        EXPECT_DOUBLE_EQ(fill.setOpacity(c.given), c.stored) << c.given;
    }
}

TEST_F(ColourFillBitmapTest, theBitmapIsFilledAgainOnlyForANewColour) {
    UBitmapFill fill(4, 3, UColor(0xFF00FF00u), 1.0);
    // Pixel (3, 2) is the last of a 4 x 3 bitmap, so the fill has to reach the far corner.
    EXPECT_EQ(pixelAt(&fill, 3, 2), 0xFF00FF00u);
    EXPECT_EQ(fill.getFillCount(), 1);
    fill.setColor(UColor(0xFF00FF00u));
    EXPECT_EQ(fill.getFillCount(), 1) << "the same colour again";
    fill.setColor(UColor(0xFFFF0000u));
    EXPECT_EQ(fill.getFillCount(), 2);
    EXPECT_EQ(pixelAt(&fill, 0, 0), 0xFFFF0000u);
}

TEST_F(ColourFillBitmapTest, aSkinFillFollowsTheSkinAndFallsBackToItsOwnColour) {
    // All three carry the same blue fallback, so a blue pixel shows that the name gave no colour.
    auto* named = new USkinBitmapFill(2, 2, "accent", 0xFF0000FFu, 1.0);
    auto* unknown = new USkinBitmapFill(2, 2, "nothing-of-that-name", 0xFF0000FFu, 1.0);
    auto* text = new USkinBitmapFill(2, 2, "#FF8000", 0xFF0000FFu, 1.0);
    UColor::NamedColorLookup previous = nullptr;
    UColor::setNamedColorLookup(&accentLookup);
    accent = 0xFF112233;
    // The fills were made before the lookup was installed; telling the listeners makes them look
    // their names up again.
    UIWizard::instance()->notifySkinListeners();
    EXPECT_EQ(pixelAt(named, 1, 1), 0xFF112233u);
    EXPECT_EQ(pixelAt(unknown, 1, 1), 0xFF0000FFu) << "neither a skin colour nor colour text";
    // The lookup refuses this name, so it is read as colour text; without an alpha part it comes
    // out opaque.
    EXPECT_EQ(pixelAt(text, 1, 1), 0xFFFF8000u);

    accent = 0xFF445566;
    UIWizard::instance()->notifySkinListeners();
    EXPECT_EQ(pixelAt(named, 1, 1), 0xFF445566u) << "a reload brings the new colour";
    EXPECT_EQ(named->getColor().getARGB(), 0xFF0000FFu) << "the stored fill colour stays";
    UColor::setNamedColorLookup(previous);
    text->release();
    unknown->release();
    named->release();
}

} // namespace
