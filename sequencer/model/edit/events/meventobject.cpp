/*
 * Changes and queries that arrive through an event's interface are carried out here on the event
 * itself. The setters for name, mute, priority, vertical position, start, length, end, offset and
 * colour refuse a read-only event, then either change the event at once or, given a collecting
 * command target, have the installed factory make a command and submit it. Times come in as
 * seconds and are converted by the edit context, so those setters need one even for a direct
 * change. Named attributes take another path: the name becomes an int32 id, under which the event
 * keeps the value. The colour provider and the command factory are shared by all events through
 * two plain pointers in this unit.
 */
#include "sequencer/model/edit/events/meventobject.h"

#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"

#include <strings.h>

namespace {

// Held as a plain pointer without a reference, so whoever installs a provider must install null
// before it goes away. While it is null, getColor answers with the event's own colour.
IEventColorProvider* colorProvider = nullptr;
IEventCommandFactory* commandFactory = nullptr;

// The context object behind an interface pointer when its class chain holds className.
CmObject* contextOfClass(FUnknown* pointer, const char8* className) {
    // The class test by name comes before the static_cast in the two callers, and that cast is
    // valid only because of it. A null pointer, an object that is no CmObject and one of another
    // class all end as null, which the callers treat as no context.
    CmObject* object = pointer ? castToCmObject(pointer) : nullptr;
    return object && object->isTypeOf(className) ? object : nullptr;
}

MContext* anyContext(FUnknown* pointer) {
    return static_cast<MContext*>(contextOfClass(pointer, "MContext"));
}

// An edit context is a context that editors keep; only its class test is needed here.
MContext* editContext(FUnknown* pointer) {
    return static_cast<MContext*>(contextOfClass(pointer, "MEditContext"));
}

// The command target, unless none is given or it executes only: then changes are made at once.
MCommandTarget* collectingTarget(FUnknown* pointer) {
    // The target class has no type test name of its own: the C++ type decides.
    auto* target = pointer ? dynamic_cast<MCommandTarget*>(castToCmObject(pointer)) : nullptr;
    // An execute-only target counts as no target at all: the setters then change the event
    // themselves and submit nothing to it. For that reason a null answer here means "change
    // directly" and is no error.
    return target && target->getMode() != MCommandTarget::kExecuteOnly ? target : nullptr;
}

// Gives a made command to the target; a factory that made none fails the change.
tresult submitCommand(MCommandTarget* target, MCommand* command) {
    // The factory's answer carries one reference, and no release follows the submit: the reference
    // goes to the target with the command. Compare setColor, which releases the command it
    // executes itself.
    if (!command) return kResultFailed;
    target->submit(command);
    return kResultOk;
}

} // namespace

void setEventColorProvider(IEventColorProvider* provider) {
    colorProvider = provider;
}

IEventColorProvider* getEventColorProvider() {
    return colorProvider;
}

void setEventCommandFactory(IEventCommandFactory* factory) {
    commandFactory = factory;
}

IEventCommandFactory* getEventCommandFactory() {
    return commandFactory;
}

// Attributes are found again by this number alone, so any change to the arithmetic makes entries
// set under the former ids unreachable by name. Names of exactly four characters are packed, the
// others are folded character by character, and a null name counts as the empty one, which gives
// 0. Upper and lower case give different ids.
int32 eventObjectAttributeId(const char8* name) {
    if (!name) name = "";
    size_t length = 0;
    while (name[length]) ++length;
    uint32 id = 0;
    // For "abcd" the bytes 0x61 to 0x64 pack, first character lowest, to 0x64636261, and the sum
    // is 0xBEBDBCBB. A character of 0x80 or above is negative as int8, so it also sets all the
    // bits above its own place.
    if (length == 4) {
        // Each character as a signed byte extended to 32 bits, ORed in at its place.
        for (int32 i = 0; i < 4; ++i) id |= uint32(int32(int8(name[i]))) << (8 * i);
        id += 0x5A5A5A5Au;
    } else {
        // For "ab" the first step gives 5000 + 97 = 5097 and the second 4 * 5097 + 5000 + 98 =
        // 25486. The arithmetic is unsigned, so long names wrap round instead of overflowing a
        // signed value.
        for (size_t i = 0; i < length; ++i) id = 4u * id + 5000u + uint32(int32(int8(name[i])));
    }
    return int32(id);
}

MEvent* eventOfInterface(FUnknown* pointer) {
    // An event's interface part answers the event's own object query.
    return castToMEvent(castToCmObject(pointer));
}

tresult MEventObject::queryInterface(const TUID& iid, void** obj) {
    return event.queryInterface(iid, obj);
}

uint32 MEventObject::addRef() {
    return event.addRef();
}

uint32 MEventObject::release() {
    return event.release();
}

// The event's own kind names are asked first; the three general kinds are compared without regard
// to case, so "Track" and "track" answer alike. "audio" goes by the class chain, so classes
// derived from MAudioEvent match too.
bool MEventObject::isKind(const char8* kind) {
    if (!kind) return false;
    if (event.hasKindName(kind)) return true;
    if (strcasecmp(kind, "track") == 0) return event.isTrack();
    if (strcasecmp(kind, "part") == 0) return event.isPart();
    if (strcasecmp(kind, "audio") == 0) return event.isTypeOf("MAudioEvent");
    return false;
}

// Translates the update flags of the event's own data node, not of the node that holds the event,
// into the bit values of the interface. With UpdateName and UpdateEvents pending the answer is 0x1
// | 0x8 = 0x9. Other pending flags are left out, and an event without a data node answers 0.
int32 MEventObject::getPendingChanges() {
    const MDataNode* node = event.getDataNode();
    if (!node) return 0;
    const uint32 pending = node->getUpdateFlags();
    int32 changes = 0;
    if (pending & MDataNode::UpdateName) changes |= 0x1;
    if (pending & MDataNode::UpdateInstances) changes |= 0x2;
    if (pending & MDataNode::UpdateList) changes |= 0x4;
    if (pending & MDataNode::UpdateEvents) changes |= 0x8;
    if (pending & MDataNode::UpdateContent) changes |= 0x10;
    return changes;
}

IEventObject* MEventObject::duplicate(int32 mode) {
    MEvent* copy = event.duplicate(mode);
    // The copy's interface shares the copy's reference count, so releasing the returned pointer
    // releases the copy itself. No reference is added on the way out.
    return copy ? copy->getEventObject() : nullptr;
}

tresult MEventObject::setAttribute(const char8* name, const FTaggedValue& value, bool persistent) {
    if (event.isReadOnly()) return kResultFalse;
    const int32 id = eventObjectAttributeId(name);
    // A value that is not persistent is neither stored with the event nor taken along when the
    // event is copied; the copyable objects below are the exception.
    const int32 options = persistent ? 0 : EventAttributes::kNotStored | EventAttributes::kNotCopied;
    switch (value.getKind()) {
    case FTaggedValue::kInteger:
        event.setAttributeInt(id, value.value.intValue, options);
        break;
    case FTaggedValue::kFloat:
        event.setAttributeFloat(id, value.value.floatValue, options);
        break;
    case FTaggedValue::kString8:
        event.setAttributeString8(id, value.value.string8, options);
        break;
    case FTaggedValue::kString16:
        event.setAttributeString16(id, value.value.string16, options);
        break;
    case FTaggedValue::kObject: {
        FUnknown* unknown = value.value.object;
        if (!unknown) {
            // A null object is the way to clear an entry through this call, and it answers
            // kResultOk whether or not there was one; removeAttribute tells the two apart.
            event.removeAttribute(id);
            break;
        }
        if (CmObject* object = castToCmObject(unknown)) {
            // The entry holds a reference of its own: the caller's value does not hand one over.
            event.setAttributeObjectByKind(id, object, EventAttributes::kSharedObject, options);
            break;
        }
        // Reached only by objects that are no CmObject. The successful query adds a reference,
        // which must end up either with the entry or in the release below. kNotCopied is left out
        // even for a value that is not persistent, so the value still follows the event into its
        // copies.
        void* copyable = nullptr;
        if (unknown->queryInterface(ICopyable::iid, &copyable) == kResultOk && copyable) {
            // Owned: the entry keeps the reference the query added (on the same object) and
            // copies the value with the event.
            if (!event.setAttributeInterface(id, unknown, EventAttributes::kOwnedObject,
                                             persistent ? 0 : EventAttributes::kNotStored))
                static_cast<ICopyable*>(copyable)->release();
            break;
        }
        event.setAttributeInterface(id, unknown, EventAttributes::kSharedObject, options);
        break;
    }
    default:
        return kNotImplemented;
    }
    return kResultOk;
}

tresult MEventObject::getAttribute(const char8* name, FTaggedValue& out) {
    FIntIDAttribute* entry = event.findAttribute(eventObjectAttributeId(name));
    if (!entry) return kResultFalse;
    // The answer is put together in a local value first, so that a missing entry or a kind that
    // cannot be expressed leaves the caller's out as it was.
    FTaggedValue found;
    switch (entry->getKind()) {
    case FAttributeValue::kInteger:
        found.type = FTaggedValue::kInteger;
        found.value.intValue = entry->getInt();
        break;
    case FAttributeValue::kFloat:
        found.type = FTaggedValue::kFloat;
        found.value.floatValue = entry->getFloat();
        break;
    case FAttributeValue::kObject: {
        FUnknown* pointer = entry->getInterface();
        // An object entry may hold an interface pointer or a CmObject. The object is led through
        // its FObject base to reach an FUnknown pointer; an entry with neither answers
        // kResultFalse.
        if (!pointer)
            if (CmObject* object = entry->getObject()) pointer = static_cast<FObject*>(object);
        if (!pointer) return kResultFalse;
        found.type = FTaggedValue::kObject;
        found.value.object = pointer;
        break;
    }
    case FAttributeValue::kString:
        if (entry->isWide()) {
            found.type = FTaggedValue::kString16;
            found.value.string16 = entry->getString16();
        } else {
            found.type = FTaggedValue::kString8;
            found.value.string8 = entry->getString8();
        }
        break;
    default:
        // An interface value is kept with the interface kind.
        if (FUnknown* pointer = entry->getInterface()) {
            found.type = FTaggedValue::kObject;
            found.value.object = pointer;
            break;
        }
        return kNotImplemented;
    }
    // What out held before is dropped only now that the answer is certain. Strings and objects are
    // handed over as bare pointers, with no copy made and no reference added here, so a caller who
    // keeps them longer than the entry does must take its own.
    out.clear();
    out.type = found.type;
    out.value = found.value;
    // found owns nothing; it must not free what out now points at.
    found.type = FTaggedValue::kEmpty;
    return kResultOk;
}

bool MEventObject::hasAttribute(const char8* name) {
    return event.findAttribute(eventObjectAttributeId(name)) != nullptr;
}

tresult MEventObject::removeAttribute(const char8* name) {
    if (event.isReadOnly()) return kResultFalse;
    const int32 id = eventObjectAttributeId(name);
    // The lookup comes first so that an unknown name answers kResultFalse, the same answer a
    // read-only event gives.
    if (!event.findAttribute(id)) return kResultFalse;
    return event.removeAttribute(id) ? kResultOk : kResultFalse;
}

const char16* MEventObject::getName() {
    return event.getName();
}

// setMuted, setPriority and setVertical follow the same steps. Without a collecting target the
// context is not looked at and may be null. With one, the context must be an edit context (else
// kInvalidArgument) and a factory must be installed (else kResultFailed); the event itself is left
// alone here, since the change is the command's work.
tresult MEventObject::setName(FUnknown* context, const char16* name, FUnknown* target) {
    if (event.isReadOnly()) return kResultFalse;
    MCommandTarget* collector = collectingTarget(target);
    if (!collector) {
        event.setName(name);
        return kResultOk;
    }
    MContext* edit = editContext(context);
    if (!edit) return kInvalidArgument;
    if (!commandFactory) return kResultFailed;
    return submitCommand(collector, commandFactory->makeRenameCommand(&event, edit->getDataNode(), name));
}

bool MEventObject::isSelected() {
    return event.isSelected();
}

// There is no read-only test: selecting is allowed on an event that refuses edits.
tresult MEventObject::setSelected(FUnknown* context, bool on) {
    // A virtual group selects its members through their own interfaces.
    if (MVirtualGroupEvent* group = castToMVirtualGroupEvent(&event)) {
        group->selectThroughMembers(on);
        return kResultOk;
    }
    // Besides saving work, this ends the round between a group and its members: a member selects
    // its group, the group selects its members through their interfaces, and a member already in
    // the wanted state returns here. The flag must therefore be set before the group is called
    // below.
    if (event.isSelected() == on) return kResultOk;
    event.setSelected(on);
    MDataNode* node = event.getParentNode();
    if (!node)
        if (MContext* edit = editContext(context)) node = edit->getDataNode();
    // The holding node is preferred and the context's node is only a fallback. With neither, the
    // selection is still changed, but no node is notified and a virtual group is not taken along.
    if (!node) return kResultOk;
    node->setDirty(MDataNode::UpdateEvents);
    node->eventChanged(&event, false);
    node->notifyChanged(0);
    // A member of a virtual group takes its group along.
    if (event.getFlags() & MEvent::kVirtualGroupMember)
        if (MRoot* root = node->getRoot())
            if (MVirtualGroupEvent* group = root->findVirtualGroup(&event))
                group->getEventObject()->setSelected(nullptr, on);
    return kResultOk;
}

bool MEventObject::isMuted() {
    return event.isMuted();
}

tresult MEventObject::setMuted(FUnknown* context, bool on, FUnknown* target) {
    if (event.isReadOnly()) return kResultFalse;
    MCommandTarget* collector = collectingTarget(target);
    if (!collector) {
        event.setMuted(on);
        return kResultOk;
    }
    MContext* edit = editContext(context);
    if (!edit) return kInvalidArgument;
    if (!commandFactory) return kResultFailed;
    return submitCommand(collector, commandFactory->makeMuteCommand(&event, edit->getDataNode(), on));
}

int32 MEventObject::getPriority() {
    return event.getPriority();
}

tresult MEventObject::setPriority(FUnknown* context, int32 priority, FUnknown* target) {
    if (event.isReadOnly()) return kResultFalse;
    MCommandTarget* collector = collectingTarget(target);
    if (!collector) {
        event.setPriority(priority);
        return kResultOk;
    }
    MContext* edit = editContext(context);
    if (!edit) return kInvalidArgument;
    if (!commandFactory) return kResultFailed;
    return submitCommand(collector,
                         commandFactory->makePriorityCommand(&event, edit->getDataNode(), priority));
}

int32 MEventObject::getVertical() {
    return event.getVertical();
}

tresult MEventObject::setVertical(FUnknown* context, int32 vertical, FUnknown* target) {
    if (event.isReadOnly()) return kResultFalse;
    MCommandTarget* collector = collectingTarget(target);
    if (!collector) {
        event.setVertical(vertical);
        return kResultOk;
    }
    MContext* edit = editContext(context);
    if (!edit) return kInvalidArgument;
    if (!commandFactory) return kResultFailed;
    return submitCommand(collector,
                         commandFactory->makeVerticalCommand(&event, edit->getDataNode(), vertical));
}

double MEventObject::getStart(FUnknown* context) {
    MContext* placed = anyContext(context);
    // The time getters accept any context, not just an edit context, and answer -1.0 when there is
    // none.
    return placed ? placed->getEventStart(&event) : -1.0;
}

tresult MEventObject::setStart(FUnknown* context, double seconds, FUnknown* target) {
    if (event.isReadOnly()) return kResultFalse;
    MContext* edit = editContext(context);
    if (!edit) return kInvalidArgument;
    // The context turns seconds into its local position, which both the command and the direct
    // change use; this is why the context is required before the target is even looked at.
    const double position = edit->secondsToLocal(seconds);
    if (MCommandTarget* collector = collectingTarget(target)) {
        if (!commandFactory) return kResultFailed;
        // The move command takes all three coordinates, so the present priority and vertical
        // position are passed along to let only the start change.
        return submitCommand(collector,
                             commandFactory->makeMoveInsideCommand(&event, edit->getDataNode(), position,
                                                                   event.getPriority(), event.getVertical()));
    }
    event.setStart(position);
    return kResultOk;
}

double MEventObject::getLength(FUnknown* context) {
    MContext* placed = anyContext(context);
    return placed ? placed->getEventLength(&event) : -1.0;
}

namespace {

// The length or offset change shared by setLength, setEnd and setOffset; value is in the
// event's own units.
tresult changeSize(MEvent& event, MContext* edit, double value, bool offset, FUnknown* target) {
    // The callers have already refused read-only events and null contexts; edit is dereferenced
    // here without a test when a command is made.
    if (MCommandTarget* collector = collectingTarget(target)) {
        if (!commandFactory) return kResultFailed;
        return submitCommand(collector,
                             commandFactory->makeSizeCommand(&event, edit->getDataNode(), value, offset));
    }
    if (offset)
        event.setOffset(value);
    else
        event.setLength(value);
    return kResultOk;
}

} // namespace

tresult MEventObject::setLength(FUnknown* context, double seconds, FUnknown* target) {
    if (event.isReadOnly()) return kResultFalse;
    MContext* edit = editContext(context);
    if (!edit) return kInvalidArgument;
    return changeSize(event, edit, edit->secondsToEventSpan(&event, seconds), false, target);
}

double MEventObject::getEnd(FUnknown* context) {
    MContext* placed = anyContext(context);
    return placed ? placed->getEventEnd(&event) : -1.0;
}

tresult MEventObject::setEnd(FUnknown* context, double seconds, FUnknown* target) {
    if (event.isReadOnly()) return kResultFalse;
    MContext* edit = editContext(context);
    if (!edit) return kInvalidArgument;
    // The end is not kept as such but set through the length, with the start staying where it is:
    // a start at 2.0 s and a new end at 5.0 s give a span of 3.0 s, which is then converted to the
    // event's units.
    const double span = seconds - edit->getEventStart(&event);
    return changeSize(event, edit, edit->secondsToEventSpan(&event, span), false, target);
}

double MEventObject::getOffset(FUnknown* context) {
    MContext* placed = anyContext(context);
    return placed ? placed->getEventOffset(&event) : -1.0;
}

tresult MEventObject::setOffset(FUnknown* context, double seconds, FUnknown* target) {
    if (event.isReadOnly()) return kResultFalse;
    MContext* edit = editContext(context);
    if (!edit) return kInvalidArgument;
    // Offsets have a conversion of their own and must not go through secondsToEventSpan; the true
    // selects the offset in changeSize.
    return changeSize(event, edit, edit->secondsToEventOffset(&event, seconds), true, target);
}

IEventIterator* MEventObject::newChildAccessor() {
    MAccessor* accessor = event.newAccessor(MAccessor::kRead);
    return accessor ? static_cast<IEventIterator*>(accessor) : nullptr;
}

IEventObject* MEventObject::getParentEvent() {
    MDataNode* holder = event.getParentNode();
    MEvent* container = holder ? holder->getPrimaryUser() : nullptr;
    if (!container) return nullptr;
    // The primary user is only borrowed from the node, so a reference is added for the caller, who
    // gives it back by releasing the returned interface.
    container->addRef();
    return container->getEventObject();
}

tresult MEventObject::getColor(FUnknown* context, int32* out) {
    // An installed provider goes first and may decline by answering false; then the event's own
    // colour decides, and kResultFalse means that it has none to give either.
    if (colorProvider && colorProvider->getEventColor(this, context, out)) return kResultOk;
    return event.getColor(out) ? kResultOk : kResultFalse;
}

tresult MEventObject::setColor(FUnknown* context, int32 color, FUnknown* target) {
    if (event.isReadOnly()) return kResultFalse;
    MContext* edit = editContext(context);
    // Unlike in the other setters, a missing edit context is no error: the node that holds the
    // event stands in, and node may be null when the event is in none.
    MDataNode* node = edit ? edit->getDataNode() : event.getParentNode();
    MCommandTarget* collector = collectingTarget(target);
    if (!commandFactory) {
        if (collector) return kResultFailed;
        event.setColor(color);
        return kResultOk;
    }
    // The factory is used even without a collecting target. The last argument is then true, and
    // the command is executed below instead of being submitted.
    MCommand* command = commandFactory->makeColorCommand(&event, node, color, collector == nullptr);
    if (!command) return kResultFailed;
    if (collector) {
        collector->submit(command);
        return kResultOk;
    }
    MCommand::execute(command);
    // No target took this command over, so the reference from the factory is given back here,
    // after the execution.
    command->release();
    return kResultOk;
}

// The sense differs between kinds: 0 to 2 answer true when something is locked, 4 to 7 when
// something is allowed. Kinds 3 and 8 both concern recording, the first of the root and the second
// of this event. Unknown kinds answer false.
bool MEventObject::getState(int32 kind) {
    const uint32 flags = event.getFlags();
    switch (kind) {
    case 0:
        return event.isEditLocked();
    case 1:
        return (flags & MEvent::kPositionLock) != 0;
    case 2:
        return (flags & MEvent::kSizeLock) != 0;
    case 3: {
        // An event that knows no root itself is asked for the root of the node holding it; without
        // either the answer is false.
        MRoot* root = event.getRoot();
        if (!root)
            if (MDataNode* holder = event.getParentNode()) root = holder->getRoot();
        return root && (static_cast<MEvent*>(root)->getFlags() & MEvent::kRecording) != 0;
    }
    case 4:
        return event.canTrim();
    case 5:
        return event.canMove();
    case 6:
        // Either of the two flags alone is enough to turn this state off.
        return !(flags & MEvent::kFullEditLock) && !(flags & MEvent::kStateSixOff);
    case 7:
        return event.canSize();
    case 8:
        return event.isRecording();
    default:
        return false;
    }
}
