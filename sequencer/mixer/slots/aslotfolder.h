// `ASlotFolder`: a rack of slots, the device node that holds all slots of one kind of one
// channel ("Inserts", "Sends", "Outputs", "Foldbacks"). The slots are its child nodes in index
// order; the rack's owner creates and numbers them, the rack never adds or removes one.
//
// It publishes "bypass" (4096), "active" (4097), "edit" (4098), "reset" (4099), "resetWarn"
// (4100), "summingMode" (4101) and "infoList" (4104); keeps the first post-fader index
// ("SeparationPosition", from the edition's "kNumPreInsertsFx"); passes the channel name, the
// pan law, freezing and send destinations on to its slots; and stores and restores all its slots
// as one attribute tree ("Bypass", "SeparationPosition", "Slot", "SummingMode"). Trees beyond
// its slot count are never restored. The process graph sees the rack as an `ISlotList`.
//
// The binary rack record (an older project's form, read only) is bounded by what the stream
// holds: a version above kMaxBinaryVersion is refused, the size block must fit the stream and
// the stored slot count is only counted against the rack's own slots, never allocated. A
// restore in project mode (0) reports stored slots beyond the rack that hold something, once
// per restore: with the owning channel's name when it has one, else once per edition limit of
// the load. "resetWarn" asks before it resets. With "summingMode" 0, a send switched on by the
// user switches the rack's other sends off (`switchOtherSendsOff`, called by the send slot).
// The skin's slot templates reach the slots' values by path ("slot3:bypass").
//
// Main thread only.
#pragma once

#include "sequencer/audio/graph/channels/islotlist.h"
#include "sequencer/base/objects/finterfacepart.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/values/controllers/icontroller.h"

#include <vector>

class ASlot;
class ASendSlot;
class ConstString;
class FMessage;
class FUID;
class PDevice;
class PluxProcessNode;
class UMenu;
class UMenuValue;

class ASlotFolder : public PDeviceNode {
public:
    CMOBJECT_CLASS(ASlotFolder, PDeviceNode)

    enum Tag : int32 {
        kTagBypass = 4096,
        kTagActive = 4097,
        kTagEdit = 4098,
        kTagReset = 4099,
        kTagResetWarn = 4100,
        kTagSummingMode = 4101,
        kTagInfoList = 4104,
    };
    // The slot-provider names of the racks, as the channel's skin asks for them.
    static constexpr const char8* kInsertSlots = "insert-slots";
    static constexpr const char8* kSendSlots = "send-slots";
    static constexpr const char8* kOutputSlots = "output-slots";
    static constexpr const char8* kFoldbackSlots = "foldback-slots";

    // The rack is not added to owner; the owner adds it as a child.
    ASlotFolder(const char8* name = "", FNode* owner = nullptr);
    // Values, channel name and first post-fader index; the copy starts without slots.
    ASlotFolder(const ASlotFolder& other);
    ~ASlotFolder() override;

    CmObject* clone() const override { return new ASlotFolder(*this); }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // Rack bypass, reset triggers.
    void notify(CmObject* sender, int32 message) override;
    // Every slot clears itself; the rack's switches go to 0.
    void reset() override;
    bool storeAttributes(FAttributes& attributes) override;
    // restore(attributes, 0).
    bool restoreAttributes(FAttributes& attributes) override;
    // The binary rack record: see the class comment. Bypass and active are recomputed from the
    // slots whatever the result.
    bool load(CmArchive& archive) override;
    // Writes nothing; whether the archive's stream is in order.
    bool save(CmArchive& archive) override;
    // load with every slot loading as a preset.
    bool loadAsPreset(CmArchive& archive);

    // The keys of the rack's attribute form; its slots' trees are the list kSlotKey.
    static constexpr const char8* kBypassKey = "Bypass";
    static constexpr const char8* kSeparationPositionKey = "SeparationPosition";
    static constexpr const char8* kSummingModeKey = "SummingMode";

    // pasteMode 0 for projects, 1 for paste and presets.
    bool restore(FAttributes& attributes, int32 pasteMode);
    // Whether a stored rack holds a send that is on with a bus.
    static bool hasActiveSend(FAttributes& attributes);

    // The highest version of the binary rack record that is read.
    static constexpr int32 kMaxBinaryVersion = 1000;
    static constexpr const char16* kResetQuestion = u"Are you sure you want to reset this rack?";
    static constexpr const char16* kResetButton = u"Reset";
    static constexpr const char16* kNoButton = u"No";
    // The load report's texts for stored slots beyond the rack; %s is the channel's name.
    static constexpr const char16* kSurplusSendsText =
        u"The project file contains more send slots than supported by this program version. The slots are "
        u"being discarded.";
    static constexpr const char16* kSurplusSendsChannelText =
        u"Channel '%s' contains more send slots than supported by this program version. The slots are being "
        u"discarded.";
    static constexpr const char16* kSurplusInstrumentsText =
        u"The project file contains more instrument slots than supported by this program version. The slots "
        u"are being discarded.";
    static constexpr const char16* kSurplusInsertsText =
        u"The project file contains more insert slots than supported by this program version. The slots are "
        u"being discarded.";
    static constexpr const char16* kSurplusInsertsChannelText =
        u"Channel '%s' contains more insert slots than supported by this program version. The slots are "
        u"being discarded.";

    // Asks kResetQuestion and resets on kResetButton; whether it reset.
    bool resetWithWarning();

    // Rack presets.
    static constexpr const char16* kPresetListName = u"InsertsFolderPresets";
    static constexpr const char16* kResetInsertsTitle = u"Reset Inserts";
    // A new attribute tree of the rack's form, converted for archiving.
    FAttributes* getPresetData();
    // An attribute tree: its lists are rewound, the target rack (this rack when target is none)
    // is reset and restores it in paste mode. False for anything else, changing nothing.
    bool setPresetData(ASlotFolder* target, CmObject* data);
    // The presets menu: the preset list's presets, then kResetInsertsTitle (kResetInsertsTag, this
    // rack as target), taken by the presets menu value (made on the first build).
    void buildPresetsMenu();
    // Summing mode 0: the send slot calls it when the user switched it on. Unless summing mode is
    // on or the modifier keys are exactly Shift, every other active slot of the rack has its "on"
    // set to 0 as a complete edit, inside one group edit.
    void switchOtherSendsOff(ASlot* switchedOn);

    //--------------------------------------------------------------------------------------------
    // Rack commands (aslotfoldercommands.cpp): the context menu of the rack or of one slot, the
    // "Edit" commands behind it, the presets menu's "Reset Inserts" and the drop of a whole rack.
    //
    // A message's "sectionID" (the 1-based slot number as a text) picks one slot; none, 0 or a
    // number beyond the rack pick the whole rack. The rack's entries copy and paste the whole
    // rack (clipboard kinds 2 inserts, 4 sends), a slot's entries only that slot (kinds 3 and 5:
    // a tree holding the slot's attribute form under kSlotKey and its index under kSlotIndexKey).
    // "Bypass Slot" toggles that slot's "bypass" (a send slot's "on"), "Bypass" the rack's. Only
    // "Inserts" and "Sends" racks copy; the other racks offer "Copy" and "Paste" disabled. A
    // dropped rack ("Section Drop") is taken only from a rack of the same kind.

    static constexpr const char8* kBypassCommand = "Activate/Deactivate";
    // What the rack's views send: "ContextMenu" and the "Edit" commands carry kInPlaceAttribute
    // (non-zero) and the section; a dropped rack comes as kSectionDropMessage with the source
    // rack under kSourceDeviceAttribute and kDuplicateAttribute 1 for a copy.
    static constexpr const char8* kInPlaceAttribute = "InPlace";
    static constexpr const char8* kSectionAttribute = "sectionID";
    static constexpr const char8* kSectionDropMessage = "Section Drop";
    static constexpr const char8* kSourceDeviceAttribute = "sourceDevice";
    static constexpr const char8* kDuplicateAttribute = "duplicate";
    // The list of slot trees in the rack's form, and the one slot's tree of a slot copy.
    static constexpr const char8* kSlotKey = "Slot";
    static constexpr const char8* kSlotIndexKey = "SlotIndex";
    // The presets menu value's tag and its "Reset Inserts" entry's.
    static constexpr int32 kPresetsMenuTag = 4102;
    static constexpr int32 kResetInsertsTag = 4103;

    // 1 when handled, else the device node's answer.
    int32 handleMessage(FMessage* message) override;
    // The slot index a message's "sectionID" names, -1 for the whole rack.
    int32 sectionOf(FMessage* message);
    // Fills a context menu for the section (a slot index or -1).
    void fillContextMenu(UMenu& menu, int32 section);
    // Carries out an "Edit" command ("Activate/Deactivate", "Copy", "Paste", "Delete") for the
    // section; false for another name.
    bool interpretEditCommand(const ConstString& name, int32 section);
    // This rack takes the source's slots in paste mode; with move the source is reset once it
    // stored completely (else it keeps its slots). False without a source.
    bool copyFrom(ASlotFolder* source, bool move);

    //--------------------------------------------------------------------------------------------
    // Name lookups of the skin's slot templates

    // The device node's value; "preset" makes the rack presets' list value on first use (the
    // preset pool's kPresetListName, whose presets are the rack's attribute form) and builds the
    // presets menu; "presets" the presets menu value (null before its first build); else
    // "<object>:<rest>" asks the object getObject names (a slot) for rest.
    UValue* getValue(const char8* name);
    // "slot" and a number N: the slot at index N - 1 (null when there is none).
    ASlot* getObject(const char8* name);
    // The rack's controller interface (what the skin's templates ask): its values by getValue, its
    // slots' controllers by getObject, the device node's conditions, createView.
    tresult queryInterface(const TUID& iid, void** obj) override;

    // The window side's maker of the views the skin's slot templates name "SlotDragView" and a
    // slot number N: a view of the element's size for the rack and the slot at index N - 1.
    // Installed at start-up (null: none, and no view is made).
    class SlotViewMaker {
    public:
        virtual UView* makeSlotDragView(ASlotFolder* rack, int32 slotIndex, UIViewElement* element) = 0;

    protected:
        ~SlotViewMaker() = default;
    };
    static void setSlotViewMaker(SlotViewMaker* maker);
    static SlotViewMaker* getSlotViewMaker();

    //--------------------------------------------------------------------------------------------
    // Rack information

    // "inserts", "sends", "outputs", "foldbacks", "synths" by the exact node name; "unknown".
    const char8* getKind();
    int32 countSlots();
    ASlot* getSlot(int32 index);
    // Only an "Inserts" rack has pre-fader slots: those below the first post-fader index.
    bool isPreFader(ASlot* slot);
    // The first post-fader index: the count of pre-fader slots.
    int32 getPreFaderCount() const { return firstPostFaderIndex; }
    void setPreFaderCount(int32 count) { firstPostFaderIndex = count; }

    //--------------------------------------------------------------------------------------------
    // Operations on the slots

    void setChannelName(const String& name);
    const String& getChannelName() const { return channelName; }
    void setStereoPannerMode(int32 mode);
    // Slots first … last (both included).
    void setFrozen(bool frozen, bool releaseResources, int32 first, int32 last, bool keepOnState);
    // active := 1 when forced, else whether any slot is active.
    void updateActive(bool forceOn);
    // bypass := every bypassable slot is bypassed (and there is one).
    void updateBypassFromSlots();
    // Every send slot checks its destination again; caller is the channel's process unit.
    void refreshSendDestinations(PluxProcessNode* caller);
    // Refreshes the rack's state from its slots.
    void refresh();
    // The plug-in slot at index loads the class; null otherwise.
    PDevice* loadPluginIntoSlot(const FUID& classId, int32 index, bool activate, bool openEditor);
    bool allSlotsEmpty();
    void closeAllEditors();
    // The plug-in class of the plug-in slot at index, asked of the plug-in host; false for
    // another slot, an empty one or without a host.
    bool getSlotClassID(int32 index, FUID& classId);
    // Slots whose device's name is name.
    int32 countDevicesNamed(const char8* name);
    // Same-named devices in slots before the device's own; when it is in no slot, the count of
    // same-named devices minus 1; -1 for a rack without slots.
    int32 occurrenceOf(PDevice* device);
    void releasePlugins();
    bool isInactive() const;
    // The slot-provider name the channel's skin asks for: "insert-slots", "send-slots",
    // "output-slots" or "foldback-slots"; null for another rack.
    const char8* getSlotProviderName();

    // The rack as the process graph sees it.
    ISlotList* getSlotList() { return &slotListPart; }

    // "SlotDragView<N>" for a slot of the rack through the installed maker; else nothing.
    UView* createView(const char8* name, UIViewElement* element) override;
    using PDeviceNode::createView;
    // The media the rack's slots process: "audio".
    const char8* getMediaType() const { return "audio"; }

    // --- slot drops (aslotdrops.cpp) ---
    // A drop onto a slot view arrives as kSlotDraggingMessage. A slot dragged to another slot of
    // the same rack moves its plug-in instance; dropped across racks of the same kind, or copied,
    // a new instance is made from the class id and the dropped plug-in's state (a copy leaves the
    // source as it was). A plug-in class or a preset dropped onto an empty slot, or onto one just
    // emptied by replace, loads into that slot; onto an occupied slot the plug-ins from there to
    // the next free slot below move down (or, with none free below, those above move up) to make
    // room. A rack without a free slot refuses. A dropped preset is only data for a plug-in of a
    // class the slot's registry holds: nothing is ever loaded from the preset's path.
    static constexpr const char8* kSlotDraggingMessage = "ASlotDragging";
    static constexpr const char8* kSourceFolderAttribute = "sourceFolder";
    static constexpr const char8* kSourceSlotAttribute = "sourceSlot";
    static constexpr const char8* kDragKindAttribute = "kind";
    static constexpr const char8* kSourceUIDAttribute = "sourceUID";
    static constexpr const char8* kPresetMediumAttribute = "PluxPresetMedium";
    static constexpr const char8* kTargetFolderAttribute = "targetFolder";
    static constexpr const char8* kTargetSlotAttribute = "targetSlot";
    static constexpr const char8* kSourceCopyAttribute = "sourceCopy";
    static constexpr const char8* kTargetReplaceAttribute = "targetReplace";
    static constexpr const char16* kReplaceQuestion = u"Are you sure you want to replace the plugin \"%s\"?";
    static constexpr const char16* kReplaceButton = u"Replace";
    static constexpr const char16* kCancelButton = u"Cancel";

    // Carries out kSlotDraggingMessage when this rack is its target: 1, also when the user
    // cancelled the replace question or the drop could not be carried out; 0 for another rack.
    int32 handleSlotDragging(FMessage* message);
    // The drop onto target (see above); false when it could not be carried out (the racks stay as
    // far as the steps before the failure went). classId and presetMedium stand for a dropped
    // class or preset when source is null.
    bool dropOnSlot(ASlotFolder* sourceRack, ASlot* source, ASlot* target, bool copy, bool replace,
                    const FUID& classId, CmObject* presetMedium);
    // Moves the plug-in instance from one insert slot into an empty one: the patcher's settings,
    // the requested arrangements and the "on" state go with it. False when from is empty or to
    // is occupied.
    static bool moveDevice(ASlot* from, ASlot* to);
    // What a slot view shows while a slot is dragged over it: the frame of the film strip
    // kDragFeedbackBitmap.
    static constexpr const char8* kDragFeedbackBitmap = "bmSlotDragAnimations";
    enum DragFeedback : int32 {
        kNoDragFeedback = 0, // no drag, or a drag refused here
        kDragOwnSlot = 1,    // the slot is dragged, or the drag is over its own slot
        kDragOntoEmpty = 2,  // a slot over an empty slot
        kDragShiftDown = 3,  // over an occupied slot: the plug-ins down to the next free slot move down
        kDragShiftUp = 4,    // over an occupied slot: the plug-ins above move up
        kDragReplace = 5,    // over an occupied slot with the replace keys held
        kDragFeedbackFrames = 6,
    };
    // The feedback of source (a slot of sourceRack) dragged over target, a slot of this rack;
    // kNoDragFeedback when the drop is refused there: a rack of another kind (node name), or a
    // pre-fader target while this rack is frozen ("reset" disabled).
    int32 slotDragFeedback(ASlotFolder* sourceRack, ASlot* source, ASlot* target);
    // The feedback while the drag moves: 3 and 4 become 5 while the replace keys are held, 5 goes
    // back to 3 when they are let go.
    static int32 replaceFeedback(int32 frame, bool replaceHeld);
    // Whether target, a plug-in slot of this rack, takes a dropped class or preset of the class:
    // one the slots' registry holds as a plug-in class.
    bool acceptsDroppedClass(ASlot* target, const FUID& classId);
    // --- end of slot drops ---

private:
    // The rack named "Inserts", the only one with pre-fader slots.
    bool isInsertRack();

    class SlotListPart : public ISlotList {
    public:
        explicit SlotListPart(ASlotFolder* owner) : owner(owner) {}
        int32 countSlots() const override { return owner->countSlots(); }
        IChannelSlot* getSlot(int32 index) const override;
        int32 countPreFaderSlots() const override;

    private:
        ASlotFolder* owner;
    };

    // Rack bypass: the slots' own bypass states are saved while it is on.
    void applyBypass(bool on);
    // The record inside the version: false on the first thing that does not read.
    bool loadRecord(CmArchive& archive);
    // Project restore: the first stored tree beyond the rack that holds something is reported.
    void reportSurplusSlots(FAttributes& attributes);
    // The clipboard kind this rack copies the section under; 0 for a rack that does not copy.
    int32 clipboardKindFor(int32 section);
    void copySection(int32 section);
    void pasteSection(int32 section);

    // The preset-target interface handed to the rack presets' list value.
    class PresetTargetPart : public IPresetDataProvider {
    public:
        explicit PresetTargetPart(ASlotFolder* owner) : owner(owner) {}
        CmObject* getPresetData(FObject*) override;
        bool setPresetData(FObject* target, CmObject* data) override;

    private:
        ASlotFolder* owner;
    };

    class RackControllerPart final : public FInterfacePart<IController, ASlotFolder> {
    public:
        using FInterfacePart::FInterfacePart;
        int32 handleMessage(FMessage* message) override { return owner->handleMessage(message); }
        UValue* findValue(const char8* name) override { return owner->getValue(name); }
        bool checkCondition(const char8* name) override { return owner->checkCondition(name); }
        FUnknown* getObject(const char8* name) override;
        bool setObject(FUnknown*, const char8*, bool) override { return false; }
        UView* createView(const char8* name, UIViewElement* element) override {
            return owner->createView(name, element);
        }
        UView* onViewCreated(UView* view, UIViewElement*) override { return view; }
        void onViewBuilt(UView*, UIViewElement*) override {}
    };

    RackControllerPart rackControllerPart{this};
    SlotListPart slotListPart{this};
    PresetTargetPart presetTargetPart{this};
    UPresetListValue* presetList = nullptr;
    UMenuValue* presetsMenu = nullptr;
    UValue* bypass;
    UValue* active;
    UValue* edit;
    UValue* resetValue;
    UValue* resetWarn;
    UValue* summingMode;
    UValue* infoList;
    String channelName;
    std::vector<bool> savedBypass;
    bool bypassSaved = false;
    int32 firstPostFaderIndex = 0;
    bool applyingBypass = false;
    bool presetLoadMode = false;
};
