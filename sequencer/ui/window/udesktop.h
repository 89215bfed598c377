// `UDesktop`: the root of the window system, one per process, made by the UI controller and
// reached through `UDesktop::instance` (null until then). Views tell it when they go away (it
// drops them as focus view and cursor requester) and leave its idle list; the window under the
// mouse re-checks its mouse-over view when a view moves.
//
// It is itself a window (type 5) that is never opened as a platform window. Main thread only.
#pragma once

#include "sequencer/ui/window/uwindow.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"

class UDesktop : public UWindow {
public:
    CMOBJECT_CLASS(UDesktop, UWindow)

    // The first desktop made becomes the instance until it is destroyed.
    UDesktop();
    ~UDesktop() override;

    int32 getWindowType() const override { return 5; }
    CmObject* clone() const override { return nullptr; }

    // Adds the view to, or removes it from, the views that receive onIdle on each idle step.
    void enableIdle(UView* view, bool on);
    bool isIdleEnabled(const UView* view) const;
    void forgetView(UView* view) override;
    // The desktop's part of the controller's idle step: each idle view's onIdle, in list order.
    void onIdle(int64 now) override;

    UWindow* getMouseWindow() const { return mouseWindow; }
    void setMouseWindow(UWindow* window);
    UView* getFocusView() const { return focusView; }
    void setFocusView(UView* view) { focusView = view; }

    static UDesktop* instance();

private:
    UWindow* mouseWindow = nullptr;
    UView* focusView = nullptr;
    CmLinkedList idleViews;
};
