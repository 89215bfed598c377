// `GEditFrame`: the view that stands for an edit unit inside the editor window. A click or a
// context menu on it makes its unit the active one, and the edit controller asks it for the
// viewer under the mouse when the tool cursor must follow a tool change. The frame and its unit
// know each other without references: the frame's constructor makes it the unit's frame and its
// destructor clears that; a unit that goes first tells its frame (forgetUnit), so neither is
// left pointing at the other. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class GEditController;
class GEditUnitController;
class GViewer;

class GEditFrame : public UView {
public:
    CMOBJECT_CLASS(GEditFrame, UView)

    GEditFrame();
    GEditFrame(const URect& frame, GEditUnitController* unit);
    GEditFrame(const GEditFrame&) = delete;
    GEditFrame& operator=(const GEditFrame&) = delete;
    ~GEditFrame() override;
    CmObject* clone() const override { return nullptr; }

    // The unit becomes active, then the view's own mouse-down.
    bool onMouseDown(const UPoint& where) override;
    // "ContextMenu" makes the unit active and goes on to the next handler (0).
    int32 handleMessage(FMessage* message) override;

    GEditUnitController* getUnit() const { return unit; }
    // The unit is going away.
    void forgetUnit() { unit = nullptr; }
    GEditController* getEditController() const;
    // The first viewer of the unit whose visible client area holds the mouse; none without a
    // unit or a window.
    GViewer* findViewerUnderMouse() const;

private:
    GEditUnitController* unit = nullptr;
};
