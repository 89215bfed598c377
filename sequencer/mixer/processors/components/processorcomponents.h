// The program's own processing components of the channel input filter, compressor and equaliser:
// plug-in components of the system's plug-in format, compiled into the program and registered
// in the component registry under their class ids by a one-time start-up procedure (processor in
// "Audio Module Class", controller part in "Component Controller Class"). The channel's
// controllers create them by class id and reach them only through the plug-in interfaces; a
// parameter of id n is the controller device's tag n + 4201.
//
// This header names what the controllers and tests rely on: the class ids, the parameter ids
// and the control names that the controller parts answer through `IParameterNameLookup`.
//
// The processing (`process`) runs on an engine thread and allocates nothing, takes no lock and
// does no I/O; everything else runs on the main thread.
#pragma once

#include "sequencer/plugins/sdk/ipluxinterfaces.h"

class FComponentRegistry;

namespace ProcessorComponents {

// The start-up procedure that registers the components.
inline constexpr const char8* kProcedureName = "ProcessorComponents";

// {D56B9C6C-A4F9-4601-8EED-73EB83A74B58}
inline constexpr TUID kInputFilterClass = makeTUID(0xD56B9C6C, 0xA4F94601, 0x8EED73EB, 0x83A74B58);
// {297BA567-D831-44E1-AE92-1DEF07B41156}
inline constexpr TUID kEqClass = makeTUID(0x297BA567, 0xD83144E1, 0xAE921DEF, 0x07B41156);
// {E022B597-2163-463C-BA20-36708D5AF5A5}
inline constexpr TUID kCompressorClass = makeTUID(0xE022B597, 0x2163463C, 0xBA203670, 0x8D5AF5A5);
// The controller parts' own classes.
// {5C0F6A51-3E2B-4C8D-9A71-0B6E4D2F8A13}
inline constexpr TUID kInputFilterControllerClass = makeTUID(0x5C0F6A51, 0x3E2B4C8D, 0x9A710B6E, 0x4D2F8A13);
// {8E41D2B7-6C95-4F0A-B3D8-2A17C9E05F64}
inline constexpr TUID kEqControllerClass = makeTUID(0x8E41D2B7, 0x6C954F0A, 0xB3D82A17, 0xC9E05F64);
// {1B7A93C4-D05E-4A26-8F3B-E6C2190D7A85}
inline constexpr TUID kCompressorControllerClass = makeTUID(0x1B7A93C4, 0xD05E4A26, 0x8F3BE6C2, 0x190D7A85);

inline constexpr const char8* kInputFilterName = "InputFilter";
inline constexpr const char8* kEqName = "EQ";
inline constexpr const char8* kCompressorName = "Channel Compressor";

// Input filter: ids 0..5 are fixed for the controller; 6 is the bypass switch.
enum InputFilterParam : Plux::ParamID {
    kInputGain = 0,        // -48..+48 dB, linear in dB
    kInputPhase = 1,       // 0 or 1: the signal's sign
    kLowCutOn = 2,         // 0 or 1
    kLowCutFrequency = 3,  // 20 Hz..2 kHz, logarithmic
    kHighCutOn = 4,        // 0 or 1
    kHighCutFrequency = 5, // 1 kHz..20 kHz, logarithmic
    kInputFilterBypass = 6,
    kInputFilterParamCount = 7,
};
inline constexpr double kInputGainMinDb = -48.;
inline constexpr double kInputGainMaxDb = 48.;
inline constexpr double kLowCutMinHz = 20.;
inline constexpr double kLowCutMaxHz = 2000.;
inline constexpr double kHighCutMinHz = 1000.;
inline constexpr double kHighCutMaxHz = 20000.;

// Compressor: the eleven control names in their ids' order, then the bypass switch (id 11).
inline constexpr const char8* kCompThreshold = "Comp:Threshold";
inline constexpr const char8* kCompRatio = "Comp:Ratio";
inline constexpr const char8* kCompAttack = "Comp:Attack";
inline constexpr const char8* kCompRelease = "Comp:Release";
inline constexpr const char8* kCompAutoRelease = "Comp:AutoRelease";
inline constexpr const char8* kCompAutoMakeUp = "Comp:AutoMakeUp";
inline constexpr const char8* kCompMakeUpGain = "Comp:MakeUpGain";
inline constexpr const char8* kCompGainReduction = "Comp:GainReduction";
inline constexpr const char8* kCompGainReductionMax = "Comp:GainReductionMax";
inline constexpr const char8* kCompGainReductionPeakHold = "Comp:GainReductionPeakHold";
inline constexpr const char8* kCompResetGainReductionMax = "Comp:ResetGainReductionMax";
enum CompressorParam : Plux::ParamID {
    kThreshold = 0,              // -60..0 dB
    kRatio = 1,                  // 1..8
    kAttack = 2,                 // 0.1..100 ms, logarithmic
    kRelease = 3,                // 10..1000 ms, logarithmic
    kAutoRelease = 4,            // switch
    kAutoMakeUp = 5,             // switch
    kMakeUpGain = 6,             // 0..24 dB
    kGainReduction = 7,          // output: 0..60 dB of reduction
    kGainReductionMax = 8,       // output: the largest reduction since its reset
    kGainReductionPeakHold = 9,  // switch
    kResetGainReductionMax = 10, // momentary
    kCompressorBypass = 11,
    kCompressorParamCount = 12,
};
inline constexpr double kThresholdMinDb = -60.;
inline constexpr double kThresholdMaxDb = 0.;
inline constexpr double kRatioMin = 1.;
inline constexpr double kRatioMax = 8.;
inline constexpr double kAttackMinMs = 0.1;
inline constexpr double kAttackMaxMs = 100.;
inline constexpr double kReleaseMinMs = 10.;
inline constexpr double kReleaseMaxMs = 1000.;
inline constexpr double kMakeUpMaxDb = 24.;
inline constexpr double kGainReductionRangeDb = 60.;
// The release of transients under automatic release.
inline constexpr double kAutoReleaseFastMs = 30.;
// How long the detector holds a peak, so that a steady tone reads its peak level.
inline constexpr double kPeakHoldMs = 5.;
// How long the shown reduction holds its peak while "Comp:GainReductionPeakHold" is on.
inline constexpr double kShownPeakHoldMs = 1500.;

// Equaliser: 27 controls, ids 0..26 in the order of their names below (the four bands of each
// group, then the three of the whole EQ), then the bypass switch (id 27).
inline constexpr int32 kEqBands = 4;
inline constexpr const char8* kEqBandOnFormat = "EqBand%d:On";
inline constexpr const char8* kEqBandTypeFormat = "EqBand%d:Type";
inline constexpr const char8* kEqBandGainFormat = "EqBand%d:Gain";
inline constexpr const char8* kEqBandFrequencyFormat = "EqBand%d:Frequency";
inline constexpr const char8* kEqBandQFormat = "EqBand%d:Q";
inline constexpr const char8* kEqBandInverseFormat = "EqBand%d:Inverse";
inline constexpr const char8* kEqInverseAll = "Eq:InverseAll";
inline constexpr const char8* kEqEnableSpectrum = "Eq:EnableSpectrum";
inline constexpr const char8* kEqResetAll = "Eq:ResetAll";
enum EqParam : Plux::ParamID {
    kEqBandOn = 0,            // + band (0..3)
    kEqBandType = 4,          // + band
    kEqBandGain = 8,          // + band: -24..+24 dB
    kEqBandFrequency = 12,    // + band: 20 Hz..20 kHz, 1 kHz at normalized 0.5
    kEqBandQ = 16,            // + band: 0.3..12, the designer's Q position (n * 11.7 + 0.3) / 12
    kEqBandInverse = 20,      // + band: the band's gain negated
    kEqInverseAllId = 24,     // every band's gain negated
    kEqEnableSpectrumId = 25, // stored; nothing analyses a spectrum
    kEqResetAllId = 26,       // momentary: every control back to its default
    kEqBypass = 27,
    kEqParamCount = 28,
};
inline constexpr double kEqGainRangeDb = 24.;
inline constexpr double kEqFrequencyMinHz = 20.;
inline constexpr double kEqFrequencyMaxHz = 20000.;

// Registers the three processors and their controller parts (once per registry; a class id
// already registered is left alone). The registry defaults to the process-wide one. True.
bool registerComponents(FComponentRegistry* registry = nullptr);

} // namespace ProcessorComponents
