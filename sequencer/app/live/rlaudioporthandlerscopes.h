// The brackets the port handler's operations run in, shared by its two source files: the busy
// cursor, and the engine suspended with the mixer's rebuilding flag set. Both put back on every
// way out what they found.
#pragma once

#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"

// The busy cursor for a scope, unless it is shown already; the previous state comes back at the end.
class RLBusyCursorScope {
public:
    RLBusyCursorScope() : wasShown(RLAudioPortHandler::getUI().setBusyCursor(true)) {}
    ~RLBusyCursorScope() {
        if (!wasShown) RLAudioPortHandler::getUI().setBusyCursor(false);
    }
    RLBusyCursorScope(const RLBusyCursorScope&) = delete;
    RLBusyCursorScope& operator=(const RLBusyCursorScope&) = delete;

private:
    bool wasShown;
};

// Realtime processing suspended and the mixer's rebuilding flag set for a scope (no mixer: only
// the suspension); at the end the flag gets its previous state back and one resume is scheduled.
// With applyResumes the pending resumes are carried out then, unless processing was suspended
// already on entry.
class RLRebuildScope {
public:
    RLRebuildScope(PLUXMixerDevice* mixer, bool applyResumes)
        : mixer(mixer), root(PluxProcessRoot::instance()), wasBusy(mixer && mixer->isBusy()),
          wasSuspended(root && root->isSuspended()), applyResumes(applyResumes) {
        if (root) root->suspend();
        if (mixer) mixer->setBusy(true);
    }
    ~RLRebuildScope() {
        if (mixer) mixer->setBusy(wasBusy);
        if (!root) return;
        root->scheduleResume();
        if (applyResumes && !wasSuspended) root->applyPendingResumes();
    }
    RLRebuildScope(const RLRebuildScope&) = delete;
    RLRebuildScope& operator=(const RLRebuildScope&) = delete;

private:
    PLUXMixerDevice* mixer;
    PluxProcessRoot* root;
    const bool wasBusy;
    const bool wasSuspended;
    const bool applyResumes;
};
