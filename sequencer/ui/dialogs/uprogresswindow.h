// `UProgressWindow`: the progress window an operation opens for itself: a `UProgressDialog` with
// its own cancel flag (and so an Abort button) when made with withCancel, shown without a modal
// loop of its own while the operation runs on the main thread (`start`), and closed by the
// operation (`close`). The operation sets the range, the value and the text as it goes and polls
// `isCancelled`.
//
// `start` hands the window's creation reference to the window system; `close` (of the window)
// ends it whether or not the window could be shown, so the pattern is new, start, ..., close. A
// caller that reads the window after its close holds a reference of its own. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/uprogressdialog.h"

class UProgressWindow : public UProgressDialog {
public:
    FOBJECT_TYPE(UProgressWindow, UProgressDialog)

    // flags: `UProgressDialog` flags.
    UProgressWindow(const char16* title, const char16* text, int32 flags, bool withCancel);

    CmObject* clone() const override { return nullptr; }

    // Shows the window in front, the other windows of the program taking no input meanwhile;
    // true when it is shown.
    bool start();
    void setRange(int32 minimum, int32 maximum);
    void setValue(int32 value) { setProgress(value); }
    int32 getValue() const { return getProgress(); }
    bool isCancelled() const { return cancelled.load(); }

private:
    std::atomic<bool> cancelled{false};
};
