/*
 * Performs and reverses four edits on the user attributes held by a PMarkerAttributeSettings. A
 * constructor given an ID turns it into a name and type at once, and doIt and undoIt ask the
 * settings for the current ID each time. Removal also fills a list of marker values in doIt and
 * writes them back in undoIt. Without settings every doIt and undoIt returns false.
 */
#include "sequencer/model/markers/muserattributecommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"

// MUserAttributeCommand has no entry of its own, so each command names MCommand as its parent,
// matching its CMOBJECT_CLASS line.
CMOBJECT_REGISTER(MAddUserAttributeCommand, MCommand, 0)
CMOBJECT_REGISTER(MRemoveUserAttributeCommand, MCommand, 0)
CMOBJECT_REGISTER(MChangeUserAttributeNameCommand, MCommand, 0)
CMOBJECT_REGISTER(MChangeUserAttributeTypeCommand, MCommand, 0)

IEventObject* queryMarkerAttributes(MMarkerEvent* marker) {
    void* attributes = nullptr;
    // Null also stands for a marker that does not offer the interface, so one test covers both
    // cases.
    if (!marker || marker->queryInterface(IEventObject::iid, &attributes) != kResultOk) return nullptr;
    return static_cast<IEventObject*>(attributes);
}

// ---- the base ----

MUserAttributeCommand::MUserAttributeCommand(PMarkerAttributeSettings* settings) : settings(settings) {
    if (settings) settings->addRef();
}

// The copy needs its own reference because its destructor releases one.
MUserAttributeCommand::MUserAttributeCommand(const MUserAttributeCommand& other)
    : MCommand(other), settings(other.settings) {
    if (settings) settings->addRef();
}

MUserAttributeCommand::~MUserAttributeCommand() {
    if (settings) settings->release();
}

// Adding, renaming and retyping inherit this and report no objects; only removal overrides it.
void MUserAttributeCommand::getObjects(CmContainer*, CmContainer*) {}

// ---- adding ----

MAddUserAttributeCommand::MAddUserAttributeCommand(const char16* name, int32 type,
                                                   PMarkerAttributeSettings* settings)
    : MUserAttributeCommand(settings), name(name ? name : u""), type(type) {}

bool MAddUserAttributeCommand::doIt() {
    if (!settings) return false;
    // An attribute already present under this name and type counts as success, and no second one
    // is added.
    if (settings->findIDString(name.text16(), type, true)) return true;
    return settings->addUserAttribute(name.text16(), type) != nullptr;
}

bool MAddUserAttributeCommand::undoIt() {
    if (!settings) return false;
    return settings->removeUserAttribute(settings->findIDString(name.text16(), type, false), nullptr);
}

// ---- removing ----

MRemoveUserAttributeCommand::MRemoveUserAttributeCommand(const char8* idString,
                                                         PMarkerAttributeSettings* settings)
    : MUserAttributeCommand(settings) {
    if (!settings) return;
    const char16* known = settings->getName(idString);
    name.assign(known ? known : u"");
    type = settings->getType(idString);
}

MRemoveUserAttributeCommand::MRemoveUserAttributeCommand(const MRemoveUserAttributeCommand& other)
    : MUserAttributeCommand(other), name(other.name), type(other.type) {
    // Entries go through recordRemovedValue so that this copy holds its own marker references;
    // copying the vector alone would make two destructors release the same ones.
    for (const SavedValue& entry : other.saved) recordRemovedValue(entry.marker, entry.value);
}

MRemoveUserAttributeCommand::~MRemoveUserAttributeCommand() {
    clearSavedValues();
}

void MRemoveUserAttributeCommand::clearSavedValues() {
    for (SavedValue& entry : saved)
        if (entry.marker) entry.marker->release();
    saved.clear();
}

void MRemoveUserAttributeCommand::recordRemovedValue(MMarkerEvent* marker, const FTaggedValue& value) {
    if (!marker) return;
    marker->addRef();
    // Room grows in steps of at least ten: the 1st value reserves 10, and with a capacity of
    // exactly 10 the 11th reserves 20.
    if (saved.capacity() == saved.size()) saved.reserve(saved.size() + 10);
    saved.push_back({marker, value});
}

bool MRemoveUserAttributeCommand::doIt() {
    if (!settings) return false;
    // Undo leaves the list filled, so a redo must empty it first; otherwise 3 values would become
    // 6 after the second removal. The removal then gets this command as the receiver of the values
    // it takes.
    clearSavedValues();
    return settings->removeUserAttribute(settings->findIDString(name.text16(), type, false), this);
}

bool MRemoveUserAttributeCommand::undoIt() {
    if (!settings) return false;
    const char8* id = settings->findIDString(name.text16(), type, true);
    // The re-created attribute may carry another ID than the removed one, so the values below are
    // filed under the ID found here.
    if (!id) id = settings->addUserAttribute(name.text16(), type);
    if (!id) return false;
    // A private copy keeps the ID usable through the loop, whatever happens to the text behind the
    // returned pointer.
    const String idString(id);
    for (SavedValue& entry : saved) {
        if (IEventObject* attributes = queryMarkerAttributes(entry.marker)) {
            attributes->setAttribute(idString.text8(), entry.value, true);
            attributes->release();
        }
    }
    return true;
}

// Before the first doIt the list is empty and nothing is added. Either container may be null;
// entries without a null check are sound because recordRemovedValue refuses null markers.
void MRemoveUserAttributeCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    for (SavedValue& entry : saved) {
        if (objects) objects->add(entry.marker);
        // The node that holds the marker (a marker keeps no node of its own).
        MDataNode* node = entry.marker->getParentNode();
        if (nodes && node && !nodes->containsIdentical(node)) nodes->add(node);
    }
}

// ---- renaming ----

MChangeUserAttributeNameCommand::MChangeUserAttributeNameCommand(const char8* idString, const char16* newName,
                                                                 PMarkerAttributeSettings* settings)
    : MUserAttributeCommand(settings), newName(newName ? newName : u"") {
    if (!settings) return;
    const char16* known = settings->getName(idString);
    oldName.assign(known ? known : u"");
    type = settings->getType(idString);
}

bool MChangeUserAttributeNameCommand::doIt() {
    if (!settings) return false;
    // The lookup name swaps with direction: renaming "Mood" to "Scene" searches "Mood" here and
    // "Scene" in undoIt, with the same type. No match means false and no rename.
    const char8* id = settings->findIDString(oldName.text16(), type, true);
    return id && settings->renameUserAttribute(id, newName.text16());
}

bool MChangeUserAttributeNameCommand::undoIt() {
    if (!settings) return false;
    const char8* id = settings->findIDString(newName.text16(), type, true);
    return id && settings->renameUserAttribute(id, oldName.text16());
}

// ---- retyping ----

MChangeUserAttributeTypeCommand::MChangeUserAttributeTypeCommand(const char8* idString, int32 newType,
                                                                 PMarkerAttributeSettings* settings)
    : MUserAttributeCommand(settings), newType(newType) {
    if (!settings) return;
    const char16* known = settings->getName(idString);
    name.assign(known ? known : u"");
    oldType = settings->getType(idString);
}

bool MChangeUserAttributeTypeCommand::doIt() {
    if (!settings) return false;
    const char8* id = settings->findIDString(name.text16(), oldType, true);
    return id && settings->changeUserAttributeType(id, newType);
}

bool MChangeUserAttributeTypeCommand::undoIt() {
    if (!settings) return false;
    // The attribute now has the new type, so undo must search with it: after a change from 0 to 2,
    // doIt searched with 0 and this searches with 2.
    const char8* id = settings->findIDString(name.text16(), newType, true);
    return id && settings->changeUserAttributeType(id, oldType);
}
