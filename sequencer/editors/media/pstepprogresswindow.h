// `PStepProgressWindow`: the two-level progress link of the pool's windows: it shows its own
// `UMultiStepProgressDialog`. The first begin opens the dialog with the title given at
// construction; the step under way (text, range, value) and the steps (text, count, position) go
// to the dialog while it is open; the last end closes it. The dialog's Cancel button sets this
// link's own cancel state. Main thread only.
#pragma once

#include "sequencer/model/media/ipoolwindows.h"

class UMultiStepProgressDialog;

class PStepProgressWindow : public PStepProgress {
public:
    FOBJECT_TYPE(PStepProgressWindow, PStepProgress)

    // flags are the dialog's; withCancel gives it the Abort button.
    PStepProgressWindow(const char16* title, int32 flags, bool withCancel);
    ~PStepProgressWindow() override;
    PStepProgressWindow(const PStepProgressWindow&) = delete;
    PStepProgressWindow& operator=(const PStepProgressWindow&) = delete;

    bool isCancelled() const override;
    void setValue(int32 position) override;
    void begin() override;
    void end() override;
    void setText(const ConstString& text) override;
    void setMin(int32 value) override;
    void setMax(int32 value) override;
    void setStepText(const ConstString& text) override;
    void setStepCount(int32 count) override;
    void setStepPosition(int32 position) override;

    // The open dialog, or null outside the outermost begin and end.
    UMultiStepProgressDialog* getDialog() const { return dialog; }

private:
    void closeDialog();

    String title;
    int32 flags;
    bool withCancel;
    std::atomic<bool> cancelled{false};
    UMultiStepProgressDialog* dialog = nullptr;
};
