// `WindowMessage`: the names of the messages a window sends its controller, in the window-free
// floor, so that the controllers below the window system (the device nodes) react to them
// without the window's headers: before it opens, before it closes, when it is asked to close (the
// controller answers -1 to refuse), when its title, type or windowed state changed, when it
// was minimized or maximized, and a right click no view took; with the attributes they carry.
#pragma once

#include "sequencer/base/objects/ftypes.h"

struct WindowMessage {
    static constexpr const char8* kBeforeOpen = "Before Open";
    static constexpr const char8* kBeforeClose = "Before Close";
    static constexpr const char8* kCloseRequest = "MsgCloseRequest";
    static constexpr const char8* kTitle = "MsgWindowTitle";
    static constexpr const char8* kTypeChange = "MsgWindowTypeChange";
    static constexpr const char8* kWindowized = "MsgWindowized";
    static constexpr const char8* kMinimized = "MsgWindowMinimized";
    static constexpr const char8* kMaximized = "MsgWindowMaximized";
    // Escape or Return/Enter on a window that closes by them: the answer 1 keeps the window.
    static constexpr const char8* kCloseEscape = "MsgCloseEscape";
    static constexpr const char8* kCloseEnter = "MsgCloseEnter";
    static constexpr const char8* kOnActivate = "MsgWindowOnActivate";
    // The user begins and ends sizing the window; after every change of its size the window
    // tells kSized with its frame before (kOldSizeAttribute, a `URect` owned by the message).
    static constexpr const char8* kSizeStart = "MsgWindowSizeStart";
    static constexpr const char8* kSizeEnd = "MsgWindowSizeEnd";
    static constexpr const char8* kSized = "MsgWindowSized";
    // A window that was never registered closes; a window begins its modal loop.
    static constexpr const char8* kCanceled = "Window Canceled";
    static constexpr const char8* kBeginModal = "Window beginModal";
    // A right click no view under the mouse took: the controller answers 1 when it handled it,
    // else the window shows the context menu of the view under the mouse.
    static constexpr const char8* kRightMouseClick = "RightMouseClick";

    // The window itself, carried by every message a window sends its controller.
    static constexpr const char8* kWindowAttribute = "Window";
    static constexpr const char8* kOldSizeAttribute = "OldSize";
    // Of kOnActivate: 1 when the window became active, 0 when it stopped being so.
    static constexpr const char8* kStateAttribute = "State";
    // Of a right click: the view under the mouse and the click point (a `UPoint`, owned by the
    // message) in the window's coordinates.
    static constexpr const char8* kMouseViewAttribute = "MouseView";
    static constexpr const char8* kPositionAttribute = "Position";
};
