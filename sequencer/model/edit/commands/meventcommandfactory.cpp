/*
 * Turns a request to change one property of an event into a new command and hands it back to the
 * caller; no command is run here. A null event yields null instead of a command, while the node is
 * passed on as given.
 */
#include "sequencer/model/edit/commands/meventcommandfactory.h"

#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/events/mevent.h"

MEventCommandFactory& MEventCommandFactory::shared() {
    static MEventCommandFactory factory;
    return factory;
}

MCommand* MEventCommandFactory::makeRenameCommand(MEvent* event, MDataNode* node, const char16* name) {
    return event ? new MRenameCommand(event, name, node) : nullptr;
}

MCommand* MEventCommandFactory::makeMuteCommand(MEvent* event, MDataNode* node, bool on) {
    return event ? new MMuteCommand(event, node, on) : nullptr;
}

MCommand* MEventCommandFactory::makePriorityCommand(MEvent* event, MDataNode* node, int32 priority) {
    return event ? new MPriorityCommand(event, node, priority) : nullptr;
}

MCommand* MEventCommandFactory::makeVerticalCommand(MEvent* event, MDataNode* node, int32 vertical) {
    return event ? new MVerticalCommand(event, node, vertical) : nullptr;
}

MCommand* MEventCommandFactory::makeMoveInsideCommand(MEvent* event, MDataNode* node, double position,
                                                      int32 priority, int32 vertical) {
    return event ? new MMoveInsideCommand(event, node, position, priority, vertical) : nullptr;
}

// A size command carries start, length and offset together, so the values not being changed are
// read from the event now. For an event of length 4 and offset 1, value 6 gives length 6 and
// offset 1, or with the offset flag length 4 and offset 6.
MCommand* MEventCommandFactory::makeSizeCommand(MEvent* event, MDataNode* node, double value, bool offset) {
    if (!event) return nullptr;
    auto* command = new MSizeCommand(event, node, event->getStart(), offset ? event->getLength() : value,
                                     offset ? value : event->getOffset());
    command->setMask(offset ? MSizeCommand::SizeOffset : MSizeCommand::SizeLength);
    return command;
}

MCommand* MEventCommandFactory::makeColorCommand(MEvent* event, MDataNode* node, int32 color, bool direct) {
    if (!event) return nullptr;
    auto* command = new MColorCommand(event, static_cast<uint32>(color), node);
    command->setFlag(MColorCommand::ColorDirect, direct);
    return command;
}
