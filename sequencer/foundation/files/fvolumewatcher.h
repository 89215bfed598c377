// `FVolumeWatcher`: tells the volume listeners of the native file system that a medium was
// inserted or removed, as "VolMount" and "VolUnmount" messages.
//
// Linux reports media through the mount table: the watcher keeps the mount points of removable
// and compact-disc volumes (the volumes whose medium can come and go) and wakes when
// /proc/self/mountinfo changes. A mount point that appears gives "VolMount", one that goes
// gives "VolUnmount"; other mounts (fixed disks, network shares, the kernel's own file systems)
// send nothing. Its thread only reads the table and posts; the messages reach the watcher on the
// main thread through the messenger, and it hands them to `FNFileSystem::sendVolumeMessage`,
// so the listener list stays on the main thread. The native file system owns the one watcher
// and runs it exactly while at least one listener is registered; `start` and `stop` belong to
// the main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <memory>
#include <vector>

class FVolumeWatcher : public CmObject {
public:
    FOBJECT_TYPE(FVolumeWatcher, CmObject)

    // Fills the program-form root texts of the volumes whose media are present.
    using VolumeSource = void (*)(std::vector<String>& roots);

    FVolumeWatcher();
    ~FVolumeWatcher() override;
    FVolumeWatcher(const FVolumeWatcher&) = delete;
    FVolumeWatcher& operator=(const FVolumeWatcher&) = delete;
    CmObject* clone() const override { return nullptr; }

    // Takes the present volumes as known and starts watching; true when it runs.
    bool start();
    // Ends the thread (joined) and drops messages still on their way to the watcher.
    void stop();
    bool isRunning() const;

    // Compares the present volumes with the known ones and posts a message for each change.
    // The thread calls it when the mount table changed; any thread may call it.
    void checkNow();

    // The main-thread end: hands "VolMount" and "VolUnmount" to the native file system.
    int32 handleMessage(FMessage* message) override;

    // Null restores the mount table of removable and compact-disc volumes.
    static void setVolumeSource(VolumeSource source);

private:
    struct State;
    std::unique_ptr<State> state;
};
