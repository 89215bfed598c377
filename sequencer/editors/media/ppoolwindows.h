// `PPoolWindows`: the editors' side of the pool's windows (model/media/ipoolwindows.h), installed
// while static data is initialised: progress links that show a progress dialog (plain, or the
// two-level one), the panel "Resolve Missing Files" and the dialogs of a conversion with options.
//
// The panel and the dialogs are shown only where dialogs may show windows
// (`UModalDialog::showsWindows`); elsewhere (headless) they answer as if cancelled at once.
// Main thread only.
#pragma once

#include "sequencer/model/media/ipoolwindows.h"

class PPoolWindows : public IPoolWindows {
public:
    UProgressNotifier* createProgress(const char16* title, const char16* text, bool withCancel) override;
    PStepProgress* createStepProgress(const char16* title, bool withCancel) override;
    bool runMissingFilesPanel(IMissingFilesPool& pool, const FNPath* const* paths, int32 count) override;
    bool runConvertOptions(PConvertOptions& options) override;
    bool runTimeDialog(const TTime* start, const char16* title, TTime& chosen) override;
};
