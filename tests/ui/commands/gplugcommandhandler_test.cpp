#include "sequencer/ui/commands/gplugcommandhandler.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A module's command handler, optionally with the editor interface; records its calls.
class ModuleCommandHandler : public IPlugCommandHandler, public IPlugEditorCommandHandler {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (withEditor && iid == IPlugEditorCommandHandler::iid) {
            ++references;
            *obj = static_cast<IPlugEditorCommandHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++references; }
    uint32 release() override { return --references; }
    tresult handleCommand(const char8* category, const char8* name, bool checkOnly) override {
        calls.push_back(std::string(checkOnly ? "check " : "do ") + category + "/" + name);
        return answer;
    }
    tresult canHandleEditorCommand(const char8* category, const char8* name) override {
        calls.push_back(std::string("editor ") + category + "/" + name);
        return answer;
    }
    uint32 references = 0;
    tresult answer = kResultOk;
    bool withEditor = false;
    std::vector<std::string> calls;
};

int32 send(GPlugCommandHandler& handler, const char8* id, bool withAction) {
    FMessage message(id);
    if (withAction) message.setObject(GAction::kActionAttribute, new GAction("Tools", "Scope"), true);
    return handler.handleMessage(&message);
}

TEST(PlugCommandHandler, answersTheCommandMessagesFromTheModulesResult) {
    ModuleCommandHandler module;
    {
        GPlugCommandHandler handler(&module);
        EXPECT_EQ(module.references, 1u);
        struct Case {
            const char8* message;
            bool withAction;
            tresult answer;
            bool withEditor;
            int32 expected;
            std::vector<std::string> calls;
        };
        const std::vector<Case> cases = {
            {GAction::kInterpretMessage, true, kResultOk, false, 1, {"do Tools/Scope"}},
            {GAction::kCanInterpretMessage, true, kResultOk, false, 1, {"check Tools/Scope"}},
            {GAction::kInterpretMessage, true, kResultFailed, false, -1, {"do Tools/Scope"}},
            {GAction::kInterpretMessage, true, kResultFalse, false, 0, {"do Tools/Scope"}},
            {GAction::kInterpretMessage, false, kResultOk, false, 0, {}},
            {GPlugCommandHandler::kEditorCanInterpretMessage,
             true,
             kResultOk,
             true,
             1,
             {"editor Tools/Scope"}},
            {GPlugCommandHandler::kEditorCanInterpretMessage,
             true,
             kResultFalse,
             true,
             0,
             {"editor Tools/Scope"}},
            {GPlugCommandHandler::kEditorCanInterpretMessage, true, kResultOk, false, 0, {}},
            {GPlugCommandHandler::kEditorCanInterpretMessage, false, kResultOk, true, 0, {}},
            {"Other", true, kResultOk, true, 0, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.message) + (c.withAction ? "" : " without action"));
            module.calls.clear();
            module.answer = c.answer;
            module.withEditor = c.withEditor;
            EXPECT_EQ(send(handler, c.message, c.withAction), c.expected);
            EXPECT_EQ(module.calls, c.calls);
            EXPECT_EQ(module.references, 1u) << "the queried interface is released";
        }
        GPlugCommandHandler empty;
        EXPECT_EQ(send(empty, GAction::kInterpretMessage, true), 0);
    }
    EXPECT_EQ(module.references, 0u);
}

} // namespace
