// Window factories of loaded modules. A module takes part in window layouts without linking
// against the window system: it creates `UPlugWindowManager` through the host's class factory by
// the id of `IPlugWindowManager` and registers its own `IPlugWindowFactory` with it. The program
// wraps that interface in a `UPlugWindowFactory`, an ordinary window factory, so the module's
// windows are captured into layouts and reopened from them like any other window.
//
// A wrapper holds one reference on the module's factory from addWindowFactory to
// removeWindowFactory; a module removes its factories before it is unloaded, since a registered
// wrapper calls into the module whenever a layout is captured or restored. Removing looks for the
// wrapper of that very interface, so of two modules that register the same factory ID, each
// removes its own. Results are the usual codes (kResultOk, kResultFalse, kResultFailed).
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/window/application/uwindowfactory.h"

class IWindow;

class IPlugWindowFactory : public FUnknown {
public:
    // The factory ID, owned by the module.
    virtual const char8* getFactoryID() = 0;
    // kResultOk when a restore whose layout does not hold the window may close it; window may
    // be null.
    virtual tresult isDisposable(IWindow* window, FUnknown* context) = 0;
    // The window with one reference, or null.
    virtual FUnknown* createWindow(FUnknown* context) = 0;

protected:
    ~IPlugWindowFactory() = default;
};

class IPlugWindowManager : public FUnknown {
public:
    // {23F569F3-6EBE-44D6-9C03-64CE6908C3E8}, also the class id that makes the manager.
    static constexpr TUID iid = makeTUID(0x23F569F3, 0x6EBE44D6, 0x9C0364CE, 0x6908C3E8);

    virtual tresult addWindowFactory(IPlugWindowFactory* factory) = 0;
    // kResultFalse when no registered factory has the factory's ID.
    virtual tresult removeWindowFactory(IPlugWindowFactory* factory) = 0;

protected:
    ~IPlugWindowManager() = default;
};

class UPlugWindowFactory : public UWindowFactory {
public:
    FOBJECT_TYPE(UPlugWindowFactory, UWindowFactory)

    // Registers itself (as every window factory does) and holds a reference on the module's
    // factory until it goes.
    explicit UPlugWindowFactory(IPlugWindowFactory* factory);
    ~UPlugWindowFactory() override;

    IPlugWindowFactory* getPlugFactory() const { return plugFactory; }

    const char8* getFactoryID() override;
    // The window's persistence name equals the factory ID.
    bool isFactoryOf(UWindow* window) override;
    bool isDisposable(UWindow* window, FObject* context) override;
    // The module's window when it is a `UWindow`, else null.
    UWindow* createWindow(FObject* context) override;
    // Only a disposable window is stored.
    bool storeWindowState(UWindow* window, FAttributes& state, FObject* context) override;

private:
    IPlugWindowFactory* plugFactory = nullptr;
};

// Registered by the class id of `IPlugWindowManager` only (no class name to create it by). Every
// instance works on the one process-wide list of wrappers, so a module may remove through another
// instance than the one it added with.
class UPlugWindowManager : public CmObject, public IPlugWindowManager {
public:
    FOBJECT_TYPE(UPlugWindowManager, CmObject)
    FOBJECT_DECLARE_UNKNOWN

    UPlugWindowManager() = default;
    CmObject* clone() const override { return new UPlugWindowManager; }

    // Wraps the module's factory in a new registered `UPlugWindowFactory`. kResultOk
    // (kInvalidArgument for null).
    tresult addWindowFactory(IPlugWindowFactory* factory) override;
    // Unregisters and releases the wrapper of this very interface (so of two modules with the same
    // factory ID, each removes its own), which lets go of the module's factory. kResultFalse when
    // none is registered.
    tresult removeWindowFactory(IPlugWindowFactory* factory) override;
    // The wrappers living now.
    static int32 countWrappers();
};
