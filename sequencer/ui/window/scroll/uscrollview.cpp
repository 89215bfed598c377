#include "sequencer/ui/window/scroll/uscrollview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/uintvalue.h"

CMOBJECT_REGISTER(UScrollView, UView, 0)

namespace {

// A position value of a new scroll view; the range follows the content once it scrolls.
UValue* newPositionValue() {
    return new UIntValue(0, 0);
}

} // namespace

UScrollView::UScrollView() : UScrollView(URect()) {}

UScrollView::UScrollView(const URect& frame)
    : UView(frame, nullptr), hValue(newPositionValue()), vValue(newPositionValue()) {
    hValue->addDependent(this);
    vValue->addDependent(this);
}

UScrollView::UScrollView(const UScrollView& other)
    : UView(other), hValue(static_cast<UValue*>(other.hValue->clone())),
      vValue(static_cast<UValue*>(other.vValue->clone())) {
    hValue->addDependent(this);
    vValue->addDependent(this);
}

UScrollView::~UScrollView() {
    for (UValue* value : {hValue, vValue}) {
        value->removeDependent(this);
        value->release();
    }
}

tresult UScrollView::queryInterface(const TUID& iid, void** obj) {
    if (iid == IScrollView::iid) {
        addRef();
        *obj = static_cast<IScrollView*>(this);
        return kResultOk;
    }
    return UView::queryInterface(iid, obj);
}

bool UScrollView::makeVisible(const URect&, int32) {
    return false;
}

void UScrollView::setHScrollValue(UValue* value) {
    replaceValue(hValue, value);
}

void UScrollView::setVScrollValue(UValue* value) {
    replaceValue(vValue, value);
}

void UScrollView::replaceValue(UValue*& slot, UValue* value) {
    if (!value || value == slot) return;
    slot->removeDependent(this);
    slot->release();
    value->addRef();
    slot = value;
    slot->addDependent(this);
}
