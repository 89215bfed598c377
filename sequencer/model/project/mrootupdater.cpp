#include "sequencer/model/project/mrootupdater.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/mgroupevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkertracklookup.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/window/core/idesktopwindows.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

CMOBJECT_REGISTER(MRootUpdater, CmObject, 0)

namespace {

// The update bits that climb from a node to the nodes holding its users.
constexpr uint32 kCarriedUpward =
    MDataNode::UpdateContent | MDataNode::UpdateEvents | MDataNode::UpdateTrackContent;
// A change of the tempo track's node that the tempo map follows.
constexpr uint32 kTempoChange = MDataNode::UpdateContent | 0x400;

// The project length an edit's constraint pass fitted to the events: the length is exchanged with
// the root's on every run, so that undoing the edit gives the project its old length back and
// redoing it the fitted one. Made done, holding the old length.
class UpdaterProjectLengthCommand : public MCommand {
public:
    UpdaterProjectLengthCommand(MRoot* root, double length) : root(root), length(length) {}
    CmObject* clone() const override { return new UpdaterProjectLengthCommand(*this); }
    bool doIt() override {
        const double current = root->getLength();
        root->setLength(length);
        length = current;
        return true;
    }
    bool undoIt() override { return doIt(); }
    void getObjects(CmContainer*, CmContainer* objects) override {
        if (objects) objects->add(root);
    }

private:
    // Plain pointer: the command lives in the root's own history.
    MRoot* root;
    double length;
};

MTrackEvent* updaterTrackEvent(MEvent* event) {
    return event && event->isTypeOf("MTrackEvent") ? static_cast<MTrackEvent*>(event) : nullptr;
}

// The handler every object of the process reports to, as the class that can deliver at once
// without the delivered call (the pass makes that call itself, and only for some nodes).
UpdateHandler* currentHandler() {
    IUpdateHandler* handler = FObject::getUpdateHandler();
    if (!handler) return nullptr;
    FObject* object = nullptr;
    if (handler->queryInterface(FObject::iid, reinterpret_cast<void**>(&object)) != kResultOk || !object)
        return nullptr;
    const bool fits = object->isTypeOf("UpdateHandler");
    object->release();
    return fits ? static_cast<UpdateHandler*>(object) : nullptr;
}

} // namespace

MRootUpdater::MRootUpdater(MRoot* root) : root(root) {}

MRootUpdater::~MRootUpdater() {
    dropClosedMacros();
    if (UpdateHandler* handler = currentHandler()) handler->cancelDeferedChanges(this);
    std::vector<MDataNode*> queued;
    {
        FLockGuard guard(lock);
        queued.swap(nodes);
        for (MDataNode* node : queued) node->setNodeFlags(kNodeQueued, false);
    }
    for (MDataNode* node : queued) node->release();
}

CmObject* MRootUpdater::clone() const {
    return nullptr;
}

bool MRootUpdater::queueNode(MDataNode* node) {
    if (!node || !root || !root->isQueueingChanges()) return false;
    {
        FLockGuard guard(lock);
        if (isClimbing && climbing.count(node)) return true;
        if (!node->hasNodeFlag(kNodeQueued)) {
            node->setNodeFlags(kNodeQueued, true);
            node->addRef();
            nodes.push_back(node);
        }
    }
    // Requests before the delivery merge into one: the handler keeps one change per object and
    // message.
    if (!FObject::getUpdateHandler()) UpdateHandler::instance(true);
    if (IUpdateHandler* handler = FObject::getUpdateHandler()) handler->deferUpdates(this, 1);
    return true;
}

void MRootUpdater::requestPass() {
    if (!FObject::getUpdateHandler()) UpdateHandler::instance(true);
    if (IUpdateHandler* handler = FObject::getUpdateHandler()) handler->deferUpdates(this, 1);
}

void MRootUpdater::unqueueNode(MDataNode* node) {
    if (!node) return;
    bool wasQueued = false;
    {
        FLockGuard guard(lock);
        node->setNodeFlags(kNodeQueued, false);
        auto found = std::find(nodes.begin(), nodes.end(), node);
        if (found != nodes.end()) {
            nodes.erase(found);
            wasQueued = true;
        }
    }
    // Released outside the lock: the last reference may run the node's destructor.
    if (wasQueued) node->release();
}

bool MRootUpdater::hasQueuedNodes() const {
    FLockGuard guard(lock);
    return !nodes.empty();
}

size_t MRootUpdater::countQueuedNodes() const {
    FLockGuard guard(lock);
    return nodes.size();
}

void MRootUpdater::flush() {
    std::vector<MDataNode*> queued;
    {
        FLockGuard guard(lock);
        // Cancelled before the queue is taken: a node queued from here on (by a node's
        // "UpdateDone" handler below, or by another thread) asks for a delivery of its own,
        // which must stand.
        if (UpdateHandler* handler = currentHandler()) handler->cancelDeferedChanges(this);
        queued.swap(nodes);
        for (MDataNode* node : queued) node->setNodeFlags(kNodeQueued, false);
    }
    // The nodes are told outside the lock; each keeps the queue's reference until then.
    for (MDataNode* node : queued) node->onChangeDelivered(1);
    for (MDataNode* node : queued) node->release();
}

void MRootUpdater::addClosedMacro(MMacroCommand* macro) {
    if (macro) closedMacros.push_back(macro);
}

void MRootUpdater::dropClosedMacros() {
    std::vector<MMacroCommand*> macros;
    macros.swap(closedMacros);
    for (MMacroCommand* macro : macros) macro->release();
}

namespace {

// Lets every root listener that provides commands add them: mode 0 collects (the macro is run
// here and kept when it did something), mode 1 has run them on submission. Each macro the
// listeners produced goes to take (which takes over its reference), or is released.
template <class Take>
void collectListenerCommands(MRoot* root, const std::vector<IRootListener*>& listeners, Take take) {
    for (IRootListener* listener : std::vector<IRootListener*>(listeners)) {
        auto* provider = dynamic_cast<IRootCommandProvider*>(listener);
        if (!provider) continue;
        auto* target = new MCommandTarget;
        provider->provideCommands(root->getRootInterface(), target);
        const int32 mode = target->getMacroMode();
        if (MMacroCommand* collected = target->getMacro(false)) {
            collected->addRef();
            bool keep = true;
            if (mode == MCommandTarget::kCollect)
                keep = MCommand::execute(collected) && !collected->isEmpty() &&
                       collected->getState() != kActionVoid;
            if (keep)
                take(collected);
            else
                collected->release();
        }
        target->release();
    }
}

} // namespace

void MRootUpdater::deliverMacros(MRoot* owner, const std::vector<IRootListener*>& listeners) {
    if (closedMacros.empty() || !owner) return;
    std::vector<MMacroCommand*> macros;
    macros.swap(closedMacros);
    for (MMacroCommand* macro : macros) {
        // The commands ran while they were collected: the macro enters the history as done.
        auto* action = new GAction(nullptr, nullptr);
        const bool entered =
            MCommand::performAsDone(macro, action, FTranslator::instance()->translate(u"Record"), owner);
        action->release();
        // A macro no history took (there is no processor, or the one chosen refused it) is
        // released after this one attempt: a refusal would only repeat at every idle step. Its
        // changes stay applied in the model; the listeners add nothing to it, so that no further
        // change happens outside the history.
        if (entered && macro->getState() == kActionDone)
            collectListenerCommands(owner, listeners, [macro](MMacroCommand* added) { macro->add(added); });
        macro->release();
    }
}

void MRootUpdater::testConstraints(MRoot* owner, GAction* action,
                                   const std::vector<IRootListener*>& listeners) {
    if (!owner) return;
    FMessage message(MTrackEvent::kTestConstraints);
    message.setObject(GAction::kActionAttribute, action, 0);
    message.setObject("Root", owner, 0);
    std::vector<MDataNode*> visit;
    {
        FLockGuard guard(lock);
        visit = nodes;
        for (MDataNode* node : visit) node->addRef();
    }
    // Membership of visit, so that a holder joins once at constant cost however long the queue.
    std::unordered_set<MDataNode*> visiting(visit.begin(), visit.end());
    for (size_t i = 0; i < visit.size(); ++i) {
        MDataNode* node = visit[i];
        node->handleMessage(&message);
        for (CmLinkedListIterator it(&node->getUsers()); !it.isDone();) {
            auto* event = static_cast<MEvent*>(it.next());
            if (!event || event->getInstanceCount() == 0 || event->getDataNode() != node) continue;
            if (event != owner) event->handleMessage(&message);
            MDataNode* holder = event->getParentNode();
            if (holder && holder->hasNodeFlag(0x1 | 0x2) && visiting.insert(holder).second) {
                holder->addRef();
                visit.push_back(holder);
            }
        }
    }
    for (MDataNode* node : visit) node->release();

    MMacroCommand* followUp = nullptr;
    collectListenerCommands(owner, listeners, [&followUp](MMacroCommand* added) {
        if (!followUp) followUp = new MMacroCommand(kActionDone);
        followUp->add(added);
    });
    const double lengthBefore = owner->getLength();
    owner->getRootInterface()->fitLengthToEvents();
    const bool attach = action && message.getObject(GAction::kActionAttribute) == action;
    // The length the edit gave the project is part of the edit: undo takes it back.
    if (attach && owner->getLength() != lengthBefore) {
        if (!followUp) followUp = new MMacroCommand(kActionDone);
        auto* fitted = new UpdaterProjectLengthCommand(owner, lengthBefore);
        fitted->setState(kActionDone);
        followUp->add(fitted);
    }
    if (followUp) {
        if (attach)
            action->addTarget(followUp->getInterface(), false);
        else
            followUp->release();
    }
}

void MRootUpdater::deliverChanges() {
    if (!root) return;
    MRoot* owner = root;
    owner->addRef();
    // Asked before the read lock: the root's plain lock is never taken while it is held.
    const bool notifyTracks = (owner->getStateFlags() & MRoot::kQuietDelivery) == 0;
    const bool macroOpen = owner->hasOpenMacro();

    // Every node of the pass, each once with one reference that it keeps until the pass ends:
    // the queued ones first, then the nodes their users lead to, in the order they were reached.
    std::vector<MDataNode*> pass;
    // Tracks whose content changed, each once, with a reference.
    std::vector<MTrackEvent*> refresh;
    std::unordered_set<MTrackEvent*> refreshing;
    auto addRefresh = [&](MTrackEvent* track) {
        if (!refreshing.insert(track).second) return;
        track->addRef();
        refresh.push_back(track);
    };
    // Held for the whole pass: a dependent told below may give the root another content node.
    MDataNode* rootNode = owner->getDataNode();
    if (rootNode) rootNode->addRef();

    owner->lockRead();
    {
        FLockGuard guard(lock);
        pass.swap(nodes);
        for (MDataNode* node : pass) node->setNodeFlags(kNodeQueued, false);
        climbing.insert(pass.begin(), pass.end());
        isClimbing = true;
    }

    // The busy cursor for a large pass, while a UI controller runs; one already shown stays
    // until the pass ends.
    IDesktopWindows* windows = IMainLoop::instance() ? IDesktopWindows::instance() : nullptr;
    CmObject* desktop = windows ? windows->getDesktop() : nullptr;
    const bool cursorWasShown = desktop && windows->isBusyCursorShown(desktop);
    if (desktop) {
        const bool busy = (!macroOpen && notifyTracks && pass.size() > kBusyCursorNodes) || cursorWasShown;
        if (busy != cursorWasShown) windows->setBusyCursor(desktop, busy);
    }

    auto joins = [&](MDataNode* node) {
        FLockGuard guard(lock);
        return climbing.insert(node).second;
    };
    // The bits each node of the pass has handed to the holders of its users so far. A node that
    // gains bits after its walk (a child queued after it hands them on) is walked again for them,
    // so that they climb on whatever the order of the queue; it is still delivered once.
    std::unordered_map<MDataNode*, uint32> walked;
    std::vector<MDataNode*> work(pass);
    constexpr uint32 kWalkedBits =
        kCarriedUpward | MDataNode::UpdateName | MDataNode::UpdateInstances | MDataNode::UpdateList;
    for (size_t i = 0; i < work.size(); ++i) {
        MDataNode* node = work[i];
        const uint32 all = node->getUpdateFlags();
        auto [entry, first] = walked.try_emplace(node, 0u);
        const uint32 bits = all & ~entry->second;
        entry->second |= all;
        if (!first && !bits) continue;
        for (CmLinkedListIterator it(&node->getUsers()); !it.isDone();) {
            auto* user = static_cast<MEvent*>(it.next());
            if (!user || user->getInstanceCount() == 0) continue;
            MTrackEvent* track = updaterTrackEvent(user);
            if (track && (bits & MDataNode::UpdateContent)) addRefresh(track);
            // The tempo and signature tracks lie in no node: their changes reach the root's. This
            // makes the root's content node join the pass and carry their bits, so its dependents
            // (the track list's views) hear of a time map change too.
            const bool rootLevel = track && track->isRootLevel();
            MDataNode* holder = rootLevel ? rootNode : user->getParentNode();
            if (!holder) continue;
            // The holder joins before it is changed, so that its own notification is this pass's.
            if (joins(holder)) {
                holder->addRef();
                pass.push_back(holder);
                work.push_back(holder);
            }
            if (!rootLevel) {
                if (bits & (MDataNode::UpdateName | MDataNode::UpdateInstances))
                    holder->eventChanged(user, false);
                if ((bits & MDataNode::UpdateList) && node->hasNodeFlag(MDataNode::NodeTrackList))
                    holder->setDirty(MDataNode::UpdateList);
            }
            holder->setDirty(bits & kCarriedUpward);
            auto done = walked.find(holder);
            if (done != walked.end() && (holder->getUpdateFlags() & kWalkedBits & ~done->second))
                work.push_back(holder);
        }
    }
    // The root's node may carry flags of its own without being reached.
    if (rootNode && rootNode->getUpdateFlags() != 0 && joins(rootNode)) {
        rootNode->addRef();
        pass.push_back(rootNode);
    }
    {
        FLockGuard guard(lock);
        isClimbing = false;
        climbing.clear();
    }
    // Released before the nodes are told: their delivery takes the writer lock.
    owner->unlockRead();

    // Delivery preparation; tempo and signature changes.
    MTrackEvent* tempoTrack = owner->getTempoTrackEvent();
    MTrackEvent* signatureTrack = owner->getSignatureTrackEvent();
    bool tempoChanged = false;
    bool signatureChanged = false;
    for (MDataNode* node : pass) {
        node->flushTrackUpdates();
        if (tempoTrack && node == tempoTrack->getDataNode() && (node->getUpdateFlags() & kTempoChange))
            tempoChanged = true;
        if (signatureTrack && node == signatureTrack->getDataNode() &&
            (node->getUpdateFlags() & MDataNode::UpdateContent))
            signatureChanged = true;
    }
    const bool timeChanged = tempoChanged || signatureChanged;
    // The transport follows the maps of the active project only.
    if (timeChanged)
        if (TGTransport* transport = TGTransport::getTransport())
            if (TTempoTrack* map = owner->getTempoTrack(); map && transport->getTempoTrack() == map)
                transport->update(map, 1);
    // The edit contexts read the nodes' update flags: they are told before the flags go.
    MEditContext::updateContextsOfRoot(owner, tempoChanged);
    if (tempoChanged && rootNode) {
        // Folders hear of the tempo; tracks in the musical domain play elsewhere in seconds.
        TArray<MEvent*> tracks;
        MGroupEvent::collectTracks(rootNode, tracks, true);
        for (int32 i = 0; i < tracks.total(); ++i) {
            MTrackEvent* track = updaterTrackEvent(tracks.at(i));
            if (!track || track == tempoTrack || track == signatureTrack) continue;
            if (track->isFolder()) {
                track->notify(tempoTrack, 1);
            } else if (notifyTracks) {
                MDataNode* content = track->getDataNode();
                if (content && content->getTimeDomain().type == TTimeDomain::kMusicalTicks) addRefresh(track);
            }
        }
    }
    if (notifyTracks)
        for (MTrackEvent* track : refresh) track->pushLoopRangeToTrack();
    if (rootNode && (rootNode->getUpdateFlags() & MDataNode::UpdateList)) owner->renumberTracks();

    UpdateHandler* handler = currentHandler();
    if ((rootNode && rootNode->getUpdateFlags() != 0) || timeChanged) {
        if (handler) handler->triggerUpdates(static_cast<FObject*>(owner), 1, true);
        if (timeChanged) owner->setModified();
    }
    for (MDataNode* node : pass)
        if (handler) handler->triggerUpdates(static_cast<FObject*>(node), 1, true);
    // A node queued again meanwhile keeps its flags for the next pass.
    for (MDataNode* node : pass)
        if (!node->hasNodeFlag(kNodeQueued)) node->onChangeDelivered(1);
    // The root's own change went out above without its delivered call. A structure change marked
    // since the last pass is settled here, on the main thread and between edits, never in the
    // middle of a command: the root's hook finishes the replacement batch and clears the mark.
    if (owner->getStateFlags() & MRoot::kStructureChangePending) owner->onChangeDelivered(1);

    // A current marker track that left the track list gives way to the first other one in it.
    // The content node is read then: the dependents told above may have replaced it.
    ensureCurrentMarkerTrack(owner);
    if (desktop && windows->getDesktop() == desktop && windows->isBusyCursorShown(desktop) != cursorWasShown)
        windows->setBusyCursor(desktop, cursorWasShown);

    for (MTrackEvent* track : refresh) track->release();
    for (MDataNode* node : pass) node->release();
    if (rootNode) rootNode->release();
    owner->release();
}
