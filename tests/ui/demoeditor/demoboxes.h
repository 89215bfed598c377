// The demo editor's document and its viewers: coloured boxes in two viewers of one edit unit,
// one above the other inside the window's scroll view. Each viewer keeps its own boxes; the
// second one shows its content mirrored (laid out from the right edge), the way a second viewer
// of one edit unit looks at the same kind of data from the other side.
//
// The viewers answer the tools with their boxes (under a point, inside a rubber band, their
// rectangles), report each selection change, and carry out the "Move" and "Duplicate" actions of
// a drop on the selected boxes. Each change is reported as a line. Main thread only.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/tools/window/geditunitcontroller.h"
#include "sequencer/ui/tools/window/gviewer.h"

#include <functional>
#include <string>
#include <vector>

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
    // "Interpret" of "Move" and "Duplicate": the selected boxes move (or are copied) by the way
    // from "Origin" to "Destination".
    int32 handleMessage(FMessage* message) override;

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
    // Reports every box.
    void reportBoxes() const;

    // After the viewer's own handling, reports the cross-hair of every viewer of the unit:
    // "crosshair <view> <x> <y> <lines>" (lines "VH", "V", "H") or "crosshair <view> none".
    bool onMouseMove(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    void reportCrossHairs() const;

    static constexpr uint32 kBackground = 0xF0F0F0;

private:
    void reportBox(const BoxData& box) const;

    int32 number;
    bool mirrored;
    std::vector<DemoBox*> boxes;
    int32 nextId = 1;
    Report report;
};

// The demo's edit unit: its two viewers inside a scroll view (its frame, with the window's size
// handle in the corner between the bars) and the four standard tools (select, size, draw, line)
// in this order; the draw tool has the options "Red", "Green" and "Blue".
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
