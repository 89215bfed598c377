#include "sequencer/model/edit/events/mevent.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/events/meditmethods.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/events/mpart.h"
#include "sequencer/model/edit/meventcontroller.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mnodepath.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/values/text/utexteditorbuffer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(MEvent, CmIDLink, 1)

MEvent::MEvent() = default;

// The copy starts with cleared links: the source's neighbours belong to the source's list, and a
// copy that kept them would walk another list's events (previousOfSameClass). Every attribute
// entry is cloned, also those left out of a track's deep copy (their mark only concerns that
// copy), except the cached controller: it serves the source event, and the copy makes its own
// when asked. A source without list gives a copy without list.
MEvent::MEvent(const MEvent& other) : CmIDLink(), flags(other.flags & ~uint32(kNotCopiedFlags)) {
    if (!other.attributes) return;
    CmOrderedArray* list = getOrCreateAttributeList(&attributes);
    if (!list) return;
    const int32 total = other.attributes->count();
    for (int32 i = 0; i < total; ++i) {
        auto* entry = static_cast<FIntIDAttribute*>(other.attributes->at(i));
        if (entry->getId() == EventAttributes::kController) continue;
        CmObject* copy = entry->clone();
        if (copy && !list->add(copy)) copy->release();
    }
}

MEvent::~MEvent() {
    // A controller that outlives the event must not keep a pointer to it.
    if (CmObject* cached = getCachedEventController())
        if (auto* known = dynamic_cast<MEventController*>(cached)) known->ownerDestroyed(this);
    if (attributes) attributes->release();
}

int32 MEvent::compare(const CmObject* other) const {
    const MEvent* event = other ? castToMEvent(const_cast<CmObject*>(other)) : nullptr;
    if (!event) return 0;
    const double a = getStart();
    const double b = event->getStart();
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

tresult MEvent::queryInterface(const TUID& id, void** obj) {
    if (id == IEventObject::iid || id == IEventObject::kAlternateIid) {
        addRef();
        *obj = static_cast<IEventObject*>(&eventObject);
        return kResultOk;
    }
    return CmIDLink::queryInterface(id, obj);
}

namespace {

// Entries marked not stored are never written; during the deep copy of a track those marked not
// copied are left out as well.
bool isStoredEventEntry(const FAttributeValue* entry) {
    if (entry->hasMark(FAttributeValue::kNotStored) || entry->hasMark(FAttributeValue::kPointer))
        return false;
    return !(CopyModeFlags::restoreMode & CopyModeFlags::kCopy) ||
           !entry->hasMark(FAttributeValue::kNotCopied);
}

bool attributesOnly() {
    return (CopyModeFlags::storeMode & CopyModeFlags::kAttributesOnly) != 0;
}

// An attribute entry's smallest binary form: its id and its flag word.
constexpr int64 kSmallestEventEntry = 4 + 2;

// Reads the additional attribute list of the binary form into *member. Entries are read one by
// one, never reserved by the stored count; one that fails alone is dropped.
bool loadAttributeEntries(CmOrderedArray** member, CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream->readInt32(count)) {
        archive.setError(CmArchive::kStreamError, "MEvent");
        return false;
    }
    if (count < 0) {
        archive.setError(CmArchive::kNegativeLength, "MEvent");
        return false;
    }
    if (count == 0) return true;
    const int64 remaining = stream->remainingBytes();
    if (remaining >= 0 && int64(count) > remaining / kSmallestEventEntry) {
        archive.setError(CmArchive::kStreamError, "MEvent");
        return false;
    }
    CmOrderedArray* list = getOrCreateAttributeList(member);
    if (!list) return false;
    list->removeAll();
    for (int32 i = 0; i < count; ++i) {
        auto* entry = new (std::nothrow) FIntIDAttribute();
        if (!entry) return false;
        const int32 errorsBefore = archive.countErrors();
        if (!entry->load(archive)) {
            entry->release();
            // An entry that fails without saying why ran out of data.
            if (archive.countErrors() == errorsBefore) archive.setError(CmArchive::kStreamError, "MEvent");
            const int32 status = archive.getStatus();
            if (status == CmArchive::kStreamError || status == CmArchive::kNegativeLength) return false;
            archive.resetStatus();
            continue;
        }
        // A copy's mark of its source lives only while the program runs and is never written:
        // one read from outside is forged and could name any object as an event.
        if (entry->getId() == EventAttributes::kCopySource) {
            entry->release();
            continue;
        }
        if (!list->add(entry)) {
            entry->release();
            return false;
        }
    }
    return true;
}

} // namespace

uint32 MEvent::storedFlags() const {
    return flags & getStorableFlags() & 0xFFFFu;
}

bool MEvent::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    uint16 stored = 0;
    double start = 0.0, length = 0.0, offset = 0.0;
    if (!stream->readUInt16(stored) || !stream->readDouble(start) || !stream->readDouble(length) ||
        !stream->readDouble(offset)) {
        archive.setError(CmArchive::kStreamError, "MEvent");
        return false;
    }
    // Only bits that are ever stored are taken: selection, recording and group membership come
    // from the live model, never from a file. A start or length that is not finite would break
    // every ordering and extent of the node, so the event is refused.
    if (!std::isfinite(start) || !std::isfinite(length)) {
        archive.setError(CmArchive::kObjectError, "MEvent");
        return false;
    }
    flags |= uint32(stored) & getStorableFlags();
    setStart(start);
    setLength(length);
    setOffset(offset);

    CmObject* node = archive.readObject("MDataNode");
    if (node) {
        setDataNode(static_cast<MDataNode*>(node));
        node->release();
    } else {
        if (archive.getStatus() != 0) return false;
        setDataNode(nullptr);
    }

    if (archive.getClassVersion("MEvent") >= 1 && !loadAttributeEntries(&attributes, archive)) return false;
    return archive.checkStream() == 0;
}

bool MEvent::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (!stream->writeUInt16(uint16(storedFlags())) || !stream->writeDouble(getStart()) ||
        !stream->writeDouble(getLength()) || !stream->writeDouble(getOffset()))
        return false;
    if (!archive.writeObject(getDataNode())) return false;

    if (!saveAttributeList(archive)) return false;
    return archive.checkStream() == 0;
}

bool MEvent::saveAttributeList(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const int32 total = attributes ? attributes->count() : 0;
    int32 stored = 0;
    for (int32 i = 0; i < total; ++i)
        if (isStoredEventEntry(static_cast<FAttributeValue*>(attributes->at(i)))) ++stored;
    if (!stream->writeInt32(stored)) return false;
    for (int32 i = 0; i < total; ++i) {
        auto* entry = static_cast<FIntIDAttribute*>(attributes->at(i));
        if (isStoredEventEntry(entry) && !entry->save(archive)) return false;
    }
    return true;
}

bool MEvent::loadAttributeList(CmArchive& archive) {
    if (!archive.getStream()) return false;
    return loadAttributeEntries(&attributes, archive);
}

bool MEvent::storeAttributes(FAttributes& tree) {
    if (!attributesOnly()) {
        if (const uint32 stored = storedFlags()) tree.setInt(kFlagsKey, int64(stored));
        tree.setFloat(kStartKey, getStart());
        tree.setFloat(kLengthKey, getLength());
        const double offset = getOffset();
        if (offset != 0.0 || std::isnan(offset)) tree.setFloat(kOffsetKey, offset);
    }
    storeNode(tree);
    tree.storeAdditionalAttributes(&attributes);
    return true;
}

bool MEvent::storeNode(FAttributes& tree) {
    if (MDataNode* node = getDataNode()) tree.setObject(kNodeKey, node, false);
    return true;
}

bool MEvent::restoreNode(FAttributes& tree) {
    // The read object is type-tested as a data node; anything else counts as missing.
    CmObject* object = tree.getObject(kNodeKey, "MDataNode");
    MDataNode* node = object && object->isTypeOf("MDataNode") ? static_cast<MDataNode*>(object) : nullptr;
    setDataNode(node);
    if (object) object->release();
    return true;
}

bool MEvent::restoreAttributes(FAttributes& tree) {
    // As in load: only storable flag bits are taken, and a start or length that is not finite is
    // not applied (the result is then false).
    if (attributesOnly()) {
        if (!getDataNode()) restoreNode(tree);
        // Only entries with ids the event does not have yet are taken.
        const bool marked = findAttribute(EventAttributes::kCopySource) != nullptr;
        tree.restoreAdditionalAttributes(&attributes, FAttributes::kAdditionalAttributesKey, true);
        // A stored copy-source mark is forged (see the binary form).
        if (!marked) removeAttribute(EventAttributes::kCopySource);
        return true;
    }
    bool ok = true;
    int64 stored = 0;
    if (tree.getInt(kFlagsKey, stored)) flags |= uint32(stored) & getStorableFlags();
    double value = 0.0;
    if (tree.getFloat(kStartKey, value)) {
        if (std::isfinite(value))
            setStart(value);
        else
            ok = false;
    }
    if (tree.getFloat(kLengthKey, value)) {
        if (std::isfinite(value))
            setLength(value);
        else
            ok = false;
    }
    setOffset(tree.getFloat(kOffsetKey, value) ? value : 0.0);
    restoreNode(tree);
    tree.restoreAdditionalAttributes(&attributes);
    // A stored copy-source mark is forged (see the binary form).
    removeAttribute(EventAttributes::kCopySource);
    return ok;
}

int32 MEvent::getEditLock() const {
    return ((flags & kPositionLock) ? 1 : 0) | ((flags & kSizeLock) ? 2 : 0) |
           ((flags & kFullEditLock) ? 4 : 0);
}

bool MEvent::canTrim() const {
    return canEdit() && !(flags & kSizeLock) && !isPointEvent() && !(flags & kNotTrimmable);
}

MRoot* MEvent::getRoot() const {
    MDataNode* node = getDataNode();
    return node ? node->getRoot() : nullptr;
}

bool MEvent::hasContentNode() const {
    return getDataNode() != nullptr && !isPointEvent();
}

namespace {

// The events below parent in the event tree. A media descriptor of the pool (an audio clip that
// an audio event plays) is the event's data node but not part of the tree: its own events
// (regions, markers, hit points) lie in clip time, and one clip serves many events.
MAccessor* contentAccessor(MEvent* parent) {
    MDataNode* node = parent->getDataNode();
    if (node && node->isTypeOf("PMediaDescriptor")) return nullptr;
    return parent->newAccessor(MAccessor::kRead);
}

struct EventContentWalk;

template <class Visit> bool walkDepthFirst(MEvent* parent, Visit& visit) {
    // A content node the walk is already inside (a loop of holders) is not walked again.
    MNodePathStep<EventContentWalk> step(parent->getDataNode());
    if (!step.isNew()) return false;
    MAccessor* accessor = contentAccessor(parent);
    if (!accessor) return false;
    bool stopped = false;
    while (!stopped) {
        MEvent* event = accessor->next();
        if (!event) break;
        stopped = visit(event) || walkDepthFirst(event, visit);
    }
    accessor->release();
    return stopped;
}

// Every event of parent's node is tested first; then the content tree of each of them is
// searched the same way, in node order. The accessor stays open (and the node read-locked) until
// the subtrees are done.
template <class Visit> bool walkLevels(MEvent* parent, Visit& visit) {
    MNodePathStep<EventContentWalk> step(parent->getDataNode());
    if (!step.isNew()) return false;
    MAccessor* accessor = contentAccessor(parent);
    if (!accessor) return false;
    std::vector<MEvent*> level;
    bool stopped = false;
    while (!stopped) {
        MEvent* event = accessor->next();
        if (!event) break;
        stopped = visit(event);
        level.push_back(event);
    }
    for (size_t i = 0; !stopped && i < level.size(); ++i) stopped = walkLevels(level[i], visit);
    accessor->release();
    return stopped;
}

// Calls visit (event → true to stop) for each event of the content tree below root, depth-first
// or level by level, in node order. True when visit stopped the walk.
template <class Visit> bool walkContent(MEvent* root, bool depthFirst, Visit& visit) {
    return depthFirst ? walkDepthFirst(root, visit) : walkLevels(root, visit);
}

} // namespace

MEvent* MEvent::findEvent(MEventFilter& filter, bool depthFirst) {
    if (filter.accepts(this)) return this;
    MEvent* found = nullptr;
    auto visit = [&](MEvent* event) {
        if (!filter.accepts(event)) return false;
        found = event;
        return true;
    };
    walkContent(this, depthFirst, visit);
    return found;
}

bool MEvent::collectEvents(MEventFilter& filter, TArray<MEvent*>& list, bool depthFirst) {
    if (filter.accepts(this)) list.add(this);
    auto visit = [&](MEvent* event) {
        if (filter.accepts(event)) list.add(event);
        return false;
    };
    walkContent(this, depthFirst, visit);
    return list.total() > 0;
}

bool MEvent::insertSubEvent(MEvent* event, const char16* title) {
    MDataNode* node = getDataNode();
    if (!node || !event) return false;
    // The command takes a reference of its own; the caller's stays with the caller.
    event->addRef();
    auto* command = new MInsertCommand(event, node);
    const bool done = MCommand::perform(command, title, node->getRoot());
    command->release();
    return done;
}

bool MEvent::isEventAbove(const MEvent* a, const MEvent* b) {
    const int32 kind = a->getStackingKind();
    if (kind == b->getStackingKind()) {
        if (kind == kStackByPriority) {
            const bool mutedA = a->isMuted() && !a->isAudible();
            const bool mutedB = b->isMuted() && !b->isAudible();
            if (mutedA != mutedB) return mutedB;
            if (a->getPriority() != b->getPriority()) return a->getPriority() > b->getPriority();
        } else if (kind == kStackByVertical) {
            if (a->getStart() == b->getStart()) return a->getVertical() > b->getVertical();
        }
    }
    return a->getStart() > b->getStart();
}

bool MEvent::setAttributeInt(int32 id, int64 value, int32 options) {
    uncacheEventController(id);
    return setAttributeIntById(&attributes, id, value, options);
}

bool MEvent::setAttributeFloat(int32 id, double value, int32 options) {
    uncacheEventController(id);
    return setAttributeFloatById(&attributes, id, value, options);
}

bool MEvent::setAttributeString8(int32 id, const char8* text, int32 options) {
    uncacheEventController(id);
    return setAttributeStringById(&attributes, id, text, false, options);
}

bool MEvent::setAttributeString16(int32 id, const char16* text, int32 options) {
    uncacheEventController(id);
    return setAttributeStringById(&attributes, id, text, false, options);
}

bool MEvent::setAttributeObjectByKind(int32 id, CmObject* object, int32 kind, int32 options) {
    uncacheEventController(id);
    if (!object) {
        removeAttribute(id);
        return true;
    }
    const int32 ownership = kind == EventAttributes::kOwnedObject    ? 1
                            : kind == EventAttributes::kSharedObject ? 2
                                                                     : 0;
    return setAttributeObjectById(&attributes, id, object, ownership, options);
}

bool MEvent::setAttributeInterface(int32 id, FUnknown* unknown, int32 kind, int32 options) {
    uncacheEventController(id);
    if (!unknown) {
        removeAttribute(id);
        return true;
    }
    CmOrderedArray* list = getOrCreateAttributeList(&attributes);
    if (!list) return false;
    FIntIDAttribute* entry = (options & EventAttributes::kAppend) ? nullptr : findAttributeById(list, id);
    if (!entry) {
        entry = new (std::nothrow) FIntIDAttribute(id, options);
        if (!entry) return false;
        if (!list->add(entry)) {
            entry->release();
            return false;
        }
    }
    const int32 ownership = kind == EventAttributes::kOwnedObject    ? 1
                            : kind == EventAttributes::kSharedObject ? 2
                                                                     : 0;
    entry->setInterface(unknown, cellOwnership(ownership));
    return true;
}

bool MEvent::getAttributeInt(int32 id, int64& out) const {
    const FIntIDAttribute* entry = findAttribute(id);
    if (!entry || !entry->isInteger()) return false;
    out = entry->getInt();
    return true;
}

CmObject* MEvent::getCachedEventController() const {
    const FIntIDAttribute* entry = findAttribute(EventAttributes::kController);
    if (!entry) return nullptr;
    CmObject* object = entry->getObject();
    if (!object) object = castToCmObject(entry->getInterface());
    // A "Ctrl" entry read from outside data may hold any object: only a controller counts.
    return object && object->isTypeOf("MEventController") ? object : nullptr;
}

CmObject* MEvent::getEventController() {
    if (CmObject* cached = getCachedEventController()) {
        cached->addRef();
        return cached;
    }
    FUnknown* made = FComponentRegistry::instance().createComponentFor(this, "EventController");
    if (!made) return nullptr;
    CmObject* controller = castToCmObject(made);
    // Only a controller is cached; anything else the registry made is given back.
    if (!controller || !controller->isTypeOf("MEventController")) {
        made->release();
        return nullptr;
    }
    // A "Ctrl" entry that holds no controller goes, marks and all: the cached one is never
    // stored or copied.
    forgetEventController();
    if (!setAttributeObjectById(&attributes, EventAttributes::kController, controller, 1,
                                EventAttributes::kNotStored | EventAttributes::kNotCopied)) {
        controller->release();
        return nullptr;
    }
    // The cached controller holds this event without a reference (no cycle). Only a class built
    // on MEventController takes part: the type test by name alone proves no layout.
    if (auto* known = dynamic_cast<MEventController*>(controller)) known->cachedBy(this);
    controller->addRef();
    return controller;
}

void MEvent::forgetEventController() {
    removeAttribute(EventAttributes::kController);
}

void MEvent::uncacheEventController(int32 id) {
    if (id != EventAttributes::kController) return;
    // The controller may live on with other holders: it holds the event again.
    if (CmObject* cached = getCachedEventController())
        if (auto* known = dynamic_cast<MEventController*>(cached)) known->uncachedBy(this);
}

UTextEditorBuffer* MEvent::getNotepad(bool create) {
    if (const FIntIDAttribute* entry = findAttribute(EventAttributes::kNotepad)) {
        CmObject* object = entry->getObject();
        if (object && object->isTypeOf("UTextEditorBuffer")) return static_cast<UTextEditorBuffer*>(object);
    }
    if (!create) return nullptr;
    auto* notepad = new (std::nothrow) UTextEditorBuffer();
    if (!notepad) return nullptr;
    if (!setAttributeObjectById(&attributes, EventAttributes::kNotepad, notepad, 1, 0)) {
        notepad->release();
        return nullptr;
    }
    return notepad;
}

void MEvent::removeNotepad() {
    removeAttribute(EventAttributes::kNotepad);
}

bool MEvent::getColor(int32* out) const {
    int64 value = 0;
    if (!getAttributeInt(EventAttributes::kColor, value)) return false;
    if (out) *out = int32(value);
    return true;
}

bool MEvent::hasColor() const {
    return findAttribute(EventAttributes::kColor) != nullptr;
}

void MEvent::setColor(int32 value) {
    removeAttribute(EventAttributes::kColorIndex);
    setAttributeInt(EventAttributes::kColor, value);
}

void MEvent::removeColor() {
    removeAttribute(EventAttributes::kColor);
}

bool MEvent::getColorIndex(int32* out) const {
    int64 value = 0;
    if (!getAttributeInt(EventAttributes::kColorIndex, value)) return false;
    if (out) *out = int32(value);
    return true;
}

bool MEvent::hasColorIndex() const {
    return findAttribute(EventAttributes::kColorIndex) != nullptr;
}

void MEvent::setColorIndex(int32 index) {
    removeAttribute(EventAttributes::kColor);
    setAttributeInt(EventAttributes::kColorIndex, index);
}

void MEvent::removeColorIndex() {
    removeAttribute(EventAttributes::kColorIndex);
}

void MEvent::setHidden(bool on) {
    if (on)
        setAttributeInt(EventAttributes::kHidden, 1,
                        EventAttributes::kNotStored | EventAttributes::kNotCopied);
    else
        removeAttribute(EventAttributes::kHidden);
}

bool MEvent::isHidden() const {
    int64 value = 0;
    return getAttributeInt(EventAttributes::kHidden, value) && value > 0;
}

void MEvent::setListExcluded(bool on) {
    if (on)
        setAttributeInt(EventAttributes::kListExcluded, 1, EventAttributes::kNotCopied);
    else
        removeAttribute(EventAttributes::kListExcluded);
}

bool MEvent::isListExcluded() const {
    int64 value = 0;
    return getAttributeInt(EventAttributes::kListExcluded, value) && value > 0;
}

FIntIDAttribute* MEvent::findAttribute(int32 id) const {
    return attributes ? findAttributeById(attributes, id) : nullptr;
}

bool MEvent::removeAttribute(int32 id) {
    uncacheEventController(id);
    if (!attributes) return false;
    const int32 index = indexOfAttributeById(attributes, id);
    return index >= 0 && attributes->removeAtIndex(index);
}

MEvent* MEvent::duplicate(int32 mode) {
    switch (mode) {
    case 0:
        return static_cast<MEvent*>(clone());
    case 1:
        return getDataNode() ? nullptr : static_cast<MEvent*>(clone());
    case 2: {
        MEvent* copy = duplicate(1);
        if (copy && getDataNode()) copy->setDataNode(getDataNode());
        return copy;
    }
    default:
        return nullptr;
    }
}

void MEvent::setOffset(double) {}
double MEvent::getOffset() const {
    return 0.0;
}
double MEvent::getSnapPoint() const {
    return 0.0;
}
void MEvent::setSnapPoint(double) {}
double MEvent::getSnapOffset() const {
    return 0.0;
}
void MEvent::setSnapOffset(double) {}
FObject* MEvent::getExtensionObject() const {
    return nullptr;
}

bool MEvent::activate() {
    if (MDataNode* node = getDataNode()) node->contextsChanged();
    return true;
}

bool MEvent::deactivate() {
    if (MDataNode* node = getDataNode()) node->resetContexts();
    return true;
}

void MEvent::setSelected(bool on) {
    setFlag(kSelected, on);
}
void MEvent::setRecording(bool on) {
    setFlag(kRecording, on);
}
void MEvent::setMuted(bool on) {
    setFlag(kMuted, on);
}
bool MEvent::isAudible() const {
    return !(flags & kMuted);
}

namespace {

// Matches an insert command whose objects include the event.
class EventInsertPending : public FObjectFilter {
public:
    explicit EventInsertPending(const MEvent* event) : event(event) {}
    bool matches(FObject* object) override {
        if (!object || !object->isTypeOf("MInsertCommand")) return false;
        CmArray objects;
        static_cast<MCommand*>(object)->getObjects(nullptr, &objects);
        for (int32 i = 0; i < objects.count(); ++i)
            if (objects.at(i) == event) return true;
        return false;
    }

private:
    const MEvent* event;
};

} // namespace

bool MEvent::canEdit() const {
    if (flags & kRecording) return false;
    // An event that the open gesture is about to insert cannot be edited yet.
    MDataNode* node = getDataNode();
    MRoot* root = node ? node->getRoot() : nullptr;
    if (!root) return true;
    MMacroCommand* macro = root->getOpenMacro(false);
    if (!macro) return true;
    EventInsertPending pending(this);
    const bool held = macro->visit(&pending, 0, nullptr);
    root->releaseOpenMacro(macro);
    return !held;
}

void MEvent::setActive(bool on) {
    setFlag(kActive, on);
}
void MEvent::setVertical(int32) {}
void MEvent::setPriority(int32) {}
double MEvent::getExtraLength() const {
    return 0.0;
}
void MEvent::setExtraLength(double) {}

void MEvent::setName(const char16* name) {
    if (MDataNode* node = getDataNode()) node->setName(name);
}

const char16* MEvent::getName() const {
    MDataNode* node = getDataNode();
    return node ? node->getName().text16() : nullptr;
}

bool MEvent::canMove() const {
    return canEdit() && !(flags & (kFullEditLock | kNotMovable));
}
bool MEvent::canSize() const {
    return canEdit() && !(flags & kNotSizable);
}
bool MEvent::hasEditableContent() const {
    return false;
}
bool MEvent::bypassesFilters() const {
    return false;
}
bool MEvent::isEditLocked() const {
    return (flags & kEditLockMask) != 0;
}

namespace {
struct EventMessageWalk;
} // namespace

void MEvent::handleEventMessage(FMessage* message, MContext* context) {
    MNodePathStep<EventMessageWalk> step(getDataNode());
    if (!step.isNew()) return;
    MAccessor* accessor = newAccessor(MAccessor::kRead);
    if (!accessor) return;
    auto* inside = new MContext(context, this);
    while (MEvent* event = accessor->next()) event->handleEventMessage(message, inside);
    inside->release();
    accessor->release();
}

void MEvent::setRoot(MRoot* root) {
    if (MDataNode* node = getDataNode()) node->setRoot(root);
    const int32 extras = countExtraNodes();
    for (int32 i = 0; i < extras; ++i)
        if (MDataNode* node = getExtraNode(i)) node->setRoot(root);
}

uint32 MEvent::getInstanceCount() const {
    return parentNode ? uint32(parentNode->countInstances()) : 0;
}

bool MEvent::refresh() {
    MDataNode* node = getDataNode();
    if (!node) return false;
    node->instancesChanged();
    return true;
}

MEvent* MEvent::previousOfSameClass() const {
    const char8* name = getClassName();
    for (CmIDLink* link = getPrevious(); link; link = link->getPrevious())
        if (std::strcmp(link->getClassName(), name) == 0) return castToMEvent(link);
    return nullptr;
}

MEvent* MEvent::nextOfSameClass() const {
    const char8* name = getClassName();
    for (CmIDLink* link = getNext(); link; link = link->getNext())
        if (std::strcmp(link->getClassName(), name) == 0) return castToMEvent(link);
    return nullptr;
}

void MEvent::getLengthLimits(MContext*, double* min, double* max) const {
    if (min) *min = 0.0;
    if (max) *max = kMaxLength;
}

bool MEvent::getSizeLimits(MContext* context, int32, double* minStart, double* maxStart, double* minEnd,
                           double* maxEnd) const {
    MEvent* self = const_cast<MEvent*>(this);
    const double start = context ? context->getEventStart(self) : getStart();
    const double end = context ? context->getEventEnd(self) : getStart() + getLength();
    if (minStart) *minStart = 0.0;
    if (maxStart) *maxStart = end - kMinSizeLength;
    if (minEnd) *minEnd = start + kMinSizeLength;
    if (maxEnd) *maxEnd = kMaxSizeEnd;
    return true;
}

bool MEvent::setDataNode(MDataNode*) {
    return true;
}
MDataNode* MEvent::getDataNode() const {
    return nullptr;
}

MAccessor* MEvent::newAccessor(int32 mode) {
    MDataNode* node = getDataNode();
    return node ? node->newAccessor(mode) : nullptr;
}

const TTimeDomain& MEvent::getTimeDomain() const {
    const MDataNode* node = getDataNode();
    return node ? node->getTimeDomain() : gSecondsDomain;
}

void MEvent::setTimeDomain(const TTimeDomain& domain) {
    if (MDataNode* node = getDataNode()) node->setTimeDomain(domain);
    const int32 extras = countExtraNodes();
    for (int32 i = 0; i < extras; ++i)
        if (MDataNode* node = getExtraNode(i)) node->setTimeDomain(domain);
}

MDataNode* MEvent::getParentNode() const {
    return parentNode;
}
void MEvent::setParentNode(MDataNode* node) {
    parentNode = node;
}
bool MEvent::split(MContext* context, double seconds, MEvent** left, MEvent** right) {
    if (left) *left = nullptr;
    if (right) *right = nullptr;
    if (!context || !left || !right) return false;
    return MPartEvent::splitEvent(this, context, seconds, left, right);
}
void MEvent::trimStart(MContext* context, double seconds) {
    if (context) context->trimEventStart(this, seconds);
}
void MEvent::trimEnd(MContext* context, double seconds) {
    if (context) context->trimEventEnd(this, seconds);
}
MEvent* MEvent::glue(MContext*, MEvent*) {
    return nullptr;
}

namespace {

// The seconds of a span that is not zero, or that is not a number.
bool domainHasSpan(double seconds) {
    return seconds != 0.0 || std::isnan(seconds);
}

// Gives size the event's spans (seconds) in the units context now converts to, each only where
// it is not zero; answers the size command's mask bits for the spans set.
uint16 domainConvertSpans(MSizeCommand* size, MContext* context, MEvent* event, double length, double offset,
                          double extra) {
    uint16 mask = 0;
    if (domainHasSpan(length)) {
        size->setLengthValue(context->secondsToEventSpan(event, length));
        mask |= MSizeCommand::SizeLength;
    }
    if (domainHasSpan(offset)) {
        size->setOffsetValue(context->secondsToEventOffset(event, offset));
        mask |= MSizeCommand::SizeOffset;
    }
    if (domainHasSpan(extra)) {
        size->setExtraLengthValue(context->secondsToEventSpan(event, length + extra) -
                                  context->secondsToEventSpan(event, length));
        mask |= MSizeCommand::SizeExtra;
    }
    return mask;
}

// The first start after previous that the nudge reaches: steps of 1e-7, each ten times smaller
// than the last, then the next representable value when the steps no longer move it.
double domainStartAfter(double start, double previous) {
    double step = 1e-7;
    for (int32 i = 0; i < 16 && !(start > previous); ++i, step /= 10.0) start += step;
    if (!(start > previous)) start = std::nextafter(previous, std::numeric_limits<double>::infinity());
    return start;
}

} // namespace

bool MEvent::changeTimeDomain(MContext* context, MMacroCommand* sink, const TTimeDomain& domain,
                              CmContainer* visited) {
    MDataNode* node = getDataNode();
    if (!node) return true;
    if (node->getTimeDomain().isSameAs(domain)) return true;
    if (!context || !sink || !visited) return false;

    // The commands gather here and reach sink only when the whole conversion can be done: a
    // refusal half-way (a shared part met after other events) must not leave events converted
    // in a node that stays in its former domain once sink is run.
    auto* gathered = new MMacroCommand;

    // The event's own spans, in seconds where it lies, given back in the units it will have.
    const double length = context->getEventLength(this);
    const double offset = context->getEventOffset(this);
    const double extra = context->getEventExtraLength(this);
    if (domainHasSpan(length) || domainHasSpan(offset) || domainHasSpan(extra)) {
        auto* size = new MSizeCommand(this, context->getDataNode(), getStart(), getLength(), getOffset(),
                                      getExtraLength());
        const TTimeDomain former = node->getTimeDomain();
        node->setTimeDomain(domain);
        const uint16 mask = domainConvertSpans(size, context, this, length, offset, extra);
        node->setTimeDomain(former);
        size->setMask(mask);
        if (mask)
            gathered->add(size);
        else
            size->release();
    }

    auto* before = new MContext(context, this);
    auto* after = new MContext(*before);
    after->setTimeDomain(domain);
    bool done = convertNodeDomain(node, before, after, gathered, domain, visited);
    MDataNode* extraNode = done ? getExtraNode(0) : nullptr;
    if (extraNode && !extraNode->getTimeDomain().isSameAs(domain)) {
        before->bind(context, this, extraNode);
        after->release();
        after = new MContext(*before);
        after->setTimeDomain(domain);
        done = convertNodeDomain(extraNode, before, after, gathered, domain, visited);
    }
    after->release();
    before->release();
    if (done) {
        for (int32 i = 0; i < gathered->countCommands(); ++i) {
            MCommand* command = gathered->getCommand(i);
            command->addRef();
            sink->add(command);
        }
    }
    gathered->release();
    return done;
}

bool MEvent::convertNodeDomain(MDataNode* node, MContext* before, MContext* after, MMacroCommand* sink,
                               const TTimeDomain& domain, CmContainer* visited) {
    if (visited->containsIdentical(node)) return true;
    // An owning container takes over a reference, a sharing one takes its own, and one that owns
    // nothing leaves the count alone.
    if (visited->getOwnership() == CmContainer::kOwning) node->addRef();
    visited->add(node);

    std::vector<MEvent*> containers;
    bool ok = true;
    bool hasPrevious = false;
    double previousStart = 0.0;
    const bool strictOrder = node->hasNodeFlag(MDataNode::NodeStrictOrder);
    MAccessor* accessor = node->newAccessor(MAccessor::kUnlocked);
    while (MEvent* event = accessor ? accessor->next() : nullptr) {
        const double start = before->getEventStart(event);
        MDataNode* content = event->getDataNode();
        double length = 0.0, offset = 0.0, extra = 0.0;
        if (content) {
            // Every place a shared part shows its content must lie in this node: the content
            // moves into the new domain once, for all of them.
            if (event->isPart() && content->countInstances() > 1) {
                for (CmLinkedListIterator it(&content->getUsers()); !it.isDone();) {
                    auto* user = static_cast<MEvent*>(it.next());
                    if (user != event && user->getParentNode() != event->getParentNode()) ok = false;
                }
                if (!ok) break;
            }
        } else if (!event->isPointEvent()) {
            length = before->getEventLength(event);
            offset = before->getEventOffset(event);
            extra = before->getEventExtraLength(event);
        }

        double newStart = after->secondsToLocal(start);
        if (strictOrder && hasPrevious) newStart = domainStartAfter(newStart, previousStart);
        hasPrevious = true;
        previousStart = newStart;
        auto* size = new MSizeCommand(event, node, newStart, event->getLength(), event->getOffset(),
                                      event->getExtraLength());
        uint16 mask = MSizeCommand::SizeStart;

        if (content) {
            if (event->isPart() || event->isTrack() || event->isContainerEvent()) containers.push_back(event);
        } else if (!event->isPointEvent()) {
            // The spans are converted where the event will start, in the new domain.
            const double formerStart = event->getStart();
            event->setStart(newStart);
            mask |= domainConvertSpans(size, after, event, length, offset, extra);
            event->setStart(formerStart);
        }
        size->setMask(mask);
        sink->add(size);
    }
    if (accessor) accessor->release();

    for (size_t i = 0; ok && i < containers.size(); ++i)
        ok = containers[i]->changeTimeDomain(before, sink, domain, visited);
    if (ok) sink->add(new MNodeDomainCommand(node, domain));
    return ok;
}
bool MEvent::snapToContent(MContext*, double*) {
    return false;
}
bool MEvent::getOffsetLimits(MContext*, double* min, double* max) const {
    if (min) *min = -std::numeric_limits<double>::max();
    if (max) *max = std::numeric_limits<double>::max();
    return true;
}
MEventHandler* MEvent::getHandler() const {
    return MEventHandler::getBaseHandler();
}

MEditMethods* MEvent::getEditMethods() const {
    return &MEditMethods::getDefault();
}

bool MEvent::isTrack() const {
    return false;
}
bool MEvent::isPart() const {
    return false;
}
bool MEvent::hasKindName(const char8*) const {
    return false;
}
bool MEvent::playsThroughContent() const {
    return false;
}
bool MEvent::isPointEvent() const {
    return false;
}
bool MEvent::isReadOnly() const {
    return false;
}
bool MEvent::isContainerEvent() const {
    return false;
}
bool MEvent::canPlayFromInside(bool) const {
    return true;
}
bool MEvent::isLinkedTo(MEvent*) const {
    return false;
}
uint16 MEvent::getStorableFlags() const {
    return kStorableFlags;
}
int16 MEvent::getTranspose() const {
    return 0;
}
int16 MEvent::getRootKey() const {
    return -1;
}
bool MEvent::isTransposeLocked() const {
    return false;
}
bool MEvent::getOriginalTempo(double*) const {
    return false;
}
int32 MEvent::countContentEvents() const {
    MDataNode* node = getDataNode();
    return node ? node->getEventCount() : 0;
}
MDataNode* MEvent::getExtraNode(int32) const {
    return nullptr;
}
int32 MEvent::countExtraNodes() const {
    return 0;
}
bool MEvent::isMuted() const {
    return (flags & kMuted) != 0;
}
int32 MEvent::getPriority() const {
    return 0;
}
int32 MEvent::getVertical() const {
    return 0;
}

MEvent* castToMEvent(FObject* object) {
    return object && object->isTypeOf("MEvent") ? static_cast<MEvent*>(object) : nullptr;
}
