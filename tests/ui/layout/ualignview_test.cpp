// The align view's block of children at its left, right or centre, kept there as children come
// and go and the view is resized.
#include "sequencer/ui/layout/ualignview.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32> lefts(const UView& view) {
    std::vector<int32> out;
    for (int32 i = 0; i < view.countSubViews(); ++i)
        out.push_back(view.getSubViewAt(i)->getFrameRect().rect.left);
    return out;
}

TEST(UAlignViewTest, theChildrenAreAlignedAsOneBlock) {
    struct Case {
        int32 alignment;
        std::vector<int32> placed;
    };
    // Two buttons 40 and 30 wide, 10 apart: a block 80 wide in a view 200 wide.
    const Case cases[] = {
        {UAlignView::kLeft, {0, 50}},
        {UAlignView::kRight, {120, 170}},
        {UAlignView::kCenter, {60, 110}},
    };
    for (const Case& c : cases) {
        auto* align = new UAlignView(URect(FRect(0, 0, 200, 30)), c.alignment);
        align->addSubView(new UView(URect(FRect(5, 2, 45, 22)), u"ok"));
        align->addSubView(new UView(URect(FRect(55, 2, 85, 22)), u"cancel"));
        EXPECT_EQ(lefts(*align), c.placed) << c.alignment;
        EXPECT_EQ(align->getSubViewAt(0)->getFrameRect().rect.top, 2) << "the vertical place stays";
        align->release();
    }
}

TEST(UAlignViewTest, aResizeOrAnotherChildPlacesTheBlockAgain) {
    auto* align = new UAlignView(URect(FRect(0, 0, 200, 30)), UAlignView::kRight);
    align->addSubView(new UView(URect(FRect(0, 0, 40, 20)), u"ok"));
    EXPECT_EQ(lefts(*align), (std::vector<int32>{160}));
    align->setSize(URect(FRect(0, 0, 300, 30)), true);
    EXPECT_EQ(lefts(*align), (std::vector<int32>{260}));
    // Added 10 right of the first as it was added: the block is 70 wide.
    align->addSubView(new UView(URect(FRect(50, 0, 70, 20)), u"help"));
    EXPECT_EQ(lefts(*align), (std::vector<int32>{230, 280}));
    align->setAlignment(UAlignView::kLeft);
    EXPECT_EQ(lefts(*align), (std::vector<int32>{0, 50}));
    UView* ok = align->getSubViewAt(0);
    ASSERT_TRUE(align->removeSubView(ok));
    ok->release();
    EXPECT_EQ(lefts(*align), (std::vector<int32>{0}));
    align->release();
}

TEST(UAlignViewTest, aGroupTextIsKeptAsItsHashModuloAllOnes) {
    struct Case {
        const char8* text;
        uint32 hash;
    };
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

    UAlignView grouped(URect(FRect(0, 0, 100, 20)), UAlignView::kRight, "buttons");
    EXPECT_TRUE(grouped.isInGroup("buttons"));
    EXPECT_FALSE(grouped.isInGroup("button"));
    EXPECT_FALSE(grouped.isInGroup(nullptr));
    UAlignView copy(grouped);
    EXPECT_TRUE(copy.isInGroup("buttons")) << "a copy keeps the group";
    UAlignView plain(URect(FRect(0, 0, 100, 20)), UAlignView::kLeft);
    EXPECT_TRUE(plain.isInGroup("")) << "without a group only the empty text matches";
}

} // namespace
