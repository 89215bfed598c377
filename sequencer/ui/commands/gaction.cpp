/*
 * Runs a list of targets as one all-or-nothing edit and keeps named attributes beside it. A
 * target's perform is called with 0 to execute, 1 to undo and 2 to redo; the state decides which
 * may run next, so execute comes first and undo and redo alternate after it. When a step fails,
 * the targets already handled are brought back in the opposite direction. Each pointer in the list
 * stands for one reference, which addTarget takes, takeTargets moves and the destructor gives
 * back. Attributes sit in a message created when the first value is stored.
 */
#include "sequencer/ui/commands/gaction.h"

#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gactiontarget.h"

#include <algorithm>

namespace {

// Registered by the process-wide command manager; main thread only.
CmObject* dispatcher = nullptr;

// setDescription stores the user's text under this attribute, and getDescription looks here before
// it asks the targets.
constexpr const char8* kDescriptionKey = "GActionDescriptionID";
constexpr const char8* kKeyCommandKey = "KeyCommand";

} // namespace

GAction::GAction(const char8* category, const char8* name)
    : category(category ? category : ""), name(name ? name : "") {
    targets.reserve(10);
}

// The copied vector holds the same pointers, so each target gets a reference for the copy's
// destructor to release. historyEntry keeps its null default, because no history entry refers to
// the copy.
GAction::GAction(const GAction& other)
    : CmObject(other), targets(other.targets), state(other.state), category(other.category), name(other.name),
      title(other.title), time(other.time) {
    for (IActionTarget* target : targets) target->addRef();
    if (other.attributes) attributes = static_cast<FMessage*>(other.attributes->clone());
}

GAction::~GAction() {
    for (IActionTarget* target : targets) target->release();
    if (attributes) attributes->release();
}

void GAction::setTitle(const char16* text) {
    title.assign(text ? text : u"");
}

void GAction::addTarget(IActionTarget* target, bool addRef) {
    if (!target) return;
    // Later targets leave the state alone, so execute refuses the whole list unless the first
    // target was new when it was added.
    if (targets.empty()) state = target->getState();
    if (addRef) target->addRef();
    // The list doubles when full, as a growable array of ten does.
    if (targets.size() == targets.capacity()) targets.reserve(targets.capacity() * 2);
    targets.push_back(target);
}

bool GAction::hasTarget(IActionTarget* target) const {
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

void GAction::takeTargets(GAction* other) {
    // Taking from itself would append to the list being walked.
    if (!other || other == this) return;
    // Each target gets its second reference before the first is released, so none can be freed on
    // the way. The other list is then cleared, or its destructor would release them again.
    for (IActionTarget* target : other->targets) addTarget(target, true);
    for (IActionTarget* target : other->targets) target->release();
    other->targets.clear();
    state = other->state;
}

IActionTarget* GAction::getTarget(int32 index) const {
    return index >= 0 && index < countTargets() ? targets[static_cast<size_t>(index)] : nullptr;
}

// Created on first use; the getters answer without creating a message, so asking never changes the
// action.
FMessage* GAction::makeAttributes() {
    if (!attributes) attributes = new FMessage;
    return attributes;
}

void GAction::setInt(const char8* key, int64 value) {
    makeAttributes()->setInt(key, value);
}

bool GAction::hasAttribute(const char8* key) const {
    return attributes && attributes->hasAttribute(key);
}

int64 GAction::getInt(const char8* key) const {
    return attributes ? attributes->getInt(key) : 0;
}

void GAction::setFloat(const char8* key, double value) {
    makeAttributes()->setFloat(key, value);
}

double GAction::getFloat(const char8* key) const {
    return attributes ? attributes->getFloat(key) : 0.0;
}

void GAction::setString(const char8* key, const char16* text) {
    makeAttributes()->setString(key, text);
}

void GAction::setString(const char8* key, const ConstString& text) {
    makeAttributes()->setString(key, text);
}

const char16* GAction::getString(const char8* key) const {
    return attributes ? attributes->getString(key) : nullptr;
}

void* GAction::getPointer(const char8* key) const {
    return attributes ? attributes->getPointer(key) : nullptr;
}

bool GAction::setObject(const char8* key, CmObject* object, bool adopt) {
    // The answer is false even when an entry was removed: it tells whether an object was stored.
    if (!object) {
        if (attributes) attributes->removeAttribute(key);
        return false;
    }
    return makeAttributes()->setObject(key, object, adopt ? 1 : 0);
}

CmObject* GAction::getObject(const char8* key) const {
    return attributes ? attributes->getObject(key) : nullptr;
}

bool GAction::removeAttribute(const char8* key) {
    return attributes && attributes->removeAttribute(key);
}

void GAction::clearAttributes() {
    if (attributes) attributes->release();
    attributes = nullptr;
}

int64 GAction::getKeyCommand() const {
    return getInt(kKeyCommandKey);
}

void GAction::setKeyCommand(uint32 code) {
    setInt(kKeyCommandKey, static_cast<int64>(code));
}

void GAction::setDescription(const char16* text) {
    if (!text || !*text)
        removeAttribute(kDescriptionKey);
    else
        setString(kDescriptionKey, text);
}

// Parts are joined by commas: "Move" and "Resize" give "Move, Resize". Targets that answer false
// are skipped, and out stays untouched when there is no text at all.
bool GAction::getDescription(String& out) const {
    if (const char16* own = getString(kDescriptionKey)) {
        out.assign(own);
        return true;
    }
    bool answered = false;
    for (IActionTarget* target : targets) {
        String part;
        if (!target->getDescription(part)) continue;
        if (answered)
            out.append(", ").append(part);
        else
            out.assign(part);
        answered = true;
        // Tested after a part is added, so the text can pass the limit: 95 characters, the
        // separator and a part of 20 make 117, and then the dots follow.
        if (out.length() >= kDescriptionLimit) {
            out.append(" ...");
            break;
        }
    }
    return answered;
}

bool GAction::execute() {
    if (state != kActionNew) return false;
    if (targets.empty()) {
        state = kActionVoid;
        return false;
    }
    // Void targets are gathered first, because erasing them in the loop would shift the index i.
    std::vector<IActionTarget*> voidTargets;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!targets[i]->perform(0)) {
            state = kActionFailed;
            // Undoes the targets before the failed one, last first: if the third fails, i is 2 and
            // targets 1 and 0 are undone. The failed target gets no undo call, so its perform must
            // clean up after itself.
            for (size_t k = i; k-- > 0;) targets[k]->perform(1);
            break;
        }
        if (targets[i]->getState() == kActionVoid) voidTargets.push_back(targets[i]);
    }
    if (state != kActionFailed) state = kActionDone;
    for (IActionTarget* target : voidTargets) {
        targets.erase(std::find(targets.begin(), targets.end(), target));
        target->release();
    }
    // With no target left there is nothing to undo, so the action counts as void and the answer is
    // false.
    if (targets.empty()) state = kActionVoid;
    return state == kActionDone;
}

bool GAction::undo() {
    if (state != kActionDone) return false;
    // Goes backwards because a later target may build on an earlier one. If target k refuses,
    // those after it are redone in forward order, and the state stays done so that undo can be
    // tried again.
    for (size_t k = targets.size(); k-- > 0;) {
        if (!targets[k]->perform(1)) {
            for (size_t j = k + 1; j < targets.size(); ++j) targets[j]->perform(2);
            return false;
        }
    }
    state = kActionUndone;
    return true;
}

bool GAction::redo() {
    if (state != kActionUndone) return false;
    // The mirror of undo: forwards through the list, and on a refusal the targets before k are
    // undone again, last first.
    for (size_t k = 0; k < targets.size(); ++k) {
        if (!targets[k]->perform(2)) {
            for (size_t j = k; j-- > 0;) targets[j]->perform(1);
            return false;
        }
    }
    state = kActionDone;
    return true;
}

bool GAction::merge(GAction* newer) {
    if (!newer || newer->targets.size() != targets.size()) return false;
    for (size_t k = 0; k < targets.size(); ++k) {
        // The targets pair up by position. If pair 2 refuses, pairs 1 and 0 are unmerged, so a
        // failed merge leaves no half-absorbed change.
        if (!targets[k]->merge(newer->targets[k])) {
            for (size_t j = k; j-- > 0;) targets[j]->unmerge(newer->targets[j]);
            return false;
        }
    }
    return true;
}

bool GAction::concerns(FObjectFilter* filter, int32 mode, CmContainer* collector) {
    if (!filter) return false;
    // A match on the action itself ends the call before any target is touched, in mode 1 too.
    if (filter->matches(this)) return true;
    std::vector<IActionTarget*> noted;
    std::vector<IActionTarget*> handedOver;
    for (IActionTarget* target : targets) {
        if (!target->concerns(filter, mode, collector)) continue;
        if (mode == 0) return true;
        if (mode == 1) {
            CmObject* object = collector ? castToCmObject(target) : nullptr;
            // An owning collector takes over the action's reference, so a removed target is
            // neither released twice nor freed while the collector holds it.
            if (object && collector->add(object) && collector->getOwnership() == CmContainer::kOwning)
                handedOver.push_back(target);
            // Only noted here and erased after the loop, since erasing now would invalidate the
            // iteration.
            noted.push_back(target);
        }
    }
    if (mode != 1) return false;
    for (IActionTarget* target : noted) {
        targets.erase(std::find(targets.begin(), targets.end(), target));
        if (std::find(handedOver.begin(), handedOver.end(), target) == handedOver.end()) target->release();
    }
    // Only an action that lost its last target here fails: one that had none (an open group not
    // yet filled) stays as it is.
    if (!noted.empty() && targets.empty()) {
        // undo and redo both refuse a failed action, so an emptied one can't be stepped through.
        state = kActionFailed;
        return true;
    }
    return false;
}

int32 GAction::getFollowerCount() const {
    return historyEntry ? historyEntry->countChildren() : 0;
}

GAction* GAction::getPreviousAction() const {
    // Null for an unrecorded action; the first recorded one gives null as well, since its parent
    // is the root, which has no action.
    if (!historyEntry || !historyEntry->getParent()) return nullptr;
    return historyEntry->getParent()->getAction();
}

int32 GAction::send(GAction* action, bool execute) {
    if (!dispatcher) return -1;
    // The message lives on the stack and holds the action as a plain pointer, so a handler that
    // keeps the action must take its own reference.
    FMessage message(execute ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
    if (action) message.setObject(GAction::kActionAttribute, action, 0);
    return dispatcher->handleMessage(&message);
}

bool GAction::performTarget(IActionTarget* target, const char16* title, GActionProcessorBase* processor) {
    if (!processor) processor = GActionProcessorBase::getDefaultProcessor();
    if (!processor || !target) return false;
    GAction* action = new GAction;
    // The caller keeps its own reference on the target. After perform, a recorded action lives on
    // through its history entry, while a failed one goes with the release below.
    action->addTarget(target, true);
    const bool result = processor->perform(action, title);
    action->release();
    return result;
}

void GAction::setDispatcher(CmObject* handler) {
    // No reference is taken, so the handler has to be withdrawn with null before it is destroyed.
    dispatcher = handler;
}

CmObject* GAction::getDispatcher() {
    return dispatcher;
}
