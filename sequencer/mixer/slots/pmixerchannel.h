// `PMixerChannel`: the model of one mixer channel as a device node, the base of every channel
// class of the mixer engine. It adds to the device node its position in the mixer (mixer index),
// its selection and the rule by which a click on one channel's selection changes the others, the
// lookups by which skins and racks find the channel's racks, slots and values by name, and the
// counts of used slots stored with the channel. It is also a solo participant (`PSoloClient`);
// the concrete channel applies mute and solo. It does no audio processing itself.
//
// The pending selection mode (1 exclusive, 2 range, 3 toggle) is one for the whole program: a
// click with modifiers sets it, the next selection with mode 0 takes it and puts it back to 1.
//
// What a channel's lookups do not know falls back to the application's provider
// (`IMixerChannelPropertyProvider`, installed with `setPropertyProvider`, not owned). Two
// controller extensions (objects that answer `IController`) are asked first, and the track link
// answers "track". The channel answers `IChannelEditMode`, `ISubControllerHost`,
// `IChannelSelectionMode` and `IChannelSlotAccess` (imixerchannelinterfaces.h).
//
// Main thread only.
#pragma once

#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/slots/imixerchannelinterfaces.h"
#include "sequencer/mixer/slots/imixerchannelpropertyprovider.h"
#include "sequencer/mixer/studio/psoloclient.h"

class ASlot;
class ASlotFolder;
class IController;
class PMixerChannel;
class PMixerDevice;
class PMixerGroup;
class UIntValue;
class UValue;
class UValueProxy;

// A list of channels, walked from index 0 until it answers null.
class PMixerChannelList {
public:
    virtual PMixerChannel* channelAt(int32 index) = 0;

protected:
    ~PMixerChannelList() = default;
};

// The selection-mode interface an object hands out for the channels' shared pending selection
// mode: queries and reference counts go to the object that holds it (a channel or the mixer
// device).
class PMixerSelectionModePart : public IChannelSelectionMode {
public:
    explicit PMixerSelectionModePart(FObject* owner) : owner(owner) {}
    tresult queryInterface(const TUID& iid, void** obj) override { return owner->queryInterface(iid, obj); }
    uint32 addRef() override { return owner->addRef(); }
    uint32 release() override { return owner->release(); }
    void setSelectionMode(int32 mode) override;
    int32 getSelectionMode() override;
    void resetSelectionMode() override;

private:
    FObject* owner;
};

class PMixerChannel : public PDeviceNode, public PSoloClient {
public:
    CMOBJECT_CLASS(PMixerChannel, PDeviceNode)

    // The process-wide provider of what the channels' lookups do not know (null removes it; not
    // owned: the installer removes it before it goes).
    static void setPropertyProvider(IMixerChannelPropertyProvider* provider);
    static IMixerChannelPropertyProvider* getPropertyProvider();

    // The selection takes IMixerChannel::kSelectionTag.
    enum Tag : int32 { kTagRemoted = 4047, kTagSolo = 1028 };
    // The solo value's name.
    static constexpr const char8* kSoloName = "solo";
    // The features a channel answers getBool for: whether it has a solo and a colour.
    static constexpr const char8* kHasSoloName = "hasSolo";
    static constexpr const char8* kHasColorName = "hasColor";
    // Modifier bits of a click.
    enum Modifier : int32 { kShift = 1, kAlt = 2, kControl = 4 };
    enum SelectionMode : int32 { kPendingMode = 0, kExclusive = 1, kRange = 2, kToggle = 3 };
    // The change the mixer device hears when a channel's selection changed.
    static constexpr int32 kSelectionChanged = 100;

    PMixerChannel();
    // The channel is not added to parent.
    PMixerChannel(const char8* name, const char16* title, FNode* parent, int32 mixerIndex);
    // Mixer index and the values' states.
    PMixerChannel(const PMixerChannel& other);
    ~PMixerChannel() override;

    // The channel's four interfaces, then the device node's.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // By mixer index; an object that is no channel compares as equal.
    int32 compare(const CmObject* other) const override;
    // The mixer index value is enabled while the index is above 0.
    void notify(CmObject* sender, int32 message) override;
    // A slot drop ("ASlotDragging", posted by a slot view to its rack's parent) goes to the rack
    // it names as its target when that rack is one of the channel's; else the device node's answer.
    int32 handleMessage(FMessage* message) override;
    // 1024 the title, 4013 and 4014 the automation switches, 4000 and 4047 the selection and
    // remote switches, each bound to the channel with its tag; else the device node's lookup.
    UValue* getParameterValue(int32 tag) override;

    // Marks the mixer device's channel order as out of date when it changes.
    virtual void setMixerIndex(int32 index);
    int32 getMixerIndex() const { return mixerIndex; }
    // The mixer device above the channel, or null.
    PMixerDevice* getMixerDevice();

    //--------------------------------------------------------------------------------------------
    // Racks and slots

    // The channel's rack for "insert-slots", "send-slots" or "foldback-slots"; the concrete
    // channel answers, the base has none.
    virtual ASlotFolder* getSlotRack(const char8* /*name*/) { return nullptr; }
    // "hasFreeSlot", "hasFreePreSlot", "hasFreePostSlot" true; "hasFillerPreSlot" and
    // "hasFillerPostSlot" ask the channel's row counts (none yet: false); other names false.
    virtual bool getSlotRackBool(ASlotFolder* rack, const char8* name);
    // "usedPreSlot<N>", "usedPostSlot<N>" (N from 1), "freeSlot", "freePreSlot", "freePostSlot".
    static ASlot* findSlot(ASlotFolder* rack, const char8* name);
    // "hasUsedPreSlot<N>", "hasUsedPostSlot<N>" (no number: always true); else the owning
    // channel's getSlotRackBool.
    static bool hasUsedSlots(ASlotFolder* rack, const char8* name);
    // "inserts-pre", "inserts-post", "sends-pre", … for the racks the channel has.
    virtual void storeSlotCounts(FAttributes& attributes);

    //--------------------------------------------------------------------------------------------
    // Name lookups of the skins

    // A name with ':' (else '/') goes to the object before it; then the two extensions;
    // "mixerIndex", "automationDiff", "usedInGroup"; then the property provider; then the device
    // node's lookup.
    virtual UValue* getValue(const char8* name);
    // "hasSolo", "hasColor" true; "hasControlRoom" the edition switch; "hasZIDController" while a
    // sub-controller is open; then the device node's conditions, then the property provider.
    virtual bool getBool(const char8* name);
    // "track" the track link; "zidcontroller" the open sub-controller; "insert-slots",
    // "send-slots", "foldback-slots": the rack; otherwise what the property provider answers (an
    // object of this program's classes), else null.
    virtual FObject* getObject(const char8* name);

    // The first view the extensions make, else the device node's.
    UView* createView(const char8* name, UIViewElement* element) override;
    using PDeviceNode::createView;

    // The controller extensions (a reference held; null removes one) and the track link.
    void setFirstExtension(CmObject* extension);
    void setSecondExtension(CmObject* extension);
    CmObject* getFirstExtension() const { return extensions[0]; }
    CmObject* getSecondExtension() const { return extensions[1]; }
    void setTrackLink(CmObject* link);
    CmObject* getTrackLink() const { return trackLink; }

    //--------------------------------------------------------------------------------------------
    // Sub-controller

    // The maker the window side installs (null removes it; not owned).
    static void setSubControllerMaker(IChannelSubControllerMaker* maker);
    // 0 when one was opened (the device hears change 1 and "SubController Changed"), 1 when one
    // is open already or none could be made.
    int32 openSubController(FUnknown* context);
    // 0 when the open one was closed (announced as above), 1 when none was open.
    int32 closeSubController();
    FUnknown* getSubControllerModel();
    CmObject* getSubController() const { return subController; }
    // Posted to the device (one kept per receiver) when the sub-controller opens or closes.
    static constexpr const char8* kSubControllerChangedMessage = "SubController Changed";

    //--------------------------------------------------------------------------------------------
    // Selection

    UValue* getSelectedValue() { return selected; }
    // The remote switch (4047), not bound.
    UValue* getRemotedValue() { return remoted; }
    bool isSelected() const;
    // The mode a click on the parameter with the modifiers means; for "selected" it becomes the
    // pending selection mode, for solo the solo manager's mode (exclusive with Control). Other
    // tags answer themselves.
    int32 getEditMode(int32 tag, int32 modifiers);
    static void setSelectionMode(int32 mode);
    static int32 getSelectionMode();
    static void resetSelectionMode();
    // Selects (modes 1, 2) or sets (mode 3) the channel's selection over the list; without a list
    // over the default list, else the channel's mixer device.
    static void selectChannel(PMixerChannel* channel, bool state, int32 mode, PMixerChannelList* list);
    static void setChannelSelected(PMixerChannel* channel, bool state, bool force);
    // The list the track mixer registers (null: none).
    static void setDefaultChannelList(PMixerChannelList* list);

    UIntValue* getMixerIndexValue() { return mixerIndexValue; }

    //--------------------------------------------------------------------------------------------
    // Link group

    // The group the channel belongs to, or null (no reference added). Set by the group when the
    // channel joins or leaves it (`PMixerGroup::addMember`, `removeMember`); the channel holds a
    // reference on it.
    PMixerGroup* getLinkGroup() const { return linkGroup; }
    void setLinkGroup(PMixerGroup* group);
    const String& getLinkGroupName() const { return linkGroupName; }
    void setLinkGroupName(const char16* name);

private:
    friend class PMixerGroup;
    void setExtension(int32 index, CmObject* extension);
    // The extension's controller interface (a reference added), or null.
    static IController* controllerOf(CmObject* object);
    void announceSubController();

    class EditModePart : public IChannelEditMode {
    public:
        explicit EditModePart(PMixerChannel* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int32 getEditMode(int32 tag, int32 modifiers) override { return owner->getEditMode(tag, modifiers); }

    private:
        PMixerChannel* owner;
    };
    class SubControllerPart : public ISubControllerHost {
    public:
        explicit SubControllerPart(PMixerChannel* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int32 openSubController(FUnknown* context) override { return owner->openSubController(context); }
        int32 closeSubController() override { return owner->closeSubController(); }
        FUnknown* getSubControllerModel() override { return owner->getSubControllerModel(); }

    private:
        PMixerChannel* owner;
    };
    class SlotAccessPart : public IChannelSlotAccess {
    public:
        explicit SlotAccessPart(PMixerChannel* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        ASlotFolder* getSlotRack(const char8* name) override { return owner->getSlotRack(name); }
        bool getSlotRackBool(ASlotFolder* rack, const char8* name) override {
            return owner->getSlotRackBool(rack, name);
        }

    private:
        PMixerChannel* owner;
    };

    // The group is going away with the channel still listed: the pointer is dropped, the
    // reference was never the group's last.
    void clearLinkGroupReference() { linkGroup = nullptr; }

    int32 mixerIndex = 0;
    UIntValue* mixerIndexValue;
    UValueProxy* automationDiff;
    UValue* selected;
    UValue* remoted;
    UIntValue* usedInGroup;
    PMixerGroup* linkGroup = nullptr;
    String linkGroupName;
    CmObject* extensions[2] = {nullptr, nullptr};
    CmObject* trackLink = nullptr;
    CmObject* subController = nullptr;
    EditModePart editModePart{this};
    SubControllerPart subControllerPart{this};
    PMixerSelectionModePart selectionModePart{this};
    SlotAccessPart slotAccessPart{this};
};
