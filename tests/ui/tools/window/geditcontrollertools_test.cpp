// An editor's tool switching over two viewers of boxes and the four standard tools: the tool key
// commands, the options kept in step between the viewers' copies, the tool configuration through
// a stored window state, the cursor following a switch of tool, the tool menu and the "Popup
// Toolbox" preference through the settings.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/tools/window/gdrawtool.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/geditframe.h"
#include "sequencer/ui/tools/window/geditunitcontroller.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gsizetool.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/support/storedtree.h"
#include "tests/support/ui/boxviewer.h"
#include "tests/support/ui/filedpreferences.h"
#include "tests/support/ui/toolcommand.h"
#include "tests/support/ui/toolcursors.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The draw tool's three options (tags 1, 2, 3).
constexpr int32 kFirstDrawOption = 1;

// An editor's controller with one unit of the four standard tools (select, size, draw with three
// options, line) and two box viewers that take the unit's tool; the select tool is current.
struct FourToolEditor {
    // The order of the addTool calls fixes the indices the tests count on: 0 select, 1 size, 2
    // draw, 3 line. Inserting or moving a tool shifts the expected indices in the tables below.
    FourToolEditor() {
        unit->addTool(new GSelectTool);
        unit->addTool(new GSizeTool(0));
        draw = new GDrawTool;
        // The tag is worked out from the options already there: the count is 0, 1 and 2 before the
        // three calls, which gives the tags 1, 2 and 3.
        for (const char16* name : {u"Pencil", u"Brush", u"Spray"})
            draw->addOption(name, kFirstDrawOption + draw->countOptions(), nullptr, nullptr);
        unit->addTool(draw);
        unit->addTool(new GLineTool);
        controller->addUnit(unit);
        // The loop variable is a reference to the pointer, so the assignment fills the member
        // array and not a local copy.
        for (BoxViewer*& viewer : viewers) {
            viewer = new BoxViewer(FRect(0, 0, 200, 100));
            // The flag makes a viewer follow the unit's tool. The extra viewer in the options test
            // is built without this call and keeps its select tool when the others switch to the
            // draw tool.
            viewer->setViewerFlags(GViewer::kTakesUnitTool);
            viewer->answer = 0; // a command the viewers do not take goes on
            unit->addViewer(viewer);
        }
        // Adding the unit does not yet give the controller a tool to work with: the test without a
        // current tool leaves this call out, and there every tool command it sends is answered
        // with 0. It comes after the viewers are added, so that they are in the unit when the tool
        // is set.
        controller->setTool(controller->getCurrentTool());
    }
    // The unit and the tools were handed over through addUnit and addTool and are not released
    // here. The viewers are, because the fixture still holds the reference it got from new, so
    // code that gives a viewer to another owner has to add a reference first.
    ~FourToolEditor() {
        for (BoxViewer* viewer : viewers) viewer->release();
        controller->release();
    }
    // A copy would hold the same raw pointers, and its destructor would release the viewers and
    // the controller a second time.
    FourToolEditor(const FourToolEditor&) = delete;
    FourToolEditor& operator=(const FourToolEditor&) = delete;

    int32 index() const { return controller->getToolIndexValue()->getValue(); }
    // The class of each viewer's own tool, "none" without one.
    std::vector<std::string> viewerToolClasses() const {
        std::vector<std::string> classes;
        for (const BoxViewer* viewer : viewers)
            classes.push_back(viewer->getOwnTool() ? viewer->getOwnTool()->getClassName() : "none");
        return classes;
    }
    // How many tool commands reached the viewers.
    size_t commandsHeardByViewers() const { return viewers[0]->actions.size() + viewers[1]->actions.size(); }

    // These initializers run before the constructor's body, so the controller and the unit exist
    // by the time the tools and viewers are added. The draw tool and the viewers are filled in by
    // the body.
    GEditController* controller = new GEditController;
    GEditUnitController* unit = new GEditUnitController;
    GDrawTool* draw = nullptr;
    // Both slots hold null until the constructor's loop fills them. The number of viewers also
    // shows in commandsHeardByViewers and in the two-element expectations of the tests.
    BoxViewer* viewers[2] = {};
};

TEST(EditorToolCommandsTest, aToolCommandSwitchesTheToolInEveryViewerOrCyclesTheCurrentOne) {
    struct Case {
        int32 start;
        const char8* command;
        int32 index;
        const char8* toolClass;
        int32 drawOption; // the draw tool's option index afterwards (it starts at 0)
    };
    // The numbers in the commands count from 1 and the indices from 0, so "Tool 4" means index 3.
    // "Tool 7" asks for index 6, which is held at the last one, 3. "Curve Tool" is the command
    // name of GLineTool: the name in a command need not resemble the class.
    const Case cases[] = {
        {0, "Next Tool", 1, "GSizeTool", 0},
        {3, "Next Tool", 0, "GSelectTool", 0},   // past the last: the first
        {0, "Previous Tool", 3, "GLineTool", 0}, // before the first: the last
        {2, "Previous Tool", 1, "GSizeTool", 0},
        {0, "Tool 2", 1, "GSizeTool", 0},
        {0, "Tool 4", 3, "GLineTool", 0},
        {0, "Tool 7", 3, "GLineTool", 0}, // beyond the tools: the index value's range holds it
        {1, "Draw Tool", 2, "GDrawTool", 0},
        {3, "Select Tool", 0, "GSelectTool", 0},
        {0, "Curve Tool", 3, "GLineTool", 0},
        {2, "Tool 3", 2, "GDrawTool", 1}, // names the current tool: its next option
        {2, "Draw Tool", 2, "GDrawTool", 1},
        {0, "Tool 1", 0, "GSelectTool", 0}, // the current tool has no options: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + std::to_string(c.start));
        // Every row gets a fresh editor, so the draw tool's option index is 0 again and a row does
        // not depend on the ones before it.
        FourToolEditor editor;
        editor.controller->selectToolIndex(c.start);
        // Kept for the pointer comparison in the cycling branch below. It holds no reference and a
        // real switch gives the viewer another tool, so it must not be dereferenced after the
        // command.
        GTool* const given = editor.viewers[0]->getOwnTool();
        // The last argument tells asking (true) from executing (false). The result 1 means that
        // the command was taken, which holds even for "Tool 1" on the select tool, where nothing
        // changes.
        EXPECT_EQ(sendToolCommand(*editor.controller, c.command, false), 1);
        EXPECT_EQ(editor.index(), c.index);
        EXPECT_EQ(editor.viewerToolClasses(), (std::vector<std::string>{c.toolClass, c.toolClass}));
        EXPECT_EQ(editor.draw->getOptionIndex(), c.drawOption);
        GTool* first = editor.viewers[0]->getOwnTool();
        GTool* second = editor.viewers[1]->getOwnTool();
        EXPECT_NE(first, second) << "each viewer has a copy of its own";
        EXPECT_NE(first, editor.unit->getCurrentTool());
        // This picks the two rows that start and end on the draw tool, "Tool 3" and "Draw Tool".
        // The "Tool 1" row also keeps its index, but the select tool has no options to cycle, so
        // it is left out by the test for 2.
        if (c.index == c.start && c.start == 2) {
            EXPECT_EQ(first, given) << "cycling options keeps the viewers' tools";
            EXPECT_EQ(first->getOptionIndex(), c.drawOption) << "and brings their options in step";
            EXPECT_EQ(second->getOptionIndex(), c.drawOption);
        }
        EXPECT_EQ(editor.commandsHeardByViewers(), 0u) << "the controller's own commands stop there";
    }
}

TEST(EditorToolCommandsTest, cyclingTheOptionsWrapsAfterTheLast) {
    FourToolEditor editor;
    editor.controller->selectToolIndex(2);
    // "Tool 3" names the tool that is already current, so each command moves its option on by one.
    // With three options, starting at 0, that gives 1, 2, then 0 again, and the fourth command
    // shows that cycling goes on normally after the wrap.
    for (const int32 expected : {1, 2, 0, 1}) {
        EXPECT_EQ(sendToolCommand(*editor.controller, "Tool 3", false), 1);
        EXPECT_EQ(editor.draw->getOptionIndex(), expected);
        EXPECT_EQ(editor.viewers[1]->getOwnTool()->getOptionIndex(), expected);
    }
}

TEST(EditorToolCommandsTest, canInterpretOffersTheCommandsWithoutSwitchingAndOthersGoOnToTheViewers) {
    struct Case {
        const char8* command;
        int32 answer;
    };
    // The numbers taken run from 1 to 10 whatever the count of tools, so "Tool 10" is accepted
    // with four of them. The text must match exactly: a leading zero, a trailing letter or blank,
    // or a small first letter makes the controller decline. "Range Tool" is well formed but names
    // none of the unit's tools.
    const Case cases[] = {
        {"Next Tool", 1}, {"Previous Tool", 1}, {"Tool 1", 1},  {"Tool 10", 1},    {"Size Tool", 1},
        {"Tool 0", 0},    {"Tool 11", 0},       {"Tool 01", 0}, {"Tool 1x", 0},    {"Tool", 0},
        {"tool 2", 0},    {"Range Tool", 0},    {"", 0},        {"Next Tool ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.command + "\"");
        FourToolEditor editor;
        // Asking comes first and on the same editor as executing, so the checks after it can show
        // that it left the index and the viewers untouched.
        EXPECT_EQ(sendToolCommand(*editor.controller, c.command, true), c.answer);
        EXPECT_EQ(editor.index(), 0) << "asking switches nothing";
        EXPECT_EQ(editor.commandsHeardByViewers(), 0u) << "the viewers only get executed commands";
        // For a declined command the result is still 0 after the viewers were tried, because the
        // fixture's viewers answer 0 themselves.
        EXPECT_EQ(sendToolCommand(*editor.controller, c.command, false), c.answer);
        // The count is 2 because the first viewer's answer of 0 lets the command go on to the
        // second one. A viewer that took it would end the round early.
        EXPECT_EQ(editor.commandsHeardByViewers(), c.answer ? 0u : 2u)
            << "a command the controller does not take goes on to the viewers";
    }
}

// The unit has two tools, but setTool is not called as it is in FourToolEditor. The controller
// then declines to cycle, to pick by number and to pick by name, both when asked and when told to
// execute.
TEST(EditorToolCommandsTest, withoutACurrentToolNoToolCommandIsTheControllers) {
    auto* controller = new GEditController;
    auto* unit = new GEditUnitController;
    unit->addTool(new GSelectTool);
    unit->addTool(new GSizeTool(0));
    controller->addUnit(unit);
    for (const char8* command : {"Next Tool", "Previous Tool", "Tool 1", "Size Tool"}) {
        EXPECT_EQ(sendToolCommand(*controller, command, true), 0) << command;
        EXPECT_EQ(sendToolCommand(*controller, command, false), 0) << command;
    }
    controller->release();
}

TEST(EditorToolOptionsTest, anOptionChosenForOneToolReachesEveryViewersToolOfItsClass) {
    FourToolEditor editor;
    auto* beside = new BoxViewer(FRect(0, 0, 50, 50)); // keeps a select tool of its own
    beside->setTool(new GSelectTool);
    // The viewer holds a reference of its own after setTool, so the one from new is given up here.
    // Releasing before setTool would destroy the tool too early.
    beside->getOwnTool()->release();
    editor.unit->addViewer(beside);
    editor.controller->selectToolIndex(2);

    // The unit's tool, as the tool bar and the palette change it.
    editor.draw->setOptionByIndex(2);
    // Setting the option changes just the one tool object; the notification is what makes the
    // controller carry it to the viewers' copies. The "not announced yet" check further down shows
    // the state without it.
    editor.controller->notify(editor.draw, 1);
    EXPECT_EQ(editor.viewers[0]->getOwnTool()->getOptionIndex(), 2);
    EXPECT_EQ(editor.viewers[1]->getOwnTool()->getOptionIndex(), 2);
    EXPECT_STREQ(beside->getOwnTool()->getClassName(), "GSelectTool") << "a tool of another class stays";

    // One viewer's copy.
    GTool* copy = editor.viewers[1]->getOwnTool();
    copy->setOptionByIndex(1);
    // The same path works from a viewer's copy outwards: the first viewer goes from option 2 to 1
    // although the change was made on the second viewer's tool.
    editor.controller->notify(copy, 1);
    EXPECT_EQ(editor.viewers[0]->getOwnTool()->getOptionIndex(), 1);

    // Through the controller's current option.
    editor.controller->setCurrentOptionIndex(0);
    EXPECT_EQ(editor.controller->getCurrentOptionIndex(), 0);
    EXPECT_EQ(editor.viewers[0]->getOwnTool()->getOptionIndex(), 0);
    EXPECT_EQ(editor.viewers[1]->getOwnTool()->getOptionIndex(), 0);

    // The copies handed out after a switch away and back are made from the unit's tool.
    editor.draw->setOptionByIndex(2);
    EXPECT_EQ(editor.viewers[0]->getOwnTool()->getOptionIndex(), 0) << "not announced yet";
    // The two commands go from index 2 to 3 and back to 2. The viewers get line tools and then new
    // draw tools, and these carry option 2 although that change was not announced.
    EXPECT_EQ(sendToolCommand(*editor.controller, GEditController::kNextTool, false), 1);
    EXPECT_EQ(sendToolCommand(*editor.controller, GEditController::kPreviousTool, false), 1);
    EXPECT_EQ(editor.viewers[0]->getOwnTool()->getOptionIndex(), 2);
    EXPECT_EQ(editor.viewers[1]->getOwnTool()->getOptionIndex(), 2);
    beside->release();
}

// A window state as an editor keeps it: the tool configuration under "Tool Configuration".
FAttributes* windowStateOf(GEditController& controller) {
    auto* state = new FAttributes;
    auto* configuration = new FAttributes;
    // An ASSERT macro returns from the function without a value and so cannot be used in one that
    // returns a pointer; EXPECT records the failure and goes on.
    EXPECT_TRUE(controller.storeToolConfiguration(*configuration));
    state->setObject(GEditController::kToolConfiguration, configuration, true);
    return state;
}

TEST(EditorToolConfigurationTest, theWindowStateBringsBackTheToolAndTheOptionsInAFreshEditor) {
    // Declared outside the block so that it outlives the first editor. That editor is gone before
    // the fresh one is built, so the stored form is the sole carrier of the tool and its option.
    FAttributes* read = nullptr;
    {
        FourToolEditor editor;
        editor.controller->selectToolIndex(2);
        editor.controller->setCurrentOptionIndex(2);
        read = throughStoredForm(windowStateOf(*editor.controller));
    }
    FAttributes* configuration = read->getAttributes(GEditController::kToolConfiguration);
    // A missing configuration has to end the test here, since the lines below dereference the
    // pointer.
    ASSERT_NE(configuration, nullptr);
    // The configuration is flat: the selected index has a key of its own, and each tool's option
    // index lies under that tool's command name.
    EXPECT_EQ(configuration->getIntValue(GEditController::kSelectedToolIndex), 2);
    EXPECT_EQ(configuration->getIntValue(GDrawTool::kCommandName), 2);
    EXPECT_TRUE(configuration->contains(GSelectTool::kCommandName)) << "every tool, also without options";

    FourToolEditor fresh;
    EXPECT_TRUE(fresh.controller->restoreToolConfiguration(*configuration));
    EXPECT_EQ(fresh.index(), 2);
    EXPECT_EQ(fresh.draw->getOptionIndex(), 2);
    EXPECT_EQ(fresh.viewerToolClasses(), (std::vector<std::string>{"GDrawTool", "GDrawTool"}));
    EXPECT_EQ(fresh.viewers[0]->getOwnTool()->getOptionIndex(), 2) << "the viewers' tools follow";
    EXPECT_EQ(fresh.viewers[1]->getOwnTool()->getOptionIndex(), 2);
    read->release();
}

TEST(EditorToolConfigurationTest, aForgedWindowStateRestoresWhatFitsAndNothingElse) {
    struct Case {
        const char* what;
        bool hasIndex;
        int64 index;
        int64 drawOption; // < -1: not stored
        bool restored;
        int32 expectedIndex;
        int32 expectedOption;
    };
    // The index and the options are judged separately. An unusable index falls back to 0 while the
    // stored option 1 is still applied, and an unusable option leaves 0 while the index is
    // applied. Without an index the restore returns false and changes nothing, not even the valid
    // option 2. The large values would pass as 2 and 1 if cut to 32 bits: 4294967298 is 2^32 + 2.
    const Case cases[] = {
        {"an index beyond the tools", true, 7, 1, true, 0, 1},
        {"a negative index", true, -3, 1, true, 0, 1},
        {"an index no int32 holds", true, (int64(1) << 32) + 2, 1, true, 0, 1}, // not wrapped to 2
        {"an option no int32 holds", true, 2, (int64(1) << 32) + 1, true, 2, 0},
        {"no index", false, 0, 2, false, 1, 0},
        {"an option beyond the options", true, 2, 9, true, 2, 0},
        {"a negative option", true, 2, -1, true, 2, 0},
        {"no option stored", true, 3, -5, true, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* state = new FAttributes;
        auto* configuration = new FAttributes;
        if (c.hasIndex) configuration->setInt(GEditController::kSelectedToolIndex, c.index);
        // The limit is -1 and not 0, so that the row with a negative option really stores its -1;
        // the -5 of the last row means that the key is left out.
        if (c.drawOption >= -1) configuration->setInt(GDrawTool::kCommandName, c.drawOption);
        // Every row also carries text where the size tool's option number belongs. The results
        // expected in the table must come out in spite of it.
        configuration->setString(GSizeTool::kCommandName, u"not a number");
        state->setObject(GEditController::kToolConfiguration, configuration, true);
        FAttributes* read = throughStoredForm(state);

        FourToolEditor editor;
        // Starting from index 1 keeps two outcomes apart: 0 afterwards means that the restore fell
        // back to the first tool, 1 that it left the selection alone.
        editor.controller->selectToolIndex(1);
        EXPECT_EQ(editor.controller->restoreToolConfiguration(
                      *read->getAttributes(GEditController::kToolConfiguration)),
                  c.restored);
        EXPECT_EQ(editor.index(), c.expectedIndex);
        EXPECT_EQ(editor.draw->getOptionIndex(), c.expectedOption);
        read->release();
    }
}

// The command items of a menu: (category, name, title).
std::vector<std::vector<std::string>> commandItemsOf(const UMenu& menu) {
    std::vector<std::vector<std::string>> items;
    for (int32 i = 0; i < menu.countItems(); ++i) {
        UMenuItem* item = menu.getItem(i);
        FObject* target = item ? item->getTarget() : nullptr;
        // The null check comes first, and the type is asked before the cast to GCommand, which
        // does no check of its own.
        auto* command = target && static_cast<CmObject*>(target)->isTypeOf("GCommand")
                            ? static_cast<GCommand*>(static_cast<CmObject*>(target))
                            : nullptr;
        if (command)
            items.push_back({command->getCategory().text8(), command->getName().text8(),
                             String(item->getTitle()).text8()});
    }
    return items;
}

TEST(EditorToolMenuTest, theToolMenuOffersEveryShownToolByItsCommand) {
    GCommandManager* manager = GCommandManager::instance();
    // The command manager is shared by the whole process, so its lock state is remembered here and
    // put back at the end.
    const bool locked = manager->isLocked();
    manager->setLocked(false);
    // The names are looked up before any menu is built. The cleanup removes just the commands that
    // were absent at this point, so those registered earlier by other code stay.
    std::vector<std::string> added;
    for (const char8* name : {GSelectTool::kCommandName, GSizeTool::kCommandName, GDrawTool::kCommandName,
                              GLineTool::kCommandName})
        if (!manager->findCommand(GTool::kToolCategory, name)) added.push_back(name);

    {
        FourToolEditor editor;
        auto* menu = new UMenu(String(u"tools"));
        EXPECT_EQ(editor.controller->getToolMenuItems(*menu), 4);
        // The titles are taken from newly made tools and not written out, so a changed title does
        // not break the test. The category and the command names are spelled out, which pins them.
        const std::vector<std::vector<std::string>> expected = {
            {"Tool", "Select Tool", String(GSelectTool().getTitle()).text8()},
            {"Tool", "Size Tool", String(GSizeTool(0).getTitle()).text8()},
            {"Tool", "Draw Tool", String(GDrawTool().getTitle()).text8()},
            {"Tool", "Curve Tool", String(GLineTool().getTitle()).text8()},
        };
        EXPECT_EQ(commandItemsOf(*menu), expected);
        menu->release();

        // The flag is added to the tool's present flags so that the others are kept. Index 1 is
        // the size tool, which is why the second command item below is now the draw tool.
        editor.unit->getToolAt(1)->setFlags(editor.unit->getToolAt(1)->getFlags() | GTool::kHidden);
        auto* shown = new UMenu(String(u"tools"));
        EXPECT_EQ(editor.controller->getToolMenuItems(*shown), 3) << "a hidden tool is left out";
        EXPECT_EQ(commandItemsOf(*shown).at(1).at(1), "Draw Tool");
        shown->release();
    }
    {
        // A unit with a single tool needs a controller of its own, as FourToolEditor comes with
        // four tools.
        auto* controller = new GEditController;
        auto* unit = new GEditUnitController;
        unit->addTool(new GSelectTool);
        controller->addUnit(unit);
        auto* menu = new UMenu(String(u"tools"));
        EXPECT_EQ(controller->getToolMenuItems(*menu), 0) << "one tool: no menu";
        EXPECT_EQ(menu->countItems(), 0);
        menu->release();
        controller->release();
    }
    // The removal runs before the lock state is put back, while the manager is still unlocked.
    for (const std::string& name : added) manager->removeCommand(GTool::kToolCategory, name.c_str());
    manager->setLocked(locked);
}

TEST(EditorPopupToolboxTest, theSettingsSwitchThePopupToolboxAndSavingKeepsTheSwitch) {
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    // A value left in the section by an earlier test could otherwise find its way into the
    // preference when it is registered.
    pool->removeDefaults(GEditController::kEditorSection);
    GPreferenceManager manager;
    // The manager has to be installed before the registration, which takes no manager as an
    // argument; the count of 1 shows that the preference was filed in this one.
    GPreferenceManager::install(&manager);
    GEditController::registerPopupToolboxPreference();
    ASSERT_EQ(testsupport::countFiled(manager), 1);

    struct Case {
        int32 stored; // -1: nothing stored
        bool on;
    };
    // A switch the settings file lacks (filing it seeds it, so only a file edited by hand) is off.
    const Case cases[] = {{0, false}, {1, true}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The switch is turned on before each restore, so an off afterwards can only come from
        // restoreAll and not from the row before.
        GEditController::setPopupToolbox(true);
        // This drops what storeAll saved in the row before. Without it the last row, which stores
        // nothing, would find the 1 saved by the second row and come out on.
        pool->removeDefaults(GEditController::kEditorSection);
        if (c.stored >= 0)
            pool->setInt(GEditController::kEditorSection, GEditController::kPopupToolboxKey, c.stored);
        manager.restoreAll();
        EXPECT_EQ(GEditController::isPopupToolbox(), c.on);
        manager.storeAll();
        // The start value -1 is neither of the two valid results, so it cannot pass for a saved
        // switch. In the row with nothing stored, saving writes an explicit 0.
        int32 saved = -1;
        EXPECT_TRUE(pool->getInt(GEditController::kEditorSection, GEditController::kPopupToolboxKey, saved));
        EXPECT_EQ(saved, c.on ? 1 : 0);
    }
    pool->removeDefaults(GEditController::kEditorSection);
    // The switch is static and outlives the test, so it is left on, the state each row started
    // from.
    GEditController::setPopupToolbox(true);
}

class EditorToolCursorTest : public WindowTest {};

TEST_F(EditorToolCursorTest, aSwitchOfToolShowsTheNewCursorOverTheViewerUnderTheMouseAtOnce) {
    ToolCursors cursors;
    FourToolEditor editor;
    JournalWindow* window = openWindow("editor");
    auto* frame = new GEditFrame(URect(FRect(0, 0, 400, 300)), editor.unit);
    ASSERT_TRUE(window->addSubView(frame));
    editor.viewers[0]->setSize(URect(FRect(0, 0, 200, 100)), false);
    // Both viewers were built with the same rectangle. The second is moved down to y 150 to 250,
    // which leaves a gap below the first one's 100, so a mouse point lies over one viewer at most.
    editor.viewers[1]->setSize(URect(FRect(0, 150, 200, 250)), false);
    for (BoxViewer* viewer : editor.viewers) {
        viewer->addRef(); // the frame takes a reference of its own
        ASSERT_TRUE(frame->addSubView(viewer));
    }
    ASSERT_EQ(editor.unit->countViewers(), 2)
        << "placed in the unit's frame, the viewers stay in the unit once";

    struct Step {
        const char* name;
        UPoint mouse; // in the window
        const char8* command;
        std::string cursor;
        int32 owner; // the viewer the cursor is set for; -1: left as it was
    };
    // The steps build on each other, as the tool and the cursor carry over. The second keeps the
    // mouse still, so the change from cross to pencil comes from the command alone. In the last
    // one, x 300 is beyond both viewers, which end at 200, though still inside the frame: the tool
    // becomes the draw tool, but the cross stays, with the second viewer as its owner.
    const Step steps[] = {
        {"the line tool over the first viewer", UPoint(50, 50), "Tool 4", "cross", 0},
        {"the draw tool there", UPoint(50, 50), "Draw Tool", "pencil", 0},
        {"the line tool over the second viewer", UPoint(50, 200), "Curve Tool", "cross", 1},
        {"over neither viewer nothing changes", UPoint(300, 120), "Tool 3", "cross", -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        window->handleMouseEvent(UWindow::kMouseMove, step.mouse, 0, 0);
        // The cursor and its owner are read after the mouse move and before the command, so the
        // comparison for an owner of -1 measures the command's effect and not that of the move.
        const std::string before = ToolCursors::nameOf(desktop->getCursor());
        UView* ownerBefore = desktop->getCursorOwner();
        EXPECT_EQ(sendToolCommand(*editor.controller, step.command, false), 1);
        EXPECT_EQ(ToolCursors::nameOf(desktop->getCursor()), step.owner < 0 ? before : step.cursor);
        EXPECT_EQ(desktop->getCursorOwner(),
                  step.owner < 0 ? ownerBefore : static_cast<UView*>(editor.viewers[step.owner]));
    }
    // The cursor's owner is one of the editor's viewers at this point. It is cleared before the
    // window closes and the editor releases the viewers, so the desktop is not left pointing at a
    // view that is gone.
    desktop->setCursor(nullptr, nullptr);
    window->close();
}

} // namespace
