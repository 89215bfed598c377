#include "sequencer/ui/dialogs/ustandarddialog.h"

#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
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

bool runWindow(const char8* templateName, FController* controller, uint32 windowFlags, const char16* title) {
    if (!UModalDialog::showsWindows()) return false;
    UModalDialog* dialog = UStandardDialog::buildDialog(templateName, controller, windowFlags, title);
    if (!dialog) return false;
    dialog->center();
    runningDialogs().push_back({controller, dialog});
    const int32 result = dialog->run();
    const bool confirmed = dialog->hasEnded() && result == UModalDialog::kOkTag;
    for (auto it = runningDialogs().begin(); it != runningDialogs().end(); ++it)
        if (it->dialog == dialog) {
            runningDialogs().erase(it);
            break;
        }
    dialog->release();
    return confirmed;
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
    // The template's view fills the dialog above the button row.
    URect place(FRect(0, 0, width, height));
    content->setSize(place, false);
    if (!dialog->addSubView(content)) content->release();
    if (addsStandardButtons(controller)) {
        dialog->setButtonRowName("standard");
        dialog->addStandardButtons(UModalDialog::kOkTag, UModalDialog::kCancelTag);
    }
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
