// `PluxCtrlCompressor`: the channel compressor ("Channel Compressor"), a controller device of the
// plug-in host over the program's compressor component made by class id. It keeps a table of
// the compressor's eleven control names ("Comp:Threshold" ... "Comp:ResetGainReductionMax") to
// the component's parameter ids, answered by the component's name lookup, so that skins, the
// curve display and the channel strips bind to the controls by name (device tag id + 4201). The
// reading controls "Comp:GainReduction" and "Comp:GainReductionMax" are output parameters of the
// component: the device's output-parameter reader sets them on its idle step, and they are read
// by name like the others. The mixer makes it through the maker the start-up procedure
// "PluxCtrlCompressor" installs; a new channel's compressor starts bypassed.
//
// Threads: main thread; the component's `process` runs on the engine threads.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include <vector>

class IController;

class PluxCtrlCompressor : public PluxCtrlInternalEffect, public IChannelProcessor {
public:
    CMOBJECT_CLASS(PluxCtrlCompressor, PluxCtrlInternalEffect)

    // The start-up procedure that installs the mixer's compressor maker.
    static constexpr const char8* kRegistrationProcedure = "PluxCtrlCompressor";
    // Device name, node name and title.
    static constexpr const char8* kClassName = "PluxCtrlCompressor";
    static constexpr const char8* kDeviceName = "Channel Compressor";
    static constexpr const char16* kDisplayTitle = u"Channel Compressor";
    static constexpr const char8* kParameterKey = "comp";
    // The context menu's titles.
    static constexpr const char16* kActivateTitle = u"Activate Compressor";
    static constexpr const char16* kDeactivateTitle = u"Deactivate Compressor";
    // The boolean queries it answers itself.
    static constexpr const char8* kHasOperatorQuery = "hasOperator";
    static constexpr const char8* kHasParamPrefix = "hasParam:";
    // The number of control names looked up and how many of them (the first) the default
    // fallback resets.
    static constexpr int32 kControlNameCount = 11;
    static constexpr int32 kResetNameCount = 7;
    // The control names in lookup order.
    static const char8* const* controlNames();

    struct NameEntry {
        String name;
        int32 id = -1;
    };

    // Installs the mixer's maker (what the start-up procedure runs); answers true.
    static bool installMaker();

    // Makes the component from the registry (the process-wide one by default).
    explicit PluxCtrlCompressor(FComponentRegistry* registry = nullptr);
    // The base's copy and the name table.
    PluxCtrlCompressor(const PluxCtrlCompressor& other);
    ~PluxCtrlCompressor() override;

    CmObject* clone() const override { return new PluxCtrlCompressor(*this); }
    // The component's parameter of a tag from 4201 on, else the device's.
    UValue* getParameterValue(int32 tag) override;

    // Empties the table and fills it from the component's name lookup (names it does not know
    // get no entry; without a component or a lookup the table stays empty).
    void buildCompParamNames();
    // The id of a name; -1 (the default entry) when the table has none.
    int32 findCompParamId(const char8* name) const;
    const std::vector<NameEntry>& getCompParamNames() const { return compParamNames; }

    // A name of the table: the device's value of tag id + 4201; else the base's.
    UValue* findOwnNamedValue(const char8* name) override;
    // "hasOperator" and "hasParam:<name>" (whether the name is found); then the base.
    bool checkCondition(const char8* name) override;
    // The base restore, then the table again, and the controller switched on.
    bool restoreAttributes(FAttributes& attributes) override;
    // The default preset, else the seven settings of the table to their defaults; true then.
    bool loadDefaultPreset() override;
    // The processor took new arrangements: the controller is switched on.
    bool arrangementsChanged(CmArray* inputs, CmArray* outputs) override;
    // A "Section Drop" of another compressor copies its whole setting (a move, "duplicate" not 1,
    // switches the source's bypass on); a drop from any other device does nothing. Both are
    // answered as handled. Everything else: the base.
    int32 handleMessage(FMessage* message) override;

    // The skin element of the processor's display, and the maker the window side installs for it
    // (the display lies above the plug-ins): it makes the display of the element (its size, its
    // "frame" and "popup" options) over the controller the display reads the values from. Null
    // removes the maker; answers the one it replaces.
    static constexpr const char8* kDisplayElementName = "CompressorDisplay";
    using DisplayMaker = UView* (*)(UIViewElement* element, IController* controller);
    static DisplayMaker installDisplayMaker(DisplayMaker maker);
    // "CompressorDisplay" with an installed maker: the display; else the device's views.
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
    // The link name of every parameter: "comp", which grouped channels link with their EQs.
    const char8* getParameterIdName(int32 tag) override;
    // The default fallback: the seven settings to their defaults, with value reports suspended.
    void resetToDefaults() override;
    bool releaseComponent() override { return releasePlugin(); }
    void closeProcessorEditor() override { closeEditor(); }

private:
    void resetSettings();

    std::vector<NameEntry> compParamNames;
};
