// `PlugViewWrapperView`: the native child window ("TolvanePluginWrapper") in which a plug-in
// editor hosted by a `UPlugView` draws, with the `IViewWrapper` interface through which the view
// places it and attaches its plug-in to it.
//
// Made by the `UPlugView` when it is attached to a window and released when it is removed; the
// window's user-data slot holds the wrapper for its whole life, and destroying the wrapper
// destroys the window. The owner is not reference counted. Main thread only.
#pragma once

#include "sequencer/win/plat/plattypes.h"
#include "sequencer/win/plugview/iviewwrapper.h"

class UPlugView;

class PlugViewWrapperView : public CmObject, public IViewWrapper {
public:
    FOBJECT_TYPE(PlugViewWrapperView, CmObject)

    static constexpr const char8* kClassName = "TolvanePluginWrapper";
    // The platform type plug-ins attach to: an X window id.
    static constexpr const char8* kPlatformType = "XID";

    // Makes the window inside parent (null when it cannot be made) and its wrapper.
    static PlugViewWrapperView* create(UPlugView* owner, void* parent);
    PlugViewWrapperView(const PlugViewWrapperView&) = delete;
    PlugViewWrapperView& operator=(const PlugViewWrapperView&) = delete;

    // Answers the wrapper id with the interface, others as FObject.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }
    CmObject* clone() const override { return nullptr; }

    void* getHandle() override { return hwnd; }
    void setRect(const FRect& rect) override;
    const char8* getType() override { return kPlatformType; }
    // Parks the window under the hidden frame while the plug-in attaches, then puts it back.
    tresult attach() override;
    void removeFocus() override;

    // The window procedure's messages: the new client size, a press inside the plug-in.
    void onSize(int32 width, int32 height);
    void onChildPressed();

    // The procedure of the window class.
    static int64 windowProc(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
    // Unregisters the window class when it was registered.
    static bool unregisterWindowClass();

    UPlugView* getOwner() const { return owner; }

private:
    PlugViewWrapperView(UPlugView* owner, void* hwnd) : owner(owner), hwnd(hwnd) {}
    ~PlugViewWrapperView() override;

    UPlugView* owner;
    void* hwnd;
};
