// The align view's first subview placed by the style's rule on each axis, again after each resize.
#include "sequencer/ui/layout/ualignview.h"
#include "tests/support/geometryprint.h"

#include <gtest/gtest.h>

namespace {

FRect frameOf(const UView* view) {
    return view->getFrameRect().rect;
}

TEST(UAlignViewTest, theFirstSubviewIsPlacedOnEachAxisByItsOwnRule) {
    using A = UAlignView;
    // child is the frame the subview is made with, placed the one expected afterwards in the align
    // view's coordinates. An axis without a rule keeps the subview's own coordinate, which is why
    // several rows start it at an odd offset.
    struct Case {
        const char* name;
        int32 style;
        FRect view;
        FRect child;
        FRect placed;
        bool shown;
    };
    // Centring takes half the difference: (100 - 50) / 2 = 25 and (40 - 20) / 2 = 10. A subview of
    // 15 in a view of 10 gives -5 / 2 = -2, as integer division drops the fraction. A subview of
    // 51 in 50 gives -1 / 2 = 0, so its frame looks unclipped and shown alone tells that it was
    // hidden. In the last row the view first grows to 50 x 20, so right alignment ends at 0 and
    // not at 30 - 50 = -20.
    const Case cases[] = {
        {"centred both ways",
         A::kHCenter | A::kVCenter,
         {0, 0, 100, 40},
         {7, 5, 57, 25},
         {25, 10, 75, 30},
         true},
        {"wider than the view: a negative x rounded toward zero",
         A::kHCenter,
         {0, 0, 10, 40},
         {0, 3, 15, 13},
         {-2, 3, 13, 13},
         true},
        {"limit left, narrower: centred",
         A::kHCenterLimitLeft,
         {0, 0, 100, 40},
         {9, 0, 59, 20},
         {25, 0, 75, 20},
         true},
        {"limit left, wider: at 0",
         A::kHCenterLimitLeft,
         {0, 0, 40, 40},
         {9, 0, 59, 20},
         {0, 0, 50, 20},
         true},
        {"limit right, wider: right edges meet",
         A::kHCenterLimitRight,
         {0, 0, 40, 40},
         {9, 0, 59, 20},
         {-10, 0, 40, 20},
         true},
        {"right and bottom",
         A::kRight | A::kBottom,
         {0, 0, 100, 40},
         {1, 1, 51, 21},
         {50, 20, 100, 40},
         true},
        {"limit top, lower: centred",
         A::kVCenterLimitTop,
         {0, 0, 100, 40},
         {4, 2, 54, 22},
         {4, 10, 54, 30},
         true},
        {"limit top, higher: at 0",
         A::kVCenterLimitTop,
         {0, 0, 100, 10},
         {4, 2, 54, 22},
         {4, 0, 54, 20},
         true},
        {"limit bottom, higher: bottom edges meet",
         A::kVCenterLimitBottom,
         {0, 0, 100, 10},
         {4, 2, 54, 22},
         {4, -10, 54, 10},
         true},
        {"the first rule wins: centred, not right",
         A::kHCenter | A::kRight,
         {0, 0, 100, 40},
         {0, 0, 50, 20},
         {25, 0, 75, 20},
         true},
        {"no rule: the subview stays",
         A::kHideClipped,
         {0, 0, 100, 40},
         {5, 6, 55, 26},
         {5, 6, 55, 26},
         true},
        {"hideclipped: the same size is shown",
         A::kHideClipped | A::kHCenter | A::kVCenter,
         {0, 0, 50, 20},
         {3, 3, 53, 23},
         {0, 0, 50, 20},
         true},
        {"hideclipped: one pixel larger is hidden",
         A::kHideClipped | A::kHCenter | A::kVCenter,
         {0, 0, 50, 20},
         {0, 0, 51, 20},
         {0, 0, 51, 20},
         false},
        {"resizeToChild grows to the subview",
         A::kResizeToChild | A::kRight,
         {0, 0, 30, 10},
         {0, 0, 50, 20},
         {0, 0, 50, 20},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* align = new UAlignView(URect(c.view), c.style);
        auto* child = new UView(URect(c.child), u"inner");
        // Adding the subview already places it. The child is not released by the test: its single
        // reference passes to the align view, so it may be read only until align is released.
        align->addSubView(child);
        EXPECT_EQ(frameOf(child), c.placed);
        EXPECT_EQ(child->isVisible(), c.shown);
        align->release();
    }
}

// The view takes the larger extent on each axis, max(100, 40) = 100 and max(15, 30) = 30. Centring
// then works with the width that was kept: (100 - 40) / 2 = 30.
TEST(UAlignViewTest, resizeToChildNeverShrinksTheView) {
    auto* align =
        new UAlignView(URect(FRect(0, 0, 100, 15)), UAlignView::kResizeToChild | UAlignView::kHCenter);
    align->addSubView(new UView(URect(FRect(0, 0, 40, 30)), u"inner"));
    EXPECT_EQ(frameOf(align), FRect(0, 0, 100, 30)) << "the width stays, the height grows";
    EXPECT_EQ(frameOf(align->getFirstSubView()), FRect(30, 0, 70, 30));
    align->release();
}

// What counts is the extent of the first subview, not its place: it is 30 x 12 and lies at 70, 20,
// yet the second starts at 30 or 12 and runs to the view's edges at 200 and 50. An axis without
// its flag is filled from 0.
TEST(UAlignViewTest, twoSubviewModeFillsTheSpaceBesideOrBelowTheFirst) {
    struct Case {
        const char* name;
        int32 style;
        int32 subviews;
        FRect last; // the last subview's frame
    };
    // No rule yields this frame, so finding it again proves that the third subview was not
    // touched, while the rows with two subviews must overwrite it.
    const FRect untouched(1, 2, 3, 4);
    const Case cases[] = {
        {"hadjust: right of the first's width, whatever its place",
         UAlignView::kHAdjust,
         2,
         {30, 0, 200, 50}},
        {"vadjust: below the first's height", UAlignView::kVAdjust, 2, {0, 12, 200, 50}},
        {"both", UAlignView::kHAdjust | UAlignView::kVAdjust, 2, {30, 12, 200, 50}},
        {"three subviews: the third is left alone", UAlignView::kHAdjust, 3, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* align = new UAlignView(URect(FRect(0, 0, 200, 50)), c.style);
        auto* first = new UView(URect(FRect(70, 20, 100, 32)), u"first");
        align->addSubView(first);
        for (int32 i = 1; i < c.subviews; ++i) align->addSubView(new UView(URect(untouched), u"more"));
        EXPECT_EQ(frameOf(align->getLastSubView()), c.last);
        EXPECT_EQ(frameOf(first), FRect(70, 20, 100, 32)) << "the first subview is not moved";
        align->release();
    }
}

TEST(UAlignViewTest, aResizeOfTheViewOrOfItsSubviewPlacesTheSubviewAgain) {
    auto* align = new UAlignView(URect(FRect(0, 0, 200, 30)), UAlignView::kRight);
    auto* child = new UView(URect(FRect(0, 0, 40, 20)), u"ok");
    // Attached on all sides, an ordinary subview would keep its left edge at 160 and stretch to
    // 300 in the resize below; the align view's rule has to win.
    child->setAttach(UView::kAttachAll);
    align->addSubView(child);
    EXPECT_EQ(frameOf(child), FRect(160, 0, 200, 20));
    align->setSize(URect(FRect(0, 0, 300, 30)), true);
    EXPECT_EQ(frameOf(child), FRect(260, 0, 300, 20)) << "placed, not stretched by its attach flags";
    // The parent takes the new extent from this request but not the position: 70 wide at x = 0
    // ends at 300 - 70 = 230. The new style below places the subview at once, at (300 - 70) / 2 =
    // 115.
    align->setSubViewSize(child, URect(FRect(0, 0, 70, 20)), true);
    EXPECT_EQ(frameOf(child), FRect(230, 0, 300, 20));
    align->setStyle(UAlignView::kHCenter);
    EXPECT_EQ(frameOf(child), FRect(115, 0, 185, 20));
    align->release();
}

TEST(UAlignViewTest, sizeRequestsFromInsideStopAtTheAlignView) {
    auto* outer = new UView(URect(FRect(0, 0, 300, 100)), u"outer");
    auto* align = new UAlignView(URect(FRect(0, 0, 200, 50)), UAlignView::kHCenter);
    outer->addSubView(align);
    auto* child = new UView(URect(FRect(0, 0, 40, 20)), u"inner");
    align->addSubView(child);
    int32 dx = 50;
    int32 dy = 10;
    child->resizeBy(dx, dy);
    EXPECT_EQ(frameOf(align), FRect(0, 0, 200, 50));
    EXPECT_EQ(frameOf(outer), FRect(0, 0, 300, 100));
    outer->release();
}

TEST(UAlignViewTest, aGroupTextIsKeptAsItsHashModuloAllOnes) {
    struct Case {
        const char8* text;
        uint32 hash;
    };
    // Each letter multiplies the hash by 64 and adds its code, so "ab" gives 97 * 64 + 98 = 6306.
    // Five letters z still fit into 32 bits, the sixth does not. Modulo 0xFFFFFFFF, 2^32 counts as
    // 1, hence 64^6 = 2^36 counts as 2^4 = 16; a plain wrap would drop such high parts and give
    // another number.
    const Case cases[] = {
        {nullptr, 0u},
        {"", 0u},
        {"a", 97u},
        {"ab", 97u * 64 + 98},
        // Long enough to pass 32 bits: the modulus 0xFFFFFFFF, not the wrap of 2^32.
        {"zzzzzzzz", 4226920120u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UAlignView::hashGroup(c.text), c.hash) << (c.text ? c.text : "null");

    // These views live on the stack and end with the test, so none of them is released, unlike the
    // heap views of the other tests.
    UAlignView grouped(URect(FRect(0, 0, 100, 20)), UAlignView::kRight, "buttons");
    EXPECT_TRUE(grouped.isInGroup("buttons"));
    EXPECT_FALSE(grouped.isInGroup("button"));
    EXPECT_FALSE(grouped.isInGroup(nullptr));
    UAlignView copy(grouped);
    EXPECT_TRUE(copy.isInGroup("buttons")) << "a copy keeps the group";
    UAlignView plain(URect(FRect(0, 0, 100, 20)), UAlignView::kHCenter);
    EXPECT_TRUE(plain.isInGroup("")) << "without a group only the empty text matches";
}

} // namespace
