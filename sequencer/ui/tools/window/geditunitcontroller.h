// `GEditUnitController`: one edit unit of an editor window. It groups the viewers that edit one
// part of the model together and holds the tools offered for them: the unit's current tool goes
// to each viewer that takes part in the unit's tool as a copy of its own, a message reaches the
// active viewer first and then the others, and a cross-hair shown in one viewer is mirrored in
// the others (there with its vertical line only).
//
// The editors derive their units from it and override the view and title hooks. The unit holds
// one reference on its edit unit object, on each viewer and on the current tool, and owns its
// tools; its edit controller (which owns the unit) and its frame view are not held. Main thread
// only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

#include <algorithm>
#include <vector>

class GEditController;
class GManipulator;
class GTool;
class GViewer;
class String;
class UPoint;
class URect;
class UView;
class UWindow;

// Hands a message to first (when there is one) and then to the other items in order, as an edit
// controller does with its units and a unit with its viewers: an answer -1 or 1 ends the walk with
// that answer; after an answer 2 the rest only hear the message. The walk goes over a copy of the
// items, since a handler may take items out; one taken out is not asked (its owner may have
// released it). The last answer; 0 when there was nobody to ask.
template <class Handler>
int32 routeToEach(FMessage* message, Handler* first, const std::vector<Handler*>& items) {
    int32 result = 0;
    if (first) {
        result = first->handleMessage(message);
        if (result == -1 || result == 1) return result;
    }
    const std::vector<Handler*> asked = items;
    for (Handler* item : asked) {
        if (item == first || std::find(items.begin(), items.end(), item) == items.end()) continue;
        if (result == 2) {
            item->handleMessage(message);
            continue;
        }
        result = item->handleMessage(message);
        if (result == -1 || result == 1) return result;
    }
    return result;
}

class GEditUnitController : public FController {
public:
    CMOBJECT_CLASS(GEditUnitController, FController)

    // The height a unit's view wants by default.
    static constexpr int32 kDefaultHeight = 300;

    GEditUnitController();
    GEditUnitController(const GEditUnitController&) = delete;
    GEditUnitController& operator=(const GEditUnitController&) = delete;
    // Tells every viewer it has no unit, releases the viewers, the current tool, the tools and
    // the edit unit object.
    ~GEditUnitController() override;
    // Units are not copied.
    CmObject* clone() const override { return nullptr; }

    // The frame going away (2) clears the frame; any other change goes to every viewer.
    void notify(CmObject* sender, int32 message) override;
    // Nothing stored; true.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // "ContextMenu" and "Wheel" are left to the views (0), "Idle" is handled (1); any other
    // message goes to the active viewer first, then to the others in order: -1 or 1 ends the
    // walk with that answer, after an answer 2 the others only see the message. 0 when nobody
    // handled it.
    int32 handleMessage(FMessage* message) override;

    using FController::createView;
    // The unit's view over rect; none by default.
    virtual UView* createView(const URect& rect);
    virtual int32 getDefaultHeight() const { return kDefaultHeight; }
    // The smallest size the unit's window may have; false: no minimum.
    virtual bool getMinimumSize(int32& height, int32& width);
    // The unit's tool bar; none by default.
    virtual UView* getToolbar();
    virtual bool getTitle(String& out);
    virtual bool getWindowTitle(String& out);
    // The key (default: the unit's class name, index 0) the window keeps its place under.
    virtual bool getWindowKey(String& out, int32& index);
    // Told false when it stops being the active unit, true when it becomes it: names the edit
    // controller's window after getTitle when there is both.
    virtual void setActive(bool active);
    // Makes the unit its edit controller's active unit; false without a controller.
    virtual bool activate();
    virtual bool isActive() const;
    // The window was activated (true) or deactivated; nothing by default.
    virtual void windowActivated(bool active);
    // Moves a viewer of the unit to the head of the viewers (the active one).
    virtual void setActiveViewer(GViewer* viewer);
    virtual bool canClose();
    // The current tool: the viewers that take part in the unit's tool get a copy of it each (or
    // none for none). True.
    virtual bool setTool(GTool* tool);
    // Appends a viewer (held), tells it its unit and gives it a copy of the current tool when it
    // takes part in the unit's tool; true when the viewer is in the unit afterwards.
    virtual bool addViewer(GViewer* viewer);
    // Takes a viewer out and tells it it has no unit.
    virtual void removeViewer(GViewer* viewer);
    virtual GViewer* getViewerAt(int32 index) const;
    // The first viewer that can take the focus (focusable and enabled); none otherwise.
    virtual GViewer* getActiveViewer() const;
    virtual bool invalidateViewers();
    virtual UView* getFrame() const { return frame; }
    virtual GEditController* getEditController() const { return editController; }
    virtual void setEditController(GEditController* controller) { editController = controller; }
    // The unit watches its frame (not held) and forgets it when it goes.
    virtual void setFrame(UView* view);
    // The cross-hair of viewer (point in its client coordinates) is mirrored in every other
    // viewer at the same window position, with its vertical line only and without relaying it.
    virtual void crossHairShown(const UPoint& point, CmObject* source, GViewer* viewer);
    virtual void crossHairMoved(const UPoint& point, CmObject* source, GViewer* viewer);
    virtual void crossHairHidden(GViewer* viewer);
    // A manipulation began in one of the viewers; nothing by default.
    virtual void manipulationStarted(GManipulator* manipulator);
    // The frame's window, else the active viewer's, else none.
    virtual UWindow* getWindow() const;

    // Appends a tool; the unit takes over the caller's reference. Its edit controller's tool
    // list follows.
    void addTool(GTool* tool);
    int32 countTools() const { return static_cast<int32>(tools.size()); }
    // None outside the list.
    GTool* getToolAt(int32 index) const;
    GTool* getCurrentTool() const { return currentTool; }
    int32 countViewers() const { return static_cast<int32>(viewers.size()); }
    // The model object the unit edits (held; null releases the one held).
    void setEditUnit(CmObject* object);
    CmObject* getEditUnit() const { return editUnit; }

private:
    // A copy of the current tool for the viewer, when it takes part in the unit's tool.
    void handOutTool(GViewer& viewer);

    CmObject* editUnit = nullptr;
    GEditController* editController = nullptr;
    UView* frame = nullptr;
    std::vector<GViewer*> viewers;
    std::vector<GTool*> tools;
    GTool* currentTool = nullptr;
};
