// The editor of the tool-configuration harness and of its seeds: an edit controller with one unit
// of the four standard tools (select, size, draw with three options, line) and two viewers that
// take the unit's tool, the select tool current. The seed writer stores its tool configuration
// under "Tool Configuration" of the window's settings group, the harness restores it from there.
#pragma once

#include "sequencer/ui/tools/window/gdrawtool.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/geditunitcontroller.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gsizetool.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/win/urect.h"

namespace toolconfigurationseeds {

// The settings group the editor's window keeps its state in.
constexpr const char8* kGroup = "FuzzEditor";
constexpr int32 kToolCount = 4;

struct Editor {
    Editor() {
        unit->addTool(new GSelectTool);
        unit->addTool(new GSizeTool(0));
        draw = new GDrawTool;
        for (const char16* name : {u"Pencil", u"Brush", u"Spray"})
            draw->addOption(name, 1 + draw->countOptions(), nullptr, nullptr);
        unit->addTool(draw);
        unit->addTool(new GLineTool);
        controller->addUnit(unit);
        for (GViewer*& viewer : viewers) {
            viewer = new GViewer(URect(FRect(0, 0, 200, 100)));
            viewer->setViewerFlags(GViewer::kTakesUnitTool);
            unit->addViewer(viewer);
        }
        controller->setTool(controller->getCurrentTool());
    }
    ~Editor() {
        for (GViewer* viewer : viewers) viewer->release();
        controller->release();
    }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    GEditController* controller = new GEditController;
    GEditUnitController* unit = new GEditUnitController;
    GDrawTool* draw = nullptr;
    GViewer* viewers[2] = {};
};

// The seeds: the tool selected and the draw tool's option.
struct Seed {
    const char* name;
    int32 toolIndex;
    int32 drawOption;
};
constexpr Seed kSeeds[] = {
    {"select-tool", 0, 0},
    {"draw-tool-third-option", 2, 2},
    {"line-tool", 3, 1},
};

} // namespace toolconfigurationseeds
