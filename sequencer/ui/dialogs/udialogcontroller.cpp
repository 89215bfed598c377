/*
 * Runs a skin template as a modal dialog with this controller behind it. `runDialog` first offers
 * the run to the test hook; failing that, it builds the view, wraps it in a `UModalDialog`, adds
 * buttons, picks the default one and blocks until the dialog ends. Meanwhile `closeDialog` may
 * record an answer, which then overrides the button result. Title, layout name, dialog pointer and
 * close flags are fields of the controller, so it can serve one run at a time.
 */
#include "sequencer/ui/dialogs/udialogcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/ucontrol.h"

CMOBJECT_REGISTER(UDialogController, FController, 0)

UDialogController::UDialogController(const char8* templateName, UScheme* scheme)
    : templateName(templateName ? templateName : ""), scheme(scheme) {}

// A copy is a controller of the same template that is not running.
UDialogController::UDialogController(const UDialogController& other)
    : FController(other), templateName(other.templateName), scheme(other.scheme) {}

UDialogController::~UDialogController() = default;

UValue* UDialogController::getValue(const char8*) {
    return nullptr;
}

// The controller's own values come first, so they hide values of the same name in the base.
UValue* UDialogController::findValue(const char8* name) {
    if (UValue* value = getValue(name)) return value;
    return FController::findValue(name);
}

namespace {

// The fallback serves both a null scheme and a metric name that has no index.
int32 dialogMetric(const UScheme* scheme, const char8* name, int32 fallback) {
    const int32 index = UScheme::getMetricIndex(name);
    return scheme && index >= 0 ? scheme->getMetric(index) : fallback;
}

// Moves the button to the head of its row, so that it comes first.
void moveFirstInRow(UControl* button) {
    UView* row = button->getParent();
    if (!row || !row->isTypeOf("URowColumn") || row->getFirstSubView() == button) return;
    // The extra reference keeps the button alive while it belongs to no row.
    button->addRef();
    if (row->removeSubView(button) && !row->insertSubView(0, button))
        row->addSubView(button);
    else
        button->release();
}

} // namespace

bool UDialogController::runDialog(uint32 style, const char16* newTitle, const char8* newLayoutName) {
    if (running || templateName.isEmpty()) return false;
    layoutName.assign(newLayoutName && *newLayoutName ? newLayoutName : templateName.text8());
    windowFlags = style;
    running = true;
    // Reset at the start and not at the end, so that the getters still tell how the last run
    // closed.
    closeRequested = false;
    closeAnswer = false;
    addRef();
    UStandardDialog::noteRun(templateName.text8());
    bool confirmed = false;

    UIViewElement* found = findTemplate();
    const UITemplateElement* element = found ? found->getTemplate() : nullptr;
    // The first non-empty title wins: the caller's, then the template's, then the template name.
    // An empty string from the caller therefore counts as none.
    title.assign(newTitle ? newTitle : u"");
    if (title.isEmpty() && element) title.assign(element->getTitle());
    if (title.isEmpty()) title.assign(templateName.text16());

    // A hook that answers sets `confirmed` itself and no window is built. When it does not answer
    // and windows are switched off, `confirmed` stays false.
    if (!UStandardDialog::answerByHook(templateName.text8(), this, title.text16(), confirmed) &&
        UModalDialog::showsWindows()) {
        UScheme* dialogScheme = UScheme::getDialogScheme();
        UView* view = nullptr;
        {
            // The dialog's views draw with the dialog scheme unless the controller names its own.
            SchemeOverrideScope building(dialogScheme);
            view = UStandardDialog::createTemplateView(templateName.text8(), this);
        }
        if (view && view->isTypeOf("UBaseView")) static_cast<UBaseView*>(view)->setSchemeReference(scheme);

        dialog = new UModalDialog(URect(), style, title.text16());
        dialog->setPersistenceName(layoutName.text8());
        dialog->setController(static_cast<FObject*>(this));
        // Outside drivers find the buttons as "standard.ok" and "standard.cancel".
        dialog->setButtonRowName(UStandardDialog::kButtonRowName);
        const int32 margin = dialogMetric(dialogScheme ? dialogScheme : dialog->getScheme(), "margin", 8);
        // Stays true when there is no view, so that an empty dialog is confirmed only by the OK
        // tag.
        bool hasCancel = true;
        // On success the dialog takes over the view; on failure it is released in the else branch
        // below.
        if (view && dialog->addSubView(view)) {
            dialog->sizeToContent(margin, margin);
            view->setAttach(UView::kAttachAll);
            if (style & UWindow::kSizable) {
                URect limits;
                dialog->getSizeLimits(limits);
                const FRect& size = view->getFrameRect().rect;
                // The view's size as built goes into left and top, the lower limits; the other two
                // stay as the dialog reported them.
                limits.rect.left = size.getWidth();
                limits.rect.top = size.getHeight();
                dialog->setSizeLimits(limits);
            }
            // A view the controller made itself (no template) has OK and Cancel.
            const uint32 buttons = element
                                       ? element->getButtons()
                                       : (UITemplateElement::kOkButton | UITemplateElement::kCancelButton);
            const String help(element ? element->getHelp() : String());
            const bool ok = (buttons & UITemplateElement::kOkButton) != 0;
            hasCancel = (buttons & UITemplateElement::kCancelButton) != 0;
            const bool cancelIsDefault = (buttons & UITemplateElement::kCancelIsDefault) != 0;
            const int32 count = int32(ok) + int32(hasCancel) + int32(!help.isEmpty());
            // Points into the local `help` string, which must therefore live until the buttons
            // have been made.
            const char8* helpId = help.isEmpty() ? nullptr : help.text8();
            bool added = false;
            if (count > 0 && UStandardDialog::addsStandardButtons(this)) {
                const int32 buttonWidth =
                    dialogMetric(dialog->getScheme(), "buttonwidth", UModalDialog::kButtonWidth);
                const int32 buttonHeight =
                    dialogMetric(dialog->getScheme(), "buttonheight", UModalDialog::kButtonHeight);
                URect frame = dialog->getFrameRect();
                // One margin before each button and one after the last: three buttons 80 wide with
                // a margin of 8 need 4 * 8 + 3 * 80 = 272. The frame is only ever widened to this,
                // never narrowed.
                const int32 width = (count + 1) * margin + count * buttonWidth;
                if (frame.rect.getWidth() < width) frame.rect.right = frame.rect.left + width;
                // The content was sized without buttons, so room for their row and a margin above
                // and below it is added before they are made.
                frame.rect.bottom += buttonHeight + 2 * margin;
                dialog->setSize(frame, false);
                if (ok || hasCancel) {
                    // A template with Cancel and no OK gets Cancel alone, its default button.
                    added = dialog->addStandardButtons(
                        ok ? UModalDialog::kOkTag : 0,
                        hasCancel ? UModalDialog::kCancelTag : UModalDialog::kNoCancelTag, helpId);
                } else {
                    dialog->addHelpButton(helpId);
                }
            }
            // Searched in the whole dialog, so a Cancel button that the template itself contains
            // is found as well.
            UControl* cancel = UModalDialog::findControlByTag(dialog, UModalDialog::kCancelTag);
            if (cancel && (cancelIsDefault || (added && !ok))) {
                dialog->setDefaultButton(cancel);
                moveFirstInRow(cancel);
            }
            const int32 tag = getDefaultButtonTag();
            // Skipped when Cancel is the default, when the controller gives a negative tag, or
            // when the row just added already has the OK asked for. The search covers the
            // template's view only, not the added row.
            if (!cancelIsDefault && tag >= 0 && !(added && ok && tag == UModalDialog::kOkTag))
                if (UControl* chosen = UModalDialog::findControlByTag(view, tag))
                    dialog->setDefaultButton(chosen);
        } else if (view) {
            view->release();
        }
        // Registered under this controller, which is also what `closeDialog` passes to end the
        // run.
        const int32 result = UStandardDialog::runRegistered(dialog, this);
        // Without a Cancel button there is no way to decline, so any result confirms.
        confirmed = !hasCancel || result == UModalDialog::kOkTag;
        dialog->release();
        dialog = nullptr;
    }
    running = false;
    release();
    // A reaction that closed the dialog decides the answer.
    return closeRequested ? closeAnswer : confirmed;
}

void UDialogController::closeDialog(bool confirmed) {
    if (!running) return;
    // The answer is stored before the dialog is ended, since `runDialog` reads it once the modal
    // run returns. A later call in the same run replaces it.
    closeRequested = true;
    closeAnswer = confirmed;
    // A dialog shown as a window ends now; one answered by the test hook ends with the hook.
    UStandardDialog::endDialog(this, confirmed);
}

void UDialogController::close(int32 result) {
    closeDialog(result == UModalDialog::kOkTag);
}

// Takes only the current wizard, whereas `findTemplate` falls back to `instance()` when none is
// current.
UView* UDialogController::createView() {
    UIWizard* wizard = UIWizard::current();
    if (!wizard || templateName.isEmpty()) return nullptr;
    return wizard->createView(templateName.text8(), nullptr, getController());
}

UIViewElement* UDialogController::findTemplate() {
    UIWizard* wizard = UIWizard::current();
    if (!wizard) wizard = UIWizard::instance();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    if (!description || templateName.isEmpty()) return nullptr;
    return description->findTemplate(templateName.text8());
}

UControl* UDialogController::findControlByTag(UView* view, int32 tag) {
    return UModalDialog::findControlByTag(view, tag);
}
