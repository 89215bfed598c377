// The align view's block of children at its left, right or centre, kept there as children come
// and go and the view is resized; the extensible view's base with its extension below it.
#include "sequencer/ui/layout/ualignview.h"
#include "sequencer/ui/layout/uextensibleview.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/useparatorview.h"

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

TEST(UExtensibleViewTest, theSeparatorLiesBetweenTheOpenPartsAtItsThicknessAndMinimums) {
    struct Case {
        int32 style;
        int32 size;
        int32 minTop;
        int32 minBottom;
        int32 extensionTop; // -1: no divider
        int32 minFirst;
        int32 minSecond;
    };
    const int32 ownMinimum = USeparatorView::getDefaultMinimumSize();
    const Case cases[] = {
        {0, 7, 12, 20, -1, 0, 0},
        {UExtensibleView::kSeparator, 7, 12, 20, 23, 12, 20} /* thin: 3 pixels whatever the size */,
        {UExtensibleView::kSeparator | UExtensibleView::kFullSeparator, 7, 12, 20, 27, 12, 20},
        {UExtensibleView::kSeparator | UExtensibleView::kFullSeparator, 0, -1, -1,
         20 + USeparatorView::getDefaultDividerSize(), ownMinimum, ownMinimum},
    };
    for (const Case& c : cases) {
        auto* view = new UExtensibleView(URect(FRect(0, 0, 100, 20)));
        view->setBaseView(new UView(URect(FRect(0, 0, 100, 20)), u"base"));
        view->setExtensionView(new UView(URect(FRect(0, 0, 100, 30)), u"more"));
        view->setSeparatorOptions(c.style, c.size, c.minTop, c.minBottom);
        EXPECT_EQ(view->getSeparator(), nullptr) << "closed: no divider";
        view->setExtended(true);
        USeparatorView* separator = view->getSeparator();
        if (c.extensionTop < 0) {
            EXPECT_EQ(separator, nullptr) << c.style;
            EXPECT_EQ(view->getExtensionView()->getFrameRect().rect.top, 20);
        } else {
            ASSERT_NE(separator, nullptr) << c.style;
            EXPECT_TRUE(separator->isStacked());
            EXPECT_EQ(view->getExtensionView()->getFrameRect().rect.top, c.extensionTop) << c.style;
            EXPECT_EQ(view->getFrameRect().rect.getHeight(), c.extensionTop + 30) << c.style;
            EXPECT_EQ(separator->getFrameRect().rect.top, 20) << c.style;
            EXPECT_EQ(separator->getFrameRect().rect.bottom, c.extensionTop) << c.style;
            EXPECT_EQ(separator->getMinFirst(), c.minFirst) << c.style;
            EXPECT_EQ(separator->getMinSecond(), c.minSecond) << c.style;
        }
        view->setExtended(false);
        EXPECT_EQ(view->getSeparator(), nullptr) << "closing takes the divider away";
        EXPECT_EQ(view->getFrameRect().rect.getHeight(), 20);
        view->release();
    }
}

TEST(UExtensibleViewTest, theSeparatorValueFollowsTheExtensionsHeight) {
    auto* height = new UIntValue(0, 1000);
    auto* view = new UExtensibleView(URect(FRect(0, 0, 100, 20)));
    view->setBaseView(new UView(URect(FRect(0, 0, 100, 20)), u"base"));
    view->setExtensionView(new UView(URect(FRect(0, 0, 100, 30)), u"more"));
    view->setSeparatorValue(height);
    EXPECT_EQ(height->getRefCount(), 2);
    view->setExtended(true);
    EXPECT_EQ(height->getValue(), 30);
    auto* copy = static_cast<UExtensibleView*>(view->clone());
    EXPECT_EQ(copy->getSeparatorValue(), height);
    EXPECT_EQ(height->getRefCount(), 3) << "a copy holds its own reference";
    copy->release();
    view->release();
    EXPECT_EQ(height->getRefCount(), 1);
    height->release();
}

} // namespace
