#include "sequencer/ui/layout/uextensibleview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/useparatorview.h"

#include <algorithm>

CMOBJECT_REGISTER(UExtensibleView, UView, 0)

namespace {
// The thickness of a divider with `USeparatorView::kThin`.
constexpr int32 kThinDividerSize = 3;
} // namespace

UExtensibleView::UExtensibleView() = default;

UExtensibleView::UExtensibleView(const URect& frame) : UView(frame, nullptr) {}

// A copy has no subviews, so it starts without parts; it follows the same values.
UExtensibleView::UExtensibleView(const UExtensibleView& other)
    : UView(other), extended(other.extended), style(other.style), separatorSize(other.separatorSize),
      minTopLeft(other.minTopLeft), minBottomRight(other.minBottomRight) {
    setValue(other.value);
    setSeparatorValue(other.separatorValue);
    setWizard(other.wizard);
}

UExtensibleView::~UExtensibleView() {
    setValue(nullptr);
    setSeparatorValue(nullptr);
    setWizard(nullptr);
}

void UExtensibleView::setSeparatorOptions(int32 newStyle, int32 size, int32 minFirst, int32 minSecond) {
    style = newStyle;
    separatorSize = size;
    minTopLeft = minFirst;
    minBottomRight = minSecond;
    layoutParts();
}

void UExtensibleView::setSeparatorValue(UValue* next) {
    if (next == separatorValue) return;
    if (separatorValue) separatorValue->release();
    separatorValue = next;
    if (separatorValue) separatorValue->addRef();
}

void UExtensibleView::setWizard(UIWizard* next) {
    if (next == wizard) return;
    if (wizard) wizard->release();
    wizard = next;
    if (wizard) wizard->addRef();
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
    // The divider is made again for every layout, so it always lies between the parts' present
    // edges.
    if (separator && removeSubView(separator)) separator->release();
    separator = nullptr;
    const bool divided = (style & kSeparator) && base && extension && extended;
    // A thin divider (all but "full-sep") is 3 pixels whatever its size says.
    const bool thin = !(style & kFullSeparator);
    const int32 divider = !divided            ? 0
                          : thin              ? kThinDividerSize
                          : separatorSize > 0 ? separatorSize
                                              : USeparatorView::getDefaultDividerSize();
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
            height += divider;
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
    if (divided) {
        // Stacked, live, the extension giving way; thin unless "full-sep".
        uint32 dividerStyle =
            USeparatorView::kStacked | USeparatorView::kAdjustSecondOnly | USeparatorView::kLiveDrag;
        if (thin) dividerStyle |= USeparatorView::kThin;
        separator = new USeparatorView(base, extension, dividerStyle, nullptr, divider);
        if (minTopLeft >= 0) separator->setMinFirst(minTopLeft);
        if (minBottomRight >= 0) separator->setMinSecond(minBottomRight);
        if (!addSubView(separator)) {
            separator->release();
            separator = nullptr;
        }
    }
    if (separatorValue && extended && extension)
        separatorValue->setValue(extension->getFrameRect().rect.getHeight());
}
