// `UChildWindow`: a framework window that lives as a native child window inside another native
// window: it hosts framework views inside foreign windows (the file dialogs' accessory view) and
// is the base of the OpenGL child window.
//
// It gets its native window from `open`, or from `attached` when it is added under a parent view
// (then the parent handle, when none was given, is the native window of that view's window, and
// the desktop lists it among its windows); `removed` detaches it again.
//
// Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/window/windows/uwindow.h"

class UChildWindow : public UWindow {
public:
    CMOBJECT_CLASS(UChildWindow, UWindow)

    // The window flags it adds to the style given.
    static constexpr uint32 kChildStyle = 0xA0000;

    // parentHandle may be null (attached then supplies it).
    UChildWindow(void* parentHandle, const URect& rect, uint32 style, const char16* title);
    ~UChildWindow() override;

    // A copy of the window, without a native window of its own until it opens or is attached;
    // it keeps the size and the parent handle.
    CmObject* clone() const override { return new UChildWindow(*this); }

    int32 getWindowType() const override { return 7; }
    // Makes the native child window when there is none, then opens as every window.
    bool open() override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;

    const UPoint& getSize() const { return size; }
    void* getParentHandle() const { return parentHandle; }

protected:
    // The native child window inside the parent handle.
    bool createPlatformWindow() override;
    // Makes the native window unless there is one; false when none can be made.
    bool makeNativeWindow();

    UPoint size;
    void* parentHandle = nullptr;
};
