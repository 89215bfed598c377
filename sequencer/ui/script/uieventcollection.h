// The skin's reactions of views: `UIEventHandler`, a reaction (an animation of the view's bitmap,
// a script) that an event of a view starts, and `UIEventCollection`, the one process-wide
// collection that keeps the handlers of each view by event and fires them, so that at most one
// handler of a view runs at a time. Switch controls fire "onSwitchon" and "onSwitchoff" on
// themselves after a click; every view's destructor drops its handlers.
//
// The collection owns the handlers it is given (one reference each) and lives for the whole
// process; it exists from the first handler on. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"

#include <array>
#include <memory>
#include <unordered_map>

class UAnimation;
class UIScript;
class UPoint;
class UWindow;
class UView;
class UIEventHandlerSet;

class UIEventHandler : public CmObject {
public:
    FOBJECT_TYPE(UIEventHandler, CmObject)

    // Starts the reaction; the base does nothing.
    virtual void execute() {}
    // Ends the reaction, at once or at the end of its cycle; the base does nothing.
    virtual void stop(bool immediately) { (void)immediately; }
    // The reaction ended on its own: the handler is no longer its view's running one.
    void finished();

private:
    friend class UIEventCollection;
    friend class UIEventHandlerSet;
    // The set that holds the handler; null outside one.
    UIEventHandlerSet* set = nullptr;
};

// Plays an animation of the skin: execute starts it and lets it draw in place of the view's
// animated bitmap (when there is one), stop ends it at once or lets its running cycle be the
// last. When the animation ends on its own the bitmap draws itself again, the view is redrawn and
// the handler is no longer its view's running one. The executor owns the reference it was made
// with and stops the animation when it goes, since the animation draws into the view whose
// reactions are going away. It holds a reference on the bitmap too: a view going away releases
// its bitmap before its handlers go.
class UAnimationExecutor : public UIEventHandler, private UBitmapDrawHook {
public:
    FOBJECT_TYPE(UAnimationExecutor, UIEventHandler)

    explicit UAnimationExecutor(UAnimation* animation, UAnimatedBitmap* bitmap = nullptr);
    UAnimationExecutor(const UAnimationExecutor&) = delete;
    UAnimationExecutor& operator=(const UAnimationExecutor&) = delete;
    ~UAnimationExecutor() override;

    void execute() override;
    void stop(bool immediately) override;
    // The animation's end.
    void notify(CmObject* sender, int32 message) override;

    UAnimation* getAnimation() const { return animation; }

private:
    bool drawAnimatedBitmap(UDrawDevice* device, const URect& source, const URect& destination) override;
    void releaseBitmap();

    UAnimation* animation;
    UAnimatedBitmap* bitmap;
};

// Runs a skin script for the view it belongs to; the script runs to its end inside execute, and
// stop has nothing to end. Holds one reference on the script; the view is not counted. Made only
// while a global UI script context exists, which the program never makes.
class UIScriptExecutor : public UIEventHandler {
public:
    FOBJECT_TYPE(UIScriptExecutor, UIEventHandler)

    UIScriptExecutor(UIScript* script, UView* view);
    UIScriptExecutor(const UIScriptExecutor&) = delete;
    UIScriptExecutor& operator=(const UIScriptExecutor&) = delete;
    ~UIScriptExecutor() override;

    void execute() override;

private:
    UIScript* script;
    UView* view;
};

// The handlers of one view by event, and the one whose reaction runs (not counted).
class UIEventHandlerSet {
public:
    UIEventHandlerSet() = default;
    UIEventHandlerSet(const UIEventHandlerSet&) = delete;
    UIEventHandlerSet& operator=(const UIEventHandlerSet&) = delete;
    ~UIEventHandlerSet();

    std::array<UIEventHandler*, 6> handlers{};
    UIEventHandler* current = nullptr;
};

class UIEventCollection {
public:
    // The events, as the skin's view attributes name them.
    enum Event : int32 {
        kMouseOver = 0, // "onMouseover"
        kMouseOut = 1,  // "onMouseout"
        kMouseDown = 2, // "onMousedown"
        kMouseUp = 3,   // "onMouseup"
        kSwitchOn = 4,  // "onSwitchon"
        kSwitchOff = 5, // "onSwitchoff"
        kEventCount = 6,
    };

    // The collection, made on first use.
    static UIEventCollection& instance();
    // The collection once made, else null (for the callers that have nothing to do without it).
    static UIEventCollection* find();

    // Takes over the caller's reference on handler for the view's event, releasing the one it
    // replaces; an event out of range releases the handler and keeps nothing.
    void setHandler(UView* view, int32 event, UIEventHandler* handler);
    bool hasHandlers(const UView* view) const;
    // No reference added; null when the view has no handler for the event.
    UIEventHandler* getHandler(const UView* view, int32 event) const;
    // Drops and releases the view's handlers (a view that goes away).
    void removeView(const UView* view);
    // Fires the event on the view's handlers: the event's handler becomes the running one (another
    // running one is stopped at once first) and executes; without a handler for the event (or
    // with -1) a running one is asked to stop at the end of its cycle.
    void fire(const UView* view, int32 event);
    // True from the first setHandler on.
    bool isEnabled() const { return enabled; }

    // The window's mouse handling, with the point in the window's client coordinates; nothing
    // happens while a modal window other than this one is open. A move onto another showing view
    // fires "onMouseout" on the view it leaves and "onMouseover" on the new one (a spot without a
    // view ends no hover); a press or release fires "onMousedown" or "onMouseup" on the deepest
    // view under the point that has handlers (the window's own are not asked).
    void mouseMoved(UWindow* window, const UPoint& point);
    void mouseDown(UWindow* window, const UPoint& point);
    void mouseUp(UWindow* window, const UPoint& point);
    // The view last found under the mouse (not counted), or null.
    const UView* getHoverView() const { return hoverView; }

private:
    UIEventCollection() = default;

    void fireOnSet(UIEventHandlerSet* set, int32 event);
    bool blockedByModal(UWindow* window) const;
    UIEventHandlerSet* deepestSetAt(UView* view, const UPoint& point) const;
    void pressOrRelease(UWindow* window, const UPoint& point, int32 event);

    std::unordered_map<const UView*, std::unique_ptr<UIEventHandlerSet>> sets;
    const UView* hoverView = nullptr;
    UIEventHandlerSet* hoverSet = nullptr;
    bool enabled = false;
};
