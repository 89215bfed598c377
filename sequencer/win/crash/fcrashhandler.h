// The process-wide crash handler: on a fault it hands the fault to a registered dumper (the
// crash-dump module) or appends a text report to the crash log, then lets the fault take its
// course. It also guards the dispatch of window messages against C++ exceptions.
//
// The main function makes one `FCrashHandler` before anything else and destroys it last;
// only creation and destruction matter. Installation catches SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGTRAP and SIGABRT on an alternate stack and sets the terminate handler, so that an
// exception nobody catches is logged too. The fault path runs inside a signal handler on the
// faulting thread and uses async-signal-safe calls only; everything it reads (paths, names,
// the build time) is prepared at installation and by the identity setters, which run on the
// main thread during start-up. Threads other than the main thread call `prepareThread` so
// that a stack overflow on them can still be reported.
#pragma once

#include "sequencer/base/objects/fobject.h"

// What a dumper receives about a fault: the code in the Windows numbering the logs use, the
// instruction address and, for signals, the signal number with its siginfo_t and ucontext_t
// (null for C++ exceptions).
struct FaultInfo {
    uint32 code = 0;
    uint64 address = 0;
    int32 signal = 0;
    const void* signalInfo = nullptr;
    const void* context = nullptr;
};

// Implemented by the crash-dump module.
class IFaultScribe : public FUnknown {
public:
    // {15F328E4-80C7-41D9-A025-A76CB2111822}
    static constexpr TUID iid = makeTUID(0x15F328E4, 0x80C741D9, 0xA025A76C, 0xB2111822);

    // Called inside the fault handler: it must keep to async-signal-safe calls. Result ignored.
    virtual tresult writeDump(const FaultInfo* fault) = 0;

protected:
    ~IFaultScribe() = default;
};

// The dumper registration point, offered as a host service (created by its class id).
class ICrashHandler : public FUnknown {
public:
    // {05C15D6C-3EA3-41C1-B41A-86E441AC35FE}
    static constexpr TUID iid = makeTUID(0x05C15D6C, 0x3EA341C1, 0xB41A86E4, 0x41AC35FE);

    // Stores the dumper when none is stored (true), else refuses (false). Null removes the
    // stored dumper and is always accepted: the module calls it before its dumper goes away.
    virtual bool setDumper(IFaultScribe* dumper) = 0;

protected:
    ~ICrashHandler() = default;
};

class FCrashHandler {
public:
    // Installs the handlers when no guard is installed yet; creates the crash log folder.
    FCrashHandler();
    // Uninstalls when this is the installed guard.
    ~FCrashHandler();
    FCrashHandler(const FCrashHandler&) = delete;
    FCrashHandler& operator=(const FCrashHandler&) = delete;

    // Restores the previous handlers and deletes the installed guard (made with new); a second
    // call does nothing.
    static void uninstall();
    static bool isInstalled();

    // Gives the calling thread an alternate signal stack (once per thread; freed at its end).
    static void prepareThread();

    // The identity in the report header and the alert: set by the UI controller and by the
    // application's version setter. Copied; longer texts are cut.
    static void setProgramName(const char8* name);
    static void setVersion(const char8* version, const char8* build);

    // True once a fault was handled without a dumper (the project layer stops auto-saving).
    static bool crashOccurred();

    // "<documents>/Tolvane/CrashDumps" with the documents folder from $XDG_DOCUMENTS_DIR or
    // ~/Documents; false when neither is known.
    static bool crashDumpFolder(char8* out, int32 capacity);
    // The log file a fault appends to now: in the crash dump folder when it exists, else beside
    // the program; the name is the program file's name with ".LOG" appended.
    static const char8* getCrashLogPath();

    // Runs function(context) and catches any C++ exception it lets out: the exception is
    // logged (or dumped), the user is told unless they asked not to be, and false is
    // returned so that the caller abandons only this one message.
    static bool guardedDispatch(void (*function)(void*), void* context);

    // Shows the crash alert; answers true for OK, false for Cancel (no more alerts). The UI
    // installs its alert box; without one the text goes to standard error.
    using AlertHook = bool (*)(const char16* text);
    static void setAlertHook(AlertHook hook);

    // The interface of the static service object (never deleted; add-reference and release
    // answer 1).
    static ICrashHandler* getService();
};
