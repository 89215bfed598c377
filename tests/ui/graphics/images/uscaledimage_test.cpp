// The scaling image views: nine-part views sharing their five sections through the section
// cache (and giving them back when they show another bitmap or go), the pieces skipped outside
// the update rect and those of a view smaller than its margins, the stretched and fitted scaled
// image, and the snap-scaled image asking for sizes rounded up to 32 and sharing the scaled copy.
#include "sequencer/ui/graphics/images/uscaledimage.h"

#include "sequencer/ui/graphics/bitmaps/derivedbitmapcache.h"
#include "sequencer/ui/graphics/bitmaps/sectioncache.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "sequencer/win/urect.h"
#include "tests/ui/graphics/images/imageviewfixture.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ScaledImagePieces = std::vector<std::string>;

const URect kMargins(FRect(3, 3, 3, 3));

class ScaledImageTest : public ImageViewTest {
protected:
    void SetUp() override {
        ImageViewTest::SetUp();
        frame = addSkinBitmap(u"frame", makeBitmap(9, 9, positionColour));
        other = addSkinBitmap(u"other", makeBitmap(12, 12, positionColour));
        frame->release();
        other->release();
    }
    // The users of each of the five sections of bitmap with margins 3.
    static std::vector<int32> uses(UBitmap* bitmap) {
        return usesAt(bitmap, bitmap->getWidth(), bitmap->getHeight());
    }
    // The same for the sections of a bitmap of that size.
    static std::vector<int32> usesAt(UBitmap* bitmap, int32 width, int32 height) {
        std::vector<int32> counts;
        for (int32 i = 0; i < UScaledMarginImage::kSectionCount; ++i)
            counts.push_back(SectionCache::useCount(
                bitmap, URect(UScaledMarginImage::sectionRect(i, width, height, kMargins.rect))));
        return counts;
    }
    UBitmap* frame = nullptr;
    UBitmap* other = nullptr;
};

} // namespace

TEST_F(ScaledImageTest, ninePartViewsOnOneBitmapShareTheirSections) {
    const std::vector<int32> none(5, 0), one(5, 1), two(5, 2);
    auto* first = new UScaledMarginImage(URect(FRect(0, 0, 30, 20)), frame, 0x81, kMargins);
    EXPECT_EQ(uses(frame), one);
    auto* second = new UScaledMarginImage(URect(FRect(0, 0, 50, 50)), frame, 0x81, kMargins);
    EXPECT_EQ(uses(frame), two);
    for (int32 i = 0; i < UScaledMarginImage::kSectionCount; ++i)
        EXPECT_EQ(first->getSection(i), second->getSection(i)) << i;
    EXPECT_EQ(first->getSection(UScaledMarginImage::kCentre)->getWidth(), 3);

    auto* copy = static_cast<UScaledMarginImage*>(second->clone());
    EXPECT_EQ(uses(frame), std::vector<int32>(5, 3)) << "a copy takes uses of its own";
    copy->release();

    first->release();
    EXPECT_EQ(uses(frame), one) << "the other view keeps its sections";
    EXPECT_EQ(second->getSection(UScaledMarginImage::kTop)->getWidth(), 3);
    second->release();
    EXPECT_EQ(uses(frame), none) << "the last view removes the entries";
}

TEST_F(ScaledImageTest, showingAnotherBitmapTradesTheSections) {
    const std::vector<int32> none(5, 0), one(5, 1);
    auto* view = new UScaledMarginImage(URect(FRect(0, 0, 30, 20)), frame, 0x81, kMargins);
    view->addFrame(other);
    struct Step {
        const char* name;
        int32 select; // -1: setBitmap(null), -2: removeAllFrames, else selectFrame
        std::vector<int32> frameUses, otherUses;
        UBitmap* source;
    };
    const Step steps[] = {
        {"frame 1", 1, none, one, other},
        {"frame 0", 0, one, none, frame},
        {"frame 0 again", 0, one, none, frame},
        {"outside the frames", 9, none, none, nullptr},
        {"frame 1 again", 1, none, one, other},
        {"the shown bitmap removed", -1, none, none, nullptr},
        {"frame 0 at its new index", 0, one, none, frame},
        {"every frame removed", -2, none, none, nullptr},
    };
    for (const Step& s : steps) {
        if (s.select == -1)
            view->setBitmap(nullptr);
        else if (s.select == -2)
            view->removeAllFrames();
        else
            view->selectFrame(static_cast<int16>(s.select));
        EXPECT_EQ(uses(frame), s.frameUses) << s.name;
        EXPECT_EQ(uses(other), s.otherUses) << s.name;
        EXPECT_EQ(view->getSectionSource(), s.source) << s.name;
    }
    view->setBitmap(other);
    EXPECT_EQ(uses(other), one) << "a new bitmap takes its sections";
    view->release();
    EXPECT_EQ(uses(other), none);
}

TEST_F(ScaledImageTest, sectionsGoBackUnderTheirKeysAfterTheSourceChangedItsSize) {
    // A delegating bitmap (a skin bitmap after a reload) can change its size while shown.
    auto* shown = new UDelegatedBitmap(frame);
    auto* view = new UScaledMarginImage(URect(FRect(0, 0, 30, 20)), shown, 0x81, kMargins);
    EXPECT_EQ(usesAt(shown, 9, 9), std::vector<int32>(5, 1));
    shown->setDelegate(other);
    view->release();
    EXPECT_EQ(usesAt(shown, 9, 9), std::vector<int32>(5, 0)) << "no entry outlives its views";
    EXPECT_EQ(usesAt(shown, 12, 12), std::vector<int32>(5, 0));
    shown->release();
}

TEST_F(ScaledImageTest, ninePartPiecesOutsideTheUpdateAreSkipped) {
    struct Case {
        const char* name;
        FRect view, update;
        ScaledImagePieces pieces;
    };
    const Case cases[] = {
        {"the top band only",
         {0, 0, 30, 20},
         {0, 0, 30, 2},
         {"0,0,3,3 -> 0,0,3,3", "0,0,3,3 -> 3,0,27,3", "6,0,9,3 -> 27,0,30,3"}},
        {"the top-left corner only", {0, 0, 30, 20}, {0, 0, 2, 2}, {"0,0,3,3 -> 0,0,3,3"}},
        {"the centre only", {0, 0, 30, 20}, {10, 8, 12, 10}, {"0,0,3,3 -> 3,3,27,17"}},
        {"the bottom-right corner", {0, 0, 30, 20}, {28, 18, 30, 20}, {"6,6,9,9 -> 27,17,30,20"}},
        // Smaller than the margins: the corners overlap, the middle pieces have no room.
        {"a view of 4 x 4",
         {0, 0, 4, 4},
         {0, 0, 4, 4},
         {"0,0,3,3 -> 0,0,3,3", "6,0,9,3 -> 1,0,4,3", "0,6,3,9 -> 0,1,3,4", "6,6,9,9 -> 1,1,4,4"}},
    };
    for (const Case& c : cases) {
        UScaledMarginImage view(URect(c.view), frame, 0x81, kMargins);
        EXPECT_EQ(piecesOf(view, c.update), c.pieces) << c.name;
    }
}

TEST_F(ScaledImageTest, theScaledImageStretchesOrFits) {
    struct Case {
        const char* name;
        int32 style;
        FRect view;
        ScaledImagePieces pieces;
    };
    const Case cases[] = {
        {"stretched", 0, {0, 0, 30, 20}, {"0,0,9,9 -> 0,0,30,20"}},
        {"fitted, at its size", 0x10000, {0, 0, 30, 20}, {"at 10,5"}},
        {"fitted, scaled down by the height", 0x10000, {0, 0, 30, 6}, {"0,0,9,9 -> 12,0,18,6"}},
    };
    for (const Case& c : cases) {
        UScaledImage view(URect(c.view), frame, c.style);
        EXPECT_EQ(piecesOf(view, c.view), c.pieces) << c.name;
    }
}

TEST_F(ScaledImageTest, snapScaledViewsAskForSizesRoundedUpTo32) {
    struct Case {
        const char* name;
        int32 mode;
        FRect view;
        int32 width, height; // asked for
    };
    const Case cases[] = {
        {"hcachescale at 100", USnapScaledImage::kSnapWidth, {0, 0, 100, 9}, 128, 9},
        {"hcachescale at 128", USnapScaledImage::kSnapWidth, {0, 0, 128, 9}, 160, 9},
        {"hcachescale at 1", USnapScaledImage::kSnapWidth, {0, 0, 1, 30}, 32, 9},
        {"vcachescale at 40", USnapScaledImage::kSnapHeight, {0, 0, 9, 40}, 9, 64},
    };
    for (const Case& c : cases) {
        USnapScaledImage view(URect(c.view), frame, c.mode);
        ScaledImagePieces pieces = piecesOf(view, c.view);
        EXPECT_FALSE(pieces.empty()) << c.name;
        EXPECT_EQ(view.getSpec().width, c.width) << c.name;
        EXPECT_EQ(view.getSpec().height, c.height) << c.name;
        ASSERT_NE(view.getSpec().cached, nullptr) << c.name;
        EXPECT_EQ(view.getSpec().cached->getWidth(), c.width) << c.name;
        EXPECT_EQ(view.getSpec().cached->getHeight(), c.height) << c.name;
    }
}

TEST_F(ScaledImageTest, snapScaledViewsOfOneRangeShareOneScaledCopy) {
    USnapScaledImage narrow(URect(FRect(0, 0, 100, 9)), frame, USnapScaledImage::kSnapWidth);
    USnapScaledImage wide(URect(FRect(0, 0, 120, 9)), frame, USnapScaledImage::kSnapWidth);
    piecesOf(narrow, FRect(0, 0, 100, 9));
    piecesOf(wide, FRect(0, 0, 120, 9));
    ASSERT_NE(narrow.getSpec().cached, nullptr);
    EXPECT_EQ(narrow.getSpec().cached, wide.getSpec().cached);
    // Drawing again at the same size keeps the copy held.
    UBitmap* held = narrow.getSpec().cached;
    piecesOf(narrow, FRect(0, 0, 100, 9));
    EXPECT_EQ(narrow.getSpec().cached, held);
    // The frames shown do not change what the view scales.
    narrow.setBitmap(other);
    piecesOf(narrow, FRect(0, 0, 100, 9));
    EXPECT_EQ(narrow.getSpec().source, frame);

    USnapScaledImage empty(URect(FRect(0, 0, 100, 9)), nullptr, USnapScaledImage::kSnapWidth);
    bool drew = true;
    EXPECT_TRUE(piecesOf(empty, FRect(0, 0, 100, 9), &drew).empty());
    EXPECT_FALSE(drew);
}

TEST_F(ScaledImageTest, scaledAndFrameViewsRedrawWholeWhenResized) {
    struct Case {
        const char* name;
        int32 style;
        bool whole;
    };
    const Case cases[] = {
        {"scaled", 0x1, true},       {"stretched frame", 0x81, true},
        {"tiled frame", 0x80, true}, {"tiled border", 0x100, true},
        {"plain", 0, false},
    };
    for (const Case& c : cases) {
        auto* window = new TestWindow(FRect(0, 0, 200, 200));
        ASSERT_TRUE(window->open());
        UImage* view = UImage::create(URect(FRect(10, 10, 40, 30)), frame, c.style, kMargins);
        window->addSubView(view);
        window->invalidated.clear();
        view->setSize(URect(FRect(10, 10, 50, 30)), false);
        bool whole = false;
        for (const FRect& r : window->invalidated)
            if (r == FRect(10, 10, 50, 30)) whole = true;
        EXPECT_EQ(whole, c.whole) << c.name;
        window->release();
    }
}
