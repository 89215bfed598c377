// `UWindowFactory`: the base of the window factories. A factory knows one kind of window: its
// class name (the name stored window states are filed under), how to tell its windows, whether a
// window belongs to a model, how to open a window for a model and how to store and restore a
// window's state. Its constructor adds the factory to the window manager's factory list and its
// destructor takes it out again. Factories live for the whole program (static objects) or, in
// tests, for a scope. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FAttributes;
class UWindow;

class UWindowFactory {
public:
    UWindowFactory();
    virtual ~UWindowFactory();
    UWindowFactory(const UWindowFactory&) = delete;
    UWindowFactory& operator=(const UWindowFactory&) = delete;

    // The name stored window states are filed under; never null.
    virtual const char8* getWindowClassName() const = 0;
    // Whether the window is one this factory makes.
    virtual bool isWindowOfKind(UWindow* window) const = 0;
    // Whether the window shows the model (closed when a layout without it is restored).
    virtual bool belongsToModel(UWindow* window, FObject* model) const;
    // The factory's window for the model, opened when needed; null when none can be made.
    virtual UWindow* getWindow(FObject* model) = 0;
    // Opens the window for the model and gives it the stored state: getWindow, then
    // restoreWindowState. Null when no window was made.
    virtual UWindow* restoreWindow(FAttributes& attributes, FObject* model);
    // The window takes its stored attributes; true here.
    virtual bool restoreWindowState(UWindow* window, FAttributes& attributes);
    // The window stores its attributes; false when there is nothing to store.
    virtual bool storeWindowState(UWindow* window, FAttributes& attributes, FObject* model);
};
