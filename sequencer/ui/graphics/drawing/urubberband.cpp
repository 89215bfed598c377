#include "sequencer/ui/graphics/drawing/urubberband.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/ui/window/windows/uoverlaywindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <limits>
#include <utility>

CMOBJECT_REGISTER(TransWindowConnection, CmObject, 0)
CMOBJECT_REGISTER(URubberBand, CmObject, 0)

namespace {

// Opens the overlay when it is not open yet; false when it cannot be opened.
bool openOverlay(UOverlayWindow* overlay) {
    if (!overlay) return false;
    if (!overlay->isOpen()) overlay->open();
    return overlay->isOpen();
}

// A drawing pass of its own on the overlay, shown when the port goes; null while a pass runs on
// it already (what is drawn goes into that one) or when the overlay cannot be opened.
UDrawPort* openPass(UOverlayWindow* overlay) {
    if (!openOverlay(overlay)) return nullptr;
    UPoint origin;
    if (FObject* running = overlay->getDrawDevice(origin)) {
        running->release();
        return nullptr;
    }
    return new UDrawPort(overlay, nullptr);
}

// a + b, held at the ends of int32: a band may reach out to the largest coordinate.
int32 plus(int32 a, int32 b) {
    const int64 sum = int64(a) + int64(b);
    return int32(
        std::clamp<int64>(sum, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
}

FRect shiftedBand(const FRect& r, int32 dx, int32 dy) {
    return FRect(plus(r.left, dx), plus(r.top, dy), plus(r.right, dx), plus(r.bottom, dy));
}

// The record that holds overlay, or null.
TransWindowConnection* findOverlay(const UOverlayWindow* overlay) {
    for (const CmLink* link = TransWindowConnection::list().getHead(); link; link = link->next) {
        auto* record = static_cast<TransWindowConnection*>(link->object);
        if (record->overlay == overlay) return record;
    }
    return nullptr;
}

} // namespace

// --- TransWindowConnection ---------------------------------------------------------------------

CmLinkedList& TransWindowConnection::list() {
    static CmLinkedList* records = [] {
        auto* made = new CmLinkedList;
        made->setOwnership(CmContainer::kOwning);
        return made;
    }();
    return *records;
}

TransWindowConnection* TransWindowConnection::findWindow(const UWindow* window) {
    if (!window) return nullptr;
    for (const CmLink* link = list().getHead(); link; link = link->next) {
        auto* record = static_cast<TransWindowConnection*>(link->object);
        // A record whose window went away while a band still holds its overlay (the overlay
        // forgot its parent) never stands for a window made later at the same address.
        if (record->window == window && record->overlay && record->overlay->getParentWindow() == window)
            return record;
    }
    return nullptr;
}

// --- URubberBand -------------------------------------------------------------------------------

URubberBand::URubberBand() = default;

URubberBand::URubberBand(UView* view, const URect& rect, const UPoint& mouse, int32 mode)
    : view(view), rect(rect.rect), grabOffset(mouse.x - rect.rect.left, mouse.y - rect.rect.top), mode(mode) {
    followScrollValues();
    UWindow* window = view ? view->getWindow() : nullptr;
    if (!window) return;
    if (TransWindowConnection* record = TransWindowConnection::findWindow(window)) {
        // A second band on the window: the overlay's redraws are collected into one per idle step.
        overlay = record->overlay;
        overlay->setCollectRedraw(true);
        overlay->addRef();
        // The overlay holds the other bands' pixels: clearing all of it at the first paint would
        // wipe them while they count as shown.
        reposition = false;
        return;
    }
    overlay = new UOverlayWindow(window, 0);
    TransWindowConnection::list().append(new TransWindowConnection(window, overlay));
}

URubberBand::URubberBand(const URect& rect, const UPoint& mouse, int32 mode) : rect(rect.rect), mode(mode) {
    if (mode & kMove) grabOffset = UPoint(mouse.x - rect.rect.left, mouse.y - rect.rect.top);
    FRect screen;
    if (UDesktop* desktop = UDesktop::instance()) screen = desktop->getScreenRect().rect;
    overlay = new UOverlayWindow(URect(screen), 0);
}

URubberBand::URubberBand(const URubberBand& other)
    : CmObject(other), view(other.view), rect(other.rect), limits(other.limits), grabOffset(other.grabOffset),
      lastPoint(other.lastPoint), mode(other.mode), overlay(other.overlay), reposition(other.reposition),
      shown(other.shown) {
    if (overlay) overlay->addRef();
}

URubberBand::~URubberBand() {
    for (UValue*& value : scrollValues) {
        if (!value) continue;
        value->removeDependent(this);
        value->release();
        value = nullptr;
    }
    if (!overlay) return;
    if (overlay->getRefCount() > 1) {
        overlay->release();
        return;
    }
    // The last band on the overlay: its record goes (the list releases it) and the window
    // closes, which releases it. A screen band's overlay has no record.
    if (TransWindowConnection* record = findOverlay(overlay))
        TransWindowConnection::list().removeObject(record);
    overlay->close();
}

void URubberBand::followScrollValues() {
    UView* level = view ? view->getParent() : nullptr;
    for (int32 depth = 0; level && depth < 3; ++depth, level = level->getParent()) {
        auto* scrollView = level->isTypeOf("UScrollView") ? static_cast<UScrollView*>(level) : nullptr;
        if (!scrollView) continue;
        UValue* values[2] = {scrollView->getHScrollValue(), scrollView->getVScrollValue()};
        for (int32 i = 0; i < 2; ++i) {
            if (!values[i]) continue;
            values[i]->addRef();
            values[i]->addDependent(this);
            scrollValues[i] = values[i];
        }
        return;
    }
}

void URubberBand::setLimitRect(const URect& newLimits) {
    limits = newLimits.rect;
}

void URubberBand::setRect(const URect& newRect, const UPoint& mouse, bool redraw) {
    if (redraw) hide();
    rect = newRect.rect;
    if (mode & kMove) grabOffset = UPoint(mouse.x - rect.left, mouse.y - rect.top);
    if (redraw) show();
}

void URubberBand::getRect(URect& out) const {
    out.rect = rect;
}

void URubberBand::notify(CmObject* sender, int32 message) {
    if (message == 1) {
        reposition = true;
        return;
    }
    CmObject::notify(sender, message);
}

void URubberBand::track(const UPoint& mouse) {
    openOverlay(overlay);
    const bool samePoint = mouse.x == lastPoint.x && mouse.y == lastPoint.y;
    if (samePoint && shown) return;
    // Everything drawn while following one mouse position goes on screen in one pass.
    UDrawPort* pass = openPass(overlay);
    if (samePoint) {
        show();
    } else {
        lastPoint = UPoint(mouse.x, mouse.y);
        hide();
        if (mode & kLine) {
            rect.right = mouse.x;
            rect.bottom = mouse.y;
        } else if (mode & kMove) {
            moveTo(mouse);
        } else {
            sizeTo(mouse);
        }
        show();
    }
    if (pass) pass->release();
}

void URubberBand::moveTo(const UPoint& mouse) {
    // In 64 bits: the limits reach the ends of the int32 range.
    const int64 width = int64(rect.right) - rect.left;
    const int64 height = int64(rect.bottom) - rect.top;
    int64 x = std::max(int64(mouse.x) - grabOffset.x, int64(limits.left));
    if (x + width > limits.right) x = limits.right - width;
    int64 y = std::max(int64(mouse.y) - grabOffset.y, int64(limits.top));
    if (y + height > limits.bottom) y = limits.bottom - height;
    rect = FRect(int32(x), int32(y), int32(x + width), int32(y + height));
}

void URubberBand::sizeTo(const UPoint& mouse) {
    if (mode & kLeftEdge) rect.left = mouse.x;
    if (mode & kRightEdge) rect.right = mouse.x;
    if (mode & kTopEdge) rect.top = mouse.y;
    if (mode & kBottomEdge) rect.bottom = mouse.y;
    if (rect.left > rect.right) {
        if (mode & kMayFlip) {
            // The dragged edge stays the one under the mouse.
            std::swap(rect.left, rect.right);
            const int32 edges = mode & (kLeftEdge | kRightEdge);
            mode = (mode & ~(kLeftEdge | kRightEdge)) | ((edges & kLeftEdge) ? kRightEdge : 0) |
                   ((edges & kRightEdge) ? kLeftEdge : 0);
        } else if (mode & kLeftEdge) {
            rect.left = rect.right;
        } else {
            rect.right = rect.left;
        }
    }
    if (rect.top > rect.bottom) {
        if (mode & kMayFlip) {
            std::swap(rect.top, rect.bottom);
            const int32 edges = mode & (kTopEdge | kBottomEdge);
            mode = (mode & ~(kTopEdge | kBottomEdge)) | ((edges & kTopEdge) ? kBottomEdge : 0) |
                   ((edges & kBottomEdge) ? kTopEdge : 0);
        } else if (mode & kTopEdge) {
            rect.top = rect.bottom;
        } else {
            rect.bottom = rect.top;
        }
    }
    // Inside the limits; a band wholly outside them shrinks to an empty one on their border.
    rect.left = std::clamp(rect.left, limits.left, std::max(limits.left, limits.right));
    rect.right = std::clamp(rect.right, rect.left, std::max(rect.left, limits.right));
    rect.top = std::clamp(rect.top, limits.top, std::max(limits.top, limits.bottom));
    rect.bottom = std::clamp(rect.bottom, rect.top, std::max(rect.top, limits.bottom));
}

void URubberBand::show() {
    if (!shown && rect.right == rect.left && rect.bottom == rect.top) return;
    paint(false);
    shown = true;
}

void URubberBand::hide() {
    if (!shown) return;
    paint(true);
    shown = false;
}

FRect URubberBand::overlayRect() const {
    UPoint offset;
    if (view) {
        view->getWindowOffset(offset);
    } else if (overlay) {
        // A screen band: screen coordinates, and the overlay starts at the screen's top-left.
        const FRect& frame = overlay->getFrameRect().rect;
        offset = UPoint(-frame.left, -frame.top);
    }
    return shiftedBand(rect, offset.x, offset.y);
}

void URubberBand::paint(bool eraseOnly) {
    if (!openOverlay(overlay)) return;
    UDrawPort* pass = openPass(overlay);
    auto* port = new UDrawPort(overlay);
    port->setFrameOrigin();
    const FRect r = overlayRect();
    // The area the band covers, one pixel wider on each side, whichever way a line runs.
    FRect area(plus(std::min(r.left, r.right), -1), plus(std::min(r.top, r.bottom), -1),
               plus(std::max(r.left, r.right), 1), plus(std::max(r.top, r.bottom), 1));
    port->getTransform().transform(area);
    if (reposition) {
        const FRect& client = overlay->getClientRect().rect;
        overlay->redrawArea(URect(FRect(0, 0, client.getWidth(), client.getHeight())));
        reposition = false;
    } else {
        overlay->redrawArea(URect(area));
    }
    if (eraseOnly) {
        port->release();
        if (pass) pass->release();
        return;
    }
    if (view) {
        URect visible;
        view->getVisibleClientRect(visible);
        UPoint offset;
        view->getWindowOffset(offset);
        port->setClipRect(URect(shiftedBand(visible.rect, offset.x, offset.y)));
    }
    // Lines run every way; a rectangle band that is empty draws nothing.
    if (!(mode & kLine) && (r.left >= r.right || r.top >= r.bottom)) {
        port->release();
        if (pass) pass->release();
        return;
    }
    port->setPen(UPen(UColor(0, 0, 0, kOutlineAlpha), 1));
    if (mode & kLine) {
        port->moveTo(UPoint(r.left, r.top));
        port->lineTo(UPoint(r.right, r.bottom));
    } else {
        UScheme* scheme = view ? view->getScheme() : overlay->getScheme();
        UColor fill = scheme ? scheme->getColor(kFillColorIndex) : UColor();
        fill.alpha = kFillAlpha;
        port->setBrush(UBrush(fill));
        port->fillRect(URect(r));
        port->frameRect(URect(r));
        port->setPen(UPen(UColor(0xFF00, 0xFF00, 0xFF00, kOutlineAlpha), 1));
        FRect inner = r;
        inner.inset(1);
        port->frameRect(URect(inner));
    }
    port->release();
    if (pass) pass->release();
}
