/*
 * Implements undoable insertion and removal of tracks, and creation, removal and addition of
 * virtual groups. Both families pass one reference back and forth between the project and the
 * command: `outside` (tracks) and `inProject` (groups) record which side has it, and copy
 * constructors and destructors go by these flags. In the active project a track's mixer channel
 * settings are read before it is deactivated and given back after it is activated. The group
 * commands also touch the group's members whenever the group enters or leaves the project.
 */
#include "sequencer/model/edit/commands/mtrackcommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/context/mactiveproject.h"
#include "sequencer/model/edit/events/mgroupevent.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"

CMOBJECT_REGISTER(MInsertTrackCommand, MCommand, 0)
CMOBJECT_REGISTER(MRemoveTrackCommand, MCommand, 0)
CMOBJECT_REGISTER(MVGroupCreateCommand, MCommand, 0)
CMOBJECT_REGISTER(MVGroupRemoveCommand, MCommand, 0)
CMOBJECT_REGISTER(MVGroupAddCommand, MCommand, 0)

namespace {

// The mixer channel a track drives: its connection is of kind 1 and the connected node answers
// the mixer-channel interface.
PDeviceNode* channelOf(MTrackEvent* track) {
    MTrack* connection = track ? track->getTrack() : nullptr;
    if (!connection || connection->getConnection().getKind() != PDeviceConnection::kDeviceNumber)
        return nullptr;
    // A connected node that is not a mixer channel counts as no channel, so reading the settings
    // gives null and restoring them gives false.
    PDeviceNode* node = connection->getConnectedObject();
    return getMixerChannel(node) ? node : nullptr;
}

// Replaces the kept settings by state (whose reference passes here); the same object is not
// released and taken again.
void keep(FObject*& kept, FObject* state) {
    if (state == kept) {
        if (state) state->release();
        return;
    }
    // A null state simply drops the old settings, as happens when the track has no channel.
    if (kept) kept->release();
    kept = state;
}

void postUpdateState(MTrackEvent* track) {
    if (FMessenger* messenger = FMessenger::instance())
        messenger->postMessage(track, new FMessage(MTrackEvent::kUpdateState), false);
}

// The track-list accessor of a write accessor, or null (the accessor is then released).
MTrackListAccessor* trackListAccessor(MAccessor* accessor) {
    // The cast itself checks nothing, so the type test has to come first. A caller that gets an
    // accessor must release it; one that gets null has nothing left to release.
    if (accessor && accessor->isTypeOf("MTrackListAccessor", true))
        return static_cast<MTrackListAccessor*>(accessor);
    if (accessor) accessor->release();
    return nullptr;
}

// Puts the track before the one at index, else at the end.
bool insertAt(MTrackListAccessor* accessor, MTrackEvent* track, int32 index) {
    // With tracks A, B and C, index 1 puts the track before B. When `at` finds no event for the
    // index, the track is appended.
    MEvent* at = accessor->at(index);
    return at ? accessor->insertBefore(at, track) : accessor->append(track);
}

} // namespace

// The caller owns the returned reference. Null means that there is no channel or that the channel
// could not store its settings.
FObject* getTrackChannelState(MTrackEvent* track) {
    PDeviceNode* channel = channelOf(track);
    if (!channel) return nullptr;
    auto* state = new FAttributes;
    if (!channel->storeAttributes(*state)) {
        state->release();
        return nullptr;
    }
    return state;
}

// A null state or one that is not an `FAttributes` gives false and leaves the channel alone. The
// caller keeps its reference to the state.
bool setTrackChannelState(MTrackEvent* track, FObject* state) {
    PDeviceNode* channel = channelOf(track);
    auto* attributes = dynamic_cast<FAttributes*>(state);
    return channel && attributes && channel->restoreAttributes(*attributes);
}

// ---------------------------------------------------------------------------------------------
// MInsertTrackCommand

MTrackListCommand::MTrackListCommand(MTrackEvent* track, MDataNode* trackList, int32 index, bool outside)
    : track(track), trackList(trackList), index(index), outside(outside) {}

// The saved settings object is shared with the copy, under a reference of its own. The track gets
// a further reference just when this command holds one, matching the test in the destructor.
MTrackListCommand::MTrackListCommand(const MTrackListCommand& other)
    : MCommand(other), track(other.track), trackList(other.trackList), index(other.index),
      channelState(other.channelState), outside(other.outside) {
    if (track && outside && hasFlag(kOwnsEvent)) track->addRef();
    if (channelState) channelState->addRef();
}

MTrackListCommand::~MTrackListCommand() {
    if (track && outside && hasFlag(kOwnsEvent)) track->release();
    if (channelState) channelState->release();
}

void MTrackListCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    if (nodes && trackList) nodes->add(trackList);
    if (objects && track) objects->add(track);
}

FObject* MTrackListCommand::takeChannelState(MTrackEvent* of) {
    return getTrackChannelState(of);
}

bool MTrackListCommand::giveChannelState(MTrackEvent* to, FObject* state) {
    return setTrackChannelState(to, state);
}

// Activation comes first because the settings reach the channel through the track's connection.
// Without saved settings the track is just activated, and a failed restore is not reported.
void MTrackListCommand::reconnectTrack() {
    track->activate();
    if (channelState) giveChannelState(track, channelState);
}

// Used by the insertion and by the undo of a removal. Callers check beforehand that track and list
// are set and that the track is outside. On failure `outside` stays true, so the command still
// answers for its reference.
bool MTrackListCommand::putTrackIntoList() {
    MTrackListAccessor* accessor = trackListAccessor(trackList->newAccessor(MDataNode::kWrite));
    if (!accessor) return false;
    // The list takes over the command's reference.
    if (!insertAt(accessor, track, index)) {
        accessor->release();
        return false;
    }
    outside = false;
    track->refresh();
    accessor->release();
    return true;
}

MInsertTrackCommand::MInsertTrackCommand(MTrackEvent* track, MDataNode* trackList, int32 index)
    : MTrackListCommand(track, trackList, index, true) {}

bool MInsertTrackCommand::doIt() {
    // A track already in the list is not inserted twice.
    if (!track || !trackList || !outside) return false;
    MRoot* root = trackList->getRoot();
    // The flag is cleared at the first execution, so a redo leaves the name as it is. The name is
    // settled before the track enters the list.
    if (hasFlag(UniqueTrackName)) {
        setFlag(UniqueTrackName, false);
        // An empty name is left alone.
        const char16* name = track->getName();
        if (root && name && *name) root->makeUniqueTrackName(track);
    }
    if (!putTrackIntoList()) return false;
    // Outside the active project the insertion is complete here: no activation, no settings and no
    // message.
    if (!isActiveProject(root)) return true;
    reconnectTrack();
    postUpdateState(track);
    return true;
}

bool MInsertTrackCommand::undoIt() {
    if (!track || !trackList || outside) return false;
    const bool active = isActiveProject(trackList->getRoot());
    if (active) {
        // The settings are read while the track is still active, since the lookup goes through its
        // connection. Each undo reads them afresh, so a redo brings back what the channel held
        // just before the latest undo.
        keep(channelState, takeChannelState(track));
        track->deactivate();
    }
    // Any write accessor will do here, because taking the track out needs no position.
    MAccessor* accessor = trackList->newAccessor(MDataNode::kWrite);
    const bool removed = accessor && accessor->remove(track);
    if (removed) {
        // The list's reference is the command's again.
        outside = true;
        track->refresh();
    }
    if (accessor) accessor->release();
    // The track stays in the list: connected again, with the settings it had.
    if (!removed && active) reconnectTrack();
    return removed;
}

// ---------------------------------------------------------------------------------------------
// MRemoveTrackCommand

MRemoveTrackCommand::MRemoveTrackCommand(MTrackEvent* track, MDataNode* trackList)
    : MTrackListCommand(track, trackList, -1, false) {}

bool MRemoveTrackCommand::doIt() {
    if (!track || !trackList || outside) return false;
    MRoot* root = trackList->getRoot();
    const bool active = isActiveProject(root);
    if (active) {
        // A redo does not read the settings again; an undo gives back those found at the first
        // execution.
        if (getState() == kActionNew) keep(channelState, takeChannelState(track));
        track->deactivate();
    }
    // Only a track-list accessor can put the track back at its place: without one nothing is
    // removed.
    MTrackListAccessor* accessor = trackListAccessor(trackList->newAccessor(MDataNode::kWrite));
    // The position must be read before the removal, while the track can still be found. Removing B
    // from A, B, C stores 1; on undo C stands at 1, so B goes in before it again.
    const int32 position = accessor ? accessor->indexOf(track) : -1;
    const bool removed = position >= 0 && accessor->remove(track);
    if (removed) {
        // The list handed its reference to the command.
        outside = true;
        index = position;
        if (root && root->getDataNode()) root->getDataNode()->setDirty(MDataNode::UpdateList);
        track->refresh();
    }
    if (accessor) accessor->release();
    // The track was deactivated before the attempt, so every failed removal in the active project
    // has to connect it again.
    if (!removed && active) reconnectTrack();
    return removed;
}

bool MRemoveTrackCommand::undoIt() {
    // Only a track this command took out goes back.
    if (!track || !trackList || !outside) return false;
    if (!putTrackIntoList()) return false;
    MRoot* root = trackList->getRoot();
    // A list without a root has nothing to mark or renumber, and the undo still counts as done.
    if (!root) return true;
    if (root->getDataNode()) root->getDataNode()->setDirty(MDataNode::UpdateList);
    // Renumbering applies to inactive projects too, so it comes before the test for the active
    // one.
    root->renumberTracks();
    if (!isActiveProject(root)) return true;
    reconnectTrack();
    postUpdateState(track);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Group commands

namespace {

// Asks the project's own list instead of trusting `inProject`, so an undo or removal is refused
// when the group has left the project by another way.
bool groupInProject(MGroupEvent* root, MVirtualGroupEvent* group) {
    return root && group && root->getVirtualGroups().isMember(group);
}

void appendGroup(MVirtualGroupEvent* group, CmContainer* objects) {
    if (!group || !objects) return;
    MDataNode* node = group->getDataNode();
    // The members are added before the group itself. A group without a data node is still added,
    // alone.
    for (int32 i = 0; node && i < node->getEventCount(); i++) objects->add(node->getEventAt(i));
    objects->add(group);
}

} // namespace

MVGroupCreateCommand::MVGroupCreateCommand(MGroupEvent* root) : root(root) {}

MVGroupCreateCommand::MVGroupCreateCommand(const MVGroupCreateCommand& other)
    : MCommand(other), members(other.members), root(other.root), group(other.group),
      inProject(other.inProject) {
    // While the group is in the project its list holds the reference, and the copy takes none.
    if (group && !inProject) group->addRef();
}

MVGroupCreateCommand::~MVGroupCreateCommand() {
    if (group && !inProject) group->release();
}

// Null and repeated events are ignored. Events added after the group has been made have no effect,
// since a redo puts back the existing group.
void MVGroupCreateCommand::addMember(MEvent* event) {
    if (!event) return;
    for (MEvent* member : members)
        if (member == event) return;
    members.push_back(event);
}

bool MVGroupCreateCommand::doIt() {
    if (!root) return false;
    if (group) {
        // A redo: the same group goes back; the project's list takes the command's reference.
        if (inProject || !root->addVirtualGroup(group)) return false;
        inProject = true;
    } else {
        if (members.empty()) {
            setState(kActionVoid);
            return true;
        }
        // The new group is in the project's list from the start, which is why no `addVirtualGroup`
        // follows on this path.
        MVirtualGroupEvent* made = root->newVirtualGroup(nullptr);
        if (!made) return false;
        // An event that is a member of another group already is refused by the new group.
        MDataNode* node = made->getDataNode();
        // Of three events with one refused, two are accepted and the group is kept; just a count
        // of zero undoes the creation.
        int32 accepted = 0;
        for (MEvent* member : members)
            if (node && node->addEvent(member)) accepted++;
        members.clear();
        if (accepted == 0) {
            // Nothing to group: the empty group leaves the project again and the command is
            // void, so no history entry stands for an edit that changed nothing.
            if (root->removeVirtualGroup(made)) made->release();
            setState(kActionVoid);
            return true;
        }
        // The group is stored once it has a member, so a void command keeps none and its undo
        // answers false.
        group = made;
        inProject = true;
    }
    ReplaceBatch::touchGroupMembers(group);
    return true;
}

bool MVGroupCreateCommand::undoIt() {
    if (!group || !inProject || !groupInProject(root, group)) return false;
    // The members are touched while the group is still in the project; the redo touches them after
    // it has come back.
    ReplaceBatch::touchGroupMembers(group);
    // The list's reference passes to the command.
    if (!root->removeVirtualGroup(group)) return false;
    // From here on the destructor releases the group, unless a redo hands it to the list again.
    inProject = false;
    return true;
}

void MVGroupCreateCommand::getObjects(CmContainer*, CmContainer* objects) {
    appendGroup(group, objects);
}

// The group is looked up once, here. An event that belongs to no group leaves it null, and the
// command then refuses to execute.
MVGroupRemoveCommand::MVGroupRemoveCommand(MGroupEvent* root, MEvent* event)
    : root(root), group(root && event ? root->findVirtualGroup(event) : nullptr) {}

MVGroupRemoveCommand::MVGroupRemoveCommand(const MVGroupRemoveCommand& other)
    : MCommand(other), root(other.root), group(other.group), inProject(other.inProject) {
    if (group && !inProject) group->addRef();
}

MVGroupRemoveCommand::~MVGroupRemoveCommand() {
    if (group && !inProject) group->release();
}

bool MVGroupRemoveCommand::doIt() {
    if (!group || !inProject || !groupInProject(root, group)) return false;
    if (!root->removeVirtualGroup(group)) return false;
    // The list's reference is now the command's, which keeps the group alive for the undo and for
    // touching its members below.
    inProject = false;
    ReplaceBatch::touchGroupMembers(group);
    return true;
}

bool MVGroupRemoveCommand::undoIt() {
    // Testing `inProject` first keeps a group that is still in the list from being added twice.
    if (!root || !group || inProject || !root->addVirtualGroup(group)) return false;
    inProject = true;
    ReplaceBatch::touchGroupMembers(group);
    return true;
}

void MVGroupRemoveCommand::getObjects(CmContainer*, CmContainer* objects) {
    appendGroup(group, objects);
}

// The group comes ready made; a null root or group is accepted here and refused by `doIt`.
MVGroupAddCommand::MVGroupAddCommand(MGroupEvent* root, MVirtualGroupEvent* group)
    : root(root), group(group) {}

MVGroupAddCommand::MVGroupAddCommand(const MVGroupAddCommand& other)
    : MCommand(other), root(other.root), group(other.group), inProject(other.inProject) {
    if (group && !inProject) group->addRef();
}

MVGroupAddCommand::~MVGroupAddCommand() {
    if (group && !inProject) group->release();
}

bool MVGroupAddCommand::doIt() {
    // The list takes over the command's reference.
    if (!root || !group || inProject || !root->addVirtualGroup(group)) return false;
    inProject = true;
    ReplaceBatch::touchGroupMembers(group);
    return true;
}

bool MVGroupAddCommand::undoIt() {
    // Both tests are needed: the flag says that this command put the group in, the list that it is
    // still there.
    if (!group || !inProject || !groupInProject(root, group)) return false;
    ReplaceBatch::touchGroupMembers(group);
    if (!root->removeVirtualGroup(group)) return false;
    inProject = false;
    return true;
}

void MVGroupAddCommand::getObjects(CmContainer*, CmContainer* objects) {
    appendGroup(group, objects);
}

// The name passed on must be that of the cast's target class, because the type test by name is the
// sole check before the static cast.
MInsertTrackCommand* castToMInsertTrackCommand(FUnknown* unknown) {
    return static_cast<MInsertTrackCommand*>(castToMCommand(unknown, "MInsertTrackCommand"));
}

MRemoveTrackCommand* castToMRemoveTrackCommand(FUnknown* unknown) {
    return static_cast<MRemoveTrackCommand*>(castToMCommand(unknown, "MRemoveTrackCommand"));
}

MVGroupCreateCommand* castToMVGroupCreateCommand(FUnknown* unknown) {
    return static_cast<MVGroupCreateCommand*>(castToMCommand(unknown, "MVGroupCreateCommand"));
}

MVGroupRemoveCommand* castToMVGroupRemoveCommand(FUnknown* unknown) {
    return static_cast<MVGroupRemoveCommand*>(castToMCommand(unknown, "MVGroupRemoveCommand"));
}
