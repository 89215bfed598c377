// The demo editor's document and its viewers: coloured boxes in two viewers of one edit unit,
// one above the other inside the window's scroll view. Each viewer keeps its own boxes; the
// second one shows its content mirrored (laid out from the right edge), the way a second viewer
// of one edit unit looks at the same kind of data from the other side.
//
// The viewers answer the tools with their boxes (under a point, inside a rubber band, their
// rectangles), snap points to a 10-pixel grid, report each selection change, and carry out the
// "Move", "Duplicate", "Size" and "LineManipulation" actions of the tools as undoable edits in the
// edit controller's action processor (the process's default one without it). Each change is
// reported as a line. Main thread only.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/commands/gactiontarget.h"
#include "sequencer/ui/tools/window/geditunitcontroller.h"
#include "sequencer/ui/tools/window/gsizetool.h"
#include "sequencer/ui/tools/window/gviewer.h"

#include <functional>
#include <string>
#include <vector>

class GAction;
class GActionProcessorBase;

namespace demoeditor {

// One reported line of the program (printed and flushed at once).
using Report = std::function<void(const std::string&)>;

struct BoxData {
    int32 id = 0;
    FRect rect;
    uint32 colour = 0; // 0xRRGGBB
};

// A box as the viewer's object.
class DemoBox : public CmObject {
public:
    FOBJECT_TYPE(DemoBox, CmObject)
    explicit DemoBox(const BoxData& data) : data(data) {}
    CmObject* clone() const override { return new DemoBox(data); }
    BoxData data;
};

class DemoBoxView;

// One undoable edit of a viewer's boxes: boxes whose rects change (each from its rect before to
// its rect after) and boxes that are added, which undo takes out again. It holds a reference on
// its viewer, so that an entry of the history never points at a viewer that went.
class DemoBoxEdit : public GActionTarget {
public:
    FOBJECT_TYPE(DemoBoxEdit, GActionTarget)
    explicit DemoBoxEdit(DemoBoxView* view);
    DemoBoxEdit(const DemoBoxEdit&) = delete;
    DemoBoxEdit& operator=(const DemoBoxEdit&) = delete;
    ~DemoBoxEdit() override;

    CmObject* clone() const override { return nullptr; }

    // A change that leaves the rect as it is is not kept.
    void changeBox(int32 id, const FRect& before, const FRect& after);
    void addBox(const BoxData& box);
    bool isEmpty() const { return changes.empty() && added.empty(); }

    bool doIt() override;
    bool undoIt() override;
    bool redoIt() override { return doIt(); }

private:
    struct Change {
        int32 id;
        FRect before;
        FRect after;
    };
    DemoBoxView* view;
    std::vector<Change> changes;
    std::vector<BoxData> added;
};

class DemoBoxView : public GViewer {
public:
    // A viewer of that size named name, with the boxes given; the mirrored one is the second
    // viewer of the unit.
    DemoBoxView(const FRect& frame, const char16* name, int32 number, bool mirrored,
                const std::vector<BoxData>& boxes, Report report);
    ~DemoBoxView() override;

    CmObject* clone() const override { return nullptr; }
    // The background, then each box filled with its colour, the later ones on top.
    bool drawSubViews(const URect& update) override;
    // "Interpret" of the tools' actions, each one undoable edit: "Move" and "Duplicate" move (or
    // copy) the selected boxes by the way from "Origin" to "Destination"; "Size" gives the
    // "Object" its "NewSize" and, with "SizeSelection", moves the same edge of every other
    // selected box by as much (to the same position with "Common Position"); "LineManipulation"
    // adds a line box from "Start" to "End". Each reports "action <name>" and the flags it
    // carried (" No Snapping", " Common Position", " SizeSelection") first.
    int32 handleMessage(FMessage* message) override;
    // Rounds the point to the grid.
    bool snapPoint(UPoint& point, CmObject* source) override;

    CmObject* findObjectAt(const UPoint& where) override;
    bool collectObjectsInRect(const URect& rect, CmContainer& list) override;
    bool getObjectRect(CmObject* object, URect& rect) override;
    // Reports "selection <view> <ids>".
    bool endSelectionChange(GSelection* changed) override;

    int32 getNumber() const { return number; }
    bool isMirrored() const { return mirrored; }
    int32 countBoxes() const { return static_cast<int32>(boxes.size()); }
    // The box with that id, or null.
    DemoBox* findBox(int32 id) const;

    // The edits; each redraws and reports "box <view> <id> <l> <t> <r> <b>". False for an
    // unknown id.
    bool moveBox(int32 id, int32 dx, int32 dy);
    bool sizeBox(int32 id, const FRect& rect);
    // A copy of the box with that id at an offset, under a new id; its id, or 0.
    int32 addBox(int32 id, int32 dx, int32 dy);
    // A box with its own id on top of the others; false when that id is taken. Reports it.
    bool insertBox(const BoxData& box);
    // Reports "removed <view> <id>"; false for an unknown id.
    bool removeBox(int32 id);
    // The ids of the selected boxes in the selection's order.
    std::vector<int32> selectedIds();
    // Where the edits go: the edit controller's action processor, or the default one.
    GActionProcessorBase* getActionProcessor() const;
    // Reports every box.
    void reportBoxes() const;

    // After the viewer's own handling, reports the cross-hair of every viewer of the unit:
    // "crosshair <view> <x> <y> <lines>" (lines "VH", "V", "H") or "crosshair <view> none".
    bool onMouseMove(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    void reportCrossHairs() const;

    static constexpr uint32 kBackground = 0xF0F0F0;
    // The grid points snap to.
    static constexpr int32 kGrid = 10;
    // A drawn line becomes a box at least this thick, in this colour.
    static constexpr int32 kLineThickness = 6;
    static constexpr uint32 kLineColour = 0x202020;

private:
    void reportBox(const BoxData& box) const;
    // Runs the edit as one undoable action of that name; 1 when it ran, 0 without a change.
    int32 performEdit(DemoBoxEdit* edit, const char8* name);
    int32 interpretSize(GAction* action);
    int32 interpretLine(GAction* action);

    int32 number;
    bool mirrored;
    std::vector<DemoBox*> boxes;
    int32 nextId = 1;
    Report report;
};

// The demo's size tool: it sizes every selected box together (size flag 0x010), sends the snapped
// rect (0x080) and shows the
// sized edge's position in a label beside the pointer while it drags. It stands in the tool list
// in the place of the size tool, under the size tool's class.
class DemoSizeTool : public GSizeTool {
public:
    explicit DemoSizeTool(int32 edges) : GSizeTool(edges) {}
    DemoSizeTool(const DemoSizeTool& other) = default;

    CmObject* clone() const override { return new DemoSizeTool(*this); }
    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override;
};

// The demo's edit unit: its two viewers inside a scroll view (its frame, with the window's size
// handle in the corner between the bars) and the four standard tools (select, size, draw, line)
// in this order (the size tool the demo's own); the draw tool has the options "Red", "Green" and
// "Blue".
class DemoUnit : public GEditUnitController {
public:
    explicit DemoUnit(Report report);
    // The frame over rect: the scroll view over both viewers, which join the unit.
    UView* createView(const URect& rect) override;
    // The tool bar row with the edit controller's tool group from "ToolBarSwitches".
    UView* getToolbar() override;
    bool getTitle(String& out) override;

    DemoBoxView* getBoxView(int32 index) const { return views[index]; }

private:
    Report report;
    DemoBoxView* views[2] = {nullptr, nullptr};
};

// The demo's two viewers: three boxes in the first, two in the mirrored second.
std::vector<BoxData> firstViewBoxes();
std::vector<BoxData> secondViewBoxes();

} // namespace demoeditor
