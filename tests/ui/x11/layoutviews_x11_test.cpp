// The layout views of the "layoutviews" fixture skin (tests/data/ui/layoutviews/) in a window on a
// real X server: tiles lined up with the view or with its parent, a stretched picture, a texture
// centred by an align view, and an alternative switched by a skin-defined value that a hover pad
// turns on while the mouse rests over it and off once it has left; a view list showing and hiding
// a row by its value, an exchangeable view changing its page and a picture rendered from a
// template. Pictures: layoutviews.png and layoutlists.png in <build>/test-artefacts/ui. Skipped
// without a display.
#include "tests/win/x11/skinwindow.h"

#include "sequencer/ui/layout/ualternateview.h"
#include "sequencer/ui/layout/uhoverpad.h"
#include "sequencer/ui/layout/uviewlistview.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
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

class LayoutListsOnX : public LayoutViewsOnX {
protected:
    const char8* templateName() const override { return "LayoutLists"; }

    UViewListView* rows() const { return static_cast<UViewListView*>(view("rows")); }
    // The frames of the list's row views in item order; an empty rectangle for an item not shown.
    std::vector<FRect> rowFrames() const {
        std::vector<FRect> frames;
        for (UViewListItem* item : rows()->getDescription()->items)
            frames.push_back(item->view ? item->view->getFrameRect().rect : FRect());
        return frames;
    }
};

TEST_F(LayoutListsOnX, theViewListShowsARowByItsValueAndTheOtherPagesAndPicturesTakeTheirPlaces) {
    ASSERT_NE(rows(), nullptr);
    ASSERT_STREQ(rows()->getClassName(), "UViewListView");
    // A row without a remembered or default size starts at its minimum (20), the compressible row
    // takes the room left; the middle row waits for its value.
    EXPECT_EQ(rowFrames(), (std::vector<FRect>{{0, 0, 150, 20}, {}, {0, 20, 150, 200}}));
    // The pixel at (x, y) of a view 150 pixels wide.
    const auto wideAt = [](const std::vector<uint32>& pixels, int32 x, int32 y) {
        const size_t index = size_t(y) * 150 + size_t(x);
        return index < pixels.size() ? pixels[index] : 0xFFFFFFFFu;
    };
    EXPECT_TRUE(isRed(wideAt(viewPixels("rowTiles"), 2, 5)));

    // The exchangeable view shows the page the skin's value picks, and another after a change.
    ASSERT_NE(view("pageTiles"), nullptr);
    EXPECT_EQ(view("pageBlank"), nullptr);
    EXPECT_TRUE(isBlue(wideAt(viewPixels("pageTiles"), 12, 5)));
    // The rendered picture takes the template's size where the skin gives none.
    ASSERT_NE(view("snapshot"), nullptr);
    EXPECT_EQ(view("snapshot")->getFrameRect().rect, FRect(160, 80, 200, 100));
    screenshot("layoutlists");

    // Shown: the middle row comes in below the first with its own extent and pushes the last one
    // beyond the list (a layout that may resize keeps the extents).
    rows()->getDescription()->items[1]->visibilityValue->getPlug()->setValueEdited(1);
    EXPECT_TRUE(pump([&] { return view("tallPicture") != nullptr; }));
    EXPECT_EQ(rowFrames(), (std::vector<FRect>{{0, 0, 150, 20}, {0, 20, 150, 80}, {0, 80, 150, 260}}));
    auto* exchangeable = static_cast<UControl*>(view("page"));
    exchangeable->getValue()->getPlug()->setValueEdited(1);
    EXPECT_TRUE(pump([&] { return view("pageBlank") != nullptr && view("pageTiles") == nullptr; }));
    settle(300);
    EXPECT_FALSE(isBlue(wideAt(viewPixels("page"), 12, 5))) << "the blank page is drawn over the tiles";
    screenshot("layoutlists-shown");
    // Hidden again: the rows below move up and the freed space stays at the end.
    rows()->getDescription()->items[1]->visibilityValue->getPlug()->setValueEdited(0);
    EXPECT_TRUE(pump([&] { return view("tallPicture") == nullptr; }));
    EXPECT_EQ(rowFrames(), (std::vector<FRect>{{0, 0, 150, 20}, {}, {0, 20, 150, 200}}));
}

} // namespace
