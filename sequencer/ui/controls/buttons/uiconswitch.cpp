/*
 * Switches that draw more than a film-strip frame. The icon switch holds one reference on each
 * icon and each dimmed copy; a dimmed copy is made the first time a paint needs it and dropped
 * when either icon is replaced. Painting asks getCurrentIcon for the bitmap, which reads the value
 * afresh, so no separate on or off state has to be kept in step. The custom switch stores a
 * callable and runs it inside its own paint.
 */
#include "sequencer/ui/controls/buttons/uiconswitch.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(UIconSwitch, USwitch, 0)
CMOBJECT_REGISTER(UCustomSwitch, USwitch, 0)

UIconSwitch::UIconSwitch() = default;

UIconSwitch::UIconSwitch(const URect& size, UBitmap* bitmap, UBitmap* icon, uint32 style)
    : USwitch(size, bitmap, style) {
    replace(this->icon, icon);
}

UIconSwitch::UIconSwitch(const URect& size, UBitmap* bitmap, UBitmap* icon, UBitmap* icon2, uint32 style,
                         UValue* value)
    : USwitch(size, value, bitmap, style) {
    replace(this->icon, icon);
    replace(this->icon2, icon2);
}

UIconSwitch::UIconSwitch(const UIconSwitch& other)
    : USwitch(other), iconOffset(other.iconOffset), icon(other.icon), dimmedIcon(other.dimmedIcon),
      icon2(other.icon2), dimmedIcon2(other.dimmedIcon2) {
    for (UBitmap* shared : {icon, dimmedIcon, icon2, dimmedIcon2})
        if (shared) shared->addRef();
}

UIconSwitch::~UIconSwitch() {
    dropDimmed();
    for (UBitmap* held : {icon, icon2})
        if (held) held->release();
}

void UIconSwitch::dropDimmed() {
    for (UBitmap** copy : {&dimmedIcon, &dimmedIcon2})
        if (*copy) {
            (*copy)->release();
            *copy = nullptr;
        }
}

// The new reference is taken before the old one goes, so passing the bitmap already in the slot
// cannot destroy it in between. Null empties the slot.
void UIconSwitch::replace(UBitmap*& slot, UBitmap* newIcon) {
    if (newIcon) newIcon->addRef();
    if (slot) slot->release();
    slot = newIcon;
}

void UIconSwitch::setIcon(UBitmap* newIcon) {
    dropDimmed();
    replace(icon, newIcon);
    if (isAttached() && isVisible()) invalidate();
}

void UIconSwitch::setIcon2(UBitmap* newIcon) {
    dropDimmed();
    replace(icon2, newIcon);
    if (isAttached() && isVisible()) invalidate();
}

UBitmap* UIconSwitch::getCurrentIcon() {
    UValue* value = getValue();
    const bool enabled = value->plugIsEnabled();
    // This binds to the member itself, not to a copy: the address test below uses it to pick the
    // matching dimmed slot, even when both icons are the same bitmap.
    UBitmap*& shown = value->getValue() != 0 && icon2 ? icon2 : icon;
    if (!shown || enabled) return shown;
    UBitmap*& dimmed = &shown == &icon2 ? dimmedIcon2 : dimmedIcon;
    if (!dimmed) dimmed = shown->createDesaturated(0.5f, 0.5f);
    // If no dimmed copy could be made, the normal icon is returned and the next call tries again.
    return dimmed ? dimmed : shown;
}

bool UIconSwitch::drawSubViews(const URect& update) {
    {
        UDrawPort port(this);
        drawFrame(port, 0);
        if (UBitmap* shown = getCurrentIcon()) {
            // With a client width of 40, an icon 16 wide and an offset of 2, x is (40 - 16) / 2 +
            // 2 = 14.
            const UPoint at((getClientWidth() - shown->getWidth()) / 2 + iconOffset.x,
                            (getClientHeight() - shown->getHeight()) / 2 + iconOffset.y);
            port.drawBitmapAt(shown, at, 0);
        }
    }
    return UView::drawSubViews(update);
}

// --- UCustomSwitch ---

UCustomSwitch::UCustomSwitch() = default;

UCustomSwitch::UCustomSwitch(const URect& size, DrawFunction draw, uint32 style, UBitmap* bitmap)
    : USwitch(size, bitmap, style), drawFunction(std::move(draw)) {}

UCustomSwitch::UCustomSwitch(const URect& size, UValue* value, DrawFunction draw, uint32 style,
                             UBitmap* bitmap)
    : USwitch(size, value, bitmap, style), drawFunction(std::move(draw)) {}

bool UCustomSwitch::drawSubViews(const URect& update) {
    if (bitmap) USwitch::drawSubViews(update);
    if (drawFunction) {
        UDrawPort port(this);
        drawFunction(port, URect(FRect(0, 0, getClientWidth(), getClientHeight())),
                     getVisualState() == kPressedState, getValue());
    }
    // With a bitmap the base class has already run its whole drawSubViews above, so UView's
    // version is called only without one.
    return bitmap ? true : UView::drawSubViews(update);
}
