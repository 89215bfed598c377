// `MEventCommandFactory`: the generic edit commands through which the event object interface
// changes an event for a collecting command target (rename, mute, priority, vertical position,
// inside move, length or offset, colour). The application installs the shared instance with
// `setEventCommandFactory` when it starts and removes it when it ends; without it every such
// change fails. Main thread only.
#pragma once

#include "sequencer/model/edit/events/meventobject.h"

class MEventCommandFactory : public IEventCommandFactory {
public:
    // The one process-wide factory; it keeps no state.
    static MEventCommandFactory& shared();

    // `MRenameCommand`.
    MCommand* makeRenameCommand(MEvent* event, MDataNode* node, const char16* name) override;
    // `MMuteCommand`.
    MCommand* makeMuteCommand(MEvent* event, MDataNode* node, bool on) override;
    // `MPriorityCommand`.
    MCommand* makePriorityCommand(MEvent* event, MDataNode* node, int32 priority) override;
    // `MVerticalCommand`.
    MCommand* makeVerticalCommand(MEvent* event, MDataNode* node, int32 vertical) override;
    // `MMoveInsideCommand`.
    MCommand* makeMoveInsideCommand(MEvent* event, MDataNode* node, double position, int32 priority,
                                    int32 vertical) override;
    // `MSizeCommand` with only `SizeLength` (or only `SizeOffset`) in its mask; the event's other
    // values stay as they are.
    MCommand* makeSizeCommand(MEvent* event, MDataNode* node, double value, bool offset) override;
    // `MColorCommand` with a packed colour value; direct sets `ColorDirect`.
    MCommand* makeColorCommand(MEvent* event, MDataNode* node, int32 color, bool direct) override;
};
