#include "sequencer/ui/layout/uextensibleview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/uvalue.h"

#include <algorithm>

CMOBJECT_REGISTER(UExtensibleView, UView, 0)

UExtensibleView::UExtensibleView() = default;

UExtensibleView::UExtensibleView(const URect& frame) : UView(frame, nullptr) {}

// A copy has no subviews, so it starts without parts; it follows the same value.
UExtensibleView::UExtensibleView(const UExtensibleView& other) : UView(other), extended(other.extended) {
    setValue(other.value);
}

UExtensibleView::~UExtensibleView() {
    setValue(nullptr);
}

void UExtensibleView::setValue(UValue* next) {
    if (next == value) return;
    if (value) {
        value->removeDependent(this);
        value->release();
    }
    value = next;
    if (!value) return;
    value->addRef();
    value->addDependent(this);
    setExtended(value->getValue() != 0);
}

void UExtensibleView::notify(CmObject* sender, int32 message) {
    if (!value || sender != value) {
        UView::notify(sender, message);
        return;
    }
    if (message == UValue::kChanged) {
        setExtended(value->getValue() != 0);
    } else if (message == UValue::kDestroyed) {
        value->removeDependent(this);
        // A value already on its way out holds no reference of ours any more.
        if (value->getRefCount() > 1) value->release();
        value = nullptr;
    }
}

void UExtensibleView::replacePart(UView*& part, UView* view) {
    if (part && removeSubView(part)) part->release();
    part = view;
    if (part && !addSubView(part)) {
        part->release();
        part = nullptr;
    }
}

void UExtensibleView::setBaseView(UView* view) {
    replacePart(base, view);
    layoutParts();
}

void UExtensibleView::setExtensionView(UView* view) {
    replacePart(extension, view);
    layoutParts();
}

void UExtensibleView::setExtended(bool state) {
    if (state == extended) return;
    extended = state;
    layoutParts();
}

void UExtensibleView::layoutParts() {
    int32 width = getFrameRect().rect.getWidth();
    int32 height = 0;
    if (base) {
        URect frame = base->getFrameRect();
        const int32 baseHeight = frame.rect.getHeight();
        frame.rect = FRect(0, 0, frame.rect.getWidth(), baseHeight);
        base->setSize(frame, true);
        width = std::max(width, frame.rect.getWidth());
        height = baseHeight;
    }
    if (extension) {
        if (extended) {
            URect frame = extension->getFrameRect();
            const int32 extensionHeight = frame.rect.getHeight();
            frame.rect = FRect(0, height, frame.rect.getWidth(), height + extensionHeight);
            extension->setSize(frame, true);
            extension->show();
            width = std::max(width, frame.rect.getWidth());
            height += extensionHeight;
        } else {
            extension->hide();
        }
    }
    URect own = getFrameRect();
    own.rect.right = own.rect.left + width;
    own.rect.bottom = own.rect.top + height;
    setSize(own, true);
}
