/*
 * Builds and runs modal dialogs around a content view, adding OK, Cancel and Help as the caller or
 * the skin's template asks. runDialog makes the view from a template name and runWithView takes a
 * finished one; both first offer the question to an installed hook, and otherwise show the window
 * through runRegistered. While a dialog runs it is listed with its controller, so that code
 * knowing only the controller can end it. The outcome is kept in the cancelled flag, which the
 * button, message and end paths update and the run functions read through isConfirmed.
 */
#include "sequencer/ui/dialogs/ustandarddialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/core/windowmessages.h"

#include <climits>
#include <string>
#include <utility>
#include <vector>

CMOBJECT_REGISTER(UStandardDialog, UModalDialog, 0)

namespace {

// The function-local static is constructed on first use, so the hook can be set during static
// initialisation too. An empty hook means dialogs are shown normally.
UStandardDialog::Hook& standardDialogHook() {
    static UStandardDialog::Hook current;
    return current;
}

std::string& lastTemplate() {
    static std::string name;
    return name;
}

int32 runCount = 0;

// The standard colour of a template background text that is no colour.
constexpr int32 kTemplateBackgroundFallback = 7;

// Neither pointer holds a reference: an entry exists only while runRegistered is on the stack, and
// its callers keep both objects alive that long. The controller may be null.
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
    // Null when no template was found; buildDialog then keeps the caller's style and title and
    // sets no template limits or background.
    const UITemplateElement* element = nullptr;
};

UIWizard* wizardOr(UIWizard* wizard) {
    return wizard ? wizard : UIWizard::instance();
}

// Each link from wizard to template element may be missing; the first missing one ends the lookup
// and the defaults above stand.
TemplateButtons templateButtonsOf(const char8* templateName, UIWizard* wizard) {
    TemplateButtons buttons;
    UIWizard* used = wizardOr(wizard);
    UIDescription* description = used ? used->getDescription() : nullptr;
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

// The fallback covers both a missing scheme and a metric name the scheme does not know, which
// gives a negative index.
int32 schemeMetricOf(const UScheme* scheme, const char8* name, int32 fallback) {
    const int32 index = UScheme::getMetricIndex(name);
    return scheme && index >= 0 ? scheme->getMetric(index) : fallback;
}

} // namespace

UStandardDialog::UStandardDialog() = default;

// Takes over the caller's reference to content: it passes to the dialog with addSubView, or is
// released here when adding fails. Without content the dialog starts from an empty rectangle and,
// unless a title is given, an empty title.
UStandardDialog::UStandardDialog(UView* content, uint32 style, bool hasCancelButton, const char16* title,
                                 const char8* helpId, FController* controller, bool hasOk)
    : UModalDialog(content ? content->getFrameRect() : URect(), style | kDialogStyle | kFocusNavigation,
                   title && *title ? title : (content ? content->getName().text16() : u"")),
      withCancel(hasCancelButton) {
    // The controller hears the window's messages and answers the buttons' questions.
    if (controller) setController(static_cast<FObject*>(controller));
    const int32 inset = schemeMetricOf(getScheme(), "dlg.inset", 8);
    if (content) {
        // The content keeps its size and moves in by the inset. With an inset of 8, a 300 by 200
        // view gets the rectangle 8, 8, 308, 208.
        const FRect& frame = content->getFrameRect().rect;
        content->setSize(URect(FRect(inset, inset, inset + frame.getWidth(), inset + frame.getHeight())),
                         false);
        if (addSubView(content)) {
            sizeToContent(inset, 0);
            content->setAttach(kAttachAll);
            // The window remembers its place under the content's class unless told another name.
            setPersistenceName(content->getClassName());
        } else {
            content->release();
        }
    }
    const char8* help = helpId && *helpId ? helpId : nullptr;
    // The buttons are added before the size limits are taken below, so the smallest size has room
    // for them. A controller that declines the standard buttons gets the inset on both axes
    // instead, and the help button on its own.
    if (addsStandardButtons(controller)) {
        setButtonRowName(kButtonRowName);
        addStandardButtons(hasOk ? kOkTag : 0, withCancel ? kCancelTag : kNoCancelTag, help);
    } else {
        sizeToContent(inset, inset);
        if (help) addHelpButton(help);
    }
    // The size it opens with is the smallest it may get.
    setSizeLimits(URect(FRect(getClientWidth(), getClientHeight(), INT_MAX, INT_MAX)));
}

UStandardDialog::UStandardDialog(const UStandardDialog& other)
    : UModalDialog(other), cancelled(other.cancelled), withCancel(other.withCancel) {}

void UStandardDialog::notify(CmObject* sender, int32 message) {
    // Comparing the sender with the dialog's own button value for that tag keeps other values that
    // happen to use the same tag from ending the dialog.
    if (message == UValue::kChanged && sender && sender->isTypeOf("UValue") &&
        findButtonValue(static_cast<UValue*>(sender)->getTag()) == sender) {
        auto* value = static_cast<UValue*>(sender);
        // A button value going back to zero is not a click; only a positive value acts.
        if (value->getValue() <= 0) return;
        if (value->getTag() == kOkTag) {
            // The controller may refuse OK (its input is not complete): the dialog stays.
            if (sendToController(kModalApplyMessage) == -1) return;
            cancelled = false;
            endDialog(kOkTag);
        } else if (value->getTag() == kCancelTag) {
            // When closing is refused the click is still consumed and the dialog stays open.
            if (mayClose()) endDialog(kCancelTag);
        }
        return;
    }
    UModalDialog::notify(sender, message);
}

void UStandardDialog::endDialog(int32 result) {
    // Ending with the OK tag from outside a button click also counts as confirmed. The hasEnded
    // test keeps a late OK from turning a dialog that has already ended with Cancel into a
    // confirmed one.
    if (!hasEnded() && result == kOkTag && getOkTag() == kOkTag) cancelled = false;
    UModalDialog::endDialog(result);
}

// The OK and Cancel messages only record the outcome and answer 1 as handled; ending the dialog is
// left to the other paths.
int32 UStandardDialog::handleMessage(FMessage* message) {
    if (message && message->isMessage(kModalOkMessage)) {
        cancelled = false;
        return 1;
    }
    if (message && message->isMessage(kModalCancelMessage)) {
        cancelled = true;
        return 1;
    }
    return UModalDialog::handleMessage(message);
}

// Moves the default button to the front of its row once the dialog is attached. Nothing happens
// when there is no default button, its parent is not a URowColumn, or it is already first.
void UStandardDialog::attached(UView* parent) {
    UModalDialog::attached(parent);
    UControl* button = getDefaultButton();
    UView* row = button ? button->getParent() : nullptr;
    if (!row || !row->isTypeOf("URowColumn") || row->getFirstSubView() == button) return;
    // The extra reference keeps the button valid while it is out of the row. If it cannot be
    // inserted at the front, it goes back at the end rather than being lost.
    button->addRef();
    if (row->removeSubView(button) && !row->insertSubView(0, button))
        row->addSubView(button);
    else
        button->release();
}

bool UStandardDialog::onKeyDown(const UKeyCode& key) {
    // Escape is consumed even when the dialog may not close, so the base class does not see it.
    if (key.virtualKey == UKeyCode::kEscape) {
        if (mayClose()) endDialog(kCancelTag);
        return true;
    }
    return UModalDialog::onKeyDown(key);
}

// Does not return until the modal run is over. The caller must hold a reference to the dialog,
// since it is still compared here and asked for its outcome afterwards.
int32 UStandardDialog::runRegistered(UModalDialog* dialog, FController* controller) {
    dialog->center();
    runningDialogs().push_back({controller, dialog});
    const int32 result = dialog->run();
    // Searched for afresh after the run, because dialogs started meanwhile may have made the
    // vector reallocate and any earlier iterator would be invalid.
    for (auto it = runningDialogs().begin(); it != runningDialogs().end(); ++it)
        if (it->dialog == dialog) {
            runningDialogs().erase(it);
            break;
        }
    return result;
}

// Returns whether a hook answered, not what it answered: the answer goes to confirmed, which stays
// untouched without a hook.
bool UStandardDialog::answerByHook(const char8* templateName, FController* controller, const char16* title,
                                   bool& confirmed) {
    if (!standardDialogHook()) return false;
    // A copy keeps the hook alive even when the hook replaces itself while it runs.
    Hook current = standardDialogHook();
    confirmed = current(templateName, controller, title ? title : u"");
    return true;
}

// True only when the hook or the user confirmed. Missing arguments, a view that could not be made
// and a program that shows no windows all give false, the same as Cancel.
bool UStandardDialog::runDialog(const char8* templateName, FController* controller, uint32 style,
                                const char16* title, UIWizard* wizard, const char8* layoutName,
                                int32 layoutIndex) {
    if (!controller || !templateName || !*templateName) return false;
    // Noted before the hook is asked, so a run answered by the hook counts as well.
    noteRun(templateName);
    // Held across the whole run, because the hook or the dialog's handlers may drop the caller's
    // last reference to the controller.
    controller->addRef();
    bool confirmed = false;
    if (!answerByHook(templateName, controller, title, confirmed) && showsWindows())
        if (UStandardDialog* dialog = buildDialog(templateName, controller, style, title, wizard)) {
            dialog->setPersistenceName(layoutName && *layoutName ? layoutName : templateName);
            // The version belongs to an explicit layout name; with the template name as the key,
            // layoutIndex is ignored.
            if (layoutName && *layoutName) dialog->setPersistenceVersion(layoutIndex);
            runRegistered(dialog, controller);
            // The outcome must be read before the release, which may destroy the dialog.
            confirmed = dialog->isConfirmed();
            dialog->release();
        }
    controller->release();
    return confirmed;
}

// Consumes the caller's reference to content on every path: a dialog takes it over, and without a
// dialog it is released at the end. Unlike runDialog, this does not add to the run count.
bool UStandardDialog::runWithView(UView* content, uint32 style, bool hasCancelButton, const char16* title,
                                  FController* controller) {
    if (!content) return false;
    if (controller) controller->addRef();
    bool confirmed = false;
    // Copied first, because the view may be gone once the dialog owns it. The hook receives this
    // name in place of a template name.
    const String name(content->getName());
    if (!answerByHook(String(name.text16()).text8(), controller, title, confirmed) && showsWindows()) {
        auto* dialog = new UStandardDialog(content, style, hasCancelButton, title, nullptr, controller);
        // Marks the view as handed over, so the release below is skipped.
        content = nullptr;
        runRegistered(dialog, controller);
        confirmed = dialog->isConfirmed();
        dialog->release();
    }
    if (content) content->release();
    if (controller) controller->release();
    return confirmed;
}

// The skin comes first; the controller is asked to make the view itself when there is no wizard or
// the wizard has no view for the name.
UView* UStandardDialog::createTemplateView(const char8* templateName, FController* controller,
                                           UIWizard* wizard) {
    if (!controller || !templateName || !*templateName) return nullptr;
    if (UIWizard* used = wizardOr(wizard))
        if (UView* view = used->createViewFromTemplate(templateName, controller->getController()))
            return view;
    return controller->createView(templateName, nullptr);
}

// The returned dialog carries its creation reference, which the caller releases; null means no
// content view could be made.
UStandardDialog* UStandardDialog::buildDialog(const char8* templateName, FController* controller,
                                              uint32 style, const char16* title, UIWizard* wizard) {
    UView* content = createTemplateView(templateName, controller, wizard);
    if (!content) return nullptr;
    const TemplateButtons buttons = templateButtonsOf(templateName, wizard);
    const UITemplateElement* element = buttons.element;
    // Style 0 and no title take the template's.
    if (!style && element) style = element->getWindowStyle();
    String shown(title ? title : u"");
    if (shown.isEmpty() && element) shown.assign(element->getTitle());
    const char8* helpId = buttons.help.isEmpty() ? nullptr : buttons.help.text8();
    // A template with Cancel and no OK gets Cancel alone, which is then its default button.
    auto* dialog =
        new UStandardDialog(content, style, buttons.cancel, shown.text16(), helpId, controller, buttons.ok);
    // Looked up by tag after construction, as the button exists only if the constructor added the
    // standard row.
    if (buttons.cancelIsDefault || !buttons.ok)
        if (UControl* cancel = findControlByTag(dialog, kCancelTag)) dialog->setDefaultButton(cancel);
    // One positive limit is enough to replace the constructor's limits with all four from the
    // template. If none is positive, the opening size remains the smallest.
    if (element && (element->getMinWidth() > 0 || element->getMinHeight() > 0 || element->getMaxWidth() > 0 ||
                    element->getMaxHeight() > 0))
        dialog->setSizeLimits(URect(FRect(element->getMinWidth(), element->getMinHeight(),
                                          element->getMaxWidth(), element->getMaxHeight())));
    // A skinned window shows the scheme's transparency colour as see-through.
    if (style & UWindow::kSkinStyle) dialog->setTransparencyColorByName(UScheme::kWindowTransparencyColor);
    // The template's background text paints the window; a text that is no colour gives the
    // standard colour 7.
    if (element && !element->getBackground().isEmpty()) {
        UColor colour(kTemplateBackgroundFallback);
        parseColorText(element->getBackground().text8(), colour);
        dialog->setBackground(UBrush(colour));
    }
    return dialog;
}

// Searches from the innermost dialog outwards. If a controller runs dialogs 1 and 3 of three
// nested ones, dialog 3 ends. The entry stays listed until its run returns, and false means the
// controller has no running dialog.
bool UStandardDialog::endDialog(FController* controller, bool confirmed) {
    for (auto it = runningDialogs().rbegin(); it != runningDialogs().rend(); ++it) {
        if (it->controller != controller) continue;
        it->dialog->endDialog(confirmed ? kOkTag : kCancelTag);
        return true;
    }
    return false;
}

// Replaces any earlier hook; an empty one brings back the real dialogs.
void UStandardDialog::setHook(Hook newHook) {
    standardDialogHook() = std::move(newHook);
}

// Without a controller to ask, the buttons are added.
bool UStandardDialog::addsStandardButtons(FController* controller) {
    return !controller || !controller->checkCondition(kSkipButtonsCondition);
}

// The pointer refers to the stored string, so it holds only until the next noted run; before the
// first run the text is empty.
const char8* UStandardDialog::getLastTemplateName() {
    return lastTemplate().c_str();
}

void UStandardDialog::noteRun(const char8* templateName) {
    ++runCount;
    lastTemplate().assign(templateName ? templateName : "");
}

int32 UStandardDialog::countRuns() {
    return runCount;
}
