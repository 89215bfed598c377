// The column header: which column the pointer resizes or presses, sort clicks and their change
// bits, resize and move drags with their limits, the context menu and its choices, following the
// cell grid's width, drawing a single column across the header, and the arrangement stored when
// the header goes.
#include "sequencer/ui/controls/lists/ucolumnview.h"

#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/umatrixview.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Drives a column header through its mouse and message handlers and checks what becomes of the
// column list behind it. The fixture's drag first moves the pointer, which picks the edge or the
// column, and then presses, while a flush hook feeds the path to the header's drag loop and ends
// it. Some tests give the header a list of their own and put the fixture's list back before
// releasing it. Menu choices go in as messages, and drawing is read back from a recording device.
constexpr int32 kEveryOption = UColumnList::kMoveColumns | UColumnList::kSizeColumns |
                               UColumnList::kTranslateTitles | UColumnList::kSortColumns |
                               UColumnList::kHideColumns;

// Gives the column ids in their current order, so swapping the first two columns turns {0, 1, 2}
// into {1, 0, 2}.
std::vector<int32> headerOrder(const UColumnList& list) {
    std::vector<int32> ids;
    for (int32 i = 0; i < list.getColumnCount(); ++i) ids.push_back(list.getColumn(i)->getNumber());
    return ids;
}

// Notes the list's change bits each time a change is heard.
class HeaderChangeNoter : public FObject {
public:
    explicit HeaderChangeNoter(UColumnList& list) : list(list) { list.addDependent(this); }
    // Needs the list to be alive still. The noter is a local of its test, so it is gone before
    // TearDown releases the list.
    ~HeaderChangeNoter() override { list.removeDependent(this); }
    // Reads the flags during the notification, because the change bits are cleared afterwards. The
    // mask keeps bits 6 to 9 and so leaves out the options and the descending flag.
    void update(FUnknown*, int32) override { heard.push_back(list.getFlags() & 0x3C0); }

    UColumnList& list;
    std::vector<int32> heard;
};

// A header of 200 x 20 at the window's top-left over columns 40, 50 and 60 wide (ids 0, 1, 2;
// minimum widths 40, 10 and 10).
class ColumnViewTest : public ViewTreeTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        list = new UColumnList(kEveryOption);
        list->addColumn(40, u"Name");
        list->addColumn(50, u"Size", 10);
        list->addColumn(60, u"Date", 10);
        header = new UColumnView(URect(FRect(0, 0, 200, 20)), list, nullptr);
        // The right edges are at x 40, 90 and 150, and the last 50 pixels of the header are empty.
        // The press positions in the tests rest on these numbers.
        ASSERT_TRUE(window->addSubView(header));
    }
    void TearDown() override {
        // The header goes before the list is released, since it stores the list's arrangement when
        // it goes.
        window->removeAllSubViews();
        header = nullptr;
        list->release();
        ViewTreeTest::TearDown();
    }

    // The events carry screen positions while the header's handlers take its own coordinates, so a
    // pointer position has to be converted for the events.
    UPoint screenOf(int32 x, int32 y = 10) const {
        UPoint p(x, y);
        header->clientToScreen(p);
        return p;
    }

    // A press at x; the pointer walks the path (header x), a step per event flush, and the button
    // comes up after the last.
    void drag(int32 x, std::vector<int32> path, bool escapeAtEnd = false) {
        // The hover decides which edge or column the press will act on, so it has to come before
        // onMouseDown.
        header->onMouseMove(UPoint(x, 10));
        // The button has to be down before the press, or the drag loop would see it released and
        // end at once.
        events.buttons = 1;
        events.mouse = screenOf(x);
        ui.setMouseEvent(screenOf(x), 1);
        size_t next = 0;
        // The path is copied, while next is captured by reference and so keeps its count between
        // flushes. With escapeAtEnd the button stays down after the last step and Escape has to
        // end the drag.
        events.onFlush = [&, path] {
            if (next < path.size()) {
                events.mouse = screenOf(path[next++]);
            } else if (escapeAtEnd) {
                events.escape = true;
            } else {
                events.buttons = 0;
            }
        };
        header->onMouseDown(UPoint(x, 10));
        // The hook refers to a local of this call, so it is cleared before that goes. The button
        // and Escape are reset for the next drag.
        events.onFlush = nullptr;
        events.buttons = 0;
        events.escape = false;
    }
    // With an empty path the button comes up at the first flush, before the pointer has moved.
    void click(int32 x) { drag(x, {}); }

    ScopedDefaultScheme scheme;
    UController ui;
    FakeEventHandler events;
    UColumnList* list = nullptr;
    UColumnView* header = nullptr;
};

// Within 3 pixels of a right edge the edge wins; inside a column it is the pressed column; a
// fixed-width column has no edge, and without the "size" option no column has one.
TEST_F(ColumnViewTest, thePointerFindsAResizeEdgeOrAColumn) {
    struct Case {
        const char* what;
        int32 listFlags;
        bool firstFixed;
        int32 x;
        int32 resizeId; // -1: none
        int32 activeId;
    };
    // With the first edge at 40, x 37 to 43 belongs to it and 44 is already the second column.
    // Where that edge cannot be dragged, x 40 gives no column either, while 45 does. With neither
    // moving nor sorting allowed, a press inside a column could do nothing, so no column becomes
    // active.
    const Case cases[] = {
        {"inside the first", kEveryOption, false, 20, -1, 0},
        {"3 left of its edge", kEveryOption, false, 37, 0, -1},
        {"on its edge", kEveryOption, false, 40, 0, -1},
        {"3 right of its edge", kEveryOption, false, 43, 0, -1},
        {"4 right of its edge", kEveryOption, false, 44, -1, 1},
        {"the last edge", kEveryOption, false, 150, 2, -1},
        {"past the columns", kEveryOption, false, 180, -1, -1},
        {"a fixed width has no edge", kEveryOption, true, 40, -1, -1},
        {"a fixed width, inside the next", kEveryOption, true, 45, -1, 1},
        {"no size option", UColumnList::kMoveColumns | UColumnList::kSortColumns, false, 40, -1, -1},
        {"neither move nor sort", UColumnList::kSizeColumns, false, 20, -1, -1},
    };
    for (const Case& c : cases) {
        // The flags are set before the pointer moves, because the move is when the header works
        // out the edge and the column.
        list->setFlags(c.listFlags);
        list->findColumn(0)->setFlag(UColumn::kFixedWidth, c.firstFixed);
        header->onMouseMove(UPoint(c.x, 10));
        EXPECT_EQ(header->getResizeColumn(), c.resizeId < 0 ? nullptr : list->findColumn(c.resizeId))
            << c.what;
        EXPECT_EQ(header->getActiveColumn(), c.activeId < 0 ? nullptr : list->findColumn(c.activeId))
            << c.what;
        header->onMouseExit(UPoint(c.x, 10));
        EXPECT_EQ(header->getActiveColumn(), nullptr) << c.what;
    }
}

TEST_F(ColumnViewTest, theTooltipIsTheColumnsTipOrItsTitle) {
    list->findColumn(1)->getAttributes(); // no tip of its own
    header->onMouseMove(UPoint(60, 10));
    EXPECT_EQ(header->getTooltipText(), String(u"Size"));
    UColumnList* tipped = new UColumnList(kEveryOption);
    tipped->addColumn(40, u"Solo", -1, 0, u"Solo this track");
    tipped->addColumn(40, u"Mute");
    header->setColumnList(tipped);
    header->onMouseMove(UPoint(10, 10));
    EXPECT_EQ(header->getTooltipText(), String(u"Solo this track"));
    // The header gets the fixture's list back before the test gives up its own.
    header->setColumnList(list);
    tipped->release();
}

// A click sorts ascending by a new column, or flips the direction of the sorting column.
TEST_F(ColumnViewTest, aClickSortsOrFlipsTheDirection) {
    list->setSortingColumn(0);
    // Joins after the first sorting is set, so that just the clicks are noted.
    HeaderChangeNoter noter(*list);
    click(60);
    EXPECT_EQ(list->getSortingColumn(), 1);
    EXPECT_EQ(list->getFlags() & UColumnList::kDescending, 0);
    click(60);
    EXPECT_NE(list->getFlags() & UColumnList::kDescending, 0);
    click(60);
    EXPECT_EQ(list->getFlags() & UColumnList::kDescending, 0);
    click(20);
    EXPECT_EQ(list->getSortingColumn(), 0);
    const int32 sort = UColumnList::kSortChanged;
    const int32 flip = UColumnList::kSortChanged | UColumnList::kDirectionChanged;
    // The first and the last click pick another column while the direction is ascending already,
    // so they report the sort bit alone. The two between them flip the direction and report both.
    EXPECT_EQ(noter.heard, (std::vector<int32>{sort, flip, flip, sort}));
    EXPECT_EQ(list->getFlags() & 0x3C0, 0) << "the bits go once the change was heard";
}

// A press that turns into a drag never sorts: it moves a movable column and does nothing else.
TEST_F(ColumnViewTest, aPressThatBecomesADragMovesInsteadOfSorting) {
    list->setSortingColumn(2);
    // The drag ends at 70, inside the second column (40 to 90), and the two swap.
    drag(20, {30, 50, 70});
    EXPECT_EQ(list->getSortingColumn(), 2);
    EXPECT_EQ(headerOrder(*list), (std::vector<int32>{1, 0, 2}));
    // After the swap column 1 lies at 0 to 50, so the next press at 20 takes this column.
    list->findColumn(1)->setFlag(UColumn::kMovable, false);
    drag(20, {50, 70});
    EXPECT_EQ(list->getSortingColumn(), 2) << "a column that cannot move does nothing on a drag";
    EXPECT_EQ(headerOrder(*list), (std::vector<int32>{1, 0, 2}));
}

TEST_F(ColumnViewTest, aMoveDragIsRefusedAcrossAColumnThatCannotMoveAndEscapeCancelsIt) {
    struct Case {
        const char* what;
        int32 fixedId; // -1: none
        int32 from;
        std::vector<int32> path;
        bool escape;
        std::vector<int32> order;
    };
    // 130 lies in the last column (90 to 150), so the first one ends up behind it. The small drag
    // stops at 50, already inside the second column, yet nothing moves: just reaching the
    // neighbour is not enough.
    const Case cases[] = {
        {"first onto the last", -1, 20, {60, 100, 130}, false, {1, 2, 0}},
        {"last onto the first", -1, 120, {80, 40, 5}, false, {2, 0, 1}},
        {"across a column that cannot move", 1, 20, {60, 100, 130}, false, {0, 1, 2}},
        {"a small drag stays", -1, 20, {45, 50}, false, {0, 1, 2}},
        {"Escape held", -1, 20, {60, 100, 130}, true, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        // Each case gets a new list, because a completed move changes the order for good.
        UColumnList* fresh = new UColumnList(kEveryOption);
        fresh->addColumn(40, u"Name");
        fresh->addColumn(50, u"Size", 10);
        fresh->addColumn(60, u"Date", 10);
        if (c.fixedId >= 0) fresh->findColumn(c.fixedId)->setFlag(UColumn::kMovable, false);
        header->setColumnList(fresh);
        const int32 subviews = window->countSubViews();
        drag(c.from, c.path, c.escape);
        EXPECT_EQ(headerOrder(*fresh), c.order) << c.what;
        EXPECT_EQ(window->countSubViews(), subviews) << c.what << ": the dragged cell is gone";
        header->setColumnList(list);
        fresh->release();
    }
}

// A resize drag follows the pointer but never below the minimum width; a double click on an edge
// does nothing.
TEST_F(ColumnViewTest, aResizeDragStopsAtTheMinimumWidth) {
    struct Case {
        int32 edge;
        std::vector<int32> path;
        int32 id;
        int32 width;
    };
    // The width follows the distance from the press: 90 to 120 gives 50 + 30 = 80, while 90 to 45
    // would give 5 and stops at 10. In the last case the width is held at 40 while the pointer is
    // at 20, and 70 still gives 40 + 30 = 70. Adding up the limited steps would give 40 + 50 = 90
    // instead.
    const Case cases[] = {
        {90, {100, 120}, 1, 80},
        {90, {60, 45}, 1, 10},     // minimum 10
        {40, {20, 0}, 0, 40},      // minimum 40: the first cannot shrink
        {40, {60, 20, 70}, 0, 70}, // back and forth
    };
    for (const Case& c : cases) {
        // Puts the edges back at 40 and 90, where the cases press.
        list->findColumn(0)->setWidth(40);
        list->findColumn(1)->setWidth(50);
        drag(c.edge, c.path);
        EXPECT_EQ(list->findColumn(c.id)->getWidth(), c.width) << c.edge;
    }
    events.doubleClick = true;
    list->findColumn(1)->setWidth(50);
    drag(90, {130});
    EXPECT_EQ(list->findColumn(1)->getWidth(), 50);
    events.doubleClick = false;
}

TEST_F(ColumnViewTest, withOneColumnNothingIsResizedOrMoved) {
    UColumnList* single = new UColumnList(kEveryOption);
    single->addColumn(40, u"Only");
    header->setColumnList(single);
    drag(40, {80, 120});
    EXPECT_EQ(single->findColumn(0)->getWidth(), 40);
    EXPECT_EQ(header->getResizeColumn(), nullptr);
    // A click still sorts by the only column.
    click(20);
    EXPECT_EQ(single->getSortingColumn(), 0);
    header->setColumnList(list);
    single->release();
}

// The menu lists the hideable columns, with the whole-list entries once there are several.
TEST_F(ColumnViewTest, theContextMenuListsTheHideableColumns) {
    struct Case {
        const char* what;
        std::vector<int32> hideable;
        int32 answer;
        std::vector<std::u16string> titles;
        std::vector<int32> tags;
    };
    // A column's tag is 103 plus its id, so "Size" with id 1 has 104. The tags 100, 101 and 102
    // are Show All, Hide All and More..., and separators carry 0. A single hideable column gets
    // its own entry and nothing else.
    const Case cases[] = {
        {"none", {}, 2, {}, {}},
        {"one", {1}, 1, {u"Size"}, {104}},
        {"all",
         {0, 1, 2},
         1,
         {u"Name", u"Size", u"Date", u"~-~", u"Show All", u"Hide All", u"~-~", u"More..."},
         {103, 104, 105, 0, 100, 101, 0, 102}},
    };
    for (const Case& c : cases) {
        for (int32 id = 0; id < 3; ++id) list->findColumn(id)->setFlag(UColumn::kHideable, false);
        for (int32 id : c.hideable) list->findColumn(id)->setFlag(UColumn::kHideable, true);
        auto* menu = new UMenu();
        FMessage message("ContextMenu");
        // The header adds its entries to the menu that comes with the message, so they can be read
        // back from the test's own menu.
        message.setObject("Menu", menu, 0);
        const int32 answer = header->handleMessage(&message);
        if (c.hideable.empty())
            EXPECT_NE(answer, 1) << c.what;
        else
            EXPECT_EQ(answer, c.answer) << c.what;
        std::vector<std::u16string> titles;
        std::vector<int32> tags;
        for (int32 i = 0; i < menu->countItems(); ++i) {
            titles.emplace_back(menu->getItem(i)->getTitle().text16());
            tags.push_back(menu->getItem(i)->getTag());
        }
        EXPECT_EQ(titles, c.titles) << c.what;
        EXPECT_EQ(tags, c.tags) << c.what;
        menu->release();
    }
}

TEST_F(ColumnViewTest, menuChoicesShowAndHideColumns) {
    // This column gets id 3 and cannot be hidden, so Hide All has one column to leave alone.
    list->addColumn(30, u"Fixed", -1, UColumnList::kNotHideable);
    auto* menu = new UMenu();
    FMessage build("ContextMenu");
    build.setObject("Menu", menu, 0);
    ASSERT_EQ(header->handleMessage(&build), 1);
    // Sends what picking an entry sends, the tag together with its item. The menu is not built
    // again between picks. For a tag without an entry the item stays null.
    auto select = [&](int32 tag) {
        UMenuItem* item = nullptr;
        for (int32 i = 0; i < menu->countItems(); ++i)
            if (menu->getItem(i)->getTag() == tag) item = menu->getItem(i);
        FMessage choice(UMenuItem::kSelectMessage);
        choice.setInt(UMenuItem::kTagAttribute, tag);
        choice.setObject(UMenuItem::kItemAttribute, item, 0);
        return header->handleMessage(&choice);
    };
    EXPECT_EQ(select(104), 1); // "Size" was checked (visible): hide it
    EXPECT_FALSE(list->findColumn(1)->isVisible());
    EXPECT_EQ(select(101), 1); // Hide All
    EXPECT_EQ(list->getVisibleColumnCount(), 1);
    EXPECT_TRUE(list->findColumn(3)->isVisible());
    EXPECT_EQ(select(100), 1); // Show All
    EXPECT_EQ(list->getVisibleColumnCount(), 4);
    // No entry has this tag, and the header answers 0 for a choice that is not its own.
    EXPECT_EQ(select(99), 0);
    menu->release();
}

// The header takes the followed view's width, 30 more while fewer than two columns show.
TEST_F(ColumnViewTest, theHeaderFollowsTheWidthOfItsView) {
    TestView* grid = add("grid", FRect(0, 20, 150, 200));
    auto* following = new UColumnView(URect(FRect(0, 0, 100, 20)), list, grid);
    ASSERT_TRUE(window->addSubView(following));
    grid->setSize(URect(FRect(0, 20, 180, 200)), true);
    EXPECT_EQ(following->getFrameRect().rect.getWidth(), 180);
    // Hiding two columns leaves one, so after the next resize the header is 120 + 30 = 150 wide.
    list->setColumnVisible(1, false);
    list->setColumnVisible(2, false);
    grid->setSize(URect(FRect(0, 20, 120, 200)), true);
    EXPECT_EQ(following->getFrameRect().rect.getWidth(), 150);
    EXPECT_EQ(following->getFrameRect().rect.left, 0);
}

TEST_F(ColumnViewTest, aSingleVisibleColumnIsDrawnAcrossTheHeader) {
    struct Case {
        std::vector<int32> hidden;
        std::vector<std::u16string> titles;
        std::vector<int32> rights;
    };
    // The right edges add up the widths: 40, 40 + 50 and 90 + 60. Alone, "Size" reaches to 200,
    // the width of the header, and not to its own 50.
    const Case cases[] = {
        {{}, {u"Name", u"Size", u"Date"}, {40, 90, 150}},
        {{0, 2}, {u"Size"}, {200}},
    };
    for (const Case& c : cases) {
        // Shows the three columns again, so that a case does not inherit what the one before it
        // hid.
        for (int32 id = 0; id < 3; ++id) list->setColumnVisible(id, true);
        for (int32 id : c.hidden) list->setColumnVisible(id, false);
        RecordingDrawDevice device;
        header->drawHeader(device, URect(FRect(0, 0, 200, 20)));
        std::vector<std::u16string> titles(device.strings.begin(), device.strings.end());
        std::vector<int32> rights;
        for (const FRect& box : device.stringBoxes) rights.push_back(box.right);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(rights, c.rights);
    }
}

TEST_F(ColumnViewTest, theSortMarkerTakesASquareBeforeTheTitle) {
    list->setSortingColumn(1);
    RecordingDrawDevice device;
    header->drawHeader(device, URect(FRect(0, 0, 200, 20)));
    ASSERT_EQ(device.stringBoxes.size(), 3u);
    // The column starts at 40, and the marker's square is as wide as the header is high, 20. A
    // title without the marker starts at the left edge of its column.
    EXPECT_EQ(device.stringBoxes[1].left, 40 + 20);
    EXPECT_EQ(device.stringBoxes[0].left, 0);
}

// A column added with a negative width measures its title in the header font, plus 11.
TEST_F(ColumnViewTest, aMeasuredColumnIsAsWideAsItsTitleInTheHeaderFont) {
    UColumn* measured = list->addColumn(-1, u"Name");
    ASSERT_NE(measured, nullptr);
    EXPECT_EQ(measured->getWidth(), UScheme::getDefaultScheme()->getFont(13).getStringWidth(u"Name") + 11);
}

TEST_F(ColumnViewTest, theArrangementIsStoredWhenTheHeaderGoes) {
    constexpr const char8* kName = "Column Header Test";
    // The arrangement is kept under this name, so the list needs it before the header goes.
    list->setSetupName(kName);
    list->setColumnVisible(2, false);
    ASSERT_TRUE(list->moveColumn(1, 0));
    window->removeAllSubViews(); // the header goes
    header = nullptr;
    UColumnList* again = new UColumnList(kEveryOption);
    again->addColumn(40, u"Name");
    again->addColumn(50, u"Size", 10);
    again->addColumn(60, u"Date", 10);
    // Giving the list its name brings the stored arrangement back, here after the columns it
    // applies to were added.
    again->setSetupName(kName);
    EXPECT_EQ(headerOrder(*again), (std::vector<int32>{1, 0, 2}));
    EXPECT_FALSE(again->findColumn(2)->isVisible());
    again->release();
    // The pool is shared, so an entry left behind could reach another test that uses the same
    // name.
    FDefaultPool::instance()->removeDefaults(kName);
}

// A title that would hardly show on the window's background takes the opposite lightness.
TEST_F(ColumnViewTest, aTitleTooCloseToTheBackgroundTakesTheOppositeLightness) {
    int32 hue = 0, saturation = 0, text = 0;
    scheme.get().getFont(13).getColor().getHLS(hue, saturation, text);
    struct Case {
        int32 lightness; // of the window's background
        bool flipped;
    };
    // The limit is a difference of 80 in lightness: 79 still flips and 80 does not. With a text
    // lightness of 0, a background of 79 would give 255 - 79 = 176, while one of 80 leaves the
    // title at 0.
    for (const Case& c : {Case{text + 20, true}, Case{text + 79, true}, Case{text + 80, false}}) {
        UColor background;
        background.setHLS(0, 0, std::min(c.lightness, 255));
        scheme.get().setColor(17, background); // "windowback"
        // A new header is made after the background colour is set, so its title colour is chosen
        // against that background.
        auto* fresh = new UColumnView(URect(FRect(0, 30, 200, 50)), list, nullptr);
        ASSERT_TRUE(window->addSubView(fresh));
        RecordingDrawDevice device;
        fresh->drawHeader(device, URect(FRect(0, 0, 200, 20)));
        int32 back = 0, shown = 0;
        // The lightness is read back from the colour, so neither the cap at 255 nor rounding in
        // the conversion disturbs the comparison. The hue and saturation are merely received here
        // and not used.
        background.getHLS(hue, saturation, back);
        fresh->getHeaderFont().getColor().getHLS(hue, saturation, shown);
        EXPECT_EQ(shown, c.flipped ? 255 - back : text) << c.lightness;
        ASSERT_FALSE(device.stringColors.empty());
        EXPECT_EQ(device.stringColors[0], RecordingDrawDevice::packed(fresh->getHeaderFont().getColor()))
            << "the titles are drawn in it";
        ASSERT_TRUE(window->removeSubView(fresh));
        fresh->release();
    }
}

// A matrix view with a title shows its list in a column header that follows its cell grid; a
// click on the header sorts the matrix view's list.
TEST_F(ColumnViewTest, aMatrixViewsTitleIsAColumnHeaderOverItsList) {
    list->addRef(); // the matrix view takes a reference over
    auto* matrix = new UMatrixView(URect(FRect(0, 40, 300, 200)),
                                   UMatrixView::kMatrixTitle | UMatrixView::kMatrixVScroll, nullptr, list);
    ASSERT_TRUE(window->addSubView(matrix));
    UView* title = matrix->getHeaderView();
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->isTypeOf("UColumnView"));
    auto* shown = static_cast<UColumnView*>(title);
    EXPECT_EQ(shown->getColumnList(), list);
    EXPECT_EQ(shown->getFollowedView(), matrix->getGrid());
    // Sorting starts on another column, so the change to column 1 has to come from the click.
    list->setSortingColumn(0);
    shown->onMouseMove(UPoint(60, 5));
    // The button counts as up by the time the press is handled, so it ends at once as a click and
    // does not become a drag.
    events.buttons = 0;
    ui.setMouseEvent(UPoint(60, 5), 1);
    shown->onMouseDown(UPoint(60, 5));
    EXPECT_EQ(list->getSortingColumn(), 1);
}

} // namespace
