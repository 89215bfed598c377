// What the tests of bitmap sources, resources and collections share: a fixture that installs a
// "GDI+" factory as the process factory (made by name and set explicitly, whatever "default"
// stands for) with a fresh codec list, makes patterned bitmaps of it, encodes them into image
// file bytes with the back end's own encoders, and writes and reads pixels. Main (test) thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class UBitmap;

namespace imagetest {

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The codec of that name ("PNG", "JPEG", ...) in the codec list, borrowed; null when none.
    static Graphics::IImageCodec* codecNamed(const char* name);
    // A new width x height bitmap of the process factory (one reference): a gradient, its alpha
    // falling to the right when withAlpha.
    static UBitmap* patterned(int32 width, int32 height, bool withAlpha);
    // The file bytes of a patterned width x height image in the codec's format; empty on failure.
    static std::string encoded(const char* format, int32 width, int32 height);
    // The file bytes of bitmap's image in the codec's format; empty on failure.
    static std::string encodedBitmap(const char* format, UBitmap& bitmap);
    // The size of a back-end bitmap, (-1, -1) for null; releases it.
    static Graphics::Point sizeAndRelease(Graphics::IBitmap* image);
    // The pixels of bitmap's image as straight 0xAARRGGBB, row by row; empty without image.
    static std::vector<uint32> pixelsOf(UBitmap& bitmap);
    // Sets the pixels of area (cut to the bitmap) to straight argb.
    static void paint(UBitmap& bitmap, int32 left, int32 top, int32 right, int32 bottom, uint32 argb);
};

} // namespace imagetest
