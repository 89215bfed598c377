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
    if (!action) return 0;
    const char8* category = action->getCategory().text8();
    const char8* name = action->getName().text8();
    const bool interpret = message->isMessage(GAction::kInterpretMessage);
    if (interpret || message->isMessage(GAction::kCanInterpretMessage)) {
        const tresult result = handler->handleCommand(category, name, !interpret);
        if (result == kResultOk) return 1;
        if (result == kResultFailed) return -1;
        return 0;
    }
    if (message->isMessage(kEditorCanInterpretMessage)) {
        IPlugEditorCommandHandler* editor = nullptr;
        if (handler->queryInterface(IPlugEditorCommandHandler::iid, reinterpret_cast<void**>(&editor)) !=
                kResultOk ||
            !editor)
            return 0;
        const int32 answer = editor->canHandleEditorCommand(category, name) == kResultOk ? 1 : 0;
        editor->release();
        return answer;
    }
    return 0;
}
