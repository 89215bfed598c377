// `HostedView`: what both host editor views (`UHostPlugView` and its first-generation twin)
// keep of the view they present to a plug-in: the view itself, and the child window it lives
// in while the plug-in has it attached. The host views forward their attaching, removing,
// sizing and focus here and keep only what their interface generation adds.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UChildWindow;
class UView;
struct ViewRect;

class HostedView {
public:
    // Holds a reference to view (which may be null).
    explicit HostedView(UView* view);
    ~HostedView();
    HostedView(const HostedView&) = delete;
    HostedView& operator=(const HostedView&) = delete;

    UView* view() const { return presented; }
    UChildWindow* window() const { return childWindow; }
    // The view leaves; the caller gets its reference (null when none).
    UView* takeView();

    // Puts the view into a new open child window of parent (the plug-in's native window),
    // following every edge; controller, when given, becomes the window's controller.
    // kResultFailed while attached already or without a view.
    tresult attach(void* parent, FUnknown* controller);
    // Takes the view out and closes the child window; kResultFailed when not attached.
    tresult remove();
    // The size of the child window, or of the view while not attached.
    tresult getSize(ViewRect* size) const;
    // Gives the child window the size; kInvalidArgument for a size that is no size.
    tresult setSize(ViewRect* newSize);
    tresult setFocus(bool state);

private:
    UView* presented = nullptr;
    UChildWindow* childWindow = nullptr;
};
