// `PGetTimeDialog`: asks for one time position. A frame holds the time entry labelled "Position"
// over a time value that starts at the given time (or at 0 seconds); OK (button or Return) clears
// `isCancelled` and closes, Cancel closes with it still set. The caller runs it modally and reads
// the time after; it is registered with no creator. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

class TTime;
class TTimeValue;

class PGetTimeDialog : public UModalDialog {
public:
    CMOBJECT_CLASS(PGetTimeDialog, UModalDialog)

    static constexpr uint32 kWindowFlags = 0x800F0;
    static constexpr int32 kWidth = 250;
    static constexpr int32 kLabelWidth = 110;
    static constexpr const char16* kLabel = u"Position";

    // time may be null: 0 in seconds.
    PGetTimeDialog(const TTime* time, const char16* title);
    // The same time in a value of its own.
    PGetTimeDialog(const PGetTimeDialog& other);
    PGetTimeDialog& operator=(const PGetTimeDialog&) = delete;
    ~PGetTimeDialog() override;

    CmObject* clone() const override { return new PGetTimeDialog(*this); }

    bool isCancelled() const { return cancelled; }
    TTimeValue* getTimeValue() const { return timeValue; }

    // Only the standard buttons' values count.
    void notify(CmObject* sender, int32 message) override;
    void endDialog(int32 result) override;

private:
    void buildViews();

    TTimeValue* timeValue = nullptr;
    bool cancelled = true;
};
