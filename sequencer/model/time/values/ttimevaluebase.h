// `TTimeValueBase`, the common base of the observable time values: a `UValue` that shows a time as
// text in one of the display formats of `TTimeFields`, reads typed text back, and carries the
// time-value flags that choose how it is shown (project offsets, the transport's display format,
// signed lengths, compact text, the finest field).
//
// A value that follows the transport's display format observes the transport device's
// "timeFormat" value from the moment the flag is set until it is cleared, that value goes away or
// the value is destroyed: message 1 from it is passed on as a change (the display must be redrawn),
// message 2 clears the flag. Main thread only, as every value.
#pragma once

#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/values/uvalue.h"

class TTimeFields;

class TTimeValueBase : public UValue {
public:
    CMOBJECT_CLASS(TTimeValueBase, UValue)

    // The time-value flags.
    enum TimeFlags : int32 {
        // The project time offset and the bar offset are not applied.
        kNoOffset = 0x01,
        // Shown and typed in the transport's primary display format instead of the own domain.
        kFollowTransportFormat = 0x02,
        // Fields records are signed: no 24-hour wrap, 0-based musical fields, no offsets.
        kSigned = 0x04,
        // Leading zero fields left out, musical fields not zero-padded.
        kCompact = 0x08,
        // Negative values allowed (set by the constructors that allow them).
        kNegativeAllowed = 0x10,
        // The finest field is hidden.
        kHideFinest = 0x20,
    };
    // The `UValue` flag word every time value starts with: enabled, value kind 2.
    static constexpr uint32 kInitialValueFlags = 0x202;

    // Flag word 0x202, time-value flags 0.
    TTimeValueBase();
    // Copies the flags; a copy that follows the transport format observes the same format value.
    TTimeValueBase(const TTimeValueBase& other);
    // Stops observing the format value.
    ~TTimeValueBase() override;

    // The domain the text is shown and read in.
    virtual TTimeDomain getDisplayDomain() const = 0;
    // The fields record of the shown time.
    virtual void getFields(TTimeFields& fields) = 0;
    // Takes the time of a fields record; with edited, the change is reported as an edit.
    virtual void setFields(const TTimeFields& fields, bool edited) = 0;
    virtual bool isCompact() const { return hasTimeFlag(kCompact); }
    // Sets or clears kCompact and signals a change.
    virtual void setCompact(bool on);

    int32 getTimeFlags() const { return timeFlags; }
    bool hasTimeFlag(int32 flag) const { return (timeFlags & flag) != 0; }
    // Each sets or clears its flag and signals a change.
    void setNoOffset(bool on);
    bool isNoOffset() const { return hasTimeFlag(kNoOffset); }
    void setSigned(bool on);
    bool isSigned() const { return hasTimeFlag(kSigned); }
    void setHideFinest(bool on);
    bool isHideFinest() const { return hasTimeFlag(kHideFinest); }
    // Sets or clears kFollowTransportFormat, starting or stopping the observation of the
    // transport device's "timeFormat" value, then signals a change.
    virtual void setFollowTransportFormat(bool on);
    // The same with the format value given: for the device, whose values follow its own
    // "timeFormat" before the device is registered. Null observes nothing.
    void setFollowTransportFormat(bool on, UValue* formatValue);
    bool isFollowTransportFormat() const { return hasTimeFlag(kFollowTransportFormat); }
    // The observed format value, or null; no reference added.
    UValue* getObservedFormat() const { return observedFormat; }

    // The transport's primary display format, seconds without a transport.
    static TTimeDomain getTransportFormat();

    // The text of the fields record (compact as `isCompact` says), the converter first.
    void toString(String& out) override;
    // Reads the text in the display domain and takes it with edited = true; text that is no time
    // leaves the fields at 0 and the result is clamped.
    void plugSetText(const char16* text) override;
    void notify(CmObject* sender, int32 message) override;

protected:
    // The record flags the value's flags stand for: signed, compact (as isCompact says) and hide
    // finest; recordFlagsOf reads them from a flag word.
    virtual int16 recordFlags() const;
    static int16 recordFlagsOf(int32 timeFlags);
    // The flags a value in another format takes over to show this value's time.
    static constexpr int32 kShownFlags = kNoOffset | kSigned | kCompact | kHideFinest;
    // Stores the flag; with signal, a change is signalled when the flags changed.
    void setTimeFlag(int32 flag, bool on, bool signal);

    int32 timeFlags;

private:
    void observeFormat(UValue* formatValue);

    // The observed "timeFormat" value; no reference is held, it tells its going away (message 2).
    UValue* observedFormat;
};
