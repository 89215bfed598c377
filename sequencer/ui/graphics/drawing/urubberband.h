// `URubberBand`: the rectangle or line that follows the mouse while the user drags (selecting a
// range, sizing or moving an object, drawing a line). It is drawn not into the view but onto a
// transparent `UOverlayWindow` over the view's window, so the view's pixels are never touched and
// erasing the band is clearing the overlay. All bands on one window share one overlay;
// `TransWindowConnection` records which overlay belongs to which window, and the overlay closes
// when the last band that holds it ends. A band over the whole screen has an overlay of its own.
//
// The band's rect is in the view's client coordinates; in line mode left/top is the start and
// right/bottom the end. Main (UI) thread only; the connection list has no lock.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"

class CmLinkedList;
class UOverlayWindow;
class URect;
class UValue;
class UView;
class UWindow;

// Which overlay floats over which window. The records live in `list()`, which owns them.
class TransWindowConnection : public CmObject {
public:
    CMOBJECT_CLASS(TransWindowConnection, CmObject)

    TransWindowConnection() = default;
    TransWindowConnection(UWindow* window, UOverlayWindow* overlay) : window(window), overlay(overlay) {}
    TransWindowConnection(const TransWindowConnection& other) = default;

    CmObject* clone() const override { return new TransWindowConnection(*this); }

    // The process's records.
    static CmLinkedList& list();
    // The record of a window whose overlay still floats over it, or null.
    static TransWindowConnection* findWindow(const UWindow* window);

    UWindow* window = nullptr;         // not held
    UOverlayWindow* overlay = nullptr; // not held: the bands hold it
};

class URubberBand : public CmObject {
public:
    CMOBJECT_CLASS(URubberBand, CmObject)

    // Mode bits. Without line or move the band is sized: the edge bits say which edges follow
    // the mouse, and with kMayFlip a sized band flips over when an edge passes the opposite one.
    enum Mode : int32 {
        kLine = 0x1,
        kMove = 0x2,
        kLeftEdge = 0x4,
        kRightEdge = 0x8,
        kTopEdge = 0x10,
        kBottomEdge = 0x20,
        kMayFlip = 0x8000,
    };

    // The colours of the band: 80 % black and white outlines over a 15 % fill of the scheme's
    // "listselect" colour (index 30).
    static constexpr uint16 kOutlineAlpha = 0xCCCC;
    static constexpr uint16 kFillAlpha = 0x2666;
    static constexpr int32 kFillColorIndex = 30;

    // A band that draws nothing (no overlay).
    URubberBand();
    // A band in view: grab offset = mouse - rect's top-left. It takes the overlay of the view's
    // window when one floats there already, else makes one; only a band that made its overlay
    // clears all of it at its first paint, so a band that joins leaves the others' pixels alone.
    URubberBand(UView* view, const URect& rect, const UPoint& mouse, int32 mode);
    // A band over the whole screen (rect in screen coordinates), on an overlay of its own over
    // the desktop's screen rectangle; the grab offset only in move mode.
    URubberBand(const URect& rect, const UPoint& mouse, int32 mode);
    // The same band on the same overlay, with a reference of its own.
    URubberBand(const URubberBand& other);
    URubberBand& operator=(const URubberBand&) = delete;
    // Closes the overlay when no other band holds it.
    ~URubberBand() override;

    virtual void setLimitRect(const URect& limits);
    // With redraw the band is hidden first and shown afterwards; in move mode the grab offset
    // becomes mouse - rect's top-left.
    virtual void setRect(const URect& rect, const UPoint& mouse, bool redraw);
    // Follows the mouse: the line's end, the moved rect (kept inside the limits) or the sized
    // edges; then shows the band. The same point again only shows a hidden band.
    virtual void track(const UPoint& mouse);
    // Paints the band and marks it shown; nothing for a hidden band that is a single point.
    virtual void show();
    // Clears where a shown band lies.
    virtual void hide();
    virtual void getRect(URect& out) const;

    // A change (1) of a scroll value the band follows: the whole overlay is cleared at the next
    // paint, since the band's old pixels moved with the content.
    void notify(CmObject* sender, int32 message) override;
    CmObject* clone() const override { return new URubberBand(*this); }

    const FRect& getBandRect() const { return rect; }
    const FRect& getLimits() const { return limits; }
    const UPoint& getGrabOffset() const { return grabOffset; }
    int32 getMode() const { return mode; }
    bool isShown() const { return shown; }
    bool needsReposition() const { return reposition; }
    UOverlayWindow* getOverlay() const { return overlay; }
    UView* getView() const { return view; }

private:
    // Paints the band (or only clears where it lies, with eraseOnly).
    void paint(bool eraseOnly);
    // The rect in the overlay's coordinates.
    FRect overlayRect() const;
    void moveTo(const UPoint& mouse);
    void sizeTo(const UPoint& mouse);
    // Follows the scroll values of the nearest scroll view at most three levels up, so that
    // scrolling clears the whole overlay at the next paint.
    void followScrollValues();

    UView* view = nullptr; // not held
    FRect rect;
    FRect limits{-2147483647, -2147483647, 2147483647, 2147483647};
    UPoint grabOffset;
    UPoint lastPoint;
    int32 mode = 0;
    UOverlayWindow* overlay = nullptr; // one reference
    bool reposition = true;
    bool shown = false;
    // The scroll values the band is a dependent of, one reference each (a clone follows none).
    UValue* scrollValues[2] = {nullptr, nullptr};
};
