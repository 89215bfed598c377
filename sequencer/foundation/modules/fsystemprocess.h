// A child process: `FSystemProcess` starts a program file with a list of arguments, can bring
// the running program's window to the front, stops it when the object goes away and, when it has
// a listener, tells the listener once that the program has ended.
//
// The program is started directly (posix_spawn): its full native path is argv[0] and each
// argument is one argv entry as it is, with no shell and no PATH search. The child gets the
// caller's environment and folder, descriptors 0 to 2 and nothing else; its signal mask is empty
// and its signals have their default actions.
//
// The end of a watched program (one started with a listener) is noticed by one shared background
// thread, the monitor ("FSystemProcess Monitor Thread"), which passes over the watched programs
// every 200 ms and exists only while there is something to watch. The monitor reaps each ended
// child and records its status. A child that is left running (`kLeaveRunning`) or whose last
// object went away stays watched, without a listener, until it ends, so no child is ever left a
// zombie. Stopping sends SIGTERM and, when the child has not ended after 1 s, SIGKILL.
//
// The end is reported exactly once per started program: whoever finds it first (the monitor, or
// `poll` on the caller's thread) claims it under the lock. The monitor calls `processEnded` on its
// own thread, so listeners must be prepared for that; a listener may destroy the object there.
// Once the destructor has begun, the monitor never touches the object again, and the destructor
// reports nothing.
//
// The monitor waits on each child through its pidfd (waitid with P_PIDFD), so a reused process id
// is never mistaken for the child.
//
// Clones refer to the same running program through one reference-counted record; the child's
// descriptor is closed when the last object that refers to it goes away. `launch`, `start`,
// `stop`, `poll` and the destructor belong to the object's own thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmContainer;
class FNPath;
class FSystemProcess;
class MonitorThread;
struct SystemProcessRecord;

class ISystemProcessListener {
public:
    // The program of process has ended (on the monitor thread or in `poll`).
    virtual void processEnded(FSystemProcess* process) = 0;

protected:
    ~ISystemProcessListener() = default;
};

class FSystemProcess : public CmObject {
public:
    CMOBJECT_CLASS(FSystemProcess, CmObject)

    enum Flags : int32 {
        // Leave the program running when the object stops or is destroyed.
        kLeaveRunning = 1 << 0,
    };

    FSystemProcess();
    // Copies the path; the listener is not owned (no reference is added) and may be null.
    FSystemProcess(const FNPath& executable, ISystemProcessListener* listener, int32 flags);
    ~FSystemProcess() override;

    FSystemProcess(const FSystemProcess&) = delete;
    FSystemProcess& operator=(const FSystemProcess&) = delete;

    // Listener, started flag, flags and path, referring to the same running program.
    CmObject* clone() const override;

    // Starts the program with the arguments (CmString entries; the container may be null or
    // empty). False when the path is not an absolute native path, an entry is not a string, or
    // the system could not start the program. A program this object started before is left to
    // run; it stays watched until it ends.
    bool launch(const CmContainer* arguments);
    // False, starting nothing, when the program runs and `showWindows` found its window;
    // otherwise `launch`.
    bool start(const CmContainer* arguments);
    // Brings the running program's first top-level window to the front through the window
    // finder (iprocesswindows.h); false when none was found or the program is not running.
    bool showWindows();
    // False when no program is known (never started, or stopped). Otherwise true; when the
    // program has ended, has a listener and its end has not been reported yet, reports it.
    bool poll();
    // When started and known: unless `kLeaveRunning`, ends the program (SIGTERM, then SIGKILL
    // after 1 s) and forgets it; the program is no longer watched for the listener. Stopping a
    // program that was never started does nothing.
    void stop();

    // The exit code of the ended program, 128 + the signal that ended it, or -1 while it runs or
    // when no program is known.
    int32 getExitCode();
    // The child's process id; 0 when no program is known.
    int32 getProcessId() const;
    bool isStarted() const;
    const FNPath& getExecutable() const { return *executable; }
    ISystemProcessListener* getListener() const { return listener; }
    int32 getFlags() const { return flags; }

    // For tests and diagnostics: whether a monitor thread runs now, and how many were created.
    static bool isMonitorRunning();
    static int32 getMonitorStartCount();

private:
    friend class MonitorThread;
    // One pass of the monitor; false when nothing is left to watch (the monitor then ends).
    static bool monitorPass();

    ISystemProcessListener* listener = nullptr;
    SystemProcessRecord* record = nullptr;
    FNPath* executable = nullptr;
    bool started = false;
    int32 flags = 0;
};
