/*
 * Shifts the subviews as one block so that their common bounding box sits where up to two bound
 * values put it. A value change, an attach or a removal leads to applyOffset, which measures the
 * box, has offsetAlong work out one shift per axis, and moves each subview by it. The shift is
 * relative to where the content lies now, so the subviews' own frames are the only record of the
 * scroll position. createFromSkin finds the values by name; the constructors hold them and the
 * destructor lets them go.
 */
#include "sequencer/ui/layout/uoffsetview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/urect.h"

#include <climits>

CMOBJECT_REGISTER(UOffsetView, UControl, 0)

namespace {

const UIKeyword kOffsetViewStyles[] = {
    {"invert-xvalue", UOffsetView::kInvertX}, {"invert-yvalue", UOffsetView::kInvertY}, {nullptr, 0}};

UValue* holdOffsetValue(UValue* value, UOffsetView* view) {
    if (!value) return nullptr;
    value->addRef();
    value->addDependent(view);
    return value;
}

// Ends the dependency while the reference still keeps the value alive, since release may destroy
// it. Taking the pointer by reference lets it null the member.
void dropOffsetValue(UValue*& value, UOffsetView* view) {
    if (!value) return;
    value->removeDependent(view);
    value->release();
    value = nullptr;
}

// The shift that puts the content's leading edge at (room - content) x t, truncated toward zero.
int32 offsetAlong(UValue* value, bool invert, int32 room, int32 content, int32 leading) {
    // With room 100, content 300, leading edge at -50 and t 0.5 the shift is -200 x 0.5 + 50 =
    // -50, which takes the edge to -100. Asked again, it gives 0, so repeated layouts do not
    // drift.
    float t = value->plugGetNormalized();
    if (invert) t = 1.0f - t;
    return static_cast<int32>(float(room - content) * t - float(leading));
}

} // namespace

UOffsetView::UOffsetView() = default;

UOffsetView::UOffsetView(const URect& frame, UValue* x, UValue* y, uint32 style)
    : UControl(frame, nullptr, nullptr, style) {
    xValue = holdOffsetValue(x, this);
    yValue = holdOffsetValue(y, this);
    applyOffset();
}

// The copy takes its own reference and dependency on each value, which its destructor gives back.
// It does not lay out here; that waits for an attach or a value change.
UOffsetView::UOffsetView(const UOffsetView& other) : UControl(other) {
    xValue = holdOffsetValue(other.xValue, this);
    yValue = holdOffsetValue(other.yValue, this);
}

UOffsetView::~UOffsetView() {
    dropOffsetValue(xValue, this);
    dropOffsetValue(yValue, this);
}

void UOffsetView::notify(CmObject* sender, int32 message) {
    // An unset value is null and would equal a null sender, so that case is ruled out first.
    if (!sender || (sender != xValue && sender != yValue)) return;
    if (message == UValue::kChanged) applyOffset();
}

void UOffsetView::removed(UView* parent) {
    UControl::removed(parent);
    applyOffset();
}

void UOffsetView::attached(UView* parent) {
    UControl::attached(parent);
    applyOffset();
}

void UOffsetView::applyOffset() {
    if (countSubViews() == 0) return;
    // Starts inside out, so the first subview sets all four edges. The early return above keeps
    // this impossible box from reaching the width and height sums.
    FRect content(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX);
    for (int32 i = 0; i < countSubViews(); ++i) {
        const FRect& frame = getSubViewAt(i)->getFrameRect().rect;
        if (frame.left < content.left) content.left = frame.left;
        if (frame.top < content.top) content.top = frame.top;
        if (frame.right > content.right) content.right = frame.right;
        if (frame.bottom > content.bottom) content.bottom = frame.bottom;
    }
    const FRect& own = getFrameRect().rect;
    const int32 dx = xValue ? offsetAlong(xValue, (getStyle() & kInvertX) != 0, own.getWidth(),
                                          content.getWidth(), content.left)
                            : 0;
    const int32 dy = yValue ? offsetAlong(yValue, (getStyle() & kInvertY) != 0, own.getHeight(),
                                          content.getHeight(), content.top)
                            : 0;
    // Spares the subviews a setSize when the content already lies where the values want it.
    if (dx == 0 && dy == 0) return;
    for (int32 i = 0; i < countSubViews(); ++i) {
        UView* sub = getSubViewAt(i);
        FRect frame = sub->getFrameRect().rect;
        frame.left += dx;
        frame.right += dx;
        frame.top += dy;
        frame.bottom += dy;
        sub->setSize(URect(frame), true);
    }
}

UView* UOffsetView::createFromSkin(UIViewElement& element, IController* controller) {
    const char8* xName = "";
    const char8* yName = "";
    int32 style = 0;
    if (element.isKindOf(UIElement::kControl)) {
        const auto& control = static_cast<const UIControlElement&>(element);
        xName = control.getXmlAttribute(kXValueAttribute);
        yName = control.getXmlAttribute(kYValueAttribute);
        control.getStyleFlags(kOffsetViewStyles, style);
    }
    // Without a controller no name is looked up, and an axis left without a value does not move.
    UValue* x = controller && *xName ? controller->findValue(xName) : nullptr;
    UValue* y = controller && *yName ? controller->findValue(yName) : nullptr;
    return new UOffsetView(URect(element.getSizeRect()), x, y, uint32(style));
}
