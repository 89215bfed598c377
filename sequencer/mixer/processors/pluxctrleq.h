// `PluxCtrlEQ`: the four-band channel EQ, a controller device of the plug-in host over the
// program's EQ component (made by class id, run by the device's effect operator in the channel's
// chain). The mixer reaches it through `IChannelProcessor`, whose maker the start-up procedure
// "PluxCtrlEQ" installs.
//
// The 27 controls of the EQ are found in the component by name (`IParameterNameLookup`) and kept
// as device tags (parameter id + 4201) in `bandParamTags`, indexed: 0-3 band on, 4-7 type, 8-11
// gain, 12-15 frequency, 16-19 Q, 20-23 inverse, 24 invert all, 25 the stored analysis switch,
// 26 reset all (-1 for a name the component does not know). A component without the lookup gets
// the fixed tags (26 of them, no reset). Views and skins bind to the names "band%d:on",
// "band%d:type", "band%d:gain", "band%d:freq", "band%d:q", "band%d:inv" (bands 1 to 4),
// "inverse", "enableSpectrum", "reset", "changed", "active" and "spectrumDisplayViewCount".
//
// Threads: main thread; the component's `process` runs on the engine threads.
#pragma once

#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/mixer/processors/iparamvalueconverter.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/ui/presets/upresetlistvalue.h"

#include <vector>

class ASpeakerArrangement;
template <class Owner> class ProcessorOperator;
class PluxUnitNode;
class CmArchive;
class UIntValue;
class UIViewElement;
class UView;
class UValueProxy;

class PluxCtrlEQ : public PluxCtrlInternalEffect, public IChannelProcessor, public IPresetDataProvider {
public:
    CMOBJECT_CLASS(PluxCtrlEQ, PluxCtrlInternalEffect)

    // The start-up procedure that installs the mixer's EQ maker.
    static constexpr const char8* kRegistrationProcedure = "PluxCtrlEQ";
    // The device name, node name, display title and the name the component is made with.
    static constexpr const char8* kDeviceName = "EQ";
    static constexpr const char16* kTitle = u"EQ";
    static constexpr int32 kBandCount = 4;

    // The indices of `bandParamTags`.
    enum Control : int32 {
        kOnControl = 0,
        kTypeControl = 4,
        kGainControl = 8,
        kFrequencyControl = 12,
        kQControl = 16,
        kInverseControl = 20,
        kInverseAllControl = 24,
        kSpectrumControl = 25,
        kResetControl = 26,
        kControlCount = 27,
    };
    // The fixed tags of a component without the name lookup (26 entries: the inverse-all and
    // analysis entries both take kFixedSharedTag).
    static constexpr int32 kFixedOnTag = 4224;
    static constexpr int32 kFixedInverseTag = 14246;
    static constexpr int32 kFixedSharedTag = 14241;

    // The value names.
    static constexpr const char8* kBandPrefix = "band";
    static constexpr const char8* kBandOnFormat = "band%d:on";
    static constexpr const char8* kBandTypeFormat = "band%d:type";
    static constexpr const char8* kBandGainFormat = "band%d:gain";
    static constexpr const char8* kBandFreqFormat = "band%d:freq";
    static constexpr const char8* kBandQFormat = "band%d:q";
    static constexpr const char8* kBandInverseFormat = "band%d:inv";
    static constexpr const char8* kInverseName = "inverse";
    static constexpr const char8* kEnableSpectrumName = "enableSpectrum";
    static constexpr const char8* kResetName = "reset";
    static constexpr const char8* kChangedName = "changed";
    static constexpr const char8* kActiveName = "active";
    static constexpr const char8* kSpectrumCountName = "spectrumDisplayViewCount";
    static constexpr int32 kSpectrumCountMax = 100;
    // The boolean queries.
    static constexpr const char8* kHasEqQuery = "hasEQ";
    static constexpr const char8* kHasOperatorQuery = "hasOperator";
    static constexpr const char8* kHasParamQuery = "hasParam:";
    // The flag of the active value.
    static constexpr uint32 kActiveValueFlag = 0x4000;
    // The clipboard kind of one band's settings.
    static constexpr int32 kBandClipboardKind = 1;
    // The keys of a copied band (also the older band attributes').
    static constexpr const char8* kBandKey = "Band";
    static constexpr const char8* kEnableKey = "Enable";
    static constexpr const char8* kFreqKey = "Freq";
    static constexpr const char8* kGainKey = "Gain";
    static constexpr const char8* kQKey = "Q";
    static constexpr const char8* kTypeKey = "Type";
    static constexpr const char8* kBypassKey = "Bypass";
    // The attributes of a dropped band.
    static constexpr const char8* kSourceIdAttribute = "sourceID";
    static constexpr const char8* kDestIdAttribute = "destID";
    // The "Edit" commands of the band menus.
    static constexpr const char8* kCopyCommand = "Copy";
    static constexpr const char8* kPasteCommand = "Paste";
    static constexpr const char8* kDeleteCommand = "Delete";
    // The menu titles.
    static constexpr const char16* kActivateEqTitle = u"Activate EQ";
    static constexpr const char16* kDeactivateEqTitle = u"Deactivate EQ";
    static constexpr const char16* kActivateBandTitle = u"Activate EQ Band %d";
    static constexpr const char16* kInvertBandTitle = u"Invert EQ Band %d";
    static constexpr const char16* kInvertSettingsTitle = u"Invert EQ Settings";
    static constexpr const char16* kCopyBandTitle = u"Copy EQ Band";
    static constexpr const char16* kPasteBandTitle = u"Paste EQ Band";
    static constexpr const char16* kClearBandTitle = u"Clear EQ Band";
    static constexpr const char16* kFromTrackPresetTitle = u"From Track Preset...";

    // Installs the mixer's EQ maker (what the start-up procedure runs); answers true.
    static bool installMaker();

    // Makes the EQ component from the registry (the process-wide one by default).
    explicit PluxCtrlEQ(FComponentRegistry* registry = nullptr);
    // Values and tags; the plug-in objects shared as `PluxCtrlInternalEffect` shares them.
    PluxCtrlEQ(const PluxCtrlEQ& other);
    ~PluxCtrlEQ() override;

    CmObject* clone() const override { return new PluxCtrlEQ(*this); }
    // Either id of `IEqCurve`: the component's answer when it gives one, else a new curve
    // provider bound to this EQ (eqcurveprovider.h); then the base's.
    tresult queryInterface(const TUID& iid, void** obj) override;

    // --- controls ---
    void buildBandParamTags();
    const std::vector<int32>& getBandParamTags() const { return bandParamTags; }
    // The tag of an index of `bandParamTags`; -1 past its end or for an absent control.
    int32 controlTag(int32 index) const;
    // The device value of an index; null when absent.
    UValue* controlValue(int32 index);
    // The names above, then the base's.
    UValue* findOwnNamedValue(const char8* name) override;
    // "hasEQ" with an optional number below 5, "hasOperator", "hasParam:" + a value name; then
    // the base's.
    bool checkCondition(const char8* name) override;
    UValue* getChangedValue() const { return changedValue; }
    UValue* getActiveValue() const { return activeValue; }
    UIntValue* getSpectrumCountValue() const { return spectrumDisplayViewCount; }
    UValueProxy* getResetProxy() const { return resetProxy; }

    // --- active state and reset ---
    // 0 while bypassed, else 1 when a band is on.
    void updateActive();
    // Drives `resetProxy` (bound to "reset", the component's momentary "Eq:ResetAll"), then
    // updates the active state.
    void resetToDefaults() override;
    bool isInactive() override;

    // --- bands ---
    // The band of a section text ("1" to "4": 0 to 3), -1 (the whole EQ) for anything else.
    static int32 sectionBand(const char8* section);
    // One band (its number, on state and the texts of frequency, gain, Q and type) into tree,
    // the band switched off and reset when clearing; the whole EQ's stored form without a band.
    bool copyBand(const char8* section, FAttributes& tree, bool clearSource);
    // A copied band onto the band of the same number; false for another band.
    bool pasteBand(FAttributes& tree, const char8* section);
    // The band off and its frequency, gain, Q and type back to their defaults.
    void clearBand(int32 band);
    // What a clearing copy of the section clears: its band, or the whole EQ through "reset".
    void clearSection(const char8* section);

    // --- messages and notifications ---
    // Context menus, the "Edit" commands of a band and dropped bands; then the base's.
    int32 handleMessage(FMessage* message) override;
    // The key name of every parameter of the EQ: "eq", the mixer group category under which
    // grouped channels link their EQs.
    const char8* getParameterIdName(int32 tag) override;
    // The analysis count switches "enableSpectrum"; the file menu's track preset entry is left
    // alone; every other change is the base's and then announced by "changed".
    void notify(CmObject* sender, int32 message) override;

    // A set from automation or a remote control: a plug-in value takes the number in its own
    // units for the component (other tags the base's); the curve follows and a band switch or
    // the bypass updates the active state.
    void setParameterValue(int32 tag, int32 value) override;

    // The automatable values of the band of a band control's tag other than that one, in the
    // order type, on, gain, frequency, Q; false for a tag of no band control (or of the
    // inversions and the whole EQ's controls). Kind 1 asks the device as a whole: nothing here.
    bool collectRelatedParameters(int32 kind, int32 tag, std::vector<UValue*>& list);

    // --- presets ---
    // The device's stored attributes, its objects converted for archiving (the caller's
    // reference).
    static FAttributes* getPresetData(PDevice* device);
    // Resets this EQ, then lets the device (an EQ) take the settings as a slot copy (mode 1);
    // false for anything else.
    bool applyPresetData(PDevice* device, CmObject* attributes);
    // The same as the EQ's preset-data interface, for the preset lists that store and recall
    // EQ settings: the target (a device) gives its preset data, and this EQ applies data to it.
    CmObject* getPresetData(FObject* target) override;
    bool setPresetData(FObject* target, CmObject* object) override;
    // The base's load; the curve follows.
    bool loadPresetFile(FNPath* path, const int32* listId = nullptr, int32 programIndex = -1) override;

    // --- stored state ---
    // The controller device's state, "Bypass" and the older band attributes.
    bool storeAttributes(FAttributes& attributes) override;
    // A state with "Plugin UID": the controller device's; the EQ is switched on after either.
    bool restoreAttributes(FAttributes& attributes) override;

    // --- older layouts ---
    // The older band attributes: the list "Band" of four trees ("Enable", "Type", "Gain" in dB,
    // "Freq" in Hz, "Q" in the older form (n x 35.67 + 0.33) / 36 of the normalized Q n).
    void storeOlderBands(FAttributes& attributes);
    // The older attribute layout: "Bypass", then up to four "Band" trees. A gain, Q or frequency
    // that is not a finite number leaves its value as it is.
    void restoreOlderLayout(FAttributes& attributes);
    // Layout A of older channel settings, through the archive's stream in its byte order:
    //   int32 band count (above 4 counts as 4, below 0 as 0), a stored UValue (the bypass),
    //   per band: int32 on, int32 type code (1: type 0, 2 and 3: type 1, else 2), int32 gain
    //   (the value's own units), float frequency in Hz, int32 Q (the value's own units), two
    //   floats skipped.
    // False on a stream error; what was read before it is applied.
    bool loadOldChannelSettings(CmArchive& archive);
    // Layout B: int32 version (above 1000 refused, nothing read), int32 section length (a
    // negative one or one beyond the stream refused), in the section the band count and per band
    // int32 on, int32 type code, int32 gain, float frequency (converted from the older taper),
    // int32 Q; then a float skipped and a stored UValue (the bypass). What the section holds past
    // that is skipped; a section too short for what it claims is an error.
    bool load(CmArchive& archive) override;
    static constexpr int32 kOlderLayoutLastVersion = 1000;
    // The type value of an older type code.
    static int32 olderTypeValue(int32 code);
    // Parameters of the older built-in EQ (automation of old projects): 4119-4122 band on,
    // 4123-4126 type, 4127-4130 gain, 4131-4134 frequency, 4135-4138 Q, bands 1 to 4. The tag of
    // the value that replaces it, the unit node holding it and, for a frequency, a new converter
    // (the caller's reference); false (tag -1) for another id or a value that does not exist.
    bool mapLegacyParameter(int32 legacyId, int32& outTag, PluxUnitNode*& outUnit,
                            IParamValueConverter*& outConverter);
    static constexpr int32 kFirstLegacyId = 4119;
    static constexpr int32 kLastLegacyId = 4138;
    // The older normalized frequency (taper 20 + 19980 n^3 Hz) as the current normalized value,
    // with the normalized size of a step of 0.1 + 4.9 c Hz there.
    static double convertLegacyFrequency(double older, double* step);
    // The exponent of the current frequency taper (1 kHz at 0.5), a 32-bit float.
    static float frequencyTaperExponent();

    // --- IChannelProcessor ---
    PDevice* getDevice() override { return this; }
    PluxOperator* getEngineOperator() override;
    UValue* getOnSwitch() override { return getOnValue(); }
    int32 findParameterTag(const char8* name) override;
    bool releaseComponent() override;
    void closeProcessorEditor() override { closeEditor(); }

    // The channel's chain gave the operator its arrangements: the component takes them.
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output);

    // --- the curve view ---
    // The skin elements the EQ makes its curve view for (strip, inspector, mixer panel).
    static constexpr const char8* kDisplayElementNames[] = {"ChannelEQDisplay", "InspectorEqDisplay",
                                                            "MixerPanelEqDisplay"};
    // The view lies on the window side, above the EQ: the window side installs its maker (null
    // leaves every element to the base's factory). Answers the maker it replaces.
    using DisplayMaker = UView* (*)(UIViewElement* element, PluxCtrlEQ* eq);
    static DisplayMaker installDisplayMaker(DisplayMaker maker);
    // The curve view for the elements above, through the installed maker; else the base's.
    UView* createView(const char8* name, UIViewElement* element) override;
    using PluxCtrlInternalEffect::createView;

protected:
    // The EQ's operator tells the EQ the arrangements it is given.
    PluxOpEffect* makeEngineOperator() override;
    // Tests that run the operator on their own buffers make the EQ with load false and call
    // loadComponent once their operator is in place.
    PluxCtrlEQ(FComponentRegistry* registry, bool load);

public:
    // Loads the EQ class; false when the registry does not know it or it failed.
    bool loadComponent();
    // Sets a control's normalized value (bounded to 0..1), for the component's next block; an
    // edit is reported as one. False without the control.
    bool setControl(int32 index, double normalized, bool edit);
    // The same for the plug-in value of a tag (the bypass, for one).
    bool setTagValue(int32 tag, double normalized, bool edit);

private:
    using Operator = ProcessorOperator<PluxCtrlEQ>;

    void makeValues();
    // The file menu's entry "From Track Preset..." (once).
    void addTrackPresetEntry();
    // A band's frequency set from its text in Hz (printf format); false without the value, for a
    // number that is not finite or a text the component does not read.
    bool setFrequencyText(int32 band, double hz, const char8* format);
    // An integer in the value's own units of a control (0..its maximum).
    void setControlUnits(int32 index, int32 units);
    // The bypass from a stored UValue; false when it does not read.
    bool loadStoredBypass(CmArchive& archive);
    bool isBandOnOrBypassTag(int32 tag) const;
    void announceChanged();

    UValueProxy* resetProxy = nullptr;
    UValue* changedValue = nullptr;
    UValue* activeValue = nullptr;
    UIntValue* spectrumDisplayViewCount = nullptr;
    std::vector<int32> bandParamTags;
};
