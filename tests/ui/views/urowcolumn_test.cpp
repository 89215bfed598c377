/*
 * Checks how a row or column view places, sizes and hides its children, and when it lays them out
 * again. A table of cases runs through one parameterised test, which builds a view from the case,
 * puts it into the fixture's window and compares the resulting frames child by child. The later
 * tests drive single views through adding, removing and resizing, and follow how a new size
 * reaches parents and ancestors. Margins, gaps and cell size live in a layout record reached
 * through getLayout(), and they have to be set before the layout whose frames are compared.
 */
#include "sequencer/ui/views/urowcolumn.h"

#include "sequencer/base/objects/metaclass.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using RowColumnRects = std::vector<FRect>;
using RC = URowColumnLayout;

// In the table the frame only gives a size, as the cases start their children at 0, 0 and leave
// the placing to the layout. The attach bits matter to the fitting styles: in a row of 100 with a
// plain child of 20, a right-attached child of 30 is scaled to the remaining 80.
struct RowColumnChild {
    FRect frame;
    bool hidden = false;
    uint32 attach = 0;
};

// One layout: the view's frame and record, its children (added in order, the view off-window
// until all are in, then shown in the window so that the last layout sees shown children).
struct RowColumnCase {
    const char* name;
    // The stretch bits share out the free space, which is the view's extent less that of the shown
    // children. With kStretchMargin, 100 - 89 = 11 is halved to a leading margin of 5. With
    // kStretchViews, 50 free pixels over two children add 25 to a base of 10, so both end 35 wide
    // whatever their own widths were. With views and margins together, 30 free pixels make three
    // parts: 10 before, 10 into the child, 10 after.
    uint32 style;
    // A plain view gives this size up and fits its content, while the clip, wrap and fit cases lay
    // out inside it. Divisions round down: three equal parts of 110 - 2 * 5 = 100 are 33, 33 and
    // 34, the last child taking the odd pixel so that the row ends at the far margin.
    FRect frame;
    // A cellSize of -1 steps by each child's own extent, any other value by the cell. In
    // rowByCellSize the second child starts at 5 + 50 + 2 = 57 and the view ends at 57 + 40 + 5 =
    // 102, counting the last child's width and not its cell. Clipping does count the cell: at 20
    // per cell in a view of 50 the third child is hidden, though its own 10 pixels would end
    // exactly at 50.
    int32 marginX, marginY, gapX, gapY, cellSize;
    // In fitInParentAttachedShares the left-attached child keeps its 20, the two attached on both
    // sides split the other 80 into 40 each, and the unattached one is left out of the sum and
    // lands beyond the edge at 100.
    std::vector<RowColumnChild> children;
    // Wrapping runs against the style's own direction: a column view fills rows, a horizontal one
    // fills columns. A height of 24 with margins and gaps of 2 holds one child of 10 per column,
    // since two need 2 + 10 + 2 + 10 + 2 = 26, so the children step sideways by 12. Stretched
    // lines spread both ways: three children of 30 in 100 get gaps of 5, and two lines of 10 in 40
    // get 20 between them.
    RowColumnRects expected;
    // The view's client size after the layout; (0, 0) when not checked.
    int32 clientWidth = 0, clientHeight = 0;
    // Which children are visible afterwards; empty when not checked.
    std::vector<bool> visible = {};
    // The view goes into the window before its children (for the fits, which need a parent).
    bool inWindowFirst = false;
};

// The fixture base supplies the window that the view is put into, and the parameter supplies the
// case, so each row of the table runs as a test of its own.
class RowColumnLayoutTest : public ViewTreeTest, public ::testing::WithParamInterface<RowColumnCase> {
protected:
    // Returns the view while the window holds it, so the caller only looks at it and must not
    // release it.
    URowColumn* build(const RowColumnCase& c) {
        auto* view = new URowColumn(URect(c.frame), c.style);
        if (c.inWindowFirst) {
            EXPECT_TRUE(window->addSubView(view));
        }
        // Spacing comes before the first child, because adding a child already starts a layout
        // that reads these values.
        view->getLayout().setMargins(c.marginX, c.marginY, c.gapX, c.gapY);
        view->getLayout().setCellSize(c.cellSize);
        for (const RowColumnChild& child : c.children) {
            auto* sub = new UView(URect(child.frame), nullptr);
            // Attach bits and visibility are set while the child is still loose, so the layout
            // that its adding starts sees them. Cases that name no attach bits pass 0, which
            // replaces whatever the view had.
            sub->setAttach(child.attach);
            if (child.hidden) sub->hide();
            EXPECT_TRUE(view->addSubView(sub));
        }
        if (!c.inWindowFirst) {
            EXPECT_TRUE(window->addSubView(view));
        }
        return view;
    }
};

TEST_P(RowColumnLayoutTest, placesTheChildren) {
    const RowColumnCase& c = GetParam();
    URowColumn* view = build(c);
    RowColumnRects frames;
    std::vector<bool> visible;
    // Hidden children are counted too, so a case must list a frame for each child in the order of
    // adding, even for those that take no place.
    for (int32 i = 0; i < view->countSubViews(); i++) {
        frames.push_back(view->getSubViewAt(i)->getFrameRect().rect);
        visible.push_back(view->getSubViewAt(i)->isVisible());
    }
    EXPECT_EQ(frames, c.expected);
    // One nonzero value switches both checks on, so a case that gives a width has to give the
    // height as well.
    if (c.clientWidth || c.clientHeight) {
        EXPECT_EQ(view->getClientWidth(), c.clientWidth);
        EXPECT_EQ(view->getClientHeight(), c.clientHeight);
    }
    if (!c.visible.empty()) {
        EXPECT_EQ(visible, c.visible);
    }
}

// The entries are filled by position, so a new field in the struct belongs at its end, with a
// default. Example, rowByOwnWidths: the first child runs from the margin 5 to 35, the second
// starts a gap of 2 later at 37 and ends at 77, and the far margin makes the client width 82. The
// height is the tallest child between both margins, 3 + 12 + 3 = 18.
const RowColumnCase kRowColumnCases[] = {
    // Plain rows and columns; the view fits its content plus the far margins.
    {"rowByOwnWidths",
     RC::kHorizontal,
     {0, 0, 10, 10},
     5,
     3,
     2,
     2,
     -1,
     {{{0, 0, 30, 10}}, {{0, 0, 40, 12}}},
     {{5, 3, 35, 13}, {37, 3, 77, 15}},
     82,
     18},
    {"rowByCellSize",
     RC::kHorizontal,
     {0, 0, 10, 10},
     5,
     3,
     2,
     2,
     50,
     {{{0, 0, 30, 10}}, {{0, 0, 40, 12}}},
     {{5, 3, 35, 13}, {57, 3, 97, 15}},
     102,
     18},
    {"columnByOwnHeights",
     0,
     {0, 0, 10, 10},
     4,
     6,
     1,
     3,
     -1,
     {{{0, 0, 20, 10}}, {{0, 0, 30, 5}}},
     {{4, 6, 24, 16}, {4, 19, 34, 24}},
     38,
     30},
    // Hidden and empty children take no place, but "equalsize" sizes them too.
    {"rowSkipsHiddenAndEmpty",
     RC::kHorizontal | RC::kEqualSize,
     {0, 0, 10, 10},
     0,
     0,
     2,
     0,
     -1,
     {{{0, 0, 10, 10}}, {{0, 0, 10, 5}, true}, {{0, 0, 0, 8}}, {{0, 0, 10, 20}}},
     {{0, 0, 10, 20}, {0, 0, 10, 20}, {0, 0, 0, 20}, {12, 0, 22, 20}},
     22,
     20},
    {"columnEqualSize",
     RC::kEqualSize,
     {0, 0, 10, 10},
     0,
     0,
     0,
     0,
     -1,
     {{{0, 0, 10, 10}}, {{0, 0, 30, 10}}},
     {{0, 0, 30, 10}, {0, 10, 30, 20}},
     30,
     20},
    // "clip": the view keeps its size and hides what does not fit, but not the first child
    // unless "clipfirst".
    {"clipKeepsTheFirst",
     RC::kHorizontal | RC::kClip,
     {0, 0, 50, 20},
     0,
     0,
     0,
     0,
     -1,
     {{{0, 0, 60, 20}}, {{0, 0, 20, 20}}},
     {{0, 0, 60, 20}, {60, 0, 80, 20}},
     50,
     20,
     {true, false}},
    {"clipFirstHidesTheFirst",
     RC::kHorizontal | RC::kClip | RC::kClipFirst,
     {0, 0, 50, 20},
     0,
     0,
     0,
     0,
     -1,
     {{{0, 0, 60, 20}}, {{0, 0, 20, 20}}},
     {{0, 0, 60, 20}, {60, 0, 80, 20}},
     50,
     20,
     {false, false}},
    {"clipByCellSize",
     RC::kHorizontal | RC::kClip,
     {0, 0, 50, 20},
     0,
     0,
     0,
     0,
     20,
     {{{0, 0, 10, 20}}, {{0, 0, 10, 20}}, {{0, 0, 10, 20}}},
     {{0, 0, 10, 20}, {20, 0, 30, 20}, {40, 0, 50, 20}},
     50,
     20,
     {true, true, false}},
    {"clipShowsAHiddenChildThatFits",
     RC::kClip,
     {0, 0, 20, 50},
     0,
     0,
     0,
     0,
     -1,
     {{{0, 0, 20, 20}}, {{0, 0, 20, 20}, true}},
     {{0, 0, 20, 20}, {0, 20, 20, 40}},
     20,
     50,
     {true, true}},
    // Stretching the free space of the shown children.
    {"stretchMarginHalvesTheFreeSpace",
     RC::kHorizontal | RC::kClip | RC::kStretchMargin,
     {0, 0, 100, 20},
     0,
     0,
     0,
     0,
     -1,
     {{{0, 0, 44, 20}}, {{0, 0, 45, 20}}},
     {{5, 0, 49, 20}, {49, 0, 94, 20}}},
    {"stretchSpacingGivesOnePixel",
     RC::kHorizontal | RC::kClip | RC::kStretchSpacing,
     {0, 0, 61, 20},
     0,
     0,
     0,
     0,
     -1,
     {{{0, 0, 30, 20}}, {{0, 0, 30, 20}}},
     {{0, 0, 30, 20}, {31, 0, 61, 20}}},
    {"stretchViewsGrowsFromTen",
     RC::kHorizontal | RC::kClip | RC::kStretchViews,
     {0, 0, 100, 10},
     0,
     0,
     0,
     0,
     -1,
     {{{0, 0, 20, 10}}, {{0, 0, 30, 10}}},
     {{0, 0, 35, 10}, {35, 0, 70, 10}}},
    {"stretchViewsShrinks",
     RC::kClip | RC::kStretchViews,
     {0, 0, 10, 20},
     0,
     0,
     0,
     0,
     -1,
     {{{0, 0, 10, 25}}},
     {{0, 0, 10, 5}}},
    {"stretchAcrossIntoViewsAndMargins",
     RC::kHorizontal | RC::kClip | RC::kStretchViews | RC::kStretchMargin,
     {0, 0, 40, 40},
     0,
     0,
     0,
     0,
     -1,
     {{{0, 0, 10, 10}}},
     {{10, 10, 30, 30}}},
    // Equal parts of the main axis.
    {"equalSizeAttachedRow",
     RC::kHorizontal | RC::kEqualSizeAttached,
     {0, 0, 110, 30},
     5,
     4,
     0,
     0,
     -1,
     {{{0, 0, 1, 1}}, {{0, 0, 1, 1}}, {{0, 0, 1, 1}}},
     {{5, 4, 38, 26}, {38, 4, 71, 26}, {71, 4, 105, 26}},
     110,
     30},
    // Far-attached children are scaled so that the row fills the view.
    {"fitInParentScalesTheRightAttached",
     RC::kHorizontal | RC::kFitInParent,
     {0, 0, 100, 20},
     0,
     0,
     0,
     0,
     -1,
     {{{0, 0, 20, 20}}, {{0, 0, 30, 20}, false, UView::kAttachRight}},
     {{0, 0, 20, 20}, {20, 0, 100, 20}},
     100,
     20,
     {},
     true},
    // Under "clip" hidden children take their place in the fit too.
    {"fitInParentCountsHiddenChildrenUnderClip",
     RC::kHorizontal | RC::kFitInParent | RC::kClip,
     {0, 0, 100, 20},
     0,
     0,
     0,
     0,
     -1,
     {{{0, 0, 20, 20}}, {{0, 0, 30, 20}, true}, {{0, 0, 25, 20}, false, UView::kAttachRight}},
     {{0, 0, 20, 20}, {20, 0, 50, 20}, {50, 0, 100, 20}},
     100,
     20,
     {},
     true},
    {"fitInParentAttachedShares",
     RC::kHorizontal | RC::kFitInParentAttached,
     {0, 0, 100, 30},
     0,
     5,
     0,
     0,
     -1,
     {{{0, 0, 20, 8}, false, UView::kAttachLeft},
      {{0, 0, 1, 1}, false, UView::kAttachLeft | UView::kAttachRight},
      {{0, 0, 1, 1}, false, UView::kAttachLeft | UView::kAttachRight},
      {{0, 0, 7, 7}}},
     {{0, 5, 20, 25}, {20, 5, 60, 25}, {60, 5, 100, 25}, {100, 5, 107, 25}},
     100,
     30,
     {},
     true},
    // Lines that wrap.
    {"wrapColumnViewFillsRows",
     RC::kWordWrap,
     {0, 0, 100, 50},
     0,
     0,
     0,
     0,
     -1,
     {{{0, 0, 30, 10}}, {{0, 0, 30, 10}}, {{0, 0, 30, 10}}, {{0, 0, 30, 10}}, {{0, 0, 30, 10}}},
     {{0, 0, 30, 10}, {30, 0, 60, 10}, {60, 0, 90, 10}, {0, 10, 30, 20}, {30, 10, 60, 20}}},
    {"wrapRowViewFillsColumns",
     RC::kHorizontal | RC::kWordWrap,
     {0, 0, 50, 24},
     2,
     2,
     2,
     2,
     -1,
     {{{0, 0, 10, 10}}, {{0, 0, 10, 10}}, {{0, 0, 10, 10}}},
     {{2, 2, 12, 12}, {14, 2, 24, 12}, {26, 2, 36, 12}}},
    {"wrapKeepsAspectFourFourTwo",
     RC::kWordWrap | RC::kWrapKeepsAspect,
     {0, 0, 100, 40},
     0,
     0,
     0,
     0,
     -1,
     std::vector<RowColumnChild>(10, RowColumnChild{{0, 0, 20, 10}}),
     {{0, 0, 20, 10},
      {20, 0, 40, 10},
      {40, 0, 60, 10},
      {60, 0, 80, 10},
      {0, 10, 20, 20},
      {20, 10, 40, 20},
      {40, 10, 60, 20},
      {60, 10, 80, 20},
      {0, 20, 20, 30},
      {20, 20, 40, 30}}},
    // Four per line would fit, but three need no more lines: rows of 3 and 3, not 4 and 2.
    {"wrapKeepsAspectTakesTheFewestPerLine",
     RC::kWordWrap | RC::kWrapKeepsAspect,
     {0, 0, 100, 20},
     0,
     0,
     0,
     0,
     -1,
     std::vector<RowColumnChild>(6, RowColumnChild{{0, 0, 20, 10}}),
     {{0, 0, 20, 10}, {20, 0, 40, 10}, {40, 0, 60, 10}, {0, 10, 20, 20}, {20, 10, 40, 20}, {40, 10, 60, 20}}},
    {"wrapStretchesAlongAndAcrossTheLines",
     RC::kWordWrap | RC::kStretchSpacing,
     {0, 0, 100, 40},
     0,
     0,
     0,
     0,
     -1,
     std::vector<RowColumnChild>(4, RowColumnChild{{0, 0, 30, 10}}),
     {{0, 0, 30, 10}, {35, 0, 65, 10}, {70, 0, 100, 10}, {0, 30, 30, 40}}},
    // A fixed count per line with stretching: the lines' extent comes from the first child's cell.
    {"wrapKeepsAspectStretched",
     RC::kWordWrap | RC::kWrapKeepsAspect | RC::kStretchSpacing,
     {0, 0, 100, 40},
     0,
     0,
     0,
     0,
     -1,
     std::vector<RowColumnChild>(10, RowColumnChild{{0, 0, 20, 10}}),
     {{0, 0, 20, 10},
      {26, 0, 46, 10},
      {52, 0, 72, 10},
      {78, 0, 98, 10},
      {0, 15, 20, 25},
      {26, 15, 46, 25},
      {52, 15, 72, 25},
      {78, 15, 98, 25},
      {0, 30, 20, 40},
      {26, 30, 46, 40}}},
};

// The case's name becomes part of the test's name, so names must be unique in the table and hold
// only letters, digits and underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(Cases, RowColumnLayoutTest, ::testing::ValuesIn(kRowColumnCases),
                         [](const ::testing::TestParamInfo<RowColumnCase>& info) { return info.param.name; });

class RowColumnTest : public ViewTreeTest {};

// The caller owns the new view until a successful addSubView hands it to a parent.
UView* rowColumnCell(const FRect& frame) {
    return new UView(URect(frame), nullptr);
}

} // namespace

TEST(URowColumn, answersItsTypeChainButIsNotMadeByName) {
    URowColumn view(URect(FRect(0, 0, 10, 10)), RC::kHorizontal);
    // isA asks for the exact class, while isTypeOf also walks up the base classes unless its
    // second argument is false.
    EXPECT_TRUE(view.isA("URowColumn"));
    EXPECT_FALSE(view.isA("UView"));
    EXPECT_TRUE(view.isTypeOf("UView"));
    EXPECT_TRUE(view.isTypeOf("FObject"));
    EXPECT_FALSE(view.isTypeOf("UView", false));
    // The factory answers null for this name, so code that wants such a view has to construct it
    // directly.
    EXPECT_EQ(ClassFactory::instance()->createInstance("URowColumn"), nullptr);

    RC record(RC::kClip);
    EXPECT_EQ(record.getCellSize(), -1);
    // The two-value form sets the gaps along with the margins: 3 goes to both x values and 4 to
    // both y values. A caller that wants them apart needs the four-value setMargins.
    record.setMargin(3, 4);
    EXPECT_EQ(record.getMarginX(), 3);
    EXPECT_EQ(record.getGapX(), 3);
    EXPECT_EQ(record.getMarginY(), 4);
    EXPECT_EQ(record.getGapY(), 4);
}

TEST(URowColumn, readsTheSkinStyleWords) {
    const std::pair<const char*, uint32> words[] = {
        {"horizontal", RC::kHorizontal},
        {"vertical", RC::kVertical},
        {"sizewindow", RC::kSizeWindow},
        {"wordwrap", RC::kWordWrap},
        {"clip", RC::kClip},
        {"clipfirst", RC::kClipFirst},
        {"equalsize", RC::kEqualSize},
        {"equalsizeattached", RC::kEqualSizeAttached},
        {"table", RC::kTable},
        {"wrapkeepsaspect", RC::kWrapKeepsAspect},
        {"stretchmargin", RC::kStretchMargin},
        {"stretchspacing", RC::kStretchSpacing},
        {"stretchviews", RC::kStretchViews},
        {"fitinparent", RC::kFitInParent},
        {"fitinparentattached", RC::kFitInParentAttached},
        {"resizeParents", RC::kResizeParents},
        {"Horizontal", 0},
        {"resizeparents", 0},
        {"nonsense", 0},
    };
    // Words are matched with their case, so "resizeParents" counts and "resizeparents" does not.
    // An unknown word gives 0 and therefore adds no bit when the results are combined.
    for (const auto& [word, bit] : words) EXPECT_EQ(RC::styleOfWord(word), bit) << word;
    EXPECT_EQ(RC::styleOfWord(nullptr), 0u);
}

TEST(URowColumn, laysOutOutsideAWindowToo) {
    URowColumn view(URect(FRect(0, 0, 10, 10)), RC::kHorizontal);
    view.setMargins(5, 0, 2, 0);
    view.addSubView(rowColumnCell(FRect(0, 0, 30, 10)));
    view.addSubView(rowColumnCell(FRect(0, 0, 40, 10)));
    // With no window around it the view still lays out on every add: 5 + 30 + 2 = 37 for the
    // second cell, and 77 plus the far margin 5 gives the width checked next.
    EXPECT_EQ(view.getSubViewAt(1)->getFrameRect().rect, FRect(37, 0, 77, 10));
    EXPECT_EQ(view.getClientWidth(), 82);
    view.removeAllSubViews();
}

TEST_F(RowColumnTest, keepsTheArrangementWhenChildrenComeGoAndResize) {
    auto* row = new URowColumn(URect(FRect(0, 0, 10, 10)), RC::kHorizontal);
    ASSERT_TRUE(window->addSubView(row));
    UView* a = rowColumnCell(FRect(0, 0, 10, 10));
    UView* b = rowColumnCell(FRect(0, 0, 20, 10));
    UView* c = rowColumnCell(FRect(0, 0, 30, 10));
    EXPECT_TRUE(row->addSubView(a));
    EXPECT_TRUE(row->addSubView(c));
    // The second argument names the sibling to go in front of, so b takes index 1 and pushes c
    // from 10 to 10 + 20 = 30.
    EXPECT_TRUE(row->addSubView(b, c));
    EXPECT_EQ(row->indexOfSubView(b), 1);
    EXPECT_EQ(c->getFrameRect().rect, FRect(30, 0, 60, 10));

    // A child that resizes through its parent moves its later siblings.
    row->setSubViewSize(a, URect(FRect(0, 0, 15, 12)), true);
    EXPECT_EQ(b->getFrameRect().rect, FRect(15, 0, 35, 10));
    // The row follows its content in both directions: 15 + 20 + 30 = 65 wide, and 12 high from the
    // child that has just grown.
    EXPECT_EQ(row->getClientWidth(), 65);
    EXPECT_EQ(row->getClientHeight(), 12);

    EXPECT_TRUE(row->removeSubView(b));
    EXPECT_EQ(c->getFrameRect().rect, FRect(15, 0, 45, 10));
    // Removing a child hands its reference back to the caller, so without this release b would
    // leak.
    b->release();

    // Setting the margins on the view itself lays out at once, with no child added or resized: c
    // starts at 1 + 15 + 3 = 19.
    row->setMargins(1, 2, 3, 4);
    EXPECT_EQ(c->getFrameRect().rect, FRect(19, 2, 49, 12));
}

TEST_F(RowColumnTest, refusedAddsAnswerFalse) {
    // The caller keeps its reference when the view base refuses: a view already in a tree or the
    // row itself.
    auto* row = new URowColumn(URect(FRect(0, 0, 10, 10)), RC::kHorizontal);
    ASSERT_TRUE(window->addSubView(row));
    UView* a = rowColumnCell(FRect(0, 0, 10, 10));
    ASSERT_TRUE(row->addSubView(a));
    EXPECT_FALSE(row->addSubView(a));
    EXPECT_FALSE(row->insertSubView(0, a));
    EXPECT_FALSE(row->addSubView(row, nullptr));
    // The window is the row's parent and not its child, so there is nothing to remove.
    EXPECT_FALSE(row->removeSubView(window));
}

TEST_F(RowColumnTest, aChildSizingItselfInAnAttachedFitIsNotLaidOutAgain) {
    auto* row = new URowColumn(URect(FRect(0, 0, 100, 30)), RC::kHorizontal | RC::kFitInParentAttached);
    ASSERT_TRUE(window->addSubView(row));
    UView* shared = rowColumnCell(FRect(0, 0, 1, 1));
    shared->setAttach(UView::kAttachLeft | UView::kAttachRight);
    UView* own = rowColumnCell(FRect(0, 0, 20, 8));
    own->setAttach(UView::kAttachLeft);
    row->addSubView(shared);
    row->addSubView(own);
    // A child attached only on the left keeps its width of 20, and the one attached on both sides
    // gets the remaining 80. The margins are 0, so both take the full height of 30.
    ASSERT_EQ(own->getFrameRect().rect, FRect(80, 0, 100, 30));

    // Sizing itself (its sizing flag set), the child keeps the frame it asked for.
    own->suspendLayout(true, false);
    row->setSubViewSize(own, URect(FRect(80, 0, 110, 30)), true);
    own->suspendLayout(false, false);
    EXPECT_EQ(own->getFrameRect().rect, FRect(80, 0, 110, 30));
    EXPECT_EQ(shared->getFrameRect().rect, FRect(0, 0, 80, 30));

    // Any other resize through the row lays it out again: the shared child gives way.
    row->setSubViewSize(own, URect(FRect(80, 0, 110, 30)), true);
    // The row is still 100 wide, so the child's new width of 30 leaves 70 for the shared one, and
    // the child itself moves back to start there.
    EXPECT_EQ(shared->getFrameRect().rect, FRect(0, 0, 70, 30));
    EXPECT_EQ(own->getFrameRect().rect, FRect(70, 0, 100, 30));
}

TEST_F(RowColumnTest, resizedDoesNothingWhileTheViewSizesItself) {
    auto* column = new URowColumn(URect(FRect(0, 0, 100, 50)), RC::kWordWrap);
    ASSERT_TRUE(window->addSubView(column));
    for (int32 i = 0; i < 4; i++) column->addSubView(rowColumnCell(FRect(0, 0, 30, 10)));
    EXPECT_EQ(column->getSubViewAt(3)->getFrameRect().rect, FRect(0, 10, 30, 20));

    column->suspendLayout(true, false);
    // At 130 all four cells of 30 would fit into one line. The fourth staying in the second line
    // shows that no layout ran while the flag was set.
    column->setSize(URect(FRect(0, 0, 130, 50)), true);
    EXPECT_EQ(column->getSubViewAt(3)->getFrameRect().rect, FRect(0, 10, 30, 20));
    column->suspendLayout(false, false);

    // Wrapped views lay out again on every resize.
    column->setSize(URect(FRect(0, 0, 125, 50)), true);
    EXPECT_EQ(column->getSubViewAt(3)->getFrameRect().rect, FRect(90, 0, 120, 10));
    column->setSize(URect(FRect(0, 0, 65, 50)), true);
    EXPECT_EQ(column->getSubViewAt(2)->getFrameRect().rect, FRect(0, 10, 30, 20));
}

TEST_F(RowColumnTest, clipHidesAndShowsAsTheViewResizes) {
    auto* row = new URowColumn(URect(FRect(0, 0, 50, 20)), RC::kHorizontal | RC::kClip);
    ASSERT_TRUE(window->addSubView(row));
    for (int32 i = 0; i < 3; i++) row->addSubView(rowColumnCell(FRect(0, 0, 20, 20)));
    EXPECT_FALSE(row->getSubViewAt(2)->isVisible());
    // Three cells of 20 end exactly at 60, and a child that ends on the view's edge still counts
    // as fitting.
    row->setSize(URect(FRect(0, 0, 60, 20)), true);
    EXPECT_TRUE(row->getSubViewAt(2)->isShowing());
    row->setSize(URect(FRect(0, 0, 30, 20)), true);
    EXPECT_TRUE(row->getSubViewAt(0)->isVisible());
    EXPECT_FALSE(row->getSubViewAt(1)->isVisible());
    EXPECT_FALSE(row->getSubViewAt(2)->isVisible());
}

TEST_F(RowColumnTest, tableAlignsTheCellsOfItsRows) {
    // A column of two rows with 2 and 3 cells: every cell i gets the widest cell i of all rows;
    // the third cell only has its own row.
    auto* table = new URowColumn(URect(FRect(0, 0, 10, 10)), RC::kTable);
    auto* first = new URowColumn(URect(FRect(0, 0, 10, 10)), RC::kHorizontal);
    first->addSubView(rowColumnCell(FRect(0, 0, 10, 10)));
    first->addSubView(rowColumnCell(FRect(0, 0, 50, 10)));
    auto* second = new URowColumn(URect(FRect(0, 0, 10, 10)), RC::kHorizontal);
    second->addSubView(rowColumnCell(FRect(0, 0, 30, 10)));
    second->addSubView(rowColumnCell(FRect(0, 0, 20, 10)));
    second->addSubView(rowColumnCell(FRect(0, 0, 40, 10)));
    table->addSubView(first);
    table->addSubView(second);
    ASSERT_TRUE(window->addSubView(table));
    const std::vector<int32> widths = {
        first->getSubViewAt(0)->getClientWidth(), first->getSubViewAt(1)->getClientWidth(),
        second->getSubViewAt(0)->getClientWidth(), second->getSubViewAt(1)->getClientWidth(),
        second->getSubViewAt(2)->getClientWidth()};
    // The first column takes max(10, 30) = 30, the second max(50, 20) = 50, and the third keeps
    // its 40 because only one row has it.
    EXPECT_EQ(widths, (std::vector<int32>{30, 50, 30, 50, 40}));
    EXPECT_EQ(second->getFrameRect().rect.top, 10);
}

TEST_F(RowColumnTest, sizeWindowFitsTheAncestorsUpToABoundary) {
    auto* boundary = add("boundary", FRect(0, 0, 150, 150));
    // The walk up through the ancestors stops at a view of fixed size, so the fitting under test
    // stays inside this one.
    boundary->setFixedSize(true);
    auto* outer = new UView(URect(FRect(0, 0, 100, 100)), nullptr);
    ASSERT_TRUE(boundary->addSubView(outer));
    auto* row = new URowColumn(URect(FRect(10, 10, 20, 20)), RC::kHorizontal | RC::kSizeWindow);
    ASSERT_TRUE(outer->addSubView(row));
    row->setMargins(2, 2, 0, 0);
    row->addSubView(rowColumnCell(FRect(0, 0, 30, 5)));
    // The row keeps its origin and grows from there: 10 + 2 + 30 + 2 = 44 to the right and 10 + 2
    // + 5 + 2 = 19 down.
    EXPECT_EQ(row->getFrameRect().rect, FRect(10, 10, 44, 19));
    // The plain view base fits the row; the boundary keeps its size.
    EXPECT_EQ(outer->getFrameRect().rect, FRect(0, 0, 44, 19));
    EXPECT_EQ(boundary->getFrameRect().rect, FRect(0, 0, 150, 150));
}

namespace {

// An ancestor whose fitting starts the row's layout again while the row walks up.
class RelayoutingAncestor : public UView {
public:
    RelayoutingAncestor() : UView(URect(FRect(0, 0, 100, 100)), nullptr) {}
    // Stands in for the base fitting and does not call it. The cast relies on the row being the
    // only kind of view ever put first into this ancestor.
    void sizeToContent(int32, int32) override {
        auto* row = static_cast<URowColumn*>(getFirstSubView());
        UView* moved = row ? row->getFirstSubView() : nullptr;
        // The walk can come by before the row has its cell, and then there is nothing to move.
        if (!moved) return;
        busySeen = row->getLayout().isBusy();
        // The cell goes where no layout of this row would put it. A nested layout that really ran
        // would bring it back to 0, 0, so the frame compared below tells whether layout() returned
        // early.
        moved->setSize(URect(FRect(70, 70, 80, 80)), false);
        row->getLayout().layout(*row);
        stayed = moved->getFrameRect().rect == FRect(70, 70, 80, 80);
    }
    // Both flags start false, so the test also fails when the walk never reaches this ancestor.
    bool busySeen = false;
    bool stayed = false;
};

} // namespace

TEST_F(RowColumnTest, aLayoutStartedDuringTheSizeWindowWalkReturnsAtOnce) {
    auto* boundary = add("boundary", FRect(0, 0, 150, 150));
    boundary->setFixedSize(true);
    auto* ancestor = new RelayoutingAncestor;
    ASSERT_TRUE(boundary->addSubView(ancestor));
    auto* row = new URowColumn(URect(FRect(0, 0, 10, 10)), RC::kHorizontal | RC::kSizeWindow);
    ASSERT_TRUE(ancestor->addSubView(row));
    row->addSubView(rowColumnCell(FRect(0, 0, 10, 10)));
    EXPECT_TRUE(ancestor->busySeen);
    EXPECT_TRUE(ancestor->stayed);
    // The busy mark must be gone once the walk is over, or later layouts would return at once as
    // well.
    EXPECT_FALSE(row->getLayout().isBusy());
}

TEST_F(RowColumnTest, resizeParentsFitsTheParentBeforeTheViewSizesItself) {
    // The parent fits the child's frame as it stands before the child's own fitting.
    auto* parent = new URowColumn(URect(FRect(0, 0, 100, 100)), RC::kHorizontal | RC::kClip);
    ASSERT_TRUE(window->addSubView(parent));
    auto* child = new URowColumn(URect(FRect(0, 0, 10, 10)), RC::kResizeParents);
    child->addSubView(rowColumnCell(FRect(0, 0, 40, 25)));
    ASSERT_TRUE(parent->addSubView(child));
    child->addSubView(rowColumnCell(FRect(0, 0, 40, 25)));
    EXPECT_EQ(child->getFrameRect().rect, FRect(0, 0, 40, 50));
    // The second cell doubles the child's height to 50, but the parent was fitted before that and
    // keeps the height of one cell, 25.
    EXPECT_EQ(parent->getClientWidth(), 40);
    EXPECT_EQ(parent->getClientHeight(), 25);
}

TEST_F(RowColumnTest, wrappedViewsSizeToTheirContent) {
    auto* row = new URowColumn(URect(FRect(5, 5, 100, 24)), RC::kHorizontal | RC::kWordWrap);
    row->getLayout().setMargins(2, 2, 2, 2);
    for (int32 i = 0; i < 3; i++) row->addSubView(rowColumnCell(FRect(0, 0, 10, 10)));
    ASSERT_TRUE(window->addSubView(row));
    row->sizeToContent(50, 50);
    // Each column holds one cell, so the last one ends at 2 + 10 + 2 + 10 + 2 + 10 = 36, and the
    // far margin 2 comes on top. The height stays as it was, and the two 50s passed in do not show
    // in the result.
    EXPECT_EQ(row->getFrameRect().rect, FRect(5, 5, 5 + 2 + 36, 24));
}

TEST_F(RowColumnTest, plainViewsSizeToTheirContentWithTheFarMargins) {
    auto* row = new URowColumn(URect(FRect(0, 0, 100, 100)), RC::kHorizontal | RC::kClip);
    row->getLayout().setMargins(5, 5, 0, 0);
    row->addSubView(rowColumnCell(FRect(0, 0, 30, 10)));
    ASSERT_TRUE(window->addSubView(row));
    EXPECT_EQ(row->getFirstSubView()->getFrameRect().rect, FRect(5, 5, 35, 15));
    row->sizeToContent(1, 2);
    // Here the arguments are added to the far margins: 35 + 5 + 1 = 41 and 15 + 5 + 2 = 22. Until
    // this call the clip style had kept the view at 100 by 100.
    EXPECT_EQ(row->getFrameRect().rect, FRect(0, 0, 41, 22));
}

TEST_F(RowColumnTest, aSelfSizingChildOfAnEqualSizeRowTakesTheRowsHeightAndTheLayoutEnds) {
    // The row gives the column the row's height and clears its sizing flag while the column is
    // still applying its own size; the column's new layout must not size it back, or the two
    // would resize each other without end.
    auto* row = new URowColumn(URect(FRect(0, 0, 10, 10)), RC::kHorizontal | RC::kEqualSize);
    ASSERT_TRUE(window->addSubView(row));
    row->addSubView(rowColumnCell(FRect(0, 0, 10, 50)));
    auto* column = new URowColumn(URect(FRect(0, 0, 10, 10)), RC::kStretchViews);
    column->addSubView(rowColumnCell(FRect(0, 0, 20, 10)));
    ASSERT_TRUE(row->addSubView(column));
    // The column starts after the 10-pixel cell, is as wide as its own cell of 20 and takes its
    // height from the taller sibling.
    EXPECT_EQ(column->getFrameRect().rect, FRect(10, 0, 30, 50));
    EXPECT_FALSE(column->getLayout().isSizingSelf());
    EXPECT_EQ(row->getClientHeight(), 50);
}
