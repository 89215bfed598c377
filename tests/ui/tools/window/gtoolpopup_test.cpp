#include "sequencer/ui/tools/window/gtoolpopup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/tools/window/gtoolbutton.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PopupTool : public GTool {
public:
    const char16* getTitle() override { return u"Popup Tool"; }
    const char8* getCommandName() override { return "Popup Tool"; }
};

} // namespace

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

    CmObject controller;
    std::vector<GTool*> tools;
    for (int i = 0; i < 5; ++i) tools.push_back(new PopupTool);
    auto* popup = new GToolPopup(&controller, tools, true);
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
    EXPECT_EQ(tools[0]->getRefCount(), 2) << "the button's reference";

    popup->setSize(URect(FRect(0, 0, 200, 25)), false);
    EXPECT_EQ(popup->getRowsSetting(), 1);
    EXPECT_EQ(popup->getClientWidth(), 5 * 25);
    if (!popup->isWindowOpen())
        popup->release(); // an open popup holds itself
    else
        popup->close();
    EXPECT_EQ(GToolPopup::storedRows(5), 1) << "stored as it goes";
    for (GTool* tool : tools) {
        EXPECT_EQ(tool->getRefCount(), 1);
        tool->release();
    }
    GToolPopup::storeRows(5, 1);
}

TEST(GToolPopup, hiddenToolsGetNoButtonAndTheOthersKeepTheirPlaceAmongAllTools) {
    CmObject controller;
    std::vector<GTool*> tools;
    for (int i = 0; i < 3; ++i) tools.push_back(new PopupTool);
    tools[1]->setFlags(GTool::kHidden);
    auto* popup = new GToolPopup(&controller, tools, false);
    EXPECT_EQ(popup->getToolCount(), 2);
    std::vector<int32> tags;
    for (UView* view = popup->getFirstSubView(); view; view = popup->getNextSubView(view))
        if (view->isA("GToolButton")) tags.push_back(static_cast<GToolButton*>(view)->getValue()->getTag());
    EXPECT_EQ(tags, (std::vector<int32>{0, 2}));
    if (!popup->isWindowOpen())
        popup->release();
    else
        popup->close();
    for (GTool* tool : tools) tool->release();
}

TEST(GToolPopup, withoutAControllerNothingOpens) {
    std::vector<GTool*> tools = {new PopupTool};
    auto* popup = new GToolPopup(nullptr, tools, false);
    EXPECT_FALSE(popup->isWindowOpen());
    EXPECT_EQ(popup->getFirstSubView(), nullptr);
    popup->release();
    tools[0]->release();
    CmObject* made = castToCmObject(ClassFactory::instance()->createInstance("GToolPopup"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isA("GToolPopup"));
    made->release();
}
