/*
 * Joins several histories by noting which member took a step, not which action it was. A member's
 * change message arrives in notify, which adds, moves or drops that member's entry on the two
 * stacks. undo and redo ask the member on top to step its own history and leave the stacks alone;
 * the entry moves when the member's message comes back. The stack entries are bare pointers, kept
 * valid by the reference that addProcessor takes and the destructor returns.
 */
#include "sequencer/ui/commands/gcombinedactionprocessor.h"

#include "sequencer/base/objects/metaclass.h"

#include <algorithm>
#include <iterator>

CMOBJECT_REGISTER(GCombinedActionProcessor, GActionProcessorBase, 0)

namespace {

// Drops the newest entry of member and keeps its older ones: [A, B, A] without the topmost A is
// [A, B].
void removeTopmostMember(std::vector<GActionProcessorBase*>& stack, const CmObject* member) {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (*it == member) {
            // A reverse iterator's base() lies one element behind it, so std::next(it).base() is
            // the forward iterator to the matched element itself. The erase invalidates the loop's
            // iterators, hence the return right after it.
            stack.erase(std::next(it).base());
            return;
        }
}

void removeEveryMember(std::vector<GActionProcessorBase*>& stack, const CmObject* member) {
    stack.erase(std::remove(stack.begin(), stack.end(), member), stack.end());
}

} // namespace

GCombinedActionProcessor::~GCombinedActionProcessor() {
    undoStack.clear();
    redoStack.clear();
    for (GActionProcessorBase* member : processors) {
        // Leaving the member's dependents comes before release, which may be what ends the
        // member's life.
        member->removeDependent(this);
        member->release();
    }
    processors.clear();
}

void GCombinedActionProcessor::addProcessor(GActionProcessorBase* processor) {
    // Joining itself would make it hold a reference on itself, and forwarding calls such as lock
    // would recurse without end.
    if (!processor || processor == this) return;
    processor->addRef();
    processor->addDependent(this);
    processors.push_back(processor);
}

bool GCombinedActionProcessor::isMember(const CmObject* object) const {
    return std::find(processors.begin(), processors.end(), object) != processors.end();
}

int32 GCombinedActionProcessor::countOnUndoStack(const GActionProcessorBase* member) const {
    return static_cast<int32>(std::count(undoStack.begin(), undoStack.end(), member));
}

int32 GCombinedActionProcessor::countOnRedoStack(const GActionProcessorBase* member) const {
    return static_cast<int32>(std::count(redoStack.begin(), redoStack.end(), member));
}

void GCombinedActionProcessor::notify(CmObject* sender, int32 message) {
    // The type is tested before the cast, and a processor that was not joined must not get onto
    // the stacks.
    if (!sender || !sender->isTypeOf("GActionProcessorBase") || !isMember(sender)) return;
    auto* member = static_cast<GActionProcessorBase*>(sender);
    switch (message) {
    case kActionAdded:
        // A new action in one member ends redo for the whole group: with A undone and B then
        // adding an action, A is no longer offered for redo here.
        redoStack.clear();
        undoStack.push_back(member);
        break;
    case kActionUndone:
        // The member need not be on top, since it may have been undone directly: undo stack [A, B]
        // with A undone becomes [B], and A goes onto the redo stack.
        redoStack.push_back(member);
        removeTopmostMember(undoStack, member);
        break;
    case kActionRedone:
        undoStack.push_back(member);
        removeTopmostMember(redoStack, member);
        break;
    case kHistoryCleared:
        removeEveryMember(undoStack, member);
        removeEveryMember(redoStack, member);
        break;
    default:
        break;
    }
}

bool GCombinedActionProcessor::addAction(GAction* action) {
    GActionProcessorBase* target = targetProcessor ? targetProcessor : getDefaultProcessor();
    // The default processor may be this very object; without the test against this, the call would
    // recurse.
    return target && target != this && target->addAction(action);
}

bool GCombinedActionProcessor::undo() {
    return !undoStack.empty() && undoStack.back()->undo();
}

bool GCombinedActionProcessor::redo() {
    return !redoStack.empty() && redoStack.back()->redo();
}

GAction* GCombinedActionProcessor::getUndoAction() const {
    return undoStack.empty() ? nullptr : undoStack.back()->getUndoAction();
}

GAction* GCombinedActionProcessor::getRedoAction() const {
    return redoStack.empty() ? nullptr : redoStack.back()->getRedoAction();
}

GAction* GCombinedActionProcessor::findAction(FObjectFilter* filter) {
    // Members are searched in the order they were joined, not by the age of their actions.
    for (GActionProcessorBase* member : processors)
        if (GAction* found = member->findAction(filter)) return found;
    return nullptr;
}

bool GCombinedActionProcessor::collectActions(FObjectFilter* filter, CmContainer& list) {
    bool found = false;
    // No early exit: later members must add their matches even after one has reported success.
    for (GActionProcessorBase* member : processors)
        if (member->collectActions(filter, list)) found = true;
    return found;
}

bool GCombinedActionProcessor::clear() {
    for (GActionProcessorBase* member : processors) member->clear();
    // Emptied here as well, so the result does not depend on the members' own messages.
    undoStack.clear();
    redoStack.clear();
    notifyChanged(kHistoryCleared);
    return true;
}

bool GCombinedActionProcessor::removeAction(GAction* action) {
    for (GActionProcessorBase* member : processors)
        if (member->removeAction(action)) return true;
    return false;
}

bool GCombinedActionProcessor::removeActions(FObjectFilter* filter) {
    bool removed = false;
    for (GActionProcessorBase* member : processors)
        if (member->removeActions(filter)) removed = true;
    return removed;
}

void GCombinedActionProcessor::lock(bool on) {
    for (GActionProcessorBase* member : processors) member->lock(on);
}

bool GCombinedActionProcessor::isLocked() const {
    // One locked member is enough, even if it was locked directly and not through lock.
    for (const GActionProcessorBase* member : processors)
        if (member->isLocked()) return true;
    return false;
}
