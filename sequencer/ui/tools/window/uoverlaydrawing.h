// `UOverlayDrawing`: where the feedback of one manipulation is drawn and how it is erased again.
//
// Every manipulator embeds one. Its hooks ask it for a draw port (`beginDraw`), draw their labels
// and frames, and have it erase what they drew before the next move and at the end. Three modes:
//
// | mode | drawing goes to                                  | erasing                                  |
// |------|--------------------------------------------------|------------------------------------------|
// | 0    | a transparent overlay window over the view's window | the rect is cleared in the overlay window |
// | 1    | the view itself                                   | the rect is invalidated; "now" updates the
// window at once | | 2    | the view itself                                   | "now" redraws the rect at
// once, else invalidates it |
//
// The dirty rect (what was drawn since the last erase) is kept in window coordinates in every
// mode: the overlay's coordinates are those of the window it lies over, and a port's rect is
// mapped through the port's transform in every mode, so that `flushFeedback` finds the same
// pixels again when it maps the rect back into the view it erases in.
//
// The overlay window is made on the first `beginDraw` in mode 0, held once and closed with the
// drawing. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/win/urect.h"

class UDrawDevice;
class UDrawPort;
class UOverlayWindow;
class UPoint;
class UScheme;
class UView;

class UOverlayDrawing : public CmObject {
public:
    CMOBJECT_CLASS(UOverlayDrawing, CmObject)

    enum Mode : int32 { kOverlayWindow = 0, kInvalidate = 1, kRedraw = 2 };

    // Where a label box lies next to the point it describes: 5 pixels right and 3 up of it,
    // the text inside with a margin of 5 left and right and 2 above and below.
    static constexpr int32 kLabelOffsetX = 5;
    static constexpr int32 kLabelOffsetY = 3;
    static constexpr int32 kLabelMarginX = 5;
    static constexpr int32 kLabelMarginY = 2;
    // The inset of a text box's lines.
    static constexpr int32 kTextBoxInset = 4;
    // The scheme font of feedback labels.
    static constexpr int32 kLabelFont = 5;
    // The standard pen and brush of a label box.
    static constexpr int32 kLabelPen = 1;
    static constexpr int32 kLabelBrush = 31;

    // Mode 1, no overlay window, nothing dirty.
    UOverlayDrawing();
    // The same mode; no overlay window, nothing dirty.
    UOverlayDrawing(const UOverlayDrawing& other);
    UOverlayDrawing& operator=(const UOverlayDrawing&) = delete;
    // Stops hearing of the overlay window and closes it when this holds the last reference.
    ~UOverlayDrawing() override;

    CmObject* clone() const override { return new UOverlayDrawing(*this); }

    int32 getMode() const { return mode; }
    void setMode(int32 newMode) { mode = newMode; }

    // A new port for view (the caller releases it), null without a view. Modes 1 and 2 draw
    // into the view; mode 0 draws onto the overlay window over the view's window (made and
    // opened now when there is none), clipped to the view's visible client rect and with the
    // view's client origin, both in window coordinates. Null in mode 0 when the view is in no
    // window or the overlay cannot be opened.
    UDrawPort* beginDraw(UView* view);
    // Joins rect (port coordinates) into the dirty rect, mapped through the port's transform
    // into window coordinates.
    void addDirtyRect(UDrawPort& port, const URect& rect);
    // Erases rect (view coordinates) of view: see the modes above. Mode 0 clears it in the
    // overlay window when there is one.
    void invalidateFeedback(const URect& rect, UView* view, bool now);
    // Erases the dirty rect (mapped from window into view's coordinates) and empties it.
    // Nothing when it is empty.
    void flushFeedback(UView* view, bool now);

    UOverlayWindow* getOverlayWindow() const { return overlay; }
    // Holds window (one reference, null: none) and hears when it goes; the previous one is let
    // go as by the destructor.
    void setOverlayWindow(UOverlayWindow* window);
    // Window coordinates; empty when nothing was drawn since the last erase.
    const URect& getDirtyRect() const { return dirty; }

    // A one-line label for the point where (port coordinates): the box next to it filled and
    // framed, the text in it; the box becomes dirty.
    void drawLabel(UDrawPort& port, const char16* text, const UPoint& where);
    // The same with the lines of a multi-line text, inset by kTextBoxInset.
    void drawTextBox(UDrawPort& port, const char16* text, const UPoint& where);
    // rect framed with standard pen 0 over the rect one pixel wider on the left and the right
    // framed with standard pen 1; the wider rect becomes dirty.
    void drawFrame(UDrawPort& port, const URect& rect);

    // Draws a label box as drawLabel does (font kLabelFont of scheme, else of the default
    // scheme) into device and answers the box, in the device's coordinates. multiLine: the lines of
    // the text ('\n' ends one), each measured, drawn one below the other inset by kTextBoxInset.
    static URect drawLabelBox(UDrawDevice& device, UScheme* scheme, const char16* text, const UPoint& where,
                              bool multiLine);

    // The overlay window goes away (2): it is forgotten.
    void notify(CmObject* sender, int32 message) override;

private:
    void joinDirty(const URect& rect);
    void releaseOverlay();

    int32 mode = kInvalidate;
    UOverlayWindow* overlay = nullptr;
    URect dirty;
};
