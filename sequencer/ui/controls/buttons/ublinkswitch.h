// `UBlinkSwitch`: an on/off film-strip switch that blinks while its own value is on and a second
// value (the blink value) is at its minimum, alternating between its normal frame (first half of
// each period) and its pressed frame (second half). The period is 60000 / rate milliseconds, the
// rate given per minute or read from a rate value. A rate that gives no whole period (0 or less,
// or above 60000 a minute) does not blink: the switch shows its normal frame.
//
// The switch depends on the blink and rate values without holding references; a blink value that
// goes away is forgotten and blinking stops. Blinking runs on the UI controller's idle step, so its
// timing has the idle loop's granularity. Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/uswitch.h"

class UBlinkSwitch : public USwitch {
public:
    CMOBJECT_CLASS(UBlinkSwitch, USwitch)

    // The view flag kept while the switch is registered for the idle step.
    static constexpr uint32 kBlinking = 0x10000;
    // The rate the view factory gives a blinking switch whose element names none.
    static constexpr int32 kDefaultRate = 120;

    UBlinkSwitch();
    // An "onoff" + "immediate" switch; blinkValue and rateValue may be null.
    UBlinkSwitch(const URect& size, UBitmap* bitmap, UValue* value, UValue* blinkValue, UValue* rateValue,
                 int32 ratePerMinute);
    // The same values and period; the copy depends on the values as well.
    UBlinkSwitch(const UBlinkSwitch& other);
    ~UBlinkSwitch() override;

    CmObject* clone() const override { return new UBlinkSwitch(*this); }

    void notify(CmObject* sender, int32 message) override;
    // "Idle": the highlight follows the period.
    int32 handleMessage(FMessage* message) override;

    // The period in milliseconds; below 1 the switch does not blink.
    int32 getInterval() const { return interval; }
    bool isBlinking() const { return (flags & kBlinking) != 0; }
    // 60000 / rate, truncated; 0 for a rate of 0 or less.
    static int32 intervalForRate(int32 ratePerMinute);

private:
    void startBlinking();
    void stopBlinking(bool redrawIt);

    UValue* blinkValue = nullptr;
    UValue* rateValue = nullptr;
    int32 interval = 0;
};
