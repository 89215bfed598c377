// Sprites: the overlay a shown sprite adds to its view's window, placed in window coordinates,
// following moves of the reference point, and drawing only inside what can be seen of the view.
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/displays/usprite.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/ui/graphics/recordingdevice.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills the whole sprite.
void fillSprite(UDrawPort& port, USprite& sprite) {
    port.setBrush(UBrush(UColor(0xFF336699u)));
    port.fillRect(sprite.getSize());
}

class SpriteTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        window = new TestWindow(FRect(0, 0, 300, 200));
        // A 100 x 50 box at the window's top left clips its wide child to (10, 10, 100, 50).
        box = new UView(URect(FRect(0, 0, 100, 50)), nullptr);
        wide = new UView(URect(FRect(10, 10, 210, 60)), nullptr);
        ASSERT_TRUE(box->addSubView(wide));
        ASSERT_TRUE(window->addSubView(box));
    }
    void TearDown() override {
        window->release();
        RecordingTest::TearDown();
    }

    UController ui;
    TestWindow* window = nullptr;
    UView* box = nullptr;
    UView* wide = nullptr;
};

} // namespace

TEST_F(SpriteTest, theOverlayLiesInTheWindowAtTheViewsPointAndFollowsTheReferencePoint) {
    USprite sprite(wide, URect(FRect(0, 5, 200, 25)), fillSprite, UPoint(0, 15));
    EXPECT_EQ(sprite.getSize().rect, FRect(0, 0, 200, 20));
    sprite.show();
    USpriteView* overlay = sprite.getOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParent(), window);
    EXPECT_EQ(overlay->getFrameRect().rect, FRect(10, 15, 210, 35)) << "the view's (0, 5) in the window";
    sprite.moveTo(UPoint(0, 30));
    EXPECT_EQ(overlay->getFrameRect().rect, FRect(10, 30, 210, 50)) << "the reference point goes to (0, 30)";
    sprite.hide();
    EXPECT_EQ(sprite.getOverlay(), nullptr);
    EXPECT_EQ(window->countSubViews(), 1) << "the overlay left the window";
}

TEST_F(SpriteTest, drawsOnlyInsideTheVisiblePartOfItsView) {
    USprite sprite(wide, URect(FRect(0, 0, 200, 20)), fillSprite, UPoint(0, 0));
    sprite.show();
    USpriteView* overlay = sprite.getOverlay();
    ASSERT_NE(overlay, nullptr);
    auto* device = new UPhysicalDrawDevice(recorder);
    overlay->setDrawDevice(device);
    device->release();
    recorder->take();
    overlay->drawSubViews(URect(FRect(0, 0, 200, 20)));
    const std::vector<std::string> calls = recorder->take();
    overlay->setDrawDevice(nullptr);
    // The box shows 90 of the 200 pixels of the wide view.
    bool clipped = false;
    for (const std::string& call : calls) clipped = clipped || call == "setClip 0 0 90 20";
    EXPECT_TRUE(clipped) << ::testing::PrintToString(calls);

    // A sprite whose view is scrolled out of sight draws nothing.
    wide->setSize(URect(FRect(150, 10, 350, 60)), false);
    sprite.hide();
    sprite.show();
    overlay = sprite.getOverlay();
    ASSERT_NE(overlay, nullptr);
    device = new UPhysicalDrawDevice(recorder);
    overlay->setDrawDevice(device);
    device->release();
    recorder->take();
    overlay->drawSubViews(URect(FRect(0, 0, 200, 20)));
    std::vector<std::string> hidden = recorder->take();
    overlay->setDrawDevice(nullptr);
    for (const std::string& call : hidden) EXPECT_NE(call.rfind("drawRect", 0), 0u) << call;
}
