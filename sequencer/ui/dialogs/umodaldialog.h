// `UModalDialog`: the window of every modal dialog (type 2): opened with `runModal`, which runs
// until the dialog is closed or its modal state ends. Dialog buttons come with the controls.
//
// Owned like every window (an open window holds itself; `runModal` adds a reference for the
// caller). Main thread only.
#pragma once

#include "sequencer/ui/window/uwindow.h"

class UModalDialog : public UWindow {
public:
    CMOBJECT_CLASS(UModalDialog, UWindow)

    UModalDialog();
    UModalDialog(const URect& frame, uint32 style, const char16* title);
    UModalDialog(const UModalDialog& other) = default;

    int32 getWindowType() const override { return 2; }
    CmObject* clone() const override { return new UModalDialog(*this); }
};
