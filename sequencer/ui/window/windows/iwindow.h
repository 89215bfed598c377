// `IWindow`: what components, plug-ins and the platform layer call on a `UWindow` by slot: attach
// it to the desktop or an owner, show and hide it, change its show state from outside, bring it to
// the front, read and set its title, ask it to close, redraw it, register close listeners and look
// up a value by name. Every `UWindow` answers it as an interface part that counts on the window.
//
// `IWindowListener`: an object told when the window it listens to closes; the window does not
// count references on its listeners, so a listener removes itself before it goes away.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IValuePlug;
class IWindow;

class IWindowListener {
public:
    // The window is closing; the listener list is cleared right after.
    virtual void windowClosing(IWindow* window) = 0;

protected:
    ~IWindowListener() = default;
};

class IWindow : public FUnknown {
public:
    // {700851E0-B239-4C5E-BC49-049007A045FD}
    static constexpr TUID iid = makeTUID(0x700851E0, 0xB2394C5E, 0xBC490490, 0x07A045FD);

    // The desktop takes the window as its child.
    virtual void attachToDesktop() = 0;
    // The given window (when it is a `UWindow`) takes this window as its child.
    virtual void setOwner(FUnknown* owner) = 0;
    // Opens (true) or hides the window; answers whether that succeeded.
    virtual bool show(bool visible) = 0;
    // A show-state change made outside the window system: 0 restores, 1 minimizes, 2 maximizes.
    virtual void setShowState(int32 state) = 0;
    virtual void bringToFront() = 0;
    // The window's title; valid until the title changes.
    virtual const char16* getTitle() = 0;
    virtual void setTitle(const char16* title) = 0;
    // Asks the window to close; false when it (or its controller, or a child) refused.
    virtual bool requestClose() = 0;
    virtual void redraw() = 0;
    virtual void addListener(IWindowListener* listener) = 0;
    virtual void removeListener(IWindowListener* listener) = 0;
    // "windowType": the type's name in a new string value; any other name: the controller's value
    // of that name. The value interface with a reference for the caller, or null.
    virtual IValuePlug* getValue(const char8* name) = 0;

protected:
    ~IWindow() = default;
};
