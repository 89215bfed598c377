#include "sequencer/ui/dialogs/umodaldialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/udialogcontroller.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <string>

CMOBJECT_REGISTER(UModalDialog, UWindow, 0)

namespace {

bool windowsShown = false;

} // namespace

void UModalDialog::setShowsWindows(bool on) {
    windowsShown = on;
}

bool UModalDialog::showsWindows() {
    // A question asked off the main thread never opens a window: it is answered unattended.
    return windowsShown && UController::instance() && UController::isMainThread();
}

UModalDialog::UModalDialog() = default;

UModalDialog::UModalDialog(const URect& frame, uint32 style, const char16* title)
    : UWindow(frame, style, title) {}

UModalDialog::UModalDialog(const UModalDialog& other) : UWindow(other) {}

UModalDialog::~UModalDialog() {
    // The button controls may outlive the dialog for a moment: their values forget it first.
    for (UValue* value : buttonValues) {
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

int32 UModalDialog::run() {
    runModal();
    if (isWindowOpen()) close();
    return dialogResult;
}

void UModalDialog::endDialog(int32 result) {
    if (ended) return;
    ended = true;
    dialogResult = result;
    // A dialog in its own loop leaves it at once and run closes it: a posted close would wait for
    // the delivery of posted messages, which does not run inside a delivery, so a dialog opened
    // by a posted message (an alert of a notification) could never close.
    if (isModal()) {
        getPlatformWindow()->setModal(IPlatformWindow::kNotModal);
        return;
    }
    // The posted request names the window without a reference: only an open dialog, which the
    // window system holds until it closes, may be named.
    if (isWindowOpen()) postClose(this);
}

UValue* UModalDialog::addButton(const URect& frame, int32 tag, const char16* title, const char8* name) {
    auto* value = new UValue;
    value->setController(this, tag, false);
    buttonValues.push_back(value);
    const char16* shown = FTranslator::instance()->translate(title ? title : u"");
    UScheme* scheme = getScheme();
    if (UView* button =
            scheme ? scheme->createControl(UScheme::kTextButton, frame, 0, value, shown) : nullptr) {
        if (name) button->setName(String(name).text16());
        button->setAttach(kAttachRight | kAttachBottom);
        if (!addSubView(button)) button->release();
    }
    return value;
}

UValue* UModalDialog::findButtonValue(int32 tag) const {
    for (UValue* value : buttonValues)
        if (value->getTag() == tag) return value;
    return nullptr;
}

bool UModalDialog::addStandardButtons(int32 ok, int32 cancel, const char8* name) {
    if (okTag || cancelTag) return false;
    okTag = ok;
    cancelTag = cancel;
    UPoint size;
    getSize(size);
    const int32 rowHeight = kButtonHeight + 2 * kButtonMargin;
    size.y += rowHeight;
    // The views already there keep their places: the row is new space below them.
    const bool suspended = (getFlags() & kLayoutSuspended) != 0;
    suspendLayout(true, false);
    setSize(size);
    suspendLayout(suspended, false);
    // From the right: Cancel, then OK to its left.
    int32 right = size.x - kButtonMargin;
    const int32 top = size.y - kButtonMargin - kButtonHeight;
    const std::string base = name ? name : "";
    const struct {
        int32 tag;
        const char16* title;
        const char8* suffix;
    } buttons[] = {{cancel, u"Cancel", ".cancel"}, {ok, u"OK", ".ok"}};
    for (const auto& button : buttons) {
        if (!button.tag || (button.tag == cancel && cancel == kNoCancelTag)) continue;
        const URect frame(FRect(right - kButtonWidth, top, right, top + kButtonHeight));
        const std::string viewName = base + button.suffix;
        addButton(frame, button.tag, button.title, name ? viewName.c_str() : nullptr);
        right -= kButtonWidth + kButtonMargin;
    }
    return true;
}

void UModalDialog::notify(CmObject* sender, int32 message) {
    if (message == UValue::kChanged)
        for (UValue* value : buttonValues)
            if (value == sender) {
                endDialog(value->getTag());
                return;
            }
    UWindow::notify(sender, message);
}

UControl* UModalDialog::findDefaultControl(const UView* view) {
    for (UView* sub = view->getFirstSubView(); sub; sub = view->getNextSubView(sub)) {
        if (sub->isTypeOf("UControl") && static_cast<UControl*>(sub)->isDefault())
            return static_cast<UControl*>(sub);
        if (UControl* found = findDefaultControl(sub)) return found;
    }
    return nullptr;
}

bool UModalDialog::onKeyDown(const UKeyCode& key) {
    if (key.modifiers == 0) {
        const bool enter = key.virtualKey == UKeyCode::kReturn || key.virtualKey == UKeyCode::kEnter;
        if (enter && okTag) {
            endDialog(okTag);
            return true;
        }
        // Without standard buttons, Return and Enter press the dialog's default button.
        if (enter)
            if (UControl* pressed = findDefaultControl(this))
                if (pressed->isEnabled() && pressed->onKeyDown(key)) return true;
        if (key.virtualKey == UKeyCode::kEscape && cancelTag) {
            endDialog(cancelTag);
            return true;
        }
        // Without standard buttons (a dialog built from a skin template) Escape presses the
        // dialog's own Cancel button, so its controller undoes what the dialog changed, and ends
        // a dialog that has none as cancelled. A disabled Cancel button keeps the dialog open.
        if (key.virtualKey == UKeyCode::kEscape) {
            UControl* cancel = UDialogController::findControlByTag(this, kCancelTag);
            if (!cancel) {
                endDialog(kCancelTag);
                return true;
            }
            if (cancel->isEnabled() && cancel->getValue()->plugIsEnabled()) {
                // The press may close the dialog.
                addRef();
                const bool pressed = cancel->onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0));
                if (!pressed) endDialog(kCancelTag);
                release();
                return true;
            }
        }
    }
    return UWindow::onKeyDown(key);
}
