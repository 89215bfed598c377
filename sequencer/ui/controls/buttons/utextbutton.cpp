/*
 * Turns a mouse press or a Return/Enter key into an edit of the button's value, and draws the
 * button through its scheme. Both input paths ask acceptsClicks first and end in click(), where
 * the value is written; the mouse path also has to get through the base class's trackPress. The
 * pressed look comes from the flag that tracking sets or, with the toggle style, from the value
 * itself. Sizing combines title, font and scheme metrics, and runs by itself only for an empty
 * frame.
 */
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/views/uviewattach.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>

CMOBJECT_REGISTER(UTextButton, UTextControl, 0)

namespace {

// Room beside the title for the button's frame.
constexpr int32 kButtonTitleRoom = 25;

} // namespace

UTextButton::UTextButton() : UTextControl(URect(), nullptr, nullptr, 0) {
    setFocusable(true);
}

UTextButton::UTextButton(const URect& frame, UValue* value, const char16* title, uint32 style)
    : UTextControl(frame, value, title, style) {
    setFocusable(true);
    const FRect& given = frame.rect;
    // During construction this virtual call runs the version of this class, even when a subclass
    // overrides it.
    if (given.left >= given.right || given.top >= given.bottom) sizeToContent(0, 0);
}

void UTextButton::sizeToContent(int32, int32) {
    const char16* text = getTitle().text16();
    if (getTitle().isEmpty() || !text) return;
    UScheme* dialog = UScheme::getDialogScheme();
    // The button's own font wins, then the dialog scheme's label font, then a default font, so
    // measuring works without any scheme.
    const UFont font = getFont() ? *getFont() : dialog ? dialog->getFont(UScheme::kLabelFont) : UFont();
    const FRect& frame = getFrameRect().rect;
    int32 width = font.getStringWidth(text) + kButtonTitleRoom;
    int32 height = frame.getHeight();
    // The metrics are lower limits: a title 40 wide needs 65, and a scheme minimum of 80 raises
    // that to 80. The height starts from the current one, so it can grow but not shrink.
    if (UScheme* own = getScheme()) {
        width = std::max(width, own->getMetric(UScheme::kButtonWidth));
        height = std::max(height, own->getMetric(UScheme::kButtonHeight));
    }
    FRect next = width != frame.getWidth() ? frameOfWidthByAttach(frame, getAttach(), width) : frame;
    next.bottom = next.top + height;
    // An unchanged frame ends here, before the parent is asked to resize the button.
    if (next == frame) return;
    if (UView* up = getParent())
        up->setSubViewSize(this, URect(next), true);
    else
        setSize(URect(next), false);
}

bool UTextButton::drawSubViews(const URect& update) {
    {
        // The inner block ends the port's life before the subviews are drawn.
        UDrawPort port(this);
        applyFont(port);
        const URect box(FRect(0, 0, getClientWidth(), getClientHeight()));
        // A toggle button stays down after the release while its value is above the minimum; a
        // push button is down only while the flag is set.
        const bool down = (flags & kPressed) != 0 || ((getStyle() & kToggle) && getIntValue() > getMin());
        const char16* title = getTitle().text16();
        if (UScheme* scheme = getScheme()) {
            if (down)
                scheme->drawButtonPressed(port, box, title, false);
            else
                scheme->drawButton(port, box, title);
        } else {
            port.frameRect(box);
            port.drawString(title, box, 0, 0);
        }
    }
    return UView::drawSubViews(update);
}

bool UTextButton::onMouseDown(const UPoint& where) {
    // A release outside makes trackPress answer false and leaves the value alone. The method
    // answers true in that case too, and for a disabled button.
    if (acceptsClicks() && trackPress(where)) {
        // The click may close the window holding the button.
        addRef();
        click();
        release();
    }
    return true;
}

bool UTextButton::onKeyDown(const UKeyCode& key) {
    // Return and Enter press the button, alone or with Shift. With Ctrl, Alt or Meta they are a
    // key command's keys (Ctrl+Return is "Easy Record"), which a focused button leaves to the
    // key commands so the shortcut works wherever the focus is.
    const bool commandModifiers =
        (key.modifiers & (UKeyCode::kControl | UKeyCode::kAlternate | UKeyCode::kMeta)) != 0;
    if ((key.virtualKey == UKeyCode::kReturn || key.virtualKey == UKeyCode::kEnter) && !commandModifiers &&
        acceptsClicks()) {
        // The click may close the window holding the button.
        addRef();
        click();
        release();
        return true;
    }
    return UTextControl::onKeyDown(key);
}

int32 UTextButton::handleMessage(FMessage* message) {
    if (message && message->isMessage(UDesktop::kWheelMessage)) return 0;
    return UTextControl::handleMessage(message);
}

void UTextButton::setDefault(int32 on) {
    // Both sides are compared as booleans, so 2 on a button that is already the default changes
    // nothing and the base class is not called again.
    if (defaultButton == (on != 0)) return;
    defaultButton = on != 0;
    UTextControl::setDefault(on);
}

bool UTextButton::canBeDefault(bool) const {
    return true;
}

bool UTextButton::getKeyCode(UKeyCode& out) const {
    // Without a key code, out is left untouched.
    if (!keyCharacter && !keyVirtual && !keyModifiers) return false;
    out.character = keyCharacter;
    out.virtualKey = keyVirtual;
    out.modifiers = keyModifiers;
    return true;
}

bool UTextButton::setKeyCode(const UKeyCode& key) {
    keyCharacter = key.character;
    keyVirtual = key.virtualKey;
    keyModifiers = key.modifiers;
    return true;
}

void UTextButton::click() {
    UValue* value = getValue();
    // The reference keeps the value alive until both writes are done, whatever the reaction to the
    // edit does.
    value->addRef();
    if (getStyle() & kToggle) {
        // Anything above the minimum counts as on: in a range of 0 to 10, a value of 3 goes to 0
        // and the next click sets 10.
        value->setValueWith(value->getValue() > value->getMin() ? value->getMin() : value->getMax(), true);
    } else {
        value->setValueWith(value->getMax(), true);
        // Back to rest without a report: the next click is a press again.
        value->setValue(value->getMin());
    }
    value->release();
}
