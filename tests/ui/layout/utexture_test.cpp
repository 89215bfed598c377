// Textures over a view: tiles lined up with the reference area (the view, its parent, further
// ancestors), stretched pictures showing their part of the reference area, the opacity's low 8
// bits, nothing drawn for empty bitmaps or reference areas; the texture and render views the skin
// makes, and the window canvas they are drawn in.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/layout/utexture.h"
#include "sequencer/ui/layout/utextureview.h"
#include "sequencer/ui/layout/uwindowcanvas.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/support/geometryprint.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/skincontroller.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Also notes the bitmap's opacity at the time of each drawing.
class AlphaRecordingDevice : public RecordingDrawDevice {
public:
    void drawBitmap(UBitmap* bitmap, const URect& source, const URect& destination, int16 mode) override {
        alphas.push_back(bitmap->getAlpha());
        RecordingDrawDevice::drawBitmap(bitmap, source, destination, mode);
    }
    std::vector<double> alphas;
};

// A parent 400 x 100 holding the textured view 200 x 50 at x.
struct TextureSetting {
    explicit TextureSetting(int32 x) {
        parent = new UView(URect(FRect(0, 0, 400, 100)), u"parent");
        view = new UView(URect(FRect(x, 0, x + 200, 50)), u"textured");
        parent->addSubView(view);
    }
    ~TextureSetting() { parent->release(); }
    void draw(UTexture& texture) {
        URect client;
        view->getClientSize(client);
        texture.draw(device, *view, client, client);
    }
    UView* parent;
    UView* view;
    AlphaRecordingDevice device;
};

TEST(UTextureTest, tilesLineUpWithTheReferenceArea) {
    struct Case {
        const char* name;
        int32 x;
        int32 reference;
        FRect firstSource;
        FRect firstDestination;
        size_t tiles;
    };
    const Case cases[] = {
        {"client: the first tile at the view's corner",
         130,
         UTexture::kClient,
         {0, 0, 100, 20},
         {0, 0, 100, 20},
         6},
        {"parent: x 130 starts the first tile at -30",
         130,
         UTexture::kParent,
         {30, 0, 100, 20},
         {0, 0, 70, 20},
         9},
        {"a negative origin leaves the strip up to 30 unpainted",
         -130,
         UTexture::kParent,
         {0, 0, 100, 20},
         {30, 0, 130, 20},
         6},
        {"an ancestor past the top: the top one",
         130,
         UTexture::kAncestor8,
         {30, 0, 100, 20},
         {0, 0, 70, 20},
         9},
    };
    auto* bitmap = new UBitmap(UPoint(100, 20), 0);
    ASSERT_EQ(bitmap->getWidth(), 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureSetting setting(c.x);
        UTiledTexture texture(bitmap, c.reference, 255);
        setting.draw(texture);
        const auto& drawn = setting.device.bitmaps;
        ASSERT_EQ(drawn.size(), c.tiles);
        EXPECT_EQ(drawn[0].source, c.firstSource);
        EXPECT_EQ(drawn[0].destination, c.firstDestination);
        EXPECT_EQ(drawn.back().destination.bottom, 50) << "the last row reaches the bottom";
        for (const auto& copy : drawn) {
            EXPECT_EQ(copy.source.getWidth(), copy.destination.getWidth()) << "tiles are not scaled";
            EXPECT_GE(copy.destination.left, c.firstDestination.left);
        }
    }
    bitmap->release();
}

TEST(UTextureTest, aScaledTextureShowsItsPartOfTheStretchedPicture) {
    struct Case {
        const char* name;
        int32 reference;
        FRect source;
    };
    const Case cases[] = {
        {"client: the whole bitmap over the view", UTexture::kClient, {0, 0, 100, 20}},
        // The parent is 4 times the bitmap's width and 5 times its height.
        {"parent: the view's part of the parent", UTexture::kParent, {32, 0, 82, 10}},
    };
    auto* bitmap = new UBitmap(UPoint(100, 20), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureSetting setting(130);
        UScaledTexture texture(bitmap, c.reference, 255);
        setting.draw(texture);
        ASSERT_EQ(setting.device.bitmaps.size(), 1u);
        EXPECT_EQ(setting.device.bitmaps[0].source, c.source);
        EXPECT_EQ(setting.device.bitmaps[0].destination, FRect(0, 0, 200, 50));
    }
    bitmap->release();
}

TEST(UTextureTest, anEmptyBitmapOrReferenceAreaDrawsNothing) {
    struct Case {
        const char* name;
        UPoint bitmapSize;
        FRect parent;
    };
    const Case cases[] = {
        {"a parent of width 0", UPoint(100, 20), {0, 0, 0, 100}},
        {"a parent of height 0", UPoint(100, 20), {0, 0, 400, 0}},
        {"a bitmap of width 0", UPoint(0, 20), {0, 0, 400, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* bitmap = new UBitmap(c.bitmapSize, 0);
        auto* parent = new UView(URect(c.parent), u"parent");
        auto* view = new UView(URect(FRect(0, 0, 200, 50)), u"textured");
        parent->addSubView(view);
        URect client;
        view->getClientSize(client);
        AlphaRecordingDevice device;
        UScaledTexture scaled(bitmap, UTexture::kParent, 255);
        scaled.draw(device, *view, client, client);
        UTiledTexture tiled(bitmap, UTexture::kParent, 255);
        tiled.draw(device, *view, client, client);
        if (c.bitmapSize.x == 0)
            EXPECT_TRUE(device.bitmaps.empty());
        else
            EXPECT_EQ(device.bitmaps.size(), 6u) << "only the tiles; the stretched picture has no scale";
        parent->release();
        bitmap->release();
    }
}

TEST(UTextureTest, theOpacityCountsItsLow8BitsForTheDrawingOnly) {
    struct Case {
        int32 alpha;
        double drawn;
    };
    const Case cases[] = {{255, 1.0}, {0, 0.0}, {256, 0.0}, {0x17F, 127.0 / 255.0}};
    auto* bitmap = new UBitmap(UPoint(300, 60), 0);
    for (const Case& c : cases) {
        TextureSetting setting(0);
        UScaledTexture texture(bitmap, UTexture::kClient, c.alpha);
        setting.draw(texture);
        ASSERT_EQ(setting.device.alphas.size(), 1u) << c.alpha;
        EXPECT_NEAR(setting.device.alphas[0], c.drawn, 1e-6) << c.alpha;
        EXPECT_DOUBLE_EQ(bitmap->getAlpha(), 1.0) << "the bitmap's own opacity comes back";
    }
    bitmap->release();
}

TEST(UTextureTest, theStyleChoosesTheTextureAndThePlainOneDrawsWhereTheUpdateMeetsTheBitmap) {
    auto* bitmap = new UBitmap(UPoint(100, 20), 0);
    struct Case {
        int32 style;
        const char8* kind; // null: no texture
    };
    const Case cases[] = {{0, nullptr},
                          {UTexture::kTiled, "UTiledTexture"},
                          {UTexture::kScale, "UScaledTexture"},
                          {UTexture::kTiled | UTexture::kScale, "UTiledTexture"}};
    for (const Case& c : cases) {
        UTexture* made = UTexture::create(bitmap, c.style, UTexture::kParent, 255);
        if (!c.kind) {
            EXPECT_EQ(made, nullptr) << c.style;
            continue;
        }
        ASSERT_NE(made, nullptr) << c.style;
        EXPECT_TRUE(made->isTypeOf(c.kind)) << c.style;
        EXPECT_EQ(made->getReference(), int32(UTexture::kParent));
        made->release();
    }
    EXPECT_EQ(bitmap->getRefCount(), 1) << "each texture let its bitmap go";

    TextureSetting setting(0);
    UPlainTexture plain(bitmap, 255);
    plain.draw(setting.device, *setting.view, URect(FRect(0, 0, 200, 50)), URect(FRect(-10, -5, 50, 50)));
    ASSERT_EQ(setting.device.bitmaps.size(), 1u);
    EXPECT_EQ(setting.device.bitmaps[0].source, FRect(0, 0, 50, 20));
    EXPECT_EQ(setting.device.bitmaps[0].destination, FRect(0, 0, 50, 20));
    bitmap->release();
}

TEST(UTextureTest, theWindowReferenceLinesTilesUpWithTheTopOfTheTree) {
    // The top of the tree stands in for the window.
    auto* window = new UView(URect(FRect(0, 0, 400, 300)), u"window");
    auto* box = new UView(URect(FRect(30, 10, 230, 110)), u"box");
    auto* view = new UView(URect(FRect(110, 0, 210, 40)), u"textured");
    box->addSubView(view);
    window->addSubView(box);
    auto* bitmap = new UBitmap(UPoint(100, 20), 0);
    UTiledTexture texture(bitmap, UTexture::kWindow, 255);
    UPoint origin(0, 0);
    ASSERT_TRUE(texture.referenceOrigin(*view, origin));
    EXPECT_EQ(origin.x, 140);
    EXPECT_EQ(origin.y, 10);
    UPoint size(7, 7);
    ASSERT_TRUE(texture.referenceSize(*view, size));
    EXPECT_EQ(size.x, 7) << "without a window the size stays";
    AlphaRecordingDevice device;
    URect client;
    view->getClientSize(client);
    texture.draw(device, *view, client, client);
    ASSERT_FALSE(device.bitmaps.empty());
    EXPECT_EQ(device.bitmaps[0].source, FRect(40, 10, 100, 20)) << "140 and 10 into the tile";
    EXPECT_EQ(device.bitmaps[0].destination, FRect(0, 0, 60, 10));
    UTiledTexture outside(bitmap, 12, 255);
    EXPECT_FALSE(outside.referenceOrigin(*view, origin)) << "no reference area 12";
    bitmap->release();
    window->release();
}

// Notes that it was asked to draw.
class DrawNotingView : public UView {
public:
    DrawNotingView() : UView(URect(FRect(0, 0, 10, 10)), u"below") {}
    bool draw(const URect& update) override {
        drawn = true;
        return UView::draw(update);
    }
    bool drawn = false;
};

TEST(UTextureViewTest, theTextureIsDrawnInPlaceOfTheSubviews) {
    auto* view = new UTextureView(URect(FRect(0, 0, 50, 50)), nullptr);
    auto* below = new DrawNotingView;
    view->addSubView(below);
    EXPECT_TRUE(view->drawSubViews(URect(FRect(0, 0, 50, 50))));
    EXPECT_FALSE(below->drawn);
    view->release();
}

class TextureSkin : public ::testing::Test {
protected:
    void load(const std::string& templates) {
        page = static_cast<UView*>(nullptr);
        wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
        wizard->addDescription(("<skin><templates>" + templates + "</templates></skin>").c_str());
        auto* wood = new UIBitmapElement(u"wood", u"wood.png");
        auto* bitmap = new UBitmap(UPoint(100, 20), 0);
        wood->setBitmap(bitmap);
        bitmap->release();
        wizard->getDescription()->getResources().addChild(wood);
    }
    UView* viewAt(int32 index) {
        if (!page)
            page = SharedPtr<UView>::adopt(wizard->createView("Page", nullptr, controller->getController()));
        if (!page || index >= page->countSubViews()) return nullptr;
        return page->getSubViewAt(index);
    }

    SharedPtr<UIWizard> wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    SharedPtr<SkinTestController> controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    SharedPtr<UView> page;
};

TEST_F(TextureSkin, aTextureElementMakesItsTextureFromItsAttributes) {
    struct Case {
        const char* attributes;
        const char8* kind; // null: a view without texture
        int32 reference;
        int32 alpha;
    };
    const Case cases[] = {
        {"style=\"tiled\"", "UTiledTexture", UTexture::kClient, 255},
        {"style=\"scale\" align=\"window parent\" alpha=\"128\"", "UScaledTexture", UTexture::kParent, 128},
        {"align=\"parent\"", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        load(
            std::string(
                "<template name=\"Page\" size=\"0,0,200,100\"><texture bitmap=\"wood\" size=\"0,0,50,50\" ") +
            c.attributes + "/><texture bitmap=\"missing\" style=\"tiled\" size=\"0,0,50,50\"/></template>");
        UView* made = viewAt(0);
        ASSERT_NE(made, nullptr);
        ASSERT_STREQ(made->getClassName(), "UTextureView");
        EXPECT_EQ(page->countSubViews(), 1) << "a missing bitmap makes no view";
        UTexture* texture = static_cast<UTextureView*>(made)->getTexture();
        if (!c.kind) {
            EXPECT_EQ(texture, nullptr);
            continue;
        }
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->isTypeOf(c.kind));
        EXPECT_EQ(texture->getReference(), c.reference);
        EXPECT_EQ(texture->getAlpha(), c.alpha);
        EXPECT_EQ(texture->getBitmap(), wizard->findBitmap("wood"));
    }
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kTexture));
    EXPECT_FALSE(UIWizard::isStandInKind(UIElement::kRender));
}

TEST_F(TextureSkin, aRenderElementShowsItsTemplateCutAndScaled) {
    struct Case {
        const char* attributes;
        FRect frame; // empty: no view
    };
    const Case cases[] = {
        {"", {0, 0, 40, 30}},
        {"size=\"5,5,25,15\"", {5, 5, 30, 20}},
        {"clip=\"5,5,10,10\"", {0, 0, 10, 10}},
        {"clip=\"30,20,40,40\"", {0, 0, 10, 10}} /* cut at the picture's edges */,
        {"scale=\"50\"", {0, 0, 20, 15}},
        {"clip=\"0,0,10,10\" scale=\"200\"", {0, 0, 20, 20}},
        {"scale=\"0\"", {}},
        {"scale=\"-100\"", {}},
        {"scale=\"999999999\"", {}},
        {"clip=\"50,50,10,10\"", {}} /* outside the picture */,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        load(
            std::string(
                "<template name=\"Pic\" size=\"0,0,40,30\"><view name=\"dot\" size=\"0,0,40,30\"/></template>"
                "<template name=\"Page\" size=\"0,0,200,100\"><render template=\"Pic\" ") +
            c.attributes + "/><render template=\"Missing\"/></template>");
        UView* made = viewAt(0);
        if (c.frame.isEmpty()) {
            EXPECT_TRUE(page && page->countSubViews() == 0);
            continue;
        }
        ASSERT_NE(made, nullptr);
        ASSERT_STREQ(made->getClassName(), "UTextureImageView");
        EXPECT_EQ(page->countSubViews(), 1) << "a missing template makes no view";
        EXPECT_EQ(made->getFrameRect().rect, c.frame);
        UTexture* texture = static_cast<UTextureView*>(made)->getTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->isTypeOf("UPlainTexture"));
    }
}

TEST(WindowCanvasTest, aViewIsDrawnInAnOpenWindowThatKeepsNothingAfterwards) {
    auto* content = new UView(URect(FRect(0, 0, 30, 12)), u"content");
    auto* canvas = new WindowCanvas(content);
    EXPECT_TRUE(content->isWindowOpen()) << "the views inside behave as in an open window";
    EXPECT_EQ(canvas->getWindowType(), 8);
    EXPECT_EQ(canvas->getClientWidth(), 30);
    EXPECT_EQ(canvas->getClientHeight(), 12);
    UBitmap* first = canvas->render();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(canvas->render(), first) << "the same bitmap again";
    canvas->release();
    EXPECT_EQ(content->getRefCount(), 1);
    EXPECT_EQ(content->getParent(), nullptr);

    UBitmap* drawn = WindowCanvas::renderView(content);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->getWidth(), 30);
    EXPECT_EQ(drawn->getRefCount(), 1) << "only the caller's";
    drawn->release();
    EXPECT_EQ(content->getRefCount(), 1);
    content->release();
}

} // namespace
