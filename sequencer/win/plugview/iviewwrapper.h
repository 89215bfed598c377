// `IViewWrapper`: the native child window in which a plug-in editor draws, as the plug-in view
// that owns it sees it: its handle and platform type, its placement inside the UI window, and
// the attaching of the plug-in to it. `PlugViewWrapperView` implements it. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

struct FRect;

class IViewWrapper : public FUnknown {
public:
    // {B6213A56-78D9-408F-A6D6-D1ABE7E72A54}
    static constexpr TUID iid = makeTUID(0xB6213A56, 0x78D9408F, 0xA6D6D1AB, 0xE7E72A54);

    // The native window.
    virtual void* getHandle() = 0;
    // rect in the parent window's client coordinates; nothing when the window is there already.
    virtual void setRect(const FRect& rect) = 0;
    // The platform type the plug-in is attached with.
    virtual const char8* getType() = 0;
    // Attaches the owner's plug-in to the window; kNotImplemented lets the owner do it itself.
    virtual tresult attach() = 0;
    // Takes the keyboard focus away when it is inside the window.
    virtual void removeFocus() = 0;

protected:
    ~IViewWrapper() = default;
};
