// `PluxCtrlPanner`: the built-in panner of a mixer channel and of each send slot. It publishes
// its switch "On" (tag 4098), its panner kind "pannerType" (4102) and its positions "panX"
// (4201) and "panY" (4202); remote numbers of the channel address the positions from 4201 on.
//
// Besides its parameters it keeps what the channel and the send slots tell it: the mixer's pan
// law (stereo panner mode), whether the send panners follow it (send link), the channel's panner
// switch, whether its parameters may be automated, and the speaker arrangement it pans. Its
// panner kind follows the channel counts of the input and output arrangements. The pan DSP and
// the direct-monitoring balance node do not exist yet: the direct-monitoring operations do
// nothing, and without an effect operator the chain passes audio unchanged.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/processors/pluxctrlprocessor.h"

class ASpeakerArrangement;
class FAttributes;
class UFloatValue;
class UIntValue;

class PluxCtrlPanner : public PluxCtrlProcessor {
public:
    CMOBJECT_CLASS(PluxCtrlPanner, PluxCtrlProcessor)

    enum Tag : int32 { kTagOn = 4098, kTagPannerType = 4102, kTagPanX = 4201, kTagPanY = 4202 };
    // The name of the horizontal pan position among the panner's values.
    static constexpr const char8* kPanXName = "panX";
    // Panner kinds ("pannerType").
    enum Kind : int32 {
        kKindDualStereo = 0,
        kKindCombinedStereo = 1,
        kKindStereoBalance = 2,
        kKindMonoBalance = 4,
        kKindMix = 5,
        kKindSurroundMix = 10,
    };

    // The two creation options: a channel's panner is made with (true, false), a send slot's
    // with the options of the slot.
    explicit PluxCtrlPanner(bool firstOption = true, bool secondOption = false);
    // Parameters, options and settings; no operator.
    PluxCtrlPanner(const PluxCtrlPanner& other);
    ~PluxCtrlPanner() override;

    CmObject* clone() const override { return new PluxCtrlPanner(*this); }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // Centre positions, on, the kind the arrangement gives (stereo balance without one).
    void reset() override;

    bool getFirstOption() const { return firstOption; }
    bool getSecondOption() const { return secondOption; }

    // The mixer's pan law.
    void setStereoPannerMode(int32 mode) { stereoPannerMode = mode; }
    int32 getStereoPannerMode() const { return stereoPannerMode; }
    // Whether the panners of the channel's sends follow this one; detaching ends the link.
    void setSendLink(bool on) { sendLink = on; }
    bool isSendLinked() const { return sendLink; }
    void detachSendLink() { sendLink = false; }
    // The channel's panner switch (its value 4109).
    void setPannerSwitch(bool on) { pannerSwitch = on; }
    bool getPannerSwitch() const { return pannerSwitch; }
    // Off sets the node flag kNodeNoAutomation, so that the panner's parameters are not automated.
    void setAutomationAllowed(bool allowed);
    bool isAutomationAllowed() const { return automationAllowed; }

    // The panner kind from the stored panner settings ("pannerType"); false when absent.
    bool restorePannerKind(FAttributes& attributes);
    // The stored panner in one of the channel's restore modes: a project's own channel (0) and
    // a new channel copying another (2) take the whole stored device node. The other modes copy
    // settings from another channel's panner onto this one, which keeps its own identity and
    // flags; the settings they take are those of the pan DSP's stored form, which this panner
    // does not have yet: nothing is restored, and the answer is false.
    bool restoreState(FAttributes& attributes, int32 mode);

    // The name of the channel the panner belongs to (its editor's title begins with it).
    void setChannelName(const String& name) { channelName.assign(name); }
    const String& getChannelName() const { return channelName; }
    // Applies its settings to the engine again; nothing to apply until the pan DSP exists.
    void reapplySettings() {}
    // The kind from the channel counts: mono into stereo a mono balance, stereo into stereo a
    // stereo balance, more than two channels on either side a mix; otherwise unchanged.
    void updatePannerKind(int32 inputChannels, int32 outputChannels);
    // The arrangement it pans (copied); its kind follows it into a stereo output.
    void setSpeakerArrangement(const ASpeakerArrangement& arrangement);
    // The speaker count of that arrangement; 0 before one was given.
    int32 getSpeakerCount() const;

    // Direct monitoring: the balance node comes with the monitoring graph.
    void createMonitoringNode() {}
    void removeMonitoringNode() {}
    void refreshMonitoringNode() {}

private:
    UValue* on;
    UIntValue* pannerType;
    UFloatValue* panX;
    UFloatValue* panY;
    ASpeakerArrangement* arrangement = nullptr;
    String channelName;
    int32 stereoPannerMode = 0;
    bool firstOption;
    bool secondOption;
    bool sendLink = false;
    bool pannerSwitch = false;
    bool automationAllowed = true;
};
