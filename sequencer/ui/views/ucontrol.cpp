#include "sequencer/ui/views/ucontrol.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/iplatformeventhandler.h"

#include <algorithm>

CMOBJECT_REGISTER(UControl, UView, 0)

namespace {

// The range a control without a value of its own gets.
constexpr int32 kDefaultMax = 100;
// Value kinds (the low four bits of the value's flags) the wheel treats apart.
constexpr int32 kKindNoWheel = 1;
constexpr int32 kKindReversed = 4;
// Continuous values move by a fraction of their range instead of a step.
constexpr int32 kContinuousRange = 150;
constexpr double kWheelFraction = 0.01;
constexpr double kFineWheelFraction = 0.002;

} // namespace

UControl::UControl() : UControl(URect(), nullptr, nullptr, 0) {}

UControl::UControl(const URect& frame, const char16* name, UValue* value, uint32 style)
    : UView(frame, name), style(style) {
    if (value) value->addRef();
    bind(value);
}

UControl::UControl(const UControl& other) : UView(other), style(other.style) {
    other.value->addRef();
    bind(other.value);
}

UControl::~UControl() {
    value->removeDependent(this);
    value->release();
}

void UControl::bind(UValue* newValue) {
    value = newValue ? newValue : new UIntValue(0, kDefaultMax);
    value->addDependent(this);
    UView::setEnabled(value->plugIsEnabled());
}

void UControl::setValue(UValue* newValue) {
    value->removeDependent(this);
    value->release();
    if (newValue) newValue->addRef();
    bind(newValue);
    if (isWindowOpen()) value->notifyChanged(UValue::kChanged);
}

void UControl::notify(CmObject* sender, int32 message) {
    if (sender != value) return;
    if (message == UValue::kChanged) {
        const bool enabled = value->plugIsEnabled();
        UView::setEnabled(enabled);
        if (!enabled)
            if (UWindow* window = getWindow())
                if (window->isFocusView(this)) window->setFocusView(nullptr);
        invalidate();
    } else if (message == UValue::kDestroyed) {
        value->removeDependent(this);
        // A value already on its way out holds no reference of ours any more.
        if (value->getRefCount() > 1) value->release();
        value = nullptr;
        bind(nullptr);
    }
}

int32 UControl::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UDesktop::kWheelMessage)) return UView::handleMessage(message);
    const int32 kind = value->getKind();
    if (message->getInt(UDesktop::kWheelAxisKey) == 2 || !value->plugIsEnabled() || kind == kKindNoWheel)
        return 0;
    value->beginEdit();
    double distance = message->getFloat(UDesktop::kWheelDistanceKey);
    if (message->getInt(UDesktop::kWheelInvertedKey) != 0 || kind == kKindReversed) distance = -distance;
    if (!value->hasFlag(UValue::kStepwise) && value->getMax() - value->getMin() >= kContinuousRange) {
        const UController* ui = UController::instance();
        const bool fine = ui && (ui->getModifiers() & UController::kShift) != 0;
        double normalized =
            value->plugGetNormalized() + distance * (fine ? kFineWheelFraction : kWheelFraction);
        if (!value->hasFlag(UValue::kWrap)) normalized = std::clamp(normalized, 0.0, 1.0);
        value->setNormalized(static_cast<float>(normalized));
        value->valueEdited();
    } else if (distance < 0) {
        value->decrement();
    } else if (distance > 0) {
        value->increment();
    }
    value->endEdit(true);
    return 1;
}

void UControl::setIntValue(int32 number) {
    value->setValue(number);
}

int32 UControl::getIntValue() const {
    return value->getValue();
}

int32 UControl::getMin() const {
    return value->getMin();
}

void UControl::setMin(int32 number) {
    value->setMin(number);
}

int32 UControl::getMax() const {
    return value->getMax();
}

void UControl::setMax(int32 number) {
    value->setMax(number);
}

int32 UControl::constrainValue(int32 number) const {
    return value->limitValue(number);
}

bool UControl::getMouseLocation(UPoint& where) {
    // A tracking loop runs inside the press: the window's own position stays where its last
    // event left it, so the pointer is read from the platform now, as the button state is.
    UPoint screen;
    if (getWindow())
        if (IPlatformEventHandler* platform = platformEventHandler())
            if (platform->getMousePosition(screen)) {
                where = screenToClient(screen);
                return true;
            }
    return getMousePosition(where);
}

bool UControl::isMouseStillDown() const {
    return getMouseButtons() != 0;
}
