// `UWindow`: the top-level view of a view tree. It answers for itself what a view asks its
// parent: it is its own window, it shows while it is open, and it keeps the update region of
// its tree in window coordinates (its own client coordinates) until it is drawn.
//
// Until the platform windows arrive, a window has no platform window of its own: `open` asks
// `createPlatformWindow`, which answers false here, so a window stays closed, collects nothing
// and draws nothing. A subclass that stands in for a platform window (the tests' window) answers
// true and gets the whole protocol: attaching, invalidation, drawing now, screen conversion.
//
// Abstract: every concrete window answers its window type. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class UWindow : public UView {
public:
    CMOBJECT_CLASS(UWindow, UView)

    UWindow();
    UWindow(const URect& frame, uint32 style, const char16* title);
    ~UWindow() override;

    // Opens the platform window and attaches the tree; true when open afterwards.
    virtual bool open();
    // Detaches the tree and closes the platform window.
    virtual void close();
    // 0 document, 1 floating, 2 modal, 3 popup, 4 full screen, 5 desktop, 6 overlay, 7 child.
    virtual int32 getWindowType() const = 0;
    // Draws the collected update region now and empties it.
    virtual void drawNow();
    // While collecting, redrawRect only invalidates; drawing waits for drawNow.
    virtual void collectUpdates(bool state);
    virtual void windowToScreen(UPoint& p) const;
    virtual void screenToWindow(UPoint& p) const;
    // Drops the view as mouse-over and tracked view.
    virtual void forgetView(UView* view);
    // Looks again which view is under the mouse after a view moved.
    virtual void checkMouseOverView();

    // The view overrides a window answers for itself.
    UWindow* getWindow() const override;
    bool isWindowOpen() const override;
    bool isShowing() const override;
    bool isCollectingUpdates() const override;
    // rect in window coordinates; false without a platform window or for an empty rectangle.
    bool invalidateRect(const URect& rect) override;
    bool getMousePosition(UPoint& out) override;
    int32 getMouseButtons() const override;
    // Window coordinates are the window's own client coordinates: nothing to add.
    void getWindowOffset(UPoint& offset) const override;
    // Showing a window opens it; hiding it hides the platform window and detaches the tree.
    bool show() override;
    bool hide() override;

    uint32 getStyle() const { return style; }
    // The bounding box of what was invalidated since the last drawNow, in window coordinates.
    const FRect& getUpdateRegion() const { return updateRegion; }
    UView* getMouseOverView() const { return mouseOverView; }
    void setMouseOverView(UView* view) { mouseOverView = view; }

protected:
    // Creates the platform window; false while there is none to create.
    virtual bool createPlatformWindow();
    virtual void destroyPlatformWindow();

    uint32 style = 0;
    bool platformWindow = false;
    bool windowShown = false;
    bool collecting = false;
    FRect updateRegion;
    UView* mouseOverView = nullptr;
};
