// The editor-view protocol between the program and plug-in editors: the editor's view interface
// `IPluxPlugView` and the host's frame interface `IPluxPlugFrame`, with the rectangle record they
// exchange.
//
// The host hands the view a native parent to draw into and tells it about input, size and focus;
// the view asks the frame to resize it. Results are 0 for success or "handled", 1 for false; the
// records are shared byte for byte with modules, so the slot order and the rectangle's layout are
// fixed. The declarations are header-only: plug-in modules compile them without linking anything
// of the program. Called on the main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/foperationlists.h"

#include <cstddef>

struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};
static_assert(sizeof(ViewRect) == 16);
static_assert(offsetof(ViewRect, right) == 8 && offsetof(ViewRect, bottom) == 12);

class IPluxPlugFrame;

// The editor view's operations in slot order (slots 3 to 14), for its implementations to declare
// with `FDECLARE_OVERRIDE`.
#define IPLUX_PLUG_VIEW_OPS(X)                                                                               \
    X(tresult, isPlatformTypeSupported, (const char8* type))                                                 \
    X(tresult, attached, (void* parent, const char8* type))                                                  \
    X(tresult, removed, ())                                                                                  \
    X(tresult, onWheel, (float distance))                                                                    \
    X(tresult, onKeyDown, (char16 key, int16 keyCode, int16 modifiers))                                      \
    X(tresult, onKeyUp, (char16 key, int16 keyCode, int16 modifiers))                                        \
    X(tresult, getSize, (ViewRect * size))                                                                   \
    X(tresult, onSize, (ViewRect * newSize))                                                                 \
    X(tresult, onFocus, (bool state))                                                                        \
    X(tresult, setFrame, (IPluxPlugFrame * frame))                                                           \
    X(tresult, canResize, ())                                                                                \
    X(tresult, checkSizeConstraint, (ViewRect * rect))

class IPluxPlugView : public FUnknown {
public:
    // {5BC32507-D060-49EA-A615-1B522B755B29}
    static constexpr TUID iid = makeTUID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

    IPLUX_PLUG_VIEW_OPS(FDECLARE_PURE)

protected:
    ~IPluxPlugView() = default;
};

// The host's frame object for a view; a view keeps it without a reference.
class IPluxPlugFrame : public FUnknown {
public:
    // {367FAF01-AFA9-4693-8D4D-A2A0ED0882A3}
    static constexpr TUID iid = makeTUID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

    virtual tresult resizeView(IPluxPlugView* view, ViewRect* newSize) = 0;

protected:
    ~IPluxPlugFrame() = default;
};
