// The editor-view protocol between the program and plug-in editors: the editor's view interface
// `IPluginEditorView` and the host's frame interface `IPluginEditorFrame`, with the rectangle
// record they exchange.
//
// The host hands the view a native parent to draw into and tells it about input, size and focus;
// the view asks the frame to resize it. Results are 0 for success or "handled", 1 for false; the
// records are shared byte for byte with modules. Called on the main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/foperationlists.h"

struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

class IPluginEditorFrame;

// The editor view's operations, for its implementations to declare with `FDECLARE_OVERRIDE`.
#define IPLUGIN_EDITOR_VIEW_OPS(X)                                                                           \
    X(tresult, isPlatformTypeSupported, (const char8* type))                                                 \
    X(tresult, attached, (void* parent, const char8* type))                                                  \
    X(tresult, removed, ())                                                                                  \
    X(tresult, onWheel, (float distance))                                                                    \
    X(tresult, onKeyDown, (char16 key, int16 keyCode, int16 modifiers))                                      \
    X(tresult, onKeyUp, (char16 key, int16 keyCode, int16 modifiers))                                        \
    X(tresult, getSize, (ViewRect * size))                                                                   \
    X(tresult, onSize, (ViewRect * newSize))                                                                 \
    X(tresult, onFocus, (bool state))                                                                        \
    X(tresult, setFrame, (IPluginEditorFrame * frame))                                                       \
    X(tresult, canResize, ())                                                                                \
    X(tresult, checkSizeConstraint, (ViewRect * rect))

class IPluginEditorView : public FUnknown {
public:
    // {5BC32507-D060-49EA-A615-1B522B755B29}
    static constexpr TUID iid = makeTUID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

    IPLUGIN_EDITOR_VIEW_OPS(FDECLARE_PURE)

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
