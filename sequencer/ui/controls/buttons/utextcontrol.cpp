/*
 * Keeps the title and optional font of a titled control, and follows a mouse press for the
 * clickable subclasses. The control owns its font object: it is copied on the way in and released
 * when replaced or on destruction. trackPress is a nested loop that polls the mouse until the
 * button is up, so other program work runs inside it and the state has to be checked again
 * afterwards.
 */
#include "sequencer/ui/controls/buttons/utextcontrol.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"

CMOBJECT_REGISTER_ABSTRACT(UTextControl, UControl, 0)

namespace {

// The right and bottom edges are outside: a client area 100 wide accepts x from 0 to 99.
bool inside(const UView& view, const UPoint& where) {
    return where.x >= 0 && where.y >= 0 && where.x < view.getClientWidth() &&
           where.y < view.getClientHeight();
}

} // namespace

UTextControl::UTextControl(const URect& frame, UValue* value, const char16* title, uint32 style)
    : UControl(frame, nullptr, value, style), title(title ? title : u"") {}

// The copy gets a font object of its own, because each destructor releases one.
UTextControl::UTextControl(const UTextControl& other)
    : UControl(other), title(other.title), font(other.font ? new UFont(*other.font) : nullptr) {}

UTextControl::~UTextControl() {
    if (font) font->release();
}

void UTextControl::setTitle(const char16* text) {
    if (title == (text ? text : u"")) return;
    title = text ? text : u"";
    invalidate();
}

void UTextControl::setFont(const UFont& value) {
    // Copying before the release keeps this correct when value refers to the control's current
    // font.
    UFont* copy = new UFont(value);
    if (font) font->release();
    font = copy;
    invalidate();
}

void UTextControl::applyFont(UDrawDevice& port) const {
    if (font) port.setFont(*font);
}

bool UTextControl::acceptsClicks() const {
    return isEnabled() && getValue()->plugIsEnabled();
}

bool UTextControl::trackPress(const UPoint& where) {
    // The loop runs the idle step, which could close the window holding the control.
    addRef();
    UController* ui = UController::instance();
    UPoint point = where;
    bool over = inside(*this, point);
    setPressed(over);
    invalidate();
    while (isMouseStillDown()) {
        getMouseLocation(point);
        const bool now = inside(*this, point);
        // The control is redrawn only when the pointer crosses its edge, not on each pass of the
        // loop.
        if (now != over) {
            over = now;
            setPressed(over);
            invalidate();
        }
        if (ui) ui->idle();
    }
    setPressed(false);
    invalidate();
    // The value may have been disabled during the idle steps, so acceptsClicks is asked again. The
    // result is computed before release(), which may destroy the control.
    const bool released = over && acceptsClicks();
    release();
    return released;
}
