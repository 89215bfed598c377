#include "sequencer/ui/dialogs/umodaldialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/udialogcontroller.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/layout/ualignview.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/window/application/uhelpcontrols.h"
#include "sequencer/ui/window/application/uonlinehelp.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <bitset>
#include <cwctype>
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

// Every dialog gets the dialog look (title, frame, close button) and moves the focus with Tab.
// A window whose look is its own (the start-up splash) replaces the style with setStyleBeforeOpen.
// It opens centred, also without a modal loop, unless its owner places it first.
UModalDialog::UModalDialog(const URect& frame, uint32 style, const char16* title)
    : UWindow(frame, style | kDialogStyle | kFocusNavigation, title) {
    center();
}

UModalDialog::UModalDialog(const UModalDialog& other) : UWindow(other) {
    // The copy refers to the same default button with a reference of its own. The button still
    // shows the source's default look, so the copy only releases it when it lets it go.
    defaultButton = other.defaultButton;
    defaultButtonShared = defaultButton != nullptr;
    if (defaultButton) defaultButton->addRef();
}

UModalDialog::~UModalDialog() {
    setDefaultButton(nullptr);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelMessages(static_cast<CmObject*>(this));
    // The button controls may outlive the dialog for a moment: their values forget it first.
    for (UValue* value : buttonValues) {
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

UScheme* UModalDialog::getDefaultScheme() const {
    if (UScheme* dialogScheme = UScheme::getDialogScheme()) return dialogScheme;
    return UWindow::getDefaultScheme();
}

const UBrush* UModalDialog::getBackgroundBrush(UView* requester) const {
    if (getStateFlags() & kOwnBackground) return UWindow::getBackgroundBrush(requester);
    UScheme* own = getScheme();
    const int32 index = UScheme::getColorIndex(kBackgroundColor);
    return own && index >= 0 ? own->getBrush(index) : UWindow::getBackgroundBrush(requester);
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

bool UModalDialog::mayClose() {
    if (!canClose()) return false;
    if (!getController()) return true;
    auto* message = new FMessage(WindowMessage::kCloseRequest);
    message->setObject(WindowMessage::kWindowAttribute, this, 0);
    const int32 answer = sendToController(message);
    message->release();
    return answer != -1;
}

UValue* UModalDialog::findButtonValue(int32 tag) const {
    for (UValue* value : buttonValues)
        if (value->getTag() == tag) return value;
    return nullptr;
}

namespace {

int32 schemeMetric(const UScheme* scheme, const char8* name, int32 fallback) {
    const int32 index = UScheme::getMetricIndex(name);
    return scheme && index >= 0 ? scheme->getMetric(index) : fallback;
}

// The controller interface of the window's controller with a reference, or null.
IController* controllerOf(FUnknown* object) {
    IController* controller = nullptr;
    if (!object ||
        object->queryInterface(IController::iid, reinterpret_cast<void**>(&controller)) != kResultOk)
        return nullptr;
    return controller;
}

UValue* valueOf(FUnknown* object) {
    CmObject* cm = castToCmObject(object);
    return cm && cm->isTypeOf("UValue") ? static_cast<UValue*>(cm) : nullptr;
}

int32 widthOf(const UView* view) {
    return view ? view->getFrameRect().rect.getWidth() : 0;
}

} // namespace

URect UModalDialog::getButtonBarRect(int32 clientWidth, int32 clientHeight, int32 rowHeight,
                                     const ButtonBarMetrics& metrics, bool onContent, bool sizeGrip) {
    FRect bar(metrics.insetH, clientHeight + metrics.insetV, clientWidth - metrics.insetH,
              clientHeight + metrics.insetV + rowHeight);
    if (onContent) {
        const int32 up = rowHeight + 2 * metrics.insetV;
        bar.top -= up;
        bar.bottom -= up;
    }
    if (sizeGrip) bar.right -= metrics.sizerInset;
    return URect(bar);
}

void UModalDialog::setButtonRowName(const char8* name) {
    rowName.assign(name ? name : "");
}

bool UModalDialog::addStandardButtons(int32 ok, int32 cancel, const char8* helpId, UPoint* okPosition) {
    if (okTag || cancelTag) return false;
    okTag = ok;
    cancelTag = cancel;
    UScheme* scheme = getScheme();
    ButtonBarMetrics metrics;
    metrics.insetH = schemeMetric(scheme, "dlg.btn.inset.h", metrics.insetH);
    metrics.insetV = schemeMetric(scheme, "dlg.btn.inset.v", metrics.insetV);
    metrics.sizerInset = schemeMetric(scheme, "dlg.btn.sizer.inset", metrics.sizerInset);
    const int32 margin = schemeMetric(scheme, "margin", 8);
    const int32 spacing = schemeMetric(scheme, "dlg.btn.spacing", 8);
    const int32 buttonWidth = schemeMetric(scheme, "buttonwidth", kButtonWidth);
    const int32 buttonHeight = schemeMetric(scheme, "buttonheight", kButtonHeight);
    const bool onContent = scheme && scheme->getStyleFlag(UScheme::kButtonsOnContentFlag);

    sizeToContent(-1, 0);

    // The titles and values the controller gives in place of the dialog's own.
    String okTitle(FTranslatedString::get(FStandardTexts::kOk));
    String cancelTitle(FTranslatedString::get(FStandardTexts::kCancel));
    UValue* okValue = nullptr;
    UValue* cancelValue = nullptr;
    bool okNoRemote = false;
    bool cancelNoRemote = false;
    if (IController* controller = controllerOf(getController())) {
        const struct {
            const char8* enquiry;
            const char8* key;
            String* title;
        } names[] = {{kEnquireActionNameMessage, kActionNameKey, &okTitle},
                     {kEnquireCancelNameMessage, kCancelNameKey, &cancelTitle}};
        for (const auto& name : names) {
            auto* message = new FMessage(name.enquiry);
            if (controller->handleMessage(message) == 1)
                if (const char16* text = message->getString(name.key)) name.title->assign(text);
            message->release();
        }
        okValue = valueOf(controller->getObject(kOkObject));
        cancelValue = valueOf(controller->getObject(kCancelObject));
        okNoRemote = controller->checkCondition(kOkNoRemoteFlag);
        cancelNoRemote = controller->checkCondition(kCancelNoRemoteFlag);
        controller->release();
    }

    auto* row = new URowColumn(URect(), URowColumnLayout::kHorizontal);
    row->setMargins(0, 0, spacing, 0);
    const struct {
        int32 tag;
        UValue* value;
        const String* title;
        bool noRemote;
        const char8* suffix;
    } buttons[] = {{ok, okValue, &okTitle, okNoRemote, ".ok"},
                   {cancel, cancelValue, &cancelTitle, cancelNoRemote, ".cancel"}};
    UView* okButton = nullptr;
    for (const auto& button : buttons) {
        if (!button.tag || (&button != &buttons[0] && cancel == kNoCancelTag)) continue;
        UValue* value = button.value;
        if (!value) {
            value = new UValue;
            value->setController(this, button.tag, false);
            buttonValues.push_back(value);
        }
        // Text buttons have no content size of their own: the scheme's button size stands.
        const URect frame(FRect(0, 0, buttonWidth, buttonHeight));
        UView* view =
            scheme ? scheme->createControl(UScheme::kTextButton, frame, 0, value, button.title->text16())
                   : nullptr;
        if (!view) continue;
        if (!rowName.isEmpty()) view->setName(String(rowName.text8()).append(button.suffix).text16());
        if (button.noRemote) view->setRemoteFocusExcluded(1, true);
        if (!row->addSubView(view)) {
            view->release();
            continue;
        }
        if (button.tag == ok) {
            okButton = view;
            if (view->isTypeOf("UControl")) setDefaultButton(static_cast<UControl*>(view));
        }
    }
    row->sizeToContent(0, 0);

    const URect& client = getClientRect();
    const int32 rowHeight = row->getFrameRect().rect.getHeight();
    const URect bar = getButtonBarRect(client.rect.getWidth(), client.rect.getHeight(), rowHeight, metrics,
                                       onContent, (getStyle() & kSizeGrip) != 0);
    auto* align = new UAlignView(bar, UAlignView::kRight);
    align->setAttach(kAttachLeft | kAttachRight | kAttachBottom);
    const FRect place(0, 0, row->getFrameRect().rect.getWidth(), rowHeight);
    row->setSize(URect(place), false);
    align->addSubView(row);
    if (!addSubView(align)) align->release();

    UView* help = nullptr;
    if (helpId && *helpId && UOnlineHelp::instance()) {
        help = new UHelpButton(
            URect(FRect(metrics.insetH, bar.rect.top, metrics.insetH + buttonWidth, bar.rect.bottom)),
            nullptr, helpId);
        help->setAttach(kAttachLeft | kAttachBottom);
        if (!addSubView(help)) {
            help->release();
            help = nullptr;
        }
    }
    if (!onContent) sizeToContent(-1, metrics.insetV);

    const int32 free = widthOf(align) - widthOf(help) - widthOf(row);
    if (free < 4 * margin) {
        URect frame = getFrameRect();
        frame.rect.right += 4 * margin - free;
        setSize(frame, false);
    }
    if (okPosition && okButton) {
        const FRect& inRow = okButton->getFrameRect().rect;
        okPosition->x = inRow.left + row->getFrameRect().rect.left + align->getFrameRect().rect.left;
        okPosition->y = inRow.top + row->getFrameRect().rect.top + align->getFrameRect().rect.top;
    }
    return true;
}

bool UModalDialog::addHelpButton(const char8* helpId) {
    if (!helpId || !*helpId || !UOnlineHelp::instance()) return false;
    UScheme* scheme = getScheme();
    const int32 margin = schemeMetric(scheme, "margin", 8);
    const int32 bottom = getClientRect().rect.getHeight() - margin;
    auto* help =
        new UHelpButton(URect(FRect(margin, bottom - schemeMetric(scheme, "buttonheight", kButtonHeight),
                                    margin + schemeMetric(scheme, "buttonwidth", kButtonWidth), bottom)),
                        nullptr, helpId);
    help->setAttach(kAttachLeft | kAttachBottom);
    if (addSubView(help)) return true;
    help->release();
    return false;
}

void UModalDialog::setDefaultButton(UControl* control) {
    if (control == defaultButton) return;
    if (UControl* old = defaultButton) {
        defaultButton = nullptr;
        if (!defaultButtonShared) old->setDefault(0);
        old->release();
    }
    defaultButtonShared = false;
    defaultButton = control;
    if (control) {
        control->addRef();
        control->setDefault(1);
    }
}

UControl* UModalDialog::findControlByTag(const UView* view, int32 tag) {
    if (!view) return nullptr;
    for (UView* sub = view->getFirstSubView(); sub; sub = view->getNextSubView(sub)) {
        if (sub->isTypeOf("UControl") && static_cast<UControl*>(sub)->getTag() == tag)
            return static_cast<UControl*>(sub);
        if (UControl* found = findControlByTag(sub, tag)) return found;
    }
    return nullptr;
}

void UModalDialog::notify(CmObject* sender, int32 message) {
    if (message == UValue::kChanged)
        for (UValue* value : buttonValues)
            if (value == sender) {
                // The controller may refuse OK (its input is not complete): the dialog stays.
                if (okTag && value->getTag() == okTag && sendToController(kModalApplyMessage) == -1) return;
                endDialog(value->getTag());
                return;
            }
    // Everything else is the controller's: a dialog controller learns of its template's
    // controls this way. It is held for the call, which may close the dialog.
    CmObject* controller = castToCmObject(getController());
    if (!controller || controller == this) return;
    controller->addRef();
    controller->notify(sender, message);
    controller->release();
}

UControl* UModalDialog::findDefaultControl(const UView* view) {
    for (UView* sub = view->getFirstSubView(); sub; sub = view->getNextSubView(sub)) {
        if (sub->isTypeOf("UControl") && static_cast<UControl*>(sub)->isDefault())
            return static_cast<UControl*>(sub);
        if (UControl* found = findDefaultControl(sub)) return found;
    }
    return nullptr;
}

namespace {

bool canBeDefaultButton(const UView* view) {
    return view->isTypeOf("UControl") && static_cast<const UControl*>(view)->canBeDefault(false);
}

// The buttons below view in tree order (depth first).
void collectButtons(const UView* view, std::vector<UControl*>& out) {
    for (UView* sub = view->getFirstSubView(); sub; sub = view->getNextSubView(sub)) {
        if (canBeDefaultButton(sub)) out.push_back(static_cast<UControl*>(sub));
        collectButtons(sub, out);
    }
}

UControl* findStdDefault(const UView* view) {
    for (UView* sub = view->getFirstSubView(); sub; sub = view->getNextSubView(sub)) {
        if (sub->isTypeOf("UControl") && static_cast<UControl*>(sub)->isStdDefault())
            return static_cast<UControl*>(sub);
        if (UControl* found = findStdDefault(sub)) return found;
    }
    return nullptr;
}

// The marked standard default control (the mark goes), else the lowest, then leftmost, button.
UControl* chooseDefaultButton(const UView* root) {
    if (UControl* marked = findStdDefault(root)) {
        marked->setStdDefault(false);
        return marked;
    }
    std::vector<UControl*> buttons;
    collectButtons(root, buttons);
    UControl* best = nullptr;
    UPoint bestCorner;
    for (UControl* button : buttons) {
        UPoint corner(button->getClientRect().rect.left, button->getClientRect().rect.bottom);
        button->clientToWindow(corner);
        if (!best || corner.y > bestCorner.y || (corner.y == bestCorner.y && corner.x < bestCorner.x)) {
            best = button;
            bestCorner = corner;
        }
    }
    return best;
}

// The text of a button that its shortcut letter is taken from.
String shortcutTextOf(UControl* button, bool eastAsian) {
    String title;
    if (button->isTypeOf("UTextControl")) title.assign(static_cast<UTextControl*>(button)->getTitle());
    if (eastAsian)
        if (const char16* key = FTranslator::instance()->findKey(title.text16())) return String(key);
    return title;
}

} // namespace

void UModalDialog::assignShortcuts(UView* view, bool eastAsian) {
    if (!view) return;
    std::vector<UControl*> buttons;
    collectButtons(view, buttons);
    std::bitset<1024> used;
    for (UControl* button : buttons) {
        const String text = shortcutTextOf(button, eastAsian);
        bool given = false;
        for (const char16* c = text.text16(); c && *c && !given; ++c) {
            if (!std::iswalpha(static_cast<wint_t>(*c))) continue;
            const auto lower = static_cast<char16>(std::towlower(static_cast<wint_t>(*c)));
            if (lower >= used.size() || used.test(lower)) continue;
            if (button->setKeyCode(UKeyCode(lower, 0, 0))) {
                used.set(lower);
                given = true;
            }
        }
        if (!given) button->setKeyCode(UKeyCode());
    }
}

bool UModalDialog::open() {
    if (!defaultButton)
        if (UControl* chosen = chooseDefaultButton(this)) setDefaultButton(chosen);
    assignShortcuts(this, FLocale::getLanguageTraits(FLocale::instance()->getLanguageIndex()));
    if (!UWindow::open()) return false;
    // A copy's default button may still lie in the source's window: only a button of this
    // window takes the focus.
    if (defaultButton && defaultButton->getWindow() == this && !getFocusView() && getWindowType() != 8 &&
        !(getStyle() & kNoActivate))
        if (UDesktop* desktop = UDesktop::instance()) desktop->focusView(defaultButton);
    return true;
}

int32 UModalDialog::handleMessage(FMessage* message) {
    const bool takes = message && message->isMessage(UDesktop::kViewTakeFocusMessage);
    if (takes || (message && message->isMessage(UDesktop::kViewLooseFocusMessage))) {
        CmObject* object = message->getObject(UDesktop::kFocusViewKey);
        UControl* control = object && object->isTypeOf("UControl") ? static_cast<UControl*>(object) : nullptr;
        if (control && !control->canBeDefault(false)) control = nullptr;
        if (takes) {
            if (control) {
                if (defaultButton && defaultButton != control && defaultButton->isDefault())
                    defaultButton->setDefault(0);
                if (!control->isDefault()) control->setDefault(1);
            } else if (defaultButton && !defaultButton->isDefault()) {
                defaultButton->setDefault(1);
            }
        } else if (control && control != defaultButton) {
            control->setDefault(0);
        }
        return 1;
    }
    return UWindow::handleMessage(message);
}

namespace {

// Presses a button as the user would: its value goes to the maximum as an edit, then back.
void pressButton(UControl* button) {
    UValue* value = button->getValue();
    if (!value) return;
    value->addRef();
    button->addRef();
    value->setValueWith(value->getMax(), true);
    value->setValue(value->getMin());
    button->release();
    value->release();
}

} // namespace

bool UModalDialog::onKeyDown(const UKeyCode& key) {
    const bool enter = key.virtualKey == UKeyCode::kReturn || key.virtualKey == UKeyCode::kEnter;
    if (enter && defaultButton) {
        pressButton(defaultButton);
        return true;
    }
    if (key.modifiers == 0) {
        // The standard buttons without button views (a scheme that makes none) still answer.
        if (enter && okTag) {
            endDialog(okTag);
            return true;
        }
        // A control told it is the default without being made the dialog's default button.
        if (enter)
            if (UControl* pressed = findDefaultControl(this))
                if (pressed->isEnabled() && pressed->onKeyDown(key)) return true;
        // Escape is the window's close request: the controller may refuse it ("MsgCloseRequest").
        if (key.virtualKey == UKeyCode::kEscape && cancelTag) {
            if (mayClose()) endDialog(cancelTag);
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
    if (key.virtualKey != UKeyCode::kF1 && !enter) {
        std::vector<UControl*> buttons;
        collectButtons(this, buttons);
        for (UControl* button : buttons) {
            UKeyCode shortcut;
            if (button->isEnabled() && button->getKeyCode(shortcut) && shortcut.isEqual(key)) {
                pressButton(button);
                return true;
            }
        }
    }
    return UWindow::onKeyDown(key);
}
