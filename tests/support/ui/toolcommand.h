// `sendToolCommand`: hands an edit controller an "Interpret" (or "CanInterpret") of a command of
// the tools' category, as the command manager's dispatch would, and gives its answer.
#pragma once

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/gtool.h"

inline int32 sendToolCommand(GEditController& controller, const char8* name, bool canInterpret = false) {
    auto* action = new GAction(GTool::kToolCategory, name);
    FMessage message(canInterpret ? GAction::kCanInterpretMessage : GAction::kInterpretMessage);
    message.setObject(GAction::kActionAttribute, action, 0);
    const int32 answer = controller.handleMessage(&message);
    action->release();
    return answer;
}
