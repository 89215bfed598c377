// Manipulators: one mouse drag in progress, from the button press to its release.
//
// The viewer asks its tool for a manipulator when the button goes down, lets it track the mouse
// until the button is released (`run`, a modal loop that pumps the platform's events itself),
// lets it turn the result into an edit (`perform`, usually an action sent to the viewer as an
// "Interpret" message) and deletes it. While it runs it passes through three phases and announces
// each phase and each move to its viewer and to the manipulation hooks it owns, which draw
// feedback and the cross-hair.
//
// `GManipulator` is the base; the general ones are `GNullManipulator` (consumes a mouse-down with
// a fixed result), `GDirectManipulator` (applies every move at once through the viewer),
// `GSelectManipulator` (rubber-band selection) and `GLineManipulator` (draws a line and sends
// "LineManipulation"). Editors derive their own from these.
//
// The viewer is the only owner of a manipulator; a manipulator owns its hooks. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/tools/window/uoverlaydrawing.h"
#include "sequencer/win/urect.h"

class CmArray;
class GManipulator;
class GSelection;
class GViewer;
class UDrawPort;
class URubberBand;
class UView;

// Attached to a manipulator: told of each phase and move.
class GManipulationHook : public CmObject {
public:
    CMOBJECT_CLASS(GManipulationHook, CmObject)

    virtual void onManipulate(GManipulator* manipulator, const UPoint& where) = 0;
    virtual int32 getHookId() = 0;
};

class GManipulator : public CmObject {
public:
    CMOBJECT_CLASS(GManipulator, CmObject)

    enum Phase : int32 { kNoPhase = 0, kBegin = 1, kMove = 2, kEnd = 3 };
    enum Flags : int32 {
        // The manipulation suspends the edit controller's auto-scroll while it runs.
        kSuspendsAutoScroll = 0x1,
    };

    // What completes a manipulation in place of perform's default.
    class CompletionHandler {
    public:
        virtual bool perform(GManipulator* manipulator) = 0;

    protected:
        ~CompletionHandler() = default;
    };

    // No viewer, no phase, no flags; the hooks are not owned.
    GManipulator();
    // For viewer at the press position (its coordinates): phase 1, kSuspendsAutoScroll, the
    // hooks owned. The selection is the viewer's (not held; may be none).
    GManipulator(GViewer* viewer, const UPoint& start, GSelection* selection);
    // A copy with the same viewer and state and an empty hook list of the same ownership.
    GManipulator(const GManipulator& other);
    GManipulator& operator=(const GManipulator&) = delete;
    // Releases the subject and the hooks.
    ~GManipulator() override;

    CmObject* clone() const override { return new GManipulator(*this); }

    // Tracks the drag; false: nothing to complete. The base does not track.
    virtual bool run();
    // The completion handler's answer; false without one.
    virtual bool perform();
    virtual GViewer* getViewer() const { return viewer; }
    virtual void setViewer(GViewer* newViewer) { viewer = newViewer; }
    virtual bool isDataChanging() { return true; }
    virtual int32 getPhase() const { return phase; }
    virtual bool isSnappingEnabled() { return true; }

    // Not held by the caller any more: the manipulator owns the hook (with the viewer form).
    void addHook(GManipulationHook* hook);
    bool hasHookWithId(int32 id) const;
    int32 countHooks() const;
    GManipulationHook* getHook(int32 index) const;
    // Stores the phase; tells the viewer with tellViewer; then every hook in order.
    void notifyHooks(const UPoint& where, int32 newPhase, bool tellViewer);
    // Lets the draw-feedback hooks draw (show) or erase under phase 2 or 3, then restores the
    // phase.
    void drawFeedback(bool show, const UPoint& where);
    // A new port of the overlay drawing for view (none: the viewer), which the caller releases;
    // null without a view.
    UDrawPort* beginOverlayDraw(UView* view);
    // Erases rect (view coordinates) of view (none: the viewer) in the overlay drawing.
    void invalidateOverlay(const URect& rect, UView* view, bool now = true);
    // Where the feedback hooks draw.
    UOverlayDrawing& getOverlayDrawing() { return overlayDrawing; }

    // The object manipulated; a reference is taken.
    CmObject* getSubject() const { return subject; }
    void setSubject(CmObject* object);
    CompletionHandler* getCompletionHandler() const { return completion; }
    void setCompletionHandler(CompletionHandler* handler) { completion = handler; }
    GSelection* getSelection() const { return selection; }
    const UPoint& getStart() const { return start; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 newFlags) { flags = newFlags; }
    void setPhase(int32 newPhase) { phase = newPhase; }

protected:
    // Every hook's onManipulate, the count read anew after each.
    void callHooks(const UPoint& where);
    // The common frame of a tracking run (gmanipulatortracking.h).
    class Tracking;

    CmObject* subject = nullptr;
    GViewer* viewer = nullptr;
    CompletionHandler* completion = nullptr;
    GSelection* selection = nullptr;
    UPoint start;
    CmArray* hooks = nullptr;
    int32 phase = kNoPhase;
    int32 flags = 0;
    UOverlayDrawing overlayDrawing;
};

// Consumes a mouse-down without tracking; perform answers the result it was made with.
class GNullManipulator : public GManipulator {
public:
    CMOBJECT_CLASS(GNullManipulator, GManipulator)

    explicit GNullManipulator(bool result = false);
    GNullManipulator(const GNullManipulator& other);

    CmObject* clone() const override { return new GNullManipulator(*this); }
    bool isDataChanging() override { return false; }

private:
    struct Result : CompletionHandler {
        bool perform(GManipulator* manipulator) override;
    } result;
};

// Applies every move at once through the viewer's moveDirect.
class GDirectManipulator : public GManipulator {
public:
    CMOBJECT_CLASS(GDirectManipulator, GManipulator)

    enum Options : int32 {
        kAutoScroll = 0x01,
        kNoClampY = 0x02,
        kNoClampX = 0x04,
        kSnap = 0x08,
        // Control keeps the movement to one axis.
        kAxisLock = 0x10,
        kTrackInViewer = 0x20,
        kEscapeDoesNotCancel = 0x40,
    };

    GDirectManipulator() = default;
    GDirectManipulator(GViewer* viewer, const UPoint& start, int32 options, CmObject* target);
    GDirectManipulator(const GDirectManipulator& other) = default;

    CmObject* clone() const override { return new GDirectManipulator(*this); }
    // True also when Escape cancelled it (isCancelled).
    bool run() override;
    virtual bool moveTo(const UPoint& where);

    CmObject* getTarget() const { return target; }
    int32 getOptions() const { return options; }
    bool isCancelled() const { return cancelled; }
    const UPoint& getOffset() const { return offset; }
    void setOffset(const UPoint& value) { offset = value; }

protected:
    CmObject* target = nullptr;
    int32 options = 0;
    bool cancelled = false;
    UPoint offset;
};

// Rubber-band selection: the objects the band touches are added to the viewer's selection, or
// toggled with Control held.
class GSelectManipulator : public GManipulator {
public:
    CMOBJECT_CLASS(GSelectManipulator, GManipulator)

    // The band's mode: the right and bottom edges follow the mouse and it may flip over.
    static constexpr int32 kBandMode = 0x8028;

    GSelectManipulator();
    GSelectManipulator(GViewer* viewer, const UPoint& start, GSelection* selection);
    // The copy has no band.
    GSelectManipulator(const GSelectManipulator& other);
    // Deletes the band.
    ~GSelectManipulator() override;

    CmObject* clone() const override { return new GSelectManipulator(*this); }
    // False when Escape cancelled it or there is no band.
    bool run() override;
    bool perform() override;
    bool isDataChanging() override { return false; }
    // The band's rect, in the viewer's coordinates.
    virtual void getRect(URect& out) const;

    URubberBand* getBand() const { return band; }

protected:
    URubberBand* band = nullptr;
};

// Draws a line from the press point and sends "Edit"/"LineManipulation" with its two ends.
class GLineManipulator : public GManipulator {
public:
    CMOBJECT_CLASS(GLineManipulator, GManipulator)

    static constexpr const char8* kLineManipulation = "LineManipulation";
    static constexpr const char8* kStartAttribute = "Start";
    static constexpr const char8* kEndAttribute = "End";

    GLineManipulator() = default;
    GLineManipulator(GViewer* viewer, const UPoint& start);
    GLineManipulator(const GLineManipulator& other) = default;

    CmObject* clone() const override { return new GLineManipulator(*this); }
    bool run() override;
    bool perform() override;
    // The end point keeps the start's x.
    virtual bool isVerticalOnly() { return false; }

    // The end with the smaller x (the press point on equal x), and the other one.
    UPoint getStartPoint() const;
    UPoint getEndPoint() const;
    const UPoint& getLineEnd() const { return end; }
    const UPoint& getOffset() const { return offset; }
    void setOffset(const UPoint& value) { offset = value; }
    // Without positive width or height: no limit.
    const FRect& getLimitRect() const { return limit; }
    void setLimitRect(const FRect& rect) { limit = rect; }

protected:
    UPoint end;
    UPoint offset;
    FRect limit;
};
