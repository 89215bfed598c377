// `UOverlayWindow`: a transparent window that floats over another window, for feedback drawn
// over its content (rubber bands, drop marks). It keeps the view it floats over (its target
// view): a draw port made for a view of the window below, while the device in use is the
// overlay's, places its origin through it.
//
// Made over a parent window it covers the parent's client area, so that its coordinates are the
// parent's window coordinates, and follows the parent when that moves or is resized. Made over an
// owner view (the feedback of a manipulation) it covers the part of the owner that is visible,
// floats over the owner's window and follows the owner and its scroll view. Its content
// is transparency: drawing an area of it (`redrawArea`, a paint) clears that area, and what is
// drawn on it afterwards lies over the parent's pixels without touching them. Its platform window
// draws into a DIB section and puts it on screen when a drawing pass ends (see `MsWindow`).
//
// Main thread.
#pragma once

#include "sequencer/ui/window/windows/uwindow.h"

class UDrawPort;

class UOverlayWindow : public UWindow {
public:
    CMOBJECT_CLASS(UOverlayWindow, UWindow)

    UOverlayWindow();
    // Covers the parent's client area and keeps the parent (not held).
    UOverlayWindow(UWindow* parent, uint32 style);
    // Without a parent: frame in screen coordinates.
    UOverlayWindow(const URect& frame, uint32 style);
    // Over an owner view (not held; its target view): covers the owner's visible client rect and
    // floats over the owner's window. The owner (or its window) going away is heard at once.
    UOverlayWindow(UView* owner, uint32 style);
    // The copy is not open; like the original it hears when the parent goes.
    UOverlayWindow(const UOverlayWindow& other);
    ~UOverlayWindow() override;

    CmObject* clone() const override { return new UOverlayWindow(*this); }
    int32 getWindowType() const override { return kOverlay; }

    // The window's open flag.
    bool isOpen() const { return isShowing(); }
    // Before the platform window exists: over an owner, the owner's window becomes the parent;
    // moves over the parent (the owner's visible part), takes the parent's always-on-top and
    // no-activate style bits and follows the owner and the scroll view of the target view too;
    // then opens like any window (over the parent's platform window when it has one).
    bool open() override;
    // Closes like any window (which releases it); a closed overlay that is still held no longer
    // moves with the parent, owner or scroll view, but still hears when they go.
    void close() override;
    // Over an owner view: moves the window over the owner's visible client rect (screen
    // coordinates) when it lies elsewhere and lays it out again. Nothing without an owner.
    // layout: lay the views out again after the move.
    void repositionOverOwner(bool layout);
    // Clears rect (port coordinates) to fully transparent through port.
    void eraseRect(UDrawPort& port, const URect& rect);
    // Draws the overlay's content into rect (window coordinates), which clears it to fully
    // transparent: into the drawing pass that runs on the window, else through a pass of its own
    // that is shown when it ends. Nothing while the window is not open.
    void redrawArea(const URect& rect);
    // The content: the update area becomes transparent; then the subviews draw.
    bool draw(const URect& update) override;
    // The parent, the owner or the scroll view moved or was resized (11, 12): the window moves
    // over the parent's client area (the owner's visible part) again. The parent or the owner
    // goes away (2): it is forgotten.
    void notify(CmObject* sender, int32 message) override;

    // Not held.
    UWindow* getParentWindow() const { return parentWindow; }
    // The view the overlay covers; not held, null when none is set.
    UView* getTargetView() const { return targetView; }
    void setTargetView(UView* view) { targetView = view; }

    // True when made over an owner view.
    bool isOverOwner() const { return overOwner; }

    // The parent's client area in screen coordinates (what an overlay over it covers).
    static URect coveredArea(const UWindow* parent);
    // The owner's visible client rect in screen coordinates (empty when none is visible).
    static URect ownerArea(const UView* owner);

protected:
    // Over the parent's platform window (`PlatformWindowFactory::createOverlay`); without a
    // parent that has one, a window of its own like any other.
    bool createPlatformWindow() override;

private:
    void follow(bool on);
    void reposition();

    UWindow* parentWindow = nullptr;
    UView* targetView = nullptr;
    // Made over targetView as its owner: covers the owner's visible part and follows it.
    bool overOwner = false;
    // What the window follows while open (not held): the parent, the owner and the target's
    // scroll view.
    UWindow* followedParent = nullptr;
    UView* followedOwner = nullptr;
    UView* followedScrollView = nullptr;
};
