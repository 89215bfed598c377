/*
 * Draws the labels and frames of a drag and wipes them again, either in the view itself or in a
 * window laid over it. A caller gets a port from beginDraw, draws through it, which joins each box
 * into one dirty rect, and releases it; flushFeedback later maps that rect back into view
 * coordinates and erases it. The overlay window and the dirty rect are the state these steps
 * share, so a flush needs the view that was drawn into.
 */
#include "sequencer/ui/tools/window/uoverlaydrawing.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uoverlaywindow.h"

#include <algorithm>
#include <vector>

CMOBJECT_REGISTER(UOverlayDrawing, CmObject, 0)

namespace {

// A port for view that draws now: into the drawing pass that runs on its window, else through
// a pass of its own limited to area (the view's client coordinates).
UDrawPort* drawingPortFor(UView* view, const URect& area) {
    // The running pass is only probed for, and the reference that comes with it goes back at once.
    // Inside a pass area becomes the clip rect; outside one the port is built for area.
    UPoint origin;
    if (FObject* running = view->getDrawDevice(origin)) {
        running->release();
        auto* port = new UDrawPort(view);
        port->setClipRect(area);
        return port;
    }
    return new UDrawPort(view, &area);
}

FRect shifted(const FRect& r, int32 dx, int32 dy) {
    return FRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// The lines of text, '\n' ending each but the last.
std::vector<std::u16string> linesOf(const char16* text) {
    // Starting with one line means that null or empty text still gives one empty line; "a\nb"
    // gives two, and "a\n" gives "a" and an empty one.
    std::vector<std::u16string> lines(1);
    for (const char16* c = text; c && *c; ++c) {
        if (*c == u'\n')
            lines.emplace_back();
        else
            lines.back().push_back(*c);
    }
    return lines;
}

} // namespace

UOverlayDrawing::UOverlayDrawing() = default;

UOverlayDrawing::UOverlayDrawing(const UOverlayDrawing& other) : CmObject(other), mode(other.mode) {}

UOverlayDrawing::~UOverlayDrawing() {
    releaseOverlay();
}

void UOverlayDrawing::releaseOverlay() {
    UOverlayWindow* window = overlay;
    if (!window) return;
    // Cleared and cut off before the window is let go, so that a notice sent while it closes no
    // longer matches the member.
    overlay = nullptr;
    window->removeDependent(this);
    // The last holder closes the window, which releases it; a window that never opened is
    // only released.
    if (window->getRefCount() > 1 || !window->isOpen())
        window->release();
    else
        window->close();
}

void UOverlayDrawing::setOverlayWindow(UOverlayWindow* window) {
    if (window == overlay) return;
    // Held before the old window is let go, in case the old one kept the new one alive.
    if (window) window->addRef();
    releaseOverlay();
    overlay = window;
    if (overlay) overlay->addDependent(this);
}

UDrawPort* UOverlayDrawing::beginDraw(UView* view) {
    if (!view) return nullptr;
    URect visible;
    view->getVisibleClientRect(visible);
    if (mode != kOverlayWindow) return drawingPortFor(view, visible);

    UWindow* window = view->getWindow();
    if (!window) return nullptr;
    if (!overlay) {
        // Over the view's window as its owner: the overlay's coordinates are the window's.
        auto* made = new UOverlayWindow(static_cast<UView*>(window), 0);
        made->setOpacity(1.0f);
        made->open();
        overlay = made;
        overlay->addDependent(this);
    }
    // A window that did not open stays held, so later calls end here too instead of making another
    // one each time.
    if (!overlay->isOpen()) return nullptr;
    UPoint offset;
    view->getWindowOffset(offset);
    // A visible rect (0, 0, 200, 100) at window offset (30, 40) gives the area (30, 40, 230, 140).
    // The translation below then lets callers go on drawing in the view's own coordinates.
    const URect area(shifted(visible.rect, offset.x, offset.y));
    UDrawPort* port = drawingPortFor(overlay, area);
    port->translate(FPoint(offset.x, offset.y));
    return port;
}

void UOverlayDrawing::joinDirty(const URect& rect) {
    dirty.rect.join(rect.rect);
}

void UOverlayDrawing::addDirtyRect(UDrawPort& port, const URect& rect) {
    FRect mapped = rect.rect;
    port.getTransform().transform(mapped);
    joinDirty(URect(mapped));
}

void UOverlayDrawing::invalidateFeedback(const URect& rect, UView* view, bool now) {
    if (!view) return;
    switch (mode) {
    case kInvalidate:
        view->invalidateRect(rect);
        if (now)
            if (UWindow* window = view->getWindow()) window->drawNow();
        return;
    case kRedraw:
        if (now)
            view->redrawRect(rect);
        else
            view->invalidateRect(rect);
        return;
    case kOverlayWindow:
        // This test also keeps beginDraw from opening a window merely to erase in it. The port
        // carries the view's offset, so rect is passed on unchanged, and now makes no difference
        // in this mode.
        if (!overlay) return;
        if (UDrawPort* port = beginDraw(view)) {
            overlay->eraseRect(*port, rect);
            port->release();
        }
        return;
    default:
        return;
    }
}

void UOverlayDrawing::flushFeedback(UView* view, bool now) {
    if (dirty.rect.isEmpty()) return;
    URect rect(dirty.rect);
    if (view) {
        UPoint offset;
        view->getWindowOffset(offset);
        // With an offset of (30, 40), a dirty rect (35, 45, 55, 55) becomes (5, 5, 25, 15) in the
        // view.
        rect.rect = shifted(rect.rect, -offset.x, -offset.y);
    }
    // Emptied even without a view; nothing is erased then and the area is forgotten.
    dirty.rect = FRect();
    invalidateFeedback(rect, view, now);
}

URect UOverlayDrawing::drawLabelBox(UDrawDevice& port, UScheme* scheme, const char16* text,
                                    const UPoint& where, bool multiLine) {
    if (!scheme) scheme = UScheme::getDefaultScheme();
    if (scheme) port.setFont(scheme->getFont(kLabelFont));
    if (!text) text = u"";

    std::vector<std::u16string> lines;
    int32 lineHeight = 0;
    URect measured;
    if (multiLine) {
        lines = linesOf(text);
        int32 width = 0;
        for (const std::u16string& line : lines) {
            URect extent;
            // Room for the inset on both sides: a widest line of 60 gives 68 here and a box of 78
            // with the margins, which leaves 9 on either side of the text.
            width = std::max(width, port.getStringExtent(line.c_str(), extent) + 2 * kTextBoxInset);
            lineHeight = std::max(lineHeight, extent.rect.getHeight());
        }
        measured.rect = FRect(0, 0, width, lineHeight * int32(lines.size()));
    } else {
        port.getStringExtent(text, measured);
    }

    FRect box = measured.rect;
    box.inset(-kLabelMarginX, -kLabelMarginY);
    FPoint anchor(where.x + kLabelOffsetX, where.y - kLabelOffsetY);
    anchor.y += box.getHeight();
    box.moveTo(anchor);

    port.setStandardPen(kLabelPen);
    port.setStandardBrush(kLabelBrush);
    port.fillRect(URect(box));
    port.frameRect(URect(box));
    if (!multiLine) {
        port.drawString(text, URect(box), 0, 0);
        return URect(box);
    }
    // Three lines of height 12 make a box 40 high, and their strips start 2, 14 and 26 below its
    // top.
    FRect line(box.left, box.top + kLabelMarginY, box.right, box.top + kLabelMarginY + lineHeight);
    for (const std::u16string& text : lines) {
        port.drawString(text.c_str(), URect(line), UDrawDevice::kLeft, kTextBoxInset + kLabelMarginX);
        line.top += lineHeight;
        line.bottom += lineHeight;
    }
    return URect(box);
}

namespace {

UScheme* schemeOf(UDrawPort& port) {
    return port.getView() ? port.getView()->getScheme() : nullptr;
}

} // namespace

void UOverlayDrawing::drawLabel(UDrawPort& port, const char16* text, const UPoint& where) {
    addDirtyRect(port, drawLabelBox(port, schemeOf(port), text, where, false));
}

void UOverlayDrawing::drawTextBox(UDrawPort& port, const char16* text, const UPoint& where) {
    addDirtyRect(port, drawLabelBox(port, schemeOf(port), text, where, true));
}

void UOverlayDrawing::drawFrame(UDrawPort& port, const URect& rect) {
    FRect wide = rect.rect;
    // A rect (10, 10, 50, 30) widens to (9, 10, 51, 30). The frame in pen 0 goes on last and
    // covers the shared edges. The wide rect has to be the dirty one, or the outer columns would
    // survive an erase.
    wide.inset(-1, 0);
    port.setStandardPen(1);
    port.frameRect(URect(wide));
    port.setStandardPen(0);
    port.frameRect(rect);
    addDirtyRect(port, URect(wide));
}

void UOverlayDrawing::notify(CmObject* sender, int32 message) {
    if (sender && sender == overlay && message == UpdateHandler::kDestroyed) {
        // The window is already going, so the pointer is dropped without a release. The next
        // beginDraw in mode 0 makes a new window.
        overlay->removeDependent(this);
        overlay = nullptr;
        return;
    }
    CmObject::notify(sender, message);
}
