#include "sequencer/ui/commands/gmacrocommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/window/core/idesktopwindows.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <cstring>
#include <vector>

CMOBJECT_REGISTER(GMacroCommand, GCommand, 0)

GMacroCommand::GMacroCommand() : GCommand(GCommandManager::kMacroCategory, "", u"") {}

GMacroCommand::GMacroCommand(const char8* macroName, const char16* macroTitle)
    : GCommand(GCommandManager::kMacroCategory, macroName, macroTitle) {}

GMacroCommand::GMacroCommand(const GMacroCommand& other) : GCommand(other), steps(other.steps) {}

int32 GMacroCommand::perform(int32 keyCode) {
    IDesktopWindows* windows = IDesktopWindows::instance();
    if ((windows && windows->findModalWindow()) || steps.count() == 0) return 0;
    const bool opened = GActionProcessor::beginGlobalGroup();
    // A step may remove commands from the manager (and so from the steps): run over a copy and
    // skip what left the steps meanwhile.
    std::vector<GCommand*> order;
    for (const CmLink* link = steps.getHead(); link; link = link->next)
        order.push_back(static_cast<GCommand*>(link->object));
    int32 result = 0;
    for (GCommand* step : order) {
        if (!steps.containsIdentical(step)) continue;
        result = step->perform(keyCode);
        if (result == -1) break;
        if (IMainLoop* loop = IMainLoop::instance()) loop->idle(false);
    }
    if (opened) {
        if (title.isEmpty()) {
            title.assign(name);
            title.toWideString();
        }
        if (GActionProcessor::endGlobalGroup(title.text16())) result = 1;
    }
    return result;
}

bool GMacroCommand::canPerform(FMessage*) {
    GCommand* first = static_cast<GCommand*>(steps.getFirst());
    return first && first->canPerform(nullptr);
}

bool GMacroCommand::wouldContainItself(const GCommand* command) const {
    // Walks the macros reachable from command; each is looked at once, so a cycle that came in
    // some other way still ends the walk.
    std::vector<const GCommand*> pending{command};
    std::vector<const GCommand*> seen;
    while (!pending.empty()) {
        const GCommand* next = pending.back();
        pending.pop_back();
        if (next == this) return true;
        if (!next || !next->isTypeOf("GMacroCommand")) continue;
        bool known = false;
        for (const GCommand* done : seen) known = known || done == next;
        if (known) continue;
        seen.push_back(next);
        for (const CmLink* link = static_cast<const GMacroCommand*>(next)->steps.getHead(); link;
             link = link->next)
            pending.push_back(static_cast<const GCommand*>(link->object));
    }
    return false;
}

bool GMacroCommand::appendCommand(GCommand* command) {
    return insertCommand(command, -1);
}

bool GMacroCommand::insertCommand(GCommand* command, int32 index) {
    if (!command || wouldContainItself(command)) return false;
    if (index < 0 || index >= steps.count()) return steps.append(command);
    return steps.insertAt(index, command);
}

bool GMacroCommand::removeCommand(GCommand* command) {
    return command && steps.removeObject(command);
}

bool GMacroCommand::removeCommandAt(int32 index) {
    return steps.removeAtIndex(index);
}

bool GMacroCommand::containsCommand(GCommand* command) const {
    return command && steps.containsIdentical(command);
}

bool GMacroCommand::addCommandByName(const char8* stepCategory, const char8* stepName,
                                     const char16* stepTitle) {
    GCommand* command = GCommandManager::instance()->registerCommand(stepCategory, stepName, stepTitle);
    return command && appendCommand(command);
}

bool GMacroCommand::removeCommandByName(const char8* stepCategory, const char8* stepName) {
    GCommand* command = GCommandManager::instance()->findCommand(stepCategory, stepName);
    return command && removeCommand(command);
}

bool GMacroCommand::canBeStep(const char8* stepCategory, const char8* stepName) {
    if (!stepCategory || !stepName || std::strcmp(stepCategory, kEditCategory) != 0) return true;
    return std::strcmp(stepName, kUndoName) != 0 && std::strcmp(stepName, kRedoName) != 0;
}
