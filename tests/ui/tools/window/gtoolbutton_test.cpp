/*
 * Exercises the button that stands for a tool and the palette that shows the tool's options, using
 * small tools whose option tags run from 10. A choice travels from the button's menu or a palette
 * switch to the tool, and then to a target that hears about the change. Palette switches take
 * effect only once the update handler delivers its deferred changes, so those tests need a handler
 * and call it explicitly. Ownership differs between the two: a button takes over the caller's
 * reference to the tool, whereas a palette holds none and must cope with the tool going first.
 */
#include "sequencer/ui/tools/window/gtoolbutton.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/controls/buttons/uradiogroup.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/tools/window/gtoolpanel.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tool with named options "O0", "O1", ... (tags 10, 11, ...) and a palette when asked.
class OptionTool : public GTool {
public:
    OptionTool(int32 options, bool palette) {
        // The temporary String lives until the addOption call ends, so the text pointer is valid
        // for that call only.
        for (int32 i = 0; i < options; ++i)
            addOption(String(("O" + std::to_string(i)).c_str()).text16(), 10 + i, nullptr, nullptr);
        // The palette flag is added to the existing flags, so the tool's other settings stay as
        // they were.
        if (palette) setFlags(getFlags() | kOpenAsPalette);
    }
    const char16* getTitle() override { return u"Option Tool"; }
    const char8* getCommandName() override { return "Option Tool"; }
};

// Hears the tools whose options changed.
class OptionTarget : public CmObject {
public:
    void notify(CmObject* sender, int32 message) override { heard.push_back({sender, message}); }
    std::vector<std::pair<CmObject*, int32>> heard;
};

// Puts a menu into a form that compares in one step: titles in order, with "*" after a checked
// item, so a checked "O1" reads "O1*".
std::vector<std::string> titlesOf(UMenu* menu) {
    std::vector<std::string> titles;
    for (int32 i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        titles.push_back(std::string(String(item->getTitle()).text8()) + (item->isChecked() ? "*" : ""));
    }
    return titles;
}

} // namespace

// With style 0 a 30 pixel high rectangle grows to a 35 pixel frame, yet the client area stays 30
// high; the popup style adds nothing.
TEST(GToolButton, aToolBarButtonIsFivePixelsTallerWithTheStripOutsideItsClientArea) {
    const struct {
        uint32 style;
        int32 height, clientHeight;
    } rows[] = {{0, 35, 30}, {GToolButton::kPopupButton, 30, 30}};
    for (const auto& row : rows) {
        auto* tool = new OptionTool(2, false);
        // The count goes to 2, one for the button and one for the test, so the tool can still be
        // inspected after the button is gone.
        tool->addRef(); // the button takes over one
        auto* button = new GToolButton(URect(FRect(0, 0, 30, 30)), nullptr, tool, row.style, nullptr);
        EXPECT_EQ(button->getFrameRect().rect.getHeight(), row.height) << row.style;
        EXPECT_EQ(button->getClientHeight(), row.clientHeight) << row.style;
        EXPECT_EQ(button->getClientWidth(), 30);
        // The rows pass 0 or the popup style only, so the button must add these style bits itself.
        EXPECT_EQ(button->getStyle() & GToolButton::kButtonStyle, GToolButton::kButtonStyle);
        EXPECT_TRUE(button->getValue()->hasFlag(UValue::kNotifyImmediately));
        String tip;
        EXPECT_TRUE(button->getTooltip(tip, nullptr));
        EXPECT_STREQ(tip.text8(), "Option Tool");
        EXPECT_EQ(tool->getRefCount(), 2) << "the button's reference";
        button->release();
        EXPECT_EQ(tool->getRefCount(), 1);
        tool->release();
    }
}

// The marker needs three things at once: at least one option, a button that is not a popup button,
// and a value that is on. Each of the last three rows takes away exactly one of them.
TEST(GToolButton, theOptionMarkerShowsOnTheCurrentToolBarButtonWithOptions) {
    const struct {
        int32 options;
        uint32 style;
        int32 on;
        bool marker;
    } rows[] = {
        {2, 0, 1, true}, {2, 0, 0, false}, {0, 0, 1, false}, {2, GToolButton::kPopupButton, 1, false}};
    for (const auto& row : rows) {
        auto* button = new GToolButton(URect(FRect(0, 0, 30, 30)), nullptr,
                                       new OptionTool(row.options, false), row.style, nullptr);
        button->getValue()->setValue(row.on);
        EXPECT_EQ(button->showsOptionMarker(), row.marker)
            << row.options << " " << row.style << " " << row.on;
        button->release();
    }
}

TEST(GToolButton, theOptionMenuChecksTheCurrentOptionAndOffersThePaletteOnlyWhenTheToolHasOne) {
    for (const bool palette : {false, true}) {
        auto* button =
            new GToolButton(URect(FRect(0, 0, 30, 30)), nullptr, new OptionTool(3, palette), 0, nullptr);
        // The argument decides which item is checked, not the tool: the tool's current option is
        // still index 0 here, yet "O1" gets the mark.
        UMenu* menu = button->makeOptionMenu(1);
        std::vector<std::string> expected = {"O0", "O1*", "O2"};
        // The palette adds two items, a separator and the entry itself. With three options they
        // take indexes 3 and 4.
        if (palette) {
            expected.push_back("~-~");
            expected.push_back("Open as Palette");
        }
        EXPECT_EQ(titlesOf(menu), expected);
        menu->release();
        button->release();
    }
}

TEST(GToolButton, theOptionMenuShowsEachOptionsIcon) {
    auto* tool = new OptionTool(0, true);
    auto* withIcon = new UBitmap;
    tool->addOption(u"Drawn", 20, withIcon, nullptr);
    tool->addOption(u"Plain", 21, nullptr, nullptr);
    withIcon->release(); // the option holds it
    auto* button = new GToolButton(URect(FRect(0, 0, 30, 30)), nullptr, tool, 0, nullptr);
    UMenu* menu = button->makeOptionMenu(0);
    // Two options, the separator and the palette entry make four items, so the palette entry is at
    // index 3.
    ASSERT_EQ(menu->countItems(), 4);
    EXPECT_EQ(menu->getItem(0)->getIconImage(), static_cast<FObject*>(tool->getOptionAt(0)->getIcon()));
    EXPECT_TRUE(menu->getItem(0)->hasIcon());
    EXPECT_FALSE(menu->getItem(1)->hasIcon()) << "an option without icon shows none";
    EXPECT_FALSE(menu->getItem(3)->hasIcon()) << "nor does the palette entry";
    menu->release();
    button->release();
}

// optionChosen takes the chosen index, the index that was current, and the target to tell. Equal
// indexes do nothing, and so does a choice of -1.
TEST(GToolButton, aChosenOptionBecomesTheToolsAndIsToldTheCurrentOneChangesNothing) {
    auto* tool = new OptionTool(3, true);
    auto* button =
        new GToolButton(URect(FRect(0, 0, 30, 30)), nullptr, tool, 0, nullptr); // takes the tool over
    OptionTarget target;
    // The tool itself is at index 0, so the early exit comes from comparing the two arguments: a
    // choice of 1 with 1 given as current leaves the tag at 10.
    button->optionChosen(1, 1, &target);
    EXPECT_TRUE(target.heard.empty()) << "the current one";
    EXPECT_EQ(tool->getOption(), 10);
    // Index 2 becomes tag 12, and the target hears exactly one message, with the tool as sender.
    button->optionChosen(2, 0, &target);
    EXPECT_EQ(tool->getOption(), 12);
    ASSERT_EQ(target.heard.size(), 1u);
    EXPECT_EQ(target.heard[0].first, tool);
    EXPECT_EQ(target.heard[0].second, 1);
    button->optionChosen(-1, 2, &target);
    EXPECT_EQ(tool->getOption(), 12) << "nothing chosen";
    button->release();
}

namespace {

// A tool that opens a palette of its own and records who asked for it.
class OwnPaletteTool : public OptionTool {
public:
    OwnPaletteTool() : OptionTool(2, true) {}
    // Records the request without creating a panel, which is why getPanel stays null in the test
    // below.
    void openToolPanel(CmObject* controller) override { askedBy.push_back(controller); }
    std::vector<CmObject*> askedBy;
};

} // namespace

TEST(GToolButton, openAsPaletteLetsTheToolOpenItsPanel) {
    auto* tool = new OwnPaletteTool;
    auto* button =
        new GToolButton(URect(FRect(0, 0, 30, 30)), nullptr, tool, 0, nullptr); // takes the tool over
    OptionTarget target;
    // The menu index of the palette entry is the option count plus one, because the separator sits
    // between: with two options the separator is 2 and the entry 3.
    button->optionChosen(tool->countOptions() + 1, 0, &target);
    ASSERT_EQ(tool->askedBy.size(), 1u) << "the tool's own opening, not a panel opened past it";
    EXPECT_EQ(tool->askedBy[0], &target);
    EXPECT_EQ(tool->getPanel(), nullptr);
    button->release();
}

// The row count is the options divided by six, rounded up, and the columns are the options divided
// by the rows, rounded up. Thirteen options give 3 rows and 5 columns, not 6, 6 and 1. No options
// still give one row, with 0 columns.
TEST(GToolPanel, putsAtMostSixOptionsInARowInAsFewRowsAsEvenly) {
    const struct {
        int32 options, rows, columns;
    } shapes[] = {{1, 1, 1}, {4, 1, 4}, {6, 1, 6}, {7, 2, 4}, {12, 2, 6}, {13, 3, 5}, {0, 1, 0}};
    for (const auto& shape : shapes) {
        int32 rows = 0;
        int32 columns = 0;
        GToolPanel::gridShape(shape.options, rows, columns);
        EXPECT_EQ(rows, shape.rows) << shape.options;
        EXPECT_EQ(columns, shape.columns) << shape.options;
    }
}

// Cells are 30 pixels square, so 7 options in 2 rows of 4 give 120 by 60. The extra button for no
// choice counts as a button but takes no room in the grid.
TEST(GToolPanel, theGridHasOneSwitchPerOptionAndOneInvisibleForNoChoice) {
    ASSERT_NE(UpdateHandler::instance(true), nullptr);
    const struct {
        int32 options;
        int32 width, height;
    } rows[] = {{4, 120, 30}, {7, 120, 60}, {13, 150, 90}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options);
        auto* tool = new OptionTool(row.options, true);
        // Chosen before the panel exists, so the panel has to pick up the current option while it
        // is being built.
        tool->setOptionByIndex(2);
        OptionTarget target;
        auto* panel = new GToolPanel(tool, &target);
        URadioGroup* group = panel->getGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->countButtons(), row.options + 1);
        EXPECT_EQ(group->getFrameRect().rect.getWidth(), row.width);
        EXPECT_EQ(group->getFrameRect().rect.getHeight(), row.height);
        EXPECT_EQ(panel->getValues().getValueAt(2)->getValue(), 1) << "the current option's switch is on";

        // The user turns the last switch on.
        panel->getValues().getValueAt(row.options - 1)->plugSetValueEdited(1);
        // The edit reaches the tool only when the deferred changes are delivered; without this
        // call the tool would still be at index 2.
        UpdateHandler::instance()->deliverDeferedChanges(nullptr);
        EXPECT_EQ(tool->getOption(), 10 + row.options - 1);
        ASSERT_FALSE(target.heard.empty());
        EXPECT_EQ(target.heard.back().first, tool);

        // Deactivating moves the group to its maximum, the button for no choice, while the tool
        // keeps its option. Activating again therefore restores the index from the tool.
        panel->toolActivated(false);
        EXPECT_EQ(group->getValue()->getValue(), group->getValue()->getMax()) << "none shown";
        panel->toolActivated(true);
        EXPECT_EQ(group->getValue()->getValue(), tool->getOptionIndex());
        panel->release();
        tool->release();
    }
}

// The tool must clear the panel's pointer when it is destroyed. Otherwise a later switch change or
// activation would go through a pointer to a dead object.
TEST(GToolPanel, aPaletteOutlivingItsToolNoLongerReachesItOrItsController) {
    ASSERT_NE(UpdateHandler::instance(true), nullptr);
    auto* tool = new OptionTool(3, true);
    OptionTarget target;
    auto* panel = new GToolPanel(tool, &target);
    tool->setPanel(panel);
    // This is the tool's only reference; the panel took none, so the tool is destroyed here.
    tool->release(); // the editor goes while its palette stays
    EXPECT_EQ(panel->getTool(), nullptr);

    // The user turns a switch on afterwards, and the editor is activated again.
    panel->getValues().getValueAt(1)->plugSetValueEdited(1);
    UpdateHandler::instance()->deliverDeferedChanges(nullptr);
    panel->toolActivated(true);
    // The controller outlives the tool in this test, so its silence shows that the panel dropped
    // that link too.
    EXPECT_TRUE(target.heard.empty());
    panel->release();
}

// Objects made by name get no constructor arguments, so both classes must be creatable and
// releasable without a tool.
TEST(GToolPanel, theButtonAndPanelAreMadeByName) {
    for (const char8* name : {"GToolButton", "GToolPanel"}) {
        CmObject* made = castToCmObject(ClassFactory::instance()->createInstance(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_TRUE(made->isA(name));
        made->release();
    }
}
