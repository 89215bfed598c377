// The table of the controls skin (template "Matrix" of tests/data/ui/skins/controls/matrix.xml,
// built by the on-screen harness) on a real X server, over a definition of 10,000 takes in four
// columns, worked as a user would with xdotool: a header click sorts and a second one flips the
// direction; dragging a right edge resizes (never below the minimum); dragging a movable header
// moves the column, a move across one that cannot move is refused; the header's context menu
// hides a column, and its "More..." opens "Choose Columns", whose Cancel puts the order, widths,
// visibility and sorting back exactly; Shift+Down extends the selection from the anchor;
// type-ahead jumps to a row; Escape in the table cancels the dialog it is in and Return confirms
// it; and the arrangement comes back from the defaults file (in a private settings folder) when
// the window is built again after a restart. The keys typed into a context menu come from the
// second connection, from inside the popup's own loop (a timer sees it shown); what is done in a
// dialog runs from inside its loop through the harness's whenModal. Pictures of each are kept as
// matrix-*.png in <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"
#include "tests/win/x11/spineprogram.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11readback.h"

#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/support/windowpicture.h"
#include "tests/support/xmltags.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/ui/controls/lists/ucolumnview.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixvalue.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32 kTakeCount = 10000;
constexpr const char8* kSetupName = "ControlsTakes";
enum TakeColumn : int32 {
    kTakeNameColumn = 0,
    kTakeNumberColumn = 1,
    kTakeLengthColumn = 2,
    kTakeTrackColumn = 3
};

// Row r's name: r in base 26 written with three letters ("aaa", "aab", ...), so names sort as
// the rows do and two letters typed name one block of rows.
std::string takeName(int32 take) {
    std::string name(3, 'a');
    for (int32 i = 2, rest = take; i >= 0; --i, rest /= 26) name[size_t(i)] = char('a' + rest % 26);
    return name;
}
int32 takeLength(int32 take) {
    return (take * 37) % 600;
}

// The 10,000 takes: the rows in the order the list's sorting column gives, sorted again whenever
// the header changes the sorting.
class TakesDef : public UMatrixDef {
public:
    TakesDef() : order(kTakeCount) { std::iota(order.begin(), order.end(), 0); }
    CmObject* clone() const override { return nullptr; }

    bool getCellText(int32 column, int32 row, String& out) override {
        if (row < 0 || row >= kTakeCount) return false;
        const int32 take = order[size_t(row)];
        std::string text;
        switch (column) {
        case kTakeNameColumn:
            text = takeName(take);
            break;
        case kTakeNumberColumn:
            text = std::to_string(take + 1);
            break;
        case kTakeLengthColumn: {
            const int32 seconds = takeLength(take);
            text = std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
                   std::to_string(seconds % 60);
            break;
        }
        case kTakeTrackColumn:
            text = "Track " + std::to_string(take % 16 + 1);
            break;
        default:
            return false;
        }
        out = String(text.c_str());
        return true;
    }
    bool getRowText(int32 row, String& out) override { return getCellText(kTakeNameColumn, row, out); }
    void notify(CmObject* sender, int32 message) override {
        UMatrixView* view = getMatrixView();
        if (view && sender == view->getColumns() &&
            (view->getColumns()->getFlags() & UColumnList::kSortChanged)) {
            sortBy(view->getColumns()->getSortingColumn(),
                   (view->getColumns()->getFlags() & UColumnList::kDescending) != 0);
            view->invalidate();
        }
        UMatrixDef::notify(sender, message);
    }
    int32 takeAt(int32 row) const { return order[size_t(row)]; }

private:
    void sortBy(int32 column, bool descending) {
        auto key = [column](int32 take) {
            switch (column) {
            case kTakeLengthColumn:
                return takeLength(take);
            case kTakeTrackColumn:
                return take % 16;
            default:
                return take;
            }
        };
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int32 a, int32 b) { return descending ? key(b) < key(a) : key(a) < key(b); });
    }
    std::vector<int32> order;
};

class ViewClassFilter : public FObjectFilter {
public:
    explicit ViewClassFilter(const char8* name) : name(name) {}
    bool matches(FObject* object) override { return object->isTypeOf(name); }
    const char8* name;
};

// A control over a value of that tag (the dialog's buttons: "down" 101, "cancel" -1).
class ValueTagFilter : public FObjectFilter {
public:
    explicit ValueTagFilter(int32 tag) : tag(tag) {}
    bool matches(FObject* object) override {
        if (!object->isTypeOf("UControl")) return false;
        const UValue* value = static_cast<UControl*>(object)->getValue();
        return value && value->getTag() == tag;
    }
    int32 tag;
};

// Collects the labels of a view tree (it matches none, so the search visits every view).
class LabelCollector : public FObjectFilter {
public:
    bool matches(FObject* object) override {
        if (object->isTypeOf("ULabel")) found.push_back(static_cast<ULabel*>(object));
        return false;
    }
    std::vector<const ULabel*> found;
};

// A popup or dialog still open after this long is closed, so that a broken case fails instead of
// hanging.
void closeLeftovers(plat::HWnd, uint32, uint64, uint32) {
    if (UPopupWindow* popup = UPopupWindow::getRunningPopup()) popup->close();
    if (UWindow* dialog = UDesktop::instance()->findWindowOfType(UWindow::kModal)) dialog->close();
}

bool contextMenuShows() {
    UPopupWindow* popup = UPopupWindow::getRunningPopup();
    return popup && seamtest::handleOf(popup) != 0 && plat::isVisible(seamtest::handleOf(popup));
}

struct Arrangement {
    std::vector<int32> order;
    std::vector<int32> widths; // in list order
    std::vector<bool> visible; // in list order
    int32 sorting = -1;
    bool descending = false;
    bool operator==(const Arrangement&) const = default;
};

Arrangement arrangementOf(const UColumnList& list) {
    Arrangement a;
    for (int32 i = 0; i < list.getColumnCount(); ++i) {
        const UColumn* column = list.getColumn(i);
        a.order.push_back(column->getNumber());
        a.widths.push_back(column->getWidth());
        a.visible.push_back(column->isVisible());
    }
    a.sorting = list.getSortingColumn();
    a.descending = (list.getFlags() & UColumnList::kDescending) != 0;
    return a;
}

std::string describeArrangement(const Arrangement& a) {
    std::string text;
    for (size_t i = 0; i < a.order.size(); ++i)
        text += std::to_string(a.order[i]) + (a.visible[i] ? "" : "(hidden)") + ":" +
                std::to_string(a.widths[i]) + " ";
    return text + "sorted by " + std::to_string(a.sorting) + (a.descending ? " descending" : " ascending");
}

class SkinMatrixOnX : public seamtest::SkinWindowTest {
protected:
    const char8* templateName() const override { return "Matrix"; }
    void publishValues(seamtest::SkinWindowController& values) override {
        values.publish("takes", new UMatrixValue(new TakesDef));
    }
    void SetUp() override {
        ASSERT_TRUE(settings.ok());
        FNPath::setApplicationFolderNames(u"Tolvane", u"Skin Matrix Test");
        FDefaultPool::instance()->removeDefaults(kSetupName);
        startTable();
    }
    void TearDown() override {
        stopTable();
        FDefaultPool::instance()->removeDefaults(kSetupName);
        FNPath::setApplicationFolderNames(nullptr, nullptr);
    }

    // The skin's window with the table of 10,000 takes.
    void startTable() {
        SkinWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ViewClassFilter matrices("UMatrixView");
        table = static_cast<UMatrixView*>(root().findSubView(matrices, true));
        if (!table && root().isTypeOf("UMatrixView")) table = static_cast<UMatrixView*>(&root());
        ASSERT_NE(table, nullptr) << "the skin's matrix was not built as a table";
        ASSERT_NE(table->getColumns(), nullptr);
        table->setRowCount(kTakeCount);
        ViewClassFilter headers("UColumnView");
        header = static_cast<UColumnView*>(table->findSubView(headers, true));
        ASSERT_NE(header, nullptr) << "the table has no header";
        typist = this;
        menuTimer = plat::setTimer(0, 0, 20, &typeIntoShownMenu);
        guard = plat::setTimer(0, 0, 15000, &closeLeftovers);
        settle(150);
    }
    // Closing the window destroys the header, which stores the arrangement.
    void stopTable() {
        if (menuTimer) plat::killTimer(0, menuTimer);
        if (guard) plat::killTimer(0, guard);
        menuTimer = guard = 0;
        menuKeys.clear();
        menuPicture = nullptr;
        typist = nullptr;
        table = nullptr;
        header = nullptr;
        SkinWindowTest::TearDown();
    }

    // The keys typed into the next context menu from the user's connection, once it shows, from
    // inside the popup's own loop; its picture is kept first when named.
    void inContextMenu(std::vector<unsigned long> keys, const char* picture = nullptr) {
        menuKeys = std::move(keys);
        menuPicture = picture;
    }
    static void typeIntoShownMenu(plat::HWnd, uint32, uint64, uint32) {
        SkinMatrixOnX* test = typist;
        if (!test || test->menuKeys.empty() || !contextMenuShows()) return;
        const std::vector<unsigned long> keys = std::move(test->menuKeys);
        test->menuKeys.clear();
        if (test->menuPicture) {
            std::string error;
            EXPECT_FALSE(saveWindowPicture(seamtest::handleOf(UPopupWindow::getRunningPopup()),
                                           SEQ_UI_ARTEFACTS_DIR, test->menuPicture, &error)
                             .empty())
                << error;
            test->menuPicture = nullptr;
        }
        for (unsigned long keysym : keys) {
            test->key(keysym, true);
            test->key(keysym, false);
        }
    }

    UColumnList& columns() const { return *table->getColumns(); }
    TakesDef& takes() const { return *static_cast<TakesDef*>(table->getDefinition()); }
    // The header's x of a column's right edge, over the visible columns up to it.
    int32 rightEdgeOf(int32 id) const {
        int32 x = 0;
        for (int32 i = 0; i < columns().getColumnCount(); ++i) {
            const UColumn* column = columns().getColumn(i);
            if (!column->isVisible()) continue;
            x += column->getWidth();
            if (column->getNumber() == id) return x;
        }
        return x;
    }
    int32 middleOf(int32 id) const { return rightEdgeOf(id) - columns().findColumn(id)->getWidth() / 2; }
    plat::Point headerPoint(int32 x) const {
        UPoint p(x, header->getClientRect().rect.getHeight() / 2);
        header->clientToScreen(p);
        return {p.x, p.y};
    }
    // The header cell of a column as the server shows it, once the header has drawn again.
    std::vector<uint32> headerCellPixels(int32 id) {
        settle(150);
        const int32 right = rightEdgeOf(id);
        const plat::Point left = headerPoint(right - columns().findColumn(id)->getWidth());
        const int32 height = header->getClientRect().rect.getHeight();
        return seamtest::readPixels(tester, DefaultRootWindow(tester), left.x + 1, left.y - height / 2,
                                    columns().findColumn(id)->getWidth() - 2, height);
    }
    // The middle of a cell of a matrix view, on the screen.
    static plat::Point cellPoint(const UMatrixView& matrix, int32 column, int32 row) {
        URect cell;
        matrix.getCellRect(column, row, cell);
        UPoint p((cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2);
        matrix.getGrid()->clientToScreen(p);
        return {p.x, p.y};
    }
    // The middle of the window's control over the value of that tag, on the screen.
    static plat::Point controlPoint(UWindow& window, int32 tag) {
        ValueTagFilter tagged(tag);
        UView* found = window.findSubView(tagged, true);
        EXPECT_NE(found, nullptr) << "no control of tag " << tag;
        return centreOf(found);
    }
    static UMatrixView* matrixIn(UWindow& window) {
        ViewClassFilter matrices("UMatrixView");
        return static_cast<UMatrixView*>(window.findSubView(matrices, true));
    }
    // xdotool's "mousemove --sync" waits for a move, so the pointer is first put a pixel aside
    // when it already rests on the point.
    plat::Point aside(plat::Point where) {
        moveMouse(where.x - 1, where.y);
        return where;
    }
    void clickHeader(int32 x) {
        EXPECT_TRUE(clickAt(aside(headerPoint(x))));
        settle(150);
    }
    // The header's loops run inside the press; xdotool moves on and lets go meanwhile.
    void dragHeader(int32 from, int32 to) {
        EXPECT_TRUE(dragFromTo(aside(headerPoint(from)), headerPoint(to)));
        settle(150);
    }
    // A right click on the header; the popup's loop (and a dialog an entry opens) runs inside it.
    void rightClickHeader(int32 x) {
        EXPECT_TRUE(clickAt(aside(headerPoint(x)), 3));
        settle(150);
        EXPECT_TRUE(menuKeys.empty()) << "the context menu never showed";
    }

    static inline SkinMatrixOnX* typist = nullptr;
    TempFolder settings;
    ScopedEnv configHome{"XDG_CONFIG_HOME", settings.nativeOf("config")};
    UMatrixView* table = nullptr;
    UColumnView* header = nullptr;
    std::vector<unsigned long> menuKeys;
    const char* menuPicture = nullptr;
    uint64 menuTimer = 0;
    uint64 guard = 0;
};

} // namespace

TEST_F(SkinMatrixOnX, theSkinBuildsTenThousandTakesInFourColumns) {
    EXPECT_EQ(table->getRowCount(), kTakeCount);
    const Arrangement built = arrangementOf(columns());
    EXPECT_EQ(built.order, (std::vector<int32>{0, 1, 2, 3}));
    EXPECT_EQ(built.widths, (std::vector<int32>{180, 80, 120, 120}));
    EXPECT_FALSE(columns().findColumn(kTakeNumberColumn)->isMovable());
    EXPECT_FALSE(columns().findColumn(kTakeTrackColumn)->isHideable());
    EXPECT_EQ(columns().findColumn(kTakeNameColumn)->getMinWidth(), 60);
    screenshot("matrix-built");
}

TEST_F(SkinMatrixOnX, aHeaderClickSortsAndASecondClickFlipsTheMarker) {
    const int32 width = columns().findColumn(kTakeLengthColumn)->getWidth() - 2;
    const std::vector<uint32> unmarked = headerCellPixels(kTakeLengthColumn);
    clickHeader(middleOf(kTakeLengthColumn));
    EXPECT_EQ(columns().getSortingColumn(), kTakeLengthColumn);
    EXPECT_EQ(columns().getFlags() & UColumnList::kDescending, 0);
    EXPECT_EQ(takeLength(takes().takeAt(0)), 0) << "the shortest take comes first";
    const std::vector<uint32> ascending = headerCellPixels(kTakeLengthColumn);
    EXPECT_FALSE(seamtest::pixelDifferences(unmarked, ascending, width).empty()) << "no marker on the header";
    clickHeader(middleOf(kTakeLengthColumn));
    EXPECT_NE(columns().getFlags() & UColumnList::kDescending, 0) << "the second click flips the direction";
    EXPECT_EQ(takeLength(takes().takeAt(0)), 599) << "the longest take comes first";
    const std::vector<uint32> descending = headerCellPixels(kTakeLengthColumn);
    EXPECT_FALSE(seamtest::pixelDifferences(ascending, descending, width).empty())
        << "the marker on the screen did not flip";
    EXPECT_FALSE(seamtest::pixelDifferences(unmarked, descending, width).empty());
    screenshot("matrix-sorted-descending");
    clickHeader(middleOf(kTakeNumberColumn));
    EXPECT_EQ(columns().getSortingColumn(), kTakeNumberColumn);
    EXPECT_EQ(columns().getFlags() & UColumnList::kDescending, 0) << "another column sorts ascending";
    EXPECT_EQ(takes().takeAt(0), 0);
}

TEST_F(SkinMatrixOnX, draggingARightEdgeResizesButNeverBelowTheMinimum) {
    const int32 sorting = columns().getSortingColumn();
    const int32 edge = rightEdgeOf(kTakeNameColumn);
    dragHeader(edge, edge + 60);
    EXPECT_EQ(columns().findColumn(kTakeNameColumn)->getWidth(), 240);
    dragHeader(240, 20);
    EXPECT_EQ(columns().findColumn(kTakeNameColumn)->getWidth(), 60) << "the minimum width holds";
    EXPECT_EQ(columns().getSortingColumn(), sorting) << "a drag on an edge sorts nothing";
    screenshot("matrix-resized");
}

TEST_F(SkinMatrixOnX, draggingAMovableHeaderMovesItButNotAcrossOneThatCannotMove) {
    const int32 sorting = columns().getSortingColumn();
    // "Length" over "Track": allowed.
    const int32 length = middleOf(kTakeLengthColumn);
    dragHeader(length, length + 130);
    EXPECT_EQ(arrangementOf(columns()).order, (std::vector<int32>{0, 1, 3, 2}));
    screenshot("matrix-moved");
    // "Name" across "Take", which cannot move: refused.
    const int32 name = middleOf(kTakeNameColumn);
    dragHeader(name, name + 150);
    EXPECT_EQ(arrangementOf(columns()).order, (std::vector<int32>{0, 1, 3, 2}));
    // A press on "Take" that turns into a drag neither moves nor sorts.
    const int32 take = middleOf(kTakeNumberColumn);
    dragHeader(take, take + 120);
    EXPECT_EQ(arrangementOf(columns()).order, (std::vector<int32>{0, 1, 3, 2}));
    EXPECT_EQ(columns().getSortingColumn(), sorting);
}

// The menu lists the hideable columns ("Name", "Take", "Length"), then "Show All", "Hide All" and
// "More...".
TEST_F(SkinMatrixOnX, theHeadersContextMenuHidesAndShowsColumns) {
    inContextMenu({XK_Down, XK_Down, XK_Down, XK_Return}, "matrix-context-menu");
    rightClickHeader(middleOf(kTakeNumberColumn));
    EXPECT_FALSE(columns().findColumn(kTakeLengthColumn)->isVisible()) << "the third entry hides \"Length\"";
    EXPECT_TRUE(columns().findColumn(kTakeNameColumn)->isVisible());
    screenshot("matrix-column-hidden");

    // "Hide All" leaves the column that cannot be hidden.
    inContextMenu({XK_Up, XK_Up, XK_Return});
    rightClickHeader(middleOf(kTakeNumberColumn));
    const Arrangement hidden = arrangementOf(columns());
    EXPECT_EQ(hidden.visible, (std::vector<bool>{false, false, false, true})) << describeArrangement(hidden);

    inContextMenu({XK_Up, XK_Up, XK_Up, XK_Return});
    rightClickHeader(20);
    EXPECT_EQ(arrangementOf(columns()).visible, (std::vector<bool>{true, true, true, true}))
        << "\"Show All\"";
}

TEST_F(SkinMatrixOnX, cancelInChooseColumnsPutsTheArrangementBackExactly) {
    clickHeader(middleOf(kTakeLengthColumn));
    clickHeader(middleOf(kTakeLengthColumn));
    columns().setColumnWidth(kTakeNumberColumn, 90);
    const Arrangement before = arrangementOf(columns());
    ASSERT_EQ(before.sorting, kTakeLengthColumn);
    ASSERT_TRUE(before.descending);

    // In the dialog: the check box of "Name" hides it, "Length" is selected, moved down and given
    // a width of 77; then Cancel.
    constexpr int32 kMoveDownTag = 101;
    constexpr int32 kWidthTag = 104;
    constexpr int32 kCancelTag = -1;
    Arrangement inDialog;
    std::vector<std::pair<std::string, bool>> labels;
    inContextMenu({XK_Up, XK_Return});
    whenModal([&] {
        UWindow* chooser = modalWindow();
        UMatrixView* list = matrixIn(*chooser);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(spineTitleOf(tester, seamtest::handleOf(chooser)), "Choose Columns")
            << "its window's title";
        EXPECT_TRUE(clickAt(aside(cellPoint(*list, 0, 0))));
        EXPECT_TRUE(clickAt(aside(cellPoint(*list, 1, 2))));
        EXPECT_TRUE(clickAt(aside(controlPoint(*chooser, kMoveDownTag))));
        EXPECT_TRUE(clickAt(aside(controlPoint(*chooser, kWidthTag))));
        EXPECT_TRUE(pressKey("ctrl+a"));
        EXPECT_TRUE(runXdotool({"type", "--delay", "40", "77"}));
        EXPECT_TRUE(pressKey("Tab"));
        settle(150);
        // Each text of the dialog shows in full: its label is as wide as a label sized to it.
        LabelCollector collector;
        chooser->findSubView(collector, true);
        for (const ULabel* label : collector.found) {
            ULabel fitted(URect(FRect(0, 0, 10, 10)), label->getName().text16(), 1, 3);
            labels.emplace_back(label->getName().text8(), label->getFrameRect().rect.getWidth() >=
                                                              fitted.getFrameRect().rect.getWidth());
        }
        inDialog = arrangementOf(columns());
        screenshot("matrix-choose-columns", chooser);
        EXPECT_TRUE(clickAt(aside(controlPoint(*chooser, kCancelTag))));
    });
    rightClickHeader(middleOf(kTakeNumberColumn));
    EXPECT_TRUE(modalStepRan()) << "\"More...\" opened no dialog";
    EXPECT_EQ(modalWindow(), nullptr) << "Cancel closed the dialog";
    EXPECT_EQ(labels,
              (std::vector<std::pair<std::string, bool>>{{"Select the columns you want to display.", true},
                                                         {"Width of selected column (in pixels):", true}}));
    EXPECT_FALSE(inDialog.visible.empty() || inDialog.visible[0])
        << "the dialog works on the list: " << describeArrangement(inDialog);
    EXPECT_EQ(inDialog.order, (std::vector<int32>{0, 1, 3, 2})) << describeArrangement(inDialog);
    EXPECT_EQ(inDialog.widths, (std::vector<int32>{180, 90, 120, 77})) << describeArrangement(inDialog);
    const Arrangement after = arrangementOf(columns());
    EXPECT_EQ(after, before) << describeArrangement(after) << " instead of " << describeArrangement(before);
    screenshot("matrix-after-cancel");
}

TEST_F(SkinMatrixOnX, shiftDownExtendsTheSelectionFromTheAnchorAndTypingJumpsToARow) {
    EXPECT_TRUE(clickAt(aside(cellPoint(*table, 0, 5))));
    for (int32 i = 0; i < 3; ++i) EXPECT_TRUE(pressKey("shift+Down"));
    settle(150);
    std::vector<int32> selected;
    for (int32 row = 0; row < 12; ++row)
        if (table->isRowSelected(row)) selected.push_back(row);
    EXPECT_EQ(selected, (std::vector<int32>{5, 6, 7, 8}));
    screenshot("matrix-shift-down");

    // "ok" names the rows from 14 * 676 + 10 * 26 on.
    const int32 target = 14 * 676 + 10 * 26;
    EXPECT_TRUE(runXdotool({"type", "--delay", "60", "ok"}));
    settle(150);
    EXPECT_TRUE(table->isRowSelected(target)) << "the first row named \"ok...\" is chosen";
    EXPECT_EQ(table->countSelectedRows(), 1);
    EXPECT_LE(table->getTopRow(), target);
    EXPECT_GT(table->getTopRow() + table->countVisibleRows(), target) << "and scrolled into view";
    screenshot("matrix-type-ahead");
}

// The table is built into a dialog of its own: a key in the table ends it with the result of
// Cancel (Escape) or OK (Return).
TEST_F(SkinMatrixOnX, escapeInTheTableCancelsTheDialogItIsInAndReturnConfirmsIt) {
    struct Case {
        const char* name;
        const char* key;
        int32 result;
    };
    const Case cases[] = {{"Escape", "Escape", -1}, {"Return", "Return", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* values = new SkinTestController;
        values->publish("takes", new UMatrixValue(new TakesDef));
        UModalDialog* shown = nullptr;
        whenModal([&] {
            shown = static_cast<UModalDialog*>(modalWindow());
            shown->addRef();
            UMatrixView* inDialog = matrixIn(*shown);
            ASSERT_NE(inDialog, nullptr);
            inDialog->setRowCount(kTakeCount);
            XSetInputFocus(tester, seamtest::handleOf(shown), RevertToParent, CurrentTime);
            XSync(tester, False);
            EXPECT_TRUE(clickAt(aside(cellPoint(*inDialog, 0, 3))));
            if (c.result < 0) screenshot("matrix-dialog", shown);
            EXPECT_TRUE(pressKey(c.key));
        });
        EXPECT_TRUE(wizard().runDialog("Matrix", values->getController(), 0, u"Takes", -1));
        EXPECT_TRUE(modalStepRan());
        ASSERT_NE(shown, nullptr) << "the dialog never showed";
        EXPECT_EQ(modalWindow(), nullptr) << "the key closed the dialog";
        EXPECT_EQ(shown->getDialogResult(), c.result);
        shown->release();
        values->release();
    }
}

// Quitting stores the arrangement (the header does when its window goes) into the defaults file;
// the next start reads the file and the table built again takes the arrangement over.
TEST_F(SkinMatrixOnX, theArrangementComesBackAfterARestart) {
    const int32 length = middleOf(kTakeLengthColumn);
    dragHeader(length, length + 130);
    const int32 edge = rightEdgeOf(kTakeTrackColumn);
    dragHeader(edge, edge - 40);
    inContextMenu({XK_Down, XK_Return});
    rightClickHeader(20);
    const Arrangement arranged = arrangementOf(columns());
    ASSERT_EQ(arranged.order, (std::vector<int32>{0, 1, 3, 2}));
    ASSERT_EQ(arranged.widths[2], 80) << describeArrangement(arranged);
    ASSERT_FALSE(arranged.visible[0]) << describeArrangement(arranged);

    stopTable();
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    ASSERT_TRUE(saveSettingsFile(u"Defaults", "Defaults", FDefaultPool::instance(), false));
    FDefaultPool::instance()->removeDefaults(kSetupName);
    ASSERT_TRUE(loadSettingsFile(u"Defaults", "Defaults", FDefaultPool::instance()));

    startTable();
    const Arrangement restarted = arrangementOf(columns());
    EXPECT_EQ(restarted.order, arranged.order) << describeArrangement(restarted);
    EXPECT_EQ(restarted.widths, arranged.widths) << describeArrangement(restarted);
    EXPECT_EQ(restarted.visible, arranged.visible) << describeArrangement(restarted);
    screenshot("matrix-restarted");
}
