// Texts and tables of the driver switch and the sample rate: the standard sample rates, the rate
// and pull-factor texts, and the texts the device shows.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;

// "Audio Engine Error: Could not activate ZULO Driver %s." with the driver's name for %s.
inline constexpr const char16* kDriverErrorPrefix = u"Audio Engine Error: Could not activate ZULO Driver ";
inline constexpr const char16* kRateWordClockWarning =
    u"Warning: Sample rate does not match external word clock.";
inline constexpr const char16* kRateUnsupportedWarning =
    u"Warning: Sample rate is not supported by the audio hardware.";
inline constexpr const char16* kRateMismatchWarning =
    u"Warning: Sample rate does not match the sample rate of the audio hardware.";
inline constexpr const char16* kPullUnsupportedWarning =
    u"Warning: Pull factor is not supported by the audio hardware.";
inline constexpr const char16* kPullMismatchWarning =
    u"Warning: Pull factor does not match the pull factor of the audio hardware.";
inline constexpr const char16* kRateQuestion =
    u"Do you want to adjust the Project Settings, or allow the Project to run at the\ndifferent Sample Rate?";
inline constexpr const char16* kAdjustProjectButton = u"Adjust Project Settings";
inline constexpr const char16* kAllowRatesButton = u"Allow different Sample Rates";
// The message the document is sent when the project takes the hardware's sample rate.
inline constexpr const char8* kDocumentSampleRateChangedMessage = "Sample Rate Changed";

// The standard sample rates, ascending: 11025 to 384000 Hz.
int32 countStandardSampleRates();
// 0 out of range.
double standardSampleRate(int32 index);
// The pull factors (index 0 "+4.1667% +0.1%" to 8 "-4% -0.1%", 4 is 1.0 "Off").
int32 countPullFactors();
// 0 out of range.
double standardPullFactor(int32 index);
// The index of the standard rate within 0.1 Hz of rate, -1 when none is.
int32 findStandardSampleRate(double rate);
// "%d.%03d kHz": whole kHz and the remainder in Hz (44100 gives "44.100 kHz").
void formatSampleRate(double rate, String& out);
// The pull factor's text form: the text of the first pull factor within 1e-6 of pull ("+0.1%",
// the translated "Off" for 1.0); a factor that matches none shows the first one's text.
void formatPullFactor(double pull, String& out);
