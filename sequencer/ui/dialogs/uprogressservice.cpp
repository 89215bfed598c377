/*
 * Offers a progress dialog through an interface whose reference counting is that of the service
 * object, so holding either keeps both alive. The usual order is start, open, updates, close;
 * start only makes the dialog, and updates are accepted before it is opened. The multiStep flag,
 * set by start, decides whether range, value and text go to the step level or to the dialog
 * itself. The close call and the destructor share closeDialog, which resets the state so that
 * another start is possible.
 */
#include "sequencer/ui/dialogs/uprogressservice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/dialogs/umultistepprogressdialog.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"

namespace {

UValue* valueOf(UProgressDialog* dialog, int32 tag) {
    return dialog->getProgressController()->findValueByTag(tag);
}

} // namespace

UProgressService::~UProgressService() {
    closeDialog();
}

tresult UProgressService::queryInterface(const TUID& iid, void** obj) {
    if (iid == IProgressService::iid) {
        // The reference is counted on the service, since the part forwards addRef and release to
        // its owner.
        servicePart.addRef();
        *obj = &servicePart;
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

void UProgressService::closeDialog() {
    if (!dialog) return;
    UProgressDialog* closing = dialog;
    // The pointer is cleared before the window closes, so an update that arrives during the close
    // finds no dialog and answers kUnexpected.
    dialog = nullptr;
    multiStep = false;
    // An open window holds itself and goes with its close; the service's own reference follows.
    if (opened && closing->isWindowOpen()) closing->closeNow();
    opened = false;
    closing->release();
}

tresult UProgressService::ServicePart::start(int32 type, const char16* title, std::atomic<bool>* cancelFlag) {
    UController* controller = UController::instance();
    // There is one dialog at a time: close has to come before the next start.
    if ((controller && controller->isQuitting()) || owner->dialog) return kResultFailed;
    switch (type) {
    case kPlain:
        owner->dialog = new UProgressDialog(title, cancelFlag, UProgressDialog::kShowTimeLeft);
        break;
    case kBusy:
        owner->dialog = new UProgressDialog(title, cancelFlag, UProgressDialog::kBusy);
        break;
    case kMultiStep:
        owner->dialog = new UMultiStepProgressDialog(title, cancelFlag, 0);
        owner->multiStep = true;
        break;
    default:
        // The dialog pointer is still null here, so a later start with a known type is not
        // blocked.
        return kResultFalse;
    }
    return kResultOk;
}

tresult UProgressService::ServicePart::setMin(int32 value) {
    if (!owner->dialog) return kUnexpected;
    // In multi-step mode this tag selects the bar that counts steps, while setSubMax and advance
    // go to the dialog's own progress. For 3 steps of 100 units each, setMax(3) and setSubMax(100)
    // set the two ranges.
    const int32 tag = owner->multiStep ? UProgressDialogController::kStepProgressTag
                                       : UProgressDialogController::kProgressTag;
    if (UValue* target = valueOf(owner->dialog, tag)) target->setMin(value);
    return kResultOk;
}

tresult UProgressService::ServicePart::setMax(int32 value) {
    if (!owner->dialog) return kUnexpected;
    const int32 tag = owner->multiStep ? UProgressDialogController::kStepProgressTag
                                       : UProgressDialogController::kProgressTag;
    if (UValue* target = valueOf(owner->dialog, tag)) target->setMax(value);
    return kResultOk;
}

tresult UProgressService::ServicePart::setValue(int32 value) {
    if (!owner->dialog) return kUnexpected;
    const int32 tag = owner->multiStep ? UProgressDialogController::kStepProgressTag
                                       : UProgressDialogController::kProgressTag;
    if (UValue* target = valueOf(owner->dialog, tag)) target->setValue(value);
    // Asked for explicitly because the value was set on the UValue directly and not through the
    // dialog's setProgress.
    owner->dialog->updateTimeRemaining();
    return kResultOk;
}

tresult UProgressService::ServicePart::setText(const char16* text) {
    if (!owner->dialog) return kUnexpected;
    if (owner->multiStep)
        static_cast<UMultiStepProgressDialog*>(owner->dialog)->setStepText(text);
    else
        owner->dialog->setText(text);
    return kResultOk;
}

tresult UProgressService::ServicePart::setSubMax(int32 value) {
    if (!owner->dialog) return kUnexpected;
    if (!owner->multiStep) return kResultFalse;
    owner->dialog->setMax(value);
    return kResultOk;
}

tresult UProgressService::ServicePart::advance(int32 delta) {
    if (!owner->dialog) return kUnexpected;
    owner->dialog->setProgress(static_cast<int32>(int64(owner->dialog->getProgress()) + delta));
    return kResultOk;
}

tresult UProgressService::ServicePart::setInfo(const char16* text) {
    if (!owner->dialog) return kUnexpected;
    if (!owner->multiStep) return kResultFalse;
    owner->dialog->setText(text);
    return kResultOk;
}

tresult UProgressService::ServicePart::open() {
    if (!owner->dialog) return kUnexpected;
    // A repeated open does nothing. A failed one also answers kResultOk but leaves opened false,
    // so a later call tries again.
    if (!owner->opened) {
        // The open window holds itself; the service keeps its own reference.
        owner->dialog->addRef();
        if (owner->dialog->open())
            owner->opened = true;
        else
            owner->dialog->release();
    }
    return kResultOk;
}

tresult UProgressService::ServicePart::close() {
    if (!owner->dialog) return kUnexpected;
    owner->closeDialog();
    return kResultOk;
}

namespace {

FUnknown* createProgressService() {
    auto* service = new UProgressService;
    // The caller gets the interface with the one reference the object was made with.
    return service->getService();
}

MetaClass progressServiceById(nullptr, &createProgressService, &IProgressService::iid, nullptr, 0);

} // namespace
