// The command interfaces between the program and its plug-in modules.
//
// `IPlugCommandManager` is the command manager's face for modules: a module registers commands of
// its own, installs a handler that receives commands, performs or tests the program's commands by
// category and name, and lists the categories and commands with their titles. Both of its ids
// give the same part, and a module asking the program to create an object of either id gets it.
// `IPlugCommandHandler` (and optionally `IPlugEditorCommandHandler`) is the module's side: the
// manager wraps each installed handler in a `GPlugCommandHandler` command target.
//
// Results: kResultOk (0), kResultFalse (1, not done or not found), kInvalidArgument, kResultFailed.
// Texts are zero-terminated; names point into the manager's strings and stay valid while their
// category or command exists. The narrow titles are converted into one buffer per operation,
// shared by all callers and overwritten by the next call of the same operation.
//
// Main thread only, but for `performCommand`, which any thread may call: off the main thread it
// only posts the category and name, and the command is looked up when the post is delivered.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class GCommandManager;

class IPlugCommandHandler : public FUnknown {
public:
    // {9FC17BEB-3A51-4077-A25A-7726D3D3D711}
    static constexpr TUID iid = makeTUID(0x9FC17BEB, 0x3A514077, 0xA25A7726, 0xD3D3D711);

    // kResultOk when the module handled the command (with checkOnly: could handle it now),
    // kResultFailed when it refuses, anything else when the command is not its own.
    virtual tresult handleCommand(const char8* category, const char8* name, bool checkOnly) = 0;

protected:
    ~IPlugCommandHandler() = default;
};

class IPlugEditorCommandHandler : public FUnknown {
public:
    // {6B9BCBD8-B24F-4DFA-A50E-2FB9EC5D18F7}
    static constexpr TUID iid = makeTUID(0x6B9BCBD8, 0xB24F4DFA, 0xA50E2FB9, 0xEC5D18F7);

    // kResultOk when the module's editor takes the command.
    virtual tresult canHandleEditorCommand(const char8* category, const char8* name) = 0;

protected:
    ~IPlugEditorCommandHandler() = default;
};

class IPlugCommandManager : public FUnknown {
public:
    // {0BE41FFD-B359-4C96-8F5E-80F49AD84303} and {762F3F61-11D1-4115-92F9-7AC6F239460F}: both
    // ids, also as class ids, give the manager's part.
    static constexpr TUID iid = makeTUID(0x0BE41FFD, 0xB3594C96, 0x8F5E80F4, 0x9AD84303);
    static constexpr TUID iid2 = makeTUID(0x762F3F61, 0x11D14115, 0x92F97AC6, 0xF239460F);

    // kResultOk registered or existing (its menu items are never disabled); kResultFalse refused.
    virtual tresult registerCommand(const char8* category, const char8* name) = 0;
    virtual tresult unregisterCommand(const char8* category, const char8* name) = 0;
    virtual tresult addCommandHandler(IPlugCommandHandler* handler) = 0;
    // kResultFalse when the handler is not installed.
    virtual tresult removeCommandHandler(IPlugCommandHandler* handler) = 0;
    // kResultOk done (or posted, off the main thread); kResultFalse not interpreted;
    // kResultFailed refused or disabled.
    virtual tresult performCommand(const char8* category, const char8* name) = 0;
    // kResultOk possible now, else kResultFalse.
    virtual tresult canPerformCommand(const char8* category, const char8* name) = 0;
    virtual int32 getCategoryCount() = 0;
    virtual tresult getCategoryName(int32 index, const char8** name) = 0;
    virtual int32 getCategoryIndex(const char8* name) = 0;
    virtual tresult getCategoryTitle(int32 index, const char8** title) = 0;
    // -1 for a bad category index.
    virtual int32 getCommandCount(int32 categoryIndex) = 0;
    virtual tresult getCommandName(int32 categoryIndex, int32 commandIndex, const char8** name) = 0;
    virtual tresult getCommandTitle(int32 categoryIndex, int32 commandIndex, const char8** title) = 0;
    // -1 when absent; kInvalidArgument for a bad category index or a null name.
    virtual int32 getCommandIndex(int32 categoryIndex, const char8* name) = 0;
    // kResultFalse before any command was performed.
    virtual tresult getLastCommand(const char8** category, const char8** name) = 0;
    virtual tresult getCategoryTitleW(int32 index, const char16** title) = 0;
    virtual tresult getCommandTitleW(int32 categoryIndex, int32 commandIndex, const char16** title) = 0;

protected:
    ~IPlugCommandManager() = default;
};

// The manager's part behind both ids: it counts nothing (the manager lives as long as the
// process) and asks the manager for every other interface.
class GPlugCommandManager final : public IPlugCommandManager {
public:
    explicit GPlugCommandManager(GCommandManager& owner) : owner(owner) {}
    GPlugCommandManager(const GPlugCommandManager&) = delete;
    GPlugCommandManager& operator=(const GPlugCommandManager&) = delete;

    // The message a command performed off the main thread travels in, to the manager, with
    // kCategoryAttribute and kNameAttribute.
    static constexpr const char8* kPerformCommandMessage = "PerformCommand";
    static constexpr const char8* kCategoryAttribute = "Category";
    static constexpr const char8* kNameAttribute = "Name";
    // Delivers such a message on the main thread: resolves the command then (a temporary one when
    // it is gone) and performs it with key code 0. 1 for that message, 0 for any other.
    static int32 deliverPerformCommand(GCommandManager& manager, FMessage* message);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    tresult registerCommand(const char8* category, const char8* name) override;
    tresult unregisterCommand(const char8* category, const char8* name) override;
    tresult addCommandHandler(IPlugCommandHandler* handler) override;
    tresult removeCommandHandler(IPlugCommandHandler* handler) override;
    tresult performCommand(const char8* category, const char8* name) override;
    tresult canPerformCommand(const char8* category, const char8* name) override;
    int32 getCategoryCount() override;
    tresult getCategoryName(int32 index, const char8** name) override;
    int32 getCategoryIndex(const char8* name) override;
    tresult getCategoryTitle(int32 index, const char8** title) override;
    int32 getCommandCount(int32 categoryIndex) override;
    tresult getCommandName(int32 categoryIndex, int32 commandIndex, const char8** name) override;
    tresult getCommandTitle(int32 categoryIndex, int32 commandIndex, const char8** title) override;
    int32 getCommandIndex(int32 categoryIndex, const char8* name) override;
    tresult getLastCommand(const char8** category, const char8** name) override;
    tresult getCategoryTitleW(int32 index, const char16** title) override;
    tresult getCommandTitleW(int32 categoryIndex, int32 commandIndex, const char16** title) override;

private:
    GCommandManager& owner;
};
