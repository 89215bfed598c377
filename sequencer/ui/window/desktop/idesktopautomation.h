// `IDesktopAutomation`: what remote controls and scripting components ask of the desktop: the
// value of the control under the mouse, the front document window and panel, and the mouse
// position. Its three ids are also registered as class ids whose creator answers the desktop's
// interface with a reference, or null before the desktop exists. The slot order is the order
// components were built against; never reorder it. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IString;
class IValuePlug;
class IWindow;

class IDesktopAutomation : public FUnknown {
public:
    // {207C074C-5324-41C3-8979-A6F76DA5024D}
    static constexpr TUID iid = makeTUID(0x207C074C, 0x532441C3, 0x8979A6F7, 0x6DA5024D);
    // {50D9A9D9-A590-4D19-A15F-7CC869D6FCF0} and {5EE0477C-E17D-4CEB-BB19-AEF5E66954B8}: the
    // same interface under its two other ids.
    static constexpr TUID iid2 = makeTUID(0x50D9A9D9, 0xA5904D19, 0xA15F7CC8, 0x69D6FCF0);
    static constexpr TUID iid3 = makeTUID(0x5EE0477C, 0xE17D4CEB, 0xBB19AEF5, 0xE66954B8);

    // The value of the control under the mouse, wrapped in a new proxy whose value interface is
    // answered with one reference; null when there is none.
    virtual IValuePlug* getValueAtMouse() = 0;
    // The front document window (panel) as `IWindow`, no reference added; null when none.
    virtual IWindow* getFrontDocumentWindow() = 0;
    virtual IWindow* getFrontPanel() = 0;
    // As getValueAtMouse; an incoming *inOut other than the value 1 asks the views to include
    // what they would otherwise leave out. The name goes to nameOut when given. kResultOk when
    // found, kResultFalse when not.
    virtual tresult findValueAtMouse(IValuePlug** inOut, IString* nameOut) = 0;
    // Screen coordinates; kResultOk, or kResultFalse for null arguments.
    virtual tresult getMousePosition(int32* x, int32* y) = 0;
    virtual tresult setMousePosition(int32 x, int32 y) = 0;

protected:
    ~IDesktopAutomation() = default;
};
