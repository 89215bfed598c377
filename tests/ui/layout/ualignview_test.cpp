// The align view's block of children at its left, right or centre, kept there as children come
// and go and the view is resized; the extensible view's base with its extension below it.
#include "sequencer/ui/layout/ualignview.h"
#include "sequencer/ui/layout/uextensibleview.h"
#include "sequencer/ui/values/uintvalue.h"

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

TEST(UExtensibleViewTest, theExtensionShowsBelowTheBaseWhenExtended) {
    auto* view = new UExtensibleView(URect(FRect(10, 10, 110, 20)));
    view->setBaseView(new UView(URect(FRect(5, 5, 105, 45)), u"base"));
    view->setExtensionView(new UView(URect(FRect(0, 0, 120, 30)), u"more"));
    EXPECT_EQ(view->getFrameRect().rect.getHeight(), 40);
    EXPECT_FALSE(view->getExtensionView()->isVisible());
    view->setExtended(true);
    EXPECT_TRUE(view->getExtensionView()->isVisible());
    EXPECT_EQ(view->getExtensionView()->getFrameRect().rect.top, 40);
    EXPECT_EQ(view->getFrameRect().rect.getHeight(), 70);
    EXPECT_EQ(view->getFrameRect().rect.getWidth(), 120);
    EXPECT_EQ(view->getBaseView()->getFrameRect().rect.left, 0);
    view->setExtended(false);
    EXPECT_EQ(view->getFrameRect().rect.getHeight(), 40);
    view->setBaseView(nullptr);
    EXPECT_EQ(view->countSubViews(), 1);
    view->release();
}

TEST(UExtensibleViewTest, aValueOpensTheExtensionAndOneGoingAwayIsLetGo) {
    auto* value = new UIntValue(0, 1);
    value->setImmediateNotification(true);
    value->setValue(1);
    auto* view = new UExtensibleView(URect(FRect(0, 0, 100, 20)));
    view->setBaseView(new UView(URect(FRect(0, 0, 100, 20)), u"base"));
    view->setExtensionView(new UView(URect(FRect(0, 0, 100, 30)), u"more"));
    view->setValue(value);
    EXPECT_TRUE(view->isExtended()) << "the value's state at once";
    EXPECT_EQ(value->getRefCount(), 2);
    value->setValue(0);
    EXPECT_FALSE(view->isExtended());
    EXPECT_EQ(view->getFrameRect().rect.getHeight(), 20);
    // The value's owner may destroy it while the view still follows it.
    view->notify(value, UValue::kDestroyed);
    EXPECT_EQ(view->getValue(), nullptr);
    EXPECT_EQ(value->getRefCount(), 1) << "the view let go of it";
    view->release();
    value->release();
}

} // namespace
