/*
 * Runs a check box from input to drawing. Mouse and Space handling both end in toggle, which
 * writes the bound value inside one edit. Drawing reads the state back from that value, so no
 * checked flag is kept here. Title, font and box size together decide the control's width, so a
 * change of title or font measures again before it redraws. Subclasses supply the box through
 * drawBox and getBoxSize.
 */
#include "sequencer/ui/controls/buttons/ucheckboxbase.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/buttons/ucheckboxdrawing.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"

CMOBJECT_REGISTER_ABSTRACT(UCheckBoxBase, UControl, 0)

namespace {

// Scheme colours of the title: enabled and disabled.
constexpr int32 kCheckTitleColor = 20;
constexpr int32 kCheckDisabledTitleColor = 21;
// The scheme font of the title.
constexpr int32 kCheckTitleFont = 1;

// The fallback when no scheme is installed (headless use).
const UFont& plainCheckBoxFont() {
    // Built on first use and kept until the program ends, so callers may hold the reference.
    static const UFont font;
    return font;
}

} // namespace

UCheckBoxBase::UCheckBoxBase(const URect& frame, UValue* value, const char16* title)
    : UControl(frame, nullptr, value, 0), title(title ? title : u"") {
    // The size is not fitted here: during this constructor the virtual getBoxSize still answers
    // the base's 0, so each subclass fits itself afterwards.
    setFocusable(true);
    updateClientRect();
}

// The copy gets a font object of its own, because each destructor releases the one it holds.
UCheckBoxBase::UCheckBoxBase(const UCheckBoxBase& other)
    : UControl(other), title(other.title), font(other.font ? new UFont(*other.font) : nullptr),
      flags(other.flags) {}

UCheckBoxBase::~UCheckBoxBase() {
    if (font) font->release();
}

// Anything off the minimum counts: in a range of 0 to 127, a value of 64 shows as checked.
bool UCheckBoxBase::isChecked() const {
    return getIntValue() != getMin();
}

bool UCheckBoxBase::isValueEnabled() const {
    return getValue()->plugIsEnabled();
}

const UFont& UCheckBoxBase::titleFont() const {
    // Both the flag and the pointer are needed, as setCheckFlags can change the flag without
    // touching the font.
    if ((flags & kOwnFont) && font) return *font;
    if (UScheme* scheme = UScheme::getDialogScheme()) return scheme->getFont(kCheckTitleFont);
    return plainCheckBoxFont();
}

UScheme* UCheckBoxBase::drawSchemeFace(UDrawDevice& port, const URect& box) {
    UScheme* scheme = getScheme();
    if (!scheme) {
        port.frameRect(box);
        return nullptr;
    }
    CheckBoxDrawing::drawSchemeBox(port, *scheme, box, !isValueEnabled() || isPressedNow());
    return scheme;
}

URect UCheckBoxBase::schemeBox(int32 size) const {
    // The box sits at the left edge; with a client height of 20 and a size of 13, top is 3 and the
    // box spans 3 to 16.
    const int32 top = (getClientHeight() - size) / 2;
    return URect(FRect(0, top, size, top + size));
}

bool UCheckBoxBase::inClient(const UPoint& where) const {
    // Right and bottom edges are outside: at a width of 72, x = 71 is in and 72 is not.
    return where.x >= 0 && where.y >= 0 && where.x < getClientWidth() && where.y < getClientHeight();
}

void UCheckBoxBase::setFont(const UFont& value) {
    // Copied before the old font is released, so the control's own font may be passed in.
    UFont* copy = new UFont(value);
    if (font) font->release();
    font = copy;
    // Must be set before sizeToTitle, or the width would be measured with the scheme's font.
    flags |= kOwnFont;
    sizeToTitle();
    invalidate();
}

void UCheckBoxBase::setFontStyle(int32 fontIndex, const UColor& colour, int16 style) {
    UScheme* scheme = UScheme::getDefaultScheme();
    // A local copy takes the colour and style, leaving the shared scheme font unchanged.
    UFont chosen(scheme ? scheme->getFont(fontIndex) : plainCheckBoxFont());
    chosen.setColor(colour);
    chosen.setStyle(style);
    setFont(chosen);
}

void UCheckBoxBase::setTitle(const char16* text) {
    title = text ? text : u"";
    sizeToTitle();
    invalidate();
}

void UCheckBoxBase::sizeToContent(int32, int32) {
    int32 width = getBoxSize() + kEmptyExtra;
    // The left edge stays put and the right one moves: a 13-pixel box with a title 50 wide gives
    // 13 + 9 + 50 = 72.
    if (!title.isEmpty()) width = getBoxSize() + kTitleGap + titleFont().getStringWidth(title.text16());
    const FRect& frame = getFrameRect().rect;
    if (frame.getWidth() == width) return;
    URect sized(FRect(frame.left, frame.top, frame.left + width, frame.bottom));
    if (UView* parent = getParent())
        parent->setSubViewSize(this, sized, isVisible());
    else
        setSize(sized, false);
}

void UCheckBoxBase::drawBox(UDrawDevice&) {}

bool UCheckBoxBase::drawSubViews(const URect& update) {
    {
        // The inner block ends the port's life before the child views draw.
        UDrawPort port(this);
        drawBox(port);
        if (!title.isEmpty()) {
            UScheme* scheme = getScheme();
            // Coloured as a copy, so neither the own font nor the scheme's is altered. The
            // disabled colour overrides an own font's colour too; while enabled, an own font keeps
            // its colour.
            UFont shown(titleFont());
            if (!isValueEnabled()) {
                if (scheme) shown.setColor(scheme->getColor(kCheckDisabledTitleColor));
            } else if (!(flags & kOwnFont) && scheme) {
                shown.setColor(scheme->getColor(kCheckTitleColor));
            }
            port.setFont(shown);
            const int32 left = getBoxSize() + kTitleOffset;
            // The text is centred vertically in the client height, starting at left.
            const URect text(FRect(left, 0, std::max(left, getClientWidth()), getClientHeight()));
            port.drawString(title.text16(), text, UDrawDevice::kLeft, 0);
        }
    }
    return UView::drawSubViews(update);
}

void UCheckBoxBase::drawFocus(bool focused) {
    if (!isValueEnabled() || !focused || title.isEmpty()) return;
    UDrawPort port(this);
    port.setFont(titleFont());
    const int32 textWidth = port.getStringWidth(title.text16());
    UFontMetrics metrics;
    port.getFontMetrics(metrics);
    const int32 textHeight = metrics.height;
    const int32 left = getBoxSize() + kTitleOffset;
    const int32 top = (getClientHeight() - textHeight) / 2;
    // With a 13-pixel box and a title 50 wide, the text runs from 18 to 68 and the ring from 16 to
    // 70, inside the fitted width of 72.
    FRect ring(left - 2, top - 1, left + textWidth + 2, top + textHeight + 1);
    ring.left = std::max(ring.left, 0);
    ring.top = std::max(ring.top, 0);
    ring.right = std::min(ring.right, getClientWidth());
    ring.bottom = std::min(ring.bottom, getClientHeight() - 1);
    port.setPen(UPen(0));
    port.moveTo(UPoint(ring.left, ring.top));
    port.lineTo(UPoint(ring.right, ring.top));
    port.lineTo(UPoint(ring.right, ring.bottom));
    port.lineTo(UPoint(ring.left, ring.bottom));
    port.lineTo(UPoint(ring.left, ring.top));
}

void UCheckBoxBase::onFocusGained() {
    redrawRect(getClientRect());
}

void UCheckBoxBase::onFocusLost() {
    // The focus ring goes at once, unless the window is collecting its updates.
    invalidate();
    if (!isCollectingUpdates())
        if (UWindow* window = getWindow()) window->drawNow();
}

bool UCheckBoxBase::onMouseDown(const UPoint& where) {
    // A disabled control still answers true, so the click counts as handled.
    if (!isValueEnabled() || !isEnabled()) return true;
    // The loop runs the controller's events, which could close the window holding the control.
    addRef();
    setPressed(true);
    redrawRect(getClientRect());
    UController* ui = UController::instance();
    bool inside = true;
    UPoint point = where;
    while (isMouseStillDown()) {
        // When no position is available, the last inside state stands.
        if (getMouseLocation(point)) {
            const bool now = inClient(point);
            // Redraws only when the pointer crosses the edge; the value is untouched until the
            // button is released.
            if (now != inside) {
                inside = now;
                setPressed(inside);
                redrawRect(getClientRect());
            }
        }
        if (ui) ui->idle();
    }
    setPressed(false);
    // Asked again because events run by idle may have disabled the value during the press.
    if (inside && isValueEnabled()) toggle();
    redrawRect(getClientRect());
    // Must come after the last use of a member, since this may be the final reference.
    release();
    return true;
}

bool UCheckBoxBase::onKeyDown(const UKeyCode& key) {
    // Space is accepted as a virtual key, or as a plain character when no virtual key is given.
    if (key.virtualKey != UKeyCode::kSpace && !(key.virtualKey == 0 && key.character == u' '))
        return UControl::onKeyDown(key);
    if (!isValueEnabled()) return true;
    UWindow* window = getWindow();
    if (!window) return false;
    const int32 type = window->getWindowType();
    if (type != UWindow::kModal && type != UWindow::kPopup && type != UWindow::kRender) {
        // Outside dialogs a key command bound to Space runs instead.
        GCommandManager* commands = GCommandManager::instance();
        if (commands && commands->findKeyCommand(key)) return false;
    }
    toggle();
    return true;
}

void UCheckBoxBase::toggle() {
    UValue* value = getValue();
    // Leaves before beginEdit, so a refused click opens no empty edit.
    if ((flags & kRadio) && isChecked()) return;
    // Held until endEdit, in case a reaction to the change drops the control's reference.
    value->addRef();
    // One gesture, one edit for the value's controller, also when a push box sends two numbers.
    value->beginEdit();
    // A push box ends at its minimum, so it does not stay checked.
    if (flags & kPush) {
        value->setValueWith(value->getMax(), true);
        value->setValueWith(value->getMin(), true);
    } else {
        value->setValueWith(value->getValue() == value->getMin() ? value->getMax() : value->getMin(), true);
    }
    value->endEdit(true);
    value->release();
    invalidate();
}
