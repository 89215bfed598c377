#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER_ABSTRACT(UCustomCheckBox, UTextControl, 0)

namespace {

// The standard palette entries of the drawn box: frame, background, mark.
constexpr int32 kFrameColor = 7;
constexpr int32 kFillColor = 4;
constexpr int32 kMarkColor = 11;
// Space between the box and the title.
constexpr int32 kTitleGap = 4;

} // namespace

UCustomCheckBox::UCustomCheckBox(const URect& frame, UValue* value, const char16* title)
    : UTextControl(frame, value, title, 0) {
    setFocusable(true);
}

bool UCustomCheckBox::isChecked() const {
    return getIntValue() > getMin();
}

bool UCustomCheckBox::drawSubViews(const URect& update) {
    {
        UDrawPort port(this);
        applyFont(port);
        const int32 height = getClientHeight();
        const int32 top = (height - kBoxSize) / 2;
        const URect box(FRect(0, top, kBoxSize, top + kBoxSize));
        if (UScheme* scheme = getScheme())
            scheme->drawCheckBox(port, box, isChecked() ? 1 : 0, UColor(kFrameColor), UColor(kFillColor),
                                 UColor(kMarkColor), kBoxSize);
        else
            port.frameRect(box);
        if (!getTitle().isEmpty()) {
            const URect text(FRect(kBoxSize + kTitleGap, 0, getClientWidth(), height));
            port.drawString(getTitle().text16(), text, 1, 0);
        }
    }
    return UView::drawSubViews(update);
}

bool UCustomCheckBox::onMouseDown(const UPoint& where) {
    if (acceptsClicks() && trackPress(where)) toggle();
    return true;
}

bool UCustomCheckBox::onKeyDown(const UKeyCode& key) {
    if (key.modifiers == 0 && (key.virtualKey == UKeyCode::kSpace || key.character == u' ') &&
        acceptsClicks()) {
        toggle();
        return true;
    }
    return UTextControl::onKeyDown(key);
}

void UCustomCheckBox::setOption(uint16 option, bool on) {
    options = on ? (options | option) : (options & ~option);
}

void UCustomCheckBox::toggle() {
    UValue* value = getValue();
    // A radio box is unchecked only by another box of its group.
    if ((options & kRadioOption) && value->getValue() != value->getMin()) return;
    value->addRef();
    if (options & kPushOption) {
        value->setValueWith(value->getMax(), true);
        value->setValueWith(value->getMin(), true);
    } else {
        value->setValueWith(value->getValue() > value->getMin() ? value->getMin() : value->getMax(), true);
    }
    value->release();
    invalidate();
}
