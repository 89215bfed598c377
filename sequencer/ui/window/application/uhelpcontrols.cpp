/*
 * Implements two text buttons that open online help, and registers their factories with the skin
 * at start-up. Both react in notify: once the base class has handled the message, turnedOn filters
 * out everything but their own value becoming non-zero, and the locator goes to UOnlineHelp. They
 * also pass the locator to their window as its help key, on attaching and whenever it is changed.
 */
#include "sequencer/ui/window/application/uhelpcontrols.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/application/uonlinehelp.h"
#include "sequencer/ui/window/windows/uwindow.h"

CMOBJECT_REGISTER(UHelpButton, UTextButton, 0)
CMOBJECT_REGISTER(UHelpSwitch, UTextButton, 0)

namespace {

TRANSLATED(kHelpControlTitle, "Help");

// Only null selects the translated title; an empty string stays empty. The skin factories
// therefore turn an empty "title" into null.
const char16* helpTitleOr(const char16* title) {
    return title ? title : FTranslatedString::get(kHelpControlTitle);
}

// Whether the control's value has just turned non-zero.
bool turnedOn(UControl& control, CmObject* sender, int32 message) {
    // The sender is compared because a control can be notified by other objects too. A change back
    // to 0 fails the last test, so releasing the button or turning the switch off shows nothing.
    UValue* value = control.getValue();
    return message == UValue::kChanged && value && sender == value && value->getValue() != 0;
}

// The skin's help controls: "title" (else "Help"), "help" the locator.
String helpPropertyOf(const UIViewElement& element, const char8* name) {
    const String* text = element.findPropertyValue(name);
    return text ? *text : String();
}

// The value offered by the skin is ignored here, whereas makeHelpSwitch passes it on to its
// control.
UView* makeHelpButton(const UIViewElement& element, UValue*, IController*) {
    const String title = helpPropertyOf(element, "title");
    const String locator = helpPropertyOf(element, "help");
    return new UHelpButton(URect(element.getSizeRect()), title.isEmpty() ? nullptr : title.text16(),
                           locator.text8());
}

UView* makeHelpSwitch(const UIViewElement& element, UValue* value, IController*) {
    const String title = helpPropertyOf(element, "title");
    const String locator = helpPropertyOf(element, "help");
    return new UHelpSwitch(URect(element.getSizeRect()), title.isEmpty() ? nullptr : title.text16(),
                           locator.text8(), value);
}

const OneTimeProcedure helpControlsStartUp(true, &UHelpButton::registerSkinClasses, "UHelpButton", 50);

} // namespace

// ---- UHelpButton

bool UHelpButton::registerSkinClasses() {
    UIViewClasses::registerClass(UHelpButton::kSkinClass, &makeHelpButton);
    UIViewClasses::registerClass(UHelpSwitch::kSkinClass, &makeHelpSwitch);
    return true;
}

UHelpButton::UHelpButton(const URect& size, const char16* title, const char8* text)
    : UTextButton(size, nullptr, helpTitleOr(title), 0), locator(text ? text : "") {}

// Outside a window only the text is stored; attached() delivers it later.
void UHelpButton::setHelpLocator(const char8* text) {
    locator.assign(text ? text : "");
    if (UWindow* window = getWindow()) window->setHelpKey(locator.text8());
}

void UHelpButton::notify(CmObject* sender, int32 message) {
    UTextButton::notify(sender, message);
    UOnlineHelp* help = UOnlineHelp::instance();
    if (!help || !turnedOn(*this, sender, message)) return;
    if (!locator.isEmpty()) {
        help->showHelp(locator.text8());
    } else if (UWindow* window = getWindow()) {
        // The key gets a String of its own, so it does not depend on the window's text while help
        // is being shown.
        const String key(window->getHelpKey());
        if (!key.isEmpty()) help->showHelp(key.text8());
    }
}

// An empty locator leaves the window's key alone, since that key is what the button then falls
// back on.
void UHelpButton::attached(UView* parent) {
    UTextButton::attached(parent);
    if (!locator.isEmpty())
        if (UWindow* window = getWindow()) window->setHelpKey(locator.text8());
}

// ---- UHelpSwitch

UHelpSwitch::UHelpSwitch(const URect& size, const char16* title, const char8* text, UValue* value)
    : UTextButton(size, value, helpTitleOr(title), UTextButton::kToggle), locator(text ? text : "") {}

void UHelpSwitch::setHelpLocator(const char8* text) {
    locator.assign(text ? text : "");
    if (UWindow* window = getWindow()) window->setHelpKey(locator.text8());
}

// There is no fallback to the window's key here: an empty locator is passed to showHelp as it is.
void UHelpSwitch::notify(CmObject* sender, int32 message) {
    UTextButton::notify(sender, message);
    if (UOnlineHelp* help = UOnlineHelp::instance())
        if (turnedOn(*this, sender, message)) help->showHelp(locator.text8());
}

// Each attach overwrites the key, so among several switches in one window the last one attached
// determines it.
void UHelpSwitch::attached(UView* parent) {
    UTextButton::attached(parent);
    if (UWindow* window = getWindow()) window->setHelpKey(locator.text8());
}
