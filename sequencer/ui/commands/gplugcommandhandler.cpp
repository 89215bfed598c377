#include "sequencer/ui/commands/gplugcommandhandler.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"

CMOBJECT_REGISTER(GPlugCommandHandler, CmObject, 0)

GPlugCommandHandler::GPlugCommandHandler(IPlugCommandHandler* handler) : handler(handler) {
    if (handler) handler->addRef();
}

GPlugCommandHandler::GPlugCommandHandler(const GPlugCommandHandler& other)
    : CmObject(other), handler(other.handler) {
    if (handler) handler->addRef();
}

GPlugCommandHandler::~GPlugCommandHandler() {
    if (handler) handler->release();
}

int32 GPlugCommandHandler::handleMessage(FMessage* message) {
    if (!handler || !message) return 0;
    auto* action = dynamic_cast<GAction*>(message->getObject(GAction::kActionAttribute));
    const bool interpret = message->isMessage(GAction::kInterpretMessage);
    if (interpret || message->isMessage(GAction::kCanInterpretMessage)) {
        if (!action) return 0;
        const tresult result =
            handler->interpretCommand(action->getCategory().text8(), action->getName().text8(), !interpret);
        if (result == kResultOk) return 1;
        if (result == kResultFailed) return -1;
        return 0;
    }
    if (message->isMessage(kEditorCanInterpretMessage)) {
        IPlugEditorCommandHandler* editor = nullptr;
        if (handler->queryInterface(IPlugEditorCommandHandler::iid, reinterpret_cast<void**>(&editor)) !=
            kResultOk)
            return 0;
        int32 answer = 0;
        if (editor && action &&
            editor->canInterpretCommand(action->getCategory().text8(), action->getName().text8()) ==
                kResultOk)
            answer = 1;
        if (editor) editor->release();
        return answer;
    }
    return 0;
}
