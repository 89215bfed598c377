// The editor-view protocol between the program and plug-in editors: the editor's view interface
// `IPluginEditorView` and the host's frame interface `IPluginEditorFrame`, with the rectangle
// record they exchange.
//
// The host hands the view a native parent to draw into and tells it about input, size and focus;
// the view asks the frame to resize it. Results are 0 for success or "handled", 1 for false; the
// records are shared byte for byte with modules. Called on the main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

class IPluginEditorFrame;

class IPluginEditorView : public FUnknown {
public:
    // {5BC32507-D060-49EA-A615-1B522B755B29}
    static constexpr TUID iid = makeTUID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

    virtual tresult isPlatformTypeSupported(const char8* type) = 0;
    virtual tresult attached(void* parent, const char8* type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(bool state) = 0;
    virtual tresult setFrame(IPluginEditorFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

protected:
    ~IPluginEditorView() = default;
};

class IPluginEditorFrame : public FUnknown {
public:
    // {367FAF01-AFA9-4693-8D4D-A2A0ED0882A3}
    static constexpr TUID iid = makeTUID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

    virtual tresult resizeView(IPluginEditorView* view, ViewRect* newSize) = 0;

protected:
    ~IPluginEditorFrame() = default;
};
