// Key-command handlers of loaded modules. The command manager wraps a module's
// `IPlugCommandHandler` in a `GPlugCommandHandler`, which answers the command messages
// ("Interpret", "CanInterpret", "EditorCanInterpret", each with the command under "Action") by
// asking the module. Module results: kResultOk handled, kResultFailed refused, anything else not
// handled. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IPlugCommandHandler : public FUnknown {
public:
    // Carries the command out, or with checkOnly only says whether it could.
    virtual tresult interpretCommand(const char8* category, const char8* name, bool checkOnly) = 0;

protected:
    ~IPlugCommandHandler() = default;
};

class IPlugEditorCommandHandler : public FUnknown {
public:
    // {6B9BCBD8-B24F-4DFA-A50E-2FB9EC5D18F7}
    static constexpr TUID iid = makeTUID(0x6B9BCBD8, 0xB24F4DFA, 0xA50E2FB9, 0xEC5D18F7);

    virtual tresult canInterpretCommand(const char8* category, const char8* name) = 0;

protected:
    ~IPlugEditorCommandHandler() = default;
};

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
