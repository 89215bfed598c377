// `PluxCtrlEffect`'s part in its editor window: the "on", "edit" and "genericEditor" switches
// with their parameter table, the name value, the title, the window messages and the swap
// between the plug-in's own and the generic editor. The windows themselves are made by the
// window side through `PluxCtrlEffect::IEditorWindows`; without it no window opens.
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/windowmessages.h"

#include <cstring>
#include <initializer_list>

namespace {

// One window side serves all devices, since the pointer is shared and not kept per device. It is
// not owned: setEditorWindows takes no reference, so whoever sets it must set it back to null
// before the object goes. Each use in this code checks for null first.
PluxCtrlEffect::IEditorWindows* editorWindows = nullptr;

// The static parameter table in getParameterInfo keeps the addresses of the switch titles, so they
// need static lifetime as well.
FTranslatedString kOnTitle = {u"On", nullptr};
FTranslatedString kEditTitle = {u"Edit", nullptr};
FTranslatedString kGenericEditorTitle = {u"Generic Editor", nullptr};
FTranslatedString kNoAudio = {u" (No Audio)", nullptr};

// A null value counts as off, and so does a value at its minimum; anything else is on.
bool switchIsOn(UValue* value) {
    return value && value->getValue() != value->getMin();
}

// Titles the MIDI ports of one direction: "text", or "text - n" (from 1) when there are several.
// Their names stay: a port's name is its id ("Input 1").
void namePorts(PluxCtrlEffect& device, bool input, const String& text) {
    // The device counts its inputs, while outputs are probed one after another until a null comes
    // back. With the text "Reverb" a single port is titled "Reverb", and two ports become "Reverb
    // - 1" and "Reverb - 2".
    const int32 count = input ? device.countInputs("midi") : 0;
    int32 outputs = 0;
    for (int32 i = 0; device.getOutput(i, "midi"); ++i) ++outputs;
    const int32 n = input ? count : outputs;
    for (int32 i = 0; i < n; ++i) {
        PPort* port = input ? device.getInput(i, "midi") : device.getOutput(i, "midi");
        if (!port) continue;
        String name(text);
        if (n > 1) {
            String number;
            number.printf(" - %d", static_cast<int>(i + 1));
            name.append(number);
        }
        name.toWideString();
        // The two port classes have separate setTitle methods, so the class is checked before each
        // cast. A MIDI port of another class keeps its title.
        if (port->isTypeOf("PluxMidiInput", true))
            static_cast<PluxMidiInput*>(port)->setTitle(name);
        else if (port->isTypeOf("PluxMidiOutput", true))
            static_cast<PluxMidiOutput*>(port)->setTitle(name);
    }
}

// The window menu value: while its menu pops up it holds the context-menu entries the window
// side collects in the device's editor window; emptied again when the menu has closed.
class WindowMenuValue : public UMenuValue {
public:
    explicit WindowMenuValue(PluxCtrlEffect* device) : device(device) {}
    void beforePopup() override {
        if (UMenu* menu = getMenu()) {
            // Cleared before it is filled, so that entries left from an earlier popup do not
            // appear twice. Without a window side the menu stays empty.
            menu->removeAllItems();
            if (editorWindows) editorWindows->fillWindowMenu(device, menu);
        }
        UMenuValue::beforePopup();
    }
    void afterPopup() override {
        UMenuValue::afterPopup();
        // Emptied after the base class has done its part, which therefore still finds the entries
        // in place; the range is then updated to match the empty menu.
        if (UMenu* menu = getMenu()) menu->removeAllItems();
        updateRange();
    }

private:
    PluxCtrlEffect* device; // the owner, who outlives its value
};

} // namespace

// The value can outlive the device when someone else holds a reference. It is therefore detached
// from its controller before the release, or a later edit would call into a device that is gone.
// The tag is passed back unchanged.
PluxCtrlEffect::HeldValue::~HeldValue() {
    if (!value) return;
    value->setController(nullptr, value->getTag(), false);
    value->release();
}

// The new value carries the reference from its creation, which HeldValue's destructor later gives
// back.
UValue* PluxCtrlEffect::makeSwitch(int32 tag) {
    auto* value = new UValue;
    // The device hears the edits of its switches as their controller.
    value->setController(this, tag, false);
    return value;
}

// The class matters: getEffectNameValue casts the held value to UStringValue without a check.
UValue* PluxCtrlEffect::makeName() {
    return new UStringValue;
}

UStringValue* PluxCtrlEffect::getEffectNameValue() const {
    return static_cast<UStringValue*>(effectName.value);
}

// The table calls these three functions with the node it was queried for. They cast without a
// check, which holds because getParameterInfo hands the table its own device.
UValue* PluxCtrlEffect::onMember(PDeviceNode& node) {
    return static_cast<PluxCtrlEffect&>(node).onValue.value;
}

UValue* PluxCtrlEffect::editMember(PDeviceNode& node) {
    return static_cast<PluxCtrlEffect&>(node).editValue.value;
}

UValue* PluxCtrlEffect::genericEditorMember(PDeviceNode& node) {
    return static_cast<PluxCtrlEffect&>(node).genericEditorValue.value;
}

void PluxCtrlEffect::setEditorWindows(IEditorWindows* windows) {
    editorWindows = windows;
}

PluxCtrlEffect::IEditorWindows* PluxCtrlEffect::getEditorWindows() {
    return editorWindows;
}

// Answers are pointers packed into an int64. A lookup by name goes first through the device's own
// named values, then the effect name, then the window menu, and last the table, so an earlier
// match hides a later one. The effect name and the window menu are not in the table and are found
// here by name, not by tag.
int64 PluxCtrlEffect::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    static const PParameterEntry entries[] = {
        {kTagOn, &PluxCtrlEffect::onMember, kOnName, &kOnTitle, nullptr, false, false},
        {kTagEdit, &PluxCtrlEffect::editMember, kEditName, &kEditTitle, nullptr, false, false},
        {kTagGenericEditor, &PluxCtrlEffect::genericEditorMember, kGenericEditorName, &kGenericEditorTitle,
         nullptr, false, false},
    };
    // The 3 is the number of entries above and must change together with them.
    static const PParameterTable table{entries, 3};
    if (request == kParamValueByName && name)
        if (UValue* own = findOwnNamedValue(name)) return reinterpret_cast<int64>(own);
    if (request == kParamValueByName && name && std::strcmp(name, kEffectNameValue) == 0)
        return reinterpret_cast<int64>(effectName.value);
    // Asking for the window menu by name also creates it if it does not exist yet.
    if (request == kParamValueByName && name && std::strcmp(name, kWindowMenuName) == 0)
        return reinterpret_cast<int64>(static_cast<UValue*>(getWindowMenuValue()));
    return queryParameterTable(table, *this, request, tagOrIndex, name);
}

// Made on first use and then kept, so later calls return the same value. The windowMenu holder
// owns it and releases it with the device.
UMenuValue* PluxCtrlEffect::getWindowMenuValue() {
    if (!windowMenu.value) windowMenu.value = new WindowMenuValue(this);
    return static_cast<UMenuValue*>(windowMenu.value);
}

// A null name goes straight to the base class, because strcmp must not see it. Names that match
// none of the queries below end there too.
bool PluxCtrlEffect::checkCondition(const char8* name) {
    if (!name) return PDevice::checkCondition(name);
    if (std::strcmp(name, kAutomationQuery) == 0) return isAutomationEnabled();
    if (std::strcmp(name, kOnOffButtonQuery) == 0)
        return getKindCode() != kKindNoOnOffButton && getKindCode() != kKindOffline;
    if (std::strcmp(name, kOfflineProcessingQuery) == 0) return getKindCode() == kKindOffline;
    if (std::strcmp(name, kInstrumentQuery) == 0) return isInstrument();
    if (std::strcmp(name, kSidechainQuery) == 0) return countProcessorSideChainBusses() > 0;
    return PDevice::checkCondition(name);
}

// The node flags state the opposite, that there is no automation, so they are set when automation
// goes off and cleared when it comes on.
void PluxCtrlEffect::setAutomationEnabled(bool on) {
    automationEnabled = on;
    setNodeFlag(kNoAutomationNodeFlags, !on);
}

// Enabling again makes the switches usable but does not reopen an editor that was closed by
// disabling.
void PluxCtrlEffect::setDisabled(bool disable) {
    disabled = disable;
    getOnValue()->plugSetEnabled(!disable);
    // "edit" set off closes the window with it (a plain set would leave it open).
    if (disable && switchIsOn(getEditValue())) closeEditor();
    getEditValue()->plugSetEnabled(!disable);
}

//------------------------------------------------------------------------------------------------
// Opening and closing

FObject* PluxCtrlEffect::openEditorWindow(const String& title, int32 kind, int32 userState, bool show) {
    if (editorWindow) {
        // The window side brings it forward.
        return editorWindows ? editorWindows->openEditorWindow(this, title, kind, userState, show)
                             : editorWindow;
    }
    UValue* edit = getEditValue();
    // A disabled switch or an absent window side means that no window can open. The switch is put
    // back to 0 so that it does not show an editor that is not there.
    if (!edit->plugIsEnabled() || !editorWindows) {
        edit->setValue(0);
        return nullptr;
    }
    FObject* window = editorWindows->openEditorWindow(this, title, kind, userState, show);
    // The switch follows the result: if the window side returns no window, "edit" ends up off even
    // when the user had just turned it on.
    edit->setValue(window ? 1 : 0);
    return window;
}

// Returns whether there was a window to close. The switch goes off in either case.
bool PluxCtrlEffect::closeEditor() {
    getEditValue()->setValue(0);
    FObject* window = editorWindow;
    if (!window) return false;
    // Forgotten before the window side closes it: a kBeforeClose message arriving for this window
    // meanwhile no longer matches editorWindow, so handleMessage leaves the state alone.
    editorWindow = nullptr;
    if (editorWindows) editorWindows->closeEditorWindow(this, window);
    return true;
}

// The toggle flips "edit" and then opens or closes to match. After closing, the result is null
// because closeEditor has cleared editorWindow. A window that is returned carries an added
// reference, which the caller must release.
FObject* PluxCtrlEffect::createView(int32 viewId) {
    if (viewId != kEditorToggle) return PDevice::createView(viewId);
    UValue* edit = getEditValue();
    const bool open = !switchIsOn(edit);
    edit->setValue(open ? 1 : 0);
    if (open)
        openEditorWindow(String(), kEditorWindow, kStateSaved, true);
    else
        closeEditor();
    // The window belongs to the window system: the caller gets a reference of its own.
    if (editorWindow) editorWindow->addRef();
    return editorWindow;
}

// Kinds other than the toggle get a view from the window side and leave the switch untouched,
// unless the request is refused; then "edit" is set to 0.
FObject* PluxCtrlEffect::makeEditorView(int32 kind) {
    if (kind == kEditorToggle) return createView(kEditorToggle);
    UValue* edit = getEditValue();
    if (!edit->plugIsEnabled() || !editorWindows) {
        edit->setValue(0);
        return nullptr;
    }
    return editorWindows->createEditorViewOfKind(this, kind);
}

UView* PluxCtrlEffect::createView(const char8* name, UIViewElement* element) {
    // These three names belong to the window side. Without it they fall through to the base class
    // like any other name.
    if (name && editorWindows &&
        (std::strcmp(name, kEditorViewName) == 0 || std::strcmp(name, kEmbeddedEditorViewName) == 0 ||
         std::strcmp(name, kEmbeddedHolderViewName) == 0))
        return editorWindows->createNamedView(this, name);
    return PDevice::createView(name, element);
}

IPluxPlugView* PluxCtrlEffect::createPluginEditorView() {
    PluxEditController* holder = getEditController();
    return holder ? holder->createView(kEditorViewName) : nullptr;
}

// Replaces the open window by closing and reopening it. Nothing happens when the generic editor is
// not allowed, when "edit" is off, or when a swap is already running, since closing and opening
// can lead back here.
void PluxCtrlEffect::swapEditor() {
    if (!genericEditorAllowed || !switchIsOn(getEditValue()) || swapping) return;
    swapping = true;
    int32 state = kStateSaved;
    if (editorWindow && editorWindows) {
        int32 x = -1, y = -1;
        editorWindows->getEditorWindowPlace(editorWindow, x, y, state);
        // Saved before the close, because the place can no longer be asked for afterwards. While
        // the new window opens, handleMessage moves it there on kBeforeOpen.
        setSavedWindowPosition(x, y);
    }
    closeEditor();
    openEditorWindow(String(), kEditorWindow, state, true);
    // An x of -1 means that no place is saved. Without this reset the next ordinary opening would
    // also be moved to the old place.
    setSavedWindowPosition(-1, -1);
    swapping = false;
}

//------------------------------------------------------------------------------------------------
// Title and on state

String PluxCtrlEffect::makeWindowTitle() {
    String text;
    // With the prefix "Insert 1" and the title "Reverb" the result is "Insert 1 - Reverb",
    // followed by the "(No Audio)" text when the audio is not connected. An empty prefix leaves
    // out the dash as well.
    if (!titlePrefix.isEmpty()) {
        text.assign(titlePrefix);
        text.append(" - ");
    }
    if (const char16* name = getTitle()) text.append(name);
    if (!isAudioConnected()) text.append(FTranslatedString::get(kNoAudio));
    return text;
}

// The full text goes to the open window and to the MIDI ports of both directions, while the name
// value gets the bare title without prefix or suffix.
void PluxCtrlEffect::setWindowTitlePrefix(const String& prefix) {
    titlePrefix.assign(prefix);
    const String text = makeWindowTitle();
    if (editorWindow && editorWindows) editorWindows->setEditorWindowTitle(editorWindow, text);
    namePorts(*this, true, text);
    namePorts(*this, false, text);
    getEffectNameValue()->setString(getTitle());
}

// Listeners of kOnChanging still find the old onState, and those of kOnChanged find the new state
// with processing already switched. The early return keeps a repeated edit from switching
// processing or notifying again.
void PluxCtrlEffect::setOn(bool on) {
    if (on == onState) return;
    getOnValue()->setValue(on ? 1 : 0);
    notifyChanged(kOnChanging);
    onState = on;
    setProcessingActive(on);
    switchProcessing(on);
    notifyChanged(kOnChanged);
}

//------------------------------------------------------------------------------------------------
// Edits and messages

bool PluxCtrlEffect::onEditorSwitch(CmObject* sender, int32 message) {
    if (message != UValue::kChanged && message != UValue::kDestroyed) return false;
    // The sender is compared by address with the three switches. False tells the caller that the
    // message was not for one of them.
    UValue* value = nullptr;
    for (UValue* own : {getOnValue(), getEditValue(), getGenericEditorValue()})
        if (sender == own) value = own;
    if (!value) return false;
    if (value == getOnValue()) {
        setOn(switchIsOn(value));
        return true;
    }
    if (value == getEditValue()) {
        if (switchIsOn(value))
            openEditorWindow(String(), kEditorWindow, kStateSaved, true);
        else
            closeEditor();
        return true;
    }
    if (value == getGenericEditorValue()) {
        swapEditor();
        return true;
    }
    return false;
}

// Title updates and kBeforeOpen are finished here with 1. The closing and windowized messages only
// adjust the state and then go on to the base class.
int32 PluxCtrlEffect::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kUpdateTitleMessage)) {
        if (const char16* title = message->getString(kTitleAttribute)) setWindowTitlePrefix(String(title));
        return 1;
    }
    if (message->isMessage(WindowMessage::kBeforeOpen)) {
        if (savedX != -1 && editorWindows)
            if (FObject* window = message->getObject(WindowMessage::kWindowAttribute))
                editorWindows->moveEditorWindow(window, savedX, savedY);
        return 1;
    }
    if (message->isMessage(WindowMessage::kBeforeClose)) {
        // The window closes by itself: it is forgotten, not closed a second time. A window that
        // was already replaced (the swap of editors) leaves the new one alone.
        FObject* closing = message->getObject(WindowMessage::kWindowAttribute);
        if (!closing || closing == editorWindow) {
            editorWindow = nullptr;
            getEditValue()->setValue(0);
        }
    } else if (message->isMessage(WindowMessage::kWindowized)) {
        getEditValue()->setValue(1);
    }
    return PDevice::handleMessage(message);
}
