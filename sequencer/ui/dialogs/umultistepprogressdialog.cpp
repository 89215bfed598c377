/*
 * Adds a second level of progress to the plain dialog: a step line and a step count beside the
 * progress of the step under way. The setters and getters look their value up by tag in the
 * progress controller on every call, so a layout without that value turns the setters into no-ops
 * and makes the numeric getters answer 0. Setting the step also recomputes the time remaining,
 * which joins the step count with the base dialog's own progress.
 */
#include "sequencer/ui/dialogs/umultistepprogressdialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"

CMOBJECT_REGISTER(UMultiStepProgressDialog, UProgressDialog, 0)

namespace {

const FRect kStepsFrame(0, 0, 400, 210);

} // namespace

UMultiStepProgressDialog::UMultiStepProgressDialog() : UMultiStepProgressDialog(nullptr, nullptr, 0) {}

UMultiStepProgressDialog::UMultiStepProgressDialog(const char16* title, std::atomic<bool>* cancelFlag,
                                                   int32 flags)
    : UProgressDialog(title, cancelFlag, flags, URect(kStepsFrame), NoLayout{}) {
    // The base gets NoLayout and the build happens here, because a virtual call such as setStepBar
    // made from the base constructor would not reach this class.
    build(kMultiStepTemplateName, true);
}

// A copy takes over the flags and the name only: it builds its own layout and starts without title
// and cancel flag.
UMultiStepProgressDialog::UMultiStepProgressDialog(const UMultiStepProgressDialog& other)
    : UMultiStepProgressDialog(nullptr, nullptr, other.getFlags()) {
    setName(other.getName().text16());
}

void UMultiStepProgressDialog::setStepBar(UControl* bar) {
    stepBar = bar;
    if (stepBar) stepBar->setStyle(static_cast<uint32>(getFlags()));
}

void UMultiStepProgressDialog::setStepText(const char16* text) {
    UValue* value = getProgressController()->findValueByTag(UProgressDialogController::kStepTag);
    // The cast below is valid only for a string value, so a value of another type under this tag
    // is left alone.
    if (value && value->isTypeOf("UStringValue"))
        static_cast<UStringValue*>(value)->setString(text ? text : u"");
    if (UController* controller = UController::instance()) controller->checkEvents();
}

void UMultiStepProgressDialog::setStepMin(int32 value) {
    if (UValue* steps = getProgressController()->findValueByTag(UProgressDialogController::kStepProgressTag))
        steps->setMin(value);
}

void UMultiStepProgressDialog::setStepMax(int32 value) {
    if (UValue* steps = getProgressController()->findValueByTag(UProgressDialogController::kStepProgressTag))
        steps->setMax(value);
}

void UMultiStepProgressDialog::setStep(int32 value) {
    if (UValue* steps = getProgressController()->findValueByTag(UProgressDialogController::kStepProgressTag))
        steps->setValue(value);
    updateTimeRemaining();
}

int32 UMultiStepProgressDialog::getStep() const {
    UValue* steps = getProgressController()->findValueByTag(UProgressDialogController::kStepProgressTag);
    return steps ? steps->getValue() : 0;
}

int32 UMultiStepProgressDialog::getStepMaximum() const {
    UValue* steps = getProgressController()->findValueByTag(UProgressDialogController::kStepProgressTag);
    return steps ? steps->getMax() : 0;
}

String UMultiStepProgressDialog::getStepText() const {
    String text;
    getProgressController()->getValueText(UProgressDialogController::kStepTag, text);
    return text;
}

void UMultiStepProgressDialog::updateTimeRemaining() {
    UValue* steps = getProgressController()->findValueByTag(UProgressDialogController::kStepProgressTag);
    UValue* progress = getProgressValue();
    if (!steps || !progress) return;
    float n = static_cast<float>(steps->getMax());
    // A maximum of 0 would divide by zero; it counts as one step.
    if (n == 0.0f) n = 1.0f;
    // With 4 steps, 1 done and the main bar half way, this is (1 + 0.5) / 4 = 0.375. The count is
    // taken from 0, whatever minimum was set.
    const float fraction = (static_cast<float>(steps->getValue()) + progress->plugGetNormalized()) / n;
    String text;
    // The time line is written only when formatTimeLeft returns true; otherwise it keeps its text.
    if (formatTimeLeft(fraction, startTick, lastShownSeconds, text)) {
        UValue* time = getProgressController()->findValueByTag(UProgressDialogController::kTimeTag);
        if (time && time->isTypeOf("UStringValue"))
            static_cast<UStringValue*>(time)->setString(text.text16());
    }
}
