// The "Choose Columns" dialog's controller: the buttons each selection allows, moves, showing and
// hiding through the rows, the width field, Cancel putting back exactly what was there and OK
// writing a copy back, and the check box drawn for each row.
#include "sequencer/ui/controls/lists/ucolumnscontroller.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/lists/ucolumnview.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32 kChooserOptions = UColumnList::kMoveColumns | UColumnList::kSizeColumns |
                                  UColumnList::kSortColumns | UColumnList::kHideColumns;

std::vector<int32> chooserOrder(const UColumnList& list) {
    std::vector<int32> ids;
    for (int32 i = 0; i < list.getColumnCount(); ++i) ids.push_back(list.getColumn(i)->getNumber());
    return ids;
}

// Columns "Name", "Size" (cannot move), "Date" and "Kind" (cannot be hidden).
UColumnList* chooserList() {
    auto* list = new UColumnList(kChooserOptions);
    list->addColumn(40, u"Name");
    list->addColumn(50, u"Size", 10, UColumnList::kNotMovable);
    list->addColumn(60, u"Date", 10);
    list->addColumn(30, u"Kind", 20, UColumnList::kNotHideable);
    return list;
}

// Presses a button value of the controller as the user would.
void pressButton(UColumnsController& controller, const char8* name) {
    UValue* value = controller.findValue(name);
    ASSERT_NE(value, nullptr) << name;
    controller.notify(value, UValue::kChanged);
}

class ColumnsControllerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(UpdateHandler::instance(true), nullptr); }
    ScopedDefaultScheme scheme;
    UController ui;
    FakeEventHandler events;
};

TEST_F(ColumnsControllerTest, eachSelectionEnablesTheButtonsItAllows) {
    struct Case {
        int32 row;
        bool hidden;
        bool up, down, show, hide;
    };
    const Case cases[] = {
        {0, false, false, true, false, true},  // first row: no up; down asks only this column
        {1, false, false, false, false, true}, // cannot move
        {2, false, true, true, false, true},   {3, false, true, false, false, true}, // last row: no down
        {2, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        UColumnList* list = chooserList();
        if (c.hidden) list->setColumnVisible(list->getColumn(c.row)->getNumber(), false);
        auto* controller = new UColumnsController(list, true);
        controller->selectRow(c.row);
        EXPECT_EQ(controller->isValueEnabled("up"), c.up) << c.row;
        EXPECT_EQ(controller->isValueEnabled("down"), c.down) << c.row;
        EXPECT_EQ(controller->isValueEnabled("show"), c.show) << c.row;
        EXPECT_EQ(controller->isValueEnabled("hide"), c.hide) << c.row;
        EXPECT_EQ(controller->getIntValue("width"), list->getColumn(c.row)->getWidth()) << c.row;
        controller->release();
        list->release();
    }
}

TEST_F(ColumnsControllerTest, upDownShowHideAndTheWidthChangeTheSelectedColumn) {
    UColumnList* list = chooserList();
    auto* controller = new UColumnsController(list, true);
    controller->selectRow(2);
    pressButton(*controller, "down");
    EXPECT_EQ(chooserOrder(*list), (std::vector<int32>{0, 1, 3, 2}));
    EXPECT_EQ(controller->getSelectedRow(), 3) << "the moved column stays selected";
    pressButton(*controller, "hide");
    EXPECT_FALSE(list->findColumn(2)->isVisible());
    // The width goes to the selected row's column even with a hidden column above it.
    controller->selectRow(3);
    list->setColumnVisible(0, false);
    controller->setIntValue("width", 77);
    pressButton(*controller, "width");
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_EQ(list->findColumn(2)->getWidth(), 77);
    // A column that cannot be hidden does not toggle.
    controller->toggleRow(2);
    EXPECT_TRUE(list->findColumn(3)->isVisible());
    // A column that cannot move refuses both directions.
    controller->selectRow(1);
    pressButton(*controller, "up");
    EXPECT_EQ(chooserOrder(*list), (std::vector<int32>{0, 1, 3, 2}));
    controller->release();
    list->release();
}

// Cancel after changes puts back exactly the columns, flags and sorting; the list keeps its name.
TEST_F(ColumnsControllerTest, cancelRestoresTheListExactly) {
    UColumnList* list = chooserList();
    list->setSortingColumn(2);
    list->setFlags(list->getFlags() | UColumnList::kDescending);
    const std::vector<int32> order = chooserOrder(*list);
    auto* controller = new UColumnsController(list, true);
    controller->selectRow(2);
    pressButton(*controller, "up"); // refused: "Size" above cannot move
    pressButton(*controller, "down");
    pressButton(*controller, "hide");
    controller->setIntValue("width", 200);
    pressButton(*controller, "width");
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_NE(chooserOrder(*list), order);
    pressButton(*controller, "cancel");
    EXPECT_EQ(chooserOrder(*list), order);
    EXPECT_EQ(list->findColumn(2)->getWidth(), 60);
    EXPECT_TRUE(list->findColumn(2)->isVisible());
    EXPECT_EQ(list->getSortingColumn(), 2);
    EXPECT_EQ(list->getFlags() & 0x3F, kChooserOptions | UColumnList::kDescending);
    controller->release();
    list->release();
}

TEST_F(ColumnsControllerTest, okWritesTheEditedCopyBack) {
    UColumnList* list = chooserList();
    auto* controller = new UColumnsController(list, false);
    controller->selectRow(3);
    pressButton(*controller, "up");
    EXPECT_EQ(chooserOrder(*list), (std::vector<int32>{0, 1, 2, 3})) << "only the copy changed";
    EXPECT_EQ(chooserOrder(*controller->getEditedList()), (std::vector<int32>{0, 1, 3, 2}));
    pressButton(*controller, "ok");
    EXPECT_EQ(chooserOrder(*list), (std::vector<int32>{0, 1, 3, 2}));
    controller->release();
    list->release();
}

// The check box of a column that cannot be hidden stays filled in the inactive colour.
TEST_F(ColumnsControllerTest, theRowsDrawACheckBoxAndTheTitle) {
    UColumnList* list = chooserList();
    list->setColumnVisible(2, false);
    auto* controller = new UColumnsController(list, true);
    UView* view = controller->createView(UColumnsController::kColumnsViewName, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller->createView(UColumnsController::kColumnsViewName, nullptr), nullptr) << "once";
    EXPECT_EQ(controller->createView("other", nullptr), nullptr);
    auto* matrix = static_cast<UMatrixView*>(view);
    EXPECT_EQ(matrix->getRowCount(), 4);
    UMatrixDef* definition = matrix->getDefinition();
    // Two colours apart, so the box shows which columns cannot be hidden.
    const UColor visible(uint32(0xFF2060C0)), fixed(uint32(0xFF909090));
    scheme.get().setColor(UScheme::getColorIndex("datafieldfore"), visible);
    scheme.get().setColor(UScheme::getColorIndex("labelcolorinactive"), fixed);
    struct Case {
        int32 row;
        std::vector<uint32> fills;
    };
    for (const Case& c : {Case{0, {RecordingDrawDevice::packed(visible)}}, Case{2, {}},
                          Case{3, {RecordingDrawDevice::packed(fixed)}}}) {
        RecordingDrawDevice device;
        definition->drawCell(device, URect(FRect(0, 0, 20, 16)), 0, c.row);
        std::vector<uint32> fills;
        for (const auto& fill : device.fills) fills.push_back(fill.color);
        EXPECT_EQ(fills, c.fills) << c.row;
        if (!device.fills.empty()) {
            EXPECT_EQ(device.fills[0].rect.getWidth(), 13 - 6) << c.row;
        }
    }
    RecordingDrawDevice titles;
    definition->drawCell(titles, URect(FRect(20, 0, 120, 16)), 1, 1);
    EXPECT_EQ(titles.strings, (std::vector<std::u16string>{u"Size"}));
    // A click in the box toggles; one in the title only selects.
    definition->cellClicked(matrix, 0, 0, true);
    EXPECT_FALSE(list->findColumn(0)->isVisible());
    definition->cellClicked(matrix, 1, 2, true);
    EXPECT_FALSE(list->findColumn(2)->isVisible());
    EXPECT_EQ(controller->getSelectedRow(), 2);
    // A double click in the title toggles too, but never a column that cannot be hidden.
    events.doubleClick = true;
    ui.setMouseEvent(UPoint(0, 0), 1);
    definition->cellClicked(matrix, 1, 2, true);
    EXPECT_TRUE(list->findColumn(2)->isVisible());
    definition->cellClicked(matrix, 0, 3, true);
    EXPECT_TRUE(list->findColumn(3)->isVisible());
    view->release();
    controller->release();
    list->release();
}

class ChooseColumnsDialogTest : public DialogTest {
protected:
    ScopedDefaultScheme scheme;
};

// "More..." in the header's menu runs the dialog on the list itself; Cancel after changes puts
// the columns, flags and sorting back exactly.
TEST_F(ChooseColumnsDialogTest, moreOpensTheDialogAndCancelPutsTheListBack) {
    UColumnList* list = chooserList();
    list->setSortingColumn(2);
    auto* header = new UColumnView(URect(FRect(0, 0, 200, 20)), list, nullptr);
    user.action = [&](UModalDialog& dialog) {
        auto* chooser = static_cast<UColumnsController*>(castToCmObject(dialog.getController()));
        ASSERT_NE(chooser, nullptr);
        ASSERT_TRUE(chooser->isTypeOf("UColumnsController"));
        chooser->selectRow(2);
        pressButton(*chooser, "down");
        pressButton(*chooser, "hide");
        ASSERT_FALSE(list->findColumn(2)->isVisible()) << "the dialog works on the list itself";
        pressButton(*chooser, "cancel");
    };
    FMessage more(UMenuItem::kSelectMessage);
    more.setInt(UMenuItem::kTagAttribute, UColumnView::kMoreTag);
    EXPECT_EQ(header->handleMessage(&more), 1);
    // The dialog window shows its template's title.
    EXPECT_EQ(user.titles, (std::vector<std::string>{"Choose Columns"}));
    EXPECT_EQ(chooserOrder(*list), (std::vector<int32>{0, 1, 2, 3}));
    EXPECT_TRUE(list->findColumn(2)->isVisible());
    EXPECT_EQ(list->getSortingColumn(), 2);
    header->release();
    list->release();
}

// A dialog closed without OK or Cancel (its close box) was not confirmed: whether it edits the
// list itself or a copy, the list stays as it was.
TEST_F(ChooseColumnsDialogTest, closingWithoutOkLeavesTheListAsItWas) {
    for (const bool editOriginal : {true, false}) {
        UColumnList* list = chooserList();
        user.action = [&](UModalDialog& dialog) {
            auto* chooser = static_cast<UColumnsController*>(castToCmObject(dialog.getController()));
            ASSERT_NE(chooser, nullptr);
            chooser->selectRow(2);
            pressButton(*chooser, "down");
            pressButton(*chooser, "hide");
            ASSERT_EQ(chooserOrder(*chooser->getEditedList()), (std::vector<int32>{0, 1, 3, 2}));
            dialog.endDialog(0);
        };
        auto* chooser = new UColumnsController(list, editOriginal);
        chooser->runDialog();
        EXPECT_EQ(chooserOrder(*list), (std::vector<int32>{0, 1, 2, 3})) << editOriginal;
        EXPECT_TRUE(list->findColumn(2)->isVisible()) << editOriginal;
        chooser->release();
        list->release();
    }
}

} // namespace
