// `UProgressDialog`: the modal progress window of long operations: a title, a line of text that
// the operation updates (`setText`), a bar with a range and a value, and, unless made with
// kNoCancel, a Cancel button (and Escape) by which the user cancels, which sets the caller's
// cancel flag (`cancel`). The operation polls the flag; the dialog never stops it by itself and
// stays open until the operation closes it.
//
// The cancel flag belongs to the caller and must outlive the dialog. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

class UProgressDialog : public UModalDialog {
public:
    CMOBJECT_CLASS(UProgressDialog, UModalDialog)

    enum Flags : int32 { kNoCancel = 0x4 };

    UProgressDialog();
    // cancelFlag may be null: cancelling then sets nothing.
    UProgressDialog(const char16* title, bool* cancelFlag, int32 flags);
    UProgressDialog(const UProgressDialog& other) = default;

    CmObject* clone() const override { return new UProgressDialog(*this); }

    void setText(const char16* text);
    const String& getText() const { return text; }
    // The bar: its range and the value the operation reached.
    void setMinimum(int32 value);
    void setMaximum(int32 value);
    void setProgress(int32 value);
    int32 getMinimum() const { return minimum; }
    int32 getMaximum() const { return maximum; }
    int32 getProgress() const { return progress; }
    int32 getFlags() const { return flags; }
    bool hasCancelButton() const { return (flags & kNoCancel) == 0; }
    // The user's cancel: sets the caller's flag; false (nothing set) without a cancel button.
    bool cancel();

    // The Cancel button cancels instead of ending the dialog.
    void endDialog(int32 result) override;
    // Escape cancels.
    bool onKeyDown(const UKeyCode& key) override;
    bool drawFrame(const URect& update) override;
    // Where the text and the bar are drawn, in client coordinates.
    static FRect textRect();
    static FRect barRect();
    // The part of the bar that is filled for the value, in client coordinates.
    FRect filledRect() const;
    // The part of bar filled for value in the range minimum .. maximum (clamped to it).
    static FRect filledPart(const FRect& bar, int32 minimum, int32 maximum, int32 value);

protected:
    // A dialog of its own frame (client size), the Cancel button at its bottom right.
    UProgressDialog(const char16* title, bool* cancelFlag, int32 flags, const FRect& frame);

private:
    void addCancelButton(const FRect& frame);

    bool* cancelFlag = nullptr;
    int32 flags = 0;
    String text;
    int32 minimum = 0;
    int32 maximum = 0;
    int32 progress = 0;
};
