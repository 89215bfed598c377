#include "sequencer/ui/dialogs/ustandarddialog.h"

#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/uview.h"

#include <string>
#include <utility>
#include <vector>

namespace {

UStandardDialog::Hook& standardDialogHook() {
    static UStandardDialog::Hook current;
    return current;
}

std::string& lastTemplate() {
    static std::string name;
    return name;
}

int32 runCount = 0;

struct RunningDialog {
    FController* controller;
    UModalDialog* dialog;
};

// The dialogs running now, innermost last.
std::vector<RunningDialog>& runningDialogs() {
    static std::vector<RunningDialog> list;
    return list;
}

// What the skin's template says about the dialog's buttons; a view made by the controller
// (no template) has OK and Cancel.
struct TemplateButtons {
    bool ok = true;
    bool cancel = true;
    bool cancelIsDefault = false;
    String help;
    const UITemplateElement* element = nullptr;
};

TemplateButtons templateButtonsOf(const char8* templateName) {
    TemplateButtons buttons;
    UIWizard* wizard = UIWizard::instance();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    UIViewElement* found = description ? description->findTemplate(templateName) : nullptr;
    const UITemplateElement* element = found ? found->getTemplate() : nullptr;
    if (!element) return buttons;
    const uint32 bits = element->getButtons();
    buttons.ok = (bits & UITemplateElement::kOkButton) != 0;
    buttons.cancel = (bits & UITemplateElement::kCancelButton) != 0;
    buttons.cancelIsDefault = (bits & UITemplateElement::kCancelIsDefault) != 0;
    buttons.help = element->getHelp();
    buttons.element = element;
    // A template that names no button at all still gets its OK button.
    if (!buttons.ok && !buttons.cancel) buttons.ok = true;
    return buttons;
}

bool runWindow(const char8* templateName, FController* controller, uint32 windowFlags, const char16* title) {
    if (!UModalDialog::showsWindows()) return false;
    UModalDialog* dialog = UStandardDialog::buildDialog(templateName, controller, windowFlags, title);
    if (!dialog) return false;
    const bool hasCancel = templateButtonsOf(templateName).cancel;
    dialog->center();
    runningDialogs().push_back({controller, dialog});
    const int32 result = dialog->run();
    // Without a Cancel button the dialog cannot be cancelled: closing it confirms.
    const bool confirmed = !hasCancel || (dialog->hasEnded() && result == UModalDialog::kOkTag);
    for (auto it = runningDialogs().begin(); it != runningDialogs().end(); ++it)
        if (it->dialog == dialog) {
            runningDialogs().erase(it);
            break;
        }
    dialog->release();
    return confirmed;
}

// The default button comes first in its row.
void makeFirstDefault(UModalDialog* dialog, UControl* button) {
    dialog->setDefaultButton(button);
    UView* row = button->getParent();
    if (!row || !row->isTypeOf("URowColumn") || row->getFirstSubView() == button) return;
    button->addRef();
    if (row->removeSubView(button)) {
        button->release();
        if (!row->insertSubView(0, button)) row->addSubView(button);
    } else {
        button->release();
    }
}

} // namespace

bool UStandardDialog::runDialog(const char8* templateName, FController* controller, uint32 windowFlags,
                                const char16* title, FSkinManager*) {
    if (!controller || !templateName || !*templateName) return false;
    ++runCount;
    lastTemplate().assign(templateName);
    controller->addRef();
    bool confirmed = false;
    if (standardDialogHook()) {
        // A copy keeps the hook alive even when the hook replaces itself while it runs.
        Hook current = standardDialogHook();
        confirmed = current(templateName, controller, title ? title : u"");
    } else {
        confirmed = runWindow(templateName, controller, windowFlags, title);
    }
    controller->release();
    return confirmed;
}

UView* UStandardDialog::createTemplateView(const char8* templateName, FController* controller) {
    if (!controller || !templateName || !*templateName) return nullptr;
    if (UView* view = UIWizard::instance()->createViewFromTemplate(templateName, controller->getController()))
        return view;
    return controller->createView(templateName, nullptr);
}

UModalDialog* UStandardDialog::buildDialog(const char8* templateName, FController* controller,
                                           uint32 windowFlags, const char16* title) {
    UView* content = createTemplateView(templateName, controller);
    if (!content) return nullptr;
    const FRect& frame = content->getFrameRect().rect;
    const int32 width = frame.getWidth() > 0 ? frame.getWidth() : 1;
    const int32 height = frame.getHeight() > 0 ? frame.getHeight() : 1;
    auto* dialog = new UModalDialog(URect(FRect(0, 0, width, height)), UWindow::kDialogStyle | windowFlags,
                                    title ? title : u"");
    // The controller hears the window's messages and answers the buttons' questions.
    dialog->setController(static_cast<FObject*>(controller));
    // The template's view fills the dialog above the button row.
    URect place(FRect(0, 0, width, height));
    content->setSize(place, false);
    if (!dialog->addSubView(content)) content->release();
    const TemplateButtons buttons = templateButtonsOf(templateName);
    const char8* helpId = buttons.help.isEmpty() ? nullptr : buttons.help.text8();
    if (addsStandardButtons(controller)) {
        dialog->setButtonRowName(kButtonRowName);
        // A template with Cancel and no OK gets Cancel alone, which is then its default button.
        dialog->addStandardButtons(buttons.ok ? UModalDialog::kOkTag : 0,
                                   buttons.cancel ? UModalDialog::kCancelTag : UModalDialog::kNoCancelTag,
                                   helpId);
        if (buttons.cancelIsDefault || !buttons.ok)
            if (UControl* cancel = UModalDialog::findControlByTag(dialog, UModalDialog::kCancelTag))
                makeFirstDefault(dialog, cancel);
    } else if (helpId) {
        dialog->addHelpButton(helpId);
    }
    if (const UITemplateElement* element = buttons.element)
        if (element->getMinWidth() > 0 || element->getMinHeight() > 0 || element->getMaxWidth() > 0 ||
            element->getMaxHeight() > 0)
            dialog->setSizeLimits(URect(FRect(element->getMinWidth(), element->getMinHeight(),
                                              element->getMaxWidth(), element->getMaxHeight())));
    return dialog;
}

bool UStandardDialog::endDialog(FController* controller, bool confirmed) {
    for (auto it = runningDialogs().rbegin(); it != runningDialogs().rend(); ++it) {
        if (it->controller != controller) continue;
        it->dialog->endDialog(confirmed ? UModalDialog::kOkTag : UModalDialog::kCancelTag);
        return true;
    }
    return false;
}

void UStandardDialog::setHook(Hook newHook) {
    standardDialogHook() = std::move(newHook);
}

bool UStandardDialog::addsStandardButtons(FController* controller) {
    return !controller || !controller->checkCondition("skipAddStandardButtons");
}

const char8* UStandardDialog::getLastTemplateName() {
    return lastTemplate().c_str();
}

int32 UStandardDialog::countRuns() {
    return runCount;
}
