/*
 * Checks how the popup lays out buttons for a controller's tools: the sums that turn a row setting
 * into a grid and a dragged height back into whole cells, then real popups built on five test
 * tools. The row setting is kept in static storage keyed by the number of tools, so it outlives a
 * popup and the test that changes it puts it back. A popup that opened has to be closed, while one
 * that did not open is released by its creator. The test controller must outlive the popup, since
 * its tools are read afterwards.
 */
#include "sequencer/ui/tools/window/gtoolpopup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/geditunitcontroller.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/tools/window/gtoolbutton.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/namedtool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A tool named for a class of its own.
class PopupTool : public NamedTool {
public:
    explicit PopupTool(const char8* name) : NamedTool(name, u"Popup Tool") {}
};

// An edit controller with one unit of the five tools; the ones at hidden get the hidden flag.
struct PopupController {
    // Each index in hidden must be 0 to 4, because the subscript is not checked.
    explicit PopupController(std::vector<int> hidden = {}) {
        tools = {new PopupTool("PopupTool0"), new PopupTool("PopupTool1"), new PopupTool("PopupTool2"),
                 new PopupTool("PopupTool3"), new PopupTool("PopupTool4")};
        for (int index : hidden) tools[size_t(index)]->setFlags(GTool::kHidden);
        auto* unit = new GEditUnitController;
        for (GTool* tool : tools) unit->addTool(tool);
        controller->addUnit(unit);
    }
    ~PopupController() { controller->release(); }
    // Default initialisers run before the constructor body, so the body can already add the unit
    // although this is declared after the constructor.
    GEditController* controller = new GEditController;
    std::vector<GTool*> tools;
};

} // namespace

// With five tools and setting 3, gridFor rounds the columns up (5 / 3 gives 2) and the lines down
// (5 / 2 gives 2). Snapping a height of 50 rounds the other way: two cells high gives 5 / 2 = 2
// columns, which need 3 rows.
TEST(GToolPopup, theRowsSettingGivesTheGridAndAResizeSnapsToWholeCells) {
    // Five tools in 25-pixel cells.
    const struct {
        const char* behaviour;
        int32 setting;
        int32 columns, lines;
        int32 snappedRows, snappedColumns, stored;
    } rows[] = {
        {"no stored setting: one line of five", 1, 5, 1, 1, 5, 1},
        {"two rows' height: three rows of two", 2, 3, 1, 3, 2, 3},
        {"reopened with 3: two columns, two lines, snapped back to three rows", 3, 2, 2, 3, 2, 3},
        {"a single column stores 1000", 5, 1, 5, 5, 1, 1000},
        {"1000 shows one column", 1000, 1, 5, 5, 1, 1000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        int32 columns = 0;
        int32 lines = 0;
        GToolPopup::gridFor(5, row.setting, columns, lines);
        EXPECT_EQ(columns, row.columns);
        EXPECT_EQ(lines, row.lines);
        int32 shownRows = 0;
        int32 shownColumns = 0;
        int32 stored = 0;
        // Setting 2 yields one line, so its height is forced to two cells (50) to reach the uneven
        // case; the others use the height gridFor gave.
        const int32 height = (row.setting == 2 ? 2 : lines) * 25;
        GToolPopup::snapToCells(height, 25, 5, shownRows, shownColumns, stored);
        EXPECT_EQ(shownRows, row.snappedRows);
        EXPECT_EQ(shownColumns, row.snappedColumns);
        EXPECT_EQ(stored, row.stored);
    }
}

TEST(GToolPopup, keepsItsLayoutPerToolCountAndShowsOneButtonPerTool) {
    GToolPopup::storeRows(5, 3);
    EXPECT_EQ(GToolPopup::storedRows(5), 3);
    EXPECT_EQ(GToolPopup::storedRows(987), 1) << "nothing stored: one row";

    PopupController edit;
    std::vector<GTool*>& tools = edit.tools;
    auto* popup = new GToolPopup(edit.controller, true);
    EXPECT_EQ(popup->getToolCount(), 5);
    EXPECT_EQ(popup->getRowsSetting(), 3);
    int32 buttons = 0;
    for (UView* view = popup->getFirstSubView(); view; view = popup->getNextSubView(view))
        if (view->isA("GToolButton")) {
            EXPECT_EQ(view->getFrameRect().rect.getWidth(), 25);
            ++buttons;
        }
    EXPECT_EQ(buttons, 5);
    EXPECT_EQ(popup->getClientWidth(), 2 * 25);
    EXPECT_EQ(popup->getClientHeight(), 3 * 25);
    EXPECT_NE(popup->getSizeHandle(), nullptr);
    const uint32 held = tools[0]->getRefCount();

    // A height of 25 holds one row, so all five tools go side by side and the width snaps from 200
    // to 125.
    popup->setSize(URect(FRect(0, 0, 200, 25)), false);
    EXPECT_EQ(popup->getRowsSetting(), 1);
    EXPECT_EQ(popup->getClientWidth(), 5 * 25);
    if (!popup->isWindowOpen())
        popup->release(); // an open popup holds itself
    else
        popup->close();
    EXPECT_EQ(GToolPopup::storedRows(5), 1) << "stored as it goes";
    EXPECT_EQ(tools[0]->getRefCount(), held - 1) << "the button's reference went with it";
    // The stored rows outlast the popup, so they go back to 1, the answer when nothing is stored.
    GToolPopup::storeRows(5, 1);
}

// With tools 1 and 3 hidden, the tags stay 0, 2, 4 rather than being renumbered 0, 1, 2, so a tag
// still indexes the full tool list.
TEST(GToolPopup, hiddenToolsGetNoButtonAndTheOthersKeepTheirPlaceAmongAllTools) {
    PopupController edit({1, 3});
    auto* popup = new GToolPopup(edit.controller, false);
    EXPECT_EQ(popup->getToolCount(), 3);
    std::vector<int32> tags;
    for (UView* view = popup->getFirstSubView(); view; view = popup->getNextSubView(view))
        if (view->isA("GToolButton")) tags.push_back(static_cast<GToolButton*>(view)->getValue()->getTag());
    EXPECT_EQ(tags, (std::vector<int32>{0, 2, 4}));
    if (!popup->isWindowOpen())
        popup->release();
    else
        popup->close();
}

// The constructor must cope with a null controller, and the class must also be creatable by name
// through the factory.
TEST(GToolPopup, withoutAControllerNothingOpens) {
    auto* popup = new GToolPopup(nullptr, false);
    EXPECT_FALSE(popup->isWindowOpen());
    EXPECT_EQ(popup->getFirstSubView(), nullptr);
    popup->release();
    CmObject* made = castToCmObject(ClassFactory::instance()->createInstance("GToolPopup"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isA("GToolPopup"));
    made->release();
}
