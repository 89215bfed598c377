#include "sequencer/ui/presets/window/upresetcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/presets/window/upresetoptionmenu.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"

#include <cstring>

CMOBJECT_REGISTER(UPresetController, FController, 0)

namespace {

TRANSLATED(kControllerSavePresetText, "Save Preset");
TRANSLATED(kControllerRemovePresetText, "Remove Preset");

bool sameName(const char8* name, const char8* known) {
    return name && std::strcmp(name, known) == 0;
}

// The tags of the command values (they tell the values apart in notify).
enum CommandTag : int32 { kStoreTag = 1, kRemoveCommandTag = 2, kRenameTag = 3 };

} // namespace

UPresetController::UPresetController() = default;

UPresetController::UPresetController(UPresetListValue* value) : value(value) {}

UPresetController::UPresetController(const UPresetController& other)
    : FController(other), value(other.value) {
    if (value) value->addRef();
}

UPresetController::~UPresetController() {
    for (UValue** slot : {&storeValue, &removeValue, &renameValue}) {
        if (!*slot) continue;
        (*slot)->setController(nullptr, 0, false);
        (*slot)->release();
    }
    if (menuValue) {
        menuValue->setController(nullptr, 0, false);
        menuValue->release();
    }
    if (value) value->release();
}

void UPresetController::takeValue(UPresetListValue* presetValue) {
    if (value) value->release();
    value = presetValue;
}

UValue* UPresetController::commandValue(UValue*& slot, int32 tag) {
    if (!slot) {
        slot = new UValue;
        slot->setController(this, tag, false);
    }
    return slot;
}

UMenuValue* UPresetController::storeRemoveMenu() {
    if (!menuValue) {
        auto* menu = new UMenu;
        menu->addItem(String(FTranslatedString::get(kControllerSavePresetText)), kSaveTag, nullptr);
        menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        menu->addItem(String(FTranslatedString::get(kControllerRemovePresetText)), kRemoveTag, nullptr);
        menuValue = new UMenuValue(menu, UMenuValue::kTagMode);
        menu->release();
        menuValue->setController(this, 0, false);
    }
    return menuValue;
}

UValue* UPresetController::findValue(const char8* name) {
    if (sameName(name, kStoreRemoveMenuName)) return storeRemoveMenu();
    if (sameName(name, kStorePresetName)) return commandValue(storeValue, kStoreTag);
    if (sameName(name, kRemovePresetName)) return commandValue(removeValue, kRemoveCommandTag);
    if (sameName(name, kRenamePresetName)) return commandValue(renameValue, kRenameTag);
    if (sameName(name, kPresetListName)) return value;
    return nullptr;
}

FUnknown* UPresetController::getObject(const char8* name) {
    if (UValue* found = findValue(name)) return static_cast<FUnknown*>(found);
    return nullptr;
}

uint32 UPresetController::styleOf(const UIViewElement* element) {
    uint32 style = kControlStyle;
    if (!element) return style;
    if (element->countProperties() > 0) {
        if (element->getPropertyBool(kMidiPlugStyleProperty, false)) style = (style & ~1u) | kMidiPlugStyle;
        if (element->getPropertyBool(kInvisibleProperty, false)) style |= kInvisibleStyle;
        if (element->getPropertyBool(kHideFirstProperty, false)) style |= kHideFirstStyle;
    } else if (element->getKind() == UIElement::kControl) {
        int32 own = 0;
        if (static_cast<const UIControlElement*>(element)->getAttributeInt("style", own))
            style = static_cast<uint32>(own);
    }
    return style;
}

UView* UPresetController::createView(const char8* name, UIViewElement* element) {
    if (!sameName(name, kPresetControlView) || !value) return nullptr;
    const FRect size = element ? element->getSizeRect() : FRect();
    return new UPresetOptionMenu(URect(size), styleOf(element), value);
}

void UPresetController::notify(CmObject* sender, int32 message) {
    if (!value || !sender || message != UValue::kChanged) return FController::notify(sender, message);
    if (sender == menuValue) {
        const int32 chosen = menuValue->getValue();
        // Back to no entry, so that the same entry chosen again acts again.
        menuValue->setValue(0);
        if (chosen == kSaveTag)
            value->storePreset(nullptr);
        else if (chosen == kRemoveTag)
            value->removeCurrentPreset();
        return;
    }
    UValue* command = nullptr;
    for (UValue* known : {storeValue, removeValue, renameValue})
        if (known && sender == known) command = known;
    if (!command) return FController::notify(sender, message);
    if (command->getValue() == 0) return;
    if (command == storeValue)
        value->storePreset(nullptr);
    else if (command == removeValue)
        value->removeCurrentPreset();
    else
        value->renameCurrentPreset(nullptr);
}
