#include "sequencer/ui/controls/buttons/utextbutton.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"

CMOBJECT_REGISTER_ABSTRACT(UTextButton, UTextControl, 0)

UTextButton::UTextButton(const URect& frame, UValue* value, const char16* title, uint32 style)
    : UTextControl(frame, value, title, style) {
    setFocusable(true);
}

bool UTextButton::drawSubViews(const URect& update) {
    {
        UDrawPort port(this);
        applyFont(port);
        const URect box(FRect(0, 0, getClientWidth(), getClientHeight()));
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
    if (acceptsClicks() && trackPress(where)) {
        // The click may close the window holding the button.
        addRef();
        click();
        release();
    }
    return true;
}

bool UTextButton::onKeyDown(const UKeyCode& key) {
    if (key.modifiers == 0 &&
        (key.virtualKey == UKeyCode::kReturn || key.virtualKey == UKeyCode::kEnter ||
         key.virtualKey == UKeyCode::kSpace || key.character == u' ') &&
        acceptsClicks()) {
        click();
        return true;
    }
    return UTextControl::onKeyDown(key);
}

int32 UTextButton::handleMessage(FMessage* message) {
    if (message && message->isMessage(UDesktop::kWheelMessage)) return 0;
    return UTextControl::handleMessage(message);
}

void UTextButton::setDefault(int32 on) {
    if (defaultButton == (on != 0)) return;
    defaultButton = on != 0;
    UTextControl::setDefault(on);
}

bool UTextButton::canBeDefault(bool) const {
    return true;
}

bool UTextButton::getKeyCode(UKeyCode& out) const {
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
    value->addRef();
    if (getStyle() & kToggle) {
        value->setValueWith(value->getValue() > value->getMin() ? value->getMin() : value->getMax(), true);
    } else {
        value->setValueWith(value->getMax(), true);
        // Back to rest without a report: the next click is a press again.
        value->setValue(value->getMin());
    }
    value->release();
}
