// `UColorSelectorDialog`: the program's own colour chooser, the modal "Color Selector" dialog a
// `UColorSelector` runs for itself. It edits the selector it was made for.
//
// This is its least form: the dialog window and its selector. Its controls (the palette, the
// value and channel sliders, the preview cell, the colour text and the buttons) come with the
// rest of the colour controls. Owned like every window; the dialog holds a reference on its
// selector. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

class UColorSelector;

class UColorSelectorDialog : public UModalDialog {
public:
    CMOBJECT_CLASS(UColorSelectorDialog, UModalDialog)

    // The window style of the dialog: a panel.
    static constexpr uint32 kDialogStyle = UWindow::kPanelStyle;

    UColorSelectorDialog();
    // Titled "Color Selector" (translated); selector may be null.
    UColorSelectorDialog(const URect& frame, UColorSelector* selector);
    UColorSelectorDialog(const UColorSelectorDialog& other);
    UColorSelectorDialog& operator=(const UColorSelectorDialog&) = delete;
    ~UColorSelectorDialog() override;

    CmObject* clone() const override { return new UColorSelectorDialog(*this); }

    // No reference added.
    UColorSelector* getSelector() const { return selector; }

private:
    UColorSelector* selector = nullptr;
};
