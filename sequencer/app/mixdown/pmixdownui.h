// `PMixdownUI`: the mixdown's windows in the program. The options dialog is the skin template
// "RLAudioMixdown" over the option values, run modally with OK and Cancel
// (`UStandardDialog::runDialog`: without windows or a view of the template it answers as a
// cancel). The progress window is a `UProgressWindow` with Cancel; the notifier handed to the
// export moves its bar, lets the window system paint and take the user's clicks between blocks
// (the export runs on the main thread), and reports the window's Cancel to the export. Without a
// desktop, or off the main thread, no progress window opens. Main thread only.
#pragma once

#include "sequencer/app/mixdown/pmixdownexport.h"

class PMixdownUI : public IMixdownUI {
public:
    static constexpr const char8* kTemplateName = "RLAudioMixdown";
    static constexpr const char16* kDialogTitle = u"Audio Mixdown";

    bool runMixdownDialog(UValueContainer& options) override;
    // A new notifier over a new progress window, or null without a desktop.
    UProgressNotifier* openProgress(const char16* title) override;
    // Closes the window and releases the notifier openProgress made.
    void closeProgress(UProgressNotifier* progress) override;
};
