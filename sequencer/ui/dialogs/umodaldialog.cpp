#include "sequencer/ui/dialogs/umodaldialog.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UModalDialog, UWindow, 0)

UModalDialog::UModalDialog() = default;

UModalDialog::UModalDialog(const URect& frame, uint32 style, const char16* title)
    : UWindow(frame, style, title) {}
