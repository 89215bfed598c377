/*
 * Implements the marker events: creation by class id, interface lookup, persistence, numbering and
 * user attributes. A marker that joins a track passes through refresh, which replaces an ID
 * already taken there; other ID edits go through MMarkerIdCommand, which swaps numbers with the
 * present holder. User attributes are kept as texts in one attribute tree, and the nested event
 * interface sends names with the user prefix to that tree and other names to its base. Load and
 * restore both finish, after the event part, by setting the kind flag, dropping the copy mark and
 * ensuring the tree.
 */
#include "sequencer/model/markers/mmarkerevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkeridcommand.h"
#include "sequencer/model/markers/mmarkertrackevent.h"

#include <cstring>
#include <strings.h>

CMOBJECT_REGISTER(MMarkerEvent, MEvent, 0)
CMOBJECT_REGISTER(MRangeMarkerEvent, MMarkerEvent, 0)
CMOBJECT_REGISTER(MCycleEvent, MMarkerEvent, 0)

namespace {

// The object has more than one base, so the cast fixes which part the caller receives: the
// IMarkerEvent one.
FUnknown* newMarkerEventInterface() {
    return static_cast<IMarkerEvent*>(new MMarkerEvent);
}

FUnknown* newRangeMarkerEventInterface() {
    return static_cast<IMarkerEvent*>(new MRangeMarkerEvent);
}

const TUID kMarkerClassId = MMarkerEvent::classId;
const TUID kRangeMarkerClassId = MRangeMarkerEvent::classId;
MetaClass markerEventById(nullptr, &newMarkerEventInterface, &kMarkerClassId, nullptr, 0);
MetaClass rangeMarkerEventById(nullptr, &newRangeMarkerEventInterface, &kRangeMarkerClassId, nullptr, 0);

// While this is null, reading a user attribute through the event interface ends in kNoType and
// answers kResultFalse, even when the tree holds a text for the key.
MMarkerEvent::UserAttributeTypeLookup userAttributeTypeLookup = nullptr;

} // namespace

void MMarkerEvent::setUserAttributeTypeLookup(UserAttributeTypeLookup lookup) {
    userAttributeTypeLookup = lookup;
}

MMarkerEvent::UserAttributeTypeLookup MMarkerEvent::getUserAttributeTypeLookup() {
    return userAttributeTypeLookup;
}

MMarkerEvent::MMarkerEvent() {
    setFlag(kMarkerFlags | kNotTrimmable, true);
    ensureUserAttributes();
}

// markerObject is not taken from the source: its member initializer binds it to the new object, so
// the copy's event interface edits the copy. The defaulted copy constructors of the derived
// classes run through here, so their clones carry the copy mark too.
MMarkerEvent::MMarkerEvent(const MMarkerEvent& other)
    : MEvent(other), IMarkerEvent(), start(other.start), name(other.name), id(other.id) {
    // The copied event part holds a copy of the source's user-attribute tree.
    ensureUserAttributes();
    setAttributeInt(kCopyMarkId, 1, EventAttributes::kNotStored | EventAttributes::kNotCopied);
}

tresult MMarkerEvent::queryInterface(const TUID& queried, void** obj) {
    if (queried == IMarkerEvent::iid) {
        addRef();
        *obj = static_cast<IMarkerEvent*>(this);
        return kResultOk;
    }
    // Must be answered before the base is asked: markerObject is the part that knows the
    // user-attribute names. The reference is counted on the marker, which holds markerObject as a
    // member and so keeps it alive.
    if (queried == IEventObject::iid || queried == IEventObject::kAlternateIid) {
        addRef();
        *obj = static_cast<IEventObject*>(&markerObject);
        return kResultOk;
    }
    return MEvent::queryInterface(queried, obj);
}

// The edit context must stand for a marker track, since the command looks for the present holder
// of newId there. With a command target the command is submitted and not released here; without
// one it runs at once and is released. kResultOk means that the command was handed on, not that
// the ID changed: doIt refuses when the marker it would swap with cannot move.
tresult MMarkerEvent::setID(FUnknown* editContext, int32 newId, FUnknown* commandTarget) {
    CmObject* object = castToCmObject(editContext);
    if (!object || !object->isTypeOf("MEditContext")) return kInvalidArgument;
    MMarkerTrackEvent* track = castToMarkerTrack(static_cast<MEditContext*>(object)->getObject());
    if (!track) return kInvalidArgument;
    auto* command = new MMarkerIdCommand(this, track, newId, nullptr);
    if (auto* target = dynamic_cast<MCommandTarget*>(castToCmObject(commandTarget))) {
        target->submit(command);
        return kResultOk;
    }
    MCommand::execute(command);
    command->release();
    return kResultOk;
}

void MMarkerEvent::applyKindFlags() {
    setFlag(kNotTrimmable, true);
}

// Reads in the order save writes: name, ID, event part. Name and ID are both read before either is
// stored, so a stream that fails in these two leaves the marker as it was.
bool MMarkerEvent::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    String loaded;
    if (!loaded.readFromArchive(archive)) {
        archive.setError(CmArchive::kStreamError, "MMarkerEvent");
        return false;
    }
    int32 loadedId = 0;
    if (!stream->readInt32(loadedId)) {
        archive.setError(CmArchive::kStreamError, "MMarkerEvent");
        return false;
    }
    // An empty text reads back as an 8-bit one: the name stays a wide text, as setName keeps it,
    // so that the attribute tree of a loaded marker is the one it was saved from.
    setName(loaded.isEmpty() ? nullptr : loaded.text16());
    // Goes through setIDDirect so that the write count rises and an index by ID can notice the
    // change.
    setIDDirect(loadedId);
    // The result is kept rather than returned at once, so that flag, mark and tree are put in
    // order even when the event part fails.
    const bool loadedEvent = MEvent::load(archive);
    // Comes after the event part so that the class, not the loaded data, decides the trim flag.
    // The call is virtual: a range marker clears the flag here.
    applyKindFlags();
    // The copy mark is never written: one read from outside is forged.
    removeAttribute(kCopyMarkId);
    ensureUserAttributes();
    return loadedEvent && archive.checkStream() == 0;
}

bool MMarkerEvent::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (!name.writeToArchive(archive) || !stream->writeInt32(id)) return false;
    if (!MEvent::save(archive)) return false;
    return archive.checkStream() == 0;
}

bool MMarkerEvent::storeAttributes(FAttributes& attributes) {
    MEvent::storeAttributes(attributes);
    attributes.setString(kNameKey, name);
    attributes.setInt(kIdKey, id);
    return true;
}

// A key that is absent leaves the present name or ID untouched.
bool MMarkerEvent::restoreAttributes(FAttributes& attributes) {
    String stored;
    if (attributes.getString(kNameKey, stored)) name = stored;
    int32 storedId = 0;
    if (attributes.getInt(kIdKey, storedId)) setIDDirect(storedId);
    MEvent::restoreAttributes(attributes);
    applyKindFlags();
    // As in load, a mark from stored data must not survive, or takeCopyMark would treat the
    // restored marker as a fresh copy.
    removeAttribute(kCopyMarkId);
    ensureUserAttributes();
    return true;
}

void MMarkerEvent::setName(const char16* newName) {
    name = newName ? newName : u"";
}

const char16* MMarkerEvent::getName() const {
    return name.text16();
}

bool MMarkerEvent::hasKindName(const char8* kind) const {
    return kind && strcasecmp(kind, kKindName) == 0;
}

// Goes from the parent node to its primary user; a marker without a parent node has no track.
MMarkerTrackEvent* MMarkerEvent::getMarkerTrack() const {
    MDataNode* node = getParentNode();
    return node ? castToMarkerTrack(node->getPrimaryUser()) : nullptr;
}

bool MMarkerEvent::refresh() {
    MMarkerTrackEvent* track = getMarkerTrack();
    if (!track) return false;
    if (!track->isIdUnique(this)) {
        // Position and cycle markers draw from separate number series. Example: a position marker
        // with ID 3 joins a track where another position marker holds 3; if the next free number
        // is 5, the newcomer becomes 5 and the other keeps 3. An MCycleEvent counts as zero-length
        // and takes a position number.
        const int32 free = isZeroLength() ? track->nextPositionMarkerId() : track->nextCycleMarkerId();
        auto* command = new MMarkerIdCommand(this, track, free, nullptr);
        // Run directly instead of submitted to a target. Using the command still reports the
        // change to the node through eventChanged.
        MCommand::execute(command);
        command->release();
    }
    return MEvent::refresh();
}

bool MMarkerEvent::hasCopyMark() const {
    const FIntIDAttribute* entry = findAttribute(kCopyMarkId);
    return entry && entry->isInteger() && entry->getInt() != 0;
}

bool MMarkerEvent::takeCopyMark(MDataNode* node) {
    if (!hasCopyMark()) return false;
    // The mark goes before the track is examined, so it is used up even when the answer is false,
    // and a second call finds none.
    removeAttribute(kCopyMarkId);
    MEvent* owner = node ? node->getPrimaryUser() : nullptr;
    if (!owner || !owner->isTrack()) return false;
    MMarkerTrackEvent* track = castToMarkerTrack(owner);
    return track && track->isIdUnique(this);
}

// The returned tree is borrowed: the attribute owns it, and callers must not release it. An entry
// that holds no FAttributes does not count as a tree, so a new one is set under the same id. If
// that fails, the new tree is released and null comes back, which is why callers test the result.
FAttributes* MMarkerEvent::ensureUserAttributes() {
    if (const FIntIDAttribute* entry = findAttribute(kUserAttributesId)) {
        CmObject* object = const_cast<FIntIDAttribute*>(entry)->getObject();
        if (object && object->isTypeOf("FAttributes")) return static_cast<FAttributes*>(object);
    }
    auto* tree = new FAttributes;
    if (!setAttributeObjectByKind(kUserAttributesId, tree, EventAttributes::kOwnedObject)) {
        tree->release();
        return nullptr;
    }
    return tree;
}

bool MMarkerEvent::isUserAttributeName(const char8* text) {
    return text && std::strncmp(text, kUserPrefix, kUserPrefixLength) == 0;
}

bool MMarkerEvent::getUserAttributeText(const char8* key, String& out) {
    FAttributes* tree = ensureUserAttributes();
    return tree && key && tree->getString(key, out);
}

// Values are stored as texts, so the type decides only how a text is read; the same entry can be
// read as text, number or check box. On kResultFalse, out is left untouched.
int32 MMarkerEvent::getUserAttribute(const char8* key, int32 type, FTaggedValue& out) {
    FAttributes* tree = ensureUserAttributes();
    if (!tree || !key) return kResultFalse;
    FStringIDAttribute* entry = tree->find(key);
    if (!entry || !entry->isString()) return kResultFalse;
    switch (type) {
    case kTextType: {
        out.clear();
        out.type = FTaggedValue::kString16;
        out.value.string16 = entry->getString16();
        return kResultOk;
    }
    case kNumberType: {
        String text(entry->getString16());
        double number = 0.0;
        // A text that cannot be scanned reads as 0.0 and still answers kResultOk, so a caller
        // cannot tell it from a stored zero.
        if (!text.scanFloat(number, 0)) number = 0.0;
        out.clear();
        out.type = FTaggedValue::kFloat;
        out.value.floatValue = number;
        return kResultOk;
    }
    case kCheckBoxType: {
        const char16* text = entry->getString16();
        out.clear();
        out.type = FTaggedValue::kInteger;
        // Only the first character counts: "1" and "yes" give 1, while an empty text, "0" and "01"
        // give 0.
        out.value.intValue = (text && text[0] != 0 && text[0] != u'0') ? 1 : 0;
        return kResultOk;
    }
    default:
        return kResultFalse;
    }
}

bool MMarkerEvent::setUserAttribute(const char8* key, const FTaggedValue& value) {
    FAttributes* tree = ensureUserAttributes();
    if (!tree || !key) return false;
    // Lets through the four kinds that are turned into text below; any other kind is refused
    // before the tree is touched.
    switch (value.getKind()) {
    case FTaggedValue::kString8:
    case FTaggedValue::kString16:
    case FTaggedValue::kInteger:
    case FTaggedValue::kFloat:
        break;
    default:
        return false;
    }
    String text(value);
    return tree->setString(key, text);
}

bool MMarkerEvent::removeUserAttribute(const char8* key) {
    FAttributes* tree = ensureUserAttributes();
    return tree && key && tree->remove(key);
}

// --- the marker's event interface ---

tresult MMarkerEvent::MarkerEventObject::setAttribute(const char8* attributeName, const FTaggedValue& value,
                                                      bool persistent) {
    if (!isUserAttributeName(attributeName))
        return MEventObject::setAttribute(attributeName, value, persistent);
    // User attributes live in the tree their readers look at, whatever the persistence asked.
    if (marker.isReadOnly()) return kResultFalse;
    // The two refusals differ: kResultFalse stands for a read-only marker, kNotImplemented for a
    // value that could not be stored.
    return marker.setUserAttribute(attributeName, value) ? kResultOk : kNotImplemented;
}

tresult MMarkerEvent::MarkerEventObject::getAttribute(const char8* attributeName, FTaggedValue& out) {
    if (!isUserAttributeName(attributeName)) return MEventObject::getAttribute(attributeName, out);
    // The type of a key is defined per project and found through the track's root, so a marker
    // outside a marker track cannot read its user attributes here. hasAttribute needs no track and
    // can still answer true for the same key.
    MMarkerTrackEvent* track = marker.getMarkerTrack();
    if (!track) return kResultFalse;
    const int32 type =
        userAttributeTypeLookup ? userAttributeTypeLookup(track->getRoot(), attributeName) : kNoType;
    return marker.getUserAttribute(attributeName, type, out);
}

bool MMarkerEvent::MarkerEventObject::hasAttribute(const char8* attributeName) {
    if (!isUserAttributeName(attributeName)) return MEventObject::hasAttribute(attributeName);
    FAttributes* tree = marker.ensureUserAttributes();
    return tree && tree->find(attributeName) != nullptr;
}

tresult MMarkerEvent::MarkerEventObject::removeAttribute(const char8* attributeName) {
    if (!isUserAttributeName(attributeName)) return MEventObject::removeAttribute(attributeName);
    if (marker.isReadOnly()) return kResultFalse;
    return marker.removeUserAttribute(attributeName) ? kResultOk : kResultFalse;
}

// --- cycle markers ---

MRangeMarkerEvent::MRangeMarkerEvent() {
    // The base constructor has just set this flag, and a virtual call made there would not reach
    // this class, so it is cleared here.
    setFlag(kNotTrimmable, false);
}

void MRangeMarkerEvent::applyKindFlags() {
    setFlag(kNotTrimmable, false);
}

bool MRangeMarkerEvent::hasKindName(const char8* kind) const {
    return kind && (strcasecmp(kind, kRangeKindName) == 0 || MMarkerEvent::hasKindName(kind));
}

namespace {

// Whether the event's registered class is the given one or derives from it: the walk up the
// class records compares pointers, cheap enough for the searches that test every marker of a
// track (the type test by name compares texts).
bool markerClassDerivesFrom(const MEvent* event, const MetaClass* wanted) {
    // A null event gives an empty walk and so false, which lets castToMarker and isCycleMarker
    // accept null.
    for (const MetaClass* meta = event ? event->getMetaClass() : nullptr; meta; meta = meta->getParent())
        if (meta == wanted) return true;
    return false;
}

} // namespace

MMarkerEvent* castToMarker(MEvent* event) {
    return markerClassDerivesFrom(event, &MMarkerEvent::metaClass) ? static_cast<MMarkerEvent*>(event)
                                                                   : nullptr;
}

// An MCycleEvent is not a cycle marker despite its name: it derives from MMarkerEvent directly, so
// the walk never meets MRangeMarkerEvent.
bool isCycleMarker(const MEvent* event) {
    return markerClassDerivesFrom(event, &MRangeMarkerEvent::metaClass);
}
