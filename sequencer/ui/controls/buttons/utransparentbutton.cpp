/*
 * Draws a flat button and picks its look from two questions: is it active, and is it idle. Both
 * answers are worked out from the bound value and the visual state at each draw, so the title is
 * the one thing stored here. drawSubViews() first asks whether anything shows at all, then layers
 * background, edge, icon and title, and leaves the focus mark and the child views for last. A new
 * title comes in through setName(), which also asks for a repaint.
 */
#include "sequencer/ui/controls/buttons/utransparentbutton.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(UTransparentButton, USwitchBase, 0)

namespace {

constexpr const char8* kTransparentRolloverColor = "rolloverButton";
// Standard palette colour without a scheme colour of that name.
constexpr int32 kRolloverFallbackPalette = 3;
constexpr int32 kButtonFont = 2;
constexpr int32 kEnabledText = 20;
constexpr int32 kDisabledText = 21;
// The icon's inset beside a title, and the gap to the title.
constexpr int32 kTransparentIconInset = 3;
constexpr int32 kTransparentTitleGap = 6;

} // namespace

UTransparentButton::UTransparentButton() = default;

UTransparentButton::UTransparentButton(const URect& size, UBitmap* icon, uint32 style)
    : USwitchBase(size, icon, style) {}

UTransparentButton::UTransparentButton(const URect& size, const char16* title, uint32 style)
    : USwitchBase(size, nullptr, style) {
    setName(title);
}

UTransparentButton::UTransparentButton(const URect& size, UValue* value, UBitmap* icon, uint32 style,
                                       const char16* title)
    : USwitchBase(size, value, icon, style) {
    // A null title skips the call, because setName() would turn it into an empty title and could
    // pass that on as the view's name.
    if (title) setName(title);
}

void UTransparentButton::setName(const char16* text) {
    title.assign(text ? text : u"");
    // The call must stay qualified: a plain setName() would enter this override again without end.
    if (!namedApart) USwitchBase::setName(title.text16());
    invalidate();
}

bool UTransparentButton::acceptsPlug() const {
    if (bitmap || !title.isEmpty() || hasOption(kNoDraw)) return true;
    return !hasOption(kDragTransparent);
}

bool UTransparentButton::isActive() const {
    UValue* value = getValue();
    // With a minimum of 0, a value of 1 counts as on; "invert" swaps that, so 0 is on and 1 is
    // off. The pressed state is tested outside the inversion and makes the button active either
    // way.
    return hasOption(kInvert) != (value->getMin() < value->getValue()) || getVisualState() == kPressedState;
}

bool UTransparentButton::isIdle() const {
    return getVisualState() == kNormal && (!isActive() || getMode() == kMultiple);
}

bool UTransparentButton::isDrawn() const {
    if (!hasOption(kNoDraw)) return true;
    if (!hasOption(kRollover)) return false;
    // The second test matters in "multiple" mode: a button that is on but not hovered is idle and
    // active at once, and must still show.
    return !isIdle() || isActive();
}

bool UTransparentButton::drawSubViews(const URect& update) {
    if (!isDrawn()) return UView::drawSubViews(update);
    {
        // The inner block ends the port's life before the focus and the child views are drawn.
        UDrawPort port(this);
        UScheme* scheme = getScheme();
        const bool active = isActive();
        const bool idle = isIdle();
        const bool rollover = hasOption(kRollover);
        const URect box(FRect(0, 0, getClientWidth(), getClientHeight()));
        if (!(hasOption(kNoDraw) && title.isEmpty())) {
            if (!rollover) {
                if (scheme)
                    if (const UBrush* brush = scheme->getBrush(0)) {
                        port.setBrush(*brush);
                        port.fillRect(box);
                    }
            } else if (!idle) {
                UColor back(kRolloverFallbackPalette);
                if (UScheme* standard = UScheme::getDefaultScheme())
                    standard->findColor(kTransparentRolloverColor, back);
                port.setBrush(UBrush(back));
                port.fillRect(box);
            }
        }
        if ((!rollover || !idle || active) && scheme)
            scheme->drawEdge(port, URect(FRect(0, 0, box.rect.right - 1, box.rect.bottom - 1)), active);
        int32 textStart = 0;
        const bool enabled = getValue()->plugIsEnabled();
        // Only the icon moves by a pixel when active, never the title, and not on a "rollover"
        // button unless it also has "nodraw".
        const bool shift = active && !(rollover && !hasOption(kNoDraw));
        if (bitmap) {
            UBitmap* icon = enabled ? bitmap : getDimmedBitmap();
            if (!icon) icon = bitmap;
            UPoint at = title.isEmpty()
                            ? UPoint((box.rect.right - icon->getWidth()) / 2,
                                     (box.rect.bottom - icon->getHeight()) / 2)
                            : UPoint(kTransparentIconInset, (box.rect.bottom - icon->getHeight()) / 2);
            if (shift) at = UPoint(at.x + 1, at.y + 1);
            port.drawBitmapAt(icon, at, 0);
            // The gap is added to the icon's width, not to its right edge: a 16 wide icon inset by
            // 3 ends at 19 and the text starts at 22. The same 22 is taken off on the right.
            textStart = icon->getWidth() + kTransparentTitleGap;
        }
        if (!title.isEmpty()) {
            UFont font = scheme ? scheme->getFont(kButtonFont) : UFont();
            font.setMode(UFont::kTransparent);
            font.setColor(scheme ? scheme->getColor(enabled ? kEnabledText : kDisabledText) : UColor(0));
            port.setFont(font);
            port.drawString(title.text16(),
                            URect(FRect(textStart, 0, box.rect.right - textStart, box.rect.bottom)),
                            bitmap ? UDrawDevice::kLeft : 0, 0);
        }
    }
    if (hasFocus()) drawFocus(true);
    return UView::drawSubViews(update);
}
