// `IRestoreMonitor`: what project loading shows while the audio files of a project are
// restored. Each audio file that restores advances it by one step and shows its file name; a
// restore fails when the monitor reports that the user cancelled. Project loading installs its
// monitor with `setRestoreMonitor` for the time of the load and clears it afterwards; no monitor
// is set otherwise, and then files restore without one.
//
// The monitor belongs to project loading, which keeps it alive while it is installed. Main
// thread (project loading and the restores it runs); the installed pointer itself may be read
// from any thread.
#pragma once

class ConstString;

class IRestoreMonitor {
public:
    virtual ~IRestoreMonitor() = default;
    // One more file restored.
    virtual void advance() = 0;
    // True once the user cancelled the load.
    virtual bool isCancelled() const = 0;
    // The text shown for the file being restored.
    virtual void setText(const ConstString& text) = 0;
};

// Installs the process-wide monitor; null clears it.
void setRestoreMonitor(IRestoreMonitor* monitor);
// The installed monitor, or null.
IRestoreMonitor* getRestoreMonitor();
