// `USizeHandle` (skin element "sizehandle"): a grip the user drags to resize the window, or, for
// a handle that resizes its parent, the parent view. The skin's element makes a bottom-right grip
// that resizes the window; the tool popup puts one in its corner and the custom view's size
// handle derives from it to resize its parent.
//
// A window drag keeps to the window's size limits, pinning the moving edge, and Escape puts the
// frame from before the drag back. The drags are modal loops on the UI thread that poll the
// mouse buttons and the pointer, processing pending platform events between rounds. It goes by
// the class name of `UView` and is not made by class name. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class UWindow;

class USizeHandle : public UView {
public:
    // The edges a drag moves: -1 left (top), 0 none, +1 right (bottom).
    USizeHandle(const URect& frame, int32 horizontal, int32 vertical, bool resizesParent);
    ~USizeHandle() override;

    // The parent view's drag when the handle resizes its parent, else the window's.
    bool onMouseDown(const UPoint& where) override;
    // updateCursor's answer.
    bool onMouseEnter(const UPoint& where) override;

    // Shows the size cursor of the handle's directions and answers true; false, setting
    // nothing, when the handle moves no edge or when it sizes a window that is maximized.
    bool updateCursor();
    // The name of that cursor ("size-nw-se", "size-sw-ne", "size-horizontal", "size-vertical"),
    // null when the handle moves no edge.
    static const char8* cursorNameFor(int32 horizontal, int32 vertical);

    // Sizes the handle's window while a button is held; false without a window, in a maximized
    // one and for a handle that moves no edge.
    bool dragWindow(const UPoint& where);
    // Sizes the parent view along the edges it follows; true.
    bool dragParent(const UPoint& where);

    // One round of a window drag: the frame original sized by the pointer's way from start to
    // current along the handle's edges, each extent kept within the limits (minimum width and
    // height in left and top, maximum in right and bottom; 0 or less is no limit) by moving the
    // moving edge back.
    static FRect sizedFrame(const FRect& original, const FPoint& start, const FPoint& current,
                            const FRect& limits, int32 horizontal, int32 vertical);

    bool getResizesParent() const { return resizesParent; }
    int32 getHorizontal() const { return horizontal; }
    int32 getVertical() const { return vertical; }

private:
    // The least extent of the parent (its extent as the drag starts) that keeps this handle
    // (lead..trail along the same axis, as the drag starts) inside it.
    int32 leastParentExtent(int32 extent, int32 lead, int32 trail, uint32 trailingEdge) const;

    bool resizesParent;
    int32 horizontal;
    int32 vertical;
};
