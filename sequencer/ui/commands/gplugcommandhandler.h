// Command handlers of loaded modules. The command manager wraps a module's
// `IPlugCommandHandler` in a `GPlugCommandHandler`, an ordinary command target, which answers
// the command messages ("Interpret", "CanInterpret", "EditorCanInterpret", each with the action
// under "Action") by asking the module. Module results: kResultOk handled, kResultFailed refused,
// anything else not handled. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/commands/iplugcommandmanager.h"

class GPlugCommandHandler : public CmObject {
public:
    CMOBJECT_CLASS(GPlugCommandHandler, CmObject)

    // The message an editor sends to ask whether a module's handler takes a command.
    static constexpr const char8* kEditorCanInterpretMessage = "EditorCanInterpret";

    // Holds a reference on handler (may be null).
    explicit GPlugCommandHandler(IPlugCommandHandler* handler = nullptr);
    GPlugCommandHandler(const GPlugCommandHandler& other);
    GPlugCommandHandler& operator=(const GPlugCommandHandler&) = delete;
    ~GPlugCommandHandler() override;
    CmObject* clone() const override { return new GPlugCommandHandler(*this); }

    IPlugCommandHandler* getHandler() const { return handler; }

    // "Interpret"/"CanInterpret": 1 handled, -1 refused, 0 otherwise; "EditorCanInterpret": 1
    // when the module's editor handler takes it; 0 for everything else and without a handler.
    int32 handleMessage(FMessage* message) override;

private:
    IPlugCommandHandler* handler = nullptr;
};
