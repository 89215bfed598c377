/*
 * Maps the value to a subview index and passes over the subviews, showing one and hiding the rest.
 * A change message, a new value and an inserted subview all end in the same full pass, so no
 * earlier selection is stored.
 */
#include "sequencer/ui/controls/displays/uvalueswitchview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER_ABSTRACT(UValueSwitchView, UControl, 0)

UValueSwitchView::UValueSwitchView(const URect& frame, UValue* value) : UControl(frame, nullptr, value, 0) {}

UValueSwitchView::UValueSwitchView(const UValueSwitchView& other) : UControl(other) {}

void UValueSwitchView::notify(CmObject* sender, int32 message) {
    UControl::notify(sender, message);
    if (sender == getValue() && message == UValue::kChanged) updateSelection();
}

bool UValueSwitchView::insertSubView(int32 index, UView* view) {
    if (!UControl::insertSubView(index, view)) return false;
    // An insertion can shift the subviews behind it, so the whole selection is worked out again.
    updateSelection();
    return true;
}

void UValueSwitchView::setValue(UValue* newValue) {
    UControl::setValue(newValue);
    updateSelection();
}

int32 UValueSwitchView::getSelectedIndex() const {
    // Widened to 64 bits before subtracting, so a large range cannot overflow. Minimum 5 and value
    // 7 give index 2.
    const int64 index = int64(getValue()->getValue()) - getValue()->getMin();
    return index >= 0 && index < countSubViews() ? static_cast<int32>(index) : -1;
}

UView* UValueSwitchView::getSelectedView() const {
    const int32 index = getSelectedIndex();
    return index >= 0 ? getSubViewAt(index) : nullptr;
}

void UValueSwitchView::updateSelection() {
    UView* selected = getSelectedView();
    for (int32 i = 0; i < countSubViews(); ++i) {
        UView* view = getSubViewAt(i);
        if (view == selected)
            view->show();
        else
            view->hide();
    }
}
