// Scales and displays drawn into "GDI+" bitmaps: the palette colours of a drawn scale, the lit
// and unlit bitmaps of a bitmap scale scaled to its size, and a display's frame; and the redraws
// that ticks, overlays and peaks cause in an open window.
#include "sequencer/ui/controls/displays/ubitmapdisplay.h"
#include "sequencer/ui/controls/displays/ubitmapscale.h"
#include "sequencer/ui/controls/displays/udrawnscale.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr uint32 kScalePixelsRed = 0xFFFF0000u;
constexpr uint32 kScalePixelsBlue = 0xFF0000FFu;
constexpr uint32 kScalePixelsGreen = 0xFF00FF00u;

// Draws through the "GDI+" back end into bitmaps read back as 0xAARRGGBB.
class ScalePixels : public ::testing::Test {
protected:
    void SetUp() override {
        Graphics::setFactory(nullptr);
        Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
        ASSERT_NE(factory, nullptr);
        Graphics::setFactory(factory);
        factory->release();
    }
    void TearDown() override {
        UFontFaceCache::clear();
        Graphics::setFactory(nullptr);
    }
    // A device over bitmap's image, with one reference for the caller.
    static UPhysicalDrawDevice* deviceOver(UBitmap& bitmap) {
        Graphics::IDrawDevice* backEnd =
            Graphics::getFactory(false)->createBitmapDevice(bitmap.getNativeBitmap());
        EXPECT_NE(backEnd, nullptr);
        auto* device = new UPhysicalDrawDevice(backEnd);
        if (backEnd) backEnd->release();
        device->reset();
        return device;
    }
    // A new bitmap of that size filled with colours, in bands of equal height from the top.
    static UBitmap* filled(int32 width, int32 height, std::initializer_list<uint32> colours) {
        auto* bitmap = new UBitmap(UPoint(width, height), 0);
        UPhysicalDrawDevice* device = deviceOver(*bitmap);
        const int32 band = height / static_cast<int32>(colours.size());
        int32 top = 0;
        for (uint32 colour : colours) {
            device->setBrush(UBrush(UColor(colour)));
            device->fillRect(URect(FRect(0, top, width, top + band)));
            top += band;
        }
        device->release();
        return bitmap;
    }
    void draw(UView& view) {
        target = new UBitmap(UPoint(view.getClientWidth(), view.getClientHeight()), 0);
        ASSERT_TRUE(target->isValid());
        UPhysicalDrawDevice* device = deviceOver(*target);
        view.setDrawDevice(device);
        device->release();
        view.draw(URect(FRect(0, 0, view.getClientWidth(), view.getClientHeight())));
        view.setDrawDevice(nullptr);
    }
    uint32 pixel(int32 x, int32 y) {
        Graphics::IBitmapAccessor* pixels = target->getNativeBitmap()->lock(0);
        EXPECT_NE(pixels, nullptr);
        if (!pixels) return 0;
        const auto* row = static_cast<const uint8*>(pixels->getRow(y)) + 4 * x;
        const uint32 argb = uint32(row[3]) << 24 | uint32(row[2]) << 16 | uint32(row[1]) << 8 | row[0];
        pixels->release();
        return argb;
    }

    UBitmap* target = nullptr;

public:
    ~ScalePixels() override {
        if (target) target->release();
    }
};

struct Probe {
    int32 x, y;
    uint32 argb;
};

} // namespace

TEST_F(ScalePixels, aDrawnScaleFillsItsLevelInPaletteColour16AndTheRestInColour0) {
    auto* value = new UIntValue(0, 100);
    value->setValue(50);
    UDrawnScale scale(URect(FRect(0, 0, 50, 6)), value, 0);
    value->release();
    scale.setStep(4);
    draw(scale);
    const uint32 lit = UColor::getStandardColor(16) | 0xFF000000u;
    const uint32 dark = UColor::getStandardColor(0) | 0xFF000000u;
    ASSERT_NE(lit, dark);
    const Probe probes[] = {{0, 0, lit}, {23, 5, lit}, {24, 0, dark}, {49, 5, dark}};
    for (const Probe& p : probes) EXPECT_EQ(pixel(p.x, p.y), p.argb) << p.x << ", " << p.y;
}

TEST_F(ScalePixels, aBitmapScaleScalesItsBitmapsToItsSizeThroughTheDerivedCache) {
    UBitmap* lit = filled(4, 2, {kScalePixelsRed});
    UBitmap* unlit = filled(4, 2, {kScalePixelsBlue});
    auto* value = new UIntValue(0, 100);
    value->setValue(50);
    UBitmapScale scale(URect(FRect(0, 0, 20, 10)), value, UDrawnScale::kScaleBitmaps, lit, unlit, UPoint());
    value->release();
    lit->release();
    unlit->release();
    ASSERT_NE(scale.getLitBitmap(), nullptr);
    EXPECT_EQ(scale.getLitBitmap()->getWidth(), 20);
    EXPECT_EQ(scale.getLitBitmap()->getHeight(), 10);
    draw(scale);
    const Probe probes[] = {{0, 0, kScalePixelsRed},
                            {9, 9, kScalePixelsRed},
                            {10, 0, kScalePixelsBlue},
                            {19, 9, kScalePixelsBlue}};
    for (const Probe& p : probes) EXPECT_EQ(pixel(p.x, p.y), p.argb) << p.x << ", " << p.y;
}

TEST_F(ScalePixels, aDisplayShowsTheFrameOfItsValue) {
    UBitmap* strip = filled(6, 12, {kScalePixelsRed, kScalePixelsGreen, kScalePixelsBlue});
    auto* value = new UIntValue(0, 2);
    value->setValue(1);
    UBitmapDisplay display(URect(FRect(0, 0, 6, 4)), value, strip, 0, nullptr, nullptr);
    value->release();
    strip->release();
    draw(display);
    const Probe probes[] = {{0, 0, kScalePixelsGreen}, {5, 3, kScalePixelsGreen}};
    for (const Probe& p : probes) EXPECT_EQ(pixel(p.x, p.y), p.argb) << p.x << ", " << p.y;
}

namespace {

class ValueControlsInAWindow : public ViewTreeTest {
protected:
    // Whether the window was asked to repaint the control's frame since the last call.
    bool repainted(const UView& control) {
        FRect frame = control.getFrameRect().rect;
        const bool found =
            std::any_of(window->invalidated.begin(), window->invalidated.end(),
                        [&](const FRect& r) { return r.rectInside(frame) || frame.rectInside(r); });
        window->invalidated.clear();
        return found;
    }
};

} // namespace

TEST_F(ValueControlsInAWindow, ticksNewOverlaysAndPeakChangesRepaintTheControl) {
    auto* value = new UIntValue(0, 1);
    value->setImmediateNotification(true);
    auto* display = new UBitmapDisplay(URect(FRect(10, 10, 30, 30)), value, nullptr, UBitmapDisplay::kBlink,
                                       nullptr, nullptr);
    ASSERT_TRUE(window->addSubView(display));
    value->setValue(1);
    window->invalidated.clear();
    ASSERT_NE(display->getBlinkTimer(), nullptr);
    display->getBlinkTimer()->onTimer(nullptr);
    EXPECT_TRUE(repainted(*display)) << "a tick";
    auto* overlay = new UBitmap;
    display->setOverlay(overlay);
    overlay->release();
    EXPECT_TRUE(repainted(*display)) << "a new overlay";
    display->hide();
    window->invalidated.clear();
    display->setActiveOverlay(nullptr);
    EXPECT_FALSE(repainted(*display)) << "a hidden display";

    auto* peak = new UIntValue(0, 100);
    peak->setImmediateNotification(true);
    auto* scale = new UDrawnScale(URect(FRect(40, 10, 90, 20)), value, peak, 0);
    ASSERT_TRUE(window->addSubView(scale));
    window->invalidated.clear();
    peak->setValue(30);
    EXPECT_TRUE(repainted(*scale)) << "a peak change";
    window->removeAllSubViews();
    value->release();
    peak->release();
}
