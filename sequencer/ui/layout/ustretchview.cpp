/*
 * Resizes the first subview so that the edges chosen by the style follow up to two bound values.
 * Value changes, attaching and removal all lead to applyStretch, which takes the normalised value
 * per axis, inverts it if asked, gets the smallest size from minimumFraction and has stretchAxis
 * compute the new edges. The moving edges are worked out afresh from the view's extent or the edge
 * that stays, so repeated calls do not add up. Values are held and observed from construction to
 * destruction.
 */
#include "sequencer/ui/layout/ustretchview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/urect.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

CMOBJECT_REGISTER(UStretchView, UControl, 0)

namespace {

const UIKeyword kStretchViewStyles[] = {
    {"invert-xvalue", UStretchView::kInvertX},      {"invert-yvalue", UStretchView::kInvertY},
    {"stretch-left", UStretchView::kStretchLeft},   {"stretch-top", UStretchView::kStretchTop},
    {"stretch-right", UStretchView::kStretchRight}, {"stretch-bottom", UStretchView::kStretchBottom},
    {"stretch-all", UStretchView::kStretchAll},     {nullptr, 0}};

UValue* holdStretchValue(UValue* value, UStretchView* view) {
    if (!value) return nullptr;
    value->addRef();
    value->addDependent(view);
    return value;
}

void dropStretchValue(UValue*& value, UStretchView* view) {
    if (!value) return;
    // The dependency ends before the release, which may destroy the value.
    value->removeDependent(view);
    value->release();
    value = nullptr;
}

// A decimal integer percentage / 100; 0 when the text is empty or not a number.
float percentFraction(const char8* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would spoil
    // a good number.
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE) return 0;
    // long can be wider than int32, so the number is bounded to the int range first. Text after
    // the digits is ignored: "35x" gives 0.35.
    const long bounded = number < INT_MIN ? INT_MIN : (number > INT_MAX ? INT_MAX : number);
    return float(static_cast<double>(bounded) / 100.0);
}

int32 truncated(float number) {
    return static_cast<int32>(number);
}

// One axis of the stretch: lead and trail are the subview's edges on it (left/right or
// top/bottom), extent the view's client extent.
void stretchAxis(int32& lead, int32& trail, int32 extent, float t, float m, bool moveLead, bool moveTrail) {
    // Both edges move about the middle. Extent 200 with m 0.2 gives h 100 and k 20: t 0 yields
    // 80..120, t 0.5 yields 40..160 and t 1 yields 0..200. Mirroring about h keeps the sides
    // equal; an extent of 201 is treated as 200.
    if (moveLead && moveTrail) {
        const int32 h = extent / 2;
        const int32 k = truncated(float(h) * m);
        trail = truncated(float(h - k) * t + float(h) + float(k));
        lead = 2 * h - trail;
    } else if (moveLead) {
        // The trailing edge stays and the size is a share of the distance from 0 to it. With trail
        // 100 and m 0.25, lead is 75 at t 0, 37 at t 0.5 and 0 at t 1.
        const int32 r = trail;
        const int32 k = truncated(float(r) * m);
        lead = truncated(float(r - k) - float(r - k) * t);
    } else if (moveTrail) {
        // The leading edge stays and the room beyond it is shared out. Extent 200, lead 40 and m
        // 0.25 give s 160 and k 40, so trail runs from 80 at t 0 through 140 to 200. With neither
        // flag set the axis is left as it is.
        const int32 s = extent - lead;
        const int32 k = truncated(float(s) * m);
        trail = truncated(float(s - k) * t + float(lead) + float(k));
    }
}

} // namespace

UStretchView::UStretchView() = default;

UStretchView::UStretchView(const URect& frame, UValue* x, UValue* y, uint32 style, float xMin, float yMin)
    : UControl(frame, nullptr, nullptr, style), xMinFraction(xMin), yMinFraction(yMin) {
    xValue = holdStretchValue(x, this);
    yValue = holdStretchValue(y, this);
    applyStretch();
}

// Shares the values but takes its own references and dependencies. The subview is not stretched
// until an attach or a value change.
UStretchView::UStretchView(const UStretchView& other)
    : UControl(other), xMinFraction(other.xMinFraction), yMinFraction(other.yMinFraction) {
    xValue = holdStretchValue(other.xValue, this);
    yValue = holdStretchValue(other.yValue, this);
}

UStretchView::~UStretchView() {
    dropStretchValue(xValue, this);
    dropStretchValue(yValue, this);
}

void UStretchView::notify(CmObject* sender, int32 message) {
    // The null test comes first because an unset value would match a null sender.
    if (!sender || (sender != xValue && sender != yValue)) return;
    if (message == UValue::kChanged) applyStretch();
}

void UStretchView::removed(UView* parent) {
    UControl::removed(parent);
    applyStretch();
}

void UStretchView::attached(UView* parent) {
    UControl::attached(parent);
    applyStretch();
}

// A stored fraction other than 0 takes precedence; 0 means the value's own minimum over its
// maximum, so a range of 20..200 gives 0.1. A maximum of 0 gives 0 instead of a division by zero,
// and a range of -50..50 gives -1, which ends as 0.
float UStretchView::minimumFraction(float stored, UValue* value) {
    float m = stored;
    if (m == 0 && value) {
        const float maximum = value->plugGetMaxFloat();
        m = maximum == 0 ? 0 : value->plugGetMinFloat() / maximum;
    }
    // A skin's percentage or a value's range outside 0..100 % would put the subview outside.
    if (!std::isfinite(m) || m < 0) return 0;
    return m > 1 ? 1 : m;
}

void UStretchView::applyStretch() {
    UView* content = getFirstSubView();
    if (!content) return;
    // Starts from the current frame so that edges no style flag moves, and an axis without a
    // value, keep their place.
    FRect frame = content->getFrameRect().rect;
    const uint32 style = getStyle();
    if (xValue) {
        float t = xValue->plugGetNormalized();
        if (style & kInvertX) t = 1.0f - t;
        stretchAxis(frame.left, frame.right, getClientWidth(), t, minimumFraction(xMinFraction, xValue),
                    (style & kStretchLeft) != 0, (style & kStretchRight) != 0);
    }
    if (yValue) {
        float t = yValue->plugGetNormalized();
        if (style & kInvertY) t = 1.0f - t;
        stretchAxis(frame.top, frame.bottom, getClientHeight(), t, minimumFraction(yMinFraction, yValue),
                    (style & kStretchTop) != 0, (style & kStretchBottom) != 0);
    }
    content->setSize(URect(frame), true);
}

UView* UStretchView::createFromSkin(UIViewElement& element, IController* controller) {
    const char8* xName = "";
    const char8* yName = "";
    int32 style = 0;
    float xMin = 0;
    float yMin = 0;
    if (element.isKindOf(UIElement::kControl)) {
        const auto& control = static_cast<const UIControlElement&>(element);
        xName = control.getXmlAttribute(kXValueAttribute);
        yName = control.getXmlAttribute(kYValueAttribute);
        control.getStyleFlags(kStretchViewStyles, style);
        // A percentage of 0, written or resulting from unreadable text, leaves the smallest size
        // to the value's range in minimumFraction.
        xMin = percentFraction(control.getXmlAttribute(kXMinPercentAttribute));
        yMin = percentFraction(control.getXmlAttribute(kYMinPercentAttribute));
    }
    UValue* x = controller && *xName ? controller->findValue(xName) : nullptr;
    UValue* y = controller && *yName ? controller->findValue(yName) : nullptr;
    return new UStretchView(URect(element.getSizeRect()), x, y, uint32(style), xMin, yMin);
}
