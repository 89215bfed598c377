/*
 * Executes actions, records them in a history tree and moves a current position through that tree
 * by undoing and redoing. An action passes from perform through execute to addAction, where it
 * joins an open group, merges into the latest entry or gets an entry of its own in record. Entries
 * from the root down to current are the done ones, and the active followers after current are next
 * to be redone. Structural changes drop the cached branch numbers, which are rebuilt on request.
 * The history limit, branching switch, clock, global group and processor list are shared by all
 * processors.
 */
#include "sequencer/ui/commands/gactionprocessor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionnodeiterator.h"
#include "sequencer/ui/window/core/iapplicationobserver.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(GActionProcessorBase, CmObject, 0)
CMOBJECT_REGISTER(GActionProcessor, GActionProcessorBase, 0)

FUnknown* GActionProcessorBase::newInstance() {
    return nullptr;
}

namespace {

// Both pointers are held without a reference; the default one is cleared when that processor is
// destroyed.
GActionProcessorBase* defaultProcessor = nullptr;
IActionProcessorHost* processorHost = nullptr;

// A static inside a function is built on first use, so the list exists even for a processor
// constructed during static initialization.
std::vector<GActionProcessor*>& allProcessors() {
    static std::vector<GActionProcessor*> list;
    return list;
}

// Negative means no limit, 0 records nothing, and a positive number keeps that many actions on the
// path to the newest one.
int32 historyLimit = -1;
// While this is false, a new action deletes whatever could still be redone; while true, that part
// stays as a side branch.
bool branchingEnabled = false;

// captured is the first processor to add an action while the group is open; the others go on
// recording separately.
struct GlobalGroup {
    bool open = false;
    GActionProcessor* captured = nullptr;
};
GlobalGroup globalGroup;

int64 monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds times 1000 plus nanoseconds over a million: 2 s and 500000000 ns give 2500.
    return static_cast<int64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
GActionProcessor::Clock tickClock = &monotonicMilliseconds;

CmTime timeOfDay() {
    time_t seconds = time(nullptr);
    tm local{};
    localtime_r(&seconds, &local);
    return CmTime(local.tm_hour, local.tm_min, local.tm_sec);
}

// Clears an action's link to its entry and frees the entry (which releases the action).
void freeEntry(GActionNode* entry) {
    delete entry;
}

} // namespace

// ---- GActionProcessorBase ----

GActionProcessorBase::~GActionProcessorBase() {
    // The derived part is already gone when this runs, so the host can use the pointer to
    // recognize the processor but not as a full processor.
    if (defaultProcessor == this) defaultProcessor = nullptr;
    // The application must not keep working on a processor that is gone, the default one
    // included when it was chosen or current.
    withdrawChoice(this);
    if (processorHost) processorHost->processorDestroyed(this);
}

bool GActionProcessorBase::perform(GAction* action, const char16* title) {
    if (!action) return false;
    // The busy scope spans both executing and recording, and ends on every return path.
    BusyScope busy(*this);
    if (title) action->setTitle(title);
    // A failed action has rolled itself back and isn't recorded. The caller keeps its reference
    // either way; a history entry takes its own.
    if (!action->execute()) return false;
    return addAction(action);
}

void GActionProcessorBase::lock(bool on) {
    int32 before = lockCount;
    lockCount += on ? 1 : -1;
    // Only the outermost lock and unlock refresh the menus: the counts 0, 1, 2, 1, 0 post at the
    // first and the last step.
    if ((before == 0 && lockCount == 1) || (before == 1 && lockCount == 0)) postEditMenuUpdate();
}

void GActionProcessorBase::postEditMenuUpdate() {
    FMessenger* messenger = FMessenger::instance();
    CmObject* application = processorHost ? processorHost->getEditMenuReceiver() : nullptr;
    if (!messenger || !application) return;
    messenger->postMessage(application, new FMessage(IActionProcessorHost::kUpdateEditMenusMessage), true);
}

void GActionProcessorBase::setHost(IActionProcessorHost* host) {
    processorHost = host;
}

GActionProcessorBase* GActionProcessorBase::getChosenProcessor() {
    return processorHost ? processorHost->getChosenProcessor() : nullptr;
}

void GActionProcessorBase::chooseProcessor(GActionProcessorBase* processor) {
    if (processorHost) processorHost->chooseProcessor(processor);
}

void GActionProcessorBase::withdrawChoice(GActionProcessorBase* processor) {
    // Compared first, so that a processor that wasn't chosen can't cancel the choice of another.
    if (processorHost && processorHost->getChosenProcessor() == processor)
        processorHost->chooseProcessor(nullptr);
}

GActionProcessorBase* GActionProcessorBase::getDefaultProcessor() {
    return defaultProcessor;
}

void GActionProcessorBase::setDefaultProcessor(GActionProcessorBase* processor) {
    defaultProcessor = processor;
}

// ---- GActionProcessor: process-wide state ----

void GActionProcessor::setClock(Clock newClock) {
    tickClock = newClock ? newClock : &monotonicMilliseconds;
}

int64 GActionProcessor::now() {
    return tickClock();
}

int32 GActionProcessor::getHistoryLimit() {
    return historyLimit;
}

void GActionProcessor::setHistoryLimit(int32 limit) {
    // Takes effect with the next recorded action; histories already longer are not cut here.
    historyLimit = limit;
}

int32 GActionProcessor::countProcessors() {
    return static_cast<int32>(allProcessors().size());
}

GActionProcessor* GActionProcessor::getProcessor(int32 index) {
    auto& list = allProcessors();
    return index >= 0 && index < static_cast<int32>(list.size()) ? list[index] : nullptr;
}

bool GActionProcessor::isListed(const GActionProcessor* processor) {
    // Only addresses are compared and nothing is read through the pointer, which lets
    // visitProcessors ask about one that has been destroyed meanwhile.
    const auto& list = allProcessors();
    return std::find(list.begin(), list.end(), processor) != list.end();
}

void GActionProcessor::visitProcessors(Visitor visit, void* context) {
    if (!visit) return;
    // A copy in the order of the list; a visit may make or destroy processors, so each one is
    // looked up again before its turn.
    const std::vector<GActionProcessor*> list = allProcessors();
    for (GActionProcessor* processor : list)
        if (isListed(processor) && !visit(processor, context)) return;
}

bool GActionProcessor::removeActionsEverywhere(FObjectFilter* filter) {
    // The visitor is a plain function pointer, so the lambda can't capture; the filter and the
    // result travel through context.
    struct Purge {
        FObjectFilter* filter;
        bool removed;
    } purge{filter, false};
    visitProcessors(
        [](GActionProcessor* processor, void* context) {
            auto* p = static_cast<Purge*>(context);
            if (processor->removeActions(p->filter)) p->removed = true;
            // Going on after a hit matters, because several histories may hold actions the filter
            // concerns.
            return true;
        },
        &purge);
    return purge.removed;
}

bool GActionProcessor::isBranchingEnabled() {
    return branchingEnabled;
}

void GActionProcessor::setBranchingEnabled(bool on) {
    if (branchingEnabled == on) return;
    branchingEnabled = on;
    // A dependent told about the switch may make or destroy processors.
    visitProcessors(
        [](GActionProcessor* processor, void*) {
            // The flag is set before sending, so dependents can tell this switch from another
            // change of the tree.
            processor->flags |= kBranchingSwitched;
            if (!branchingEnabled) processor->deleteInactiveBranches();
            processor->send(kTreeChanged);
            return true;
        },
        nullptr);
}

bool GActionProcessor::hasBranches() {
    for (GActionProcessor* processor : allProcessors())
        if (processor->getBranchCount() > 1) return true;
    return false;
}

bool GActionProcessor::beginGlobalGroup() {
    // Global groups don't nest: a second begin is refused and leaves the open one as it is.
    if (globalGroup.open) return false;
    globalGroup.open = true;
    globalGroup.captured = nullptr;
    return true;
}

bool GActionProcessor::endGlobalGroup(const char16* title) {
    bool result = false;
    // Without a captured processor no action was added, so there is nothing to record and the
    // answer is false.
    if (GActionProcessor* processor = globalGroup.captured) result = processor->endGroup(title);
    globalGroup.open = false;
    globalGroup.captured = nullptr;
    return result;
}

// ---- GActionProcessor ----

GActionProcessor::GActionProcessor() : root(new GActionNode(nullptr)), current(root) {
    allProcessors().push_back(this);
}

GActionProcessor::~GActionProcessor() {
    // Frees all entries and sets root and current to null. An open group is then released without
    // being recorded.
    if (root) deleteSubtree(root);
    if (openGroup) openGroup->release();
    auto& list = allProcessors();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Otherwise endGlobalGroup would call into a destroyed processor.
    if (globalGroup.captured == this) globalGroup.captured = nullptr;
}

void GActionProcessor::send(int32 code) {
    notifyChanged(code);
}

void GActionProcessor::onChangeDelivered(int32 message) {
    GActionProcessorBase::onChangeDelivered(message);
    // Until this runs the flags stay set, so several changes before one delivery add up.
    flags &= ~(kStructureChanged | kBranchingSwitched);
}

void GActionProcessor::markStructureChanged() {
    // The cached branch count and active branch no longer fit the tree; renumberBranches rebuilds
    // them when next asked.
    flags &= ~kBranchesValid;
    flags |= kStructureChanged;
}

bool GActionProcessor::isLocked() const {
    // The targets of an open group are already applied but not yet in the history. Undoing an
    // older action now would pull the ground from under them.
    return GActionProcessorBase::isLocked() || openGroup != nullptr;
}

bool GActionProcessor::addAction(GAction* action) {
    // Only an action that has been executed and not undone may enter the history.
    if (!action || action->getState() != 1) return false;
    if (observer) observer->actionAdded(action);
    if (globalGroup.open && !globalGroup.captured) {
        globalGroup.captured = this;
        // The group is begun on the first action, so processors that add nothing during the global
        // group stay unlocked.
        beginGroup();
    }
    if (openGroup) {
        // The action leaves here without targets; its title and attributes are not carried into
        // the group.
        openGroup->takeTargets(action);
        return true;
    }
    GAction* undoAction = getUndoAction();
    // The time is tested first, so merge is only tried on edits in quick succession. A successful
    // merge adds no entry.
    if (undoAction && now() - lastAddTime < kMergeWindow && undoAction->merge(action)) {
        undoAction->setTitle(action->getTitle().text16());
        // Restarting the window lets a long series, such as a drag, stay one undo step as long as
        // each change follows the last soon enough.
        lastAddTime = now();
        // The entry now holds a change the saved document may not have.
        if (GActionNode* entry = undoAction->getHistoryEntry()) entry->setSerial(++lastSerial);
        return true;
    }
    // The action log: reported while an application observer is published, else nothing.
    if (IApplicationObserver* log = getApplicationObserver()) {
        String description;
        action->getDescription(description);
        log->onAction(action->getCategory().text8(), action->getName().text8(), action->getTitle().text16(),
                      description.text16());
    }
    record(action);
    return true;
}

void GActionProcessor::record(GAction* action) {
    if (historyLimit == 0) {
        deleteFollowers(root);
        // The change is in the document but nowhere in the history: no position equals the
        // saved one again until the next save.
        savedPosition = -1;
        return;
    }
    // The next addAction measures its merge window from here; a recorded group sets it as well.
    lastAddTime = now();
    action->setTime(timeOfDay());
    GActionNode* entry = new GActionNode(action);
    entry->setSerial(++lastSerial);
    // Must happen while current is still the old position, as these are the followers the new
    // action makes obsolete.
    if (!branchingEnabled) deleteFollowers(current);
    current->addChild(entry);
    current = entry;
    // Counts upwards from the new entry to find the oldest one to keep. With a limit of 3 and
    // root-A-B-C-D, D, C and B are counted, and B then moves directly under the root.
    if (historyLimit > 0) {
        int32 count = 0;
        for (GActionNode* e = entry; e && e != root; e = e->getParent()) {
            if (e->getAction()) ++count;
            if (count == historyLimit) {
                if (e->getParent() != root) {
                    // B has to be unlinked before the root's followers are deleted, or the kept
                    // entries would be freed along with A. Side branches of the cut part go too.
                    e->getParent()->removeChild(e);
                    deleteFollowers(root);
                    root->addChild(e);
                    // The root now stands for the document with the cut entries in it.
                    if (savedPosition == 0) savedPosition = -1;
                }
                break;
            }
        }
    }
    // Dependents may query the tree as soon as they are told, so the message comes last, when the
    // tree and current are final.
    markStructureChanged();
    postEditMenuUpdate();
    send(kActionAdded);
}

GAction* GActionProcessor::getUndoAction() const {
    // Null at the root, whose entry has no action.
    return current ? current->getAction() : nullptr;
}

GAction* GActionProcessor::getRedoAction() const {
    GActionNode* next = current ? current->getActiveChild() : nullptr;
    return next ? next->getAction() : nullptr;
}

bool GActionProcessor::undo() {
    return undoAction(getUndoAction());
}

bool GActionProcessor::redo() {
    return redoAction(getRedoAction());
}

namespace {
// Whether an entry undone or redone out of order can be moved under current, checked before
// anything is undone or redone so that a refused move changes nothing.
bool canMoveUnder(const GActionNode* entry, const GActionNode* current) {
    return entry->getParent() != nullptr && entry->getParent() != current && current->countChildren() < 2;
}
} // namespace

// Climbs to the top of the entry's tree and compares it with this root, so null and entries of
// other processors both give false.
bool GActionProcessor::ownsEntry(const GActionNode* entry) const {
    while (entry && entry->getParent()) entry = entry->getParent();
    return entry && entry == root;
}

void GActionProcessor::moveUnderCurrent(GActionNode* entry) {
    // The result isn't checked, because callers have asked canMoveUnder before changing the
    // document.
    entry->moveUnder(current);
    markStructureChanged();
    // The entries keep their serials but no longer the document states they stood for.
    savedPosition = -1;
}

bool GActionProcessor::undoAction(GAction* action) {
    if (isLocked() || !action || action->getState() != 1) return false;
    GActionNode* entry = action->getHistoryEntry();
    if (!entry || !current) return false;
    // Out of order: the entry must be of this tree and movable next to current, or nothing is
    // undone.
    bool outOfOrder = entry != current;
    if (outOfOrder && (!ownsEntry(entry) || !canMoveUnder(entry, current))) return false;
    BusyScope busy(*this);
    // The document changes first and the tree only on success, so a failed undo leaves current and
    // the entries as they were.
    if (!action->undo()) return false;
    if (outOfOrder) moveUnderCurrent(entry);
    // After an out-of-order undo the parent is the old current. With root-A-B-C and C current,
    // undoing A gives root-B-C-A; C stays current and A is the next to redo.
    current = entry->getParent();
    postEditMenuUpdate();
    send(kActionUndone);
    if (observer) observer->actionWasUndone(action);
    return true;
}

bool GActionProcessor::redoAction(GAction* action) {
    if (isLocked() || !action || action->getState() != 2) return false;
    GActionNode* entry = action->getHistoryEntry();
    if (!entry || !current) return false;
    // In order means the active follower of current; a follower on a side branch counts as out of
    // order.
    bool outOfOrder = entry != current->getActiveChild();
    if (outOfOrder && (!ownsEntry(entry) || !canMoveUnder(entry, current))) return false;
    BusyScope busy(*this);
    if (!action->redo()) return false;
    if (outOfOrder) moveUnderCurrent(entry);
    // With root-A-B-C and A current, redoing C gives root-A-C-B with C current, so B is still
    // there to redo.
    current = entry;
    postEditMenuUpdate();
    send(kActionRedone);
    if (observer) observer->actionWasRedone(action);
    return true;
}

bool GActionProcessor::undoUntil(FObjectFilter* filter) {
    // The target is found before anything is undone, so a filter without a match changes nothing.
    GAction* target = findUndoAction(filter, false);
    if (!target) return false;
    flags |= kStepping;
    bool result = true;
    for (;;) {
        GAction* action = getUndoAction();
        if (!action) break;
        // A refusal stops here, and the steps already undone stay undone.
        if (!undoAction(action)) {
            result = false;
            break;
        }
        if (action == target) break;
    }
    setStepping(false);
    return result;
}

bool GActionProcessor::redoUntil(FObjectFilter* filter) {
    GAction* target = findRedoAction(filter, false);
    if (!target) return false;
    flags |= kStepping;
    bool result = true;
    bool foundDone = false;
    for (;;) {
        GAction* action = getRedoAction();
        if (!action) break;
        if (action == target) foundDone = true;
        if (!redoAction(action)) {
            result = false;
            break;
        }
        GAction* next = getRedoAction();
        // Redoing continues past the target until just before the next match. With X, M, Y, N
        // undone and the filter matching M and N, this redoes X, M and Y, the same place where
        // undoing N alone would stop.
        if (!next || (foundDone && next->concerns(filter, 0, nullptr))) break;
    }
    setStepping(false);
    return result;
}

GAction* GActionProcessor::findUndoAction(FObjectFilter* filter, bool stopAtBranch) const {
    for (GActionNode* e = current; e && e != root; e = e->getParent()) {
        if (e->getAction() && e->getAction()->concerns(filter, 0, nullptr)) return e->getAction();
        // The entry's own action is tried before the fork ends the search, so a match right at the
        // fork is still found.
        if (stopAtBranch && e->countChildren() >= 2) return nullptr;
    }
    return nullptr;
}

GAction* GActionProcessor::findRedoAction(FObjectFilter* filter, bool stopAtBranch) const {
    // Starts one below current, since current itself is already done.
    for (GActionNode* e = current ? current->getActiveChild() : nullptr; e; e = e->getActiveChild()) {
        if (e->getAction() && e->getAction()->concerns(filter, 0, nullptr)) return e->getAction();
        if (stopAtBranch && e->countChildren() >= 2) return nullptr;
    }
    return nullptr;
}

GAction* GActionProcessor::findAction(FObjectFilter* filter) {
    // Covers side branches and undone actions too; where several match, the first in walking order
    // is returned.
    GActionNodeIterator walk(root, GActionNodeIterator::kWholeTree);
    while (!walk.isDone())
        if (GAction* action = walk.nextAction())
            if (action->concerns(filter, 0, nullptr)) return action;
    return nullptr;
}

bool GActionProcessor::collectActions(FObjectFilter* filter, CmContainer& list) {
    bool found = false;
    GActionNodeIterator walk(root, GActionNodeIterator::kWholeTree);
    while (!walk.isDone())
        if (GAction* action = walk.nextAction())
            if (action->concerns(filter, 0, nullptr)) {
                // Matches are added to what the list already holds, under whatever ownership the
                // caller has set.
                list.add(action);
                found = true;
            }
    return found;
}

void GActionProcessor::getActions(CmContainer& done, CmContainer& undone) {
    getActions(nullptr, done, undone);
}

void GActionProcessor::getActions(FObjectFilter* filter, CmContainer& done, CmContainer& undone) {
    // Listing must not take over the actions' references, so both containers are set to share
    // before anything is added.
    done.setOwnership(CmContainer::kSharing);
    undone.setOwnership(CmContainer::kSharing);
    std::vector<GAction*> doneInOrder;
    for (GActionNode* e = root ? root->getActiveChild() : nullptr; e; e = e->getActiveChild()) {
        GAction* action = e->getAction();
        if (!action || (filter && !action->concerns(filter, 0, nullptr))) continue;
        if (action->getState() == 1) {
            doneInOrder.push_back(action);
        } else {
            undone.add(action);
        }
    }
    // Reversed so that both lists start next to current: with A and B done and C and D undone,
    // done holds B, A and undone holds C, D.
    for (auto it = doneInOrder.rbegin(); it != doneInOrder.rend(); ++it) done.add(*it);
}

bool GActionProcessor::clear() {
    // The root then stands for the document as it is: saved when it was so before.
    savedPosition = isModified() ? -1 : 0;
    // Each deletion moves a current inside it up, so current ends at the root, whose serial 0 is
    // the position chosen above.
    deleteFollowers(root);
    postEditMenuUpdate();
    send(kHistoryCleared);
    return true;
}

bool GActionProcessor::removeAction(GAction* action) {
    // An entry of another processor's tree is not ours to free: its processor would keep
    // pointing at it.
    if (!action || !ownsEntry(action->getHistoryEntry())) return false;
    if (!deleteEntry(action->getHistoryEntry())) return false;
    postEditMenuUpdate();
    send(kTreeChanged);
    return true;
}

bool GActionProcessor::removeActions(FObjectFilter* filter) {
    if (!root) return false;
    // The entries are gathered first: detaching while walking would change the walk's tree.
    std::vector<GActionNode*> entries;
    std::deque<GActionNode*> pending{root};
    while (!pending.empty()) {
        GActionNode* entry = pending.front();
        pending.pop_front();
        if (entry != root) entries.push_back(entry);
        for (int32 i = 0; i < entry->countChildren(); ++i) pending.push_back(entry->getChild(i));
    }
    // Targets taken from actions that stay are released with the list.
    CmLinkedList removed;
    removed.setOwnership(CmContainer::kOwning);
    bool deleted = false;
    // Deleting an entry hands its followers to its parent and frees nothing else, so the remaining
    // pointers in entries stay valid.
    for (GActionNode* entry : entries) {
        GAction* action = entry->getAction();
        // concerns strips single targets as it goes, but the entry is deleted only when the action
        // itself matches or has no target left.
        if (action && action->concerns(filter, 1, &removed) && deleteEntry(entry)) deleted = true;
    }
    // The open group is recorded later: it must not keep a target the filter concerns either.
    if (openGroup) openGroup->concerns(filter, 1, &removed);
    if (deleted) {
        postEditMenuUpdate();
        send(kTreeChanged);
    }
    return deleted;
}

void GActionProcessor::deleteFollowers(GActionNode* entry) {
    while (entry && entry->countChildren() > 0) deleteSubtree(entry->getChild(0));
}

// Frees an entry and everything below it without undoing anything. When current lies inside, it
// moves to the entry's parent, which survives.
void GActionProcessor::deleteSubtree(GActionNode* entry) {
    GActionNode* parent = entry->getParent();
    if (parent) {
        parent->removeChild(entry);
    } else if (entry == root) {
        // Reached from the destructor; other callers pass entries that have a parent.
        root = nullptr;
        current = nullptr;
    }
    std::deque<GActionNode*> pending{entry};
    while (!pending.empty()) {
        GActionNode* visit = pending.front();
        pending.pop_front();
        // The followers are queued before the entry is freed, because its links go with it.
        for (int32 i = 0; i < visit->countChildren(); ++i) pending.push_back(visit->getChild(i));
        if (visit == current) current = parent;
        freeEntry(visit);
    }
    markStructureChanged();
}

bool GActionProcessor::deleteEntry(GActionNode* entry) {
    GActionNode* parent = entry->getParent();
    if (!parent) return false;
    // A deleted done entry leaves its change in the document for good, an undone one keeps it
    // out for good: the saved position still tells the saved document only when it lies below a
    // done entry, or anywhere but below an undone one.
    bool done = false;
    // The done entries are exactly those met when climbing from current to the root.
    for (GActionNode* e = current; e && !done; e = e->getParent()) done = e == entry;
    // With entries 1, 2, 3 all done, deleting 2 keeps a saved position of 3 but voids 1, as the
    // change of 2 stays in the document. With only 1 done, deleting 2 keeps 1 and voids 3.
    if (savedPosition >= 0 && done != holdsSerial(entry, savedPosition)) savedPosition = -1;
    if (!entry->detach()) return false;
    // Its followers now hang on the parent, so from there they can still be redone.
    if (current == entry) current = parent;
    freeEntry(entry);
    markStructureChanged();
    return true;
}

bool GActionProcessor::holdsSerial(const GActionNode* entry, int64 serial) {
    std::deque<const GActionNode*> pending;
    // The search starts with the followers, so the entry's own serial doesn't count.
    for (int32 i = 0; i < entry->countChildren(); ++i) pending.push_back(entry->getChild(i));
    while (!pending.empty()) {
        const GActionNode* visit = pending.front();
        pending.pop_front();
        if (visit->getSerial() == serial) return true;
        for (int32 i = 0; i < visit->countChildren(); ++i) pending.push_back(visit->getChild(i));
    }
    return false;
}

void GActionProcessor::renumberBranches() {
    // Numbering visits the whole tree, so it is skipped while the flag says that the numbers still
    // fit.
    if ((flags & kBranchesValid) != 0 || !root) return;
    branchCount = GActionNode::numberBranches(root);
    activeBranch = GActionNode::getActiveBranch(root);
    flags |= kBranchesValid;
}

int32 GActionProcessor::getBranchCount() {
    renumberBranches();
    return branchCount;
}

int32 GActionProcessor::getActiveBranch() {
    renumberBranches();
    return activeBranch;
}

IActionIterator* GActionProcessor::newIterator(int32 mode) {
    // A walk to a given branch steers by the stored numbers; the other modes don't read them.
    if (mode >= 0) renumberBranches();
    auto* walk = new GActionNodeIterator(root, mode);
    // Steps past the root, so the caller's first nextAction gives the first real action. The
    // interface carries the reference from creation, which the caller has to release.
    walk->nextEntry();
    return walk->getInterface();
}

// Switches to another branch by undoing back to the fork and redoing down the chosen path. If the
// root has A-B done and active and C-D undone as branch 1, choosing 1 undoes B and A, then redoes
// C and D.
bool GActionProcessor::activateBranch(int32 branch) {
    if (isLocked()) return false;
    renumberBranches();
    if (branch == activeBranch || branch < 0 || branch >= branchCount) return false;
    BusyScope busy(*this);
    flags |= kStepping;
    std::vector<GActionNode*> toUndo, toRedo;
    GActionNodeIterator active(root, GActionNodeIterator::kActivePath);
    GActionNodeIterator chosen(root, branch);
    GActionNode* a = active.nextEntry();
    GActionNode* b = chosen.nextEntry();
    // Both walks run together over the shared part. Entries there that are undone must be redone
    // first, because the chosen branch builds on them.
    while (a && a == b) {
        if (a->getAction() && a->getAction()->getState() == 2) toRedo.push_back(a);
        a = active.nextEntry();
        b = chosen.nextEntry();
    }
    for (; a; a = active.nextEntry())
        if (a->getAction() && a->getAction()->getState() == 1) toUndo.push_back(a);
    for (; b; b = chosen.nextEntry())
        if (b->getAction() && b->getAction()->getState() == 2) toRedo.push_back(b);
    bool result = true;
    // Collected from the root downwards, so undoing runs through the list backwards, the last
    // change first.
    for (auto it = toUndo.rbegin(); it != toUndo.rend() && result; ++it) {
        if (!(*it)->getAction()->undo()) {
            result = false;
            break;
        }
        // current follows every step, so a later failure leaves it at the last entry that is
        // really done.
        current = (*it)->getParent();
        send(kActionUndone);
    }
    for (auto it = toRedo.begin(); it != toRedo.end() && result; ++it) {
        // Turns the active path towards the chosen branch before the redo, so that current's
        // active follower is the entry being redone.
        current->setActiveChild(*it);
        if (!(*it)->getAction()->redo()) {
            result = false;
            break;
        }
        current = *it;
        send(kActionRedone);
    }
    if (!result) {
        // The switch stopped part way and active followers may have changed, so the active branch
        // is worked out again when next asked.
        flags &= ~kBranchesValid;
    } else if (!toUndo.empty() || !toRedo.empty()) {
        // The numbering doesn't depend on which followers are active, so it stays valid and only
        // the active number changes.
        activeBranch = branch;
        postEditMenuUpdate();
    } else {
        result = false;
    }
    setStepping(false);
    return result;
}

bool GActionProcessor::removeInactiveBranches() {
    bool removed = deleteInactiveBranches();
    if (removed) send(kTreeChanged);
    return removed;
}

bool GActionProcessor::deleteInactiveBranches() {
    bool removed = false;
    for (GActionNode* entry = root; entry; entry = entry->getActiveChild())
        for (int32 i = entry->countChildren() - 1; i >= 0; --i) {
            GActionNode* child = entry->getChild(i);
            if (child != entry->getActiveChild()) {
                deleteSubtree(child);
                removed = true;
            }
        }
    return removed;
}

void GActionProcessor::setStepping(bool on) {
    if (on) {
        flags |= kStepping;
    } else {
        flags &= ~kStepping;
        // Tells dependents that a series of steps is over, even if it stopped early, so they can
        // put off work until then.
        send(kStepsEnded);
    }
}

int64 GActionProcessor::getCurrentPosition() const {
    // The serial of the newest done entry, or 0 when everything is undone.
    return current ? current->getSerial() : 0;
}

void GActionProcessor::markSaved() {
    savedPosition = getCurrentPosition();
}

bool GActionProcessor::isModified() const {
    // Undoing back to the saved place counts as unmodified again: saved at 3, a new action gives
    // 4, and its undo returns to 3. A saved position of -1 matches no entry.
    return getCurrentPosition() != savedPosition;
}

void GActionProcessor::setMacroOpen(bool open) {
    // Repeated calls with the same value must not lock or unlock again, or the lock count would
    // lose its balance.
    if (open == macroOpen) return;
    macroOpen = open;
    lock(open);
}

void GActionProcessor::beginGroup() {
    if (openGroup) {
        // Nested groups join the outer one, so two begins need two ends before anything is
        // recorded.
        ++groupDepth;
        return;
    }
    // The group starts without targets; it takes its state from the actions whose targets it
    // receives.
    openGroup = new GAction(nullptr, nullptr);
    groupDepth = 1;
}

bool GActionProcessor::endGroup(const char16* title) {
    if (!openGroup) return false;
    if (--groupDepth > 0) return false;
    GAction* group = openGroup;
    // Cleared before recording, because record notifies dependents and the processor would still
    // report itself locked.
    openGroup = nullptr;
    bool result = false;
    if (group->countTargets() > 0) {
        if (title) group->setTitle(title);
        // Goes straight to record, so a group is neither merged into the previous action nor sent
        // to the action log.
        record(group);
        result = true;
    }
    // Gives up the reference from creation. A recorded group lives on in its entry; an empty one
    // is freed here.
    group->release();
    return result;
}
