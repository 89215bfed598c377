// `UMultiStepProgressDialog`: the progress dialog of work done in steps (files converted one by
// one): the plain dialog's line and bar follow the step under way, and a step line ("step") and a
// step bar ("stepprogress") below them count the steps. The time remaining counts the steps done
// plus the share of the step under way. The layout is the skin's template
// "UMultiStepProgressDialog" when the skin has one, else the built-in layout.
//
// The cancel flag belongs to the caller and must outlive the dialog. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/uprogressdialog.h"

class UMultiStepProgressDialog : public UProgressDialog {
public:
    CMOBJECT_CLASS(UMultiStepProgressDialog, UProgressDialog)

    UMultiStepProgressDialog();
    UMultiStepProgressDialog(const char16* title, std::atomic<bool>* cancelFlag, int32 flags);
    UMultiStepProgressDialog(const UMultiStepProgressDialog& other);

    CmObject* clone() const override { return new UMultiStepProgressDialog(*this); }

    // The "step" line, then the UI breathes.
    void setStepText(const char16* text);
    void setStepMin(int32 value);
    void setStepMax(int32 value);
    // The "stepprogress" value, then the time remaining.
    void setStep(int32 value);
    int32 getStep() const;
    int32 getStepMaximum() const;
    String getStepText() const;

    // Stores the bar and gives it the dialog's flags as its style.
    void setStepBar(UControl* bar) override;
    UControl* getStepBar() const { return stepBar; }
    // fraction = (steps done + the main bar's share) / steps.
    void updateTimeRemaining() override;

private:
    UControl* stepBar = nullptr;
};
