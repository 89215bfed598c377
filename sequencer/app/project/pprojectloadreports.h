// `PProjectLoadReports`: what a project read sets up for its own time and takes down afterwards.
// While it lives, the edition's limitation reports are collected (each name once; the readers of
// the project, for example a speaker arrangement that holds surround channels the edition does not
// support, report there), and a restore monitor is installed for the audio files of the project:
// each file restored counts one step and shows its name in the read's progress window, and a
// cancel in that window stops the restores between two files. At the end the monitor found before
// is put back and collecting stops. The read hands the texts of `takeLimitationTexts` to the
// application's warnings, which it shows once the project is open.
//
// Main thread (project loading and the restores it runs). One read at a time.
#pragma once

#include "sequencer/audio/files/irestoremonitor.h"
#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class UProgressNotifier;

class PProjectLoadReports : private IRestoreMonitor {
public:
    // progress: the read's progress window, or null (a small file shows only the busy cursor); not
    // owned, it outlives this object.
    explicit PProjectLoadReports(UProgressNotifier* progress);
    ~PProjectLoadReports() override;
    PProjectLoadReports(const PProjectLoadReports&) = delete;
    PProjectLoadReports& operator=(const PProjectLoadReports&) = delete;

    // The audio files restored so far.
    int32 countRestoredFiles() const { return restoredFiles; }
    // The limitation texts queued so far, in the order reported; the queue is empty afterwards.
    std::vector<String> takeLimitationTexts();

private:
    void advance() override;
    bool isCancelled() const override;
    void setText(const ConstString& text) override;

    UProgressNotifier* progress;
    IRestoreMonitor* previousMonitor;
    bool wasCollecting;
    int32 restoredFiles = 0;
};
