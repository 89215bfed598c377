#include "sequencer/ui/dialogs/udialogcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/views/ucontrol.h"

CMOBJECT_REGISTER(UDialogController, FController, 0)

UDialogController::UDialogController(const char8* templateName, UScheme* scheme)
    : templateName(templateName ? templateName : ""), scheme(scheme) {}

// A copy is a controller of the same template that is not running.
UDialogController::UDialogController(const UDialogController& other)
    : FController(other), templateName(other.templateName), scheme(other.scheme) {}

UDialogController::~UDialogController() = default;

bool UDialogController::runDialog(uint32 flags, const char16* newTitle, const char16* newDataText) {
    if (running) return false;
    title.assign(newTitle ? newTitle : u"");
    dataText.assign(newDataText ? newDataText : u"");
    windowFlags = flags;
    running = true;
    closeRequested = false;
    closeAnswer = false;
    bool confirmed = UStandardDialog::runDialog(templateName.text8(), this, flags, title.text16());
    running = false;
    // A reaction that closed the dialog decides the answer.
    return closeRequested ? closeAnswer : confirmed;
}

void UDialogController::closeDialog(bool confirmed) {
    if (!running) return;
    closeRequested = true;
    closeAnswer = confirmed;
    // A dialog shown as a window ends now; one answered by the test hook ends with the hook.
    UStandardDialog::endDialog(this, confirmed);
}

void UDialogController::close(int32 result) {
    closeDialog(result == UModalDialog::kOkTag);
}

UView* UDialogController::createView() {
    UIWizard* wizard = UIWizard::current();
    if (!wizard || templateName.isEmpty()) return nullptr;
    return wizard->createView(templateName.text8(), nullptr, getController());
}

UIViewElement* UDialogController::findTemplate() {
    UIWizard* wizard = UIWizard::current();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    if (!description || templateName.isEmpty()) return nullptr;
    return description->findTemplate(templateName.text8());
}

UControl* UDialogController::findControlByTag(UView* view, int32 tag) {
    if (!view) return nullptr;
    for (UView* sub = view->getFirstSubView(); sub; sub = view->getNextSubView(sub)) {
        if (sub->isTypeOf("UControl") && static_cast<UControl*>(sub)->getTag() == tag)
            return static_cast<UControl*>(sub);
        if (UControl* found = findControlByTag(sub, tag)) return found;
    }
    return nullptr;
}
