// The bitmap sliders, headless: the handle size each constructor gives, the regions of the
// background each track look copies (recorded by the recording device), the handle and its value
// bar, the disabled overlay, and the multi-handle slider choosing its handle from its selectors.
// Bitmaps are stand-ins that answer a size without an image.
#include "sequencer/ui/controls/sliders/ubitmapslider.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/ui/recordingdrawdevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A bitmap of a size and no image.
class SizedBitmap : public UBitmap {
public:
    // Sizes are fixed at construction. A bitmap starts with one reference held by the test, so it
    // is given back with release, and a count of 1 means that nobody else still holds it.
    SizedBitmap(int32 width, int32 height) : width(width), height(height) {}
    int32 getWidth() const override { return width; }
    int32 getHeight() const override { return height; }
    int32 width, height;
};

using Copies = std::vector<std::pair<FRect, FRect>>;

// The background's copies (source, destination) that a track drawing made.
Copies copiesOf(const RecordingDrawDevice& device, const UBitmap* bitmap) {
    // Matches by pointer, so copies of the handle bitmap drop out, and keeps the order in which
    // the device recorded them. The tests compare whole vectors, so the same regions drawn in
    // another order would fail.
    Copies out;
    for (const RecordingDrawDevice::BitmapCopy& copy : device.bitmaps)
        if (copy.bitmap == bitmap) out.push_back({copy.source, copy.destination});
    return out;
}

const FRect kTrack(0, 0, 116, 20);
const UPoint kNoOffset(0, 0);

// The bitmap is 12 x 8, so the two directions give different numbers: 12 along a horizontal track,
// 8 along a vertical one. The light strip cases pass no bitmap and take the track's cross size, 20
// of 116 x 20 and 24 of 24 x 116.
TEST(UBitmapSlider, theHandleIsAsLongAsItsBitmapOrTheStyleSays) {
    struct Case {
        const char* name;
        uint32 style;
        FRect frame;
        bool withHandle;
        int32 size;
    };
    const Case cases[] = {
        {"horizontal: the handle bitmap's width", USlider::kHorizontal, kTrack, true, 12},
        {"vertical: the handle bitmap's height", USlider::kVertical, FRect(0, 0, 20, 116), true, 8},
        {"no handle bitmap: one pixel", USlider::kHorizontal, kTrack, false, 1},
        {"lightstriphandle: square across a horizontal track",
         USlider::kHorizontal | USlider::kLightStripHandle, kTrack, false, 20},
        {"lightstriphandle: square across a vertical track", USlider::kVertical | USlider::kLightStripHandle,
         FRect(0, 0, 24, 116), false, 24},
    };
    for (const Case& c : cases) {
        auto* handle = new SizedBitmap(12, 8);
        auto* slider = new UBitmapSlider(URect(c.frame), c.style, nullptr, c.withHandle ? handle : nullptr,
                                         nullptr, kNoOffset);
        EXPECT_EQ(slider->getHandleSize(), c.size) << c.name;
        EXPECT_TRUE(slider->isTypeOf("UBitmapSlider"));
        EXPECT_TRUE(slider->isTypeOf("USlider", true));
        slider->release();
        handle->release();
    }
}

TEST(UBitmapSlider, aHorizontalShowValueHandleFitsTheWiderTextOnEightPixels) {
    // The wider of the minimum's and the maximum's texts in the scheme's small data font, plus
    // 12, plus that modulo 8 (texts of 41 pixels give 53 + 5 = 58).
    UScheme* scheme = new UScheme;
    // The default scheme is shared by the whole program. It is set before the sliders are built
    // and put back to null before the test gives up its own reference; left in place, it would
    // reach later tests.
    UScheme::setDefaultScheme(scheme);
    const UFont& font = scheme->getFont(UScheme::kSmallDataFont);
    auto* value = new UIntValue(5, 12345);
    const int32 e = std::max(font.getStringWidth(u"5"), font.getStringWidth(u"12345")) + 12;
    // Makes sure the two texts differ in width. Were they equal, a slider that measured the
    // minimum's text alone would pass as well.
    ASSERT_GT(font.getStringWidth(u"12345"), font.getStringWidth(u"5"));
    auto* handle = new SizedBitmap(12, 8);
    auto* slider = new UBitmapSlider(URect(kTrack), USlider::kHorizontal | USlider::kShowValue, value, handle,
                                     nullptr, kNoOffset);
    EXPECT_EQ(slider->getHandleSize(), e + e % 8);
    auto* vertical = new UBitmapSlider(URect(FRect(0, 0, 20, 116)), USlider::kVertical | USlider::kShowValue,
                                       value, handle, nullptr, kNoOffset);
    EXPECT_EQ(vertical->getHandleSize(), 8) << "only horizontal sliders size by their texts";
    vertical->release();
    slider->release();
    handle->release();
    value->release();
    UScheme::setDefaultScheme(nullptr);
    scheme->release();
}

TEST(UBitmapSlider, scaleStretchesTheBackgroundAndIsNoBackgroundBitToTheBase) {
    auto* background = new SizedBitmap(50, 10);
    auto* slider = new UBitmapSlider(URect(kTrack), USlider::kHorizontal | UBitmapSlider::kScale, nullptr,
                                     nullptr, background, kNoOffset);
    EXPECT_TRUE(slider->isScaled());
    EXPECT_EQ(slider->getStyle() & USlider::kNoBackground, 0u);
    RecordingDrawDevice device;
    // The update area is 10 x 10, yet the one copy expected takes the whole 50 x 10 bitmap to the
    // whole 116 x 20 track: a scaled background is not cut to the update area.
    slider->drawTrack(device, URect(FRect(0, 0, 10, 10)));
    EXPECT_EQ(copiesOf(device, background), (Copies{{FRect(0, 0, 50, 10), kTrack}}));
    // The clone keeps the scaling and points to the same bitmap object, so the bitmap has more
    // than one holder until both sliders are released.
    auto* copy = static_cast<UBitmapSlider*>(slider->clone());
    EXPECT_TRUE(copy->isScaled());
    EXPECT_EQ(copy->getBackground(), background);
    copy->release();
    slider->release();
    EXPECT_EQ(background->getRefCount(), 1) << "both sliders let the bitmap go";
    background->release();
}

// The copies are listed in drawing order. In the split looks the unlit picture is the upper or
// left half of the bitmap and the lit one the other half, so a lit region has its source moved by
// 20 across the track while its destination stays on the track.
TEST(UBitmapSlider, eachTrackLookCopiesItsRegionsOfTheBackground) {
    struct Case {
        const char* name;
        uint32 style;
        FRect frame;
        FPoint bitmap;
        // Normalized, 0 to 1. The mirrored split at 0.25 counts from the other end: 0.75 x 90 + 5
        // = 72.5, rounded up to 73. Segments leave the handle out and take a share of the bitmap's
        // width: 0.25 x 100 = 25.
        float position;
        // Source and destination pairs. The centred looks keep a smallest band around the split
        // point 50: 47 to 53 horizontally, 48 to 52 vertically. In the tiled row the middle runs
        // from 5 to 111, which is 106 pixels: five whole tiles of 20 and a last one cut to 6, so
        // its source ends at 11.
        Copies copies;
    };
    const uint32 h = USlider::kHorizontal;
    const uint32 v = USlider::kVertical;
    // Horizontal: a background of 100 x 40 (upper half unlit, lower half lit) and a handle 10
    // wide: the split point at 0.5 is 0.5 x 90 + 5 = 50.
    const Case cases[] = {
        {"plain: the update area, moved by the offset",
         h,
         kTrack,
         FPoint(116, 20),
         0.5f,
         {{FRect(3, 4, 13, 14), FRect(0, 0, 10, 10)}}},
        {"split: lit to the handle centre",
         h | USlider::kSplit,
         kTrack,
         FPoint(100, 40),
         0.5f,
         {{FRect(0, 20, 50, 40), FRect(0, 0, 50, 20)}, {FRect(50, 0, 100, 20), FRect(50, 0, 100, 20)}}},
        {"split mirrored for the reversed small style",
         USlider::kHorizontalSmallReversed | USlider::kSplit,
         kTrack,
         FPoint(100, 40),
         0.25f,
         {{FRect(0, 20, 73, 40), FRect(0, 0, 73, 20)}, {FRect(73, 0, 100, 20), FRect(73, 0, 100, 20)}}},
        {"split-reversed: lit from the handle to the maximum",
         h | USlider::kSplitReversed,
         kTrack,
         FPoint(100, 40),
         0.5f,
         {{FRect(0, 0, 50, 20), FRect(0, 0, 50, 20)}, {FRect(50, 20, 100, 40), FRect(50, 0, 100, 20)}}},
        {"split-centered at the centre still shows a band of 6",
         h | USlider::kSplitCentered,
         kTrack,
         FPoint(100, 40),
         0.5f,
         {{FRect(0, 0, 47, 20), FRect(0, 0, 47, 20)},
          {FRect(47, 20, 53, 40), FRect(47, 0, 53, 20)},
          {FRect(53, 0, 100, 20), FRect(53, 0, 100, 20)}}},
        {"stretch-split-top squeezes the whole lit half",
         h | USlider::kSplit | USlider::kStretchSplitTop,
         kTrack,
         FPoint(100, 40),
         0.5f,
         {{FRect(0, 20, 100, 40), FRect(0, 0, 50, 20)}, {FRect(50, 0, 100, 20), FRect(50, 0, 100, 20)}}},
        // Vertical: a background of 40 x 100 (left half unlit, right half lit), handle 10 high:
        // the split point at 0.5 is 100 - 10 - 45 + 5 = 50.
        {"vertical split-centered at the centre still shows a band of 4",
         v | USlider::kSplitCentered,
         FRect(0, 0, 20, 116),
         FPoint(40, 100),
         0.5f,
         {{FRect(0, 0, 20, 48), FRect(0, 0, 20, 48)},
          {FRect(20, 48, 40, 52), FRect(0, 48, 20, 52)},
          {FRect(0, 52, 20, 100), FRect(0, 52, 20, 100)}}},
        {"vertical split: lit from the handle down",
         v | USlider::kSplit,
         FRect(0, 0, 20, 116),
         FPoint(40, 100),
         0.5f,
         {{FRect(0, 0, 20, 50), FRect(0, 0, 20, 50)}, {FRect(20, 50, 40, 100), FRect(0, 50, 20, 100)}}},
        {"vertical split-reversed: lit from the handle up to the maximum",
         v | USlider::kSplitReversed,
         FRect(0, 0, 20, 116),
         FPoint(40, 100),
         0.5f,
         {{FRect(20, 0, 40, 50), FRect(0, 0, 20, 50)}, {FRect(0, 50, 20, 100), FRect(0, 50, 20, 100)}}},
        {"segments: lit to the position",
         h | USlider::kSegments,
         kTrack,
         FPoint(100, 40),
         0.25f,
         {{FRect(0, 20, 25, 40), FRect(0, 0, 25, 20)}, {FRect(25, 0, 116, 20), FRect(25, 0, 116, 20)}}},
        // A background of 30 x 20: caps of 5 (half the handle), the middle 20 repeated and cut.
        {"tiled: the caps and the repeated middle",
         h | USlider::kTiled,
         kTrack,
         FPoint(30, 20),
         0.f,
         {{FRect(0, 0, 5, 20), FRect(0, 0, 5, 20)},
          {FRect(25, 0, 30, 20), FRect(111, 0, 116, 20)},
          {FRect(5, 0, 25, 20), FRect(5, 0, 25, 20)},
          {FRect(5, 0, 25, 20), FRect(25, 0, 45, 20)},
          {FRect(5, 0, 25, 20), FRect(45, 0, 65, 20)},
          {FRect(5, 0, 25, 20), FRect(65, 0, 85, 20)},
          {FRect(5, 0, 25, 20), FRect(85, 0, 105, 20)},
          {FRect(5, 0, 11, 20), FRect(105, 0, 111, 20)}}},
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, 1000);
        // On 0 to 1000 the positions 0.25 and 0.5 fall on the whole numbers 250 and 500, so
        // rounding in the integer value cannot shift the split point.
        value->setNormalized(c.position);
        auto* background = new SizedBitmap(c.bitmap.x, c.bitmap.y);
        auto* handle = new SizedBitmap(10, 10);
        // The offset (3, 4) is passed in every row but shows in the plain one alone, where the
        // update area (0, 0, 10, 10) reads from (3, 4, 13, 14). The other looks read from regions
        // counted from the bitmap's own corner.
        auto* slider = new UBitmapSlider(URect(c.frame), c.style, value, handle, background, UPoint(3, 4));
        RecordingDrawDevice device;
        slider->drawTrack(device, URect(FRect(0, 0, 10, 10)));
        EXPECT_EQ(copiesOf(device, background), c.copies) << c.name;
        EXPECT_TRUE(device.fills.empty()) << c.name << ": an enabled slider has no overlay";
        slider->release();
        handle->release();
        background->release();
        value->release();
    }
}

TEST(UBitmapSlider, withoutABackgroundOnlyTheHandleBarAndOverlayAreDrawn) {
    auto* value = new UIntValue(0, 100);
    value->setValue(50);
    auto* handle = new SizedBitmap(10, 20);
    auto* slider = new UBitmapSlider(URect(kTrack), USlider::kHorizontal | USlider::kLightStripLinear, value,
                                     handle, nullptr, kNoOffset);
    slider->setStripColor(UColor(0xFF112233u));
    RecordingDrawDevice device;
    slider->drawTrack(device, URect(kTrack));
    EXPECT_TRUE(device.bitmaps.empty()) << "no track image";
    URect handleRect;
    // The rectangle is asked for at 0.5, which matches the value's 50 of 0 to 100, and handed on
    // to drawHandle. The checks below take its left edge as the place where the bar ends and the
    // bitmap starts.
    slider->getHandleRect(handleRect, 0.5f);
    slider->drawHandle(device, handleRect);
    ASSERT_EQ(device.fills.size(), 1u);
    // The bar from the minimum to the handle, 2 pixels in at top and bottom.
    EXPECT_EQ(device.fills[0].rect, FRect(0, 2, handleRect.rect.left, 18));
    EXPECT_EQ(device.fills[0].color, 0xFF112233u);
    ASSERT_EQ(device.bitmaps.size(), 1u);
    EXPECT_EQ(device.bitmaps[0].destination, FRect(handleRect.rect.left, 0, handleRect.rect.left + 10, 20));

    // Disabling goes through the value; no call is made on the slider itself. A fresh device keeps
    // the earlier fill and copy out of the counts.
    value->plugSetEnabled(false);
    RecordingDrawDevice disabled;
    // The overlay has to cover exactly the update area passed in, not the whole track.
    slider->drawTrack(disabled, URect(FRect(4, 4, 30, 10)));
    ASSERT_EQ(disabled.fills.size(), 1u);
    EXPECT_EQ(disabled.fills[0].rect, FRect(4, 4, 30, 10));
    // The shift leaves the alpha byte of the ARGB number: 0x66 is 102, and 102 of 255 is 40 %.
    EXPECT_EQ(disabled.fills[0].color >> 24, 0x66u) << "black at 40 %";
    slider->release();
    handle->release();
    value->release();
}

// Two selectors act as the digits of a binary number, the first worth 1 and the second worth 2:
// states 1 and 1 give 1 + 2 = 3. The state of a single selector is the handle's index itself, so 3
// shows handle 3.
TEST(UMultiHandleBitmapSlider, theSelectorsChooseTheHandle) {
    struct Case {
        const char* name;
        std::vector<int32> selectors;
        int32 handle;
    };
    // Handles 0 (the constructor's) to 3; a state without an entry keeps the current handle.
    const Case cases[] = {
        {"two selectors at 0 and 1 show handle 2", {0, 1}, 2},
        {"two selectors at 1 and 1 show handle 3", {1, 1}, 3},
        {"one selector at 3 shows handle 3", {3}, 3},
        {"one selector at 1 shows handle 1", {1}, 1},
        {"a missing entry keeps the current handle", {7}, 0},
    };
    for (const Case& c : cases) {
        std::vector<SizedBitmap*> bitmaps;
        for (int32 i = 0; i < 4; ++i) bitmaps.push_back(new SizedBitmap(10 + i, 10));
        auto* slider =
            new UMultiHandleBitmapSlider(URect(kTrack), USlider::kHorizontal | USlider::kMultiHandle, nullptr,
                                         bitmaps[0], nullptr, kNoOffset);
        EXPECT_TRUE(slider->isTypeOf("UBitmapSlider", true));
        // Appended in order, so bitmaps[i] is handle i; entry 0 went in through the constructor.
        // The expected handle can then be looked up in the test's own list.
        for (int32 i = 1; i < 4; ++i) slider->addHandle(bitmaps[size_t(i)]);
        slider->addHandle(nullptr);
        EXPECT_EQ(slider->countHandles(), 4) << "null adds nothing";
        std::vector<UIntValue*> selectors;
        for (int32 state : c.selectors) {
            auto* selector = new UIntValue(0, 10);
            // The state is set before the selector is added, and the test sends no message before
            // the first check, so addSelector itself has to choose the handle.
            selector->setValue(state);
            selectors.push_back(selector);
            slider->addSelector(selector);
        }
        EXPECT_EQ(slider->getHandleBitmap(), bitmaps[size_t(c.handle)]) << c.name;
        // A change of a selector reselects.
        selectors[0]->setValue(0);
        slider->notify(selectors[0], UValue::kChanged);
        // With the first selector now at 0, a single selector gives handle 0. With two, the second
        // one decides: its state 1 is worth 2. The row that began at the missing entry 7 now
        // reaches handle 0 through a valid state.
        const int32 afterChange = c.selectors.size() == 1 ? 0 : (c.selectors[1] > 0 ? 2 : 0);
        EXPECT_EQ(slider->getHandleBitmap(), bitmaps[size_t(afterChange)]) << c.name << " after a change";
        // A selector going away leaves the list.
        slider->notify(selectors[0], UValue::kDestroyed);
        // The selector object still exists; the message alone has to take it off the list. The
        // test releases its own reference at the end of the round.
        EXPECT_EQ(slider->countSelectors(), int32(c.selectors.size()) - 1) << c.name;
        slider->release();
        EXPECT_EQ(bitmaps[0]->getRefCount(), 1) << c.name << ": every reference let go";
        for (SizedBitmap* b : bitmaps) b->release();
        for (UIntValue* s : selectors) s->release();
    }
}

TEST(UMultiHandleBitmapSlider, aCopyHoldsItsOwnHandlesAndSelectors) {
    auto* first = new SizedBitmap(10, 10);
    auto* second = new SizedBitmap(11, 10);
    auto* selector = new UIntValue(0, 3);
    auto* slider =
        new UMultiHandleBitmapSlider(URect(kTrack), USlider::kHorizontal, nullptr, first, nullptr, kNoOffset);
    slider->addHandle(second);
    slider->addSelector(selector);
    auto* copy = static_cast<UMultiHandleBitmapSlider*>(slider->clone());
    // The original goes before the checks, so the copy passes only if it holds the handles and the
    // selector by references of its own.
    slider->release();
    EXPECT_EQ(copy->countHandles(), 2);
    EXPECT_EQ(copy->countSelectors(), 1);
    selector->setValue(1);
    copy->notify(selector, UValue::kChanged);
    // State 1 of the single selector is handle 1, the bitmap added after the constructor's. This
    // slider was built without kMultiHandle and selects all the same.
    EXPECT_EQ(copy->getHandleBitmap(), second);
    copy->release();
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 1);
    EXPECT_EQ(selector->getRefCount(), 1);
    first->release();
    second->release();
    selector->release();
}

} // namespace
