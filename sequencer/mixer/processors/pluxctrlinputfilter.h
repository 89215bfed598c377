// `PluxCtrlInputFilter`: the input section at the head of a channel, a controller device of the
// plug-in host over the program's input filter component made by class id: input gain, phase
// inversion, a switchable low cut and a switchable high cut. It publishes the six controls under
// the names of `IChannelInputFilter` (device tags 4201 to 4206, the component's ids 0 to 5 plus
// 4201), converts the gain between the parameter and the channel's linear factor, and drives a
// direct-monitoring gain node so that a directly monitored input follows its gain and phase.
// The mixer makes it through the maker the start-up procedure "PluxCtrlInputFilter" installs.
//
// A clone shares the component as `PluxCtrlInternalEffect` shares it and holds no node.
//
// Threads: main thread; the component's `process` runs on the engine threads.
#pragma once

#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

class PluxParamValue;
class UValueProxy;

class IController;

class PluxCtrlInputFilter : public PluxCtrlInternalEffect, public IChannelInputFilter {
public:
    CMOBJECT_CLASS(PluxCtrlInputFilter, PluxCtrlInternalEffect)

    // The start-up procedure that installs the mixer's input filter maker.
    static constexpr const char8* kRegistrationProcedure = "PluxCtrlInputFilter";
    // The device name and the name the component is made with.
    static constexpr const char8* kDeviceName = "InputFilter";
    static constexpr const char16* kDisplayTitle = u"Input Filter";
    // The key the channel's remote control names the input gain by.
    static constexpr const char8* kSubVolumeKey = "subVolume";
    static constexpr const char8* kParameterKey = "inputFilter";
    // The context menu's titles.
    static constexpr const char16* kActivateTitle = u"Activate Filter";
    static constexpr const char16* kDeactivateTitle = u"Deactivate Filter";
    static constexpr const char16* kInvertPhaseTitle = u"Invert Phase";

    // Installs the mixer's maker (what the start-up procedure runs); answers true.
    static bool installMaker();

    // Makes the component from the registry (the process-wide one by default).
    explicit PluxCtrlInputFilter(FComponentRegistry* registry = nullptr);
    // The base's copy; proxies bound to the same values; no node.
    PluxCtrlInputFilter(const PluxCtrlInputFilter& other);
    ~PluxCtrlInputFilter() override;

    CmObject* clone() const override { return new PluxCtrlInputFilter(*this); }
    // The component's parameter of a tag from 4201 on, else the device's.
    UValue* getParameterValue(int32 tag) override;

    // "subVolume" names the gain (4201) and "inputPhase" the phase (4202); every tag's key is
    // "inputFilter".
    static bool hasParameterKey(const char8* name, int32 tag);
    // The input gain (4201) is not automatable.
    bool isParameterAutomatable(int32 tag) override;
    // The six published names, then the base's.
    UValue* findOwnNamedValue(const char8* name) override;
    // The context menu, the phase's "Flip/Invert" command and drops of another input filter's
    // settings; then the base.
    int32 handleMessage(FMessage* message) override;
    // A change of gain, phase or bypass updates the direct-monitoring node's gain.
    void notify(CmObject* sender, int32 message) override;
    // The processor took new arrangements: the controller is switched on.
    bool arrangementsChanged(CmArray* inputs, CmArray* outputs) override;
    // The default preset, else the defaults; true then.
    bool loadDefaultPreset() override;

    UValueProxy* getGainProxy() const { return proxies[0]; }
    UValueProxy* getPhaseProxy() const { return proxies[1]; }

    // The skin element of the processor's display, and the maker the window side installs for it
    // (the display lies above the plug-ins): it makes the display of the element (its size, its
    // "frame" and "popup" options) over the controller the display reads the values from. Null
    // removes the maker; answers the one it replaces.
    static constexpr const char8* kDisplayElementName = "InputFilterDisplay";
    using DisplayMaker = UView* (*)(UIViewElement* element, IController* controller);
    static DisplayMaker installDisplayMaker(DisplayMaker maker);
    // "InputFilterDisplay" with an installed maker: the display; else the device's views.
    UView* createView(const char8* name, UIViewElement* element) override;
    using PluxCtrlInternalEffect::createView;

    // --- IChannelProcessor ---
    PDevice* getDevice() override { return this; }
    PluxOperator* getEngineOperator() override;
    UValue* getOnSwitch() override { return getOnValue(); }
    // Bypassed, or off.
    bool isInactive() override;
    // The tag of a published name, "bypass" the component's bypass; -1 when it has none.
    int32 findParameterTag(const char8* name) override;
    // The link name of every parameter, "inputFilter"; the gain also answers "subVolume" and the
    // phase "inputPhase", so that grouped channels link the gain with their volumes and never
    // the phase (`hasParameterKey`).
    const char8* getParameterIdName(int32 tag) override;
    bool hasParameterIdName(const char8* name, int32 tag) override;
    // Gain at normalized 0.5, phase and both cuts off, the low cut at its lowest and the high cut
    // at its highest frequency, each reported to the controller as an edit while the value
    // reports are suspended; then the device reset.
    void resetToDefaults() override;
    bool releaseComponent() override { return releasePlugin(); }
    void closeProcessorEditor() override { closeEditor(); }

    // --- IChannelInputFilter ---
    float getInputGainFactor() override;
    float quantizeInputGainFactor(float factor) override;
    void setInputGainFactor(float factor) override;
    void setInputPhase(bool inverted) override;
    bool isInputPhaseInverted() override;
    void createDirectMonitoringNode(PluxDirectMonitoringRoot& root) override;
    void removeDirectMonitoringNode(PluxDirectMonitoringRoot* root) override;
    void refreshDirectMonitoringNode() override;
    PluxDirectMonitoringGainNode* getDirectMonitoringNode() const override { return directMonitoringNode; }
    // 1.0 while bypassed, else the gain factor, negated while the phase is inverted.
    void updateDirectMonitoringGain();

private:
    static constexpr int32 kProxyCount = 6;
    // The normalized value of a published tag set and reported as an edit; false without it.
    bool setNormalizedEdited(int32 tag, double normalized);
    double getNormalized(int32 tag, double fallback);
    // The value of a published tag: the device's, or through the proxy (a copy's).
    PluxParamValue* controlValue(int32 tag);
    // The gain's normalized value of a linear factor: 0 at or below -48 dB and for what is no
    // number, 1 for an infinite factor.
    double normalizedOfFactor(float factor);
    void bindProxies();
    bool takeDroppedSettings(PluxCtrlInputFilter& source, bool duplicate);

    UValueProxy* proxies[kProxyCount] = {};
    // Not shared by a copy: a copy has no node of its own until its channel makes one.
    PluxDirectMonitoringGainNode* directMonitoringNode = nullptr;
};
