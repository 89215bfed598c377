// The rack's side of slot drag and drop: the "ASlotDragging" message a slot view posts, and the
// moves, copies, loads and shifts that make room for the dropped plug-in.
#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/iinsertdevices.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <cstring>

namespace {

APluginSlot* dropInsertSlot(CmObject* object) {
    return object && object->isTypeOf("APluginSlot", true) ? static_cast<APluginSlot*>(object) : nullptr;
}

ASlotFolder* dropRack(CmObject* object) {
    return object && object->isTypeOf("ASlotFolder", true) ? static_cast<ASlotFolder*>(object) : nullptr;
}

bool sameRackName(const char8* a, const char8* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// What goes with a plug-in from one slot to another besides its instance: the patcher's
// settings, the arrangements asked of the plug-in and whether it was on. A slot that asked for
// arrangements hands on those the plug-in runs with on its main busses; one that asked for none
// hands on none.
struct SlotCarry {
    FAttributes patcher;
    ASpeakerArrangement input;
    ASpeakerArrangement output;
    bool hasPatcher = false;
    bool wasOn = false;

    explicit SlotCarry(APluginSlot* from) {
        if (PluxOperator* op = from->getOperator()) hasPatcher = op->storeAttributes(patcher);
        if (from->getRequestedInput().getSpeakerCount() > 0 ||
            from->getRequestedOutput().getSpeakerCount() > 0) {
            IInsertDevices* host = IInsertDevices::instance();
            PDevice* device = from->getSlotDevice();
            if (!host || !device || !host->getBusArrangement(device, false, input)) input.clear();
            if (!host || !device || !host->getBusArrangement(device, true, output)) output.clear();
        }
        wasOn = from->getOnValue()->getValue() > 0;
    }
    void applyTo(APluginSlot* to) {
        if (hasPatcher)
            if (PluxOperator* op = to->getOperator()) op->restoreAttributes(patcher);
        to->getRequestedInput() = input;
        to->getRequestedOutput() = output;
        if (wasOn && to->getOnValue()->getValue() == 0) to->getOnValue()->setValueWith(1, true);
    }
};

// The plug-in slot at index, null for another slot or none.
APluginSlot* insertSlotAt(ASlotFolder* rack, int32 index) {
    return dropInsertSlot(rack->getSlot(index));
}

bool isFreeSlot(APluginSlot* slot) {
    return slot && !slot->getSlotDevice();
}

// Frees the target's index by shifting plug-ins: towards the first free slot after it, else
// towards the first free one before it. False when the rack has no free slot.
bool makeRoomAt(ASlotFolder* rack, int32 target) {
    const int32 count = rack->countSlots();
    for (int32 e = target + 1; e < count; ++e) {
        if (!isFreeSlot(insertSlotAt(rack, e))) continue;
        for (int32 k = e - 1; k >= target; --k)
            if (insertSlotAt(rack, k)->getSlotDevice() &&
                !ASlotFolder::moveDevice(insertSlotAt(rack, k), insertSlotAt(rack, k + 1)))
                return false;
        return true;
    }
    for (int32 f = target - 1; f >= 0; --f) {
        if (!isFreeSlot(insertSlotAt(rack, f))) continue;
        for (int32 k = f + 1; k <= target; ++k)
            if (insertSlotAt(rack, k)->getSlotDevice() &&
                !ASlotFolder::moveDevice(insertSlotAt(rack, k), insertSlotAt(rack, k - 1)))
                return false;
        return true;
    }
    return false;
}

// Whether every slot of the rack is a plug-in slot, so that shifting never meets another kind.
bool allInsertSlots(ASlotFolder* rack) {
    for (int32 i = 0; i < rack->countSlots(); ++i)
        if (!insertSlotAt(rack, i)) return false;
    return true;
}

// Whether menu or one of its submenus holds an enabled class entry with the tag.
bool offersEnabledEntry(UMenu* menu, int32 tag) {
    for (int32 i = 0; menu && i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (!item) continue;
        if (UMenu* sub = item->getSubMenu()) {
            if (offersEnabledEntry(sub, tag)) return true;
        } else if (item->getTag() == tag && item->isEnabled()) {
            return true;
        }
    }
    return false;
}

// Whether the slot takes a dropped plug-in class: a registered plug-in class that allows an
// instance and that the slot's class menu ("effectType") offers as an enabled entry, so that a
// drop loads nothing the user could not pick there (an instrument into an insert slot, a hidden
// built-in class). A slot whose "effectType" is a plain number has only the registry's say.
bool slotTakesClass(APluginSlot* slot, const FUID& classId) {
    if (!slot || !classId.isValid()) return false;
    FComponentDescription* description = APluginSlot::getComponentRegistry().findComponent(classId);
    if (!description || !(description->getCategory() == APluginSlot::kPluginCategory) ||
        description->getCardinality() == 0)
        return false;
    UMenuValue* menuValue = UMenuValue::asMenuValue(slot->getEffectTypeValue());
    if (!menuValue) return true;
    const int32 tag = description->getNumber() + 1;
    UMenuValue::PopupScope popup(menuValue);
    return offersEnabledEntry(menuValue->getMenu(), tag);
}

// A plug-in slot gives up its plug-in without a question (its changes are dropped on purpose).
bool emptyForDrop(APluginSlot* slot) {
    if (PDevice* device = slot->getSlotDevice()) device->clearModified();
    slot->loadPlugin(FUID(), false, false, true);
    return slot->getSlotDevice() == nullptr;
}

} // namespace

bool ASlotFolder::moveDevice(ASlot* fromSlot, ASlot* toSlot) {
    APluginSlot* from = dropInsertSlot(fromSlot);
    APluginSlot* to = dropInsertSlot(toSlot);
    if (!from || !to || !from->getSlotDevice() || to->getSlotDevice()) return false;
    SlotCarry carry(from);
    if (carry.wasOn) from->getOnValue()->setValueWith(0, true);
    PDevice* device = from->takeDevice();
    to->insertDevice(device);
    if (ASlotFolder* rack = to->getFolder()) to->setChannelName(rack->getChannelName());
    carry.applyTo(to);
    return true;
}

bool ASlotFolder::dropOnSlot(ASlotFolder* sourceRack, ASlot* sourceSlot, ASlot* targetSlot, bool copy,
                             bool replace, const FUID& droppedClass, CmObject* presetMedium) {
    if (!targetSlot) return true;
    APluginSlot* target = dropInsertSlot(targetSlot);
    // Plug-ins are dropped into plug-in slots of a rack made of them only.
    if (!target || target->getFolder() != this || !allInsertSlots(this)) return false;
    APluginSlot* source = dropInsertSlot(sourceSlot);
    if (sourceSlot && !source) return false;
    if (source && !sourceRack) sourceRack = source->getFolder();
    // Slots move only between racks of the same kind.
    if (source && (!sourceRack || !sameRackName(sourceRack->getName(), getName()))) return false;
    const bool fromHere = source && sourceRack == this;
    if (source == target) return true;
    // Every move, load and removal of the drop is one change of the engine.
    EngineChangeScope change;

    // A replaced slot is free: what is dropped loads there and no plug-in moves.
    if (replace && target->getSlotDevice() && !emptyForDrop(target)) return false;
    const bool targetFree = target->getSlotDevice() == nullptr;
    const int32 targetIndex = target->getIndex();

    if (source) {
        if (!source->getSlotDevice()) return false;
        if (copy || !fromHere) {
            // A new instance from the class id and the dropped plug-in's state.
            IInsertDevices* host = IInsertDevices::instance();
            FUID classId;
            if (!host || !host->getClassId(source->getSlotDevice(), classId)) return false;
            FAttributes state;
            source->getSlotDevice()->storeAttributes(state);
            SlotCarry carry(source);
            if (!targetFree && !makeRoomAt(this, targetIndex)) return false;
            // A move across racks empties the source before the new instance is made.
            if (!copy && !emptyForDrop(source)) return false;
            if (!target->loadPlugin(classId, false, false, false)) return false;
            target->applyDroppedState(state);
            carry.applyTo(target);
            return true;
        }
        if (targetFree) return moveDevice(source, target);
        // A move within the rack: the dragged plug-in leaves its slot, which frees one.
        SlotCarry carry(source);
        if (carry.wasOn) source->getOnValue()->setValueWith(0, true);
        PDevice* device = source->takeDevice();
        if (!makeRoomAt(this, targetIndex)) {
            source->insertDevice(device);
            carry.applyTo(source);
            return false;
        }
        target->insertDevice(device);
        target->setChannelName(getChannelName());
        carry.applyTo(target);
        return true;
    }

    // A dropped class or preset: only a class the slot's registry holds is ever made.
    FUID classId = droppedClass;
    IInsertDevices* host = IInsertDevices::instance();
    if (presetMedium) {
        FUID presetClass;
        if (!host || !host->getPresetClassId(presetMedium, presetClass)) return false;
        if (classId.isValid() && !(classId == presetClass)) return false;
        classId = presetClass;
    }
    if (!slotTakesClass(target, classId)) return false;
    if (!targetFree && !makeRoomAt(this, targetIndex)) return false;
    PDevice* device = target->loadPlugin(classId, true, false, false);
    if (!device) return false;
    target->setChannelName(getChannelName());
    if (presetMedium && !host->loadDroppedPreset(device, presetMedium)) return false;
    return true;
}

int32 ASlotFolder::handleSlotDragging(FMessage* message) {
    ASlotFolder* targetRack = dropRack(message->getObject(kTargetFolderAttribute));
    CmObject* targetObject = message->getObject(kTargetSlotAttribute);
    if (!targetRack && targetObject && targetObject->isTypeOf("ASlot", true))
        targetRack = static_cast<ASlot*>(targetObject)->getFolder();
    if (targetRack != this) return 0;
    ASlot* target =
        targetObject && targetObject->isTypeOf("ASlot", true) ? static_cast<ASlot*>(targetObject) : nullptr;
    CmObject* sourceObject = message->getObject(kSourceSlotAttribute);
    ASlot* source =
        sourceObject && sourceObject->isTypeOf("ASlot", true) ? static_cast<ASlot*>(sourceObject) : nullptr;
    ASlotFolder* sourceRack = dropRack(message->getObject(kSourceFolderAttribute));
    if (!sourceRack && source) sourceRack = source->getFolder();
    const bool copy = message->getInt(kSourceCopyAttribute) == 1;
    const bool replace = message->getInt(kTargetReplaceAttribute) == 1;
    if (replace && target)
        if (PDevice* device = target->getSlotDevice()) {
            String name(device->getTitle());
            name.toWideString();
            String text;
            text.printf(kReplaceQuestion, name.text16());
            text.toWideString();
            if (askUser(text.text16(), AlertKinds::kQuestion, kReplaceButton, kCancelButton) != 1) return 1;
        }
    FUID classId;
    CmObject* uid = message->getObject(kSourceUIDAttribute);
    if (uid && uid->isTypeOf("CmUID", true)) classId = *static_cast<CmUID*>(uid);
    dropOnSlot(sourceRack, source, target, copy, replace, classId,
               message->getObject(kPresetMediumAttribute));
    return 1;
}

int32 ASlotFolder::slotDragFeedback(ASlotFolder* sourceRack, ASlot* source, ASlot* target) {
    if (!source || !target || target->getFolder() != this) return kNoDragFeedback;
    if (!sourceRack) sourceRack = source->getFolder();
    // Slots move only between racks of the same kind.
    if (!sourceRack || !sameRackName(sourceRack->getName(), getName())) return kNoDragFeedback;
    // A frozen rack keeps its pre-fader slots.
    UValue* resetValue = getValue("reset");
    if (resetValue && !resetValue->plugIsEnabled() && target->getIndex() < getPreFaderCount())
        return kNoDragFeedback;
    if (source == target) return kDragOwnSlot;
    if (!target->getSlotDevice()) return kDragOntoEmpty;
    if (target->getIndex() < source->getIndex()) return kDragShiftDown;
    for (int32 i = target->getIndex() + 1; i < countSlots(); ++i)
        if (ASlot* after = getSlot(i); after && !after->getSlotDevice()) return kDragShiftDown;
    return kDragShiftUp;
}

int32 ASlotFolder::replaceFeedback(int32 frame, bool replaceHeld) {
    if (replaceHeld && (frame == kDragShiftDown || frame == kDragShiftUp)) return kDragReplace;
    if (!replaceHeld && frame == kDragReplace) return kDragShiftDown;
    return frame;
}

bool ASlotFolder::acceptsDroppedClass(ASlot* target, const FUID& classId) {
    if (!dropInsertSlot(target) || target->getFolder() != this) return false;
    return slotTakesClass(dropInsertSlot(target), classId);
}
