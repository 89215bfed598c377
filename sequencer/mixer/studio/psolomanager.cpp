/*
 * Decides which participants are soloed and muted. A request enters through setMute or changeSolo;
 * changeSolo records the origin, setSolo spreads the state over groups and links, and
 * applySoloMutes then derives the mutes from the solo bits or, after the last solo, from the saved
 * user mutes. Owners answer each apply call with the state they took, and the bits follow that
 * answer. Those calls can come back into the manager, so nested solo requests are queued, and the
 * removals counter tells loops over copied lists that participants have gone.
 */
#include "sequencer/mixer/studio/psolomanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/studio/psoloclient.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/uvalue.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char8* kSoloCategory = GCommand::kEditCategory;

PSoloManager* published = nullptr;
// Kept outside the object, so the setting can be read and changed while no manager exists.
bool muteGroupSources = true;
// Marks the outermost setMute while participants re-enter through their apply operations.
bool muteGuard = false;

struct PendingRequest {
    PSoloClient* participant;
    bool soloed;
};

// Solo requests that arrive while a propagation runs. Each keeps the state it asked for, so that
// an un-solo requested during a solo propagation is not carried out as a solo.
std::vector<PendingRequest>& pendingQueue() {
    static std::vector<PendingRequest> queue;
    return queue;
}

template <typename List, typename Item> bool listHas(const List& list, const Item* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <typename List, typename Item> void eraseAll(List& list, const Item* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

FUnknown* createSoloMode() {
    PSoloManager* manager = PSoloManager::instance();
    if (!manager) return nullptr;
    ISoloMode* part = manager;
    part->addRef();
    return part;
}

MetaClass soloManagerById(nullptr, &createSoloMode, &ISoloMode::iid, nullptr);

const OneTimeProcedure soloStartup(true, &PSoloManager::startup, "PSoloManager", 50);
const OneTimeProcedure soloShutdown(false, &PSoloManager::terminate, "PSoloManager", 50);

// Whether the action an "Interpret" message carries (a command request or a command) names the
// command; both keep their identifiers as narrow text.
bool namesCommand(CmObject* action, const char8* name) {
    const char8* category = nullptr;
    const char8* actionName = nullptr;
    if (action->isTypeOf("GAction", true)) {
        auto* request = static_cast<GAction*>(action);
        category = request->getCategory().text8();
        actionName = request->getName().text8();
    } else if (action->isTypeOf("GCommand", true)) {
        auto* command = static_cast<GCommand*>(action);
        category = command->getCategory().text8();
        actionName = command->getName().text8();
    }
    return category && actionName && std::strcmp(category, kSoloCategory) == 0 &&
           std::strcmp(actionName, name) == 0;
}

} // namespace

PSoloManager* PSoloManager::instance() {
    if (!published && !singletonsDestroyed()) published = new PSoloManager;
    return published;
}

// Does not make a manager, which lets the destructor of PSoloClient ask for it at any time, even
// after terminate.
PSoloManager* PSoloManager::peekInstance() {
    return published;
}

bool PSoloManager::startup() {
    PSoloManager* manager = instance();
    if (!manager) return true;
    GCommandManager* commands = GCommandManager::instance();
    commands->registerCommand(kSoloCategory, kDeactivateAllSolo);
    commands->registerCommand(kSoloCategory, kUnmuteAll);
    commands->addCommandTarget(manager);
    return true;
}

bool PSoloManager::terminate() {
    if (PSoloManager* manager = published) {
        published = nullptr;
        delete manager;
    }
    return true;
}

void PSoloManager::setMuteGroupSources(bool on) {
    muteGroupSources = on;
}

bool PSoloManager::getMuteGroupSources() {
    return muteGroupSources;
}

PSoloManager::PSoloManager() : muteIndicator(new UValue), soloIndicator(new UValue) {
    muteIndicator->setController(this, kMuteIndicatorTag, false);
    soloIndicator->setController(this, kSoloIndicatorTag, false);
}

PSoloManager::~PSoloManager() {
    GCommandManager::instance()->removeCommandTarget(this);
    if (published == this) published = nullptr;
    // The indicators are reference counted and may outlive this object; without a controller they
    // no longer report to it.
    muteIndicator->setController(nullptr, kMuteIndicatorTag, false);
    soloIndicator->setController(nullptr, kSoloIndicatorTag, false);
    muteIndicator->release();
    soloIndicator->release();
}

tresult PSoloManager::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == ISoloMode::iid) {
        *obj = static_cast<ISoloMode*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// ---------------------------------------------------------------------------------------------
// Registration

void PSoloManager::addParticipant(PSoloClient* p) {
    if (!p) return;
    soloParticipants.push_back(p);
    // While suspended, a participant is only listed and its bits stay as they are; resyncAll can
    // later bring the mutes in line with them.
    if (isSuspended()) return;
    if (p->isSoloed()) {
        // Restored soloed with its project (or removed while soloed): solo it again.
        p->setFlag(PSoloClient::kSoloed, false);
        // The bit had to be cleared first: changeSolo returns at once when the participant already
        // has the requested state, so the owner would hear nothing and soloCount would miss it.
        changeSolo(p, true, kNormal);
    } else if (p->isUserMuted() && !p->isMuted() && !isSoloActive()) {
        setMute(p, true);
    } else if (p->isMuted()) {
        if (isSoloActive() && !p->isSoloDefeated()) {
            // setMute would only try to un-solo it, leaving it audible during the other solo.
            p->setFlag(PSoloClient::kMuted, p->applyMute(true));
            updateMuteIndicator();
        } else {
            // A solo-defeated participant keeps its own mute during a solo: setMute applies it.
            p->setFlag(PSoloClient::kMuted, false);
            setMute(p, true);
        }
    } else if (isSoloActive() && !p->isSoloDefeated()) {
        // A solo-defeated participant is never muted by another's solo, muted or not.
        p->setFlag(PSoloClient::kMuted, p->applyMute(true));
        updateMuteIndicator();
    }
}

bool PSoloManager::removeParticipant(PSoloClient* p) {
    if (!p) return false;
    const bool found = isSoloParticipant(p);
    if (found && !isSuspended() && p->isSoloed()) {
        // Has to run while the participant is still listed, because changeSolo refuses one that is
        // not.
        changeSolo(p, false, kNormal);
        // Only the bit returns, without applySolo and without being counted, so that
        // addParticipant solos the participant again if it comes back.
        p->setFlag(PSoloClient::kSoloed, true);
    }
    eraseAll(lastSoloAction, p);
    eraseAll(soloParticipants, p);
    removals++;
    dropFromUndo(p);
    auto& pending = pendingQueue();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [p](const PendingRequest& r) { return r.participant == p; }),
                  pending.end());
    if (soloOrigin == p) soloOrigin = nullptr;
    if (p->isMuted()) updateMuteIndicator();
    return found;
}

void PSoloManager::addMuteOnlyParticipant(PSoloClient* p) {
    if (p && !listHas(muteOnlyParticipants, p)) muteOnlyParticipants.push_back(p);
}

void PSoloManager::removeMuteOnlyParticipant(PSoloClient* p) {
    eraseAll(muteOnlyParticipants, p);
    removals++;
}

// Runs from the destructor of PSoloClient, when the owner's overrides are gone and applyMute is
// pure, so bits and lists are adjusted without any apply call. The registration test keeps
// soloCount right for a participant that removeParticipant took out earlier: its soloed bit is set
// but no longer counted.
void PSoloManager::forget(PSoloClient* p) {
    if (p->isSoloed() && isSoloParticipant(p) && soloCount > 0) soloCount--;
    // Without its origin the last solo can no longer be undone as one.
    if (!lastSoloAction.empty() && lastSoloAction.front() == p) lastSoloAction.clear();
    eraseAll(soloParticipants, p);
    removals++;
    eraseAll(muteOnlyParticipants, p);
    eraseAll(lastSoloAction, p);
    dropFromUndo(p);
    propagationQueue.erase(std::remove_if(propagationQueue.begin(), propagationQueue.end(),
                                          [p](const Request& r) { return r.participant == p; }),
                           propagationQueue.end());
    auto& pending = pendingQueue();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [p](const PendingRequest& r) { return r.participant == p; }),
                  pending.end());
    if (soloOrigin == p) soloOrigin = nullptr;
}

// Clears entries instead of erasing them, so the index loop in changeSolo that is walking such a
// list does not skip a participant. Undos can nest, and each has its own list in undoLists.
void PSoloManager::dropFromUndo(const PSoloClient* p) {
    for (std::vector<PSoloClient*>* list : undoLists)
        for (PSoloClient*& entry : *list)
            if (entry == p) entry = nullptr;
}

bool PSoloManager::isParticipant(const PSoloClient* p) const {
    return isSoloParticipant(p) || isMuteOnly(p);
}

bool PSoloManager::isSoloParticipant(const PSoloClient* p) const {
    return p && listHas(soloParticipants, p);
}

bool PSoloManager::isMuteOnly(const PSoloClient* p) const {
    return p && listHas(muteOnlyParticipants, p);
}

bool PSoloManager::anyLinkSoloed(const PSoloClient* p) const {
    if (!p || !p->links) return false;
    for (const PSoloClient* link : *p->links)
        if (link->isSoloed()) return true;
    return false;
}

// A participant's apply operation may remove participants while a loop walks a copy of a list;
// only then is each one looked up again.
bool PSoloManager::stillListed(const PSoloClient* p, const std::vector<PSoloClient*>& list,
                               uint32 removalsBefore) const {
    return removals == removalsBefore || listHas(list, p);
}

void PSoloManager::setSuspended(bool on) {
    managerFlags = on ? (managerFlags | kSuspended) : (managerFlags & ~kSuspended);
}

void PSoloManager::setBusy(bool on) {
    managerFlags = on ? (managerFlags | kBusy) : (managerFlags & ~kBusy);
}

// ---------------------------------------------------------------------------------------------
// Mute

bool PSoloManager::setMute(PSoloClient* p, bool m) {
    // A participant already in the requested state is left alone, which also stops group members
    // from passing the mute back and forth once they took it.
    if (!p || p->isMuted() == m) return true;
    const bool outermost = !muteGuard;
    muteGuard = true;
    bool done = false;
    if (isSoloActive() && !p->isSoloDefeated() && !isMuteOnly(p)) {
        // During a solo, muting un-solos and unmuting solos.
        changeSolo(p, !m, kNormal);
        // With A and B soloed, muting A un-solos it, applySoloMutes mutes it and nothing is left
        // to do. With only A soloed the solo ends here, so A still has to be muted below as the
        // user's own mute.
        done = isSoloActive();
    }
    if (!done) {
        p->setFlag(PSoloClient::kMuted, p->applyMute(m));
        // Taken from the owner's answer, so a mute the owner refused is not restored later as if
        // the user had set it.
        p->setFlag(PSoloClient::kUserMute, p->isMuted());
        if (p->group) {
            // Copied because applyMute may change the group while its members are visited. Each
            // member passes the mute on to its own followers too.
            const PSoloClient::List members = *p->group;
            for (PSoloClient* member : members)
                if (member != p && member->isMuted() != m) setMute(member, m);
        }
        if (muteGroupSources && p->muteFollowers) {
            const PSoloClient::List followers = *p->muteFollowers;
            for (PSoloClient* follower : followers) setMute(follower, m);
        }
    }
    if (outermost) {
        muteGuard = false;
        updateSoloIndicator();
        updateMuteIndicator();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Solo

bool PSoloManager::changeSolo(PSoloClient* p, bool s, int32 mode) {
    if (!p) return false;
    if (mode == kDefaultMode) mode = soloMode;
    if (p->isSoloed() == s) return true;
    if (!isSoloParticipant(p)) return false;
    soloOrigin = p;
    if (s) {
        // The origin stands first, and un-soloing the same participant next is recognised by that.
        // soloOne adds the origin once more; the undo below skips this second entry once the bit
        // is off.
        lastSoloAction.clear();
        lastSoloAction.push_back(p);
        // The first solo saves the mutes. With A muted and B not, soloing C mutes B as well, and
        // the end of the solo leaves A muted and B audible again. Later solos must not save, since
        // the bits then hold mutes made by the solo.
        if (soloCount == 0)
            for (PSoloClient* q : soloParticipants) q->setFlag(PSoloClient::kUserMute, q->isMuted());
        if (mode == kExclusive) {
            const std::vector<PSoloClient*> others = soloParticipants;
            const uint32 removalsBefore = removals;
            for (PSoloClient* q : others)
                if (q != p && stillListed(q, soloParticipants, removalsBefore)) setSolo(q, false);
            soloCount = 0;
        }
    } else if (!lastSoloAction.empty() && lastSoloAction.front() == p) {
        // The origin of the last solo ends it: everything that solo switched on goes off.
        const bool wasBusy = isBusy();
        setBusy(true);
        // Everything the solo reached goes off, registered or not, since all of it was counted.
        // A participant removed meanwhile is cleared from the list by removeParticipant or
        // forget and skipped.
        std::vector<PSoloClient*> changed = std::move(lastSoloAction);
        // Empty while the walk runs, so a nested changeSolo can fill it without touching the list
        // being walked.
        lastSoloAction.clear();
        // Lets dropFromUndo reach the local list. It must be popped before this block ends, or the
        // pointer would outlive the vector.
        undoLists.push_back(&changed);
        for (size_t i = 0; i < changed.size(); i++) {
            PSoloClient* c = changed[i];
            if (!c || !c->isSoloed()) continue;
            c->setFlag(PSoloClient::kSoloed, c->applySolo(false));
            if (!c->isSoloed() && soloCount > 0) soloCount--;
        }
        undoLists.pop_back();
        // Unless the solo was exclusive, earlier ones survive it: soloing A and then B lists only
        // what B switched on, so un-soloing B leaves A, and whatever A had reached, soloed. The
        // mutes are then derived from what remains.
        applySoloMutes();
        setBusy(wasBusy);
        lastSoloAction.clear();
        soloOrigin = nullptr;
        return true;
    } else {
        // Ending a solo other than the last goes through links and groups instead. The record is
        // dropped because it no longer matches what is soloed.
        lastSoloAction.clear();
    }
    setSolo(p, s);
    applySoloMutes();
    soloOrigin = nullptr;
    return true;
}

void PSoloManager::setSolo(PSoloClient* p, bool s) {
    if (!p || p->isSoloed() == s) return;
    // The request being handled stays at the front of the queue, so a queue with entries means
    // that a propagation is running. A nested request then waits in the pending queue, and one for
    // an unregistered participant is dropped.
    if (!propagationQueue.empty()) {
        if (isSoloParticipant(p)) pendingQueue().push_back({p, s});
        return;
    }
    std::vector<Request> done;
    propagationQueue.push_back({p, s});
    while (!propagationQueue.empty()) {
        const Request front = propagationQueue.front();
        propagate(front, propagationQueue, done);
        const bool wasBusy = isBusy();
        setBusy(true);
        auto& pending = pendingQueue();
        // Pending requests are handled after the participant that caused them and before the rest
        // of the queue. Each is taken out first, because handling it can add more.
        while (!pending.empty()) {
            const PendingRequest request = pending.front();
            pending.erase(pending.begin());
            if (isSoloParticipant(request.participant))
                propagate({request.participant, request.soloed}, propagationQueue, done);
        }
        setBusy(wasBusy);
        // The participant taken may have been forgotten meanwhile: drop the front only when it
        // is still the one taken.
        if (!propagationQueue.empty() && propagationQueue.front().participant == front.participant &&
            propagationQueue.front().soloed == front.soloed)
            propagationQueue.erase(propagationQueue.begin());
    }
}

// One participant of the propagation: itself, then what it links to and what links to it. A
// participant is handled once per state in one propagation, so a routing loop or a participant
// that refuses the state cannot keep the walk going.
void PSoloManager::propagate(const Request& request, Queue& queue, std::vector<Request>& done) {
    PSoloClient* q = request.participant;
    const bool s = request.soloed;
    if (q->isSoloed() == s) return;
    for (const Request& seen : done)
        if (seen.participant == q && seen.soloed == s) return;
    done.push_back(request);
    // Comes before the links are followed: for an un-solo, follow asks whether a neighbour is
    // still soloed, and this participant must not count as one.
    soloOne(q, s, queue);
    // Each walk keeps its direction. With tracks T and U in the links of channel G, soloing T
    // reaches G through linkedBy but does not turn there towards U.
    follow(q, s, kLinks, done);
    follow(q, s, kLinkedBy, done);
}

void PSoloManager::soloOne(PSoloClient* c, bool s, Queue& queue) {
    // A user-muted participant is not soloed through a link, unless it belongs with the origin.
    if (s && soloOrigin && soloOrigin != c && !soloOrigin->isInGroup(c) && c->isUserMuted()) return;
    const bool before = c->isSoloed();
    c->setFlag(PSoloClient::kSoloed, c->applySolo(s));
    lastSoloAction.push_back(c);
    // Counted by what the participant took, so that a refused state leaves no solo behind.
    if (!before && c->isSoloed()) soloCount++;
    if (before && !c->isSoloed() && soloCount > 0) soloCount--;
    // Group members are appended for the caller's loop instead of being handled here; from
    // propagate that is the queue of setSolo, which then follows their links both ways.
    if (c->group)
        for (PSoloClient* member : *c->group)
            if (member != c && member->isSoloed() != s) queue.push_back({member, s});
}

void PSoloManager::follow(PSoloClient* c, bool s, Direction direction, std::vector<Request>& done) {
    auto listOf = [](PSoloClient* x, Direction d) { return d == kLinks ? x->links : x->linkedBy; };
    const Direction opposite = direction == kLinks ? kLinkedBy : kLinks;
    Queue work;
    if (const PSoloClient::List* list = listOf(c, direction))
        for (PSoloClient* x : *list)
            if (x->isSoloed() != s) work.push_back({x, s});
    while (!work.empty()) {
        PSoloClient* p2 = work.front().participant;
        work.erase(work.begin());
        if (p2->isSoloed() == s) continue;
        bool seen = false;
        for (const Request& r : done)
            if (r.participant == p2 && r.soloed == s) seen = true;
        if (seen) continue;
        // With T and U in the links of G and all three soloed, un-soloing T finds U still soloed
        // and leaves G on. Un-soloing U after that finds no holder, and G goes off.
        if (!s) {
            // Another participant on the far side still holds this one soloed.
            bool held = false;
            if (const PSoloClient::List* other = listOf(p2, opposite))
                for (PSoloClient* x : *other)
                    if (x->isSoloed()) held = true;
            if (held) continue;
        }
        done.push_back({p2, s});
        // Group members land in the local list here, so they are followed in this direction only.
        soloOne(p2, s, work);
        if (const PSoloClient::List* next = listOf(p2, direction))
            for (PSoloClient* x : *next)
                if (x->isSoloed() != s) work.push_back({x, s});
    }
}

void PSoloManager::applySoloMutes() {
    if (isSoloActive()) {
        for (size_t i = 0; i < soloParticipants.size(); i++) {
            PSoloClient* q = soloParticipants[i];
            // Equal bits mean the mute is wrong: a participant both soloed and muted is opened,
            // one that is neither is muted. Solo-defeated participants keep their own mute.
            if (!q->isSoloDefeated() && q->isMuted() == q->isSoloed())
                q->setFlag(PSoloClient::kMuted, q->applyMute(!q->isSoloed()));
        }
    } else {
        for (size_t i = 0; i < soloParticipants.size(); i++) {
            PSoloClient* q = soloParticipants[i];
            if (!q->isSoloDefeated() && q->isMuted() != q->isUserMuted())
                q->setFlag(PSoloClient::kMuted, q->applyMute(q->isUserMuted()));
        }
    }
    updateSoloIndicator();
    updateMuteIndicator();
}

// ---------------------------------------------------------------------------------------------
// All participants

void PSoloManager::unmuteAll() {
    // During a solo the mutes stay, since setMute would turn an unmute into a solo. The indicators
    // are refreshed either way, so they show the true state even when nothing was unmuted.
    if (!isSoloActive()) {
        const std::vector<PSoloClient*> solo = soloParticipants;
        uint32 removalsBefore = removals;
        for (PSoloClient* q : solo)
            if (stillListed(q, soloParticipants, removalsBefore)) setMute(q, false);
        const std::vector<PSoloClient*> muteOnly = muteOnlyParticipants;
        removalsBefore = removals;
        for (PSoloClient* q : muteOnly)
            if (stillListed(q, muteOnlyParticipants, removalsBefore)) setMute(q, false);
    }
    updateSoloIndicator();
    updateMuteIndicator();
}

void PSoloManager::deactivateAllSolo() {
    const std::vector<PSoloClient*> solo = soloParticipants;
    const uint32 removalsBefore = removals;
    // Uses setSolo and not changeSolo, so the mutes are derived once at the end instead of after
    // each participant.
    for (PSoloClient* q : solo)
        if (stillListed(q, soloParticipants, removalsBefore)) setSolo(q, false);
    // No solo is left: the mutes go back to what the user set.
    soloCount = 0;
    lastSoloAction.clear();
    applySoloMutes();
}

void PSoloManager::resyncAll() {
    // Rebuilds count and mutes from the bits alone, for bits set without the rules, as by
    // setSoloFlags; applySolo is not called. The count comes first because one solo decides the
    // mutes of the others: with A soloed, a plain B is muted; with no solo, both take their user
    // mute.
    int32 soloed = 0;
    for (PSoloClient* q : soloParticipants)
        if (q->isSoloed()) soloed++;
    for (size_t i = 0; i < soloParticipants.size(); i++) {
        PSoloClient* q = soloParticipants[i];
        const bool muted = soloed ? !q->isSoloed() && !q->isSoloDefeated() : q->isUserMuted();
        q->setFlag(PSoloClient::kMuted, q->applyMute(muted));
    }
    for (size_t i = 0; i < muteOnlyParticipants.size(); i++) {
        PSoloClient* q = muteOnlyParticipants[i];
        q->setFlag(PSoloClient::kMuted, q->applyMute(q->isUserMuted()));
    }
    soloCount = soloed;
    updateSoloIndicator();
    updateMuteIndicator();
}

// ---------------------------------------------------------------------------------------------
// Indicators, commands and messages

UValue* PSoloManager::updateMuteIndicator() {
    bool any = false;
    for (const PSoloClient* q : soloParticipants)
        if (q->isMuted()) {
            any = true;
            break;
        }
    if (!any)
        for (const PSoloClient* q : muteOnlyParticipants)
            if (q->isMuted()) {
                any = true;
                break;
            }
    muteIndicator->setController(this, kMuteIndicatorTag, false);
    muteIndicator->setValue(any ? 1 : 0);
    return muteIndicator;
}

UValue* PSoloManager::updateSoloIndicator() {
    soloIndicator->setController(this, kSoloIndicatorTag, false);
    soloIndicator->setValue(isSoloActive() ? 1 : 0);
    return soloIndicator;
}

int32 PSoloManager::handleMessage(FMessage* message) {
    if (!message) return 0;
    // Both messages run the same name test and get 1 for a known command, but only the interpret
    // message carries it out.
    const bool execute = message->isMessage(GAction::kInterpretMessage);
    if (!execute && !message->isMessage(GAction::kCanInterpretMessage))
        return CmObject::handleMessage(message);
    CmObject* action = message->getObject(GAction::kActionAttribute);
    if (!action) return -1;
    const bool deactivate = namesCommand(action, kDeactivateAllSolo);
    if (!deactivate && !namesCommand(action, kUnmuteAll)) return 0;
    if (execute) {
        if (deactivate)
            deactivateAllSolo();
        else
            unmuteAll();
    }
    return 1;
}

void PSoloManager::notify(CmObject* sender, int32 message) {
    // The new value is not read: any change of an indicator counts as a press. Both operations end
    // by writing the actual state back into the indicators.
    if (message != UValue::kChanged) return;
    if (sender == soloIndicator)
        deactivateAllSolo();
    else if (sender == muteIndicator)
        unmuteAll();
}
