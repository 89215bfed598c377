/*
 * Runs an ordered list of commands as one: forwards to do and redo, backwards to undo. Each
 * sub-command's own state decides whether it takes part: doIt runs new commands, undoIt done ones
 * and redoIt undone ones, so a state passed down by setState shapes what the next call does. The
 * macro holds a reference for each listed command and gives it up when the command leaves the
 * list. Nested macros are reached through the same calls.
 */
#include "sequencer/model/edit/commands/mmacrocommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/ui/window/core/busycursorguard.h"

#include <algorithm>
#include <memory>

CMOBJECT_REGISTER(MMacroCommand, MCommand, 0)

namespace {

// Large macros show the busy cursor while they run; the guard puts back what it found on every
// way out.
std::unique_ptr<BusyCursorGuard> busyCursorFor(size_t count) {
    if (count < static_cast<size_t>(MMacroCommand::kBusyCursorCount)) return nullptr;
    return std::make_unique<BusyCursorGuard>();
}

} // namespace

MMacroCommand::MMacroCommand(int32 state) {
    setState(state);
}

// Deep copy: each sub-command is cloned, and one whose clone answers null is left out, so the copy
// can be shorter than its source.
MMacroCommand::MMacroCommand(const MMacroCommand& other) : MCommand(other) {
    commands.reserve(other.commands.size());
    for (MCommand* command : other.commands)
        if (CmObject* copy = command->clone()) commands.push_back(static_cast<MCommand*>(copy));
}

MMacroCommand::~MMacroCommand() {
    releaseAll();
}

void MMacroCommand::releaseAll() {
    // Released last first, the order in which they were done.
    std::vector<MCommand*> list;
    // Emptied before the first release, the macro shows no half-released list to code that a
    // release may reach.
    list.swap(commands);
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->release();
}

bool MMacroCommand::doIt() {
    if (commands.empty()) {
        setState(kActionVoid);
        return true;
    }
    auto busy = busyCursorFor(commands.size());
    for (size_t i = 0; i < commands.size();) {
        MCommand* command = commands[i];
        if (command->getState() == kActionNew) {
            if (!command->doIt()) {
                command->setState(kActionFailed);
                // Take back what was done before the failing command, last first.
                for (size_t k = i; k-- > 0;) {
                    // With a failure at i = 2, k runs 1, then 0. Commands that were already done
                    // before this call are taken back too.
                    MCommand* done = commands[k];
                    if (done->getState() == kActionDone) {
                        done->undoIt();
                        done->setState(kActionUndone);
                    }
                }
                // The replacements of this edit are over: their groups are settled now.
                ReplaceBatch::finish();
                // The list is emptied before the state is set, so setState does not overwrite the
                // sub-commands' states, and later undoIt or redoIt calls find nothing to do.
                releaseAll();
                setState(kActionFailed);
                return false;
            }
            // A command may have set its own state while running, such as void; only one still new
            // becomes done.
            if (command->getState() == kActionNew) command->setState(kActionDone);
        }
        // A void command leaves the list, so undo never meets it; i stays put because the next
        // command slides into its slot.
        if (command->getState() == kActionVoid) {
            commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(i));
            command->release();
            continue;
        }
        ++i;
    }
    if (commands.empty()) setState(kActionVoid);
    return true;
}

bool MMacroCommand::undoIt() {
    if (commands.empty()) return true;
    auto busy = busyCursorFor(commands.size());
    // Backwards, because a later command may rest on what an earlier one changed.
    for (size_t k = commands.size(); k-- > 0;) {
        MCommand* command = commands[k];
        // A failing sub-command does not stop the walk: the others are still taken back.
        if (command->getState() == kActionDone) command->undoIt();
        command->setState(kActionUndone);
    }
    return true;
}

bool MMacroCommand::redoIt() {
    if (commands.empty()) return true;
    auto busy = busyCursorFor(commands.size());
    for (MCommand* command : commands) {
        if (command->getState() == kActionUndone) command->redoIt();
        command->setState(kActionDone);
    }
    return true;
}

// Passes the state down through nested macros as well. Set kActionUndone only after undoIt has
// run: beforehand, the sub-commands would no longer count as done and undoIt would skip them.
void MMacroCommand::setState(int32 value) {
    MCommand::setState(value);
    for (MCommand* command : commands) command->setState(value);
}

void MMacroCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    for (MCommand* command : commands) command->getObjects(nodes, objects);
}

bool MMacroCommand::hasCommand(const char8* className) {
    if (isTypeOf(className, true)) return true;
    for (MCommand* command : commands)
        if (command->hasCommand(className)) return true;
    return false;
}

bool MMacroCommand::collectCommands(const char8* className, CmContainer* container) {
    if (!container) return false;
    if (isTypeOf(className, true)) container->add(this);
    for (MCommand* command : commands) command->collectCommands(className, container);
    return container->count() > 0;
}

// Merges pair by pair in list order, all or nothing: if the pair at k = 2 refuses, pairs 1 and 0
// are unmerged again. Lists of different length never merge.
bool MMacroCommand::merge(IActionTarget* other) {
    MMacroCommand* newer = castToMMacroCommand(other);
    if (!newer || newer == this || newer->commands.size() != commands.size()) return false;
    for (size_t k = 0; k < commands.size(); ++k) {
        if (!commands[k]->merge(newer->commands[k]->getInterface())) {
            for (size_t j = k; j-- > 0;) commands[j]->unmerge(newer->commands[j]->getInterface());
            return false;
        }
    }
    return true;
}

void MMacroCommand::unmerge(IActionTarget* other) {
    // The action took back a merge that succeeded here because a later target refused: every
    // pair merged above is taken back, last first.
    MMacroCommand* newer = castToMMacroCommand(other);
    if (!newer || newer == this || newer->commands.size() != commands.size()) return;
    for (size_t j = commands.size(); j-- > 0;) commands[j]->unmerge(newer->commands[j]->getInterface());
}

// Mode 0 stops at the first match, mode 1 takes matches out of the list, and any other mode visits
// all sub-commands and ignores their answers. True in mode 1 asks the caller to remove this macro,
// so a macro that itself matches goes whole, its sub-commands unvisited.
bool MMacroCommand::visit(FObjectFilter* filter, int32 mode, CmContainer* collector) {
    if (!filter) return false;
    if (filter->matches(this)) return true;
    if (mode == 0) {
        for (MCommand* command : commands)
            if (command->visit(filter, mode, collector)) return true;
        return false;
    }
    if (mode != 1) {
        for (MCommand* command : commands) command->visit(filter, mode, collector);
        return false;
    }
    bool removed = false;
    for (size_t i = 0; i < commands.size();) {
        MCommand* command = commands[i];
        if (!command->visit(filter, mode, collector)) {
            ++i;
            continue;
        }
        commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        // An owning collector takes over the macro's reference; any other has taken its own or
        // none, so the macro's goes.
        bool handedOver =
            collector && collector->add(command) && collector->getOwnership() == CmContainer::kOwning;
        if (!handedOver) command->release();
    }
    // A nested macro emptied by this call is thereby removed by its parent too; one that was empty
    // before stays.
    return removed && commands.empty();
}

bool MMacroCommand::add(MCommand* command) {
    if (!command) return false;
    commands.push_back(command);
    return true;
}

// A command joins only when the macro is already done; otherwise it is released without running.
// Resetting it to kActionNew first lets a nested macro run all its sub-commands, since doIt skips
// those in other states.
void MMacroCommand::addExecuted(MCommand* command) {
    if (!command) return;
    if (getState() == kActionDone) {
        command->setState(kActionNew);
        if (command->doIt() && command->getState() != kActionVoid) {
            command->setState(kActionDone);
            commands.push_back(command);
            return;
        }
    }
    command->release();
}

void MMacroCommand::addUnique(MCommand* command) {
    if (!command) return;
    if (std::find(commands.begin(), commands.end(), command) != commands.end()) {
        command->release();
        return;
    }
    commands.push_back(command);
}

MCommand* MMacroCommand::getCommand(int32 index) const {
    return index >= 0 && index < countCommands() ? commands[static_cast<size_t>(index)] : nullptr;
}

bool MMacroCommand::removeCommand(MCommand* command) {
    if (!command) return false;
    auto it = std::find(commands.begin(), commands.end(), command);
    if (it != commands.end()) {
        commands.erase(it);
        command->release();
        return true;
    }
    // The type tests make the static_cast valid. A nested macro emptied by this search stays in
    // the list.
    for (MCommand* sub : commands)
        if (sub->isTypeOf(getClassName(), true) && sub->isTypeOf("MMacroCommand", true))
            if (static_cast<MMacroCommand*>(sub)->removeCommand(command)) return true;
    return false;
}

// Matches only what getObjects reports as objects; nodes are not looked at, since null is passed
// for them. A nested macro is searched in turn and dropped once this call has emptied it.
bool MMacroCommand::removeCommandsOn(CmObject* object) {
    if (!object) return false;
    bool removed = false;
    for (size_t i = 0; i < commands.size();) {
        MCommand* command = commands[i];
        bool drop = false;
        if (command->isTypeOf("MMacroCommand", true)) {
            auto* nested = static_cast<MMacroCommand*>(command);
            if (nested->removeCommandsOn(object)) {
                removed = true;
                drop = nested->isEmpty();
            }
        } else {
            CmLinkedList objects;
            command->getObjects(nullptr, &objects);
            drop = objects.containsIdentical(object);
        }
        if (drop) {
            commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(i));
            command->release();
            removed = true;
            continue;
        }
        ++i;
    }
    return removed;
}
