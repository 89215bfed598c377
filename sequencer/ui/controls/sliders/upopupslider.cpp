/*
 * Runs one slider drag in a temporary window, from opening to closing, inside a single static
 * call. The constructor builds the content from a skin template or, failing that, from the default
 * scheme. The static `open` then places the window, moves the pointer onto the handle and enters
 * the slider's modal loop. A file-wide pointer without a reference marks the popup that is up, and
 * the destructor clears it. The pointer is put back by the destructor too, so it returns when the
 * last reference goes.
 */
#include "sequencer/ui/controls/sliders/upopupslider.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/sliders/uslider.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/events/iplatformeventhandler.h"

#include <cstring>

CMOBJECT_REGISTER(UPopupSlider, UPopupWindow, 0)

namespace {

constexpr int32 kPopupSliderLength = 150;
constexpr int32 kPopupSliderBreadth = 20;
constexpr int32 kPopupSliderInset = 3;
constexpr int32 kPopupSliderFrameStyle = 2;

UPopupSlider* openPopupSlider = nullptr;

FRect popupSliderWindowRect(int32 orientation) {
    return (orientation & UPopupSlider::kVertical) ? FRect(0, 0, kPopupSliderBreadth, kPopupSliderLength)
                                                   : FRect(0, 0, kPopupSliderLength, kPopupSliderBreadth);
}

// Returns false and leaves `screen` untouched when no platform handler exists, so callers need a
// fallback of their own.
bool popupSliderMouse(UPoint& screen) {
    IPlatformEventHandler* platform = platformEventHandler();
    return platform && platform->getMousePosition(screen);
}

} // namespace

// The popup's side of a template: the slider's value under "popupSlider", and the control of
// that name remembered as the slider. Changes of the template's own values reach the popup.
class UPopupSlider::TemplateController : public FController {
public:
    explicit TemplateController(UPopupSlider* owner) : owner(owner) {}

    UValue* findValue(const char8* name) override {
        if (name && std::strcmp(name, kSliderName) == 0) return owner->value;
        return FController::findValue(name);
    }
    UView* onViewCreated(UView* view, UIViewElement* element) override {
        // The first match wins: once `found` is set, later sliders of that name are ignored.
        // `build` reads it after the view tree is complete.
        if (view && !found && view->isTypeOf("USlider", true) && view->getName() == kSliderName)
            found = static_cast<USlider*>(view);
        return FController::onViewCreated(view, element);
    }
    void notify(CmObject* sender, int32 message) override {
        // `build` clears `owner` before it drops its reference, so a controller that lives on in
        // the template's views forwards nothing more.
        if (owner) owner->notify(sender, message);
    }

    UPopupSlider* owner;
    USlider* found = nullptr;
};

UPopupSlider::UPopupSlider() = default;

UPopupSlider::UPopupSlider(UValue* value, int32 orientation)
    : UPopupWindow(URect(popupSliderWindowRect(orientation)), kNoActivate, nullptr), value(value) {
    if (value) value->addRef();
    setSizeLimits(URect(FRect(kPopupSliderBreadth, kPopupSliderBreadth, 0, 0)));
    build(orientation);
}

// The copy shares the value but gets no slider and no content. `placeMouseOnHandle` and
// `runTracking` therefore return early on it.
UPopupSlider::UPopupSlider(const UPopupSlider& other) : UPopupWindow(), value(other.value) {
    if (value) value->addRef();
}

UPopupSlider::~UPopupSlider() {
    // A newer popup may already have taken the slot, so it is cleared only when it still names
    // this one.
    if (openPopupSlider == this) openPopupSlider = nullptr;
    if (value) value->release();
    value = nullptr;
    // Set only if the pointer could be read before it was moved; otherwise there is no position to
    // go back to.
    if (mouseSaved)
        if (UDesktop* desktop = UDesktop::instance()) desktop->setMousePosition(savedMouse);
}

void UPopupSlider::build(int32 orientation) {
    const bool vertical = (orientation & kVertical) != 0;
    if (UIWizard* wizard = UIWizard::instance()) {
        auto* controller = new TemplateController(this);
        UView* built = wizard->createView(vertical ? kVerticalTemplate : kHorizontalTemplate, nullptr,
                                          controller->getController());
        // A template without the named slider is of no use here: it is released below and the
        // default slider is built instead.
        if (built && controller->found) {
            const FRect size = built->getFrameRect().rect;
            // The window takes the template's size, with the origin set to 0, 0 whatever position
            // the template's frame had.
            setSize(URect(FRect(0, 0, size.getWidth(), size.getHeight())), false);
            slider = controller->found;
            addSubView(built);
            // The tree now belongs to the window, so the release below must not hit it; that one
            // is for a rejected template.
            built = nullptr;
        }
        if (built) built->release();
        controller->owner = nullptr;
        controller->release();
        if (slider) return;
    }
    const URect area(
        vertical ? FRect(kPopupSliderInset, kPopupSliderInset, kPopupSliderBreadth - kPopupSliderInset,
                         kPopupSliderLength - kPopupSliderInset)
                 : FRect(kPopupSliderInset, kPopupSliderInset, kPopupSliderLength - kPopupSliderInset,
                         kPopupSliderBreadth - kPopupSliderInset));
    // The horizontal form ignores a value's reversed display. `placeMouseOnHandle` tests the same
    // flag, so pointer and handle agree.
    const uint32 style = vertical ? USlider::kVertical : (USlider::kHorizontal | USlider::kNoReverse);
    UScheme* scheme = UScheme::getDefaultScheme();
    // The default scheme's slider; the plain one it makes while no scheme is installed.
    UView* made = scheme ? scheme->createControl(UScheme::kSlider, area, int32(style), value, nullptr)
                         : new USlider(area, style, value);
    if (made && made->isTypeOf("USlider", true)) {
        slider = static_cast<USlider*>(made);
        addSubView(made);
    } else if (made) {
        made->release();
    }
    URect whole;
    getFrameSize(whole);
    addSubView(new UFrame(whole, kPopupSliderFrameStyle, nullptr));
}

UPopupSlider* UPopupSlider::getOpenPopup() {
    return openPopupSlider;
}

void UPopupSlider::open(UView* view, const UPoint& point, UValue* value, int32 orientation) {
    // The gesture runs a nested event loop in which the opener may be taken down. This reference
    // keeps it valid for the focus work at the end.
    if (view) view->addRef();
    if (openPopupSlider) openPopupSlider->close();

    auto* popup = new UPopupSlider(value, orientation);
    UDesktop* desktop = UDesktop::instance();
    // Without monitor information (an empty area) the popup stands where it is asked to.
    URect area;
    if (desktop) {
        const int32 monitor = desktop->findMonitor(point);
        // Falls back to the whole screen when the point lies on no known monitor or the monitor's
        // area can't be read.
        if (monitor < 0 || !desktop->getMonitorRect(monitor, area, true)) desktop->getScreenRect(area);
    }
    URect frame;
    popup->getFrameSize(frame);
    const int32 width = frame.rect.getWidth();
    const int32 height = frame.rect.getHeight();
    UPoint at(point.x, point.y);
    // The centred coordinate stays inside the monitor: back to the far edge first, else the near.
    auto keepInside = [](int32 start, int32 extent, int32 nearEdge, int32 farEdge) {
        // With a height of 150 on a monitor from 0 to 1080, a point at y 1050 gives a start of
        // 975, which would end at 1125, so the start becomes 930. A point at y 40 gives -35, which
        // becomes 0.
        if (start + extent > farEdge) return farEdge - extent;
        if (start < nearEdge) return nearEdge;
        return start;
    };
    if (orientation & kVertical) {
        at.y = point.y - height / 2;
        if (!area.rect.isEmpty()) at.y = keepInside(at.y, height, area.rect.top, area.rect.bottom);
    } else {
        at.x = point.x - width / 2;
        if (!area.rect.isEmpty()) at.x = keepInside(at.x, width, area.rect.left, area.rect.right);
    }
    popup->setPosition(at);
    // Needs the final position, because the handle's place is converted to screen coordinates
    // through the window.
    popup->placeMouseOnHandle(orientation);
    // The creation reference goes to the window system when the popup opens; this one keeps the
    // popup until the gesture is over.
    popup->addRef();
    if (popup->UPopupWindow::open()) {
        openPopupSlider = popup;
        if (UController* ui = UController::instance()) ui->flushEvents();
        // Blocks until the drag is over. The extra reference above keeps `popup` valid even if a
        // value change closes it meanwhile.
        popup->runTracking();
        popup->close();
    } else {
        popup->release();
    }
    popup->release();

    if (view) {
        // If the opener still has the focus, it loses it, so that keys typed after the gesture
        // don't go to it.
        if (UWindow* window = view->getWindow())
            if (window->isFocusView(view)) {
                window->setFocusView(nullptr);
                window->bringToFront();
            }
        view->release();
    }
}

void UPopupSlider::placeMouseOnHandle(int32 orientation) {
    mouseSaved = popupSliderMouse(savedMouse);
    if (!slider) return;
    const UValue* bound = slider->getValue();
    // The slider's display position: an "invert" slider shows 1 minus the value's position.
    float p = slider->getDisplayPosition();
    // This flip mirrors the one in the slider's own handle placement. Without it the pointer would
    // land at the opposite end of the track.
    if ((bound->getKind() & USlider::kReversedDisplay) && !(slider->getStyle() & USlider::kNoReverse))
        p = 1.f - p;
    const int32 h = slider->getHandleSize();
    const bool vertical = (orientation & kVertical) != 0;
    const int32 length = (vertical ? slider->getClientHeight() : slider->getClientWidth()) - h;
    UPoint origin;
    slider->getWindowOffset(origin);
    UPoint target;
    if (vertical) {
        target.x = origin.x + getClientWidth() / 2;
        // Counted from the bottom, where the minimum lies. With a client height of 144, a handle
        // of 16 and p 0.5 the travel is 128, so y is 144 - 8 - 1 - 64 = 71, inside the handle at
        // 64 to 80.
        target.y = origin.y + slider->getClientHeight() - h / 2 - 1 - int32(float(length) * p);
    } else {
        target.x = origin.x + int32(float(length) * p) + h / 2 - 1;
        target.y = origin.y + getClientHeight() / 2;
    }
    windowToScreen(target);
    if (UDesktop* desktop = UDesktop::instance()) desktop->setMousePosition(target);
}

void UPopupSlider::runTracking() {
    if (!slider) return;
    UDesktop* desktop = UDesktop::instance();
    UWindow* previous = desktop ? desktop->getActiveWindow() : nullptr;
    // Held because the drag can close or destroy the window that was active before.
    if (previous) previous->addRef();
    bringToFront();
    // Makes the `onMouseDown` below stay in its own loop until the button is up, instead of
    // returning and waiting for window events.
    slider->setModalTracking(true);
    UPoint screen;
    if (!popupSliderMouse(screen)) screen = savedMouse;
    if (UController* ui = UController::instance()) ui->setMouseEvent(screen, 1);
    UPoint where(screen);
    slider->screenToClient(where);
    // A change during the drag can reach `notify`, which closes the popup while its slider is
    // still on the call stack.
    addRef();
    slider->onMouseDown(where);
    release();
    if (previous) {
        if (previous != this && previous->isWindowOpen()) previous->bringToFront();
        previous->release();
    }
}

// Handles the tagged value itself and returns, so the base class doesn't see that message;
// everything else is passed on.
void UPopupSlider::notify(CmObject* sender, int32 message) {
    UValue* changed = UValue::cast(sender);
    if (changed && message == UValue::kChanged && changed->getTag() == 1) {
        notifyChanged(2);
        close();
        return;
    }
    UPopupWindow::notify(sender, message);
}
