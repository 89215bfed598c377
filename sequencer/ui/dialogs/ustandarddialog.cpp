#include "sequencer/ui/dialogs/ustandarddialog.h"

#include "sequencer/ui/values/fcontroller.h"

#include <string>
#include <utility>

namespace {

UStandardDialog::Hook& hook() {
    static UStandardDialog::Hook current;
    return current;
}

std::string& lastTemplate() {
    static std::string name;
    return name;
}

int32 runCount = 0;

} // namespace

bool UStandardDialog::runDialog(const char8* templateName, FController* controller, uint32,
                                const char16* title, FSkinManager*) {
    if (!controller || !templateName || !*templateName) return false;
    ++runCount;
    lastTemplate().assign(templateName);
    if (!hook()) return false;
    controller->addRef();
    // A copy keeps the hook alive even when the hook replaces itself while it runs.
    Hook current = hook();
    bool confirmed = current(templateName, controller, title ? title : u"");
    controller->release();
    return confirmed;
}

void UStandardDialog::setHook(Hook newHook) {
    hook() = std::move(newHook);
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
