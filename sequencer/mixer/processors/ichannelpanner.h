// `IChannelPanner`: what a mixer channel and a send slot need of their panner. The panner is a
// controller device of the plug-in host (`PluxCtrlPanner`, over the program's standard panner
// component), which lies above the mixer: the mixer makes it through the maker the host installs
// at start-up (tests install it themselves) and reaches it only through this interface and
// `PDevice`. Without a maker a channel has no panner, and its chain reaches its bus unpanned.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class ASpeakerArrangement;
class FAttributes;
class PDevice;
class PluxDirectMonitoringNode;
class PluxDirectMonitoringRoot;
class PluxOperator;
class String;

class IChannelPanner {
public:
    // The device class of every panner.
    static constexpr const char8* kClassName = "PluxCtrlPanner";
    // The published pan positions and the pan law: the panner component's parameters 0, 1, 3
    // and 13 as device tags (4201 + id).
    static constexpr int32 kTagPanX = 4201;
    static constexpr int32 kTagPanY = 4202;
    static constexpr int32 kTagPanX2 = 4204;
    static constexpr int32 kTagPanLaw = 4214;
    static constexpr const char8* kPanXName = "panX";

    // A new panner (one reference for the caller): surround allowed, the fixed downmix class.
    using Maker = IChannelPanner* (*)(bool surroundAllowed, bool fixedDownmix);
    // Installs the maker (null removes it); answers the one it replaces.
    static Maker installMaker(Maker maker);
    static Maker installedMaker();
    // A new panner from the installed maker, or null without one.
    static IChannelPanner* create(bool surroundAllowed, bool fixedDownmix);
    // The device as a panner, or null when it is none.
    static IChannelPanner* of(PDevice* device);

    // The device the panner is (the channel's or the slot's child).
    virtual PDevice* getDevice() = 0;
    // The operator that pans the chain's signal onto the bus's speakers, or null.
    virtual PluxOperator* getEngineOperator() = 0;

    // The mixer's pan law (17.104's codes 0 to 4) reaches the panner component at its next block.
    virtual void setPanLaw(int32 law) = 0;
    virtual int32 getPanLaw() const = 0;
    // The panner type of the two speaker counts after the owner's arrangement changed.
    virtual void updatePannerKind(int32 inputChannels, int32 outputChannels) = 0;
    // The current panner type (0 to 11).
    virtual int32 getPannerType() const = 0;

    // Whether the panners of the channel's sends follow this one; detaching ends the link.
    virtual void setSendLink(bool on) = 0;
    virtual bool isSendLinked() const = 0;
    virtual void detachSendLink() = 0;
    // The channel's panner switch (its value 4109).
    virtual void setPannerSwitch(bool on) = 0;
    virtual bool getPannerSwitch() const = 0;
    // Off sets the node flag kNodeNoAutomation, so that the panner's parameters are not automated.
    virtual void setAutomationAllowed(bool allowed) = 0;
    // The name of the channel the panner belongs to (its editor's title begins with it).
    virtual void setChannelName(const String& name) = 0;
    virtual const String& getChannelName() const = 0;
    // The arrangement a track plays into the channel (copied); 0 speakers before one was given.
    virtual void setSpeakerArrangement(const ASpeakerArrangement& arrangement) = 0;
    virtual int32 getSpeakerCount() const = 0;

    // Centre positions and the switch on.
    virtual void reset() = 0;
    // Applies its settings to the engine again.
    virtual void reapplySettings() = 0;
    // The stored panner type ("PannerType"); false when absent.
    virtual bool restorePannerKind(FAttributes& attributes) = 0;
    // The stored panner in one of the channel's restore modes.
    virtual bool restoreState(FAttributes& attributes, int32 mode) = 0;
    // Direct monitoring: the panner's node in the mixer's root (a mono or stereo balance or a dual
    // stereo node by the panner type; none for the others), fed with the gains of its positions
    // under its pan law. Release removes it from the root (null: the root is gone) and lets go.
    virtual void createDirectMonitoringNode(PluxDirectMonitoringRoot& root) = 0;
    virtual void releaseDirectMonitoringNode(PluxDirectMonitoringRoot* root) = 0;
    virtual void refreshDirectMonitoringNode() = 0;
    // The node, or null.
    virtual PluxDirectMonitoringNode* getDirectMonitoringNode() const = 0;

    // Releases the panner component (the channel goes).
    virtual bool releaseComponent() = 0;
    virtual void closePannerEditor() = 0;
    // The mixer's selection moved to this panner's channel (its first selected one): while a
    // panner window follows the selected channel, this panner's editor takes its place.
    virtual void followSelection() {}

protected:
    ~IChannelPanner() = default;
};
