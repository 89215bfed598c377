/*
 * Two ways to make a set of buttons act as one choice, with the group's value holding the index of
 * the chosen button. URadioGroup adopts buttons added to it and keeps a list of their values;
 * URadioGroupControl builds its buttons from a string list and finds them by walking its subviews.
 * Both register as a dependent of every button value, and notify carries changes both ways: a
 * button switched on moves the group value, and a changed group value switches its button on. The
 * loop ends because each side tests whether the other already agrees before editing it.
 */
#include "sequencer/ui/controls/buttons/uradiogroup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/buttons/uswitch.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapcollection.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

CMOBJECT_REGISTER(URadioGroup, UControl, 0)
CMOBJECT_REGISTER(URadioGroupControl, UControl, 0)

namespace {

// The layout style bits along whose axis the group declines the wheel: a row takes no
// horizontal wheel (axis 1), a column no vertical one (axis 2).
constexpr uint32 kRowStyle = 0x1;
constexpr uint32 kColumnStyle = 0x2;
constexpr int32 kHorizontalWheelAxis = 1;
constexpr int32 kVerticalWheelAxis = 2;

UControl* asControl(UView* view) {
    return view && view->isTypeOf("UControl") ? static_cast<UControl*>(view) : nullptr;
}

// A bracketed user edit of a value to a number.
void editBracketed(UValue* value, int32 number) {
    value->beginEdit();
    value->getPlug()->setValueEdited(number);
    value->endEdit(true);
}

} // namespace

// --- URadioGroup ---

URadioGroup::URadioGroup() = default;

URadioGroup::URadioGroup(const URect& size, const char16* name, UValue* value, uint32 style, int32 itemSize)
    : UControl(size, name, value, style), layout(style), itemSize(itemSize) {
    UValue* group = getValue();
    // Without a controller the range starts at a maximum of 0 and grows in addButton. A group with
    // a controller or kFixedRange starts with the range its value came with.
    if (!group->getController() && !(style & kFixedRange)) group->setMax(0);
    layout.setCellSize(itemSize);
    layoutButtons();
}

// The list holds plain pointers and takes no references. Being a dependent is how the group hears
// that a button value is going away, so every listed value must have this group as a dependent,
// and the two must be added and removed together.
URadioGroup::URadioGroup(const URadioGroup& other)
    : UControl(other), buttons(other.buttons), layout(other.layout), itemSize(other.itemSize) {
    // The copy hears the button values as well, so that it learns when one goes away.
    for (UValue* button : buttons) button->addDependent(this);
}

URadioGroup::~URadioGroup() {
    for (UValue* button : buttons) button->removeDependent(this);
}

void URadioGroup::layoutButtons() {
    layout.setCellSize(itemSize);
    layout.layout(*this);
}

int32 URadioGroup::indexOfButton(const UValue* value) const {
    const auto found = std::find(buttons.begin(), buttons.end(), value);
    return found == buttons.end() ? -1 : static_cast<int32>(found - buttons.begin());
}

UValue* URadioGroup::getButtonValue(int32 index) const {
    return index >= 0 && index < countButtons() ? buttons[size_t(index)] : nullptr;
}

bool URadioGroup::addButton(UView* view) {
    UControl* control = asControl(view);
    if (!control || !control->acceptsPlug()) return false;
    UValue* button = control->getValue();
    // A value is listed once only; a second control on the same value is refused, since one value
    // cannot stand for two indexes.
    if (!button || indexOfButton(button) >= 0) return false;
    button->addDependent(this);
    buttons.push_back(button);
    const int32 count = countButtons();
    UValue* group = getValue();
    // The maximum is only ever raised here: a third button lifts a maximum of 1 to 2, while a
    // larger one stays.
    if (!(getStyle() & kFixedRange) && group->getMax() < count - 1) group->setMax(count - 1);
    if (group->getController()) {
        // With a controller the group value decides and the new button follows it. Notification is
        // muted so that setting the button does not run back through notify and edit the group,
        // and the flag then returns to its earlier state.
        const bool silent = button->hasFlag(UValue::kNotifyOff);
        button->setFlag(UValue::kNotifyOff, true);
        button->setValue(count - 1 == group->getValue() ? button->getMax() : button->getMin());
        button->setFlag(UValue::kNotifyOff, silent);
    } else if (button->getValue() != button->getMin()) {
        // Without a controller a button that arrives switched on takes the choice, so the group
        // value moves to its index, the last one.
        group->setValue(count - 1);
    }
    if (!group->plugIsEnabled()) button->getPlug()->setEnabled(false);
    return true;
}

void URadioGroup::removeButton(UView* view) {
    UControl* control = asControl(view);
    if (!control) return;
    const int32 index = indexOfButton(control->getValue());
    if (index < 0) return;
    buttons[size_t(index)]->removeDependent(this);
    buttons.erase(buttons.begin() + index);
    UValue* group = getValue();
    // Here the maximum may also shrink: removing one of four buttons sets it to 2. Buttons after
    // the removed one move down by one index.
    if (!(getStyle() & kFixedRange) && group->getMax() != countButtons() - 1)
        group->setMax(countButtons() - 1);
}

bool URadioGroup::addSubView(UView* view) {
    // The result is ignored on purpose of the flow: a view that does not qualify as a button, such
    // as a plain label, is still added as a subview.
    addButton(view);
    if (!UControl::addSubView(view)) return false;
    if (layout.getStyle() & (kRowStyle | kColumnStyle)) layoutButtons();
    return true;
}

void URadioGroup::attached(UView* parent) {
    // With kFixedRange, adding and removing buttons leaves the maximum alone, and it is set from
    // the button count on attaching: four buttons give 3.
    if (getStyle() & kFixedRange) getValue()->setMax(countButtons() - 1);
    UControl::attached(parent);
}

void URadioGroup::setStyle(uint32 bits) {
    layout.setStyle(bits);
    layoutButtons();
}

void URadioGroup::setMargins(int32 a, int32 b) {
    layout.setMargins(a, b, a, b);
    layoutButtons();
}

void URadioGroup::setMargins(int32 a, int32 b, int32 c, int32 d) {
    layout.setMargins(a, b, c, d);
    layoutButtons();
}

// Only subviews that are controls are counted, so other views between them do not shift n. A
// negative n finds nothing.
UControl* URadioGroup::getControlAt(int32 n) const {
    for (UView* view = getFirstSubView(); view; view = getNextSubView(view))
        if (UControl* control = asControl(view); control && n-- == 0) return control;
    return nullptr;
}

UControl* URadioGroup::findControlByTag(int32 tag) const {
    for (UView* view = getFirstSubView(); view; view = getNextSubView(view))
        if (UControl* control = asControl(view); control && control->getValue()->getTag() == tag)
            return control;
    return nullptr;
}

void URadioGroup::allOffBut(const UValue* keep) {
    // Each change made here may come back through notify, where a button at its minimum is
    // ignored, so switching off never moves the choice.
    for (UValue* button : buttons)
        if (button != keep) button->setValue(button->getMin());
}

void URadioGroup::editGroupTo(int32 index) {
    UValue* group = getValue();
    // The test avoids an empty edit and stops the exchange between group and button when the group
    // already has this index.
    if (group->getValue() != index) editBracketed(group, index);
}

void URadioGroup::notify(CmObject* sender, int32 message) {
    UValue* group = getValue();
    UValue* value = UValue::cast(sender);
    if (value && value != group) {
        const int32 index = indexOfButton(value);
        if (index < 0) return;
        if (message == UValue::kDestroyed) {
            // A value that goes away leaves the group.
            value->removeDependent(this);
            buttons.erase(buttons.begin() + index);
            return;
        }
        // Only a button that has risen above its minimum makes a choice. If button 2 is switched
        // on while the group is at 0, the group is edited to 2 and then every other button is set
        // to its minimum.
        if (message != UValue::kChanged || value->getValue() <= value->getMin()) return;
        editGroupTo(index);
        allOffBut(value);
        return;
    }
    if (!value) {
        UControl::notify(sender, message);
        return;
    }
    if (message == UValue::kChanged) {
        UValue* chosen = getButtonValue(group->getValue());
        if (!chosen) {
            // A group value with no button behind it, such as 5 among three buttons, switches them
            // all off.
            allOffBut(nullptr);
        } else if (chosen->getValue() != chosen->getMax() && chosen->plugIsEnabled()) {
            // When this edit reports back as a button change, the group already holds that index,
            // so editGroupTo does nothing and the exchange ends.
            editBracketed(chosen, chosen->getMax());
            allOffBut(chosen);
        }
        const bool enabled = group->plugIsEnabled();
        if (enabled != ((flags & kDisabled) == 0)) {
            // The state is spread only when it differs from the view's flag. UView's version is
            // called directly, since the change came from the value and need not be sent back to
            // it.
            UView::setEnabled(enabled);
            for (UValue* button : buttons) button->getPlug()->setEnabled(enabled);
        }
    }
    UControl::notify(sender, message);
}

int32 URadioGroup::handleMessage(FMessage* message) {
    if (message && message->isMessage(UDesktop::kWheelMessage)) {
        const int32 axis = static_cast<int32>(message->getInt(UDesktop::kWheelAxisKey));
        if ((axis == kHorizontalWheelAxis && (layout.getStyle() & kRowStyle)) ||
            (axis == kVerticalWheelAxis && (layout.getStyle() & kColumnStyle)))
            return 0;
    }
    return UControl::handleMessage(message);
}

// --- URadioGroupControl ---

URadioGroupControl::URadioGroupControl() : URadioGroupControl(nullptr) {}

URadioGroupControl::URadioGroupControl(UValue* value) : UControl(URect(), nullptr, nullptr, 0) {
    // The base constructor is given null and the value is set afterwards. A value made here
    // carries the construction's reference, which is released once setValue has run; a caller's
    // value is not released.
    if (value) {
        setValue(value);
    } else {
        auto* own = new UIntValue(0, 1);
        setValue(own);
        own->release();
    }
}

URadioGroupControl::URadioGroupControl(const URect& size, uint32 style, UStringListValue* value,
                                       UBitmapCollection* bitmaps)
    : UControl(size, nullptr, nullptr, style), bitmaps(bitmaps) {
    if (!value) {
        auto* own = new UStringListValue;
        setValue(own);
        own->release();
        return;
    }
    setValue(value);
    buildButtons(value);
}

URadioGroupControl::URadioGroupControl(const URadioGroupControl& other)
    : UControl(other), bitmaps(other.bitmaps) {}

URadioGroupControl::~URadioGroupControl() {
    // The button values may outlive this control if others hold them, so it must stop being their
    // dependent.
    for (UView* view = getFirstSubView(); view; view = getNextSubView(view))
        if (UControl* control = asControl(view)) control->getValue()->removeDependent(this);
}

// Titles come from the value itself: it is stepped through its range and asked for its text at
// each position, then put back to where it was. Nothing is built when the maximum is below 0.
void URadioGroupControl::buildButtons(UValue* value) {
    const int32 count = value->getMax() + 1;
    if (count <= 0) return;
    const bool horizontal = (getStyle() & kHorizontal) != 0;
    const FRect& size = frameRect.rect;
    // Integer division leaves any remainder at the end: 100 pixels for three buttons gives 33 each
    // and one pixel unused.
    const int32 extent = (horizontal ? size.getWidth() : size.getHeight()) / count;
    const int32 remembered = value->getValue();
    for (int32 i = 0; i <= value->getMax(); ++i) {
        // Button i is not there yet at this point, so a change notice handled now finds no button
        // at that index to switch on.
        value->setValue(i);
        String title;
        value->toString(title);
        const int32 x = horizontal ? i * extent : 0;
        const int32 y = horizontal ? 0 : i * extent;
        UView* button = nullptr;
        if (bitmaps) {
            UBitmap* bitmap = bitmaps->at(i);
            const int32 w = bitmap ? bitmap->getWidth() : 0;
            const int32 h = bitmap ? bitmap->getHeight() : 0;
            // A switch takes its size from its bitmap and only its position from the extent; a
            // missing bitmap gives an empty rectangle.
            button = new USwitch(URect(FRect(x, y, x + w, y + h)), bitmap, USwitch::kOnOff);
        } else if (UScheme* scheme = getScheme()) {
            const FRect rect = horizontal ? FRect(x, y, x + extent, y + size.getHeight())
                                          : FRect(x, y, x + size.getWidth(), y + extent);
            button = scheme->createControl(UScheme::kRadioButton, URect(rect), 0, nullptr, title.text16());
        }
        UControl* control = asControl(button);
        if (!control) {
            if (button) button->release();
            continue;
        }
        // The button's construction reference is not released after it is added; it stays with the
        // subview until the button is removed in notify.
        control->getValue()->addDependent(this);
        addSubView(control);
    }
    value->setValue(remembered);
}

UControl* URadioGroupControl::getButton(int32 index) const {
    for (UView* view = getFirstSubView(); view; view = getNextSubView(view))
        if (UControl* control = asControl(view); control && index-- == 0) return control;
    return nullptr;
}

// This counts controls in the same order as getButton, which lets notify use the index with both
// and with the group value. The two must keep counting alike.
int32 URadioGroupControl::indexOfButtonValue(const CmObject* value) const {
    int32 index = 0;
    for (UView* view = getFirstSubView(); view; view = getNextSubView(view))
        if (UControl* control = asControl(view)) {
            if (control->getValue() == value) return index;
            ++index;
        }
    return -1;
}

void URadioGroupControl::notify(CmObject* sender, int32 message) {
    UValue* group = getValue();
    if (sender == group) {
        if (message == UValue::kChanged)
            if (UControl* chosen = getButton(group->getValue())) {
                UValue* button = chosen->getValue();
                // A button already above its minimum is left alone, which ends the exchange when
                // the group value was changed by that same button.
                if (button->getValue() == button->getMin()) editBracketed(button, button->getMax());
            }
        UControl::notify(sender, message);
        return;
    }
    const int32 index = indexOfButtonValue(sender);
    if (index < 0) {
        UControl::notify(sender, message);
        return;
    }
    UValue* button = UValue::cast(sender);
    if (message == UValue::kDestroyed) {
        // The holder is looked up before anything is removed, while the index still fits. Once it
        // is out of the subviews its reference is released here.
        UControl* holder = getButton(index);
        button->removeDependent(this);
        if (holder && removeSubView(holder)) holder->release();
        return;
    }
    // Buttons being switched off by the loop below arrive here too and are dropped, so only the
    // one switched on goes further.
    if (message != UValue::kChanged || !button || button->getValue() <= button->getMin()) return;
    for (UView* view = getFirstSubView(); view; view = getNextSubView(view))
        if (UControl* control = asControl(view); control && control->getValue() != button)
            control->getValue()->setValue(control->getValue()->getMin());
    // The others are already off when the group is edited. If the group moves from 0 to 2 by
    // itself, button 2 is edited on, button 0 is cleared above, and this test finds 2 already set.
    if (group->getValue() != index) editBracketed(group, index);
}
