// `UColorSelector`: holds a colour and lets the user choose another with the program's own colour
// selector dialog (in either mode: the platform has no colour dialog of its own). Whoever waits for
// the choice is its dependent: every new colour is announced with change message 1.
//
// Reference counted; `run` is modal and runs on the UI thread.
#pragma once

#include "sequencer/ui/graphics/colors/ucolor.h"

class UColorSelector : public CmObject {
public:
    CMOBJECT_CLASS(UColorSelector, CmObject)

    enum Mode : int32 { kOwnDialog = 0, kSystemDialog = 1 };

    // Black (palette entry 0).
    explicit UColorSelector(int32 mode = kOwnDialog);
    // That colour, announced.
    UColorSelector(const UColor& colour, int32 mode);
    UColorSelector(const UColorSelector& other);

    CmObject* clone() const override { return new UColorSelector(*this); }

    // Stores the colour and announces it (message 1).
    void setColor(const UColor& colour);
    const UColor& getColor() const { return colour; }
    int32 getMode() const { return mode; }

    // Runs the own dialog (runDialog) in every mode: the platform has no colour dialog of its
    // own. True.
    bool run();
    // Runs the colour selector dialog (400 x 310) modally for this selector, then releases it;
    // true.
    bool runDialog();

private:
    UColor colour;
    int32 mode = kOwnDialog;
};
