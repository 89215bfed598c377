// The root's share of change delivery: queueing, delivery on and off, the open macro and its
// idle delivery, the constraint pass after actions, structure changes, track numbering, track
// removal outside the undo history and saves under the read lock (see mroot.h).
#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/frootarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/mgroupevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mrootupdater.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32 kTrackBanId = eventAttributeId("TBan");
constexpr int32 kTrackListId = eventAttributeId("TLID");
constexpr int32 kTrackListGroups = 10;

// Holds a root's read lock for a scope.
class ReadScope {
public:
    explicit ReadScope(MRoot& root) : root(root) { root.lockRead(); }
    ~ReadScope() { root.unlockRead(); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    MRoot& root;
};

// Matches the objects a removal remembered, and commands that name them.
class RemovedObjects : public FObjectFilter {
public:
    explicit RemovedObjects(const std::vector<FObject*>& objects) : objects(objects) {}
    bool matches(FObject* object) override {
        return object && std::find(objects.begin(), objects.end(), object) != objects.end();
    }

private:
    const std::vector<FObject*>& objects;
};

// The integer attribute under id, when there is one.
bool intAttribute(const MEvent* event, int32 id, int64& value) {
    const FIntIDAttribute* entry = event->findAttribute(id);
    if (!entry || entry->getKind() != FAttributeValue::kInteger) return false;
    value = entry->getInt();
    return true;
}

MTrackEvent* deliveryTrackOf(MEvent* event) {
    return event && event->isTypeOf("MTrackEvent") ? static_cast<MTrackEvent*>(event) : nullptr;
}

// The 'TLID' group of a track: its own value (above 9 counts as 0), else that of the first
// track of the folder holding it, climbing folders; else 0.
int32 trackListGroup(MTrackEvent* track) {
    for (int32 depth = 0; track && depth < 256; ++depth) {
        int64 value = 0;
        if (intAttribute(track, kTrackListId, value))
            return value >= 0 && value < kTrackListGroups ? int32(value) : 0;
        MDataNode* holder = track->getParentNode();
        MTrackEvent* folder = holder ? deliveryTrackOf(holder->getPrimaryUser()) : nullptr;
        if (!folder || folder == track) break;
        MDataNode* content = folder->getDataNode();
        MTrackEvent* first = nullptr;
        if (content) {
            TArray<MEvent*> children;
            MGroupEvent::collectTracks(content, children, false);
            if (children.total() > 0) first = deliveryTrackOf(children.at(0));
        }
        track = first && first != track ? first : folder;
    }
    return 0;
}

} // namespace

bool MRoot::queueChangedNode(MDataNode* node) {
    return queueNode(node);
}

void MRoot::unqueueNode(MDataNode* node) {
    forgetNode(node);
}

void MRoot::setUpdatesEnabled(bool enabled) {
    if (enabled == areUpdatesEnabled() || !updater) return;
    if (!enabled) {
        stateFlags |= kDeliveryDisabled;
        updater->removeDependent(this);
        return;
    }
    stateFlags &= ~kDeliveryDisabled;
    updater->addDependent(this);
    if (updater->hasQueuedNodes())
        if (IUpdateHandler* handler = FObject::getUpdateHandler()) handler->deferUpdates(updater, 1);
}

void MRoot::setQuietDelivery(bool quiet) {
    stateFlags = quiet ? (stateFlags | kQuietDelivery) : (stateFlags & ~kQuietDelivery);
}

void MRoot::flushUpdates() {
    if (updater) updater->flush();
}

MMacroCommand* MRoot::getOpenMacro(bool create) {
    FLockGuard guard(plainLock);
    if (openMacro) {
        openMacro->addRef();
        return openMacro;
    }
    if (!create) return nullptr;
    // The caller's reference is the macro's only one: the last release closes it.
    openMacro = new MMacroCommand;
    if (actionProcessor) actionProcessor->setMacroOpen(true);
    return openMacro;
}

void MRoot::releaseOpenMacro(MMacroCommand* macro) {
    if (!macro) return;
    MMacroCommand* discarded = nullptr;
    bool waits = false;
    {
        FLockGuard guard(plainLock);
        if (macro != openMacro) {
            discarded = macro;
        } else if (macro->getRefCount() > 1) {
            macro->release();
        } else {
            openMacro = nullptr;
            if (actionProcessor) actionProcessor->setMacroOpen(false);
            if (macro->isEmpty() || !updater) {
                discarded = macro;
            } else {
                updater->addClosedMacro(macro);
                waits = true;
            }
        }
    }
    // Released outside the lock: the last reference runs the commands' destructors.
    if (discarded) discarded->release();
    // The next idle step makes the closed macros undo steps.
    if (waits)
        if (IMainLoop* controller = IMainLoop::instance()) {
            controller->removeIdleListener(this);
            controller->addIdleListener(this);
        }
}

bool MRoot::hasOpenMacro() const {
    FLockGuard guard(plainLock);
    return openMacro != nullptr;
}

void MRoot::deliverClosedMacros() {
    FLockGuard guard(plainLock);
    if (!updater || !updater->hasClosedMacros()) return;
    const uint32 running = stateFlags & kDeliveryRunning;
    stateFlags |= kDeliveryRunning;
    updater->deliverMacros(this, listeners);
    stateFlags = (stateFlags & ~kDeliveryRunning) | running;
}

int32 MRoot::handleMessage(FMessage* message) {
    if (message && message->isMessage(IMainLoop::kIdleMessage)) {
        deliverClosedMacros();
        // An active root stays on the list; one that joined for its closed macros alone leaves.
        if (!isActive())
            if (IMainLoop* controller = IMainLoop::instance()) controller->removeIdleListener(this);
    }
    return 1;
}

void MRoot::dropMacros() {
    if (IMainLoop* controller = IMainLoop::instance()) controller->removeIdleListener(this);
    MMacroCommand* open = nullptr;
    {
        FLockGuard guard(plainLock);
        open = openMacro;
        openMacro = nullptr;
    }
    if (open) {
        if (actionProcessor) actionProcessor->setMacroOpen(false);
        open->release();
    }
    // The closed macros that wait for the next idle step hold commands into the tree too.
    if (updater) updater->dropClosedMacros();
}

void MRoot::onActionPerformed(GAction* action) {
    if ((stateFlags & kDeliveryRunning) || !updater) return;
    updater->testConstraints(this, action, listeners);
}

void MRoot::markStructureChanged() {
    // No change is sent now: its delivery would settle the replacements after the first command
    // of a split or replace macro, before the macro's other commands joined the same batch.
    stateFlags |= kStructureChangePending;
    if (updater) updater->requestPass();
}

void MRoot::onChangeDelivered(int32 message) {
    MGroupEvent::onChangeDelivered(message);
    // After a structure change the edit in progress's replacements are settled: split groups
    // lose their interval marks, groups left with fewer than two members dissolve.
    if (stateFlags & kStructureChangePending) ReplaceBatch::finish();
    stateFlags &= ~kStructureChangePending;
}

void MRoot::renumberTracks() {
    MDataNode* top = getDataNode();
    if (!top) return;
    TArray<MEvent*> all;
    MGroupEvent::collectTracks(top, all, true);
    std::vector<MTrackEvent*> numbered;
    std::vector<MDataNode*> lists;
    for (int32 i = 0; i < all.total(); ++i) {
        MTrackEvent* track = deliveryTrackOf(all.at(i));
        if (!track || track == tempoTrack || track == signatureTrack) continue;
        if (MDataNode* parent = track->getParentNode())
            if (parent->hasNodeFlag(MDataNode::NodeTrackList) &&
                std::find(lists.begin(), lists.end(), parent) == lists.end())
                lists.push_back(parent);
        int64 banned = 0;
        if ((track->getTrackFlags() & MTrackEvent::kNoTrackNumber) ||
            (intAttribute(track, kTrackBanId, banned) && banned > 0) || !track->getTrack())
            continue;
        numbered.push_back(track);
    }
    if (lists.size() > 1) {
        std::array<std::vector<MTrackEvent*>, kTrackListGroups> groups;
        for (MTrackEvent* track : numbered) groups[size_t(trackListGroup(track))].push_back(track);
        numbered.clear();
        for (int32 group = kTrackListGroups - 1; group >= 0; --group)
            numbered.insert(numbered.end(), groups[size_t(group)].begin(), groups[size_t(group)].end());
    }
    // First the running number itself, then in the order of the indexes the connections end up
    // with; a number is used up only when the connection took it.
    std::vector<MTrack*> byIndex;
    int32 number = 1;
    for (MTrackEvent* track : numbered) {
        MTrack* connection = track->getTrack();
        connection->setMixerIndexDirect(number++);
        const int32 index = connection->getMixerIndex();
        auto at = std::upper_bound(byIndex.begin(), byIndex.end(), index,
                                   [](int32 value, MTrack* other) { return value < other->getMixerIndex(); });
        byIndex.insert(at, connection);
    }
    number = 1;
    for (MTrack* connection : byIndex)
        if (connection->setMixerIndex(number)) ++number;
}

void MRoot::removeTracksNow(const std::vector<MTrackEvent*>& tracks) {
    stateFlags |= kRemovingTracks;
    std::vector<MTrackEvent*> held;
    std::vector<FObject*> removed;
    for (MTrackEvent* track : tracks) {
        if (!track) continue;
        track->addRef();
        held.push_back(track);
        if (MDataNode* node = track->getDataNode()) removed.push_back(node);
        removed.push_back(track);
        MDataNode* parent = track->getParentNode();
        if (!parent) continue;
        // A track list takes the track out with its list position and channel settings; any
        // other container (a folder's event list) as a plain event.
        MCommand* command = parent->hasNodeFlag(MDataNode::NodeTrackList)
                                ? static_cast<MCommand*>(new MRemoveTrackCommand(track, parent))
                                : static_cast<MCommand*>(new MRemoveCommand(track, parent));
        MCommand::execute(command);
        command->release();
    }
    if (actionProcessor) {
        RemovedObjects filter(removed);
        actionProcessor->removeActions(&filter);
    }
    if (UpdateHandler* handler = UpdateHandler::instance(true)) {
        if (updater) handler->deliverDeferedChanges(updater);
        handler->deliverDeferedChanges(nullptr);
    }
    if (FMessenger* messenger = FMessenger::instance())
        for (int32 round = 0; round < 5 && messenger->isMessagePending(nullptr); ++round)
            messenger->dispatchMessages();
    stateFlags &= ~kRemovingTracks;
    for (MTrackEvent* track : held) track->release();
}

bool MRoot::writeProjectContainer(FStream& stream, const char8* name) {
    // The listeners are told before the read lock is taken: they may take the plain lock (to
    // end a gesture's open macro) or edit the model.
    ListenersToldScope told(*this);
    ReadScope scope(*this);
    FRootArchive archive(&stream);
    archive.addRoot(name, this);
    return archive.save(FRootArchive::kProjectType);
}

bool MRoot::writeProjectXml(FStream& stream, const char8* name, const char8* tag) {
    ListenersToldScope told(*this);
    ReadScope scope(*this);
    FXmlRootArchive writer(&stream, 1);
    writer.addRootReference(name, this);
    return writer.write(tag);
}
