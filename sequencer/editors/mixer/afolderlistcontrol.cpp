/*
 * Turns the slots of a rack into menu entries and acts on the one chosen. The rack is not stored
 * but looked up from the bound value each time, so filling the menu and handling a choice both
 * depend on getRack. An entry's tag is its slot index: fillMenu writes it, and handleMessage reads
 * it back and passes it to selectSlot with the current modifier keys.
 */
#include "sequencer/editors/mixer/afolderlistcontrol.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/menus/contextmenumessage.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER_ABSTRACT(AFolderListControl, UControl, 0)

namespace {

UView* makeFolderListControl(const UIViewElement& element, UValue* value, IController*) {
    return new AFolderListControl(URect(element.getSizeRect()), value);
}

bool registerFolderListControl() {
    UIViewClasses::registerClass(AFolderListControl::kControlClass, &makeFolderListControl);
    return true;
}

const OneTimeProcedure folderListControlProcedure(true, &registerFolderListControl,
                                                  AFolderListControl::kRegistrationProcedure, 50);

// A slot without the named value reads as 0, the same as a value that is 0.
int32 slotValue(ASlot* slot, const char8* name) {
    UValue* value = slot->getValue(name);
    return value ? value->getValue() : 0;
}

void appendNote(String& text, const char16* note) {
    text.append(u" (");
    text.append(note);
    text.append(u")");
}

} // namespace

AFolderListControl::AFolderListControl(const URect& size, UValue* value)
    : UControl(size, nullptr, value, 0) {}

ASlotFolder* AFolderListControl::getRack() const {
    UValue* value = getValue();
    // A proxy is replaced by the value it stands for, since the search for the rack needs the
    // controller of the real value.
    if (value && value->isTypeOf("UValueProxy", true)) value = static_cast<UValueProxy*>(value)->getTarget();
    CmObject* owner = value ? value->getController() : nullptr;
    return owner && owner->isTypeOf("ASlotFolder", true) ? static_cast<ASlotFolder*>(owner) : nullptr;
}

void AFolderListControl::fillMenu(UMenu& menu) {
    ASlotFolder* rack = getRack();
    bool listed = false;
    bool separated = false;
    // Without a rack the loop does not run, and the menu gets the "No Effects" entry.
    for (int32 i = 0; rack && i < rack->countSlots(); ++i) {
        ASlot* slot = rack->getSlot(i);
        if (!slot) continue;
        String text;
        if (slot->getSlotKind() == ASlot::kKindInsert && slot->getSlotDevice()) {
            String name(slot->getSlotDevice()->getTitle());
            name.toWideString();
            // The number is the slot's position plus one, not a running count: plug-ins in slots 0
            // and 2 are listed as i1 and i3.
            text.printf(u"i%d: %s", i + 1, name.text16());
            text.toWideString();
            // Bypass is tested first, so a slot that is both bypassed and off shows only the
            // bypass note.
            if (slotValue(slot, PDeviceParameterName::kBypass) >= 1)
                appendNote(text, kBypassedNote);
            else if (slotValue(slot, ASlot::kOnName) == 0)
                appendNote(text, kDisabledNote);
            // Done once, at the first listed insert past the pre-fader slots. With a pre-fader
            // count of 2 and plug-ins in slots 0 and 3, the separator comes before i4. If nothing
            // was listed before, none is added, but the flag is still set so that none follows
            // later.
            if (!separated && i >= rack->getPreFaderCount()) {
                if (listed) menu.addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
                separated = true;
            }
        } else if (slot->getSlotKind() == ASlot::kKindSend &&
                   slotValue(slot, ASendSlot::kOutputBusName) > 0) {
            String bus;
            if (UValue* output = slot->getValue(ASendSlot::kOutputBusName)) output->toString(bus);
            bus.toWideString();
            text.printf(u"s%d: %s", i + 1, bus.text16());
            text.toWideString();
            if (slotValue(slot, ASlot::kOnName) == 0) appendNote(text, kDisabledNote);
            if (slotValue(slot, ASendSlot::kPrePostName) == 1) appendNote(text, kPreFaderNote);
        } else {
            continue;
        }
        // The tag is the slot index, and this control is passed along to receive the choice.
        menu.addItem(text, i, this);
        listed = true;
    }
    // Null instead of `this`: the tag 0 would otherwise name the first slot.
    if (!listed) menu.addItem(String(kNoEffects), 0, nullptr);
}

void AFolderListControl::selectSlot(int32 slotIndex, int32 modifiers) {
    ASlotFolder* rack = getRack();
    ASlot* slot = rack ? rack->getSlot(slotIndex) : nullptr;
    // An index without a slot, or a rack that has gone since the menu was filled, ends here
    // without effect.
    if (!slot) return;
    // An exact comparison: Control together with another modifier opens the editor like a plain
    // click.
    if (modifiers == IMainLoop::kControl) {
        const char8* name =
            slot->getSlotKind() == ASlot::kKindSend ? ASlot::kOnName : PDeviceParameterName::kBypass;
        if (UValue* value = slot->getValue(name)) {
            value->beginEdit();
            // Any value above 0 becomes 0 and anything else becomes 1. The beginEdit and endEdit
            // around it mark the change as one edit.
            value->setValueWith(value->getValue() > 0 ? 0 : 1, true);
            value->endEdit(true);
        }
        // Also reached when the slot lacks the value, so a Control click never opens the editor.
        return;
    }
    if (UValue* edit = slot->getValue(APluginSlot::kEditName)) edit->setValueWith(1, true);
}

int32 AFolderListControl::handleMessage(FMessage* message) {
    // Without a rack both messages go straight to the base class, which makes this a plain
    // control.
    if (message && getRack()) {
        if (message->isMessage(kContextMenuMessage)) {
            CmObject* menu = message->getObject(kContextMenuKey);
            // The type is checked before the cast; a message without a proper menu falls through
            // to the base class.
            if (menu && menu->isTypeOf("UMenu", true)) {
                fillMenu(*static_cast<UMenu*>(menu));
                return 1;
            }
        } else if (message->isMessage(UMenuItem::kSelectMessage)) {
            UController* ui = UController::instance();
            // Without a UI controller the modifiers count as 0, so the choice opens the editor.
            selectSlot(static_cast<int32>(message->getInt(UMenuItem::kTagAttribute)),
                       ui ? ui->getModifiers() : 0);
            return 1;
        }
    }
    return UControl::handleMessage(message);
}
