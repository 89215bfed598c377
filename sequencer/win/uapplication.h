// The application object's platform part: the order in which the program starts, runs its main
// loop and shuts down, and the host interface it offers to plug-in modules.
//
// One instance per process, made by the main function, which calls `run` and releases it. The
// start-up runs the registered one-time procedures in three steps (levels up to 0 in `startup`, up
// to 99 in `run`, up to 100 in `postStartup`); the first failure ends start-up and the program
// quits. Derived applications fill in the hooks (fonts and language, splash window, menu bar, the
// UI main loop, their start-up state). While it lives the application is a provider of the host
// context that modules are given. Everything here runs on the main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/win/ihostcontext.h"

struct EditionRow;
class FTaggedValue;

class UApplication : public CmObject, public IHostContext {
public:
    FOBJECT_TYPE(UApplication, CmObject)

    // What a derived application reports while its own start-up work runs after the procedures.
    enum StartupState { kStartupDone, kStartupBusy, kStartupFailed };

    // applicationMode: 1, separate top-level windows owned by the hidden frame (the only mode
    // built); name: the application's name, the translated "Application" when null.
    explicit UApplication(int32 applicationMode = 1, const char16* name = nullptr);
    ~UApplication() override;

    // The application object; null before the first is made and after it is destroyed.
    static UApplication* instance();
    int32 getApplicationMode() const { return applicationMode; }

    // Called by the platform event handler after the frame was set up and the command line's
    // document was opened.
    virtual void started() {}
    virtual const String& getName() const;
    virtual void setName(const char16* text);
    // The frame window's title: the application name.
    virtual String getTitle() const;
    // Opens a document; the base opens nothing and answers false.
    virtual bool openDocument(const String& path, int32 flags);
    // A document named on the command line or handed over by a second start: double quotes
    // removed, then openDocument(path, 0). The text is used only as a path.
    void openDocumentFromCommandLine(const String& text);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }
    tresult requestService(const TUID& classId, void** obj) override;

    // Start-up, the main loop until quit is requested, then the shut-down clean-up. Returns at once
    // when quit was requested before.
    virtual void run();
    // Runs the start-up procedures of level 0; false when one of them failed.
    virtual bool startup();
    // Runs the remaining start-up procedures up to level 100 (their failures are ignored), then
    // waits while the application's own start-up is busy.
    virtual void postStartup();
    // Runs the shut-down procedures, releases the application's global objects and drops what is
    // left of the procedure lists.
    virtual void shutdown();

    virtual void requestQuit() { quitRequested = true; }
    virtual bool isQuitRequested() const { return quitRequested; }

    // The edition configuration (the product's feature switches and limits), kept in the
    // process-wide edition store: the product hands its table over once at start-up and any
    // code asks by name afterwards. A name already present keeps its first value.
    virtual void loadEditionTable(const EditionRow* table, int32 count);
    // True when the value is 0, or when the name is not in the store.
    virtual bool isEditionValueOff(const char8* name) const;
    // 0 with the value copied out; 1 for a name not in the store, leaving value unchanged.
    virtual int32 getEditionValue(const char8* name, FTaggedValue& value) const;

    // Poll interval of the start-up state wait.
    static constexpr int32 kStartupPollMilliseconds = 100;

protected:
    // Loads fonts, chooses the language and calls the initialisation hook.
    virtual void initialize() {}
    virtual void showSplash() {}
    virtual void closeSplash() {}
    // Builds and installs the menu bar, then waits while the splash window is shown.
    virtual void finishStartup() {}
    virtual StartupState getStartupState() const { return kStartupDone; }
    // The UI main loop; returns when quit is requested.
    virtual void runMainLoop() {}
    virtual void releaseGlobals() {}

private:
    int32 applicationMode = 1;
    bool quitRequested = false;
};
