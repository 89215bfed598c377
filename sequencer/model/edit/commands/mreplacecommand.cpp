/*
 * Swaps one set of a node's events for another, undoably, and carries virtual group membership
 * from the old events over to the new. doIt and undoIt run the same exchange in opposite
 * directions, enter the command in the process-wide batch and then adjust the groups. The first
 * execution works the groups out in regroupFirst; later runs replay the recorded lists in
 * putGroups. The batch maps a replaced group to the groups made for it, so several commands of one
 * edit fill the same new groups. ReplaceBatch::finish has to close the edit: it needs the entered
 * commands to find out who made a group, then empties the batch.
 */
#include "sequencer/model/edit/commands/mreplacecommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/context/mactiveproject.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <algorithm>
#include <list>

CMOBJECT_REGISTER(MReplaceCommand, MCommand, 0)

namespace {

// The end of the last interval of split groups.
constexpr double kOpenEnd = 1e50;

template <class T> bool listed(const std::vector<T*>& list, const T* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

// Drops one reference per entry, so an object listed twice must have been counted twice. The list
// is empty afterwards, which makes a second call harmless.
template <class T> void releaseAllReplaced(std::vector<T*>& list) {
    for (T* object : list) object->release();
    list.clear();
}

// The group's project, the one its node is bound to.
MRoot* rootOf(MVirtualGroupEvent* group) {
    return group ? group->getRoot() : nullptr;
}

// A group counts as being in its project exactly while it has a list. addToProject relies on this
// to take no second reference for a group that never left.
bool inProject(MVirtualGroupEvent* group) {
    return group->getList() != nullptr;
}

// Puts a group the caller holds into its project: the project takes a reference of its own.
void addToProject(MRoot* root, MVirtualGroupEvent* group) {
    if (!root || inProject(group)) return;
    group->addRef();
    // A refused group gives the fresh reference straight back, so its count is the same as before
    // the call.
    if (!root->addVirtualGroup(group)) group->release();
}

// Takes a group out of its project; the reference the project hands over is dropped.
bool removeFromProject(MRoot* root, MVirtualGroupEvent* group) {
    // Only a successful removal hands a reference over. Releasing after a failed one would drop a
    // reference that a command or the batch still counts on.
    if (!root || !root->removeVirtualGroup(group)) return false;
    group->release();
    return true;
}

// The process-wide batch. It is left alone at exit: what it still holds is reachable.
struct GroupEntry {
    MVirtualGroupEvent* old;                  // counted
    std::vector<MVirtualGroupEvent*> created; // each counted
};
// What has to survive from one command of an edit to the next, until finish or forgetRoot takes it
// out.
struct Batch {
    std::vector<MReplaceCommand*> commands; // not counted: a command leaves when it goes
    // A list: the entries stay where they are while new ones are added.
    std::list<GroupEntry> groupMap;
    std::vector<MVirtualGroupEvent*> groupsToRemove; // counted
};
Batch& batch() {
    // Built on first use and never deleted, so a command destroyed during process exit can still
    // call leave.
    static Batch* instance = new Batch;
    return *instance;
}

double floatAttribute(MEvent* event, int32 id, double fallback) {
    const FIntIDAttribute* entry = event->findAttribute(id);
    return entry ? entry->getFloat() : fallback;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// MReplaceCommand

MReplaceCommand::MReplaceCommand(MDataNode* node, MEvent* oldEvent, MEvent* newEvent) : node(node) {
    // The old event goes in first because addNewEvent takes the project root from the first old
    // event; the other way round the new event would get no root here.
    if (oldEvent) addOldEvent(oldEvent);
    if (newEvent) addNewEvent(newEvent);
}

// The lists are copied as bare pointers, so each entry needs a reference to match the one the
// destructor drops. adopted and batchRoot are not copied: a caller's reference can be dropped only
// once, and the copy is not in the batch until it runs itself.
MReplaceCommand::MReplaceCommand(const MReplaceCommand& other)
    : MCommand(other), raiseContent(other.raiseContent), node(other.node), newEvents(other.newEvents),
      oldEvents(other.oldEvents), createdGroups(other.createdGroups), removedGroups(other.removedGroups) {
    for (MEvent* event : oldEvents) event->addRef();
    for (MEvent* event : newEvents) event->addRef();
    for (MVirtualGroupEvent* group : createdGroups) group->addRef();
    for (MVirtualGroupEvent* group : removedGroups) group->addRef();
}

MReplaceCommand::~MReplaceCommand() {
    // The batch does not count its commands, so without this step it would keep a dangling pointer
    // to this one.
    ReplaceBatch::leave(this);
    // An adopted event carries two references of the command, one through adopted and one through
    // newEvents. Caller 1, addNewEvent 2, node 3: when an executed command goes, both of its own
    // are dropped and the node's single one remains.
    releaseAdopted();
    releaseAllReplaced(oldEvents);
    releaseAllReplaced(newEvents);
    releaseAllReplaced(createdGroups);
    releaseAllReplaced(removedGroups);
}

void MReplaceCommand::addOldEvent(MEvent* event) {
    if (!event) return;
    event->addRef();
    oldEvents.push_back(event);
}

void MReplaceCommand::addNewEvent(MEvent* event) {
    if (!event) return;
    event->addRef();
    newEvents.push_back(event);
    // Under OwnsEvent the caller's reference is the command's too, dropped when the command goes
    // while the flag is still set.
    if (hasFlag(kOwnsEvent)) adopted.push_back(event);
    if (!oldEvents.empty())
        if (MRoot* root = oldEvents.front()->getRoot()) event->setRoot(root);
}

// The flag is read now, not when the events were added. If it was cleared in between, the pointers
// are merely forgotten and the references stay with the caller. Both branches leave the list
// empty, so calling this again does nothing.
void MReplaceCommand::releaseAdopted() {
    if (hasFlag(kOwnsEvent))
        releaseAllReplaced(adopted);
    else
        adopted.clear();
}

// Meant for a command whose new events are not in the node: afterwards undoIt would have nothing
// left to take out.
void MReplaceCommand::dropNewEvents() {
    releaseAdopted();
    releaseAllReplaced(newEvents);
}

// Reads the node without a check, so the command must have one; regroupFirst runs only after doIt
// has tested it.
double MReplaceCommand::secondsToNodeUnits(double seconds) const {
    return TTimeDomain::convert(gSecondsDomain, node->getTimeDomain(), seconds);
}

// The length is in the event's own domain while the start is in the node's, so the two cannot
// simply be added. The start goes into the event's domain, the length is added there and the sum
// comes back. Node in beats, event in seconds, two beats a second: start 4 is 2 s, plus length 3 s
// is 5 s, which is beat 10, not 7.
void MReplaceCommand::eventSpan(MEvent* event, double& s, double& e) const {
    const TTimeDomain& domain = node->getTimeDomain();
    s = event->getStart();
    const double own = TTimeDomain::convert(domain, event->getTimeDomain(), s) + event->getLength();
    e = TTimeDomain::convert(event->getTimeDomain(), domain, own);
}

// Both counters stop at the first refusal and then hold exactly how many steps succeeded, which is
// what the rollback below works from.
bool MReplaceCommand::exchange(MAccessor* accessor, const std::vector<MEvent*>& out,
                               const std::vector<MEvent*>& in) {
    // Every removal hands the node's reference over and every insertion gives the node one of
    // its own, so the command's references stay as they are.
    size_t removed = 0;
    bool ok = true;
    for (; removed < out.size(); removed++) {
        MEvent* event = out[removed];
        if (!accessor->remove(event)) {
            ok = false;
            break;
        }
        // The command's own reference keeps the event alive after this release, so refresh can
        // still be called on it.
        event->release();
        event->refresh();
    }
    size_t inserted = 0;
    if (ok) {
        for (; inserted < in.size(); inserted++) {
            MEvent* event = in[inserted];
            // The node takes over a reference on insertion, so it has to exist before the call; a
            // refusal drops it again.
            event->addRef();
            if (!accessor->insert(event)) {
                event->release();
                ok = false;
                break;
            }
            event->refresh();
        }
    }
    if (ok) return true;
    // Put back what was exchanged so far.
    for (size_t i = inserted; i-- > 0;) {
        if (accessor->remove(in[i])) in[i]->release();
        in[i]->refresh();
    }
    for (size_t i = 0; i < removed; i++) {
        out[i]->addRef();
        if (!accessor->insert(out[i])) out[i]->release();
        out[i]->refresh();
    }
    return false;
}

// Members are touched after their group has moved, so their nodes hear of the change once it is in
// effect. Unlike the first execution, a redo takes the old groups out at once instead of
// scheduling them for finish.
void MReplaceCommand::putGroups(MRoot* root, bool redo) {
    if (redo) {
        for (MVirtualGroupEvent* group : createdGroups) {
            addToProject(root, group);
            ReplaceBatch::touchGroupMembers(group);
        }
        for (MVirtualGroupEvent* group : removedGroups) {
            // The group's own root comes first, since that is the project holding it; the node's
            // root serves only for a group bound to none.
            removeFromProject(rootOf(group) ? rootOf(group) : root, group);
            ReplaceBatch::touchGroupMembers(group);
        }
        return;
    }
    for (MVirtualGroupEvent* group : createdGroups) {
        removeFromProject(rootOf(group) ? rootOf(group) : root, group);
        ReplaceBatch::touchGroupMembers(group);
    }
    for (MVirtualGroupEvent* group : removedGroups) {
        // The old group is back for good: it no longer leaves the project when the batch ends.
        ReplaceBatch::cancelRemoval(group);
        // When the undo comes before finish, the old group has not left yet and addToProject
        // returns without taking another reference.
        addToProject(root, group);
        ReplaceBatch::touchGroupMembers(group);
    }
}

// For each old event in a virtual group, finds or starts the list of groups replacing that group,
// then places the new events in them. What it makes and schedules is recorded in createdGroups and
// removedGroups, from which putGroups later works.
void MReplaceCommand::regroupFirst(MRoot* root) {
    const std::vector<double>* positions = getSplitPositions();
    // A single new event that is already in a virtual group ends the regrouping for the whole
    // command, before anything is made or scheduled.
    for (MEvent* event : newEvents)
        if (event->getFlags() & MEvent::kVirtualGroupMember) return;

    for (MEvent* old : oldEvents) {
        if (!(old->getFlags() & MEvent::kVirtualGroupMember)) continue;
        MVirtualGroupEvent* group = root->findVirtualGroup(old);
        if (!group) continue;
        std::vector<MVirtualGroupEvent*>* list = ReplaceBatch::findGroupList(group, false);
        // Known means that an earlier old event, of this command or of another in the batch, has
        // already replaced this group. Only the first to meet it records it as removed, so only
        // that command's undo puts it back.
        const bool known = list != nullptr;
        if (!known) {
            list = ReplaceBatch::findGroupList(group, true);
            group->addRef();
            removedGroups.push_back(group);
            ReplaceBatch::scheduleRemoval(group);
            if (positions) {
                double begin = 0.0;
                // The bound is inclusive because n positions cut time into n + 1 intervals:
                // positions 2 and 5 give 0 to 2, 2 to 5, and 5 to kOpenEnd.
                for (size_t i = 0; i <= positions->size(); i++) {
                    const double end = i < positions->size() ? (*positions)[i] : kOpenEnd;
                    MVirtualGroupEvent* made = root->newVirtualGroup(nullptr);
                    if (made) {
                        made->setAttributeFloat(ReplaceBatch::kGroupBeginKey, begin);
                        made->setAttributeFloat(ReplaceBatch::kGroupEndKey, end);
                        // Two references for two holders: the batch's list drops its one in finish
                        // or forgetRoot, createdGroups keeps its own for undo and redo.
                        made->addRef();
                        list->push_back(made);
                        made->addRef();
                        createdGroups.push_back(made);
                    }
                    begin = end;
                }
            }
        }
        for (MEvent* event : newEvents) {
            // An event placed by an earlier old event of this command stays where it is.
            if (event->getFlags() & MEvent::kVirtualGroupMember) continue;
            // In a plain replace, the command that first meets a group skips the search, so each
            // of its new events gets a group of its own. Replace A by A1 and A2 and two groups
            // arise; a later command replacing B by B1 and B2 finds them known and joins each
            // event to the one it overlaps most.
            if (known || positions) {
                double s = 0.0;
                double e = 0.0;
                eventSpan(event, s, e);
                MVirtualGroupEvent* best = nullptr;
                double bestOverlap = 0.0;
                for (MVirtualGroupEvent* candidate : *list) {
                    double start = 0.0;
                    double end = 0.0;
                    // A split group is matched by the interval it stands for, even while empty. A
                    // plain one has no marks, so its first member supplies the span, and a group
                    // without members is passed over.
                    if (positions) {
                        start =
                            secondsToNodeUnits(floatAttribute(candidate, ReplaceBatch::kGroupBeginKey, 0.0));
                        end = secondsToNodeUnits(
                            floatAttribute(candidate, ReplaceBatch::kGroupEndKey, kOpenEnd));
                    } else {
                        MDataNode* members = candidate->getDataNode();
                        MEvent* first = members ? members->getEventAt(0) : nullptr;
                        if (!first) continue;
                        eventSpan(first, start, end);
                    }
                    if (!(e >= start && end >= s)) continue;
                    const double overlap = std::min(e, end) - std::max(s, start);
                    // Strictly greater, so touching is not enough and a tie keeps the earlier
                    // group. With a split at 2, an event from 2 to 4 overlaps the first interval
                    // by 0 and the second by 2, and lands in the second. A zero-length event
                    // matches nothing.
                    if (overlap > bestOverlap) {
                        bestOverlap = overlap;
                        best = candidate;
                    }
                }
                if (best) {
                    best->getDataNode()->addEvent(event);
                    continue;
                }
                // A split makes its groups up front, one per interval, so an event that matches
                // none stays ungrouped. In a plain replace it gets a new group below.
                if (positions) continue;
            }
            MVirtualGroupEvent* made = root->newVirtualGroup(nullptr);
            if (!made) continue;
            made->addRef();
            list->push_back(made);
            made->addRef();
            createdGroups.push_back(made);
            made->getDataNode()->addEvent(event);
        }
    }
}

bool MReplaceCommand::doIt() {
    if (!node) return false;
    MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
    if (!accessor) return false;
    const bool active = isInActiveProject(node);
    // Events are deactivated while still in the node, and the incoming set is activated only after
    // the accessor is released. On a refused exchange the old set is activated again.
    if (active)
        for (MEvent* event : oldEvents) event->deactivate();
    // Remembered because the exchange may raise UpdateContent. The mark is cleared further down
    // only if it was not set before, so a change already pending from elsewhere is not lost.
    const bool contentBefore = (node->getUpdateFlags() & MDataNode::UpdateContent) != 0;
    if (!exchange(accessor, oldEvents, newEvents)) {
        accessor->release();
        if (active)
            for (MEvent* event : oldEvents) event->activate();
        return false;
    }
    ReplaceBatch::enter(this);
    if (MRoot* root = node->getRoot()) {
        // The batch is finished by the root's next update pass.
        root->markStructureChanged();
        // The state is kActionNew only on the first execution. Regrouping again on a redo would
        // make fresh groups instead of bringing back the recorded ones.
        if (getState() == kActionNew)
            regroupFirst(root);
        else
            putGroups(root, true);
    }
    if (!contentBefore && !raiseContent) node->clearDirty(MDataNode::UpdateContent);
    accessor->release();
    if (active)
        for (MEvent* event : newEvents) event->activate();
    return true;
}

// Mirrors doIt with the two lists swapped, but never works out groups: it replays the recorded
// lists backwards.
bool MReplaceCommand::undoIt() {
    if (!node) return false;
    MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
    if (!accessor) return false;
    const bool active = isInActiveProject(node);
    if (active)
        for (MEvent* event : newEvents) event->deactivate();
    const bool contentBefore = (node->getUpdateFlags() & MDataNode::UpdateContent) != 0;
    if (!exchange(accessor, newEvents, oldEvents)) {
        accessor->release();
        if (active)
            for (MEvent* event : newEvents) event->activate();
        return false;
    }
    // Undoing enters the command as well, so one that was done and undone within an edit is listed
    // twice.
    ReplaceBatch::enter(this);
    if (MRoot* root = node->getRoot()) {
        root->markStructureChanged();
        putGroups(root, false);
    }
    if (!contentBefore && !raiseContent) node->clearDirty(MDataNode::UpdateContent);
    accessor->release();
    if (active)
        for (MEvent* event : oldEvents) event->activate();
    return true;
}

// Reports old and new events alike, whatever the state, so a caller cannot tell from the result
// which of them are in the node.
void MReplaceCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    if (nodes && node) nodes->add(node);
    if (!objects) return;
    for (MEvent* event : oldEvents) objects->add(event);
    for (MEvent* event : newEvents) objects->add(event);
}

MReplaceCommand* castToMReplaceCommand(FUnknown* unknown) {
    return static_cast<MReplaceCommand*>(castToMCommand(unknown, "MReplaceCommand"));
}

// ---------------------------------------------------------------------------------------------
// ReplaceBatch

void ReplaceBatch::enter(MReplaceCommand* command) {
    command->batchRoot = command->node ? command->node->getRoot() : nullptr;
    batch().commands.push_back(command);
}

// Removes each occurrence, since a command may be listed several times; for one that never entered
// this does nothing.
void ReplaceBatch::leave(MReplaceCommand* command) {
    auto& commands = batch().commands;
    commands.erase(std::remove(commands.begin(), commands.end(), command), commands.end());
}

// The pointer stays valid while further groups are added, until finish or forgetRoot takes the
// entry out. With create, an existing entry is still returned, so a group has at most one.
std::vector<MVirtualGroupEvent*>* ReplaceBatch::findGroupList(MVirtualGroupEvent* old, bool create) {
    for (GroupEntry& entry : batch().groupMap)
        if (entry.old == old) return &entry.created;
    if (!create) return nullptr;
    // Entries are found by address. The reference keeps the old group alive, so no new group can
    // turn up at the same address and be mistaken for it.
    old->addRef();
    batch().groupMap.push_back({old, {}});
    return &batch().groupMap.back().created;
}

void ReplaceBatch::scheduleRemoval(MVirtualGroupEvent* group) {
    auto& list = batch().groupsToRemove;
    // One entry and one reference per group, which is why cancelRemoval needs to erase only a
    // single match.
    if (listed(list, group)) return;
    group->addRef();
    list.push_back(group);
}

void ReplaceBatch::cancelRemoval(MVirtualGroupEvent* group) {
    auto& list = batch().groupsToRemove;
    auto it = std::find(list.begin(), list.end(), group);
    if (it == list.end()) return;
    list.erase(it);
    group->release();
}

void ReplaceBatch::touchGroupMembers(MVirtualGroupEvent* group) {
    MDataNode* members = group ? group->getDataNode() : nullptr;
    if (!members) return;
    const int32 n = members->getEventCount();
    for (int32 i = 0; i < n; i++) {
        MEvent* member = members->getEventAt(i);
        MDataNode* holder = member ? member->getParentNode() : nullptr;
        if (!holder) continue;
        holder->eventChanged(member, false);
        holder->notifyChanged(1);
    }
}

void ReplaceBatch::finish() {
    Batch& b = batch();
    // Taken out first: a release below may destroy a command, which then leaves the batch.
    std::list<GroupEntry> groupMap;
    groupMap.swap(b.groupMap);
    for (GroupEntry& entry : groupMap) {
        for (MVirtualGroupEvent* group : entry.created) {
            MReplaceCommand* maker = nullptr;
            // A maker still listing the group would put it back on redo, so it has to be found
            // before the group can be dissolved.
            for (MReplaceCommand* command : b.commands)
                if (listed(command->createdGroups, group)) {
                    maker = command;
                    break;
                }
            // A group neither in its project nor kept by the command that made it is gone with
            // the list's reference.
            if (!maker && !inProject(group)) continue;
            group->removeAttribute(kGroupBeginKey);
            group->removeAttribute(kGroupEndKey);
            MDataNode* members = group->getDataNode();
            // If both members of a group are cut at 2 s, each new group receives two pieces and
            // stays. If only one member was cut, each receives one piece and is dissolved.
            if (members && members->getEventCount() >= 2) continue;
            if (maker) {
                auto& made = maker->createdGroups;
                // Taken off the maker's list so that a redo cannot bring the dissolved group back.
                // The entry's own reference keeps the group alive until the list is released
                // below.
                made.erase(std::find(made.begin(), made.end(), group));
                group->release();
            }
            if (inProject(group)) {
                removeFromProject(rootOf(group), group);
            }
        }
        releaseAllReplaced(entry.created);
        entry.old->release();
    }
    std::vector<MVirtualGroupEvent*> groupsToRemove;
    groupsToRemove.swap(b.groupsToRemove);
    // The removed group is touched before its last batch reference goes, because its member list
    // is still needed for that.
    for (MVirtualGroupEvent* group : groupsToRemove) {
        removeFromProject(rootOf(group), group);
        touchGroupMembers(group);
        group->release();
    }
    // Cleared last, as the search for makers above needs the list. The commands themselves live on
    // with their owners.
    b.commands.clear();
}

void ReplaceBatch::forgetRoot(MRoot* root) {
    if (!root) return;
    Batch& b = batch();
    auto& commands = b.commands;
    commands.erase(std::remove_if(commands.begin(), commands.end(),
                                  [root](MReplaceCommand* command) { return command->batchRoot == root; }),
                   commands.end());
    // Taken out first: a release below may destroy a command, which then leaves the batch.
    std::list<GroupEntry> dropped;
    for (auto it = b.groupMap.begin(); it != b.groupMap.end();) {
        // Taken before the splice, which moves the node into the other list; stepping on from it
        // afterwards would walk through dropped.
        auto next = std::next(it);
        bool mine = rootOf(it->old) == root;
        // One group of this root is enough for the whole entry to go, whether it is the old group
        // or one made for it.
        for (MVirtualGroupEvent* group : it->created) mine = mine || rootOf(group) == root;
        if (mine) dropped.splice(dropped.end(), b.groupMap, it);
        it = next;
    }
    std::vector<MVirtualGroupEvent*> unscheduled;
    auto& scheduled = b.groupsToRemove;
    for (auto it = scheduled.begin(); it != scheduled.end();) {
        if (rootOf(*it) == root) {
            // The reference moves along with the pointer and is dropped at the end, once the batch
            // no longer lists the group.
            unscheduled.push_back(*it);
            it = scheduled.erase(it);
        } else {
            ++it;
        }
    }
    for (GroupEntry& entry : dropped) {
        releaseAllReplaced(entry.created);
        entry.old->release();
    }
    releaseAllReplaced(unscheduled);
}

bool ReplaceBatch::findReplacements(MEvent* event, CmContainer* output) {
    bool found = false;
    // A copy: nothing here destroys a command, but the output's add is outside code.
    const std::vector<MReplaceCommand*> commands = batch().commands;
    for (size_t i = 0; i < commands.size(); i++) {
        MReplaceCommand* command = commands[i];
        // A command executed and undone within the edit is entered twice; it answers once.
        if (std::find(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(i), command) !=
            commands.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        const bool done = command->getState() == kActionDone;
        const std::vector<MEvent*>* from = nullptr;
        if (done && (!event || listed(command->oldEvents, event)))
            from = &command->newEvents;
        else if (!done && event && listed(command->newEvents, event))
            from = &command->oldEvents;
        if (!from) continue;
        // Set even when the other list is empty, so a command that only removed events still
        // answers true without adding any. With a null output the call is a pure query.
        found = true;
        if (output)
            for (MEvent* e : *from) output->add(e);
    }
    return found;
}

int32 ReplaceBatch::countCommands() {
    return static_cast<int32>(batch().commands.size());
}

MReplaceCommand* ReplaceBatch::getCommand(int32 index) {
    // An index out of range, negative ones included, gives null. The pointer is not counted and is
    // good only as long as the command lives.
    const auto& commands = batch().commands;
    return index >= 0 && index < static_cast<int32>(commands.size()) ? commands[index] : nullptr;
}
