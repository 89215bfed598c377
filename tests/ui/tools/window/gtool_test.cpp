// The tool base and the standard tools without a viewer: options, the cursor rule, copies, the
// fixed texts and the edge a size tool would take.
#include "sequencer/ui/tools/window/gtool.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/buttons/uradiogroup.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/tools/window/gdrawtool.h"
#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gsizemanipulator.h"
#include "sequencer/ui/tools/window/gsizetool.h"
#include "sequencer/ui/tools/window/gtoolpanel.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/ui/boxviewer.h"
#include "tests/support/ui/toolcursors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A tool without options reports tag 0 and index -1. Tag and index are separate numbers: after the
// two additions tag 7 sits at index 0 and tag 3 at index 1. hasOption needs the name and the tag
// to match the same option, and it compares names case-sensitively.
TEST(Tool, theFirstOptionAddedBecomesCurrentAndLaterOnesDoNotChangeIt) {
    GLineTool tool;
    EXPECT_EQ(tool.getOption(), 0);
    EXPECT_EQ(tool.getOptionIndex(), -1);
    tool.addOption(u"Fine", 7, nullptr, nullptr);
    tool.addOption(u"Coarse", 3, nullptr, nullptr);
    EXPECT_EQ(tool.getOption(), 7);
    EXPECT_EQ(tool.getOptionIndex(), 0);
    EXPECT_TRUE(tool.hasOption(u"Coarse", 3));
    EXPECT_FALSE(tool.hasOption(u"Coarse", 7));
    EXPECT_FALSE(tool.hasOption(u"coarse", 3));
    tool.setOptionByIndex(1);
    EXPECT_EQ(tool.getOption(), 3);
    // Two options make 0 and 1 the valid indexes, so 2 probes just past the end and -1 just below
    // the start. Neither may clear or clamp the choice, which stays at tag 3.
    tool.setOptionByIndex(2);
    tool.setOptionByIndex(-1);
    EXPECT_EQ(tool.getOption(), 3) << "an index outside the options does nothing";
}

// A cursor mode from 1 to 5 picks a fixed cursor and ignores the options; in mode 0 the current
// option's cursor is used. Whatever finds no cursor yields none: an option added without one, tag
// -1, an empty option list, or mode 9 together with tag 5, which no option carries.
TEST(Tool, theCursorModeWinsOverTheOptionsCursor) {
    ToolCursors cursors;
    // This reference belongs to the test. It is given back only after the loop, when each
    // iteration's tool has already been destroyed.
    UCursor* own = new UCursor();
    struct Case {
        const char* name;
        int32 mode;
        bool withOptions;
        int32 option;
        std::string expected;
    };
    const Case cases[] = {
        {"size horizontal", 1, true, 1, "size-horizontal"},
        {"size vertical", 2, false, 0, "size-vertical"},
        {"size sw-ne whatever the options", 3, true, 2, "size-sw-ne"},
        {"size nw-se", 4, false, 0, "size-nw-se"},
        {"pencil", 5, false, 0, "pencil"},
        {"the option's cursor", 0, true, 2, "other"},
        {"an option without cursor", 0, true, 1, "none"},
        {"no option", 0, true, -1, "none"},
        {"no options at all", 0, false, 0, "none"},
        {"a tag no option has", 9, true, 5, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GSelectTool tool;
        if (c.withOptions) {
            tool.addOption(u"plain", 1, nullptr, nullptr);
            tool.addOption(u"own", 2, nullptr, own);
        }
        // Set after the options are added, because the first addition makes its own tag current.
        // The tag need not belong to an option: -1 and 5 are used to show that the cursor lookup
        // copes with that.
        tool.setOption(c.option);
        tool.setCursorMode(c.mode);
        UCursor* cursor = tool.getCursor(UPoint(0, 0));
        EXPECT_EQ(ToolCursors::nameOf(cursor), c.expected);
        // The name "other" does not say which cursor came back, so the pointer is compared as
        // well.
        if (c.expected == "other") {
            EXPECT_EQ(cursor, own);
        }
    }
    own->release();
}

// Nearly every setting is moved away from its starting value first, so that a field the copy
// misses shows up as a difference. The modifier state goes the other way: it is 4 in the source
// and must be 0 in the copy.
TEST(Tool, aCopyKeepsTheSettingsAndCopiesTheOptionsButNotTheViewerOrModifiers) {
    GSelectTool tool(nullptr, true);
    tool.setName(u"Arrow");
    tool.addOption(u"A", 4, nullptr, nullptr);
    tool.addOption(u"B", 5, nullptr, nullptr);
    tool.setOption(5);
    tool.setCursorMode(2);
    tool.setModifierState(4);
    tool.setCrossHair(true);
    tool.setShowsVerticalLine(false);
    tool.setSelectionKinds(2);
    auto* copy = static_cast<GSelectTool*>(tool.clone());
    EXPECT_EQ(copy->getModifierState(), 0);
    EXPECT_EQ(copy->getFlags(), tool.getFlags());
    // A default select tool has flags 0x1C9. This one has 0x200 on top, 0x3C9 together, and the
    // copy must carry both parts.
    EXPECT_EQ(copy->getFlags(), 0x1C9 | 0x200);
    EXPECT_EQ(copy->getOption(), 5);
    EXPECT_EQ(copy->getCursorMode(), 2);
    EXPECT_EQ(copy->getSelectionKinds(), 2);
    EXPECT_TRUE(copy->hasCrossHair());
    EXPECT_FALSE(copy->showsVerticalLine());
    EXPECT_TRUE(copy->showsHorizontalLine());
    EXPECT_EQ(copy->getViewer(), nullptr);
    EXPECT_EQ(copy->getPanel(), nullptr);
    EXPECT_EQ(copy->getName(), String(u"Arrow"));
    ASSERT_EQ(copy->countOptions(), 2);
    // The option objects must differ while their tags agree: the copy has its own options, so
    // changing one in the copy does not reach the source.
    EXPECT_NE(copy->getOptionAt(1), tool.getOptionAt(1));
    EXPECT_EQ(copy->getOptionAt(1)->getTag(), 5);
    // clone hands its caller a reference, while the source lives on the stack and needs no
    // release.
    copy->release();
}

// Pins the fixed strings and default settings of each tool in one table. Changing a default here
// also shifts what a copy starts from, since the copy test counts on 0x1C9 for the select tool.
TEST(Tool, theStandardToolsTextsAndSettings) {
    ToolCursors cursors;
    GSelectTool select;
    GSizeTool size(GSizeTool::kLeft | GSizeTool::kRight);
    GDrawTool draw;
    GLineTool line;
    struct Case {
        GTool* tool;
        const char16* title;
        const char8* command;
        const char8* className;
        int32 flags;
        int32 kinds;
        bool crossHair;
        bool previousGridLine;
    };
    const Case cases[] = {
        {&select, u"Object Selection", "Select Tool", "GSelectTool", 0x1C9, 1, false, false},
        {&size, u"Size Objects", "Size Tool", "GSizeTool", 0x1, 0, false, false},
        {&draw, u"Draw", "Draw Tool", "GDrawTool", 0, 1, true, true},
        {&line, u"Line", "Curve Tool", "GLineTool", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(String(c.tool->getTitle()), String(c.title));
        // No name has been set yet, so getName falls back to the title.
        EXPECT_EQ(c.tool->getName(), String(c.title));
        EXPECT_STREQ(c.tool->getCommandName(), c.command);
        EXPECT_TRUE(c.tool->isTypeOf(c.className));
        EXPECT_TRUE(c.tool->isTypeOf("GTool"));
        EXPECT_EQ(c.tool->getFlags(), c.flags);
        EXPECT_EQ(c.tool->getSelectionKinds(), c.kinds);
        EXPECT_EQ(c.tool->hasCrossHair(), c.crossHair);
        EXPECT_EQ(c.tool->snapsToPreviousGridLine(), c.previousGridLine);
        EXPECT_TRUE(c.tool->allowsSnapping());
        EXPECT_EQ(c.tool->getIcon(), nullptr) << "no skin description";
    }
    EXPECT_EQ(ToolCursors::nameOf(draw.getCursor(UPoint(0, 0))), "pencil");
    EXPECT_EQ(ToolCursors::nameOf(line.getCursor(UPoint(0, 0))), "cross");
    // Only the select and draw tools keep a name.
    size.setName(u"Trim");
    // setName has no effect on a size tool: it still answers with its title.
    EXPECT_EQ(size.getName(), String(u"Size Objects"));
    draw.setName(u"Pencil");
    EXPECT_EQ(draw.getName(), String(u"Pencil"));
}

// The cases fix the edge bits as left 1, top 2, right 4 and bottom 8. Each axis is decided by
// itself: if both of its edges are offered, the half holding the point picks one, and if only one
// is offered it is taken wherever the point lies.
TEST(Tool, theEdgeASizeToolTakesDependsOnWhichHalfOfTheObjectThePressIsIn) {
    // The object from (100, 50) to (201, 91): its middle is at x 150 and y 70.
    const FRect object(100, 50, 201, 91);
    struct Case {
        const char* name;
        int32 edges;
        UPoint where;
        int32 taken;
    };
    // Halving drops the fraction, (100 + 201) / 2 = 150 and (50 + 91) / 2 = 70, and a point
    // exactly on the middle counts as right or bottom. With edges 14 at (101, 51), right is alone
    // on its axis and stays (4), and top wins over bottom (2), which gives 6.
    const Case cases[] = {
        {"a single edge anywhere", 4, UPoint(101, 51), 4},
        {"left and right, left half", 5, UPoint(149, 60), 1},
        {"left and right, at the middle", 5, UPoint(150, 60), 4},
        {"top and bottom, upper half", 10, UPoint(120, 69), 2},
        {"top and bottom, at the middle", 10, UPoint(120, 70), 8},
        {"all four: always a corner", 15, UPoint(149, 69), 3},
        {"all four, lower right", 15, UPoint(190, 85), 12},
        {"left with top", 3, UPoint(190, 85), 3},
        {"right with top and bottom", 14, UPoint(101, 51), 6},
        {"none", 0, UPoint(120, 60), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GSizeTool::edgesAt(c.edges, object, c.where), c.taken);
    }
}

// Records the "ToolConfigure" messages it gets: the option tag and whether the tool came along.
class ConfiguredViewer : public BoxViewer {
public:
    ConfiguredViewer() : BoxViewer(FRect(0, 0, 200, 100)) {}
    // Returns 1 for the message it records; other messages go on to BoxViewer so that the viewer
    // keeps its normal behaviour.
    int32 handleMessage(FMessage* message) override {
        if (std::string(message->getID()) == GTool::kToolConfigure) {
            tags.push_back(int32(message->getInt(GTool::kOptionTag)));
            tools.push_back(message->getObject(GTool::kToolAttribute));
            return 1;
        }
        return BoxViewer::handleMessage(message);
    }
    std::vector<int32> tags;
    // Plain pointers for comparing identity; no reference is taken on the tools.
    std::vector<CmObject*> tools;
};

// Giving the tool a viewer announces the current tag at once, and later changes of the option are
// announced too. Tag 0, the state before any option is added, is announced, whereas kNoOption is
// not when a viewer is attached.
TEST(Tool, aToolAnnouncesItsOptionToTheViewerItIsGiven) {
    auto* viewer = new ConfiguredViewer;
    GLineTool tool;
    tool.setViewer(viewer);
    ASSERT_EQ(viewer->tags, std::vector<int32>{0}) << "even without options";
    EXPECT_EQ(viewer->tools[0], &tool);
    tool.addOption(u"Fine", 7, nullptr, nullptr);
    // Adding the first option already makes 7 current. Adding it and then setting 7 must result in
    // one message for the pair, not two.
    tool.setOption(7);
    EXPECT_EQ(viewer->tags, (std::vector<int32>{0, 7}));
    tool.setOption(GTool::kNoOption);
    EXPECT_EQ(viewer->tags, (std::vector<int32>{0, 7, -1}));
    // Detaching first makes the second setViewer a real change, so the unchanged count of 3 shows
    // that the missing option keeps it silent.
    tool.setViewer(nullptr);
    tool.setViewer(viewer);
    EXPECT_EQ(viewer->tags.size(), 3u) << "no option: nothing is announced";
    // The tool is destroyed after the viewer's release, so it has to let go of the viewer before
    // that.
    tool.setViewer(nullptr);
    viewer->release();
}

// The cursor depends on how many edges are left for the box under the point. Edges 5 at (110, 60)
// reduce to left alone, which gives the sizing cursor; edges 15 at (150, 60) reduce to right and
// top, 4 + 2 = 6, a corner, which gives the arrow.
TEST(Tool, theSizeToolShowsTheSizingCursorOverASingleEdgeOnly) {
    ToolCursors cursors;
    auto* viewer = new BoxViewer(FRect(0, 0, 300, 200));
    viewer->addBox(FRect(100, 50, 201, 91));
    struct Case {
        const char* name;
        int32 edges;
        UPoint where;
        std::string cursor;
    };
    const Case cases[] = {
        {"left and right, left half", 5, UPoint(110, 60), "size-vertical"},
        {"left and right, right half", 5, UPoint(190, 60), "size-vertical"},
        {"top and bottom", 10, UPoint(190, 85), "size-vertical"},
        {"all four: a corner everywhere", 15, UPoint(150, 60), "arrow"},
        {"left with top: a corner", 3, UPoint(110, 60), "arrow"},
        {"away from the box", 5, UPoint(20, 20), "arrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GSizeTool tool(c.edges, viewer);
        EXPECT_EQ(ToolCursors::nameOf(tool.getCursor(c.where)), c.cursor);
    }
    // Same edges and point as the first case, so the viewer is the only difference: without one
    // there is no box to look up.
    GSizeTool alone(5);
    EXPECT_EQ(ToolCursors::nameOf(alone.getCursor(UPoint(110, 60))), "arrow") << "no viewer";
    viewer->release();
}

// A viewer whose cross-hair settings show the lines or not, as the test says.
class CrossHairViewer : public BoxViewer {
public:
    CrossHairViewer() : BoxViewer(FRect(0, 0, 200, 100)) {}
    // Reads the field at each call, so a single viewer can serve cases with different settings.
    bool isCrossHairEnabled() override { return enabled; }
    bool enabled = false;
};

// The hook is present only if the viewer's settings and the tool's own wish agree; either one
// being off leaves the manipulator without hooks.
TEST(Tool, theDrawAndLineToolsMakeTheirManipulatorsWithTheCrossHairWhenBothWantIt) {
    auto* viewer = new CrossHairViewer;
    struct Case {
        const char* name;
        bool enabled;
        bool toolWants;
        int32 hooks;
    };
    const Case cases[] = {{"both", true, true, 1},
                          {"settings off", false, true, 0},
                          {"the tool does not want it", true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer->enabled = c.enabled;
        GDrawTool draw;
        draw.setCrossHair(c.toolWants);
        GManipulator* made = draw.createManipulator(viewer, UPoint(5, 5));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->getClassName(), "GDirectManipulator");
        EXPECT_EQ(made->countHooks(), c.hooks);
        if (c.hooks) {
            EXPECT_STREQ(made->getHook(0)->getClassName(), "GCrossHairCursorManipHook");
        }
        // createManipulator gives the caller a reference, so each manipulator made here is
        // released before the viewer is.
        made->release();
        // The size manipulator asks the settings alone.
        GSizeManipulator sizing(viewer, UPoint(5, 5), GSizeManipulator::kRightEdge, FRect(0, 0, 10, 10),
                                FRect(), nullptr);
        // The third case tells the two apart: with the settings on and the tool unwilling, the
        // draw tool's manipulator has 0 hooks but this one has 1.
        EXPECT_EQ(sizing.countHooks(), c.enabled ? 1 : 0);
    }
    GLineTool line;
    GManipulator* made = line.createManipulator(viewer, UPoint(5, 5));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getClassName(), "GLineManipulator");
    made->release();
    viewer->release();
}

// The link runs both ways: the tool moves the palette's choice when its option changes, and the
// palette clears the tool's pointer when it is destroyed. The tool's pointer does not keep the
// palette alive, as the single release below ends it.
TEST(Tool, aToolFollowsItsPaletteAndForgetsItWhenItGoes) {
    ASSERT_NE(UpdateHandler::instance(true), nullptr);
    GDrawTool tool;
    for (int32 i = 0; i < 3; ++i) tool.addOption(u"option", 10 + i, nullptr, nullptr);
    auto* panel = new GToolPanel(&tool, nullptr);
    tool.setPanel(panel);
    EXPECT_EQ(tool.getPanel(), panel);
    // The options carry tags 10, 11 and 12, so tag 12 is index 2, and the palette's group holds
    // the index rather than the tag.
    tool.setOption(12);
    // A missing group becomes a null choice, which the next assertion reports instead of the test
    // crashing.
    UValue* choice = panel->getGroup() ? panel->getGroup()->getValue() : nullptr;
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->getValue(), 2) << "the palette shows the option's index";
    tool.openToolPanel(nullptr);
    EXPECT_EQ(tool.getPanel(), panel) << "one palette at a time";
    panel->release();
    EXPECT_EQ(tool.getPanel(), nullptr) << "the palette went away";
    GLineTool bare;
    bare.openToolPanel(nullptr);
    EXPECT_EQ(bare.getPanel(), nullptr) << "no options, no palette";
}

} // namespace
