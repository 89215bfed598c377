/*
 * Checks the layouter that hands out rectangles for form items from a moving insertion point, and
 * that can also create the views and add them to its target. The point starts at the margin;
 * placing an item moves it sideways or leaves it, depending on the alignment, and line moves
 * change y and return x to the line's start. The expected numbers come from the metrics of the
 * form view's own scheme, so a change there shifts nearly every rectangle below. Most tests build
 * one layouter step by step, so each expectation depends on the calls before it.
 */
#include "sequencer/ui/views/uformlayouter.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextedit.h"
#include "tests/support/geometryprint.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 300 x 200 view whose scheme has margin 8, button lines 24 high, buttons 80 wide and text
// lines 20 high.
class FormView : public UView {
public:
    FormView() : UView(URect(FRect(0, 0, 300, 200)), nullptr) {
        scheme->setMetric(0, 8);
        scheme->setMetric(1, 24);
        scheme->setMetric(2, 80);
        scheme->setMetric(3, 20);
    }
    ~FormView() override { scheme->release(); }
    UScheme* getScheme() const override { return scheme; }

    // Initialised after the UView base but before the constructor body, which is why the body can
    // set metrics on it. The view owns this reference and gives it back in its destructor.
    UScheme* scheme = new UScheme;
};

class FormLayouterTest : public ::testing::Test {
protected:
    void TearDown() override { view->release(); }

    FRect place(UFormLayouter& form, int32 width) {
        FRect r;
        form.placeItem(width, r);
        return r;
    }

    FormView* view = new FormView;
};

} // namespace

TEST_F(FormLayouterTest, startsAtTheMarginWithLeftAlignment) {
    UFormLayouter form(*view);
    EXPECT_TRUE(form.isA("UFormLayouter"));
    EXPECT_TRUE(form.isTypeOf("CmObject"));
    EXPECT_EQ(ClassFactory::instance()->createInstance("UFormLayouter"), nullptr);
    EXPECT_EQ(form.getArea(), FRect(0, 0, 300, 200));
    EXPECT_EQ(form.getAlignment(), UFormLayouter::kLeft);
    EXPECT_EQ(form.getX(), 8);
    EXPECT_EQ(form.getY(), 8);
    EXPECT_EQ(form.getLineHeight(), 20);

    // A value that is no alignment is ignored and the old one stays.
    form.setAlignment(7);
    EXPECT_EQ(form.getAlignment(), UFormLayouter::kLeft);
    form.moveDown(30);
    auto* copy = static_cast<UFormLayouter*>(form.clone());
    // The copy takes over the insertion point, 8 + 30 = 38, not the starting position.
    EXPECT_EQ(copy->getY(), 38);
    copy->release();
}

TEST_F(FormLayouterTest, placesItemsAlongTheLinesByAlignment) {
    UFormLayouter form(*view);
    EXPECT_EQ(place(form, 50), FRect(8, 8, 58, 28));
    // The point moves past the item and one margin: 58 + 8 = 66. A new line then adds line height
    // and margin, 8 + 20 + 8 = 36.
    EXPECT_EQ(form.getX(), 66);
    form.newLine();
    EXPECT_EQ(form.getY(), 36);
    EXPECT_EQ(form.getX(), 8);

    form.setAlignment(UFormLayouter::kRight);
    EXPECT_EQ(form.getX(), 292);
    EXPECT_EQ(place(form, 80), FRect(212, 36, 292, 56));
    // With right alignment the point is the right edge of the next item: 212 - 8 = 204, and 204 -
    // 80 = 124.
    EXPECT_EQ(place(form, 80), FRect(124, 36, 204, 56));

    // Centred: each half truncated; the insertion point stays.
    form.setAlignment(UFormLayouter::kCenter);
    EXPECT_EQ(form.getX(), 150);
    // Half of 51 is cut to 25 on both sides, so the item runs from 125 to 175 and is 50 wide.
    EXPECT_EQ(place(form, 51), FRect(125, 36, 175, 56));
    EXPECT_EQ(form.getX(), 150);
    form.setAlignment(UFormLayouter::kSpread);
    EXPECT_EQ(form.getX(), 150);

    // Half lines move by half of line height plus margin; every move goes back to the line start.
    form.setAlignment(UFormLayouter::kLeft);
    // Moves x away from the margin, so that the check after the half line proves it was reset.
    // Half a line is (20 + 8) / 2 = 14, and 36 + 14 = 50.
    place(form, 10);
    form.halfLineDown();
    EXPECT_EQ(form.getY(), 50);
    EXPECT_EQ(form.getX(), 8);
    form.halfLineUp();
    form.lineUp();
    EXPECT_EQ(form.getY(), 8);
    form.moveDown(5);
    form.moveUp(2);
    EXPECT_EQ(form.getY(), 11);
    form.startFromTop();
    EXPECT_EQ(form.getY(), 8);
}

TEST_F(FormLayouterTest, fillingFromTheBottomKeepsTheFreeAreaAbove) {
    UFormLayouter form(*view);
    FRect free;
    form.getFreeArea(free);
    EXPECT_EQ(free, FRect(8, 8, 292, 192));
    form.newLine();
    // A negative height stands for the current line height: 200 - 8 - 20 = 172. The free area then
    // runs from the y the point had before this call, 36, down to one margin above the new line,
    // 172 - 8 = 164.
    form.startFromBottom(-1);
    EXPECT_EQ(form.getY(), 172);
    form.getFreeArea(free);
    EXPECT_EQ(free, FRect(8, 36, 292, 164));
    form.startFromBottom(30);
    EXPECT_EQ(form.getY(), 162);
    form.getFreeArea(free);
    // The second call again takes the y it leaves, now 172, as the top of the free area.
    EXPECT_EQ(free.top, 172);
}

TEST_F(FormLayouterTest, placesRowsRestsAndFullWidths) {
    struct RowCase {
        int16 alignment;
        int32 x;
        std::vector<FRect> expected;
        int32 xAfter;
    };
    // Right alignment fills the array from right to left, so the first rectangle is the rightmost.
    // Centring takes the whole row, 50 + 8 + 50 = 108, and starts at 150 - 54 = 96. Spreading
    // shares the unused width among three gaps, (300 - 100) / 3 = 66 after truncation, so the
    // second item starts at 116 + 66 = 182.
    const RowCase cases[] = {
        {UFormLayouter::kLeft, 8, {{8, 8, 58, 28}, {66, 8, 116, 28}}, 124},
        {UFormLayouter::kRight, 292, {{242, 8, 292, 28}, {184, 8, 234, 28}}, 176},
        {UFormLayouter::kCenter, 150, {{96, 8, 146, 28}, {154, 8, 204, 28}}, 150},
        {UFormLayouter::kSpread, 150, {{66, 8, 116, 28}, {182, 8, 232, 28}}, 150},
    };
    for (const RowCase& c : cases) {
        UFormLayouter form(*view);
        form.setAlignment(c.alignment);
        EXPECT_EQ(form.getX(), c.x);
        FRect rects[2];
        form.placeRow(50, rects, 2);
        EXPECT_EQ(std::vector<FRect>(rects, rects + 2), c.expected) << "alignment " << c.alignment;
        EXPECT_EQ(form.getX(), c.xAfter) << "alignment " << c.alignment;
    }

    UFormLayouter form(*view);
    FRect r;
    place(form, 50);
    ASSERT_TRUE(form.placeRest(r));
    EXPECT_EQ(r, FRect(66, 8, 292, 28));
    EXPECT_EQ(form.getX(), 292);
    // Changing the alignment puts x at that side's start but keeps y, so this pass works on the
    // same line again.
    form.setAlignment(UFormLayouter::kRight);
    place(form, 50);
    ASSERT_TRUE(form.placeRest(r));
    EXPECT_EQ(r, FRect(8, 8, 234, 28));
    EXPECT_EQ(form.getX(), 8);
    form.setAlignment(UFormLayouter::kCenter);
    r = FRect(1, 2, 3, 4);
    // A centred line has no remaining side to fill, so the call reports false and leaves the
    // caller's rectangle untouched.
    EXPECT_FALSE(form.placeRest(r));
    EXPECT_EQ(r, FRect(1, 2, 3, 4));

    form.setAlignment(UFormLayouter::kLeft);
    form.placeFullWidth(40, r);
    EXPECT_EQ(r, FRect(8, 8, 292, 48));
    EXPECT_EQ(form.getY(), 56);
    EXPECT_EQ(form.getX(), 8);
}

TEST_F(FormLayouterTest, addsItemsToTheView) {
    UFormLayouter form(*view);
    ULabel* label = form.addLabel(60, u"Name", UView::kAttachLeft);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), view);
    EXPECT_EQ(label->getFrameRect().rect.left, 8);
    EXPECT_EQ(label->getFrameRect().rect.top, 8);
    EXPECT_EQ(label->getAlignment(), ULabel::kLeft);
    EXPECT_EQ(label->getAttach(), uint32(UView::kAttachLeft));
    EXPECT_EQ(form.getX(), 76);

    UTextEdit* edit = form.addTextEdit(100, nullptr, u"text", u"edit", 0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getFrameRect().rect, FRect(76, 8, 176, 28));
    EXPECT_EQ(edit->getName(), String(u"edit"));
    String shown;
    edit->getValue()->toString(shown);
    EXPECT_EQ(shown, String(u"text"));
    // The text edit ends its line, while the label before it only moved x.
    EXPECT_EQ(form.getY(), 36);

    UView* line = form.addSeparatorLine();
    // The separator ignores the side margins and spans the whole area. It sits 4 below the point,
    // is 4 high, and leaves the point one margin further down: 44 + 8 = 52.
    EXPECT_EQ(line->getFrameRect().rect, FRect(0, 40, 300, 44));
    EXPECT_EQ(form.getY(), 52);

    UStringList* list = form.addFullWidthStringList(50);
    const FRect listed = list->getFrameRect().rect;
    EXPECT_EQ(FRect(listed.left, listed.top, listed.right, 0), FRect(8, 52, 292, 0));
    EXPECT_LE(listed.bottom, 102);
    EXPECT_GT(listed.bottom, 102 - list->getRowHeight()) << "the list shows whole rows of its 50 pixels";
    EXPECT_EQ(list->getStyle(), UMatrixView::StyleBits(UFormLayouter::kStringListStyle));
    UFrame* frame = form.addFrame(100, 30, UFrame::kGroupFrame, u"Group");
    // The frame's top follows from the 50 pixels asked for the list, 52 + 50 + 8 = 110, even
    // though the list itself may be shorter.
    EXPECT_EQ(frame->getFrameRect().rect, FRect(8, 110, 108, 140));
    EXPECT_EQ(form.getY(), 148);

    // The dialog's button row: from the bottom, right-aligned, right to left.
    form.startFromBottom(24);
    form.setAlignment(UFormLayouter::kRight);
    UView* ok = form.addButton(u"OK", UView::kAttachRight | UView::kAttachBottom, 1);
    UView* cancel = form.addButton(u"Cancel", 0, -1);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    // Buttons take width 80 and height 24 from the scheme. The first one added is the rightmost,
    // and the line height stays at the button's 24 afterwards.
    EXPECT_EQ(ok->getFrameRect().rect, FRect(212, 168, 292, 192));
    EXPECT_EQ(cancel->getFrameRect().rect, FRect(124, 168, 204, 192));
    EXPECT_EQ(static_cast<UControl*>(ok)->getTag(), 1);
    EXPECT_EQ(static_cast<UControl*>(cancel)->getTag(), -1);
    EXPECT_EQ(form.getLineHeight(), 24);
    EXPECT_EQ(form.addLabel(40, u"Right", 0)->getAlignment(), ULabel::kLeft)
        << "right-aligned labels are left-aligned text";

    // Centred labels are centred text.
    form.setAlignment(UFormLayouter::kCenter);
    EXPECT_EQ(form.addLabel(40, u"Mid", 0)->getAlignment(), 0);
    EXPECT_NE(form.addText(u"Measured", 0), nullptr);
    EXPECT_EQ(view->countSubViews(), 10);
}

TEST_F(FormLayouterTest, equalizeWidthsGivesEveryViewTheWidest) {
    CmArray views;
    const int32 widths[] = {40, 60, 50};
    int32 left = 0;
    for (int32 w : widths) {
        views.add(new UView(URect(FRect(left, 0, left + w, 20)), nullptr));
        left += 100;
    }
    // Each left edge stays, so the result is the right edge of the last view: 200 + 60 = 260, and
    // 200 + 75 = 275 with the minimum below.
    EXPECT_EQ(UFormLayouter::equalizeWidths(views, view, 0), 260);
    EXPECT_EQ(view->countSubViews(), 3);
    for (int32 i = 0; i < 3; i++) EXPECT_EQ(view->getSubViewAt(i)->getFrameRect().rect.getWidth(), 60);
    // A minimum above every width is the width; without a target the views stay where they are.
    EXPECT_EQ(UFormLayouter::equalizeWidths(views, nullptr, 75), 275);
    for (int32 i = 0; i < 3; i++) {
        EXPECT_EQ(view->getSubViewAt(i)->getFrameRect().rect.left, 100 * i);
        EXPECT_EQ(view->getSubViewAt(i)->getFrameRect().rect.getWidth(), 75);
    }
    CmArray none;
    // With no views the minimum width does not count and the result is 0.
    EXPECT_EQ(UFormLayouter::equalizeWidths(none, nullptr, 70), 0);
}
