/*
 * Moves a list of category and name pairs between memory and two stored forms: attributes, which
 * keep both strings of an item, and a binary archive, which carries the names alone. Both readers
 * append to the items already held and skip unusable entries, so an answer of false can still
 * leave a partly filled list.
 */
#include "sequencer/mixer/studio/pstudiosetup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/mixer/devices/pdevice.h"

CMOBJECT_REGISTER(PStudioSetupItem, CmObject, 0)
CMOBJECT_REGISTER(PStudioSetup, CmObject, 0)

PStudioSetupItem::PStudioSetupItem(const ConstString& category, const ConstString& name)
    : category(category), name(name) {}

PStudioSetupItem::PStudioSetupItem(const PStudioSetupItem& other)
    : CmObject(other), category(other.category), name(other.name) {}

bool PStudioSetupItem::storeAttributes(FAttributes& attributes) {
    return attributes.setString("Category", category) && attributes.setString("Name", name);
}

bool PStudioSetupItem::restoreAttributes(FAttributes& attributes) {
    // Cleared first so that a reused item cannot keep old text; an absent category is accepted and
    // stays empty, while an empty name fails.
    category.assign(static_cast<const char8*>(nullptr));
    name.assign(static_cast<const char8*>(nullptr));
    attributes.getString("Category", category);
    return attributes.getString("Name", name) && !name.isEmpty();
}

PStudioSetup::PStudioSetup() {
    items.setOwnership(CmContainer::kOwning);
}

PStudioSetup::PStudioSetup(const PStudioSetup& other) : CmObject(other) {
    items.setOwnership(CmContainer::kOwning);
    // Each item is duplicated because both lists own their items; shared pointers would be
    // released twice.
    for (int32 i = 0; i < other.countItems(); i++) addItem(new PStudioSetupItem(*other.getItem(i)));
}

void PStudioSetup::addItem(PStudioSetupItem* item) {
    // When the array refuses the item, the reference taken over is dropped here, or it would leak.
    if (item && !items.add(item)) item->release();
}

PStudioSetupItem* PStudioSetup::getItem(int32 index) const {
    return static_cast<PStudioSetupItem*>(items.at(index));
}

bool PStudioSetup::storeAttributes(FAttributes& attributes) {
    bool ok = true;
    for (int32 i = 0; i < countItems(); i++)
        if (!attributes.storeObjectToSubList("Devices", getItem(i), false)) ok = false;
    return ok;
}

bool PStudioSetup::restoreAttributes(FAttributes& attributes) {
    bool ok = true;
    // Reading advances a position kept in the attributes, so it must start from the front.
    attributes.rewindList("Devices");
    const int32 n = attributes.getListCount("Devices");
    for (int32 i = 0; i < n; i++) {
        FAttributes* element = attributes.getNextFromSubList("Devices");
        if (!element) {
            ok = false;
            break;
        }
        auto* item = new PStudioSetupItem;
        if (item->restoreAttributes(*element))
            addItem(item);
        else {
            item->release();
            ok = false;
        }
        element->release();
    }
    return ok;
}

bool PStudioSetup::load(CmArchive& archive) {
    CmArray names;
    names.setOwnership(CmContainer::kOwning);
    // Entries read before a failure are still used below.
    const bool ok = names.load(archive);
    bool allNames = true;
    for (int32 i = 0; i < names.count(); i++) {
        CmObject* entry = names.at(i);
        if (!entry || !entry->isTypeOf("CmString")) {
            // With three entries whose second is no CmString, the first and third become items and
            // the answer is false.
            allNames = false;
            continue;
        }
        const String& name = static_cast<CmString*>(entry)->getString();
        // Unlike in restoreAttributes, an empty name does not affect the answer.
        if (name.isEmpty()) continue;
        addItem(new PStudioSetupItem(ConstString(PDevice::kDefaultDeviceClass), name));
    }
    return ok && allNames;
}

bool PStudioSetup::save(CmArchive& archive) {
    CmArray names;
    names.setOwnership(CmContainer::kOwning);
    // The category is lost here; load gives every item the default one.
    for (int32 i = 0; i < countItems(); i++) names.add(new CmString(getItem(i)->getName()));
    return names.save(archive);
}
