// `PMixerValueSynchronizer`: the one process-wide object that makes the same value of linked
// mixer channels follow the user's edit of one of them. Mode 0 suspends linking, mode 1 links the
// members of a channel's link group (`PMixerGroup`, for the categories the group includes), mode
// 2 links the selected channels ad hoc besides (the live product's mode, set by its post-start
// step). A new synchroniser starts in mode 1, relative.
//
// It hears every value edit as the value-change handler (ivaluechangehandler.h) while linking is
// on. An edit of a value that follows channel links (value flag 0x4000) whose controller is a
// device node at or below a mixer channel builds a set: the edited value (the master) and the
// value of the same tag at the same node path below each linked channel (the followers). A
// value whose edits are bracketed keeps its set for the length of the gesture (begin to end
// edit): the followers begin and end their edits with it and follow every change, absolutely
// (the master's normalized value) or, for faders ("volume", "subVolume") and pans ("pan", not in
// surround mode) while relative, by the same change in the value's plain unit (`IValueScale`,
// decibels for faders). A relative move stops, master included, where the first follower reaches
// the top of its range (unless Alt or Control is held) or a pan the bottom of its range; faders
// are never held at the bottom. A value without brackets is carried once, absolutely.
//
// Loop guards: while it propagates (busy) its own changes pass unlinked; an edit of a follower of
// a gesture in progress is refused and the follower put back where the synchroniser put it; an
// edit of any value of a node it has just driven is refused until five idle steps passed without
// a gesture (when no main loop runs, the driven nodes are forgotten at the end of each edit,
// since nothing would ever clear them).
//
// Alt pressed alone suspends linking, Shift and Alt together switch to mode 2; letting go of the
// last of them brings the mode back (`onKeyDown`, `onKeyUp`, which the window side's event
// handler calls). Changes of the mode and of relative are told to the dependents as change 1 at
// once (the channel-link controller shows them).
//
// `PChannelLinkController` shows the link mode to skins: the controller component "channel-link"
// (category "IController", registered by the start-up procedure "PChannelLinkModeController")
// with the switches "suspend" (mode 0), "ad-hoc" (mode 2) and "absolute" (not relative), which
// follow the synchroniser and set it when the user switches them.
//
// Made on first use and released by the shut-down procedure "PMixerValueSynchronizer" (after
// which `instance` answers null). Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/mixer/studio/istudio.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/ivaluechangehandler.h"

#include <memory>
#include <vector>

class IMainLoop;
class IValueScale;
class PDeviceNode;
class PMixerChannel;
class PStudio;
class UValue;

class PMixerValueSynchronizer : public CmObject {
public:
    FOBJECT_TYPE(PMixerValueSynchronizer, CmObject)

    enum LinkMode : int32 { kLinkSuspended = 0, kLinkGroups = 1, kLinkSelected = 2 };
    // Told to the dependents when the mode or relative changes.
    static constexpr int32 kLinkChanged = 1;
    // Posted to itself while a group edit of linked values is open; its delivery closes it.
    static constexpr const char8* kFinishGroupEditMessage = "finishGroupEdit";
    // The key codes the key handler looks at (left and right keys alike).
    static constexpr int32 kShiftKeyCode = 54;
    static constexpr int32 kAltKeyCode = 56;
    // The driven nodes are forgotten at the idle step after this many without a gesture.
    static constexpr int32 kIdleStepsToForget = 4;

    // The one synchroniser, made on first use when create is set; null after the shut-down step.
    static PMixerValueSynchronizer* instance(bool create = true);
    // The process-wide entry: the one synchroniser's link mode. A mode outside 0..2 is refused
    // (false, mode unchanged).
    static bool setLinkMode(int32 mode);
    // The shut-down procedure: linking off, handlers removed, the synchroniser released. True.
    static bool shutDown();

    PMixerValueSynchronizer& operator=(const PMixerValueSynchronizer&) = delete;

    int32 getLinkMode() const { return linkMode; }
    // Same mode: nothing (true). On from 0: the value-change handler and studio listener are
    // registered; off: both removed, the driven nodes forgotten and every gesture finished.
    bool changeLinkMode(int32 mode);
    bool isRelative() const { return relative; }
    void setRelative(bool on);

    // The value-change handler's entry; kResultFalse refuses the edit.
    tresult onValueChanged(UValue* value);
    // The key handler (key codes and modifier bits of UKeyCode); answers whether it acted.
    bool onKeyDown(char16 key, int32 code, int32 modifiers);
    bool onKeyUp(char16 key, int32 code, int32 modifiers);
    // The studio's device-node listener: a node changed in kind 2 (destroyed) or 3 is no longer
    // driven.
    void onNodeChanged(PDeviceNode* node, int32 kind);
    // "Idle" (forgets the driven nodes after kIdleStepsToForget quiet steps) and
    // kFinishGroupEditMessage (closes the group edit; answered as not handled).
    int32 handleMessage(FMessage* message) override;
    // The same mode, relative, saved mode and busy flag, the same sets and driven nodes and idle
    // count; registered nowhere (the one synchroniser stays the one that hears the edits).
    CmObject* clone() const override { return new PMixerValueSynchronizer(*this); }

    // The channels linked to channel in the current mode (without channel itself, each once).
    // With node and value, a link group counts only when it includes the value's category.
    std::vector<PMixerChannel*> collectLinkedChannels(PMixerChannel& channel, PDeviceNode* node = nullptr,
                                                      UValue* value = nullptr) const;
    // Carries the channel's value of that tag to the linked channels once, absolutely, whatever
    // the gates of a user edit; answers the number of followers set. Nothing while busy.
    int32 followEdit(PMixerChannel& channel, int32 tag);

    int32 countActiveSets() const { return int32(activeSets.size()); }
    bool isDriven(const PDeviceNode* node) const;
    int32 countDrivenNodes() const { return int32(drivenNodes.size()); }
    int32 getSavedLinkMode() const { return savedLinkMode; }

private:
    // One value of a linked set: the value (a reference held), its scale (a reference held, or
    // null), its plain position when the set was made, the normalized value it was last given.
    struct Entry {
        UValue* value = nullptr;
        IValueScale* scale = nullptr;
        double start = 0;
        double last = 0;
    };
    // Entry 0 is the master, the others its followers.
    struct LinkedSet {
        explicit LinkedSet(UValue* master);
        ~LinkedSet();
        LinkedSet(const LinkedSet&) = delete;
        LinkedSet& operator=(const LinkedSet&) = delete;
        void add(UValue* value);
        bool holds(const UValue* value) const;
        std::vector<Entry> entries;
    };
    using SetPointer = std::shared_ptr<LinkedSet>;

    class ValueHandlerPart : public IValueChangeHandler {
    public:
        explicit ValueHandlerPart(PMixerValueSynchronizer* owner) : owner(owner) {}
        tresult onValueChanged(UValue* value) override { return owner->onValueChanged(value); }

    private:
        PMixerValueSynchronizer* owner;
    };
    class StudioListenerPart : public IDeviceListener {
    public:
        explicit StudioListenerPart(PMixerValueSynchronizer* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override;
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        void deviceNodeChanged(IDeviceNode* node, int32 message) override;

    private:
        PMixerValueSynchronizer* owner;
    };

    PMixerValueSynchronizer();
    PMixerValueSynchronizer(const PMixerValueSynchronizer& other);
    ~PMixerValueSynchronizer() override;

    void handleEdit(PDeviceNode* node, UValue* value);
    SetPointer buildSet(UValue* master, PDeviceNode* node, PMixerChannel* channel) const;
    void propagateAbsolute(LinkedSet& set);
    void propagateRelative(LinkedSet& set, bool clampMax, bool clampMin);
    static void matchEditState(LinkedSet& set);
    void finishSet(const SetPointer& set);
    void finishAllSets();
    SetPointer findSetOfMaster(const UValue* value) const;
    // The follower entry of an active set that holds the value, or null.
    Entry* findFollower(const UValue* value);
    void beginGroupEdit();

    void forgetValuesOf(const PDeviceNode* node);
    void addDriven(PDeviceNode* node);
    void removeDriven(const PDeviceNode* node);
    void clearDriven();
    void listenToIdle(bool on);
    // Whether the loop it listens to is still installed (forgotten otherwise).
    bool hasIdleLoop();
    void listenToStudio(bool on);

    void setModeNotify(int32 mode);

    ValueHandlerPart valueHandler{this};
    StudioListenerPart studioListener{this};
    int32 linkMode = kLinkSuspended;
    bool relative = true;
    int32 savedLinkMode = kLinkSuspended;
    bool busy = false;
    std::vector<SetPointer> activeSets;
    // Compared only, never used: a node may have gone by the time the next edit comes.
    std::vector<const PDeviceNode*> drivenNodes;
    int32 idleCount = 0;
    // What the synchroniser registered with, so that it removes itself from exactly those.
    IMainLoop* idleLoop = nullptr;
    PStudio* listenedStudio = nullptr;
};

class PChannelLinkController : public UValueContainer {
public:
    CMOBJECT_CLASS(PChannelLinkController, UValueContainer)

    // The component's category and name, and its switches' tags and names.
    static constexpr const char8* kComponentCategory = "IController";
    static constexpr const char8* kComponentName = "channel-link";
    enum Tag : int32 { kTagSuspend = 0, kTagAdHoc = 1, kTagAbsolute = 2 };
    static constexpr const char8* kSuspendName = "suspend";
    static constexpr const char8* kAdHocName = "ad-hoc";
    static constexpr const char8* kAbsoluteName = "absolute";

    // Over the process-wide synchroniser (none after the shut-down step: the switches then show
    // and change nothing).
    PChannelLinkController();
    PChannelLinkController(const PChannelLinkController&) = delete;
    PChannelLinkController& operator=(const PChannelLinkController&) = delete;
    ~PChannelLinkController() override;

    CmObject* clone() const override { return nullptr; }
    // The synchroniser's change 1: the switches show its state.
    void update(FUnknown* changed, int32 message) override;
    // The user switched one of the switches.
    void notify(CmObject* sender, int32 message) override;
    // The start-up procedure: registers the component. True.
    static bool registerComponent();

private:
    void refresh();

    PMixerValueSynchronizer* synchronizer;
};
