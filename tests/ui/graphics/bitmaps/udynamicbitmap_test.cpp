#include "sequencer/ui/graphics/bitmaps/udynamicbitmap.h"

#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"
#include "tests/ui/graphics/piecerecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Every pixel of the 16 x 16 source tells where it lies: red = x, green = y.
uint32 sourcePixel(int32 x, int32 y) {
    return 0xFF000000u | uint32(x) << 16 | uint32(y) << 8 | 0x80u;
}

const URect kCentre(FRect(4, 4, 12, 12));

using UDynamicBitmapDraw = GdiPlusBitmapTest;

// The 16 x 16 image with centre (4, 4, 12, 12) in style, drawn from source into a bitmap of
// width x height; answers that bitmap.
UBitmap* drawDynamic(int32 style, int32 width, int32 height, const FRect& source = FRect(0, 0, 16, 16)) {
    UBitmap* image = makeBitmap(16, 16, sourcePixel);
    auto* dynamic = new UDynamicBitmap(image, style, kCentre);
    image->release();
    EXPECT_EQ(dynamic->getSize().x, 16);
    UBitmap* target = makeFilledBitmap(width, height, 0);
    {
        UOffscreen offscreen(target, nullptr);
        EXPECT_TRUE(dynamic->draw(&offscreen, URect(source), URect(FRect(0, 0, width, height)), 0));
    }
    dynamic->release();
    return target;
}

// Every pixel of target in [left, right) x [top, bottom) is the source pixel at where(x, y).
void expectArea(UBitmap* target, const FRect& area, const std::function<uint32(int32, int32)>& where,
                const char* what) {
    int32 wrong = 0;
    for (int32 y = area.top; y < area.bottom; ++y)
        for (int32 x = area.left; x < area.right; ++x)
            if (pixelAt(target, x, y) != where(x, y) && wrong++ < 3)
                ADD_FAILURE() << what << ": pixel " << x << ", " << y << " is " << std::hex
                              << pixelAt(target, x, y) << ", not " << where(x, y);
}

// A 16 x 16 delegate without pixels that writes down every draw it is asked for, as
// PieceRecorder does for the draws that reach the device (the stretched pieces).
class RecordingBitmap : public UBitmap {
public:
    int32 getWidth() const override { return 16; }
    int32 getHeight() const override { return 16; }
    bool draw(UDrawDevice*, const URect& source, const URect& destination, int16) override {
        pieces.push_back(rectText(source.rect) + " -> " + rectText(destination.rect));
        return true;
    }
    std::vector<std::string> pieces;
};

} // namespace

TEST(UDynamicBitmap, aSourcePartCutsThePiecesAndStartsTheRepeatsAtItsPhase) {
    struct Case {
        const char* name;
        int32 style;
        FRect source;
        std::vector<std::string> drawn;     // by the delegate itself
        std::vector<std::string> stretched; // through the device
    };
    // Centre (4, 4, 12, 12) of 16 x 16 into (0, 0, 40, 16); the vertical repeat into 48 rows.
    const Case cases[] = {
        {"repeated top edge from x 6: first copy cut by the phase 2, last one empty at the corner",
         UDynamicBitmap::kRepeatH,
         FRect(6, 0, 16, 4),
         {"6,0,12,4 -> 6,0,12,4", "4,0,12,4 -> 12,0,20,4", "4,0,12,4 -> 20,0,28,4", "4,0,12,4 -> 28,0,36,4",
          "4,0,4,4 -> 36,0,36,4", "12,0,16,4 -> 36,0,40,4"},
         {}},
        {"stretched top edge from x 6",
         0,
         FRect(6, 0, 16, 4),
         {"12,0,16,4 -> 36,0,40,4"},
         {"4,0,12,4 -> 6,0,36,4"}},
        {"repeated left edge from y 7 into 48 rows: first copy cut by the phase 3, last one and the "
         "empty bottom-left piece at y 44",
         UDynamicBitmap::kRepeatV,
         FRect(0, 7, 4, 12),
         {"0,7,4,12 -> 0,7,4,12", "0,4,4,12 -> 0,12,4,20", "0,4,4,12 -> 0,20,4,28", "0,4,4,12 -> 0,28,4,36",
          "0,4,4,12 -> 0,36,4,44", "0,4,4,4 -> 0,44,4,44", "0,12,4,12 -> 0,44,4,44"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* delegate = new RecordingBitmap;
        auto* dynamic = new UDynamicBitmap(delegate, c.style, kCentre);
        PieceRecorder device;
        const int32 height = c.style == UDynamicBitmap::kRepeatV ? 48 : 16;
        EXPECT_TRUE(dynamic->draw(&device, URect(c.source), URect(FRect(0, 0, 40, height)), 0));
        EXPECT_EQ(delegate->pieces, c.drawn);
        EXPECT_EQ(device.pieces, c.stretched);
        dynamic->release();
        delegate->release();
    }
}

TEST_F(UDynamicBitmapDraw, cornersStayUnscaledAtTheDestinationCorners) {
    for (int32 style : {0, 1, 2, 3}) {
        SCOPED_TRACE(style);
        UBitmap* target = drawDynamic(style, 100, 30);
        expectArea(target, FRect(0, 0, 4, 4), sourcePixel, "top-left");
        expectArea(
            target, FRect(96, 0, 100, 4), [](int32 x, int32 y) { return sourcePixel(x - 84, y); },
            "top-right");
        expectArea(
            target, FRect(0, 26, 4, 30), [](int32 x, int32 y) { return sourcePixel(x, y - 14); },
            "bottom-left");
        expectArea(
            target, FRect(96, 26, 100, 30), [](int32 x, int32 y) { return sourcePixel(x - 84, y - 14); },
            "bottom-right");
        target->release();
    }
}

TEST_F(UDynamicBitmapDraw, repeatsGoInTheImagesStepsAndTheLastCopyIsCut) {
    // Along x the centre columns 4..11 repeat from x 4 in steps of 8; the copy at 92 is cut to 4
    // pixels where the right corner begins (x 96). Along y rows 4..11 repeat from y 4; the copy
    // at 20 is cut at 26.
    const auto alongX = [](int32 x) { return 4 + (x - 4) % 8; };
    const auto alongY = [](int32 y) { return 4 + (y - 4) % 8; };
    UBitmap* target = drawDynamic(UDynamicBitmap::kRepeatH, 100, 30);
    expectArea(
        target, FRect(4, 0, 96, 4), [&](int32 x, int32 y) { return sourcePixel(alongX(x), y); }, "top edge");
    expectArea(
        target, FRect(4, 26, 96, 30), [&](int32 x, int32 y) { return sourcePixel(alongX(x), y - 14); },
        "bottom edge");
    target->release();

    target = drawDynamic(UDynamicBitmap::kRepeatV, 30, 100);
    expectArea(
        target, FRect(0, 4, 4, 96), [&](int32 x, int32 y) { return sourcePixel(x, alongY(y)); }, "left edge");
    expectArea(
        target, FRect(26, 4, 30, 96), [&](int32 x, int32 y) { return sourcePixel(x - 14, alongY(y)); },
        "right edge");
    target->release();

    target = drawDynamic(UDynamicBitmap::kRepeatH | UDynamicBitmap::kRepeatV, 100, 30);
    expectArea(
        target, FRect(4, 4, 96, 26), [&](int32 x, int32 y) { return sourcePixel(alongX(x), alongY(y)); },
        "centre");
    target->release();
}

TEST_F(UDynamicBitmapDraw, shortDestinationSkipsTheMiddleRowAndShortensTheTopRow) {
    // 6 pixels high: 2 short of the top and bottom rows. The top row keeps rows 0..1, the
    // bottom row starts at y 2.
    UBitmap* target = drawDynamic(0, 20, 6);
    expectArea(target, FRect(0, 0, 4, 2), sourcePixel, "top-left");
    expectArea(
        target, FRect(0, 2, 4, 6), [](int32 x, int32 y) { return sourcePixel(x, y + 10); }, "bottom-left");
    expectArea(
        target, FRect(16, 0, 20, 2), [](int32 x, int32 y) { return sourcePixel(x - 4, y); }, "top-right");
    expectArea(
        target, FRect(16, 2, 20, 6), [](int32 x, int32 y) { return sourcePixel(x - 4, y + 10); },
        "bottom-right");
    target->release();
}

TEST_F(UDynamicBitmapDraw, copiesKeepCentreStyleAndDelegate) {
    UBitmap* image = makeBitmap(16, 16, sourcePixel);
    UDynamicBitmap dynamic(image, UDynamicBitmap::kRepeatV, kCentre);
    auto* copy = static_cast<UDynamicBitmap*>(dynamic.clone());
    EXPECT_EQ(copy->getCentre().rect, kCentre.rect);
    EXPECT_EQ(copy->getStyle(), UDynamicBitmap::kRepeatV);
    EXPECT_EQ(copy->getDelegate(), image);
    EXPECT_EQ(copy->getSize().y, 16);
    EXPECT_EQ(image->getRefCount(), 3);
    copy->release();
    image->release();
    UDynamicBitmap empty;
    EXPECT_FALSE(empty.draw(nullptr, kCentre, kCentre, 0));
}
