// `PluxCtrlPanner`: the panner of a mixer channel and of each send slot, a controller device of
// the plug-in host over a panner component made by class id (the program's standard panner for
// every panner type but surround and mix conversion). The mixer reaches it through
// `IChannelPanner`, whose maker the start-up procedure "PluxCtrlPanner" installs.
//
// The panner type (0 to 11, initial 3) follows the speaker counts its engine operator is given:
// whenever the channel's chain sets the operator's arrangements, the panner hands them to the
// component and works out the type from the table of `typeFromArrangements`. A class that cannot
// be loaded (a surround or mix-converter panner, which this program does not have) falls back to
// the standard panner with type 7. The mixer's pan law reaches the component's "panLaw"
// parameter (tag 4214) when it changes and when the panner is made; the channel's pan (1026)
// addresses the component's pan position "panX" (tag 4201).
//
// The mixer's controls reach the panner by name: proxies that stay the same objects across a
// class change, "outputSpeakerName", the stereo mode menu, the plug-in choice "effectType" and
// "viewFollowsSelChan", which makes this panner's window the one (process-wide) panner window
// that follows the selected channel. The panner also makes its direct-monitoring node.
//
// Threads: main thread; the component's `process` runs on the engine threads.
#pragma once

#include "sequencer/base/objects/fuid.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

class ASpeakerArrangement;
template <class Owner> class ProcessorOperator;
class CmArchive;
class FMemoryStream;
class UIntValue;
class UStringValue;
class PluxEffectTypeValue;
class UMenu;
class UValueProxy;
class UCenterRangeValue;
class PluxDirectMonitoringPanNode;

// The direct-monitoring interface of a panner component: a component that answers it computes
// the direct-monitoring gains itself; the panner switches that on while it holds a node.
class IPluxPannerDirectMonitoring : public FUnknown {
public:
    // {771B6F28-F7EA-4C19-8955-0C4F712E98F2}
    static constexpr TUID iid = makeTUID(0x771B6F28, 0xF7EA4C19, 0x89550C4F, 0x712E98F2);
    virtual tresult enableDirectMonitoring(uint8 on) = 0;

protected:
    ~IPluxPannerDirectMonitoring() = default;
};

class PluxCtrlPanner : public PluxCtrlInternalEffect, public IChannelPanner {
public:
    CMOBJECT_CLASS(PluxCtrlPanner, PluxCtrlInternalEffect)

    // The start-up procedure that installs the mixer's panner maker.
    static constexpr const char8* kRegistrationProcedure = "PluxCtrlPanner";
    // The device name and the name the component is made with.
    static constexpr const char8* kDeviceName = "Panner";
    static constexpr const char8* kPannerTypeName = "pannerType";
    static constexpr int32 kTagPannerType = 4102;
    static constexpr const char8* kPanX2Name = "panX2";
    static constexpr const char8* kPanLawName = "panLaw";
    static constexpr const char8* kViewFollowsName = "viewFollowsSelChan";
    static constexpr const char8* kOutputSpeakerName = "outputSpeakerName";
    // The second position a remote control moves: the right channel's pan of a Dual or
    // Combined panner, else pan Y (none for the types without panning).
    static constexpr const char8* kPanRemote2Name = "panRemote2";
    // The centre and the width of a Dual or Combined panner's two positions (unbound for every
    // other type).
    static constexpr const char8* kCentreXPanName = "centerXPan";
    static constexpr const char8* kRangeXPanName = "rangeXPan";
    // The header template of the panner's editor window.
    static constexpr const char8* kPannerHeaderTemplate = "PLUXPannerHeader";
    static constexpr const char8* kStandardPannerView = "StandardPannerPluginView";
    static constexpr const char8* kNoPannerView = "NoPannerPluginView";
    // The panner plug-in choice: a menu of the installed spatial (type 5) or up/down-mix (type
    // 10) plug-ins; empty for every other type.
    static constexpr const char8* kEffectTypeName = "effectType";
    static constexpr int32 kTagEffectType = 14201;
    // The sub-category word of a panner class that wants processing while its input is silent.
    static constexpr const char8* kAlwaysProcessCategory = "AlwaysProcess";
    // The names of findObject.
    static constexpr const char8* kChannelObjectName = "channel";
    static constexpr const char8* kTrackDeviceObjectName = "trackdevice";
    // The stored attributes of the panner (before the controller device's own).
    static constexpr const char8* kPannerTypeKey = "PannerType";
    static constexpr const char8* kSurroundClassKey = "Default SurroundPan UID";
    static constexpr const char8* kSurroundClassV2Key = "Default SurroundPan UID V2";
    static constexpr const char8* kDownmixClassKey = "Default DownmixPan UID";
    static constexpr const char8* kViewFollowsKey = "View Follows Selected Channel";
    // The start-up procedure of the edition's default stereo panner mode (an edition with
    // "ONLY_STEREO_BALANCE"), its preference's title and settings key.
    static constexpr const char8* kStereoPanTypeProcedure = "PluxStereoPanTypeValue";
    static constexpr const char8* kDefaultStereoModeTitle = "Default Stereo Panner Mode";
    static constexpr const char8* kStereoPanModeKey = "Stereo Panner Mode";
    // The editor titles of the three stereo panner types.
    static constexpr const char8* kStereoDualTitle = "Stereo Dual Panner";
    static constexpr const char8* kStereoCombinedTitle = "Stereo Combined Panner";
    static constexpr const char8* kStereoBalanceTitle = "Stereo Balance Panner";
    // The standard panner's bypass and stereo mode as device tags.
    static constexpr int32 kTagBypass = 4301;
    static constexpr int32 kTagStereoPanType = 4302;

    // Panner types.
    enum PannerType : int32 {
        kTypeStereoDual = 0,
        kTypeStereoCombined = 1,
        kTypeStereoBalance = 2,
        kTypeNone = 3,
        kTypeMonoToStereo = 4,
        kTypeSurround = 5,
        kTypeMonoToMono = 6,
        kTypeNoPanning = 7,
        kTypeStereoToMono = 8,
        kTypeManyToMono = 9,
        kTypeMixConverter = 10,
        kTypeUpperBound = 11,
        // The table's answer for stereo into stereo: one of the three stereo modes.
        kTypeStereoModes = -1,
    };
    // Bits of the panner flags.
    enum PannerFlags : uint32 {
        kFlagSurroundAllowed = 0x1,
        kFlagFixedDownmix = 0x2,
        kFlagFresh = 0x4,
        kFlagAlwaysProcess = 0x8,
        kFlagOwnDirectMonitoring = 0x10,
    };

    // The panner class ids: the standard panner, the older surround panner, the surround
    // default, the downmix panner and the mix converter.
    static const FUID& standardPannerId();
    static const FUID& legacySurroundPannerId();
    static const FUID& surroundDefaultId();
    static const FUID& downmixPannerId();
    static const FUID& mixConverterId();

    // Installs the mixer's panner maker (what the start-up procedure runs); answers true.
    static bool installMaker();
    // The default stereo panner mode (0 Dual, 1 Combined, 2 Balance) a new stereo panner takes,
    // null unless the edition offers every stereo mode ("ONLY_STEREO_BALANCE" not 0) and the
    // preference manager exists; a stereo panner without it is a Balance panner.
    static UIntValue* getStereoPanTypeDefault();
    // What "PluxStereoPanTypeValue" runs: makes the value (2) with its preference "Default Stereo
    // Panner Mode" (section and page "PLUX", key "Stereo Panner Mode") once; answers true.
    static bool registerStereoPanTypeDefault();

    // Makes the standard panner from the registry (the process-wide one by default).
    explicit PluxCtrlPanner(bool surroundAllowed = true, bool fixedDownmix = false,
                            FComponentRegistry* registry = nullptr);
    // Values and scalar state; the plug-in objects shared as `PluxCtrlInternalEffect` shares them.
    PluxCtrlPanner(const PluxCtrlPanner& other);
    ~PluxCtrlPanner() override;

    CmObject* clone() const override { return new PluxCtrlPanner(*this); }
    // "pannerType", "panX", "panX2", "panLaw", "viewFollowsSelChan", "outputSpeakerName" (made on
    // the first request) and the other published names before the device's own names.
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // The stored controller device; then the parameter values are read from the component again
    // and the mixer's pan law is handed on (the mixer's law governs every panner).
    bool restoreAttributes(FAttributes& attributes) override;
    // The component's parameter of a tag from 4201 on, "pannerType" for 4102, else the device's.
    UValue* getParameterValue(int32 tag) override;

    // The panner type of i input and o output channels (kTypeStereoModes for two into two).
    static int32 typeFromArrangements(int32 inputChannels, int32 outputChannels);
    // The engine operator was given these arrangements: the component takes them and the type
    // follows (the panner's class is chosen, with its fallbacks).
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output);
    uint32 getPannerFlags() const { return pannerFlags; }
    const FUID& getSurroundClassId() const { return surroundClassId; }
    const FUID& getDownmixClassId() const { return downmixClassId; }

    // --- stored state and title ---

    // "Default SurroundPan UID V2" and "Default SurroundPan UID" (the surround class; a panner
    // with the older surround panner keeps the surround default under the second, every other
    // panner its own class under both), "PannerType", "View Follows Selected Channel", "Default
    // DownmixPan UID", then the controller device's attributes.
    bool storeAttributes(FAttributes& attributes) override;
    // Modes 0 (a project) and 2 (a new channel's copy) take the class ids, the controller
    // device's state and, in mode 0, the stored type and the followed-window switch; the other
    // modes copy the standard panner's settings onto a panner of a standard-panner type. A
    // stored type outside 0..11 is refused.
    bool restoreState(FAttributes& attributes, int32 mode) override;
    // The older binary form, through the archive's stream in its byte order:
    //   int32 version (1 to 1000; from 2 on the bypass follows)
    //   int32 stereo panner mode, float pan, float second pan (0 to 32767, the pan value's range)
    //   bool  a surround class follows: then its id string (a string record) and a chunk
    //         ("Comp", 32-bit size, the bytes) holding the panner component's state
    //   int32 bypass (version 2 and above)
    // A version above 1000 is refused (false, nothing read). The values read before an error
    // are applied; the result is false then. The component state is kept until the next
    // arrangement hand-over gives it to the component. A chunk larger than what the stream
    // holds, or a surround id that does not read, ends the load as an error.
    bool load(CmArchive& archive) override;
    // Writes that form (version 2) from the component's values, with no surround class (this
    // program has none), so that a record holding a panner (a send's) reads back.
    bool save(CmArchive& archive) override;
    static constexpr int32 kOlderFormVersion = 2;
    static constexpr int32 kOlderFormLastVersion = 1000;
    static constexpr int32 kOlderFormStateChunk = 0x436F6D70; // 'Comp'
    // The most component-state bytes the older form may carry.
    static constexpr int32 kOlderFormMaxState = 1 << 20;
    bool hasSavedComponentState() const;

    // --- published values ---

    // The proxies the mixer's controls bind to, the same objects whatever class is loaded.
    enum Proxy : int32 {
        kProxyPanX,
        kProxyPanY,
        kProxyPanZ,
        kProxyPanX2,
        kProxyPanY2,
        kProxyPanZ2,
        kProxyLfeGain,
        kProxyLevel2,
        kProxyPanLaw,
        kProxyStereoPanType,
        kProxyCount
    };
    UValueProxy* getProxy(int32 which) const {
        return which >= 0 && which < kProxyCount ? proxies[which] : nullptr;
    }
    // Each proxy takes the loaded component's parameter of its tag (none when it has none);
    // "panRemote2", "centerXPan" and "rangeXPan" follow the type, and "panX" is disabled for
    // the types without panning.
    void bindProxies();
    UValueProxy* getPanRemote2Proxy() const { return panRemote2; }
    UCenterRangeValue* getCentreXPan() const { return centreXPan; }
    UCenterRangeValue* getRangeXPan() const { return rangeXPan; }
    const char8* getHeaderTemplate() const override { return kPannerHeaderTemplate; }
    // The editor: the skin's standard panner view (named "Panner") over the standard panner,
    // the plug-in's own view over another loaded class, the skin's empty panner view without
    // a class.
    const char8* getEditorTemplate() const override;
    const char8* getEditorTemplateViewName() const override;
    // The menu of the stereo panner modes that "stereoPanType" offers (see the proxy's rule:
    // every mode where "ONLY_STEREO_BALANCE" is set, else the Balance panner alone).
    UMenu* getStereoModeMenu() const;
    // The boolean queries of the mixer's panner controls ("stdPan", "stereoPan", "hasPanner",
    // "hasDirect", "pannerInputMono", ...), then the device's.
    bool checkCondition(const char8* name) override;
    // A change of the stereo pan type (tag 4302) switches the stereo panner mode; then the base.
    void notify(CmObject* sender, int32 message) override;
    // The stereo panner mode switch: a non-surround panner stays a Balance panner; a stereo
    // panner takes the mode with its default positions (an edit of the mixer), and its open
    // editor window the new title.
    void switchStereoMode(int32 mode);

    // Every position to its default (centre; a Dual or Combined panner hard left and right).
    void resetToDefaults();
    // The channel's name and " - ", then "Stereo Dual Panner", "Stereo Combined Panner" or
    // "Stereo Balance Panner" for the stereo types, else the component's name.
    void buildTitle(String& out);
    UValue* getViewFollowsValue() const { return viewFollowsSelChan; }

    // The plug-in choice value ("effectType").
    PluxEffectTypeValue* getEffectTypeValue() const { return effectType; }
    // Fills the choice's menu (see kEffectTypeName): by type the installed classes of the kind,
    // all enabled, but with "hasDirect" only the standard and the older surround panner, else
    // all but the standard panner; the entry of the value checked.
    void fillEffectTypeMenu();
    // The user chose the class of the choice's value: a panner with surround takes it as its
    // surround class (its downmix class for type 10) and loads it; false when surround is not
    // allowed. The value then shows the class loaded.
    bool chooseEffectClass();

    // --- always process, output speakers, objects by name ---

    // Flag kFlagAlwaysProcess from the loaded class's sub-categories (when the registry knows
    // the class), flag kFlagOwnDirectMonitoring from the component's direct-monitoring interface.
    void updateAlwaysProcess();
    // "outputSpeakerName": the arrangement's display name in lower case, its type code (-1 for
    // no known layout) as the integer value.
    void updateOutputSpeakerName(const ASpeakerArrangement& output);
    UStringValue* getOutputSpeakerNameValue();
    // "channel": the nearest ancestor channel (its named values and controllers); "trackdevice":
    // what that channel answers for it; null otherwise.
    FObject* findObject(const char8* name);

    // --- the panner window that follows the selected channel ---

    // The one panner whose window follows the selected channel (null for none), and that window.
    static PluxCtrlPanner* getFollowingPanner();
    static FObject* getFollowedWindow();
    // The mixer's selection moved to this panner's channel: unless this panner's window is the
    // followed one, this panner's editor opens where the followed window was and replaces it.
    void openFollowingEditor();
    // Opens the editor titled by buildTitle (nothing, "edit" off, for a type outside 0..10); the
    // window becomes the followed one when none is and this panner follows the selection.
    FObject* openPannerEditor(bool show);
    // "Before Close" of the followed window forgets it and ends the following; then the device's.
    int32 handleMessage(FMessage* message) override;

    // --- IChannelPanner ---
    PDevice* getDevice() override { return this; }
    PluxOperator* getEngineOperator() override;
    void setPanLaw(int32 law) override;
    int32 getPanLaw() const override { return panLaw; }
    void updatePannerKind(int32 inputChannels, int32 outputChannels) override;
    int32 getPannerType() const override;
    void setSendLink(bool on) override { sendLink = on; }
    bool isSendLinked() const override { return sendLink; }
    void detachSendLink() override { sendLink = false; }
    void setPannerSwitch(bool on) override { pannerSwitch = on; }
    bool getPannerSwitch() const override { return pannerSwitch; }
    void setAutomationAllowed(bool allowed) override;
    void setChannelName(const String& name) override { channelName.assign(name); }
    const String& getChannelName() const override { return channelName; }
    void setSpeakerArrangement(const ASpeakerArrangement& arrangement) override;
    int32 getSpeakerCount() const override;
    void reset() override;
    void reapplySettings() override;
    bool restorePannerKind(FAttributes& attributes) override;
    bool releaseComponent() override;
    void createDirectMonitoringNode(PluxDirectMonitoringRoot& root) override;
    void releaseDirectMonitoringNode(PluxDirectMonitoringRoot* root) override;
    void refreshDirectMonitoringNode() override;
    PluxDirectMonitoringNode* getDirectMonitoringNode() const override;
    // The node's gains from the positions (the centre while bypassed) under the pan law.
    void updateDirectMonitoringGains();
    // The last gains given to the node (at most 4).
    int32 getDirectMonitoringGains(float gains[4]) const;
    void closePannerEditor() override { closeEditor(); }
    // Opens this panner's editor in the followed window's place while there is one.
    void followSelection() override;

protected:
    // The panner's operator tells the panner the arrangements it is given.
    PluxOpEffect* makeEngineOperator() override;

private:
    using Operator = ProcessorOperator<PluxCtrlPanner>;

    // Loads the class by id; false when the registry does not know it or the plug-in failed.
    bool loadClass(const FUID& classId);
    // The component's normalized parameter by tag (announced when it changes); false without it.
    bool setComponentValue(int32 tag, double normalized);
    double getComponentValue(int32 tag, double fallback);
    void sendPanLaw();
    // The state read from the older form goes to the component (once).
    void applySavedComponentState();

    // An open editor window takes the title of the type now loaded.
    void retitleEditor();
    void followingChanged();
    void stopFollowing();
    // Switches a component's own direct-monitoring gains; false when it has none.
    bool enableComponentDirectMonitoring(bool on);

    UIntValue* pannerType;
    UValue* viewFollowsSelChan;
    UStringValue* outputSpeakerName = nullptr;
    PluxEffectTypeValue* effectType = nullptr;
    UValueProxy* proxies[kProxyCount] = {};
    UValueProxy* panRemote2 = nullptr;
    UCenterRangeValue* centreXPan = nullptr;
    UCenterRangeValue* rangeXPan = nullptr;
    bool switchingStereoMode = false;
    bool choosingClass = false;
    // Not shared by a copy: a copy has no node of its own until its channel makes one.
    PluxDirectMonitoringPanNode* directMonitoringNode = nullptr;
    float dmGains[4] = {};
    int32 dmGainCount = 0;
    FMemoryStream* savedComponentState;
    FUID surroundClassId;
    FUID downmixClassId;
    ASpeakerArrangement* arrangement = nullptr;
    String channelName;
    uint32 pannerFlags;
    int32 restoredStereoMode = -1;
    int32 panLaw;
    bool sendLink = false;
    bool pannerSwitch = false;
    bool automationAllowed = true;
};
