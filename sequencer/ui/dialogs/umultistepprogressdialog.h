// `UMultiStepProgressDialog`: the progress window of work done in steps (files converted one by
// one): the plain progress dialog's text and bar follow the step under way, and a second text and
// bar below them count the steps (`setStepText`, `setStepCount`, `setStepPosition`). Cancelling
// works as in the plain dialog.
//
// The cancel flag belongs to the caller and must outlive the dialog. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/uprogressdialog.h"

class UMultiStepProgressDialog : public UProgressDialog {
public:
    CMOBJECT_CLASS(UMultiStepProgressDialog, UProgressDialog)

    UMultiStepProgressDialog();
    // cancelFlag may be null: cancelling then sets nothing.
    UMultiStepProgressDialog(const char16* title, bool* cancelFlag, int32 flags);
    UMultiStepProgressDialog(const UMultiStepProgressDialog& other) = default;

    CmObject* clone() const override { return new UMultiStepProgressDialog(*this); }

    void setStepText(const char16* text);
    const String& getStepText() const { return stepText; }
    void setStepCount(int32 count);
    void setStepPosition(int32 position);
    int32 getStepCount() const { return stepCount; }
    int32 getStepPosition() const { return stepPosition; }

    bool drawFrame(const URect& update) override;
    // Where the step text and the step bar are drawn, in client coordinates (below the bar of the
    // step under way).
    static FRect stepTextRect();
    static FRect stepBarRect();
    // The part of the step bar that is filled, in client coordinates.
    FRect filledStepRect() const;

private:
    String stepText;
    int32 stepCount = 0;
    int32 stepPosition = 0;
};
