// What the bitmap tests share: a fixture that installs the "GDI+" back end as the process factory
// for each test (named explicitly, whatever "default" makes), and small pixel helpers that fill
// and read bitmaps through the back end's own lock, straight alpha, 0xAARRGGBB. Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class UBitmap;

class GdiPlusBitmapTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A new bitmap of width x height (one reference) whose pixel (x, y) is colour(x, y).
UBitmap* makeBitmap(int32 width, int32 height, const std::function<uint32(int32 x, int32 y)>& colour);
// A new bitmap of one colour.
UBitmap* makeFilledBitmap(int32 width, int32 height, uint32 colour);
// The pixel (x, y) of bitmap; 0 without image or outside it.
uint32 pixelAt(UBitmap* bitmap, int32 x, int32 y);
// Sets pixel (x, y).
void setPixel(UBitmap* bitmap, int32 x, int32 y, uint32 colour);
// Every pixel, row by row.
std::vector<uint32> allPixels(UBitmap* bitmap);
