// `UOverlayView`: a view shown in a platform window of its own, laid over its parent's window:
// a transparent child window that takes neither the activation nor the pointer. What it draws
// shows on top of the views below without their being redrawn, and it can be redrawn and moved
// alone (the time views' cursor line). Towards its parent it is a plain view: attached, laid
// out, clipped and hit-tested as a subview, answering the mouse and the keys as a view does; its
// type test answers "UOverlayView" and the view chain, not "UWindow". The platform window covers
// only the visible part of the view and follows every move of the view and of its ancestors.
//
// It is a `UWindow` in its data only to own the platform window; it is never opened as a window
// of its own. Skins place one with the view class "overlayview". Main thread only.
#pragma once

#include "sequencer/ui/window/windows/uwindow.h"

class UOverlayView : public UWindow {
public:
    const char8* getClassName() const override { return "UOverlayView"; }
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return FObject::classNameIs(name, "UOverlayView") || (checkBases && UView::isTypeOf(name, true));
    }
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;
    static FUnknown* newInstance();

    // The skin's view class, registered by the start-up procedure "UOverlayView".
    static constexpr const char8* kSkinClass = "overlayview";
    static bool registerSkinClass();

    UOverlayView();
    explicit UOverlayView(const URect& rect);
    UOverlayView(const UOverlayView& other);

    CmObject* clone() const override { return new UOverlayView(*this); }
    int32 getWindowType() const override { return kOverlay; }

    // Drawn only by its own platform window: in the parent's drawing pass it draws nothing.
    bool draw(const URect& update) override;
    // The view behaviour: the subviews hear of it; the overlay never becomes the active window.
    bool activate(bool active) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    // rect in client coordinates, clipped to the visible part; false without a platform window.
    bool invalidateRect(const URect& rect) override;
    bool isShowing() const override;
    bool isCollectingUpdates() const override;
    // Never opened as a window: both do nothing.
    bool show() override { return true; }
    bool hide() override { return true; }
    bool getMousePosition(UPoint& out) override;
    // A view frame in the parent's client coordinates; the platform window follows.
    bool setSize(const URect& frame, bool invalidate) override;
    bool moved() override;
    bool resized(const URect& oldFrame) override;
    void updateClientRect() override;
    FObject* getDrawDevice(UPoint& origin) override;
    // The views inside draw and invalidate in the overlay's client coordinates: nothing added.
    // The platform window covers only the visible client part; the conversions to the screen
    // and the drawing device take that shift.
    void getWindowOffset(UPoint& offset) const override;
    void windowToScreen(UPoint& p) const override;
    void screenToWindow(UPoint& p) const override;
    // An ancestor moved or was resized: the platform window follows.
    void ancestorSized() override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

    // The visible client part in the parent window's coordinates; empty at (0, 0) without a
    // parent.
    URect placementRect() const;
    // The window the overlay lies over: the parent's window.
    UWindow* getParentWindow() const;

protected:
    bool followsPlatformBounds() const override { return false; }

private:
    void movePlatformWindow();
    void dropPlatformWindow();
    // The top-left of the visible client part, in client coordinates.
    UPoint visibleOrigin() const;

    // Where the platform window was put last, in the parent window's coordinates.
    FRect lastPlacement;
};
