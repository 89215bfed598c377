// The layout views of the "layoutviews" fixture skin (tests/data/ui/layoutviews/) in a window on a
// real X server: tiles lined up with the view or with its parent, a stretched picture, a texture
// centred by an align view, and an alternative switched by a skin-defined value that a hover pad
// turns on while the mouse rests over it and off once it has left. Picture: layoutviews.png in
// <build>/test-artefacts/ui. Skipped without a display.
#include "tests/win/x11/skinwindow.h"

#include "sequencer/ui/layout/ualternateview.h"
#include "sequencer/ui/layout/uhoverpad.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"

#include <vector>

namespace {

bool isRed(uint32 rgb) {
    return ((rgb >> 16) & 0xFF) > 0x90 && (rgb & 0xFF) < 0x60;
}
bool isBlue(uint32 rgb) {
    return (rgb & 0xFF) > 0x90 && ((rgb >> 16) & 0xFF) < 0x60;
}

class LayoutViewsOnX : public seamtest::SkinWindowTest {
protected:
    const char* skinFolder() const override { return "ui/layoutviews"; }
    const char8* templateName() const override { return "LayoutViews"; }

    // The pixel at (x, y) of a view 100 pixels wide.
    uint32 at(const std::vector<uint32>& pixels, int32 x, int32 y) const {
        const size_t index = size_t(y) * 100 + size_t(x);
        return index < pixels.size() ? pixels[index] : 0xFFFFFFFFu;
    }
    UHoverPad* pad() const {
        UView* root = view("clientTiles") ? view("clientTiles")->getParent() : nullptr;
        for (int32 i = 0; root && i < root->countSubViews(); ++i)
            if (root->getSubViewAt(i)->isTypeOf("UHoverPad"))
                return static_cast<UHoverPad*>(root->getSubViewAt(i));
        return nullptr;
    }
};

TEST_F(LayoutViewsOnX, tilesLineUpWithTheirReferenceAreaAndTheAlignViewCentres) {
    const std::vector<uint32> client = viewPixels("clientTiles");
    ASSERT_EQ(client.size(), 100u * 40u);
    // From the view's own corner: red 0..9, blue 10..19, red again from 20.
    EXPECT_TRUE(isRed(at(client, 2, 5)));
    EXPECT_TRUE(isBlue(at(client, 12, 5)));
    EXPECT_TRUE(isRed(at(client, 22, 5)));
    const std::vector<uint32> parent = viewPixels("parentTiles");
    ASSERT_EQ(parent.size(), 100u * 40u);
    // The view stands at x 15 in its parent: its first column is the tile's 15th.
    EXPECT_TRUE(isBlue(at(parent, 2, 5)));
    EXPECT_TRUE(isRed(at(parent, 7, 5)));
    EXPECT_TRUE(isBlue(at(parent, 17, 5)));
    const std::vector<uint32> stretched = viewPixels("stretched");
    ASSERT_EQ(stretched.size(), 100u * 40u);
    EXPECT_TRUE(isRed(at(stretched, 20, 20)));
    EXPECT_TRUE(isBlue(at(stretched, 80, 20)));
    EXPECT_EQ(view("centredTiles")->getFrameRect().rect, FRect(140, 15, 180, 35));
    screenshot("layoutviews");
}

TEST_F(LayoutViewsOnX, aHoverPadSwitchesTheAlternativeThroughTheSkinsOwnValue) {
    UHoverPad* hover = pad();
    ASSERT_NE(hover, nullptr);
    UValue* mode = hover->getValue();
    auto* alternative = static_cast<UAlternateView*>(view("layoutMode"));
    ASSERT_STREQ(alternative->getClassName(), "UAlternateView");
    EXPECT_EQ(alternative->getValue(), mode) << "both bound to the skin-defined value";
    ASSERT_TRUE(moveTo(centreOf("clientTiles")));
    // The value tells its views at the next idle step.
    ASSERT_TRUE(pump([&] { return mode->getValue() == 0 && view("modeOff")->isVisible(); }))
        << "outside the pad: off";
    ASSERT_TRUE(moveTo(centreOf(static_cast<const UView*>(hover))));
    ASSERT_TRUE(pump([&] { return mode->getValue() == 1 && view("modeOn")->isVisible(); }))
        << "resting over the pad: on";
    EXPECT_FALSE(view("modeOff")->isVisible());
    ASSERT_TRUE(moveTo(centreOf("clientTiles")));
    ASSERT_TRUE(pump([&] { return mode->getValue() == 0 && view("modeOff")->isVisible(); }))
        << "left: off again";
    EXPECT_FALSE(view("modeOn")->isVisible());
}

} // namespace
