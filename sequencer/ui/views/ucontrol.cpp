/*
 * Ties a view to one shared value: edits go out to the value, and its change messages come back
 * through notify, which updates the enabled state, the focus and the drawing. Every replacement of
 * the value ends in bind, which keeps the pointer from staying null, so the other methods use it
 * unchecked. Settings such as the command binding, the popup template and the default mark live in
 * the attribute list and are read afresh at each use. Clicks and bound actions meet in
 * openPopupTemplate, which runs a nested loop and returns when that window is done.
 */
#include "sequencer/ui/views/ucontrol.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/controllers/uplugtarget.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/icontrolclickhandler.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/uviewfilter.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/iplatformeventhandler.h"

#include <algorithm>
#include <vector>

CMOBJECT_REGISTER(UControl, UView, 0)

namespace {

// The range a control without a value of its own gets.
constexpr int32 kDefaultMax = 100;
// Continuous values move by a fraction of their range instead of a step.
constexpr int32 kContinuousRange = 150;
// The left mouse button in the controller's button state.
constexpr uint16 kResetClickButton = 1;

// The controller interface of an object, with a reference for the caller; null without one.
IController* controllerInterface(FUnknown* object) {
    IController* part = nullptr;
    if (!object || object->queryInterface(IController::iid, reinterpret_cast<void**>(&part)) != kResultOk)
        return nullptr;
    return part;
}

// Whether the value's controller is a plug target: it offers the message receiver interface and
// answers "IsPlugTarget" with 1.
bool isPlugTarget(CmObject* controller) {
    if (!controller) return false;
    IMessageReceiver* receiver = nullptr;
    if (controller->queryInterface(IMessageReceiver::iid, reinterpret_cast<void**>(&receiver)) != kResultOk ||
        !receiver)
        return false;
    auto* ask = new FMessage(UPlugTarget::kIsPlugTarget);
    // The answer is taken before the message and the receiver are released; only exactly 1 counts
    // as yes.
    const int32 answer = receiver->notify(ask->getMessageData());
    ask->release();
    receiver->release();
    return answer == 1;
}

} // namespace

UControl::UControl() : UView(URect(), nullptr), value(new UIntValue(0, kDefaultMax)) {
    // A stand-in until setValue binds the real value: not observed.
    UView::setEnabled(value->plugIsEnabled());
}

UControl::UControl(const URect& frame, const char16* name, UValue* value, uint32 style)
    : UView(frame, name), style(style) {
    // bind takes over a reference, so one is added for it here; the caller keeps its own.
    if (value) value->addRef();
    bind(value);
}

UControl::UControl(const UControl& other) : UView(other), style(other.style) {
    other.value->addRef();
    bind(other.value);
}

UControl::~UControl() {
    // Unhooked before the release, because the release may destroy the value while it still lists
    // this control as a dependent.
    value->removeDependent(this);
    value->release();
}

// The previous value is not released here, so a caller that replaces one must unhook and release
// it first. The view's state is set through UView::setEnabled because the control's own setEnabled
// would write to the value instead.
void UControl::bind(UValue* newValue) {
    value = newValue ? newValue : new UIntValue(0, kDefaultMax);
    value->addDependent(this);
    UView::setEnabled(value->plugIsEnabled());
}

void UControl::setValue(UValue* newValue) {
    // The new reference first: the value bound now may be the one given, held by nobody else.
    if (newValue) newValue->addRef();
    value->removeDependent(this);
    value->release();
    bind(newValue);
    // The announcement also reaches this control's notify, which redraws it. Outside an open
    // window only the enabled state is taken over, by bind.
    if (isWindowOpen()) value->notifyChanged(UValue::kChanged);
}

String UControl::attributeText(const char8* key) const {
    String text;
    // A missing attribute and one that holds something other than text both give an empty string.
    if (FStringIDAttribute* cell = findAttributeValue(attributeList, key))
        if (cell->isString())
            if (const char16* found = cell->getString16()) text.assign(found);
    return text;
}

bool UControl::boundCommand(String& category, String& commandName) const {
    category = attributeText(kCommandCategory);
    commandName = attributeText(kCommandName);
    // Half a binding counts as none, yet the outputs may then hold the one text that was found;
    // use them only after true.
    return !category.isEmpty() && !commandName.isEmpty();
}

void UControl::setDefault(int32) {
    invalidate();
}

bool UControl::canBeDefault(bool) const {
    return false;
}

void UControl::setController(CmObject* controller, int32 tag) {
    value->setController(controller, tag, false);
}

void UControl::setTag(int32 tag) {
    value->setTag(tag);
}

int32 UControl::getTag() const {
    return value->getTag();
}

bool UControl::getKeyCode(UKeyCode&) const {
    return false;
}

bool UControl::setKeyCode(const UKeyCode&) {
    return false;
}

void UControl::addStyle(uint32 bits) {
    // The virtual setStyle runs only on a real change: with style 5, adding 4 gives 5 and is
    // skipped, while adding 2 gives 7 and is passed on.
    if ((style | bits) != style) setStyle(style | bits);
}

void UControl::removeStyle(uint32 bits) {
    if ((style & ~bits) != style) setStyle(style & ~bits);
}

void UControl::setStdDefault(bool on) {
    if (!on) {
        removeAttributeValue(attributeList, kStdDefControl);
        return;
    }
    // A refusal by canBeDefault leaves the attributes as they are; it does not remove a mark set
    // earlier. Unmarking above needs no such consent.
    if (canBeDefault(true)) setAttributeValueInt(&attributeList, kStdDefControl, 1);
}

bool UControl::isStdDefault() const {
    // Presence alone is the mark; the stored number is not looked at.
    return findAttributeValue(attributeList, kStdDefControl) != nullptr;
}

void UControl::setEnabled(bool enabled) {
    // Only the value is written. The view's own state follows when the value's change message
    // arrives in notify.
    value->getPlug()->setEnabled(enabled);
}

bool UControl::isEnabled() const {
    // The value is asked first, then the ancestors through the parent's own isEnabled, so an
    // enabled value inside a disabled container still reports false.
    if (!value->plugIsEnabled()) return false;
    return parent ? parent->isEnabled() : true;
}

void UControl::enableControls(bool enable) {
    setEnabled(enable);
}

void UControl::notify(CmObject* sender, int32 message) {
    // Messages from any object other than the value bound now are ignored, including a late one
    // from a value already replaced.
    if (sender != value) return;
    if (message == UValue::kChanged) {
        const bool enabled = value->plugIsEnabled();
        UView::setEnabled(enabled);
        // A disabled control must not keep the keyboard, so the window's focus is cleared if it
        // rests on this very view.
        if (!enabled)
            if (UWindow* window = getWindow())
                if (window->isFocusView(this)) window->setFocusView(nullptr);
        invalidate();
    } else if (message == UValue::kDestroyed) {
        value->removeDependent(this);
        // A value already on its way out holds no reference of ours any more.
        if (value->getRefCount() > 1) value->release();
        // Cleared and rebound at once, so that the methods that use the value without a check find
        // a usable one as soon as this returns.
        value = nullptr;
        bind(nullptr);
    }
}

int32 UControl::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kFocusHitMessage)) {
        if (!value->plugIsEnabled()) return 0;
        // A value between its ends goes to the minimum first: with a range of 0 to 127, a press at
        // 64 gives 0 and the next press gives 127.
        const int32 target = value->getValue() == value->getMin() ? value->getMax() : value->getMin();
        value->getPlug()->setValueEdited(target);
        return 1;
    }
    if (message->isMessage(GAction::kInterpretMessage)) {
        String category, commandName;
        // Without a template or a complete binding the action is declined here and not passed on
        // to UView; the same holds for an action of another category or name.
        if (attributeText(kPopupTemplateName).isEmpty() || !boundCommand(category, commandName)) return 0;
        CmObject* object = message->getObject(GAction::kActionAttribute);
        if (!object || !object->isTypeOf("GAction")) return 0;
        auto* action = static_cast<GAction*>(object);
        if (action->getCategory() != category || action->getName() != commandName) return 0;
        setPressed(true);
        openPopupTemplate();
        setPressed(false);
        return 1;
    }
    // Only messages that are none of the three kinds handled here reach the base class.
    if (!message->isMessage(UDesktop::kWheelMessage)) return UView::handleMessage(message);
    const int32 kind = value->getKind();
    if (message->getInt(UDesktop::kWheelAxisKey) == 2 || !value->plugIsEnabled() || kind == kWheelIgnoredKind)
        return 0;
    double distance = message->getFloat(UDesktop::kWheelDistanceKey);
    // The two conditions are joined by "or", so an inverted wheel on a reversed value still flips
    // once: a distance of 1 becomes -1.
    if (message->getInt(UDesktop::kWheelInvertedKey) != 0 || kind == kWheelReversedKind) distance = -distance;
    const UController* ui = UController::instance();
    const bool fine = ui && (ui->getModifiers() & UController::kShift) != 0;
    stepByWheel(distance, fine ? kFineWheelFraction : kWheelFraction);
    return 1;
}

void UControl::stepByWheel(double distance, double fraction) {
    // The edit is opened before the step is chosen and closed on every path, even for a distance
    // of 0, which changes nothing.
    value->beginEdit();
    // Asked of the value, not read from its flag word: a proxy answers for its target.
    if (!value->isStepwise() && value->getMax() - value->getMin() >= kContinuousRange) {
        // For a range of 0 to 1000 at position 0.50, a distance of 3 gives 0.53 with fraction 0.01
        // and 0.506 with 0.002. With a range of 149 the same turn takes the branches below and
        // moves a single step, however large the distance.
        double normalized = value->plugGetNormalized() + distance * fraction;
        // A wrapping value receives the position unclamped, so it may lie below 0 or above 1 here;
        // for others 0.98 plus 0.05 stops at 1.
        if (!value->isWrapping()) normalized = std::clamp(normalized, 0.0, 1.0);
        value->setNormalized(static_cast<float>(normalized));
        value->valueEdited();
    } else if (distance < 0) {
        value->decrement();
    } else if (distance > 0) {
        value->increment();
    }
    value->endEdit(true);
}

void UControl::setIntValue(int32 number) {
    value->setValue(number);
}

int32 UControl::getIntValue() const {
    return value->getValue();
}

int32 UControl::getMin() const {
    return value->getMin();
}

void UControl::setMin(int32 number) {
    value->setMin(number);
}

int32 UControl::getMax() const {
    return value->getMax();
}

void UControl::setMax(int32 number) {
    value->setMax(number);
}

int32 UControl::constrainValue(int32 number) const {
    return value->limitValue(number);
}

bool UControl::getMouseLocation(UPoint& where) {
    // A tracking loop runs inside the press: the window's own position stays where its last
    // event left it, so the pointer is read from the platform now, as the button state is.
    UPoint screen;
    // The platform is asked only while the control is in a window, and where is written only on
    // success; every failure falls through to the view's stored position.
    if (getWindow())
        if (IPlatformEventHandler* platform = platformEventHandler())
            if (platform->getMousePosition(screen)) {
                where = screenToClient(screen);
                return true;
            }
    return getMousePosition(where);
}

bool UControl::isMouseStillDown() const {
    return getMouseButtons() != 0;
}

bool UControl::onMouseDown(const UPoint& where) {
    // Subviews and the base class come first; the popup opens only for a press they leave alone.
    if (UView::onMouseDown(where)) return true;
    return openPopupTemplate();
}

namespace {

// The views that may take the keyboard focus: focusable and enabled.
class FocusTakerFilter : public UViewFilter {
public:
    bool acceptView(UView* view) override { return view->canTakeFocus(); }
};

// The interface stored under the key, or null.
FUnknown* storedInterface(CmOrderedArray* attributes, const char8* key) {
    FStringIDAttribute* stored = findAttributeValue(attributes, key);
    if (!stored) return nullptr;
    // An attribute may hold its target as an interface or as an object; the interface wins. No
    // reference is added for the caller.
    return stored->getInterface() ? stored->getInterface() : stored->getObject();
}

} // namespace

bool UControl::openPopupTemplate() {
    if (!value->plugIsEnabled()) return false;
    String templateName = attributeText(kPopupTemplateName);
    if (templateName.isEmpty()) return false;
    // Converted once here because the wizard and the template lookup below take 8-bit text.
    templateName.toMultiByte();

    // The controller given with the template, else the value's.
    FUnknown* given = storedInterface(attributeList, kPopupTemplateController);
    if (!given) given = value->getController();
    // A class named for it makes a controller of its own for this opening, handed the one above.
    FUnknown* created = nullptr;
    String className = attributeText(kPopupTemplateCreateController);
    if (!className.isEmpty())
        created = FComponentRegistry::instance().createInstance(castToCmObject(given),
                                                                IController::kComponentCategory, className);
    // If no instance could be made, the given controller serves after all. The interface carries a
    // reference separate from the one on the created object, so both have to be dropped.
    IController* controller = controllerInterface(created ? created : given);
    // Every exit from here on must go through finish, which drops those two references; a plain
    // return would leak them.
    const auto finish = [&](bool answer) {
        if (controller) controller->release();
        if (created) created->release();
        return answer;
    };
    UWindow* ownWindow = getWindow();
    if (!controller || !ownWindow) return finish(false);

    UIWizard* wizard = UIWizard::instance();
    UView* built = wizard->createView(templateName.text8(), nullptr, controller);
    if (!built) return finish(false);
    // A window opens a content view: a view built otherwise is put into one of its size.
    UBaseView* content = nullptr;
    if (built->isTypeOf("UBaseView")) {
        content = static_cast<UBaseView*>(built);
    } else {
        // The view keeps its size but moves to the origin: one at 20, 30 measuring 200 by 100
        // fills a content view of 0, 0, 200, 100.
        const FRect size = built->getFrameRect().rect;
        content = new UBaseView(URect(FRect(0, 0, size.getWidth(), size.getHeight())), 0, nullptr);
        built->setSize(URect(FRect(0, 0, size.getWidth(), size.getHeight())), false);
        content->addSubView(built);
    }

    // The popup's top-left corner is the control's top-right corner on the screen.
    const FRect& frame = getFrameRect().rect;
    // The frame is in the parent's coordinates, so the parent converts it, not the control. A
    // frame from 10, 20 to 110, 40 gives the corner 110, 20 before conversion.
    UPoint corner(frame.right, frame.top);
    if (UView* parent = getParent()) parent->clientToScreen(corner);
    UIViewElement* found = wizard->getDescription()->findTemplate(templateName.text8());
    UITemplateElement* element = found ? found->getTemplate() : nullptr;
    // A template with a title bar, a frame or a remembered position places its window itself.
    constexpr uint32 kPlacingStyles =
        UITemplateElement::kTitle | UITemplateElement::kFrame | UITemplateElement::kRememberPos;
    const bool placesItself = element && (element->getWindowStyle() & kPlacingStyles) != 0;

    // The popup's loop may close the window this control is in.
    addRef();
    bool opened = false;
    const uint32 buttons = element ? element->getButtons() : 0;
    // Both conditions are needed: a template with buttons but no controller made for this opening
    // still runs as a popup. A template that is not found counts as having no buttons.
    if (created && buttons != 0) {
        UWindow* dialog = UWindow::openView(content, UBaseView::kModalWindow, placesItself, false, ownWindow);
        // The type is checked before the cast. A window of another type is released unused; when
        // there is no window at all, the content is still ours and is released instead.
        if (dialog && dialog->isTypeOf("UModalDialog")) {
            auto* modal = static_cast<UModalDialog*>(dialog);
            modal->addStandardButtons(UModalDialog::kOkTag, (buttons & UITemplateElement::kCancelButton)
                                                                ? UModalDialog::kCancelTag
                                                                : UModalDialog::kNoCancelTag);
            if (!placesItself) {
                modal->setPosition(corner);
                modal->setStateFlags(UWindow::kStateRestored, true);
            }
            // The dialog's own run: the modal loop, then closing the dialog its end left open.
            modal->run();
            modal->release();
            opened = true;
        } else if (dialog) {
            dialog->release();
        } else {
            content->release();
        }
    } else {
        UWindow* window = UWindow::openView(content, UBaseView::kPopupWindow, placesItself, false, nullptr);
        if (window && window->isTypeOf("UPopupWindow")) {
            auto* popup = static_cast<UPopupWindow*>(window);
            // Only a controller made for this opening belongs to the popup.
            if (!created) popup->setController(nullptr);
            if (!placesItself) popup->setPosition(corner);
            popup->setStyle(UWindow::kCloseOnEnter, true);
            popup->setStyle(UWindow::kCloseOnEscape, true);
            // Once the popup has run it is not touched again here; only one that failed to open is
            // released.
            if (popup->open()) {
                FocusTakerFilter takers;
                // Focus is given before the loop starts, so the first key press already reaches a
                // view in the popup.
                if (UView* first = popup->findFirstInTree(takers)) first->takeFocus();
                UPopupWindow::runPopup(popup);
                opened = true;
            } else {
                popup->release();
            }
        } else if (window) {
            window->release();
        } else {
            content->release();
        }
    }
    // This may drop the last reference on the control, so nothing after it may use a member;
    // finish works on local variables only.
    release();
    return finish(opened);
}

bool UControl::isResetClick() {
    const UController* ui = UController::instance();
    if (!ui || ui->getMouseEventButtons() != kResetClickButton) return false;
    GEditModifierPool* pool = GEditModifierPool::instance();
    GEditModifiers* group = pool ? pool->getModifiers(kResetGroup) : nullptr;
    // The modifiers must match exactly, so holding a further modifier key with the bound one is no
    // reset click. Without the pool or the group the answer is false.
    return group && ui->getModifiers() == group->getModifier(kResetFunction);
}

bool UControl::resetOnClick() {
    if (!isResetClick()) return false;
    // Goes straight to the plug without opening an edit; resetOnClickAsEdit is the variant that
    // brackets the change.
    return value->getPlug()->resetToDefault();
}

bool UControl::resetOnClickAsEdit() {
    return isResetClick() && resetValueAsEdit(value);
}

bool UControl::resetValueAsEdit(UValue* target) {
    float defaultValue = 0;
    // The number itself is not used; the call only finds out whether a default exists, before any
    // edit is opened.
    if (!target || !target->plugGetDefaultFloat(&defaultValue)) return false;
    const bool ownBrackets = target->hasBracketedEdits();
    // A value that brackets its own resets is left to do so, which avoids a second pair around the
    // first. The closing call below runs even when the reset reports failure.
    if (!ownBrackets) target->beginEdit();
    const bool done = target->plugResetToDefault();
    if (!ownBrackets) target->endEdit(true);
    return done;
}

bool UControl::resetToDefaultClick(const UPoint&) {
    return resetOnClick();
}

namespace {

// The reset click's binding: the group "Controls" with Ctrl for "Reset to Default Value", kept
// by the edit-modifier pool where the user may bind other modifiers.
bool registerResetClick() {
    GEditModifierPool* pool = GEditModifierPool::instance();
    // A group already in the pool is left alone, so modifiers the user has bound are not
    // overwritten by the standard ones.
    if (!pool || pool->getModifiers(UControl::kResetGroup)) return true;
    auto* group = new GEditModifiers(UControl::kResetGroup);
    group->setModifier(UControl::kResetFunction, UControl::kResetModifiers);
    pool->addModifiers(group);
    group->release();
    return true;
}

OneTimeProcedure resetClickProcedure(true, &registerResetClick, "UControl", 50);

} // namespace

bool UControl::hasTooltip() const {
    if (UView::hasTooltip()) return true;
    String category, commandName;
    if (!boundCommand(category, commandName)) return false;
    category.toMultiByte();
    commandName.toMultiByte();
    // A binding to a command the manager does not know promises no tooltip, in step with
    // getTooltip, which then falls back to the view.
    return GCommandManager::instance()->findCommand(category.text8(), commandName.text8()) != nullptr;
}

bool UControl::getTooltip(String& out, const UPoint* where) {
    // The window's controller, else the value's, may answer for the control.
    FUnknown* receiver = nullptr;
    if (UWindow* window = getWindow()) receiver = window->getController();
    // The value's controller is asked only when the window has none. If the window's controller
    // declines, the value's is not tried; the command and the own tooltip come next.
    if (!receiver) receiver = value->getController();
    if (receiver) {
        auto* ask = new FMessage(kGetToolTipMessage);
        ask->setObject(kToolTipControlKey, this, 0);
        auto* result = new CmString;
        // The string is handed over with 1 and not released here: it goes with the message, so its
        // text is copied out before the message is released.
        ask->setObject(kToolTipResultKey, result, 1);
        if (where) ask->setObject(kToolTipWhereKey, new UPoint(*where), 1);
        const int32 answer = UWindow::sendMessageTo(receiver, ask);
        // An answer of 1 is final even when the text is empty; the command's title does not step
        // in.
        if (answer == 1) {
            // The string object filled, or a text put in its place.
            CmObject* filled = ask->getObject(kToolTipResultKey);
            if (const char16* text = ask->getString(kToolTipResultKey))
                out.assign(text);
            else if (filled && filled->isTypeOf("CmString"))
                out = static_cast<CmString*>(filled)->getString();
            else
                out.assign(u"");
            ask->release();
            return true;
        }
        ask->release();
    }

    String category, commandName;
    if (boundCommand(category, commandName)) {
        category.toMultiByte();
        commandName.toMultiByte();
        GCommandManager* commands = GCommandManager::instance();
        if (GCommand* command = commands->findCommand(category.text8(), commandName.text8())) {
            // An own tooltip replaces the title but not the key part: "Save" with the keys
            // "Ctrl+S" reads "Save Ctrl+S", and without keys "Save [!]".
            out = tooltip.isEmpty() ? command->getTitle() : tooltip;
            String keys;
            if (commands->getKeyText(category.text8(), commandName.text8(), keys)) {
                out.append(u" ");
                out.append(keys);
            } else {
                out.append(kNoKeyMark);
            }
            return true;
        }
    }
    return UView::getTooltip(out, where);
}

bool UControl::getCommand(String& category, String& commandName) {
    return boundCommand(category, commandName);
}

bool UControl::getPlugValue(const UPoint& where, bool check, UValue*& valueOut, String& nameOut) {
    if (check && !acceptsPlug()) return false;
    // The control's own value is the fallback whenever the mapping below gives no usable value. No
    // reference is added for the caller.
    valueOut = value;
    if (CmObject* controller = value->getController(); controller && isPlugTarget(controller)) {
        if (UWindow* window = getWindow())
            if (FUnknown* windowController = window->getController()) {
                auto* ask = new FMessage(kMapPlugValueMessage);
                ask->setObject(UValue::kValueAttribute, value, 0);
                // Both the answer 1 and an object that really is a value are required before the
                // mapping is accepted.
                if (UWindow::sendMessageTo(windowController, ask) == 1)
                    if (UValue* mapped = UValue::cast(ask->getObject(kMappedValueKey))) valueOut = mapped;
                ask->release();
            }
    }
    nameOut = name;
    if (nameOut.isEmpty() && valueOut)
        if (CmObject* controller = valueOut->getController()) {
            auto* ask = new FMessage(UValue::kGetValueNameMessage);
            ask->setObject(UValue::kValueAttribute, valueOut, 0);
            auto* text = new CmString;
            // Unlike the tooltip's result, this string keeps the reference held here, so it is
            // released separately after the message.
            ask->setUnknown(UValue::kValueNameKey, static_cast<IString*>(text));
            // The answer is ignored; a name left empty is what sends the search on to the tooltip.
            controller->handleMessage(ask);
            nameOut = text->getString();
            ask->release();
            text->release();
        }
    if (nameOut.isEmpty()) getTooltip(nameOut, &where);
    return valueOut != nullptr;
}

void UControl::setPopupTemplate(const char16* templateName, FUnknown* controller, const char16* className) {
    if (!templateName || !*templateName) {
        removeAttributeValue(attributeList, kPopupTemplateName);
        removeAttributeValue(attributeList, kPopupTemplateController);
        removeAttributeValue(attributeList, kPopupTemplateCreateController);
        return;
    }
    setAttributeValueString(&attributeList, kPopupTemplateName, templateName, false);
    // Leaving out the controller or the class name keeps what an earlier call stored. To drop
    // those, clear the template with an empty name first, then set the new one.
    if (controller) setAttributeValueUnknown(&attributeList, kPopupTemplateController, controller, 2);
    if (className && *className)
        setAttributeValueString(&attributeList, kPopupTemplateCreateController, className, false);
}

const char16* UControl::getPopupTemplateName() const {
    // The pointer comes straight from the attribute and is not copied, so do not hold it across a
    // change of the template. An empty text counts as unset.
    if (FStringIDAttribute* cell = findAttributeValue(attributeList, kPopupTemplateName))
        if (cell->isString())
            if (const char16* text = cell->getString16(); text && *text) return text;
    return nullptr;
}

void UControl::notifyClickHandler() {
    CmObject* controller = value->getController();
    if (!controller) return;
    IControlClickHandler* handler = nullptr;
    // The query adds a reference to the handler, dropped after the call. A controller without this
    // interface is passed over silently.
    if (controller->queryInterface(IControlClickHandler::iid, reinterpret_cast<void**>(&handler)) !=
            kResultOk ||
        !handler)
        return;
    const UController* ui = UController::instance();
    handler->onControlClicked(value->getPlug(), ui ? ui->getModifiers() : 0);
    handler->release();
}
