// `UWindowFactory`: the base of the window factories. A factory stands for one kind of persistent
// window: it names the kind with its factory ID (the ID window states are filed under), tells its
// own windows, says whether a restore that leaves a window out may close it, writes a window's
// state into an attribute tree and opens (or finds) a window again from such a tree.
//
// The constructor registers the factory with the window manager, which keeps a reference until
// `UWindowManager::unregisterFactory`; the destructor does not unregister. A factory that can go
// while the program runs is unregistered by its owner first. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FAttributes;
class UWindow;

class UWindowFactory : public CmObject {
public:
    CMOBJECT_CLASS(UWindowFactory, CmObject)

    UWindowFactory();
    ~UWindowFactory() override;
    UWindowFactory(const UWindowFactory&) = delete;
    UWindowFactory& operator=(const UWindowFactory&) = delete;

    // The kind's ID; compared byte for byte. Null: the factory stores nothing.
    virtual const char8* getFactoryID() = 0;
    // Whether the window is one of this factory's.
    virtual bool isFactoryOf(UWindow* window) = 0;
    // Whether a restore whose layout does not hold the window may close it.
    virtual bool isDisposable(UWindow* window, FObject* context) = 0;
    // A new (or the existing) window of the kind for the context; null here.
    virtual UWindow* createWindow(FObject* context);
    // createWindow, then restoreWindowState on the window that came back. Null when none did.
    virtual UWindow* openWindow(FAttributes& state, FObject* context);
    // Collects the window's geometry changes, lets it restore its attributes, marks it restored,
    // applies the geometry (and redraws when nothing collected before) and opens it. True.
    virtual bool restoreWindowState(UWindow* window, FAttributes& state);
    // The window's own attributes; their result.
    virtual bool storeWindowState(UWindow* window, FAttributes& state, FObject* context);
};
