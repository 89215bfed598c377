// `GViewer`: the view of the editing layer that shows model objects and edits them with the mouse.
// It ties together a current tool (which turns a mouse-down into a manipulator and supplies the
// cursor), the manipulator that tracks one drag and ends in an action, a selection made on first
// use, the edit unit it belongs to (through which the viewers of one editor share the tool, the
// active viewer and a mirrored cross-hair) and the cross-hair drawn while the tool asks for it.
// It moves and copies its own selected objects by drag and drop and accepts drops of objects.
//
// The base gives the mechanics and neutral answers; the model-aware viewers (time views, track
// views, event editors, tree viewers) override the hooks that find objects, give their
// rectangles and snap points and carry out drops. Viewers nest: an inner viewer without a tool
// of its own uses the nearest enclosing viewer's, hover and foreign drags are the outer viewer's
// business, and the outer viewer hands a mouse-down to the inner viewer under the mouse.
//
// It is the model's `IEditViewer` as well; the base shows no document and no context.
//
// Main thread only.
#pragma once

#include "sequencer/ui/tools/ieditviewer.h"
#include "sequencer/ui/views/uview.h"

class CrossHairCursor;
class GAction;
class GEditController;
class GEditUnitController;
class GManipulator;
class GSelection;
class GTool;

class GViewer : public UView, public IEditViewer {
public:
    CMOBJECT_CLASS(GViewer, UView)

    enum Flags : int32 {
        // Joining an edit unit with a current tool gives the viewer its own copy of that tool.
        kTakesUnitTool = 0x1,
        // A drag of selected objects moves them vertically as well.
        kMovesVertically = 0x2,
    };

    // Sent to the viewer that handled a manipulation, once it ended (no attributes).
    static constexpr const char8* kManipulatorFinished = "ManipulatorFinished";
    // Sent to the edit controller when the viewer scrolled horizontally on its own.
    static constexpr const char8* kSuspendAutoScroll = "SuspendAutoScroll";
    // How far left of (above) an object scrollObjectIntoView puts the scroll value.
    static constexpr int32 kScrollIntoViewMargin = 20;

    // The drop of the own selection: the "Edit" actions sent to handleMessage, their attributes
    // (the points and the rect are the viewer's, not owned; the reference object is the pack's).
    static constexpr const char8* kMoveAction = "Move";
    static constexpr const char8* kDuplicateAction = "Duplicate";
    static constexpr const char8* kLightCopy = "LightCopy";
    static constexpr const char8* kOriginAttribute = "Origin";
    static constexpr const char8* kDestinationAttribute = "Destination";
    static constexpr const char8* kPackSizeAttribute = "Pack Size";
    static constexpr const char8* kRefObjectAttribute = "RefObject";

    GViewer();
    explicit GViewer(const URect& size);
    // Copies the flags and gives the copy a clone of the tool; no selection, cross-hair or edit
    // unit (the copy makes its own selection on first use).
    GViewer(const GViewer& other);
    GViewer& operator=(const GViewer&) = delete;
    // Tells the tool it has no viewer any more (so a tool held elsewhere never reaches a
    // destroyed viewer), then releases the selection with its notification off, the tool and the
    // cross-hair.
    ~GViewer() override;

    int32 handleMessage(FMessage* message) override;
    CmObject* clone() const override { return new GViewer(*this); }

    // --- the view's input ---
    // One manipulation: the tool's manipulator runs, completes, is deleted, and
    // "ManipulatorFinished" goes to the viewer that handled it.
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    // Tool hover and cross-hair.
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    // The tool's cursor for the point.
    bool onSetCursor(const UPoint& where) override;
    // Shift, Control and Alt update the tool's modifier state (and the cursor at once).
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    // A key that is Shift, Control or Alt alone changes the own tool's modifier state; when the
    // mouse is inside, hover and cursor follow at once. Key-down counts only while the mouse is
    // over the viewer's window. True when the state changed.
    bool followModifierKey(const UKeyCode& key, bool down);
    // Makes the viewer the active one of its edit unit.
    void onFocusGained() override;
    bool onDragEnter(const UPoint& where, UDragPack* drag) override;
    bool onDragLeave(const UPoint& where, UDragPack* drag) override;
    bool onDragInside(const UPoint& where, UDragPack* drag) override;
    // A move (1) or copy (2) of the own selection sent as "Edit"/"Move" or "Edit"/"Duplicate";
    // 0 for anything else or when the viewer refused it.
    int32 onDrop(const UPoint& where, UDragPack* drag) override;
    // Drops the cross-hair without drawing.
    void removed(UView* parent) override;
    // Finds the edit unit: the enclosing viewer's, or an enclosing edit frame's.
    void attached(UView* parent) override;

    // --- the edit unit ---
    // None once the viewer is taken out of the outer viewer it took its unit from.
    virtual GEditUnitController* getEditUnit() const;
    // Nested viewers follow.
    virtual void setEditUnit(GEditUnitController* unit);
    // The unit's edit controller, none without a unit.
    virtual GEditController* getEditController() const;

    // --- the selection ---
    // Takes over the caller's reference.
    virtual void setSelection(GSelection* newSelection);
    // Made by createSelection on first use.
    GSelection* getSelection() override;
    // A new selection list owned by this viewer.
    virtual GSelection* createSelection();
    // What a drag of the selection carries instead of it; none: the selection itself.
    virtual CmObject* getDragObject(GSelection* dragged);
    // Called before and after a tool, manipulator or tool change alters the selection.
    virtual bool beginSelectionChange(GSelection* changing);
    virtual bool endSelectionChange(GSelection* changed);

    // --- manipulations ---
    // Hands the mouse-down to the nested viewer under the mouse; none without one.
    virtual GManipulator* createManipulator(GTool* current, const UPoint& where);
    // Hands the action to handleMessage as "Interpret" (the message holds no reference); the
    // answer. How drops and manipulators deliver what they did.
    int32 interpretAction(GAction* action);
    // Carries out an ended manipulation; false leaves it to the tool.
    virtual bool manipulationDone(GManipulator* manipulator);
    // Called by manipulators at the begin, on every move and at the end.
    virtual bool trackManipulation(GManipulator* manipulator, const UPoint& where);
    // Carries out each move of a direct manipulator.
    virtual bool moveDirect(GManipulator* manipulator, const UPoint& where);
    // Snaps point in place; source is the manipulator or tool asking, or none.
    virtual bool snapPoint(UPoint& point, CmObject* source);

    // --- the objects shown ---
    virtual CmObject* findObjectAt(const UPoint& where);
    // Adds the objects inside rect to list.
    virtual bool collectObjectsInRect(const URect& rect, CmContainer& list);
    // The object may also be a drag pack.
    virtual bool getObjectRect(CmObject* object, URect& rect);
    // The rect of a range selection.
    virtual bool getRangeRect(GSelection* range, URect& rect);
    // Scrolls the enclosing scroll view so that the object's top-left corner shows.
    virtual void scrollObjectIntoView(CmObject* object, bool horizontal, bool vertical);
    // Told which object was clicked or selected alone.
    virtual bool focusObject(CmObject* object, bool state);

    // --- drops ---
    virtual bool canAcceptObject(const UPoint& where, CmObject* object);
    virtual bool canAcceptDrag(const UPoint& where, UDragPack* drag);
    // True takes a drag from elsewhere with a feedback and may fill a text shown with it.
    virtual bool getDragInfo(const UPoint& where, UDragPack* drag, String& text);
    // May adjust the anchor of a drag of own objects.
    virtual bool getDragAnchor(const UPoint& where, UDragPack* drag, UPoint& anchor);
    // The correction between the origin of the dragged rect of an own drag and the position its
    // frame is drawn at for the pack; none in the base.
    virtual void getDragOriginCorrection(const URect& rect, UDragPack* drag, UPoint& correction);
    // Automatic scrolling while a drag goes over the viewer, for a drag feedback that asks for
    // it; the base leaves scrolling to the pack's scroller.
    virtual void startAutoScroll(const UPoint& where, UDragPack* drag);
    virtual void trackAutoScroll(const UPoint& where, UDragPack* drag);
    virtual void stopAutoScroll();

    // --- the tool ---
    // The own tool, else the nearest enclosing viewer's, else none.
    virtual GTool* getTool() const;
    // A tool whose selection kinds exclude the selection's kind discards the selection.
    virtual void setTool(GTool* newTool);
    GTool* getOwnTool() const { return tool; }

    // --- the cross-hair ---
    // Redraws the cross-hair's lines where they cross rect (after the view drew over them).
    virtual void redrawCrossHair(const URect& rect);
    // Follows this viewer's own tool: shows or moves the cross-hair, or hides it.
    virtual void updateCrossHair(const UPoint& where);
    virtual bool adjustCrossHairPoint(UPoint& point, CmObject* source, bool local);
    // Whether the cross-hair settings show a line.
    virtual bool isCrossHairEnabled();
    // Whether the drag feedback shows the cross-hair at the drag position.
    virtual bool crossHairDuringDrag();

    // Only the outermost viewer draws one. Unless local, the other viewers of the edit unit
    // follow.
    bool showCrossHair(const UPoint& where, CmObject* source, bool noHorizontalLine, bool local,
                       bool noVerticalLine);
    void moveCrossHair(const UPoint& where, CmObject* source, bool local);
    void hideCrossHair(bool local);
    // False without a cross-hair.
    bool getCrossHairPosition(UPoint& out) const;
    CrossHairCursor* getCrossHair() const { return crossHair; }

    // The nearest enclosing viewer, or none.
    GViewer* getParentViewer() const;
    // Without an edit unit, or when the unit has no active viewer or it is this one.
    bool isActiveViewer() const;
    // Replaces the data of a drag of another viewer's selection by the objects it stands for.
    bool resolveSelectionDrag(UDragPack* drag);

    int32 getViewerFlags() const { return viewerFlags; }
    void setViewerFlags(int32 flags) { viewerFlags = flags; }

private:
    // Releases the cross-hair; with hide it is taken off the screen first and the unit told.
    void dropCrossHair(bool hide, bool tellUnit);
    // The modifier keys held now (1 Shift, 2 Alt, 4 Control).
    static int32 currentModifiers();
    // Gives unit to the nearest viewers nested in view, also behind plain views.
    static void handUnitToNested(UView* view, GEditUnitController* unit);
    // True when unit lists viewer among its own viewers.
    static bool unitHolds(const GEditUnitController& unit, const GViewer& viewer);
    // Clears a unit taken from an outer viewer (not one the unit lists this viewer in).
    void forgetUnitFromOuter();

    GTool* tool = nullptr;
    GSelection* selection = nullptr;
    GEditUnitController* editUnit = nullptr;
    // The unit came from an outer viewer and does not list this viewer.
    bool unitFromOuter = false;
    int32 viewerFlags = 0;
    CrossHairCursor* crossHair = nullptr;
};
