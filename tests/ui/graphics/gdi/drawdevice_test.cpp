// The "GDI" back end's draw device: which calls go to GDI and which to the GDI+ companion, the
// pixels GDI leaves in a bitmap with alpha (colour bytes only, repaired when the device ends),
// the integer line and rectangle rules, text, the state stack and the line batches.
#include "sequencer/ui/graphics/gdi/gdidrawdevice.h"

#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/gdi/gdibitmaps.h"
#include "sequencer/ui/graphics/gdi/gdifactory.h"
#include "sequencer/ui/graphics/gdi/gdifonts.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdi/gdidraw.h"
#include "tests/support/testfonts.h"
#include "tests/ui/graphics/gdi/rawpixels.h"
#include "tests/ui/graphics/gdiplus/drawdevicefixture.h"
#include "tests/ui/graphics/gdiplus/gdiplustestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Graphics;

using gdiplustest::callsOf;
using graphicstest::Pixel;
using graphicstest::rawPixel;

namespace {

bool anyCallNamed(const std::vector<std::string>& calls, const std::string& name) {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const std::string& c) { return c.rfind(name + "(", 0) == 0; });
}

bool anyCallEndingWith(const std::vector<std::string>& calls, const std::string& tail) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.size() >= tail.size() && c.compare(c.size() - tail.size(), tail.size(), tail) == 0;
    });
}

std::string gdiDeviceJoined(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& c : calls) text += c + "\n";
    return text;
}

// A GDI factory and a device drawing into a transparent 64 x 64 bitmap with the alpha flag.
class GdiDrawDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        useTestFonts();
        factory = createGdiFactory();
        ASSERT_NE(factory, nullptr);
        const Point size{64, 64};
        bitmap = GdiBitmap::fromUnknown(factory->getBitmapFactory()->createBitmap(&size));
        ASSERT_NE(bitmap, nullptr);
        device = GdiDrawDevice::fromUnknown(factory->createBitmapDevice(bitmap));
        ASSERT_NE(device, nullptr);
        device->setStrokeColor(0xFF000000u);
        device->setFillColor(0xFF000000u);
    }
    void TearDown() override {
        endDevice();
        if (bitmap) bitmap->release();
        if (factory) factory->release();
    }
    void endDevice() {
        if (device) device->release();
        device = nullptr;
    }

    IFactory* factory = nullptr;
    GdiBitmap* bitmap = nullptr;
    GdiDrawDevice* device = nullptr;
};

TEST_F(GdiDrawDeviceTest, onlyOpaqueOnePixelAliasedStrokesStayWithGdi) {
    struct Case {
        const char* what;
        uint32 colour;
        double width;
        bool antialias;
        bool gdi;
    };
    const Case cases[] = {
        {"opaque, 1 pixel", 0xFF204080u, 1, false, true},
        {"opaque, thinner than a pixel", 0xFF204080u, 0.5, false, true},
        {"alpha 254", 0xFE204080u, 1, false, false},
        {"width 1.5", 0xFF204080u, 1.5, false, false},
        {"antialiased", 0xFF204080u, 1, true, false},
    };
    for (const Case& c : cases) {
        device->setStrokeColor(c.colour);
        device->setStrokeWidth(c.width);
        device->setAntialias(c.antialias);
        const Point from{2.5, 2.5}, to{30.5, 20.5};
        const auto calls = callsOf([&] { device->drawLine(&from, &to); });
        EXPECT_EQ(anyCallNamed(calls, "CreatePenIndirect"), c.gdi) << c.what << "\n"
                                                                   << gdiDeviceJoined(calls);
        EXPECT_EQ(anyCallNamed(calls, "Polyline"), c.gdi) << c.what;
        EXPECT_EQ(anyCallNamed(calls, "GdipDrawLine"), !c.gdi) << c.what << "\n" << gdiDeviceJoined(calls);
        EXPECT_EQ(device->hasCompanion(), !c.gdi) << c.what;
    }
}

TEST_F(GdiDrawDeviceTest, theCompanionIsFlushedBeforeGdiDrawsAgainAndDroppedByClipAndTransform) {
    struct Case {
        const char* what;
        std::function<void()> gdiStep;
        const char* gdiCall; // null: the step draws nothing itself
    };
    const Rect box{2, 2, 10, 10};
    const double shift[6] = {1, 0, 0, 1, 3, 0};
    const Case cases[] = {
        {"an opaque fill", [&] { device->drawRect(&box, 2); }, "FillRect"},
        {"a one-pixel line",
         [&] {
             device->setStrokeColor(0xFF000000u);
             const Point a{0.5, 0.5}, b{9.5, 0.5};
             device->drawLine(&a, &b);
         },
         "Polyline"},
        {"a clip", [&] { device->setClip(&box); }, nullptr},
        {"a transform", [&] { device->concatTransform(shift); }, nullptr},
    };
    for (const Case& c : cases) {
        device->setStrokeColor(0x80000000u);
        const Point a{0.5, 20.5}, b{30.5, 25.5};
        device->drawLine(&a, &b);
        ASSERT_TRUE(device->hasCompanion()) << c.what;
        const auto calls = callsOf(c.gdiStep);
        EXPECT_FALSE(device->hasCompanion()) << c.what;
        const auto flushed = std::find_if(calls.begin(), calls.end(), [](const std::string& x) {
            return x.rfind("GdipDeleteGraphics(", 0) == 0;
        });
        ASSERT_NE(flushed, calls.end()) << c.what << "\n" << gdiDeviceJoined(calls);
        if (c.gdiCall) {
            const auto drawn = std::find_if(calls.begin(), calls.end(), [&](const std::string& x) {
                return x.rfind(std::string(c.gdiCall) + "(", 0) == 0;
            });
            ASSERT_NE(drawn, calls.end()) << c.what << "\n" << gdiDeviceJoined(calls);
            EXPECT_LT(flushed - calls.begin(), drawn - calls.begin()) << c.what << "\n"
                                                                      << gdiDeviceJoined(calls);
        }
    }
}

TEST_F(GdiDrawDeviceTest, aPenIsMadeOncePerSettingAndDashedPensAreExtended) {
    const Point from{0.5, 0.5}, to{10.5, 0.5};
    auto calls = callsOf([&] {
        device->drawLine(&from, &to);
        device->drawLine(&from, &to);
    });
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("CreatePenIndirect(", 0) == 0; }),
              1)
        << gdiDeviceJoined(calls);
    penStyleRecord dashes;
    dashes.count = 2;
    dashes.dashes[0] = 3.7;
    dashes.dashes[1] = 2;
    device->setStrokeDashes(&dashes);
    calls = callsOf([&] { device->drawLine(&from, &to); });
    EXPECT_TRUE(anyCallNamed(calls, "ExtCreatePen")) << gdiDeviceJoined(calls);
    EXPECT_FALSE(anyCallNamed(calls, "CreatePenIndirect"));
}

TEST_F(GdiDrawDeviceTest, opaqueBlackGoesIntoABitmapAsAlmostBlackAndEndsOpaque) {
    struct Case {
        const char* name;
        std::function<void(IDrawDevice*)> draw;
    };
    const Case cases[] = {
        {"line",
         [](IDrawDevice* d) {
             const Point from{0.5, 4.5}, to{10.5, 4.5};
             EXPECT_EQ(d->drawLine(&from, &to), kDone);
         }},
        // A black fill would otherwise stay transparent: colour 0 on alpha 0 looks undrawn.
        {"fill",
         [](IDrawDevice* d) {
             const Rect box{0, 4, 10, 1};
             EXPECT_EQ(d->drawRect(&box, 2), kDone);
         }},
    };
    for (const Case& c : cases) {
        endDevice();
        bitmap->fill(0);
        device = GdiDrawDevice::fromUnknown(factory->createBitmapDevice(bitmap));
        ASSERT_NE(device, nullptr);
        device->setStrokeColor(0xFF000000u);
        device->setFillColor(0xFF000000u);
        c.draw(device);
        // GDI wrote the colour bytes only: blue 1, so that the alpha repair sees the pixel drawn.
        EXPECT_EQ(rawPixel(bitmap, 3, 4), (Pixel{1, 0, 0, 0})) << c.name;
        endDevice();
        EXPECT_EQ(rawPixel(bitmap, 3, 4), (Pixel{1, 0, 0, 255})) << c.name;
        EXPECT_EQ(rawPixel(bitmap, 3, 5), (Pixel{0, 0, 0, 0})) << c.name;
        EXPECT_TRUE(bitmap->hasAlpha()) << c.name;
    }
}

TEST_F(GdiDrawDeviceTest, whatGdiDrewIsMadeOpaqueBeforeGdiPlusBlendsOverIt) {
    device->setFillColor(0xFFFF0000u);
    const Rect box{0, 0, 16, 16};
    device->drawRect(&box, 2);
    EXPECT_EQ(rawPixel(bitmap, 4, 4).a, 0) << "GDI writes the colour bytes only";
    device->setFillColor(0x800000FFu);
    device->setAntialias(true);
    const Rect inner{2, 2, 12, 12};
    device->drawEllipse(&inner, 2);
    // Blended over an opaque pixel the result stays opaque; over a "transparent" one it would
    // keep only the ellipse's alpha.
    const Pixel p = rawPixel(bitmap, 8, 8);
    EXPECT_EQ(p.a, 255) << p;
    EXPECT_NEAR(p.r, 127, 1) << p;
    EXPECT_NEAR(p.b, 128, 1) << p;
}

TEST_F(GdiDrawDeviceTest, aDcDeviceCallsItsPainterAndDeletesAnOwnedDc) {
    struct Painter : public FObject, public IGdiPainter {
        tresult queryInterface(const TUID& id, void** obj) override {
            return FObject::queryInterface(id, obj);
        }
        uint32 addRef() override { return FObject::addRef(); }
        uint32 release() override { return FObject::release(); }
        void paint(HDC given) override { painted = given; }
        HDC painted = nullptr;
    };
    IDeviceFactory* devices = nullptr;
    factory->queryInterface(IDeviceFactory::iid, reinterpret_cast<void**>(&devices));
    auto* painter = new Painter;
    struct Case {
        int32 flags;
        bool deleted;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        HDC memory = win32::CreateCompatibleDC(nullptr);
        IDrawDevice* onDC = devices->createDCDevice(memory, nullptr, c.flags, painter);
        ASSERT_NE(onDC, nullptr);
        painter->painted = nullptr;
        const auto calls = callsOf([&] { onDC->release(); });
        EXPECT_EQ(painter->painted, memory);
        EXPECT_EQ(anyCallNamed(calls, "DeleteDC"), c.deleted) << gdiDeviceJoined(calls);
        if (!c.deleted) win32::DeleteDC(memory);
    }
    painter->release();
    devices->release();
}

// Ending a device: the companion is flushed, then the painter gets the DC, then the brush and
// the pen go, and only then is the DC deleted.
TEST_F(GdiDrawDeviceTest, anEndingDeviceFlushesPaintsDropsItsObjectsAndThenDeletesItsDc) {
    struct Painter : public FObject, public IGdiPainter {
        tresult queryInterface(const TUID& id, void** obj) override {
            return FObject::queryInterface(id, obj);
        }
        uint32 addRef() override { return FObject::addRef(); }
        uint32 release() override { return FObject::release(); }
        void paint(HDC) override { win32::core::recordCall("paint"); }
    };
    struct Case {
        const char* name;
        std::function<void(IDrawDevice*)> draw;
        std::vector<std::string> order; // call names, in the order they must come
    };
    const Case cases[] = {
        {"brush and pen",
         [](IDrawDevice* d) {
             const Rect box{1, 1, 5, 5};
             d->drawRect(&box, 3);
         },
         {"paint", "SelectObject", "DeleteObject", "SelectObject", "DeleteObject", "DeleteDC"}},
        {"companion",
         [](IDrawDevice* d) {
             const Rect box{1, 1, 5, 5};
             d->drawEllipse(&box, 2);
         },
         {"GdipDeleteGraphics", "paint", "DeleteDC"}},
    };
    IDeviceFactory* devices = nullptr;
    factory->queryInterface(IDeviceFactory::iid, reinterpret_cast<void**>(&devices));
    ASSERT_NE(devices, nullptr);
    for (const Case& c : cases) {
        auto* painter = new Painter;
        HDC memory = win32::CreateCompatibleDC(nullptr);
        IDrawDevice* onDC = devices->createDCDevice(memory, nullptr, 1, painter);
        ASSERT_NE(onDC, nullptr);
        onDC->setStrokeColor(0xFF0000FFu);
        onDC->setFillColor(0xFF00FF00u);
        c.draw(onDC);
        std::vector<std::string> names;
        for (const std::string& call : callsOf([&] { onDC->release(); }))
            names.push_back(call.substr(0, call.find('(')));
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [&](const std::string& n) {
                                       return std::find(c.order.begin(), c.order.end(), n) == c.order.end();
                                   }),
                    names.end());
        EXPECT_EQ(names, c.order) << c.name;
        painter->release();
    }
    devices->release();
}

TEST_F(GdiDrawDeviceTest, lineEndsFollowTheIntegerRule) {
    struct Case {
        Point from, to;
        int32 row, first, last; // the pixels drawn on the row
    };
    const Case cases[] = {
        {{0.5, 10}, {20.2, 10}, 10, 0, 20},
        {{20, 5}, {10, 5}, 5, 10, 19},
        {{0.5, 30.5}, {10.5, 30.5}, 30, 0, 10},
        // Within one pixel row and on a whole x: the end's x and then its y are rounded up.
        {{5, 40.2}, {5, 40.7}, 40, 5, 5},
    };
    for (const Case& c : cases) {
        device->drawLine(&c.from, &c.to);
        for (int32 x = 0; x < 64; ++x) {
            const bool drawn = rawPixel(bitmap, x, c.row).b != 0;
            EXPECT_EQ(drawn, x >= c.first && x <= c.last) << "row " << c.row << " x " << x;
        }
    }
}

TEST_F(GdiDrawDeviceTest, hugeRectanglesAreLimitedToTheSquareAroundTheClip) {
    const Rect clip{0, 0, 100, 50};
    device->setClip(&clip);
    const Rect huge{-1e9, -1e9, 2e9, 2e9};
    const auto calls = callsOf([&] { device->drawRect(&huge, 1); });
    EXPECT_TRUE(anyCallEndingWith(calls, ",5,-5,-5,110,-5,110,110,-5,110,-5,-5)")) << gdiDeviceJoined(calls);
}

TEST_F(GdiDrawDeviceTest, fillsAreGdiOrABlendOfTheBrushBitmapAndAlphaZeroDrawsNothing) {
    struct Case {
        uint32 colour;
        tresult result;
        const char* call; // null: nothing drawn
    };
    const Case cases[] = {
        {0xFF00FF00u, kDone, "FillRect"},
        {0x8000FF00u, kDone, "AlphaBlend"},
        {0x0000FF00u, kFailed, nullptr},
    };
    for (const Case& c : cases) {
        device->setFillColor(c.colour);
        const Rect box{4, 4, 20, 10};
        tresult result = kDone;
        const auto calls = callsOf([&] { result = device->drawRect(&box, 3); });
        EXPECT_EQ(result, c.result) << std::hex << c.colour;
        EXPECT_EQ(anyCallNamed(calls, "FillRect"), c.call && std::string(c.call) == "FillRect")
            << gdiDeviceJoined(calls);
        EXPECT_EQ(anyCallNamed(calls, "AlphaBlend"), c.call && std::string(c.call) == "AlphaBlend")
            << gdiDeviceJoined(calls);
        // Alpha 0 draws not even the frame.
        if (!c.call) {
            EXPECT_FALSE(anyCallNamed(calls, "Polyline")) << gdiDeviceJoined(calls);
        }
    }
}

TEST_F(GdiDrawDeviceTest, aHalfTransparentFillBlendsAtHalfStrength) {
    device->setFillColor(0xFF0000FFu);
    const Rect all{0, 0, 64, 64};
    device->drawRect(&all, 2);
    device->setFillColor(0x80FF0000u);
    const Rect box{8, 8, 40, 40};
    ASSERT_EQ(device->drawRect(&box, 2), kDone);
    endDevice();
    const Pixel p = rawPixel(bitmap, 20, 20);
    EXPECT_NEAR(p.r, 128, 1) << p;
    EXPECT_NEAR(p.b, 127, 1) << p;
    EXPECT_EQ(p.a, 255) << p;
    EXPECT_EQ(rawPixel(bitmap, 2, 2), (Pixel{255, 0, 0, 255}));
}

TEST_F(GdiDrawDeviceTest, aTranslationMovesGdiOutputByWholePixels) {
    const double shift[6] = {1, 0, 0, 1, 10.7, 0};
    const auto calls = callsOf([&] { device->concatTransform(shift); });
    EXPECT_TRUE(anyCallNamed(calls, "SetWorldTransform")) << gdiDeviceJoined(calls);
    EXPECT_EQ(device->getState().transform[4], 10.7);
    device->setFillColor(0xFFFF0000u);
    const Rect box{0, 0, 4, 4};
    device->drawRect(&box, 2);
    EXPECT_EQ(rawPixel(bitmap, 10, 1).r, 255);
    EXPECT_EQ(rawPixel(bitmap, 13, 1).r, 255);
    EXPECT_EQ(rawPixel(bitmap, 9, 1).r, 0);
    EXPECT_EQ(rawPixel(bitmap, 14, 1).r, 0);
}

TEST_F(GdiDrawDeviceTest, restoreStateBringsBackTheClipAndFillButNotTheStrokeColour) {
    const Rect first{0, 0, 30, 30};
    device->setClip(&first);
    device->setFillColor(0xFF112233u);
    device->saveState();
    const Rect second{5, 5, 10, 10};
    device->setClip(&second);
    device->setFillColor(0xFF445566u);
    device->setStrokeColor(0xFF778899u);
    device->setStrokeWidth(3);
    ASSERT_EQ(device->restoreState(), kDone);
    EXPECT_EQ(device->getState().clip.width, 30);
    EXPECT_EQ(device->getState().fillColor, 0xFF112233u);
    EXPECT_EQ(device->getState().strokeWidth, 1);
    EXPECT_EQ(device->getState().strokeColor, 0xFF778899u);
    EXPECT_EQ(device->restoreState(), kFailed);
}

TEST_F(GdiDrawDeviceTest, restoringAStateWithoutClipTakesTheClipAwayAgain) {
    device->saveState();
    const Rect small{0, 0, 2, 2};
    device->setClip(&small);
    device->restoreState();
    EXPECT_FALSE(device->getState().hasClip);
    device->setFillColor(0xFFFF0000u);
    const Rect box{20, 20, 4, 4};
    device->drawRect(&box, 2);
    EXPECT_EQ(rawPixel(bitmap, 21, 21).r, 255);
}

TEST_F(GdiDrawDeviceTest, textIntoABitmapWithAlphaGoesThroughGdiPlusAtAlpha254) {
    IFontFamily* family = factory->getFontCollection()->findFamily(u"Arial");
    ASSERT_NE(family, nullptr);
    IFontFace* face = family->createFace(14, 0);
    const Rect box{0, 0, 64, 20};
    const auto calls = callsOf([&] { device->drawText(u"Mm", &box, face, 0xFF000000u, 1 | 4); });
    EXPECT_FALSE(anyCallNamed(calls, "DrawTextW")) << gdiDeviceJoined(calls);
    EXPECT_TRUE(anyCallNamed(calls, "GdipDrawString")) << gdiDeviceJoined(calls);
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) {
        return c.find("0xFE000000") != std::string::npos;
    })) << gdiDeviceJoined(calls);
    face->release();
}

TEST_F(GdiDrawDeviceTest, textInTheSchemesUnnamedFontsPutsPixelsDown) {
    // Until a skin names them, the scheme's fonts have no face name, and GDI lists no family
    // "default"; the text must still show.
    Graphics::setFactory(factory);
    UFontFaceCache::clear();
    auto* scheme = new UScheme;
    scheme->initFonts();
    for (int32 index : {int32(UScheme::kMessageFont), int32(UScheme::kDataFont)}) {
        const UFont& font = scheme->getFont(index);
        ASSERT_TRUE(font.getFaceName().isEmpty());
        IFontFace* face = font.getPlatformFont();
        ASSERT_NE(face, nullptr) << "font " << index;
        device->setFillColor(0xFF000000u);
        const Rect whole{0, 0, 64, 64};
        device->drawRect(&whole, 2);
        const Rect box{0, 0, 64, 20};
        device->drawText(u"Mm", &box, face, 0xFFFFFFFFu, 1 | 4);
        int32 lit = 0;
        for (int32 y = 0; y < 20; ++y)
            for (int32 x = 0; x < 64; ++x) lit += rawPixel(bitmap, x, y).r > 128 ? 1 : 0;
        EXPECT_GT(lit, 10) << "font " << index << " drew no text";
    }
    scheme->release();
    UFontFaceCache::clear();
    Graphics::setFactory(nullptr);
}

TEST_F(GdiDrawDeviceTest, opaqueTextWithoutABitmapIsDrawTextW) {
    IFontFamily* family = factory->getFontCollection()->findFamily(u"Arial");
    ASSERT_NE(family, nullptr);
    IFontFace* face = family->createFace(14, 0);
    IDeviceFactory* devices = nullptr;
    factory->queryInterface(IDeviceFactory::iid, reinterpret_cast<void**>(&devices));
    HDC memory = win32::CreateCompatibleDC(nullptr);
    win32::SelectObject(memory, bitmap->getHandle());
    endDevice();
    IDrawDevice* onDC = devices->createDCDevice(memory, nullptr, 1, nullptr);
    devices->release();
    ASSERT_NE(onDC, nullptr);
    const Rect box{0, 0, 64, 20};
    const auto calls = callsOf([&] { onDC->drawText(u"Mm", &box, face, 0xFF000000u, 1 | 4); });
    EXPECT_TRUE(anyCallNamed(calls, "DrawTextW")) << gdiDeviceJoined(calls);
    EXPECT_FALSE(anyCallNamed(calls, "GdipDrawString")) << gdiDeviceJoined(calls);
    onDC->release();
    face->release();
}

TEST_F(GdiDrawDeviceTest, textAlignmentBecomesDrawTextFormatsInATruncatedBox) {
    IFontFamily* family = factory->getFontCollection()->findFamily(u"Arial");
    ASSERT_NE(family, nullptr);
    IFontFace* face = family->createFace(12, 0);
    // An opaque bitmap: the text stays with GDI.
    bitmap->setFormatFlags(IBitmapFormat::kOpaque);
    struct Case {
        int32 align;
        int32 format; // besides DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX
    };
    const Case cases[] = {
        {0, win32::DT_CENTER | win32::DT_VCENTER},   {1 | 4, win32::DT_LEFT | win32::DT_TOP},
        {2 | 8, win32::DT_RIGHT | win32::DT_BOTTOM}, {3 | 12, win32::DT_LEFT | win32::DT_TOP},
        {2, win32::DT_RIGHT | win32::DT_VCENTER},    {8, win32::DT_CENTER | win32::DT_BOTTOM},
    };
    for (const Case& c : cases) {
        const Rect box{1.9, 2.5, 40.6, 20.2};
        const auto calls = callsOf([&] { device->drawText(u"Mm", &box, face, 0xFF000000u, c.align); });
        const int32 format = c.format | win32::DT_SINGLELINE | win32::DT_NOCLIP | win32::DT_NOPREFIX;
        EXPECT_TRUE(anyCallEndingWith(calls, "\"Mm\",-1,1,2,42,22," + std::to_string(format) + ")"))
            << c.align << "\n"
            << gdiDeviceJoined(calls);
    }
    face->release();
}

TEST_F(GdiDrawDeviceTest, bitmapsAreCopiedUnlessTheyHaveAlphaOrAreDrawnTranslucent) {
    struct Case {
        const char* what;
        bool sourceAlpha;
        double alpha;
        bool stretched;
        const char* call;
        const char* tail; // of that call: coordinates and, for blends, constant alpha and format
    };
    const Case cases[] = {
        {"opaque", false, 1.0, false, "BitBlt", ",5,6,3,2,dc"},
        {"opaque at half strength", false, 0.5, false, "AlphaBlend", ",1,1,3,2,0,0,127,0)"},
        {"with alpha", true, 1.0, false, "AlphaBlend", ",1,1,3,2,0,0,255,1)"},
        {"opaque, stretched", false, 1.0, true, "StretchBlt", ",0,0,8,8,13369376)"},
        {"with alpha, stretched", true, 0.25, true, "AlphaBlend", ",0,0,8,8,0,0,63,1)"},
    };
    for (const Case& c : cases) {
        const Point size{8, 8};
        GdiBitmap* source = GdiBitmap::fromUnknown(factory->getBitmapFactory()->createBitmap(&size));
        source->fill(c.sourceAlpha ? 0x80FF0000u : 0xFFFF0000u);
        if (!c.sourceAlpha) source->setFormatFlags(IBitmapFormat::kOpaque);
        const Rect part{1.7, 1.2, 3.9, 2.5};
        const Point at{5.5, 6.9};
        const Rect box{2.2, 3.8, 20.6, 10.1};
        const auto calls = callsOf([&] {
            if (c.stretched)
                device->drawBitmapStretched(source, &box, c.alpha);
            else
                device->drawBitmap(source, &part, &at, c.alpha);
        });
        const auto found = std::find_if(calls.begin(), calls.end(),
                                        [&](const std::string& call) { return call.rfind(c.call, 0) == 0; });
        ASSERT_NE(found, calls.end()) << c.what << "\n" << gdiDeviceJoined(calls);
        if (std::string(c.call) == "BitBlt") {
            EXPECT_NE(found->find(c.tail), std::string::npos) << c.what << ": " << *found;
        } else {
            EXPECT_TRUE(anyCallEndingWith(calls, c.tail)) << c.what << "\n" << gdiDeviceJoined(calls);
        }
        EXPECT_EQ(anyCallNamed(calls, "SetStretchBltMode"), c.stretched) << c.what;
        source->release();
    }
}

TEST_F(GdiDrawDeviceTest, objectsOfOtherBackEndsAreRefused) {
    auto* foreign = new gdiplustest::ForeignBitmap("GdiBitmap");
    const Rect source{0, 0, 4, 4};
    const Point at{0, 0};
    EXPECT_EQ(device->drawBitmap(foreign, &source, &at, 1), kFailed);
    EXPECT_EQ(device->drawBitmapStretched(foreign, &source, 1), kFailed);
    foreign->release();
    const Rect box{0, 0, 10, 10};
    EXPECT_EQ(device->drawText(u"x", &box, nullptr, 0xFF000000u, 0), Graphics::kInvalidArgument);
    EXPECT_EQ(device->drawFastLines(nullptr), Graphics::kInvalidArgument);
    EXPECT_EQ(device->beginFastRects(4), nullptr);
    EXPECT_EQ(device->drawFastRects(nullptr, 1), kFailed);
}

TEST_F(GdiDrawDeviceTest, fastLinesAreOnePolyPolylineOfIntegerPoints) {
    IFastLines* lines = device->beginFastLines(2);
    ASSERT_NE(GdiFastLines::fromUnknown(lines), nullptr);
    const Point a{0.5, 2.5}, b{8.5, 2.5}, c{3.5, 9.5}, d{3.5, 4.5};
    lines->addLine(&a, &b);
    lines->addLine(&c, &d);
    const auto calls = callsOf([&] { EXPECT_EQ(device->drawFastLines(lines), kDone); });
    EXPECT_TRUE(anyCallEndingWith(calls, ",0,2,9,2,3,4,3,10)")) << gdiDeviceJoined(calls);
    lines->release();
    // Wide strokes batch in the companion.
    device->setStrokeWidth(2);
    IFastLines* wide = device->beginFastLines(1);
    EXPECT_EQ(GdiFastLines::fromUnknown(wide), nullptr);
    EXPECT_NE(wide, nullptr);
    wide->addLine(&a, &b);
    EXPECT_EQ(device->drawFastLines(wide), kDone);
    wide->release();
}

TEST_F(GdiDrawDeviceTest, ellipsesAndClearsAreTheCompanionsAndClearingSetsTheAlphaFlag) {
    bitmap->setAlphaFlag(false);
    const Rect box{4, 4, 20, 20};
    const auto calls = callsOf([&] { EXPECT_EQ(device->drawEllipse(&box, 2), kDone); });
    EXPECT_TRUE(anyCallNamed(calls, "GdipFillEllipse")) << gdiDeviceJoined(calls);
    EXPECT_TRUE(device->hasCompanion());
    device->clearRect(&box);
    EXPECT_TRUE(bitmap->hasAlpha());
}

} // namespace
