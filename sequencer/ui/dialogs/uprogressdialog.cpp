#include "sequencer/ui/dialogs/uprogressdialog.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UProgressDialog, UModalDialog, 0)

namespace {

// A dialog of this size is centred when it is run.
const FRect kProgressFrame(0, 0, 400, 120);

} // namespace

UProgressDialog::UProgressDialog() : UModalDialog(URect(kProgressFrame), 0, nullptr) {}

UProgressDialog::UProgressDialog(const char16* title, bool* cancel, int32 dialogFlags)
    : UModalDialog(URect(kProgressFrame), 0, title), cancelFlag(cancel), flags(dialogFlags) {}

void UProgressDialog::setText(const char16* value) {
    const String next(value ? value : u"");
    if (text == next) return;
    text = next;
    invalidate();
}

void UProgressDialog::setMinimum(int32 value) {
    if (minimum == value) return;
    minimum = value;
    invalidate();
}

void UProgressDialog::setMaximum(int32 value) {
    if (maximum == value) return;
    maximum = value;
    invalidate();
}

void UProgressDialog::setProgress(int32 value) {
    if (progress == value) return;
    progress = value;
    invalidate();
}

bool UProgressDialog::cancel() {
    if (!hasCancelButton()) return false;
    if (cancelFlag) *cancelFlag = true;
    return true;
}
