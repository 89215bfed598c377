// `UNewLayoutDialog`: the small modal dialog that names a new or recaptured window layout or
// workspace: one text field with the layout's name (captioned "Workspace Name" for a workspace,
// "Layout Name" otherwise) in a frame above OK and Cancel. OK takes the text as the layout's
// name and marks the dialog accepted; Cancel leaves the layout as it is. The caller runs it
// (`run`), reads `isAccepted` and releases it. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

class UTextEdit;
class UWindowLayout;

class UNewLayoutDialog : public UModalDialog {
public:
    FOBJECT_TYPE(UNewLayoutDialog, UModalDialog)

    // The dialog's frame and window style.
    static constexpr int32 kLeft = 150, kTop = 150, kRight = 500, kBottom = 240;
    static constexpr uint32 kDialogStyle = 0x80002000;
    // The text field's style and text width, the frame's style.
    static constexpr uint32 kFieldStyle = 0x200001;
    static constexpr int32 kFieldTextWidth = 150;
    static constexpr int32 kFrameStyle = 3;

    // Holds a reference on the layout.
    UNewLayoutDialog(UWindowLayout* layout, const char16* title);
    UNewLayoutDialog(const UNewLayoutDialog& other);
    ~UNewLayoutDialog() override;
    CmObject* clone() const override { return new UNewLayoutDialog(*this); }

    bool isAccepted() const { return accepted; }
    UTextEdit* getField() const { return field; }
    // OK (tag 1) accepts and names the layout; Cancel (-1) only ends; other results are ignored.
    void endDialog(int32 result) override;

    // Runs the dialog on the layout; true when it was confirmed.
    static bool runOn(UWindowLayout& layout, const char16* title);

private:
    void build(const char16* name);

    UWindowLayout* layout = nullptr;
    UTextEdit* field = nullptr; // a subview
    bool accepted = false;
};
