// What the image view tests share: the "GDI+" back end as the process factory, a fresh skin
// loader whose description holds the bitmaps a test adds, the update handler's queued changes
// delivered by hand, and draws of a view through a piece recorder or into a bitmap. Main thread.
#pragma once

#include "sequencer/base/values/frect.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <string>
#include <vector>

class UBitmap;
class UView;

class ImageViewTest : public GdiPlusBitmapTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a "bitmap" resource of that name to the skin and answers the skin's bitmap (borrowed).
    UBitmap* addSkinBitmap(const char16* name, UBitmap* bitmap);
    // The skin's bitmap of that name (borrowed).
    static UBitmap* skinBitmap(const char8* name);
    // Delivers every queued change.
    static void deliverChanges();
    // The bitmap pieces view draws for update (frame coordinates), as the piece recorder writes
    // them; the second answers whether the view's content drew.
    static std::vector<std::string> piecesOf(UView& view, const FRect& update, bool* drew = nullptr);
    // The view drawn whole into a new bitmap of its frame size over transparent black.
    static UBitmap* drawnInto(UView& view);
};

// 0xFF | x | y | 0x40: the colour of pixel (x, y) in the fixture bitmaps, so a drawn pixel tells
// where in the bitmap it came from.
uint32 positionColour(int32 x, int32 y);
