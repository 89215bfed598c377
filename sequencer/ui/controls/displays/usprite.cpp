/*
 * Floats a drawing over a view by putting an overlay view into that view's window. The sprite
 * keeps its position in the view's client coordinates; place converts it to window coordinates
 * whenever the sprite or the view moves. Drawing runs the other way: the overlay works out which
 * part may be painted and calls back into the sprite's draw function. hide cuts that back pointer
 * before it lets the overlay go, and the destructor relies on it.
 */
#include "sequencer/ui/controls/displays/usprite.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/window/windows/uwindow.h"

CMOBJECT_REGISTER_ABSTRACT(USprite, CmObject, 0)
CMOBJECT_REGISTER_ABSTRACT(USpriteView, UView, 0)

USprite::USprite(UView* view, const URect& rect, SpriteDrawFunction draw, const UPoint& reference,
                 void* userData)
    : drawFunction(draw), userData(userData), size(rect), view(view) {
    if (view && view->getWindow()) {
        // With rect (10, 20, 110, 40) and reference (15, 25) the offset is (5, 5), so moveTo(50,
        // 60) puts the top left at (45, 55).
        offset = UPoint(reference.x - rect.rect.left, reference.y - rect.rect.top);
        position = UPoint(rect.rect.left, rect.rect.top);
        size = URect(FRect(0, 0, rect.rect.getWidth(), rect.rect.getHeight()));
    }
}

USprite::USprite(const USprite& other)
    : CmObject(other), drawFunction(other.drawFunction), userData(other.userData), size(other.size),
      offset(other.offset), position(other.position), view(other.view) {}

USprite::~USprite() {
    hide();
}

void USprite::notify(CmObject* sender, int32 message) {
    if (sender == view && message == UView::kMoved) place(false);
}

void USprite::show() {
    if (overlay || !view) return;
    UWindow* window = view->getWindow();
    if (!window) return;
    overlay = new USpriteView(URect(FRect(0, 0, size.rect.getWidth(), size.rect.getHeight())), this);
    // The overlay starts at (0, 0), so it is placed before it enters the window; place does
    // nothing until the overlay is set.
    place(true);
    // The window keeps the reference of addSubView; the sprite keeps one of its own.
    overlay->addRef();
    if (!window->addSubView(overlay)) overlay->release();
    view->addDependent(this);
}

void USprite::hide() {
    if (!overlay) return;
    if (view) view->removeDependent(this);
    USpriteView* shown = overlay;
    // Cleared first, so isShown is already false and place does nothing while the overlay is being
    // taken down.
    overlay = nullptr;
    shown->forgetSprite();
    if (UView* parent = shown->getParent()) {
        shown->invalidate();
        if (parent->removeSubView(shown)) shown->release();
    }
    shown->release();
}

void USprite::moveTo(const UPoint& where) {
    const UPoint next(where.x - offset.x, where.y - offset.y);
    if (next.x == position.x && next.y == position.y) return;
    position = next;
    place(true);
}

void USprite::setDrawFunction(SpriteDrawFunction function) {
    drawFunction = function;
    if (overlay) overlay->invalidate();
}

void USprite::draw(UDrawPort& port) {
    if (drawFunction) drawFunction(port, *this);
}

void USprite::place(bool redraw) {
    if (!overlay || !view) return;
    UPoint at(position);
    view->clientToWindow(at);
    URect frame(FRect(at.x, at.y, at.x + size.rect.getWidth(), at.y + size.rect.getHeight()));
    overlay->setSize(frame, redraw);
}

USpriteView::USpriteView(const URect& frame, USprite* sprite) : UView(frame, nullptr), sprite(sprite) {}

bool USpriteView::drawSubViews(const URect& update) {
    UView* owner = sprite ? sprite->getView() : nullptr;
    URect visible;
    if (owner && owner->getVisibleClientRect(visible)) {
        // The drawing stays inside what can be seen of the sprite's view: its visible part,
        // moved from the view's client coordinates into the overlay's.
        UPoint viewOrigin(0, 0);
        UPoint overlayOrigin(0, 0);
        owner->clientToWindow(viewOrigin);
        clientToWindow(overlayOrigin);
        // With the view's origin at (30, 40) in the window and the overlay's at (50, 45), dx is
        // -20 and dy is -5: a visible part (0, 0, 100, 80) becomes (-20, -5, 80, 75).
        const int32 dx = viewOrigin.x - overlayOrigin.x;
        const int32 dy = viewOrigin.y - overlayOrigin.y;
        FRect clip(visible.rect.left + dx, visible.rect.top + dy, visible.rect.right + dx,
                   visible.rect.bottom + dy);
        if (clip.bound(FRect(0, 0, getClientWidth(), getClientHeight()))) {
            UDrawPort port(this);
            port.setClipRect(URect(clip));
            sprite->draw(port);
        }
    }
    return UView::drawSubViews(update);
}
