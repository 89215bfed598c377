// The edit controller and its edit units: the shared tool list and tool index, the tool commands,
// the tool configuration, how viewers get copies of the unit's tool and keep options in step, how
// messages walk the units and their viewers, the window's size limits and the "Popup Toolbox"
// preference.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/tools/window/gdrawtool.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/geditframe.h"
#include "sequencer/ui/tools/window/geditunitcontroller.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gsizetool.h"
#include "sequencer/ui/tools/window/gtoolbutton.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/filedpreferences.h"
#include "tests/support/ui/installedskin.h"
#include "tests/support/ui/skinfixtures.h"
#include "tests/support/ui/toolcommand.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// A tool with three options (tags 10, 20, 30) and a command of its own.
class ThreeWayTool : public GTool {
public:
    // The class name given here is the one getClassName returns; the configuration test compares
    // the unit's current tool with "ThreeWayTool".
    FOBJECT_TYPE(ThreeWayTool, GTool)
    ThreeWayTool() {
        // Options are numbered 0, 1 and 2 in the order they are added, and the tags differ from
        // those numbers on purpose of telling them apart: a reported 2 can only be the index of
        // "three", whose tag would read 30.
        addOption(u"one", 10, nullptr, nullptr);
        addOption(u"two", 20, nullptr, nullptr);
        addOption(u"three", 30, nullptr, nullptr);
    }
    ThreeWayTool(const ThreeWayTool& other) = default;
    // Copies as the full derived class. Viewers work on copies of the unit's tool, and the option
    // test expects the copies in two viewers to be matched by their class.
    CmObject* clone() const override { return new ThreeWayTool(*this); }
    const char16* getTitle() override { return u"Three Way"; }
    // This name has two uses in the tests: it is the command that selects the tool or cycles its
    // options, and the key under which the tool configuration stores the option index.
    const char8* getCommandName() override { return "Three Way Tool"; }
};

// A viewer that answers every message with its answer and notes that it heard it.
class AnsweringViewer : public GViewer {
public:
    // The viewer keeps a reference to the list, not a copy, so the list has to outlive it; the
    // tests declare the list before they make any viewer. The label is copied, which lets a caller
    // pass the text of a temporary string.
    AnsweringViewer(const char* label, int32 answer, std::vector<std::string>& heard, bool takesTool = true)
        : GViewer(URect(FRect(0, 0, 100, 100))), label(label), answer(answer), heard(heard) {
        // A unit treats the first viewer that can take the focus as the active one. With all of
        // them focusable from the start, the order of adding decides.
        setFocusable(true);
        // The flag has to be set before the viewer is added, because the tests expect the copy of
        // the unit's tool to be there as soon as addViewer returns.
        if (takesTool) setViewerFlags(GViewer::kTakesUnitTool);
    }
    // Only "Probe" is recorded and given the chosen answer. Everything else, "Idle" for instance,
    // gets the base class's treatment and leaves the list alone.
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage("Probe")) {
            heard.push_back(label);
            return answer;
        }
        return GViewer::handleMessage(message);
    }
    std::string label;
    int32 answer;
    std::vector<std::string>& heard;
};

// A unit with the tools given (taken over) and a minimum size when asked for one.
class ToolUnit : public GEditUnitController {
public:
    // The unit owns the tools from here on. A test that keeps a raw pointer to one may use it only
    // while the unit lives.
    explicit ToolUnit(std::vector<GTool*> given, bool closes = true) : closes(closes) {
        for (GTool* tool : given) addTool(tool);
    }
    // Height comes before width in the parameters. Answering false leaves both untouched and makes
    // the controller work out a minimum of its own; a height of 222 and a width of 333 arrive in
    // its limits as top and left.
    bool getMinimumSize(int32& height, int32& width) override {
        if (minimumHeight <= 0) return false;
        height = minimumHeight;
        width = minimumWidth;
        return true;
    }
    // One unit answering false is enough for the controller to answer a close request with -1.
    bool canClose() override { return closes; }
    bool getTitle(String& out) override {
        out = String(u"Unit Title");
        return true;
    }
    // Zero means that the unit states no minimum; a width alone has no effect, since only the
    // height is tested.
    int32 minimumHeight = 0;
    int32 minimumWidth = 0;
    bool closes;
};

// Gives "none" for a unit without a current tool, so a failed expectation shows a readable text
// instead of reading through a null pointer.
std::string currentToolClass(const GEditUnitController& unit) {
    return unit.getCurrentTool() ? unit.getCurrentTool()->getClassName() : "none";
}

// A controller with one unit of three tools: select, size, draw.
struct ThreeTools {
    // The unit goes in before the index is set, because the index ranges over the tools the units
    // offer. Here that is 0 for select, 1 for size and 2 for draw, the numbers the command tables
    // below count with.
    ThreeTools() {
        unit = new ToolUnit({new GSelectTool, new GSizeTool(0), new GDrawTool});
        controller.addUnit(unit);
        controller.selectToolIndex(0);
        controller.setTool(controller.getCurrentTool());
    }
    // The unit goes with the controller, so neither the unit pointer nor its tools may be used
    // once this has run.
    ~ThreeTools() { controller.release(); }
    // The initializer runs before the constructor's body, which already needs the controller. The
    // object is reference counted and lives on the heap, hence the release in the destructor
    // instead of a plain member.
    GEditController& controller = *new GEditController;
    ToolUnit* unit;
};

// Both units offer a select tool and the second adds draw and a hidden size tool. The shared list
// should therefore hold three entries, one for each class, in the order of the units and of the
// tools within them.
TEST(GEditControllerTest, theToolListTakesEachClassOnceAndTheIndexSelectsInEveryUnit) {
    auto* controller = new GEditController;
    auto* first = new ToolUnit({new GSelectTool});
    auto* second = new ToolUnit({new GSelectTool, new GDrawTool});
    auto* hidden = new GSizeTool(0);
    // The flag is added to those already set, so the tool keeps its other flags.
    hidden->setFlags(hidden->getFlags() | GTool::kHidden);
    second->addTool(hidden);
    EXPECT_TRUE(controller->addUnit(first));
    EXPECT_TRUE(controller->addUnit(second));
    EXPECT_FALSE(controller->addUnit(first)) << "a unit is added once";
    EXPECT_EQ(controller->getActiveUnit(), first) << "the only unit became the active one";

    std::vector<GTool*> tools;
    // With true the hidden tool is listed as well: select from the first unit, then draw and size
    // from the second, whose own select tool is skipped as a class already present.
    ASSERT_TRUE(controller->collectTools(tools, true));
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0], first->getToolAt(0)) << "the first unit's select tool wins";
    EXPECT_STREQ(tools[1]->getClassName(), "GDrawTool");
    EXPECT_STREQ(tools[2]->getClassName(), "GSizeTool");
    // The same vector is passed again without clearing it. The expected size of 2 shows that the
    // call replaces the contents; appending to the three entries would give 5.
    controller->collectTools(tools, false);
    EXPECT_EQ(tools.size(), 2u) << "without the hidden tool";
    // The highest index is the number of tools less one, hidden ones included: 3 - 1 = 2. A range
    // built from the visible tools would stop at 1 and put the size tool out of reach.
    EXPECT_EQ(controller->getToolIndexValue()->getMax(), 2) << "the index ranges over the full list";
    EXPECT_TRUE(controller->hasSeveralTools());

    controller->selectToolIndex(0);
    controller->setTool(controller->getCurrentTool());
    // Tool commands count from 1, so "Tool 2" means index 1, the draw tool. The first unit has
    // only a select tool of its own and still gets draw, because the tool comes from the shared
    // list and not from the unit's own.
    EXPECT_EQ(sendToolCommand(*controller, "Tool 2"), 1);
    EXPECT_EQ(currentToolClass(*first), "GDrawTool") << "every unit takes the tool at the index";
    EXPECT_EQ(currentToolClass(*second), "GDrawTool");
    // Hiding a tool keeps it out of the visible list but not out of selection: asking for its
    // class moves the index to 2.
    controller->selectToolOfClass("GSizeTool");
    EXPECT_EQ(controller->getToolIndexValue()->getValue(), 2);
    EXPECT_EQ(currentToolClass(*second), "GSizeTool");
    controller->release();
}

// The controller keeps its tool list between asks: a unit added, a unit's new tool and a unit
// taken out each show in the list, the index's range and the tool commands at once, and the
// tool that was selected stays selected where it is still offered.
TEST(GEditControllerTest, theKeptToolListFollowsUnitsAndTheirTools) {
    enum Change { kAddUnit, kAddToolBeforeTheSelected, kRemoveUnit };
    struct Case {
        const char* what;
        Change change;
        std::vector<std::string> classes; // the list afterwards
        std::string selected;             // the selected tool's class afterwards
    };
    // The middle case is the telling one. Draw is selected at index 2, and the line tool joining
    // the first unit pushes it to index 3; an index left at 2 would now mean the line tool, so the
    // selection has to follow the tool and not the number.
    const Case cases[] = {
        {"a unit added", kAddUnit, {"GSelectTool", "GSizeTool", "GDrawTool"}, "GSelectTool"},
        {"a tool added to the first unit while the second unit's tool is selected",
         kAddToolBeforeTheSelected,
         {"GSelectTool", "GSizeTool", "GLineTool", "GDrawTool"},
         "GDrawTool"},
        {"a unit taken out", kRemoveUnit, {"GSelectTool", "GSizeTool"}, "GSelectTool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* controller = new GEditController;
        auto* first = new ToolUnit({new GSelectTool, new GSizeTool(0)});
        auto* second = new ToolUnit({new GDrawTool});
        controller->addUnit(first);
        // When adding the unit is the change under test, the second unit stays out until later and
        // the starting index is left as the controller set it. The other two cases need both units
        // in place first.
        if (c.change != kAddUnit) {
            controller->addUnit(second);
            // For the removal the selected tool belongs to the unit that stays, so it is still
            // offered afterwards. For the added tool it is the second unit's, which lies behind
            // the point of insertion.
            controller->selectToolOfClass(c.change == kRemoveUnit ? "GSelectTool" : "GDrawTool");
        }
        controller->setTool(controller->getCurrentTool());
        std::vector<GTool*> tools;
        // This first ask fills the kept list before anything changes. Without it the later ask
        // might build the list for the first time, and a stale list would go unnoticed.
        ASSERT_TRUE(controller->collectTools(tools, true)) << "the first ask";

        if (c.change == kAddUnit) controller->addUnit(second);
        if (c.change == kAddToolBeforeTheSelected) first->addTool(new GLineTool);
        if (c.change == kRemoveUnit) controller->removeUnit(second);

        controller->collectTools(tools, true);
        std::vector<std::string> classes;
        // Class names are compared instead of pointers, so a failure prints the whole list in a
        // form that can be read.
        for (const GTool* tool : tools) classes.push_back(tool->getClassName());
        EXPECT_EQ(classes, c.classes);
        // The size is cast before the subtraction so that the arithmetic is signed. Four tools
        // give a maximum of 3.
        EXPECT_EQ(controller->getToolIndexValue()->getMax(), int32(c.classes.size()) - 1);
        ASSERT_NE(controller->getCurrentTool(), nullptr);
        EXPECT_EQ(controller->getCurrentTool()->getClassName(), c.selected);
        EXPECT_EQ(currentToolClass(*first), c.selected) << "the units keep their tool";
        // The last tool is reached by its number.
        const std::string last = "Tool " + std::to_string(c.classes.size());
        // Numbers start at 1, so four tools make this "Tool 4" for index 3. In the middle case
        // that tool is selected already and the command cycles its options instead; the answer is
        // still 1 and the tool stays the same, so one expectation fits all cases.
        EXPECT_EQ(sendToolCommand(*controller, last.c_str()), 1);
        EXPECT_EQ(currentToolClass(*first), c.classes.back());
        controller->release();
    }
}

// The steps wrap at both ends: next from 2 gives 0 and previous from 0 gives 2. A number beyond
// the three tools stops at the last one, so "Tool 5" and "Tool 10" both give index 2. A tool's own
// command finds it wherever it stands.
TEST(GEditControllerTest, toolCommandsStepWrapAndNumberThePositions) {
    struct Case {
        int32 start;
        const char8* command;
        int32 expected;
    };
    const Case cases[] = {
        {2, "Next Tool", 0}, {0, "Next Tool", 1},   {0, "Previous Tool", 2}, {1, "Previous Tool", 0},
        {0, "Tool 3", 2},    {1, "Tool 1", 0},      {0, "Tool 5", 2},        {0, "Tool 10", 2},
        {1, "Draw Tool", 2}, {2, "Select Tool", 0},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh controller, so neither the index nor a cycled option carries over
        // from the case before.
        ThreeTools setting;
        setting.controller.selectToolIndex(c.start);
        EXPECT_EQ(sendToolCommand(setting.controller, c.command), 1) << c.command;
        EXPECT_EQ(setting.controller.getToolIndexValue()->getValue(), c.expected)
            << c.start << " " << c.command;
    }
}

// Whether a number is taken does not depend on how many tools there are: "Tool 10" is accepted
// with only three, while "Tool 0" and "Tool 11" fall outside the numbers 1 to 10 and are left for
// others, like a name that no tool has.
TEST(GEditControllerTest, canInterpretAnswersWithoutChangingAndUnknownCommandsAreNotTaken) {
    struct Case {
        const char8* command;
        int32 answer;
    };
    const Case cases[] = {{"Next Tool", 1}, {"Previous Tool", 1}, {"Tool 1", 1}, {"Tool 10", 1},
                          {"Draw Tool", 1}, {"Tool 11", 0},       {"Tool 0", 0}, {"Hammer Tool", 0}};
    ThreeTools setting;
    for (const Case& c : cases) {
        // The last argument turns the command into a question. As the index is expected to stay at
        // 0 after each one, a single setting can serve the whole table.
        EXPECT_EQ(sendToolCommand(setting.controller, c.command, true), c.answer) << c.command;
        EXPECT_EQ(setting.controller.getToolIndexValue()->getValue(), 0) << c.command << " changes nothing";
    }
    // "Next Tool" is a known command, yet without tools there is nothing to step through, and the
    // answer has to be 0 so that the command can go elsewhere.
    auto* empty = new GEditController;
    EXPECT_EQ(sendToolCommand(*empty, "Next Tool", true), 0) << "no tools: not the controller's";
    empty->release();
}

// Selecting a tool that is already current has no visible effect, so the command is put to use for
// stepping through its options, with the tool index left where it is.
TEST(GEditControllerTest, aToolCommandNamingTheCurrentToolCyclesItsOptions) {
    auto* controller = new GEditController;
    auto* unit = new ToolUnit({new ThreeWayTool, new GSelectTool});
    controller->addUnit(unit);
    controller->setTool(controller->getCurrentTool());
    GTool* tool = unit->getToolAt(0);
    // Starting at 1 makes three steps cover the whole cycle: 1 to 2, then round to 0, then back to
    // 1.
    tool->setOptionByIndex(1);
    const int32 expected[] = {2, 0, 1};
    for (const int32 option : expected) {
        EXPECT_EQ(sendToolCommand(*controller, "Tool 1"), 1);
        EXPECT_EQ(tool->getOptionIndex(), option);
        EXPECT_EQ(controller->getToolIndexValue()->getValue(), 0) << "the tool stays";
    }
    // The loop ended at option 1, so one more step gives 2, this time through the tool's own
    // command name instead of its number.
    EXPECT_EQ(sendToolCommand(*controller, "Three Way Tool"), 1);
    EXPECT_EQ(tool->getOptionIndex(), 2) << "its own command cycles too";
    controller->release();
}

TEST(GEditControllerTest, theToolConfigurationKeepsOptionsAndTheIndexAndCapsAStoredIndex) {
    // Declared outside the block because it is all that survives the first controller; what the
    // second one restores can have come from nowhere else.
    FAttributes stored;
    {
        auto* controller = new GEditController;
        auto* unit = new ToolUnit({new GSelectTool, new ThreeWayTool});
        controller->addUnit(unit);
        // Option index 2 on the tool at index 1: the two numbers differ, so mixing them up in
        // storage would show.
        unit->getToolAt(1)->setOptionByIndex(2);
        controller->selectToolIndex(1);
        EXPECT_TRUE(controller->storeToolConfiguration(stored));
        controller->release();
    }
    EXPECT_EQ(stored.getIntValue(GEditController::kSelectedToolIndex), 1);
    EXPECT_EQ(stored.getIntValue("Three Way Tool"), 2);

    auto* controller = new GEditController;
    // The new unit offers the same tools in the same order. The stored option finds its tool by
    // command name and the stored index finds it by position, so both have to match.
    auto* unit = new ToolUnit({new GSelectTool, new ThreeWayTool});
    controller->addUnit(unit);
    EXPECT_TRUE(controller->restoreToolConfiguration(stored));
    EXPECT_EQ(controller->getToolIndexValue()->getValue(), 1);
    EXPECT_EQ(unit->getToolAt(1)->getOptionIndex(), 2);
    EXPECT_EQ(currentToolClass(*unit), "ThreeWayTool") << "the restored index selects the tool";

    // Two tools allow the indexes 0 and 1, so 7 is out of range. Restoring then goes back to the
    // first tool and still answers true, unlike a command such as "Tool 5", which stops at the
    // last tool.
    FAttributes far;
    far.setInt(GEditController::kSelectedToolIndex, 7);
    EXPECT_TRUE(controller->restoreToolConfiguration(far));
    EXPECT_EQ(controller->getToolIndexValue()->getValue(), 0) << "beyond the list: the first tool";
    // Without a stored index the call answers false. The empty list serves again below as the
    // target for a controller that has nothing to store.
    FAttributes none;
    EXPECT_FALSE(controller->restoreToolConfiguration(none)) << "without a stored index";
    controller->release();
    auto* empty = new GEditController;
    EXPECT_FALSE(empty->storeToolConfiguration(none)) << "nothing to store without tools";
    empty->release();
}

TEST(GEditControllerTest, viewersThatTakeTheUnitsToolGetACopyAndOptionsStayInStep) {
    // No "Probe" is sent in this test; the list is here only because the viewers' constructor asks
    // for one.
    std::vector<std::string> heard;
    auto* controller = new GEditController;
    auto* unit = new ToolUnit({new ThreeWayTool});
    controller->addUnit(unit);
    // The unit needs its current tool before the viewers are added, since each one is to receive a
    // copy of it at that moment.
    controller->setTool(controller->getCurrentTool());
    auto* taking = new AnsweringViewer("a", 0, heard);
    auto* second = new AnsweringViewer("b", 0, heard);
    auto* plain = new AnsweringViewer("c", 0, heard, false);
    // The casts give the braced list a single element type, which the loop needs to deduce it. The
    // viewers remain the test's to release after the unit has taken them in.
    for (GViewer* viewer :
         {static_cast<GViewer*>(taking), static_cast<GViewer*>(second), static_cast<GViewer*>(plain)})
        EXPECT_TRUE(unit->addViewer(viewer));
    ASSERT_NE(taking->getOwnTool(), nullptr);
    EXPECT_NE(taking->getOwnTool(), unit->getCurrentTool()) << "a copy of its own";
    EXPECT_NE(taking->getOwnTool(), second->getOwnTool());
    EXPECT_EQ(plain->getOwnTool(), nullptr) << "a viewer without the flag gets none";
    EXPECT_EQ(taking->getEditUnit(), unit);

    // The option is set on the first viewer's own copy, and the controller is then told by hand
    // which tool changed. It has to find the other viewers' tools of the same class and give them
    // the same option index.
    taking->getOwnTool()->setOptionByIndex(2);
    controller->notify(taking->getOwnTool(), 1);
    EXPECT_EQ(second->getOwnTool()->getOptionIndex(), 2) << "the other viewer's tool of the class follows";

    // The removed viewer is still alive through the test's reference, so it can be asked about its
    // unit: the link has to be cleared on both sides. The two viewers left are the ones still
    // listed when they are released below.
    unit->removeViewer(second);
    EXPECT_EQ(second->getEditUnit(), nullptr);
    EXPECT_EQ(unit->countViewers(), 2);
    for (GViewer* viewer :
         {static_cast<GViewer*>(taking), static_cast<GViewer*>(second), static_cast<GViewer*>(plain)})
        viewer->release();
    controller->release();
    // The unit went with the controller and let go of its viewers first (no use after free
    // under ASan).
}

// An answer of 1 or -1 ends the walk and becomes the result. A 0 or a 2 lets it go on, but a 2 is
// remembered: in {2, 0, 1} all three viewers hear the message and the later 1 does not replace the
// 2. If all answer 0, so does the unit.
TEST(GEditUnitControllerTest, messagesReachTheActiveViewerFirstAndAnAnswerEndsTheWalk) {
    struct Case {
        std::vector<int32> answers; // the viewers' answers, the active one first
        int32 expected;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, {"v0", "v1", "v2"}}, {{1, 0, 0}, 1, {"v0"}},
        {{0, -1, 0}, -1, {"v0", "v1"}},     {{2, 0, 1}, 2, {"v0", "v1", "v2"}},
        {{0, 2, 1}, 2, {"v0", "v1", "v2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> heard;
        // The unit stands alone here, without a controller to take it over, so the test releases
        // it itself.
        auto* unit = new GEditUnitController;
        std::vector<AnsweringViewer*> viewers;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            // The joined string lives only until the end of this statement; that is enough because
            // the viewer copies its label.
            viewers.push_back(new AnsweringViewer(("v" + std::to_string(i)).c_str(), c.answers[i], heard));
            unit->addViewer(viewers.back());
        }
        FMessage probe("Probe");
        EXPECT_EQ(unit->handleMessage(&probe), c.expected);
        EXPECT_EQ(heard, c.heard);
        // The viewers pass this message to their base class, so the 1 expected here holds whatever
        // answers the case has set for "Probe".
        FMessage idle("Idle");
        EXPECT_EQ(unit->handleMessage(&idle), 1);
        for (AnsweringViewer* viewer : viewers) viewer->release();
        unit->release();
    }
}

TEST(GEditUnitControllerTest, theActiveViewerIsTheFirstThatCanTakeTheFocus) {
    std::vector<std::string> heard;
    auto* unit = new GEditUnitController;
    auto* first = new AnsweringViewer("first", 0, heard);
    auto* second = new AnsweringViewer("second", 1, heard);
    unit->addViewer(first);
    unit->addViewer(second);
    EXPECT_EQ(unit->getActiveViewer(), first);
    // Making a viewer active also moves it to the front of the unit's list, so the order is now
    // second, first.
    unit->setActiveViewer(second);
    EXPECT_EQ(unit->getViewerAt(0), second);
    first->setFocusable(true);
    // The second viewer keeps its place at the front but can no longer be the active one, and the
    // first takes over from behind it. The walk then starts at the active viewer and not at the
    // front of the list: first hears "Probe" and answers 0, second hears it next and answers 1.
    second->setFocusable(false);
    EXPECT_EQ(unit->getActiveViewer(), first) << "one that cannot take the focus is passed over";
    FMessage probe("Probe");
    EXPECT_EQ(unit->handleMessage(&probe), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    first->release();
    second->release();
    unit->release();
}

// The first unit agrees to closing and the second refuses, so the controller's answer depends on
// which units it holds.
TEST(GEditControllerTest, unitsAreActivatedAndAskedBeforeTheWindowCloses) {
    auto* controller = new GEditController;
    auto* first = new ToolUnit({}, true);
    auto* second = new ToolUnit({}, false);
    controller->addUnit(first);
    controller->addUnit(second);
    EXPECT_TRUE(first->isActive());
    // The unit passes the request on to its controller, which is why the controller then reports
    // it as active and answers false when asked for the same unit again.
    EXPECT_TRUE(second->activate());
    EXPECT_EQ(controller->getActiveUnit(), second);
    EXPECT_FALSE(controller->setActiveUnit(second)) << "already active";
    // The same message is sent before and after the refusing unit is removed. Only the set of
    // units differs between the answers -1 and 1.
    FMessage close(WindowMessage::kCloseRequest);
    EXPECT_EQ(controller->handleMessage(&close), -1) << "a unit refuses: the window stays";
    EXPECT_TRUE(controller->removeUnit(second));
    EXPECT_EQ(controller->getActiveUnit(), first) << "the first remaining unit becomes active";
    EXPECT_EQ(controller->handleMessage(&close), 1);
    EXPECT_FALSE(controller->removeUnit(second)) << "removed already";

    // Neither unit has a tool, yet the message that selects one by index is still answered with 1,
    // as it is addressed to this controller.
    FMessage select(GEditController::kSelectToolMessage);
    select.setInt(GEditController::kIndexAttribute, 0);
    EXPECT_EQ(controller->handleMessage(&select), 1);
    // The controller answers for its own tool index by name, and other names have to reach the
    // window controller's values.
    EXPECT_EQ(controller->findValue(GEditController::kToolValueName), controller->getToolIndexValue());
    EXPECT_NE(controller->findValue("window.close"), nullptr) << "the window controller's values";
    controller->release();
}

TEST(GEditControllerTest, theActionProcessorIsTheOwnTheDefaultOrNone) {
    auto* controller = new GEditController;
    EXPECT_EQ(controller->getActionProcessor(), GActionProcessorBase::getDefaultProcessor());
    // A successful query hands out a reference of its own, released below before the controller's
    // last one.
    UWindow::IWindowContext* context = nullptr;
    ASSERT_EQ(controller->queryInterface(UWindow::IWindowContext::iid, reinterpret_cast<void**>(&context)),
              kResultOk);
    EXPECT_EQ(context->getActionProcessor(),
              static_cast<FUnknown*>(GActionProcessorBase::getDefaultProcessor()));
    context->release();
    // With this flag the controller answers null instead of falling back to the default processor,
    // which exists all the while.
    controller->setFlags(GEditController::kNoActionProcessor);
    EXPECT_EQ(controller->getActionProcessor(), nullptr);
    controller->release();
}

// The fixture supplies the platform, the desktop and a member called controller. A local variable
// of that name hides the member, so tests that need the member as well call theirs edit or
// controllerUnderTest.
class GEditControllerWindowTest : public WindowTest {};

TEST_F(GEditControllerWindowTest, aWindowLowOnTheScreenKeepsAMinimumHeightBelowItsOwn) {
    // The monitor is set by the test, but the screen's rectangle is then read from the desktop,
    // and the expected maximum follows from whatever the desktop reports.
    platform.setMonitors({FRect(0, 0, 1280, 1024)});
    URect screen;
    desktop->getScreenRect(screen);
    struct Case {
        FRect frame;
        int32 minimumHeight;
    };
    // The minimum height is the window's own height less a margin of 150: 300 gives 150 and 400
    // gives 250. At a height of 100 the difference would be negative, so the result is 0. How far
    // down the window stands makes no difference.
    const Case cases[] = {
        {FRect(100, 700, 600, 1000), 150}, // 300 high, its bottom far down the screen
        {FRect(100, 0, 600, 400), 250},
        {FRect(100, 900, 600, 1000), 0}, // lower than the margin: no minimum
    };
    auto* controller = new GEditController;
    controller->addUnit(new ToolUnit({}));
    for (const Case& c : cases) {
        // The rectangle is both input and output. It goes in as the window's frame and comes back
        // holding limits: left and top are the smallest width and height, right and bottom the
        // largest, at one and a half times the screen.
        URect limits(c.frame);
        EXPECT_TRUE(controller->getSizeLimits(limits));
        EXPECT_EQ(limits.rect.top, c.minimumHeight) << c.frame.top;
        EXPECT_LE(limits.rect.top, c.frame.getHeight()) << "never above the window's own height";
        EXPECT_EQ(limits.rect.left, GEditController::kDefaultMinimumWidth);
        EXPECT_EQ(limits.rect.right, int32(1.5 * screen.rect.getWidth()));
        EXPECT_EQ(limits.rect.bottom, int32(1.5 * screen.rect.getHeight()));
    }
    // The cast holds because the only unit added above is a ToolUnit, and the only unit is the
    // active one.
    auto* sized = static_cast<ToolUnit*>(controller->getActiveUnit());
    sized->minimumHeight = 222;
    sized->minimumWidth = 333;
    // By the margin rule a height of 600 would give a minimum of 450. The expected 222 shows that
    // a unit's own minimum takes its place.
    URect limits(FRect(0, 0, 800, 600));
    controller->getSizeLimits(limits);
    EXPECT_EQ(limits.rect.top, 222) << "the unit's minimum";
    EXPECT_EQ(limits.rect.left, 333);
    controller->release();
}

TEST(GEditControllerTest, thePopupToolboxPreferenceIsFiledOnceAndDrivesTheFlag) {
    GPreferenceManager manager;
    GPreferenceManager::install(&manager);
    // Registering twice has to leave a single preference filed, so that callers need not know
    // whether another one came first.
    GEditController::registerPopupToolboxPreference();
    GEditController::registerPopupToolboxPreference();
    EXPECT_EQ(testsupport::countFiled(manager), 1);
    GPreference* found = testsupport::filedUnderKey(manager, GEditController::kPopupToolboxKey);
    ASSERT_NE(found, nullptr);
    // The type is checked with an assertion because the cast below relies on it.
    ASSERT_TRUE(found->isTypeOf("GPrefBoolValue"));
    auto* flag = static_cast<GPrefBoolValue*>(found);
    EXPECT_STREQ(flag->getGroup().text8(), "GEditor");
    EXPECT_STREQ(flag->getKey().text8(), "Popup Toolbox");
    EXPECT_EQ(String(flag->getTitle()), String(u"Popup Toolbox on right Click"));
    EXPECT_TRUE(GEditController::isPopupToolbox()) << "on at start";
    GEditController::setPopupToolbox(false);
    // Binding again to the variable it already has makes the preference take up the value just set
    // through the controller, so the 0 read next comes from the flag itself.
    flag->bind(flag->getVariable());
    EXPECT_EQ(flag->getValue()->getValue(), 0);
    // The flag is static and shared by all controllers, so it is set back to on for the tests that
    // follow.
    GEditController::setPopupToolbox(true);
}

TEST(GEditControllerTest, theControllerAndUnitClassesAreMadeByName) {
    for (const char8* name : {"GEditController", "GEditUnitController"}) {
        // The factory hands over a reference, which the test releases at the end of each round.
        FUnknown* made = ClassFactory::instance(true)->createInstance(name);
        ASSERT_NE(made, nullptr) << name;
        // The interface pointer is taken down to CmObject in two steps, by way of FObject, since
        // getClassName is asked of the object and not of the interface.
        EXPECT_STREQ(static_cast<CmObject*>(static_cast<FObject*>(made))->getClassName(), name);
        made->release();
    }
}

// The frame and its unit point at each other, and neither may be left with a pointer to the other
// once that one has gone. Both orders are tried: first the frame goes before the unit, then the
// unit before the frame.
TEST(GEditFrameTest, aClickOnTheFrameActivatesItsUnitAndEitherGoingFirstIsClean) {
    auto* controller = new GEditController;
    auto* first = new ToolUnit({});
    auto* second = new ToolUnit({});
    controller->addUnit(first);
    controller->addUnit(second);
    // Constructing the frame with a unit is enough to link both sides; no separate call tells the
    // unit about it.
    auto* frame = new GEditFrame(URect(FRect(0, 0, 50, 50)), second);
    EXPECT_EQ(second->getFrame(), frame);
    EXPECT_EQ(frame->getEditController(), controller);
    frame->onMouseDown(UPoint(5, 5));
    EXPECT_EQ(controller->getActiveUnit(), second);
    FMessage menu("ContextMenu");
    // The first unit is made active again so that the menu message has something to change. The
    // frame activates its own unit and still answers 0, leaving the menu to be filled elsewhere.
    controller->setActiveUnit(first);
    EXPECT_EQ(frame->handleMessage(&menu), 0) << "the menu goes on";
    EXPECT_EQ(controller->getActiveUnit(), second);
    frame->release();
    EXPECT_EQ(second->getFrame(), nullptr) << "the frame's going clears the unit's frame";

    auto* kept = new GEditFrame(URect(FRect(0, 0, 50, 50)), first);
    controller->release();
    EXPECT_EQ(kept->getUnit(), nullptr) << "the unit's going clears the frame's unit";
    kept->release();
}

// A unit with a tool bar of the given height and a view of its own.
class ViewUnit : public GEditUnitController {
public:
    explicit ViewUnit(int32 toolbarHeight) : toolbarHeight(toolbarHeight) {}
    // Each call makes a new view for the caller to own. Its place at (5, 5) and its width of 45
    // are there to be overridden, as the controller keeps only the height.
    UView* getToolbar() override { return new UView(URect(FRect(5, 5, 50, 5 + toolbarHeight)), u"bar"); }
    UView* createView(const URect& rect) override { return new UView(rect, u"unit view"); }
    bool getTitle(String& out) override {
        out = String(u"Boxes");
        return true;
    }
    int32 toolbarHeight;
};

TEST_F(GEditControllerWindowTest, theContentPutsTheToolBarOnTopAndTheUnitsViewBelowIt) {
    struct Case {
        int32 toolbarHeight;
        int32 placedHeight;
    };
    // A tool bar without a height gets the default, while one of 24 keeps its own.
    const Case cases[] = {{0, GEditController::kDefaultToolbarHeight}, {24, 24}};
    for (const Case& c : cases) {
        auto* controller = new GEditController;
        auto* unit = new ViewUnit(c.toolbarHeight);
        controller->addUnit(unit);
        // In an area of 400 by 300 a tool bar of 24 is placed at (0, 0) to (400, 24), and the
        // unit's view takes the rest, from 24 down to 300.
        UView* content = controller->createContentView(URect(FRect(0, 0, 400, 300)));
        ASSERT_TRUE(content->isTypeOf("UBaseView"));
        EXPECT_EQ(static_cast<UBaseView*>(content)->getWindowStyle(), GEditController::kContentWindowStyle);
        ASSERT_EQ(content->countSubViews(), 2);
        UView* toolbar = GEditController::findToolbar(content);
        ASSERT_EQ(toolbar, content->getSubViewAt(0)) << "the tool bar comes first";
        EXPECT_EQ(toolbar->getFrameRect().rect, FRect(0, 0, 400, c.placedHeight));
        EXPECT_EQ(toolbar->getAttach(), uint32(UView::kAttachLeft | UView::kAttachRight));
        UView* view = content->getSubViewAt(1);
        EXPECT_EQ(view->getFrameRect().rect, FRect(0, c.placedHeight, 400, 300));
        EXPECT_EQ(view->getAttach(), uint32(UView::kAttachAll));
        EXPECT_EQ(unit->getFrame(), view) << "the unit's view is its frame";

        // Attaching another tool bar replaces the one in place, so the count stays at 2. Passing
        // null takes the tool bar out and puts nothing in its place.
        auto* other = new UView(URect(FRect(0, 0, 10, 0)), nullptr);
        EXPECT_TRUE(controller->attachToolbar(other, content));
        EXPECT_EQ(GEditController::findToolbar(content), other) << "the old tool bar went";
        EXPECT_EQ(content->countSubViews(), 2);
        EXPECT_TRUE(controller->attachToolbar(nullptr, content));
        EXPECT_EQ(GEditController::findToolbar(content), nullptr);
        // The views go before the controller does, which leaves the unit alive to be asked whether
        // it has dropped its frame.
        content->release();
        EXPECT_EQ(unit->getFrame(), nullptr) << "the unit forgets a frame that went";
        controller->release();
    }
}

// Notes the sizes windowSized is told.
class SizedController : public GEditController {
public:
    // Each call adds two rectangles, the old size and then the new client area, so one notice
    // makes a list of two.
    void windowSized(const URect& oldSize, const URect& newClient) override {
        sizes.push_back(oldSize.rect);
        sizes.push_back(newClient.rect);
    }
    std::vector<FRect> sizes;
};

TEST_F(GEditControllerWindowTest, aResizedWindowTellsTheControllerTheOldSizeAndTheNewClientArea) {
    auto* controller = new SizedController;
    UWindow* window = controller->createWindow(URect(FRect(10, 10, 210, 110)), 0);
    // Making the window may have reported sizes already; clearing the list leaves only what the
    // message below causes.
    controller->sizes.clear();
    FMessage sized(WindowMessage::kSized);
    sized.setObject(WindowMessage::kWindowAttribute, window, 0);
    // The test keeps no pointer to this rectangle and passes 1 for it, whereas the window goes in
    // with 0 and is released by the test further down.
    sized.setObject(WindowMessage::kOldSizeAttribute, new URect(FRect(0, 0, 150, 80)), 1);
    EXPECT_EQ(controller->handleMessage(&sized), 1);
    ASSERT_EQ(controller->sizes.size(), 2u);
    EXPECT_EQ(controller->sizes[0], FRect(0, 0, 150, 80));
    // The new size is the client area, counted from (0, 0), and not the window's outer frame with
    // its position on the screen.
    EXPECT_EQ(controller->sizes[1], FRect(0, 0, window->getClientWidth(), window->getClientHeight()));
    window->release();
    controller->release();
}

TEST_F(GEditControllerWindowTest, theWindowIsNamedAfterTheUnitAndKeepsToTheLimits) {
    auto* controller = new GEditController;
    controller->addUnit(new ViewUnit(0));
    // The rectangle is 400 wide and 300 high, which is where the 300 in the expected minimum
    // height below comes from.
    UWindow* window = controller->createWindow(URect(FRect(100, 200, 500, 500)), 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), String(u"Boxes"));
    EXPECT_EQ(GEditController::fromUnknown(window->getController()), controller);
    EXPECT_EQ(window->getFrameRect().rect.left, 100);
    EXPECT_EQ(window->getFrameRect().rect.top, 200);
    ASSERT_EQ(window->countSubViews(), 1);
    EXPECT_EQ(window->getSubViewAt(0)->getAttach(), uint32(UView::kAttachAll));
    URect limits;
    window->getSizeLimits(limits);
    EXPECT_EQ(limits.rect.left, GEditController::kDefaultMinimumWidth);
    EXPECT_EQ(limits.rect.top, 300 - GEditController::kMinimumHeightMargin);
    // Releasing the window takes its views along. The unit has to forget its frame and the
    // controller its window, as both objects live on.
    window->release();
    EXPECT_EQ(controller->getActiveUnit()->getFrame(), nullptr);
    EXPECT_EQ(controller->getWindow(), nullptr);
    // Each of these units could supply a tool bar, but with two of them the controller offers
    // neither.
    auto* lonely = new GEditController;
    lonely->addUnit(new ViewUnit(0));
    lonely->addUnit(new ViewUnit(0));
    EXPECT_EQ(lonely->getToolbar(), nullptr) << "a tool bar only for a single unit";
    lonely->release();
    controller->release();
}

TEST(GEditControllerTest, theToolMenuOffersTheVisibleToolsOnlyWhenThereIsAChoice) {
    auto* hidden = new GDrawTool;
    hidden->setFlags(hidden->getFlags() | GTool::kHidden);
    auto* select = new GSelectTool;
    auto* line = new GLineTool;
    auto* controller = new GEditController;
    // The unit takes over the tools; the pointers kept here serve only to compare titles while the
    // controller is alive.
    controller->addUnit(new ToolUnit({select, hidden, line}));
    auto* menu = new UMenu(String(u"tools"));
    // The answer is the number of entries added: three tools less the hidden one makes 2, in the
    // order of the tool list.
    EXPECT_EQ(controller->getToolMenuItems(*menu), 2) << "the hidden tool is left out";
    ASSERT_EQ(menu->countItems(), 2);
    EXPECT_EQ(String(menu->getItem(0)->getTitle()), String(select->getTitle()));
    EXPECT_EQ(String(menu->getItem(1)->getTitle()), String(line->getTitle()));
    menu->release();
    controller->release();

    // With one visible tool there is nothing to choose, so the menu stays empty and the answer is
    // 0, not 1.
    auto* single = new GEditController;
    single->addUnit(new ToolUnit({new GSelectTool}));
    auto* empty = new UMenu(String(u"tools"));
    EXPECT_EQ(single->getToolMenuItems(*empty), 0) << "a single tool offers no choice";
    EXPECT_EQ(empty->countItems(), 0);
    empty->release();
    single->release();
}

TEST_F(GEditControllerWindowTest, theSettingsGroupIsNamedByTheWindowKey) {
    auto* controller = new GEditController;
    EXPECT_EQ(controller->getSettingsGroup(), nullptr) << "no unit: no key";
    auto* unit = new ToolUnit({});
    controller->addUnit(unit);
    ASSERT_NE(FDefaultPool::instance(), nullptr);
    FDefaults* group = controller->getSettingsGroup();
    ASSERT_NE(group, nullptr);
    // The expected group is looked up with the unit's own getClassName instead of a name spelled
    // out here, so the check holds for whatever class name the unit reports.
    EXPECT_EQ(group, FDefaultPool::instance()->getDefaults(unit->getClassName(), 0, false))
        << "the unit's class name, version 0";
    controller->release();
}

TEST(GEditControllerTest, theToolGroupTakesTheFirstInnerAndLastSwitchBitmapsOfTheSkin) {
    // The demo editor's test skin: its "ToolBarSwitches" names "tool-left", "tool-middle" and
    // "tool-right".
    LoadedSkinFile skin(kDemoEditorSkinFile);
    ASSERT_TRUE(skin.loaded);
    struct Case {
        const char* label;
        std::vector<bool> hidden;
        std::vector<const char8*> bitmaps; // per button; null for a hidden one
    };
    // The first visible button takes the left bitmap, the last visible one the right, and those
    // between share the middle one. A single button is both first and last and gets the left one.
    // With the third tool hidden, the second becomes the last visible and takes the right bitmap.
    const Case cases[] = {
        {"three", {false, false, false}, {"tool-left", "tool-middle", "tool-right"}},
        {"one", {false}, {"tool-left"}},
        {"four", {false, false, false, false}, {"tool-left", "tool-middle", "tool-middle", "tool-right"}},
        // The hidden one keeps its place; the last visible one gets the last switch's bitmap.
        {"hidden middle", {false, true, false}, {"tool-left", nullptr, "tool-right"}},
        {"hidden last", {false, false, true}, {"tool-left", "tool-right", nullptr}},
    };
    for (const Case& c : cases) {
        auto* controller = new GEditController;
        std::vector<GTool*> tools;
        for (size_t i = 0; i < c.hidden.size(); ++i) {
            // Each position gets a tool of a different class, because the tool list takes each
            // class only once; a repeated class would leave fewer buttons than the case expects.
            // The casts give the branches of the conditional one common type.
            GTool* tool = i == 0   ? static_cast<GTool*>(new GSelectTool)
                          : i == 1 ? static_cast<GTool*>(new GDrawTool)
                          : i == 2 ? static_cast<GTool*>(new GLineTool)
                                   : static_cast<GTool*>(new ThreeWayTool);
            if (c.hidden[i]) tool->setFlags(tool->getFlags() | GTool::kHidden);
            tools.push_back(tool);
        }
        controller->addUnit(new ToolUnit(tools));
        UView* group = controller->buildToolGroup(URect(FRect(0, 0, 10, 10)));
        ASSERT_NE(group, nullptr) << c.label;
        // Hidden tools get a button as well, so a button's position in the group equals the tool's
        // index.
        ASSERT_EQ(group->countSubViews(), int32(c.hidden.size())) << c.label;
        for (size_t i = 0; i < c.hidden.size(); ++i) {
            auto* button = static_cast<GToolButton*>(group->getSubViewAt(int32(i)));
            if (!c.bitmaps[i]) {
                // The button of a hidden tool exists but has an empty frame, and it has no bitmap
                // to compare.
                EXPECT_TRUE(button->getFrameRect().rect.isEmpty()) << c.label << " " << i << " takes no room";
                continue;
            }
            EXPECT_EQ(button->getBitmap(), skin.bitmap(c.bitmaps[i])) << c.label << " " << i;
            // The group is asked for with a rectangle of only 10 by 10, so the 30 has to come from
            // the bitmap.
            EXPECT_EQ(button->getFrameRect().rect.getWidth(), 30) << "the strip's width";
            EXPECT_GE(button->getFrameRect().rect.getHeight(), 30) << "at least a quarter of its height";
        }
        group->release();
        controller->release();
    }
    auto* empty = new GEditController;
    EXPECT_EQ(empty->buildToolGroup(URect(FRect(0, 0, 10, 10))), nullptr) << "no tools: no group";
    empty->release();
}

TEST_F(GEditControllerWindowTest, aRightClickOpensThePopupToolboxByThePreferenceAndTheKeysHeld) {
    struct Case {
        bool preference;
        int32 modifiers;
        int32 tools;
        bool opens;
    };
    // With two tools, a held key turns the preference round: the toolbox opens with the preference
    // on and no key, or with it off and a key held. With a single tool it stays shut even when
    // preference and keys would allow it.
    const Case cases[] = {
        {true, 0, 2, true},  {true, 1, 2, false}, {false, 0, 2, false},
        {false, 1, 2, true}, {true, 0, 1, false},
    };
    for (const Case& c : cases) {
        GEditController::setPopupToolbox(c.preference);
        controller.setModifiers(c.modifiers);
        auto* edit = new GEditController;
        std::vector<GTool*> tools{new GSelectTool};
        if (c.tools > 1) tools.push_back(new GDrawTool);
        edit->addUnit(new ToolUnit(tools));
        // The click has to name the view under the mouse. This one stays with the test, which
        // releases it after the message has been handled.
        auto* under = new UView(URect(FRect(0, 0, 10, 10)), nullptr);
        FMessage click(WindowMessage::kRightMouseClick);
        click.setObject(WindowMessage::kMouseViewAttribute, under, 0);
        // Looking for a popup before the click as well means that one already open does not count
        // as opened by it.
        const int32 popups = desktop->findWindowOfType(UWindow::kPopup) ? 1 : 0;
        const int32 answer = edit->handleMessage(&click);
        UWindow* popup = desktop->findWindowOfType(UWindow::kPopup);
        EXPECT_EQ(popup != nullptr && popups == 0, c.opens)
            << "preference " << c.preference << " keys " << c.modifiers << " tools " << c.tools;
        // The answer is checked only when the toolbox opens; in the other cases the click is free
        // to go on with any answer.
        if (c.opens) {
            EXPECT_EQ(answer, 1);
        }
        // The popup is closed before the controller is released, and before the next case, which
        // would otherwise find it still open.
        if (popup) popup->close();
        under->release();
        edit->release();
    }
    // The preference and the keys held outlive this test's controllers, so both are put back to
    // their starting state.
    GEditController::setPopupToolbox(true);
    controller.setModifiers(0);
}

TEST_F(GEditControllerWindowTest, popupToolsIsAvailableAndOpensTheToolboxOnlyWhenCarriedOut) {
    auto* edit = new GEditController;
    edit->addUnit(new ToolUnit({new GSelectTool, new GDrawTool}));
    // The last argument only asks whether the command could be carried out. The answer is 1 in
    // both modes, so the popup window is what tells them apart.
    EXPECT_EQ(sendToolCommand(*edit, GEditController::kPopupTools, true), 1);
    EXPECT_EQ(desktop->findWindowOfType(UWindow::kPopup), nullptr) << "asking opens nothing";
    EXPECT_EQ(sendToolCommand(*edit, GEditController::kPopupTools, false), 1);
    UWindow* popup = desktop->findWindowOfType(UWindow::kPopup);
    EXPECT_NE(popup, nullptr);
    if (popup) popup->close();
    edit->release();
}

// A unit that keeps one number in its stored state.
class StoringUnit : public GEditUnitController {
public:
    explicit StoringUnit(int32 number) : number(number) {}
    // Each unit writes under the same name "Number". The values 11 and 22 can come back to the
    // right units only if the controller keeps each unit's attributes apart from the others'.
    bool storeAttributes(FAttributes& attributes) override { return attributes.setInt("Number", number); }
    bool restoreAttributes(FAttributes& attributes) override { return attributes.getInt("Number", number); }
    int32 number;
};

TEST(GEditControllerTest, everyUnitKeepsItsStateInTheControllersListInUnitOrder) {
    FAttributes stored;
    {
        auto* controller = new GEditController;
        controller->addUnit(new StoringUnit(11));
        controller->addUnit(new StoringUnit(22));
        EXPECT_TRUE(controller->storeAttributes(stored));
        controller->release();
    }
    // The new units have to be added in the same order as the stored ones, because the state is
    // matched by position: the first gets 11 and the second 22.
    auto* controller = new GEditController;
    auto* first = new StoringUnit(0);
    auto* second = new StoringUnit(0);
    controller->addUnit(first);
    controller->addUnit(second);
    EXPECT_TRUE(controller->restoreAttributes(stored));
    EXPECT_EQ(first->number, 11);
    EXPECT_EQ(second->number, 22);
    // The numbers are set back to 0 first; otherwise the 11 left by the first restore would pass
    // for a second one.
    first->number = second->number = 0;
    EXPECT_TRUE(controller->restoreAttributes(stored)) << "the list cursors were rewound";
    EXPECT_EQ(first->number, 11);
    controller->release();
}

// A unit that can carry out the commands it is given (answering "CanInterpret" with 1).
class CommandUnit : public GEditUnitController {
public:
    // Each pair is a category and a command name, compared as exact text with the action's own.
    explicit CommandUnit(std::vector<std::pair<std::string, std::string>> commands)
        : commands(std::move(commands)) {}
    int32 handleMessage(FMessage* message) override {
        // Only a listed pair is answered here. An action that is missing or not listed falls
        // through to the base class, which gives its usual answer.
        if (message && message->isMessage(GAction::kCanInterpretMessage)) {
            auto* action = static_cast<GAction*>(message->getObject(GAction::kActionAttribute));
            for (const auto& [category, name] : commands)
                if (action && category == action->getCategory().text8() && name == action->getName().text8())
                    return 1;
        }
        // Comes before the base class so that a test can choose the unit's answer to the menu
        // message; 0 lets the controller go on to add its entries.
        if (message && message->isMessage("ContextMenu")) return answerToMenu;
        return GEditUnitController::handleMessage(message);
    }
    std::vector<std::pair<std::string, std::string>> commands;
    int32 answerToMenu = 0;
};

TEST(GEditControllerTest, theContextMenuListsTheInterpretableCommandsByCategoryWithoutFile) {
    GCommandManager* manager = GCommandManager::instance();
    ASSERT_NE(manager, nullptr);
    // The command manager is shared with the rest of the program. Its lock is lifted for
    // registering and put back to the state found here at the end.
    const bool locked = manager->isLocked();
    manager->setLocked(false);
    manager->registerCommand("File", "CtxSave", u"Ctx Save");
    manager->registerCommand("CtxEdit", "CtxUndo", u"Ctx Undo");
    manager->registerCommand("CtxEdit", "CtxRedo", u"Ctx Redo");
    manager->registerCommand("CtxView", "CtxZoom", u"Ctx Zoom");
    manager->registerCommand("CtxView", "CtxPan", u"Ctx Pan");
    manager->registerCommand("CtxNone", "CtxNothing", u"Ctx Nothing");

    auto* controller = new GEditController;
    // "CtxPan" and "CtxNothing" are registered but missing from this list. That leaves CtxView
    // with one command on offer and CtxNone with none, while "CtxSave" is listed to show that
    // "File" is left out even when a unit could carry it out.
    auto* unit = new CommandUnit(
        {{"File", "CtxSave"}, {"CtxEdit", "CtxUndo"}, {"CtxEdit", "CtxRedo"}, {"CtxView", "CtxZoom"}});
    controller->addUnit(unit);
    auto* menu = new UMenu(String(u"context"));
    // The entry already in the menu stands for what a view has added itself; the separator is
    // expected because there is something to separate from.
    menu->addItem(String(u"A view's own entry"), 1, nullptr);
    FMessage message(kContextMenuMessage);
    message.setObject(kContextMenuKey, menu, 0);
    EXPECT_EQ(controller->handleMessage(&message), kContextMenuComplete);

    std::vector<std::string> titles;
    for (int32 i = 0; i < menu->countItems(); ++i)
        titles.push_back(String(menu->getItem(i)->getTitle()).text8());
    // The four are the view's own entry, the separator, the CtxEdit submenu and the single CtxView
    // entry.
    ASSERT_GE(titles.size(), 4u);
    EXPECT_EQ(titles[1], "~-~") << "a separator after the view's own entry";
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "~-~"), 1);
    UMenu* edit = menu->findSubMenu(String(u"CtxEdit"));
    ASSERT_NE(edit, nullptr) << "several commands of a category go into its submenu";
    ASSERT_EQ(edit->countItems(), 2);
    EXPECT_EQ(String(edit->getItem(0)->getTitle()), String(u"Ctx Undo"));
    // Two commands are registered in CtxView but only one can be carried out, and it is that
    // number which decides between a submenu and a single entry joined with the category's name.
    EXPECT_NE(menu->findItemByTitle(String(u"CtxView - Ctx Zoom")), nullptr) << "one command: one entry";
    EXPECT_EQ(menu->findItemByTitle(String(u"CtxView - Ctx Pan")), nullptr);
    for (const std::string& title : titles) {
        EXPECT_EQ(title.find("Ctx Save"), std::string::npos) << "nothing of \"File\"";
        EXPECT_EQ(title.find("CtxNone"), std::string::npos) << "a category with nothing to offer is left out";
    }
    menu->release();

    // The controller's own flag leaves the commands out; a unit's -1 discards the menu.
    controller->setFlags(GEditController::kNoCommandItems);
    auto* plain = new UMenu(String(u"context"));
    FMessage again(kContextMenuMessage);
    again.setObject(kContextMenuKey, plain, 0);
    unit->answerToMenu = kContextMenuCancel;
    EXPECT_EQ(controller->handleMessage(&again), kContextMenuCancel);
    EXPECT_EQ(plain->countItems(), 0);
    plain->release();
    controller->release();
    // The three test categories can go as a whole. From "File" only the one command is taken out,
    // since that category may hold commands of others.
    for (const char8* category : {"CtxEdit", "CtxView", "CtxNone"}) manager->removeCategory(category);
    manager->removeCommand("File", "CtxSave");
    manager->setLocked(locked);
}

// A select tool with a bitmap of its own.
class IconSelectTool : public GSelectTool {
public:
    // The tool holds the bitmap's only reference from its creation, so the menu items have to be
    // checked while the tool is still alive.
    ~IconSelectTool() override { icon->release(); }
    UBitmap* getIcon() override { return icon; }
    UBitmap* icon = new UBitmap;
};

TEST(GEditControllerTest, theToolMenuShowsEachToolsIcon) {
    auto* select = new IconSelectTool;
    auto* line = new GLineTool;
    auto* controller = new GEditController;
    controller->addUnit(new ToolUnit({select, line}));
    auto* menu = new UMenu(String(u"tools"));
    ASSERT_EQ(controller->getToolMenuItems(*menu), 2);
    EXPECT_EQ(menu->getItem(0)->getIconImage(), static_cast<FObject*>(select->icon));
    // The expected value is whatever the line tool itself gives, so the check compares the menu
    // with the tool and not with a fixed bitmap.
    EXPECT_EQ(menu->getItem(1)->getIconImage(), static_cast<FObject*>(line->getIcon()))
        << "none without a skin";
    menu->release();
    controller->release();
}

// With a menu bar of its window (every window has its own in this application mode) the editor's
// context menu offers what the bar offers for it, in the bar's shape; a window without a bar
// falls back to the command manager's categories.
TEST_F(GEditControllerWindowTest, theContextMenuTakesTheWindowsMenuBarWhenThereIsOne) {
    // The rest of the test relies on windows having menu bars of their own, so it stops here in
    // any other application mode.
    ASSERT_EQ(controller.getApplicationMode(), 1);
    GCommandManager* manager = GCommandManager::instance();
    const bool locked = manager->isLocked();
    manager->setLocked(false);
    manager->registerCommand("CtxBarLone", "CtxLone", u"Ctx Lone");
    // The commands are made directly and not registered with the command manager. They are
    // collected here so that the test can release them once the menus are no longer needed.
    std::vector<GCommand*> commands;
    auto makeMenu = [&](const char* title, const char* category, std::initializer_list<const char*> names) {
        auto* menu = new UMenu(String(title));
        for (const char* name : names) {
            commands.push_back(new GCommand(category, name));
            menu->addItem(String(name), 0, commands.back());
        }
        return menu;
    };
    auto* bar = new UMenuBar;
    bar->addMenu(makeMenu("Bar Edit", "CtxBarEdit", {"Cut", "Copy", "Paste"}));
    bar->addMenu(makeMenu("Bar View", "CtxBarView", {"Zoom", "Pan"}));
    auto* controllerUnderTest = new GEditController;
    // Of the bar's five commands the unit can carry out three: two from the first menu and one
    // from the second. The fourth pair is known only to the command manager and shows which source
    // was used.
    controllerUnderTest->addUnit(new CommandUnit(
        {{"CtxBarEdit", "Cut"}, {"CtxBarEdit", "Paste"}, {"CtxBarView", "Pan"}, {"CtxBarLone", "CtxLone"}}));
    JournalWindow* withBar = openWindow("with bar");
    withBar->setMenuBar(bar);
    // The window holds the bar from here on, so the test gives up its own reference.
    bar->release();
    JournalWindow* withoutBar = openWindow("without bar");

    auto contextMenuOf = [&](UWindow* window) {
        auto* menu = new UMenu(String(u"context"));
        menu->addItem(String(u"Own"), 1, nullptr);
        FMessage message(kContextMenuMessage);
        message.setObject(kContextMenuKey, menu, 0);
        // The window named in the message is the one whose menu bar is consulted; it is all that
        // differs between the two calls.
        message.setObject(kContextWindowKey, window, 0);
        EXPECT_EQ(controllerUnderTest->handleMessage(&message), kContextMenuComplete);
        std::vector<std::string> titles;
        for (int32 i = 0; i < menu->countItems(); ++i) {
            UMenuItem* item = menu->getItem(i);
            std::string title = String(item->getTitle()).text8();
            // A submenu is written into its item's title as a list in brackets, for example "Bar
            // Edit[Cut,Paste]", so that one list of strings shows the whole shape of the menu.
            if (UMenu* sub = item->getSubMenu())
                for (int32 j = 0; j < sub->countItems(); ++j)
                    title += std::string(j ? "," : "[") + String(sub->getItem(j)->getTitle()).text8() +
                             (j + 1 == sub->countItems() ? "]" : "");
            titles.push_back(title);
        }
        menu->release();
        return titles;
    };
    // "Copy" and "Zoom" cannot be carried out and drop out. Two commands remain under "Bar Edit",
    // which stays a submenu, while "Bar View" has one left and shrinks to a single entry named
    // after menu and command.
    EXPECT_EQ(contextMenuOf(withBar),
              (std::vector<std::string>{"Own", "~-~", "Bar Edit[Cut,Paste]", "Bar View - Pan"}));
    const std::vector<std::string> fallback = contextMenuOf(withoutBar);
    EXPECT_NE(std::find(fallback.begin(), fallback.end(), "CtxBarLone - Ctx Lone"), fallback.end())
        << "no bar: the command manager's commands";
    // The window without a bar must not pick up entries from the other window's bar.
    EXPECT_EQ(std::find(fallback.begin(), fallback.end(), "Bar View - Pan"), fallback.end());

    // The bar is taken off the window before the commands its items refer to are released below.
    withBar->setMenuBar(nullptr);
    withBar->close();
    withoutBar->close();
    controllerUnderTest->release();
    for (GCommand* command : commands) command->release();
    manager->removeCategory("CtxBarLone");
    manager->setLocked(locked);
}

} // namespace
