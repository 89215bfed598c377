#include "sequencer/ui/dialogs/ucommondialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <string>

CMOBJECT_REGISTER(UCommonDialog, UModalDialog, 0)

// The dialog's own controller: its values answer the template's bindings, the views' messages
// go to the dialog, and the views made from the elements "title" and "userinput" are remembered.
class UCommonDialog::Controller : public UValueContainer {
public:
    explicit Controller(UCommonDialog* dialog) : dialog(dialog) {}
    CmObject* clone() const override { return nullptr; }
    // The window hands messages it does not handle to its controller: one that comes back from
    // the dialog while it forwards is not sent round again.
    int32 handleMessage(FMessage* message) override {
        if (!dialog || forwarding) return 0;
        forwarding = true;
        const int32 answer = dialog->handleMessage(message);
        forwarding = false;
        return answer;
    }
    UView* onViewCreated(UView* view, UIViewElement* element) override {
        if (dialog) dialog->viewCreated(view);
        return UValueContainer::onViewCreated(view, element);
    }
    UCommonDialog* dialog;
    bool forwarding = false;
};

namespace {

const UITemplateElement* commonTemplate() {
    UIWizard* wizard = UIWizard::instance();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    UIViewElement* found = description ? description->findTemplate(UCommonDialog::kTemplateName) : nullptr;
    return found ? found->getTemplate() : nullptr;
}

uint32 commonStyle(uint32 style) {
    if (const UITemplateElement* element = commonTemplate())
        if (element->getWindowStyle()) return element->getWindowStyle() | UCommonDialog::kTemplateStyleBit;
    return style | UCommonDialog::kBuiltInStyle;
}

int32 commonMetric(const UScheme* scheme, const char8* name, int32 fallback) {
    const int32 index = UScheme::getMetricIndex(name);
    return scheme && index >= 0 ? scheme->getMetric(index) : fallback;
}

} // namespace

UCommonDialog::UCommonDialog(const URect& rect, const char16* title, uint32 style, int32 type,
                             const char16* prompt)
    : UModalDialog(rect, commonStyle(style), title ? title : u"") {
    controller = new Controller(this);
    values = controller;
    values->addStringValue(nullptr, kTitleTag, kTitleValue)->setString(title ? title : u"");
    values->addIntValue(0, 6, nullptr, kTypeTag, kTypeValue)->setValue(type);
    values->addStringValue(nullptr, kPromptTag, kPromptValue)->setString(prompt ? prompt : u"");
    values->addValueProxy(nullptr, kUserInputTag, kUserInputValue);
    setController(static_cast<FObject*>(controller));

    UIWizard* wizard = UIWizard::instance();
    if (!commonTemplate() || !wizard) return;
    UView* view = wizard->createViewFromTemplate(kTemplateName, controller->getController());
    if (!view) return;
    templateBuilt = true;
    if (view->isTypeOf("UBaseView")) {
        auto* base = static_cast<UBaseView*>(view);
        // A skinned look shows the scheme's transparency colour as see-through.
        if (base->getWindowStyle() & UWindow::kSkinStyle)
            setTransparencyColorByName(UScheme::kWindowTransparencyColor);
        if (const UBrush* brush = base->getBackgroundBrush(nullptr)) setBackground(*brush);
    }
    if (!addSubView(view)) {
        view->release();
        templateBuilt = false;
        return;
    }
    sizeToContent(0, 0);
    center();
}

UCommonDialog::~UCommonDialog() {
    // The controller may outlive the dialog in the window's hands for a moment: it forgets it.
    if (controller) controller->dialog = nullptr;
    // The window holds its own reference to the controller and lets it go itself.
    if (controller) controller->release();
}

void UCommonDialog::viewCreated(UView* view) {
    if (!view) return;
    const std::string name = String(view->getName().text16()).text8();
    if (name == kTitleViewName) titleView = view;
    if (name == kUserInputViewName) {
        inputView = view;
        // Return and Escape in the input also confirm or cancel the dialog.
        if (view->isTypeOf("UTextEdit")) static_cast<UTextEdit*>(view)->setPassesDialogKeys(true);
    }
}

void UCommonDialog::setUserInput(UValue* value) {
    if (auto* proxy = static_cast<UValueProxy*>(values->findValue(kUserInputValue))) proxy->setTarget(value);
    if (inputView) setFocusView(inputView);
}

UFrame* UCommonDialog::addFrame() {
    const int32 margin = commonMetric(getScheme(), "margin", 8);
    // The standard buttons come below it: it fills the client area as it is now.
    const int32 right = getClientWidth() - margin;
    const int32 bottom = getClientHeight() - margin;
    auto* frame = new UFrame(URect(FRect(margin, margin, right > margin ? right : margin + 1,
                                         bottom > margin ? bottom : margin + 1)),
                             3, nullptr);
    frame->setAttach(kAttachAll);
    if (addSubView(frame)) return frame;
    frame->release();
    return nullptr;
}

void UCommonDialog::endDialog(int32 result) {
    // Return where the scheme made no button views ends the dialog with the OK tag: a confirmation.
    if (!hasEnded() && result == kOkTag && getOkTag() == kOkTag) confirmed = true;
    UModalDialog::endDialog(result);
}

void UCommonDialog::notify(CmObject* sender, int32 message) {
    if (message == UValue::kChanged && sender && sender->isTypeOf("UValue")) {
        auto* value = static_cast<UValue*>(sender);
        if (findButtonValue(value->getTag()) == value) {
            if (value->getTag() == kOkTag) {
                confirmed = true;
                endDialog(kOkTag);
            } else if (value->getTag() == kCancelTag) {
                endDialog(kCancelTag);
            }
            return;
        }
    }
    UModalDialog::notify(sender, message);
}

void UCommonDialog::attached(UView* parent) {
    UModalDialog::attached(parent);
    if (!titleView) return;
    // The width the title needs: sized to its content, then given its rectangle back.
    const URect before = titleView->getFrameRect();
    titleView->sizeToContent(0, -1);
    const int32 needed = titleView->getFrameRect().rect.getWidth();
    titleView->setSize(before, false);
    const int32 more = needed - before.rect.getWidth();
    if (more <= 0) return;
    URect frame = getFrameRect();
    frame.rect.left -= more / 2;
    frame.rect.right += more / 2;
    setSize(frame, false);
}
