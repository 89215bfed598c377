/*
 * Keeps a platform scroll bar in step with a control and its bound value. Attaching creates the
 * platform bar; from then on changes of value, frame and enabled state are passed on to it, and it
 * gets drawing and presses first. Removal or destruction releases it. While there is none, the
 * platform pointer is null and the same methods fall back to plain control behaviour. Wheel
 * messages bypass the platform bar and step the value through the control.
 */
#include "sequencer/ui/controls/uscrollbar.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/uscrollvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>

CMOBJECT_REGISTER(UScrollBar, UControl, 0)

namespace {

// Null stands for a missing value as well as one of another type, so the getters below need a
// single test before using their fallbacks. The type check has to come before the unchecked cast.
const UScrollValue* scrollValueOf(UValue* value) {
    return value && value->isTypeOf("UScrollValue") ? static_cast<const UScrollValue*>(value) : nullptr;
}

} // namespace

UScrollBar::UScrollBar(const URect& frame, int32 orientation, UValue* value)
    : UControl(frame, nullptr, value ? value : new UScrollValue,
               orientation == kVertical ? kVertical : kHorizontal),
      vertical(orientation == kVertical) {
    // A bar given no value holds the only reference on the scroll value it made.
    if (!value) getValue()->release();
    // A thickness the owner left unset (negative across the bar) is the scheme's
    // "scrollbarwidth"; one it gave, 0 included, stays, as scroll views size their bars
    // themselves.
    const FRect& f = getFrameRect().rect;
    // A horizontal frame of (0, 0, 0, -1) has height -1 and goes on to the scheme; height 0
    // returns here.
    if ((vertical ? f.getWidth() : f.getHeight()) >= 0) return;
    const UScheme* scheme = getScheme();
    if (!scheme) return;
    FRect sized(f);
    // A negative metric becomes 0, so the result no longer counts as unset. With metric 16, a
    // vertical bar whose left is 10 gets right 26.
    const int32 thickness = std::max(0, scheme->getMetric(UScheme::kScrollBarWidth));
    if (vertical)
        sized.right = sized.left + thickness;
    else
        sized.bottom = sized.top + thickness;
    setSize(URect(sized), false);
}

// The platform pointer is not copied and starts null; sharing it would make both bars release the
// same object.
UScrollBar::UScrollBar(const UScrollBar& other) : UControl(other), vertical(other.vertical) {}

UScrollBar::~UScrollBar() {
    dropPlatformBar();
}

int32 UScrollBar::getPageSize() const {
    const UScrollValue* value = scrollValueOf(getValue());
    return value ? value->getVisibleSize() : 1;
}

int32 UScrollBar::getLineStep() const {
    const UScrollValue* value = scrollValueOf(getValue());
    return value ? value->getLineStep() : 1;
}

int32 UScrollBar::getPageStep() const {
    const UScrollValue* value = scrollValueOf(getValue());
    return value ? value->getPageStep() : 5;
}

MsScrollBar* UScrollBar::getPlatformBar() const {
    return platform ? static_cast<MsScrollBar*>(MsControl::cast(platform)) : nullptr;
}

void UScrollBar::setValue(UValue* newValue) {
    UControl::setValue(newValue);
    // Reads the value back after the base class has taken it, rather than passing on the argument.
    if (platform) platform->setValue(getValue());
}

void UScrollBar::notify(CmObject* sender, int32 message) {
    UControl::notify(sender, message);
    if (platform && sender == getValue() && message == UValue::kChanged) platform->setValue(getValue());
}

int32 UScrollBar::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UDesktop::kWheelMessage)) return UControl::handleMessage(message);
    // A wheel across the bar is not for it.
    const int32 axis = message->getInt(UDesktop::kWheelAxisKey);
    // Reports the message as handled although nothing scrolls. An axis other than 1 or 2 scrolls
    // either bar.
    if ((vertical && axis == 2) || (!vertical && axis == 1)) return 1;
    scrollByWheel(*this, vertical, message->getFloat(UDesktop::kWheelDistanceKey), kWheelFraction);
    return 1;
}

void UScrollBar::scrollByWheel(UControl& bar, bool vertical, double distance, double fraction) {
    UValue* value = bar.getValue();
    const int32 kind = value->getKind();
    if (!value->plugIsEnabled() || kind == kWheelIgnoredKind) return;
    // The two negations cancel out: distance 3 on a vertical bar with a reversed value becomes -3,
    // then 3 again.
    if (kind == kWheelReversedKind) distance = -distance;
    if (vertical) distance = -distance;
    bar.stepByWheel(distance, fraction);
}

bool UScrollBar::drawSubViews(const URect& update) {
    // Drawn before the subviews, which therefore paint over it.
    if (MsScrollBar* bar = getPlatformBar()) {
        UDrawPort port(this);
        bar->draw(port);
    }
    return UControl::drawSubViews(update);
}

bool UScrollBar::onMouseDown(const UPoint& where) {
    if (MsScrollBar* bar = getPlatformBar()) return bar->mouseDown(where);
    return UControl::onMouseDown(where);
}

URect UScrollBar::windowRect() const {
    UPoint topLeft(0, 0);
    clientToWindow(topLeft);
    // Only the origin is converted; the size is added as it is. An origin landing at (40, 10) with
    // a 16 by 200 client gives (40, 10, 56, 210).
    return URect(FRect(topLeft.x, topLeft.y, topLeft.x + getClientWidth(), topLeft.y + getClientHeight()));
}

bool UScrollBar::resized(const URect& oldClient) {
    const bool result = UControl::resized(oldClient);
    if (platform) platform->setFrame(windowRect());
    return result;
}

bool UScrollBar::moved() {
    const bool result = UControl::moved();
    if (platform) platform->setFrame(windowRect());
    return result;
}

void UScrollBar::attached(UView* parent) {
    UControl::attached(parent);
    // A repeated call keeps the existing platform bar instead of leaking it.
    if (platform) return;
    platform = MsControl::create(this, windowRect());
    if (!platform) return;
    // Earlier changes had no platform bar to reach, so the current value and a disabled state are
    // handed over now.
    platform->setValue(getValue());
    if (!isEnabled()) platform->setEnabled(false);
}

void UScrollBar::removed(UView* parent) {
    dropPlatformBar();
    UControl::removed(parent);
}

void UScrollBar::setEnabled(bool enabled) {
    UControl::setEnabled(enabled);
    if (platform) platform->setEnabled(enabled);
}

void UScrollBar::dropPlatformBar() {
    if (!platform) return;
    IPlatformControl* gone = platform;
    // Cleared before the release, so code reached from it finds no platform bar, and the
    // destructor running after removed does not release twice.
    platform = nullptr;
    gone->release();
}
