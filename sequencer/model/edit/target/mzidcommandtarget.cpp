/*
 * Turns requests that arrive as untyped interface pointers into edit commands on one project. The
 * editing calls share one path: the accept helpers type-test the arguments and tie the target to a
 * project, further checks refuse what does not fit, and only then is a command built and given to
 * the inherited submit; commitTo later closes what was collected. Range removals and moves between
 * contexts gather their commands in a builder's macro first, while copy and paste go through a
 * replaceable table of functions shared by all targets. The static registrations near the top let
 * outside components create the objects by class id.
 */
#include "sequencer/model/edit/target/mzidcommandtarget.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmacroeditcommands.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/context/mrangevisitor.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtransfermatrix.h"
#include "sequencer/ui/window/core/uhostlist.h"

#include <cmath>
#include <cstring>

namespace {

// The root's own copy and import of its tracks (flags 0 and mode 2 for the copy, mode 2 for the
// import).
MTransferMatrix* targetRootCopyRange(MRoot* root, double start, double end) {
    return root->copyTracksToTransfer(start, end, 0, 2);
}

bool targetRootImportMatrix(MRoot* root, MTransferMatrix* matrix, double position, uint32 flags,
                            MMacroCommand* macro) {
    return root->importTracks(macro, matrix, position, int32(flags), 2);
}

// One table for the whole process, built on the first call with the root's own functions. The
// reference is writable: setTransferOperations changes it in place, and later copies and pastes of
// every target see the change.
MTargetTransferOperations& targetTransferOperations() {
    static MTargetTransferOperations operations{&targetRootCopyRange, &targetRootImportMatrix};
    return operations;
}

// The caller gets the interface part, not the object itself; the reference the new object starts
// with goes to the caller along with it.
FUnknown* newCommandTargetInterface() {
    return static_cast<MZidCommandTarget*>(new MZidCommandTarget)->getCommandTargetInterface();
}

FUnknown* newEditOptionsInterface() {
    return (new MEditOptions)->getEditOptionsInterface();
}

// Registered by class id only: no name, no parent.
MetaClass commandTargetById(nullptr, &newCommandTargetInterface, &ICommandTarget::kClassId, nullptr);
// The same factory stands behind both ids, so a target behaves alike whichever one created it.
MetaClass commandTargetBySecondId(nullptr, &newCommandTargetInterface, &ICommandTarget::kSecondClassId,
                                  nullptr);
MetaClass editOptionsById(nullptr, &newEditOptionsInterface, &IEditOptions::kClassId, nullptr);

// Null answers false, so callers may pass the parent node of an event that lies in no node and
// simply get a refusal.
bool targetIsTrackList(MDataNode* node) {
    return node && node->isTypeOf("MTrackList");
}

// Whether the list lies inside the track (a folder's own list or one further down): a track
// moved there would hold itself. The climb is bounded, as a forged tree may loop.
bool targetListInsideTrack(MDataNode* list, MEvent* track) {
    // Climbs in pairs, from a node to the event that holds it and on to the node that event lies
    // in. For a list in folder B, itself inside folder A, the second round meets A, so moving A
    // there is refused.
    MDataNode* node = list;
    for (int32 steps = 0; node && steps < 4096; steps++) {
        MEvent* holder = node->getPrimaryUser();
        if (!holder) return false;
        if (holder == track) return true;
        node = holder->getParentNode();
    }
    // A climb that ran out of nodes reached the top without meeting the track: false. One still on
    // a node after 4096 rounds counts as inside, so a looping tree leads to a refusal.
    return node != nullptr;
}

// False for NaN and both infinities. Comparisons such as length < 0.0 are false for NaN, so the
// range checks need this test beside them.
bool targetFinite(double value) {
    return std::isfinite(value);
}

} // namespace

//------------------------------------------------------------------------------------------------
// ZidCommand

ZidCommand::ZidCommand(IOutsideCommand* outside) : command(outside) {
    if (command) command->addRef();
}

// The outside command itself is not cloned: original and copy drive the same object, and each
// gives back its own reference when destroyed.
ZidCommand::ZidCommand(const ZidCommand& other) : MCommand(other), command(other.command) {
    if (command) command->addRef();
}

ZidCommand::~ZidCommand() {
    if (command) command->release();
}

bool ZidCommand::doIt() {
    // Any result other than kResultOk makes the step fail, unlike undo and redo below, which
    // report success once a command is there to call.
    return command && command->execute() == kResultOk;
}

bool ZidCommand::undoIt() {
    if (!command) return false;
    command->undo();
    return true;
}

bool ZidCommand::redoIt() {
    if (!command) return false;
    command->redo();
    return true;
}

void ZidCommand::getObjects(CmContainer*, CmContainer* objects) {
    if (!objects || !command) return;
    // The outside command cannot fill a CmContainer, so it gets an object list made for this call,
    // and the events are then picked out of that.
    FUnknown* made = createObjectList();
    if (!made) return;
    IHostList* list = nullptr;
    if (made->queryInterface(IHostList::iid, reinterpret_cast<void**>(&list)) == kResultOk && list) {
        command->getObjects(list);
        for (int32 i = 0; i < list->count(); i++) {
            CmObject* entry = castToCmObject(list->at(i));
            // The outside command may name anything; entries that are no CmObject or no event are
            // passed over.
            if (MEvent* event = castToMEvent(entry)) objects->add(event);
        }
        // Two references are given back: the one queryInterface added for list here, and the one
        // from the creation below.
        list->release();
    }
    made->release();
}

//------------------------------------------------------------------------------------------------
// MZidCommandTarget

MZidCommandTarget::MZidCommandTarget() = default;

tresult MZidCommandTarget::queryInterface(const TUID& id, void** obj) {
    if (id == ICommandTarget::iid || id == ICommandTarget::kSecondIid) {
        // Both ids lead to the same part, so the pointer is the same for either. The reference is
        // counted on the target that contains the part.
        addRef();
        *obj = static_cast<ICommandTarget*>(&targetPart);
        return kResultOk;
    }
    return MCommandTarget::queryInterface(id, obj);
}

void MZidCommandTarget::setTransferOperations(const MTargetTransferOperations& operations) {
    MTargetTransferOperations& installed = targetTransferOperations();
    // Null entries are replaced here, so passing a table of two nulls puts both of the root's
    // functions back.
    installed.copyRange = operations.copyRange ? operations.copyRange : &targetRootCopyRange;
    installed.importMatrix = operations.importMatrix ? operations.importMatrix : &targetRootImportMatrix;
}

uint32 MZidCommandTarget::translatePasteFlags(uint32 flags) {
    // Pairs of the outside bit and the import's bit. Flags 0x5 hold 0x1 and 0x4 and give 0x1 |
    // 0x80 = 0x81; a bit without a pair, such as 0x40, adds nothing.
    static constexpr uint32 kMap[][2] = {{0x1, 0x1},   {0x2, 0x10},   {0x4, 0x80},
                                         {0x8, 0x100}, {0x10, 0x800}, {0x20, 0x1000}};
    uint32 out = 0;
    for (const auto& [from, to] : kMap)
        if (flags & from) out |= to;
    return out;
}

MRoot* MZidCommandTarget::acceptRoot(FUnknown* unknown) {
    MRoot* root = castToMRoot(unknown);
    if (!root) return nullptr;
    // The first root that passes the type test binds the target for good, even if the call that
    // brought it is refused afterwards for another argument.
    if (!project) project = root;
    return root == project ? root : nullptr;
}

MEditContext* MZidCommandTarget::acceptContext(FUnknown* unknown) {
    MEditContext* context = castToMEditContext(unknown);
    // Tested before the root, so a context without a data node is refused without binding the
    // target to its project.
    if (!context || !context->getDataNode()) return nullptr;
    MRoot* root = context->getRoot();
    if (!root || !acceptRoot(static_cast<FObject*>(root))) return nullptr;
    return context;
}

// Relies on project being set, so callers run acceptContext first and ask for the event only when
// that succeeded.
MEvent* MZidCommandTarget::acceptEvent(FUnknown* unknown) {
    MEvent* event = castToMEvent(static_cast<FObject*>(castToCmObject(unknown)));
    if (!event) return nullptr;
    MRoot* root = event->getRoot();
    // An event without a root belongs to no project yet, as a newly made one does, and is
    // accepted; that is what lets insertEvent take fresh events.
    return !root || root == project ? event : nullptr;
}

tresult MZidCommandTarget::setModeOf(int32 newMode) {
    return setMode(newMode);
}

void MZidCommandTarget::commitTo(FUnknown* root, const char16* title) {
    // A root of another project is not the history of what was collected here.
    MRoot* given = castToMRoot(root);
    // The given root wins if it is the target's project or the target has none yet. With null or a
    // foreign root the bound project is used, which may itself still be null.
    MRoot* history = given && (!project || given == project) ? given : project;
    commit(history ? static_cast<FObject*>(history) : nullptr, title);
}

tresult MZidCommandTarget::insertEvent(FUnknown* contextObject, FUnknown* eventObject) {
    MEditContext* context = acceptContext(contextObject);
    MEvent* event = context ? acceptEvent(eventObject) : nullptr;
    // An event already in a node would sit in two.
    if (!event || event->getParentNode()) return kInvalidArgument;
    MDataNode* node = context->getDataNode();
    // The insert commands take over a reference; the caller keeps its own.
    if (MTrackEvent* track = castToMTrackEvent(static_cast<FObject*>(event))) {
        if (!targetIsTrackList(node)) return kInvalidArgument;
        track->addRef();
        submit(new MInsertTrackCommand(track, node, -1));
        return kResultOk;
    }
    MEvent* object = context->getObject();
    MEventHandler* handler = object ? object->getHandler() : nullptr;
    // The handler of the context's object decides: it must handle this kind of event and then
    // agree to prepare it for the context. The order matters, as prepareInsert is asked only about
    // events the handler takes.
    if (!handler || !handler->handlesObject(event, context) || !handler->prepareInsert(context, event))
        return kInvalidArgument;
    event->addRef();
    submit(new MInsertCommand(event, node));
    return kResultOk;
}

tresult MZidCommandTarget::removeEvent(FUnknown* contextObject, FUnknown* eventObject) {
    MEditContext* context = acceptContext(contextObject);
    MEvent* event = context ? acceptEvent(eventObject) : nullptr;
    MDataNode* node = context ? context->getDataNode() : nullptr;
    // Only what the context's node holds can be taken out of it.
    if (!event || event->getParentNode() != node) return kInvalidArgument;
    if (MTrackEvent* track = castToMTrackEvent(static_cast<FObject*>(event))) {
        if (!targetIsTrackList(node)) return kInvalidArgument;
        submit(new MRemoveTrackCommand(track, node));
        return kResultOk;
    }
    submit(new MRemoveCommand(event, node));
    return kResultOk;
}

tresult MZidCommandTarget::moveEventToContext(FUnknown* sourceObject, FUnknown* targetObject,
                                              FUnknown* eventObject) {
    MEditContext* source = acceptContext(sourceObject);
    MEditContext* target = source ? acceptContext(targetObject) : nullptr;
    MEvent* event = target ? acceptEvent(eventObject) : nullptr;
    // Tracks are refused here because they move through moveTrackTo, which checks for lists inside
    // the moved track.
    if (!event || event->getParentNode() != source->getDataNode() ||
        castToMTrackEvent(static_cast<FObject*>(event)))
        return kInvalidArgument;
    if (target->getDataNode() == source->getDataNode()) return kInvalidArgument;
    // The builder's move between contexts, landing at the same project time: between contexts
    // with one origin that is the event's current start.
    const double local = target->secondsToLocal(source->getEventStart(event));
    if (!targetFinite(local)) return kInvalidArgument;
    MCommandBuilder builder(source->getRoot(), nullptr, false);
    builder.moveEventToContext(event, source, target, local, 0);
    MMacroCommand* macro = builder.getMacro();
    // The builder is local and keeps its own hold on the macro; the added reference is the one
    // submit takes over, so the macro outlives the builder.
    macro->addRef();
    submit(macro);
    return kResultOk;
}

tresult MZidCommandTarget::moveTrackTo(FUnknown* contextObject, FUnknown* trackObject, int32 index) {
    MEditContext* context = acceptContext(contextObject);
    MEvent* event = context ? acceptEvent(trackObject) : nullptr;
    MTrackEvent* track = event ? castToMTrackEvent(static_cast<FObject*>(event)) : nullptr;
    MDataNode* node = context ? context->getDataNode() : nullptr;
    // The track comes out of the track list that holds it (this one or a folder's).
    if (!track || !targetIsTrackList(node) || !targetIsTrackList(track->getParentNode()) ||
        targetListInsideTrack(node, track))
        return kInvalidArgument;
    // Index is the place after the move. In a list of 5 tracks, one of those 5 can go to 0 to 4,
    // since the count stays 5; a track from another list makes it 6 and can go to 0 to 5.
    const int32 places = node->getEventCount() + (track->getParentNode() == node ? 0 : 1);
    if (index < 0 || index >= places) return kInvalidArgument;
    submit(new MMoveTrackCommand(track, node, index));
    return kResultOk;
}

tresult MZidCommandTarget::copyRangeOf(FUnknown* rootObject, double start, double end, FUnknown** result) {
    MRoot* root = acceptRoot(rootObject);
    if (!root || !result || !targetFinite(start) || !targetFinite(end)) return kInvalidArgument;
    const MTargetTransferOperations& operations = targetTransferOperations();
    MTransferMatrix* matrix = operations.copyRange ? operations.copyRange(root, start, end) : nullptr;
    // Result is written only on success; after a refusal or a failed copy the caller's pointer
    // still has its old value.
    if (!matrix) return kResultFailed;
    *result = static_cast<FObject*>(matrix);
    return kResultOk;
}

tresult MZidCommandTarget::pasteInto(FUnknown* rootObject, FUnknown* transfer, double position,
                                     uint32 flags) {
    MRoot* root = acceptRoot(rootObject);
    CmObject* object = castToCmObject(transfer);
    // The type test by name must precede the static_cast to MTransferMatrix below, which checks
    // nothing itself.
    if (!root || !object || !object->isTypeOf("MTransferMatrix") || !targetFinite(position))
        return kInvalidArgument;
    const MTargetTransferOperations& operations = targetTransferOperations();
    if (!operations.importMatrix) return kResultFailed;
    // Made here rather than by a builder, so its first reference goes straight to submit and no
    // addRef is needed. The import adds its commands to the macro, which makes the whole paste one
    // step.
    auto* macro = new MMacroCommand;
    operations.importMatrix(root, static_cast<MTransferMatrix*>(object), position, translatePasteFlags(flags),
                            macro);
    submit(macro);
    return kResultOk;
}

tresult MZidCommandTarget::removeRangeOf(FUnknown* rootObject, double position, double length) {
    MRoot* root = acceptRoot(rootObject);
    // A length of 0 passes; only a negative one is refused.
    if (!root || !targetFinite(position) || !targetFinite(length) || length < 0.0) return kInvalidArgument;
    MCommandBuilder builder(root, nullptr, false);
    MDeleteRangeVisitor visitor(&builder, position, length, false);
    applyRangeVisitor(root, visitor);
    MMacroCommand* macro = builder.getMacro();
    macro->addRef();
    submit(macro);
    return kResultOk;
}

tresult MZidCommandTarget::removeTimeOf(FUnknown* rootObject, double start, double end, bool closeGap) {
    MRoot* root = acceptRoot(rootObject);
    if (!root || !targetFinite(start) || !targetFinite(end) || end < start) return kInvalidArgument;
    MCommandBuilder builder(root, nullptr, false);
    if (closeGap) {
        // The visitors take a position and a length, not two ends: start 4 and end 6 become
        // position 4, length 2. Only the cutting visitor moves later events back, here by 2
        // seconds.
        MCutTimeVisitor visitor(&builder, start, end - start, false);
        applyRangeVisitor(root, visitor);
    } else {
        MDeleteRangeVisitor visitor(&builder, start, end - start, false);
        applyRangeVisitor(root, visitor);
    }
    MMacroCommand* macro = builder.getMacro();
    macro->addRef();
    submit(macro);
    return kResultOk;
}

tresult MZidCommandTarget::submitOutsideCommand(FUnknown* unknown) {
    IOutsideCommand* outside = nullptr;
    if (!unknown ||
        unknown->queryInterface(IOutsideCommand::iid, reinterpret_cast<void**>(&outside)) != kResultOk ||
        !outside)
        return kInvalidArgument;
    // The query added one reference and the ZidCommand adds another. Releasing the first leaves
    // the outside command owned by its ZidCommand alone, for as long as that lives in a macro or
    // the history.
    submit(new ZidCommand(outside));
    outside->release();
    return kResultOk;
}

//------------------------------------------------------------------------------------------------
// MEditOptions

tresult MEditOptions::queryInterface(const TUID& id, void** obj) {
    if (id == IEditOptions::iid) {
        addRef();
        *obj = static_cast<IEditOptions*>(&optionsPart);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

tresult MEditOptions::getOption(const char8* name, FTaggedValue* value) {
    // Refusals come before the clear, so an unknown name leaves the caller's value as it was.
    if (!name || !value || std::strcmp(name, IEditOptions::kAutomationFollowsEvents) != 0)
        return kInvalidArgument;
    // The switch is answered as an integer, 1 for on and 0 for off.
    value->clear();
    *value = FTaggedValue(int64(getEditSwitch(EditSwitch::kAutomationFollowsEvents) ? 1 : 0));
    return kResultOk;
}
