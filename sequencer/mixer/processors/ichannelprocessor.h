// `IChannelProcessor`: what a mixer channel needs of its built-in processors (input filter, EQ,
// compressor). Each is a controller device of the plug-in host over a processing component made
// by class id, which lies above the mixer: the mixer makes it through the maker the host installs
// at start-up for its kind (tests install them themselves) and reaches it only through these
// interfaces, `PDevice` and the device's values by tag and name. Without a maker a channel has no
// processor of that kind, and its chain passes the signal on unchanged there.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class PDevice;
class PluxDirectMonitoringGainNode;
class PluxDirectMonitoringRoot;
class PluxOperator;
class UValue;

class IChannelProcessor {
public:
    enum Kind : int32 { kInputFilter = 0, kEqualizer = 1, kCompressor = 2, kKindCount = 3 };
    // The "Edit" command that inverts (the input filter's phase, the EQ's gains) and the entry
    // that opens the preset browser, in the context menus of every built-in processor.
    static constexpr const char8* kInvertCommand = "Flip/Invert";
    static constexpr const char16* kOpenPresetBrowserTitle = u"Open Preset Browser";

    // A new processor of one kind (one reference for the caller).
    using Maker = IChannelProcessor* (*)();
    // Installs the maker of a kind (null removes it); answers the one it replaces.
    static Maker installMaker(int32 kind, Maker maker);
    static Maker installedMaker(int32 kind);
    // A new processor from the installed maker, or null without one.
    static IChannelProcessor* create(int32 kind);
    // The device as a channel processor, or null when it is none.
    static IChannelProcessor* of(PDevice* device);

    // The device the processor is (the channel's child).
    virtual PDevice* getDevice() = 0;
    // The operator that runs the processing component in the channel's chain, or null.
    virtual PluxOperator* getEngineOperator() = 0;
    // The device's "on" switch.
    virtual UValue* getOnSwitch() = 0;
    // Every control to its default, reporting no value change while it runs.
    virtual void resetToDefaults() = 0;
    // True while the processor does nothing to the signal (bypassed, or nothing switched on).
    virtual bool isInactive() = 0;
    // The tag of the device value of a name ("band1:gain", "bypass", ...); -1 when it has none.
    virtual int32 findParameterTag(const char8* name) = 0;
    // Releases the processing component (the channel goes).
    virtual bool releaseComponent() = 0;
    virtual void closeProcessorEditor() = 0;

protected:
    ~IChannelProcessor() = default;
};

// The input filter at the head of a channel: its gain as the channel's linear factor, its phase
// and its direct-monitoring gain node.
class IChannelInputFilter : public IChannelProcessor {
public:
    // The device class of every input filter.
    static constexpr const char8* kClassName = "PluxCtrlInputFilter";
    // The published values: the component's parameters 0 to 5 as device tags (4201 + id).
    static constexpr int32 kTagInputGain = 4201;
    static constexpr int32 kTagInputPhase = 4202;
    static constexpr int32 kTagLowCutOn = 4203;
    static constexpr int32 kTagLowCutFreq = 4204;
    static constexpr int32 kTagHighCutOn = 4205;
    static constexpr int32 kTagHighCutFreq = 4206;
    static constexpr const char8* kInputGainName = "inputGain";
    static constexpr const char8* kInputPhaseName = "inputPhase";
    static constexpr const char8* kLowCutOnName = "lowCutOn";
    static constexpr const char8* kLowCutFreqName = "lowCutFreq";
    static constexpr const char8* kHighCutOnName = "highCutOn";
    static constexpr const char8* kHighCutFreqName = "highCutFreq";
    // A factor below the one of this gain is set as normalized 0 (the gain's minimum).
    static constexpr float kMinGainDb = -48.f;

    // The device as an input filter, or null when it is none.
    static IChannelInputFilter* of(PDevice* device);

    // 10^(g * 0.05) of the gain g in dB.
    virtual float getInputGainFactor() = 0;
    // The factor the gain would hold for factor (0 for what lies at or below the minimum).
    virtual float quantizeInputGainFactor(float factor) = 0;
    // Sets the gain of the factor, reported as an edit (below -48 dB: normalized 0).
    virtual void setInputGainFactor(float factor) = 0;
    virtual void setInputPhase(bool inverted) = 0;
    virtual bool isInputPhaseInverted() = 0;

    // Direct monitoring: the filter's gain node in the mixer's root, fed with the input gain
    // (negated while the phase is inverted; 1.0 while bypassed). Remove takes it from the root
    // (null: the root is gone) and lets go.
    virtual void createDirectMonitoringNode(PluxDirectMonitoringRoot& root) = 0;
    virtual void removeDirectMonitoringNode(PluxDirectMonitoringRoot* root) = 0;
    virtual void refreshDirectMonitoringNode() = 0;
    virtual PluxDirectMonitoringGainNode* getDirectMonitoringNode() const = 0;

protected:
    ~IChannelInputFilter() = default;
};
