// `UIEventHandler`: the process-wide registry of the actions a skin attaches to a view's events
// (0 "onMouseover", 1 "onMouseout", 2 "onMousedown", 3 "onMouseup", 4 "onSwitchon",
// 5 "onSwitchoff"). The view builder registers one action per event of a view; the view runs its
// event, which stops the action of that view still running and starts the one registered for
// the event (with none registered, the running one is only stopped). The registry holds a
// reference on every action and a bare pointer to the view: a view that has actions calls
// `forgetView` when it goes (every switch does, in its destructor).
//
// `UIEventAction` is what the registry runs: `UIAnimationEventAction` plays a film-strip
// animation of the skin. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UFilmStripAnimation;
class UView;

class UIEventAction : public CmObject {
public:
    FOBJECT_TYPE(UIEventAction, CmObject)

    virtual void run() = 0;
    virtual void stop() = 0;
};

class UIAnimationEventAction : public UIEventAction {
public:
    FOBJECT_TYPE(UIAnimationEventAction, UIEventAction)

    // A reference of its own on the animation.
    explicit UIAnimationEventAction(UFilmStripAnimation* animation);
    UIAnimationEventAction(const UIAnimationEventAction&) = delete;
    UIAnimationEventAction& operator=(const UIAnimationEventAction&) = delete;
    ~UIAnimationEventAction() override;

    void run() override;
    void stop() override;

private:
    UFilmStripAnimation* animation;
};

class UIEventHandler {
public:
    enum Event : int32 {
        kMouseOver = 0,
        kMouseOut = 1,
        kMouseDown = 2,
        kMouseUp = 3,
        kSwitchOn = 4,
        kSwitchOff = 5,
        kEventCount = 6,
    };

    // Registers action (a reference of the registry's) for the view's event, replacing the one
    // before; a null action removes it. Events outside 0 to 5 are ignored.
    static void registerAction(UView* view, int32 event, UIEventAction* action);
    // Borrowed; null when none is registered.
    static UIEventAction* getAction(UView* view, int32 event);
    // Stops the view's running action, then runs the one registered for the event.
    static void runEvent(UView* view, int32 event);
    // Stops the view's running action and releases all of its actions.
    static void forgetView(UView* view);
};
