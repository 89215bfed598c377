// What the tests of the GDI+-shaped stand-in share: a fixture that starts GDI+ for each test
// and stops it afterwards (which frees whatever a test left), memory bitmaps with a graphics on
// them, their pixels read back through a lock, and coverage pictures for readable failures.
#pragma once

#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gdiplustesting {

using namespace win32;

class GdiplusTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    }
    void TearDown() override {
        core::setCallRecording(false);
        core::clearRecordedCalls();
        GdiplusShutdown(token);
    }

    ULONG_PTR token = 0;
};

// A zeroed bitmap and a graphics on it (aliased, the default pixel offset).
struct Drawing {
    Drawing(int width, int height, PixelFormat format = PixelFormat32bppARGB);
    ~Drawing();
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
    int width;
    int height;
};

// The pixels as 0xAARRGGBB in the asked format, rows top-down; empty when the lock fails.
std::vector<uint32_t> readPixels(GpBitmap* bitmap, PixelFormat format = PixelFormat32bppARGB);
// The pixel format the image holds; 0 when the call fails.
PixelFormat pixelFormatOf(GpImage* image);
// Writes 0xAARRGGBB pixels through a write lock in the format.
GpStatus writePixels(GpBitmap* bitmap, const std::vector<uint32_t>& pixels,
                     PixelFormat format = PixelFormat32bppARGB);

// One text row per pixel row: '#' where alpha is not 0, '.' elsewhere.
std::string coverage(const std::vector<uint32_t>& pixels, int width, int height);
// The same picture for a list of covered rectangles (left, top, right, bottom inclusive).
struct Cells {
    int left, top, right, bottom;
};
std::string picture(int width, int height, const std::vector<Cells>& covered);

} // namespace gdiplustesting
