// `PArrangeSetTimecodeDialog` ("Set Timecode at Cursor"): the user types the timecode the current
// cursor position should show, and the project start moves so that it does (new start = typed
// time - cursor time). The dialog holds a time value in the project's frame type, set to the
// project start plus the cursor time when it opens, and shows it in a time control labelled
// "Start Position" (made through the skin's "TimeControl" class, which the editors register);
// OK (tag 1) stores the new start, lets the document apply its setup, marks it modified and
// closes; Cancel (tag -1) only closes.
//
// The caller shows it with runModal and releases it afterwards. Main thread only.
#pragma once

#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/ui/dialogs/umodaldialog.h"

class PArrangement;
class TTimeValue;

class PArrangeSetTimecodeDialog : public UModalDialog {
public:
    CMOBJECT_CLASS(PArrangeSetTimecodeDialog, UModalDialog)

    static constexpr uint32 kWindowFlags = 0x820F0;
    static constexpr int32 kOkTag = 1;
    static constexpr int32 kCancelTag = -1;
    static constexpr const char8* kButtonRowName = "set timecode at cursor";
    static constexpr const char16* kTitle = u"Set Timecode at Cursor";
    // The time entry's label and text width.
    static constexpr const char16* kStartPositionTitle = u"Start Position";
    static constexpr int32 kStartPositionWidth = 90;

    // The document must outlive the dialog; its setup gives the frame type and the start.
    explicit PArrangeSetTimecodeDialog(PArrangement* document);
    // The same document, cursor time and time value (a reference of its own).
    PArrangeSetTimecodeDialog(const PArrangeSetTimecodeDialog& other);
    PArrangeSetTimecodeDialog& operator=(const PArrangeSetTimecodeDialog&) = delete;
    ~PArrangeSetTimecodeDialog() override;

    CmObject* clone() const override { return new PArrangeSetTimecodeDialog(*this); }

    // Only values count: tag 1 sets the start and closes, tag -1 closes, others are ignored.
    void notify(CmObject* sender, int32 message) override;
    // Ending with OK (button or Return) sets the start first.
    void endDialog(int32 result) override;

    // The start that makes the cursor show the typed time.
    void applyTimecode();
    TTimeValue* getTimeValue() const { return timeValue; }
    const TTime& getCursorTime() const { return cursor; }

private:
    void buildViews();

    PArrangement* document;
    TTimeValue* timeValue = nullptr;
    TTime cursor;
};
