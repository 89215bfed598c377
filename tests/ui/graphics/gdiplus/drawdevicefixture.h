// Fixture of the "GDI+" back-end tests: a GDI+ factory over the headless seam, bitmaps made
// straight through the GDI+-shaped calls (so these tests do not lean on the bitmap factory),
// their pixels read back as 0xAARRGGBB, and the stand-in calls an action makes. Main thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Graphics {
class GdiPlusBitmap;
class GdiPlusDrawDevice;
} // namespace Graphics

namespace gdiplustest {

// A new empty (transparent) 32bppARGB bitmap of the back end with one reference.
Graphics::GdiPlusBitmap* makeBitmap(int32 width, int32 height);
// The straight 0xAARRGGBB value of a pixel; 0 outside the bitmap.
uint32 pixelOf(Graphics::GdiPlusBitmap* bitmap, int32 x, int32 y);
// Every pixel's straight value, rows top-down.
std::vector<uint32> pixelsOf(Graphics::GdiPlusBitmap* bitmap);
// Sets every pixel to one straight colour.
void fillBitmap(Graphics::GdiPlusBitmap* bitmap, uint32 argb);
// The stand-in calls action makes, one line each.
std::vector<std::string> callsOf(const std::function<void()>& action);
// The names of those calls, without their arguments.
std::vector<std::string> namesOf(const std::vector<std::string>& calls);
// The pixels of a bitmap where test holds, as "x,y" texts (for readable failures).
std::vector<std::string> pixelsWhere(Graphics::GdiPlusBitmap* bitmap,
                                     const std::function<bool(uint32)>& test);

class GdiPlusTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A device drawing into bitmap; the test releases it (which ends the drawing).
    Graphics::GdiPlusDrawDevice* deviceOn(Graphics::GdiPlusBitmap* bitmap);

    Graphics::IFactory* factory = nullptr;
};

// GdiPlusTest with a device drawing into a new side x side bitmap, made before each test.
class GdiPlusBitmapDeviceTest : public GdiPlusTest {
protected:
    explicit GdiPlusBitmapDeviceTest(int32 bitmapSide) : side(bitmapSide) {}
    void SetUp() override;
    void TearDown() override;

    const int32 side;
    Graphics::GdiPlusBitmap* bitmap = nullptr;
    Graphics::GdiPlusDrawDevice* device = nullptr;
};

} // namespace gdiplustest
