/*
 * Supplies the pool's windows through the IPoolWindows interface, so that model code can open them
 * without knowing the editors. A static installer registers the one PPoolWindows object. The
 * progress methods return a new object to the caller, while the run methods create a dialog, run
 * it modally, read its result and only then release it.
 */
#include "sequencer/editors/media/ppoolwindows.h"

#include "sequencer/editors/media/pgettimedialog.h"
#include "sequencer/editors/media/pmissingfilespanel.h"
#include "sequencer/editors/media/ppoolconvertoptionsdialog.h"
#include "sequencer/editors/media/pstepprogresswindow.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/dialogs/uprogressdialog.h"
#include "sequencer/ui/dialogs/uprogressdialognotifier.h"
#include "sequencer/win/urect.h"

namespace {

// Installed while static data is initialised, taken away when it goes.
class PoolWindowsInstaller {
public:
    PoolWindowsInstaller() { IPoolWindows::install(&windows); }
    ~PoolWindowsInstaller() {
        // Clears the entry only if it is still this object; windows installed by somebody else
        // later stay in place.
        if (IPoolWindows::instance() == &windows) IPoolWindows::install(nullptr);
    }

private:
    PPoolWindows windows;
};

PoolWindowsInstaller poolWindowsInstaller;

} // namespace

UProgressNotifier* PPoolWindows::createProgress(const char16* title, const char16* text, bool withCancel) {
    auto* progress = new UProgressDialogNotifier(title, text, 0);
    if (withCancel) progress->useOwnCancelFlag();
    return progress;
}

PStepProgress* PPoolWindows::createStepProgress(const char16* title, bool withCancel) {
    return new PStepProgressWindow(title, 0, withCancel);
}

bool PPoolWindows::runMissingFilesPanel(IMissingFilesPool& pool, const FNPath* const* paths, int32 count) {
    // Nothing missing counts as resolved, and this is answered before the headless test, so it
    // holds without windows too.
    if (count <= 0) return true;
    if (!UModalDialog::showsWindows()) return false;
    auto* panel = new PMissingFilesPanel(PMissingFilesPanel::initialFrame(), &pool);
    for (int32 i = 0; i < count; ++i) panel->addMissingFile(const_cast<FNPath*>(paths[i]));
    panel->run();
    // Resolved means the list is empty, however the panel was ended. It has to be read before the
    // release.
    const bool resolved = panel->countMissing() == 0;
    panel->release();
    return resolved;
}

bool PPoolWindows::runConvertOptions(PConvertOptions& options) {
    if (!UModalDialog::showsWindows()) return false;
    auto* dialog = new PPoolConvertOptionsDialog;
    dialog->run();
    const bool confirmed = !dialog->isCancelled();
    // On Cancel the caller's options stay untouched.
    if (confirmed) dialog->fillOptions(options);
    dialog->release();
    return confirmed;
}

bool PPoolWindows::runTimeDialog(const TTime* start, const char16* title, TTime& chosen) {
    if (!UModalDialog::showsWindows()) return false;
    auto* dialog = new PGetTimeDialog(start, title);
    dialog->run();
    const bool confirmed = !dialog->isCancelled();
    // Copied out while the dialog, which provides the time value, is still held.
    if (confirmed) chosen = dialog->getTimeValue()->getTime();
    dialog->release();
    return confirmed;
}
