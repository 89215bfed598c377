// `PDeviceNode`, the base of every device and of every part of a device with settings of its own
// (ports and channels of MIDI interfaces, the transport, the mixer and its channels, slots,
// plug-in controllers and units). The studio keeps its devices under the root of a
// `PDeviceTree` (pdevicetree.h).
//
// A node adds to the named tree node `FNode` a display title, a class name, parameters published
// as values and described by a static table per class (pdeviceparameters.h), automation read and
// write switches that pull each other, a freeze lock, a modified flag, a list of class ids that
// identify it in value paths and snapshots, and two interface parts: `IController` for the UI
// (values by name, conditions, the preset view) and `IDeviceNode` for outside clients.
//
// Persistence (attributes, archive form, presets and snapshots) is defined in
// pdevicenodepersistence.cpp. Services of areas above this one are reached through hooks with a
// harmless default: the studio's device listeners, the undo bookkeeping of editor steps; the
// application's message handler creates automation objects ("CreateAutomation").
//
// Nodes are reference counted and live on the main thread; they have no lock of their own.
// Applying a snapshot may run on another thread (values only, announced deferred).
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/fnode.h"
#include "sequencer/mixer/devices/ideviceinterfaces.h"
#include "sequencer/ui/values/controllers/fcontrollerpart.h"

class CmUID;
class PDeviceSnapshotFilter;
class PPresetBank;
class PPresetChoiceValue;
class UStringValue;
struct PParameterTable;

class PDeviceNode : public FNode {
public:
    CMOBJECT_CLASS(PDeviceNode, FNode)

    // Bits of the node flags word ("NodeFlags").
    enum NodeFlags : int32 {
        kNodeHidden = 0x02,            // left out of device lists and display paths
        kNodeNoAutomation = 0x04,      // its parameters are not offered for automation
        kNodeAutomationRoot = 0x08,    // owns its automation; switching and capture stop here
        kNodeExpandable = 0x20,        // expandable entry in the studio setup's list
        kNodeFrozen = 0x40,            // freeze lock of kind 1 is on
        kNodeWindowTypeChange = 0x80,  // the editor window changes between docked and floating
        kNodeFixed = 0x100,            // cannot be removed, not saved in the studio setup
        kNodeStateInProject = 0x200,   // state kept in the project
        kNodeTransient = 0x400,        // not saved in the studio setup
        kNodeActivationFailed = 0x800, // activation failed
        kNodeProjectModified = 0x1000, // counted for the project's modified state
    };
    // Change messages.
    enum Message : int32 {
        kDestroyed = 2,          // to the studio's device listeners when a node goes away
        kFreezeChanged = 1024,   // posted, and told to the observer, when the freeze lock changes
        kSwitchesChanged = 1025, // posted by every enclosing device when a switch changed
    };

    // The name is made unique among the parent's children; it does not add itself to the parent.
    // A given title is used as it is; without one the translated name becomes the title.
    PDeviceNode(const char8* name, const char16* title, FNode* parent);
    PDeviceNode();
    // Shares the automation object, disableAutomation, the preset choice and the observer.
    PDeviceNode(const PDeviceNode& other);
    PDeviceNode& operator=(const PDeviceNode&) = delete;
    ~PDeviceNode() override;

    //--------------------------------------------------------------------------------------------
    // Replaced operations of the bases

    tresult queryInterface(const TUID& iid, void** obj) override;
    // Message 2 reaches the studio's device listeners first.
    void notifyChanged(int32 message) override;
    void onChangeDelivered(int32 message) override;
    // Reactions to edits of the node's own values (preset choice, disableAutomation, switches).
    void notify(CmObject* sender, int32 message) override;
    // Defined in pdevicenodepersistence.cpp.
    CMOBJECT_DECLARE_STORAGE_OPS
    // The node's own questions: a value's identifier (of this node's values only) and the node's
    // class name, answered into the string object under UValue::kValueNameKey.
    static constexpr const char8* kGetValueIdMessage = "Get Value ID";
    static constexpr const char8* kGetClassIdMessage = "Get Class ID";
    // UValue::kGetValueNameMessage, kGetValueIdMessage, kGetClassIdMessage, "Before Close",
    // "MsgWindowTypeChange", "MsgWindowized"; 0 for every other message.
    int32 handleMessage(FMessage* message) override;
    CmObject* clone() const override { return new PDeviceNode(*this); }
    // By node name, else the first device-node child whose title is name.
    FNode* findChild(const char8* name) override;
    // The nearest automation object (here or above) hears nodeAdded / nodeRemoved.
    bool addChild(FNode* child) override;
    bool removeChild(FNode* child) override;

    //--------------------------------------------------------------------------------------------
    // Node operations

    // The parent's answer; false without a parent.
    virtual bool isActive();
    // The enclosing device: the parent's answer here (null without one); a device answers itself.
    virtual PDeviceNode* getDevice();
    // The title value gets the node as controller with tag 1024 when it has none.
    virtual void setTitle(const char16* title);
    virtual const char16* getTitle();
    virtual int32 countClassIds();
    virtual CmUID* getClassId(int32 index);
    // Reserved hooks that no class replaces; they keep their places and base answers.
    virtual int32 reservedCountHook() { return 0; }
    virtual int32 reservedIndexHook() { return -1; }
    virtual bool reservedTestHook() { return false; }
    virtual int32 reservedCodeHook() { return -1; }

    // Parameters (answered from the class's table through getParameterInfo).
    virtual bool getParameterTitle(int32 tag, String& out);
    virtual bool getParameterTitleAt(int32 index, String& out);
    virtual bool getParameterLabel(int32 tag, String& out);
    virtual bool getParameterName(int32 tag, String& out);
    virtual bool isParameterAutomatable(int32 tag);
    virtual bool getAutomatableParameterTag(int32 index, int32& tag);
    // Reserved hooks (no replacement).
    virtual bool reservedParameterTestHook() { return false; }
    virtual bool reservedParameterCheckHook() { return false; }
    // The table's value; else 4014 answers readEnable and 4013 writeEnable; else null.
    virtual UValue* getParameterValue(int32 tag);
    virtual void setParameterValue(int32 tag, int32 value);
    virtual int32 getParameterInt(int32 tag);
    // Hook answering null; the built-in processor controllers answer their processor's object
    // for a tag.
    virtual FObject* getProcessorParameter(int32 /*tag*/) { return nullptr; }
    // "volume" (1025, automation roots only), "pan" (1026, 1032), "mute" (1027), "automation"
    // (4013, 4014); null otherwise.
    virtual const char8* getParameterIdName(int32 tag);
    virtual bool hasParameterIdName(const char8* name, int32 tag);
    // Hook answering false.
    virtual bool collectAutomatableValues(int32 kind, int32 exceptTag, CmContainer& out);
    // Called by the studio after activating a device and when it resets device states.
    virtual void reset() {}
    // An automatable edit of a node with automation is recorded (unless the value carries
    // 0x800000); every other edit goes to onValueEdited.
    virtual void handleValueEdit(UValue* value, double time);
    virtual bool onValueEdited(UValue* value, double time);
    // Reserved hook (no replacement).
    virtual void reservedEditHook() {}
    // Sets the value silently; true (and the value's change notification sent) when its text
    // changed. False for a missing, disabled or edited value.
    virtual bool setParameterNormalizedQuiet(int32 tag, double normalized);
    virtual double normalizedToPlain(int32 /*tag*/, double normalized) { return normalized; }
    virtual double plainToNormalized(int32 /*tag*/, double plain) { return plain; }
    // Reserved hook (no replacement).
    virtual bool reservedConversionHook() { return false; }

    // Automation switches: writing pulls reading on, reading off pulls writing off; children
    // follow, except automation roots when stopAtRoots is set.
    virtual void setWriteEnabled(bool on, bool stopAtRoots);
    virtual bool isWriteEnabled();
    virtual UValue* getWriteEnableValue();
    virtual void setReadEnabled(bool on, bool stopAtRoots);
    virtual bool isReadEnabled();
    virtual UValue* getReadEnableValue();
    // The switch of the two above that tag names (kTagWriteEnable, kTagReadEnable), null for
    // another tag.
    UValue* getAutomationSwitchValue(int32 tag);
    // Keeps the object with a reference (null drops it, switching reading and writing off).
    virtual void setAutomation(IDeviceAutomation* automation);

    // Hooks: channels, plug-in controllers and units answer their preset bank.
    virtual bool hasPresetBank() { return false; }
    virtual PPresetBank* getPresetBank(bool /*create*/) { return nullptr; }
    // Defined in pdevicenodepersistence.cpp.
    virtual bool storeSnapshot(FAttributes* attributes, PDeviceSnapshotFilter* filter, int32 flags);
    virtual bool applySnapshot(FAttributes* attributes);
    // Reserved hooks (no replacement).
    virtual bool reservedSnapshotHook() { return true; }
    virtual bool reservedSnapshotCheckHook() { return true; }
    virtual PPresetChoiceValue* getPresetChoiceValue();
    // Hooks around a preset recall of one of the node's banks (index -1: a recall by data); a
    // false answer makes the recall fail. True here.
    virtual bool beforePresetRecall(int32 /*index*/, CmObject* /*data*/, PPresetBank* /*bank*/) {
        return true;
    }
    virtual bool afterPresetRecall(int32 /*index*/, CmObject* /*data*/, PPresetBank* /*bank*/) {
        return true;
    }

    // Hooks: a channel slot answers its plug-in controller, a processor controller its unit.
    virtual bool hasParameterNode() { return false; }
    virtual PDeviceNode* getParameterNode(bool /*create*/) { return nullptr; }
    // Reserved hooks (no replacement).
    virtual bool reservedNodeTestHook() { return false; }
    virtual bool reservedNodeCheckHook() { return false; }
    virtual int32 reservedNodeCountHook() { return 0; }
    virtual int32 reservedNodeQueryHook(int32& out) {
        out = 0;
        return 0;
    }
    virtual int32 reservedNodeCodeHook() { return 0; }
    // The parent's answer (null without one); a device answers its setup component for id 100.
    virtual FObject* createView(int32 viewId);
    // Two set/get pairs of objects the mixer channels keep; nothing is kept here.
    virtual void setChannelObjectA(FObject* /*object*/) {}
    virtual FObject* getChannelObjectA() { return nullptr; }
    virtual void setChannelObjectB(FObject* /*object*/) {}
    virtual FObject* getChannelObjectB() { return nullptr; }
    // Hooks for channels and slots: settings of a kind, the call after a project was activated.
    virtual bool loadSettings(FAttributes* /*attributes*/, int32 /*kind*/) { return false; }
    virtual void projectActivated() {}
    // Hooks for the audio, group and effect channels.
    virtual void audioChannelHookA() {}
    virtual void audioChannelHookB() {}
    virtual int32 audioChannelQueryHook() { return 0; }
    // Hooks for the engine channels.
    virtual bool restoreFromArchive(CmArchive& /*archive*/, int32 /*kind*/) { return false; }
    virtual bool resolveParameter(int32 /*id*/, int32& /*tag*/, PDeviceNode*& /*node*/) { return false; }
    virtual bool resolvePannerParameter(int32 /*id*/, int32& /*tag*/, PDeviceNode*& /*node*/) {
        return false;
    }
    // Hooks for the audio channels and the built-in processor controllers.
    virtual void processingHook() {}
    virtual bool processingQueryHook() { return false; }
    // kind 1: the frozen flag 0x40 (posted 1024, observer told); kind 0: the write switch is
    // locked off while on. Children follow for every kind.
    virtual void setFreezeLock(bool on, int32 kind);
    // The parameter-table query (see PParameterRequest); 0 here.
    virtual int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name);

    // `IController` operations a subclass may extend (the controller part calls these; it answers
    // no named objects): "HasPresetValue" here.
    virtual bool checkCondition(const char8* name);
    // A "Presets" view of class "PresetChoice"; null here until the preset view exists.
    virtual UView* createView(const char8* name, UIViewElement* element);

    //--------------------------------------------------------------------------------------------
    // Non-virtual operations

    // Values by name: "[Tag:n]", class-id paths, the fixed names, then the table.
    UValue* findValue(const char8* name);
    // Resolves a class-id path ("[cid]" or "[cid,n]" segments) below this node; rest receives the
    // text after the path, lastClassId the class id of the last segment (both optional).
    PDeviceNode* resolveClassIdPath(const char8* path, const char8** rest = nullptr,
                                    FUID* lastClassId = nullptr);
    // The disableAutomation value, made on first request.
    UValue* getDisableAutomationValue();
    bool hasClassId(const FUID& id);
    // Inserts at the head of the class-id list (a reference is added).
    void addClassId(CmUID* id);
    CmLinkedList& getClassIdList() { return classIds; }

    void setModified() { modified = true; }
    // This node or any device node below it.
    bool isModified();
    void clearModified();

    void attachAllParameters();
    int32 countParameters() { return static_cast<int32>(getParameterInfo(0, 0, nullptr)); }
    int32 countParametersDeep();
    bool isReadEnabledDeep();
    bool isWriteEnabledDeep();
    // The automation object is reading or writing.
    bool isAutomationActive();
    // The automation object says so, or, without one, disableAutomation is > 0.
    bool isAutomationDisabled();

    int32 getNodeFlags() const { return nodeFlags; }
    void setNodeFlags(int32 flags) { nodeFlags = flags; }
    bool hasNodeFlag(int32 flag) const { return (nodeFlags & flag) != 0; }
    void setNodeFlag(int32 flag, bool on) { nodeFlags = on ? (nodeFlags | flag) : (nodeFlags & ~flag); }
    const String& getClassNameString() const { return className; }
    void setClassNameString(const ConstString& name) { className.assign(name); }
    UStringValue* getTitleValue() { return title; }
    IDeviceAutomation* getAutomation() const { return automation; }
    // Not owned; told (node, 1024) when the freeze lock of kind 1 changes.
    void setObserver(CmObject* newObserver) { observer = newObserver; }
    CmObject* getObserver() const { return observer; }
    // Replaces the preset choice value, taking over the caller's reference (null clears it).
    void setPresetChoice(UValue* value);
    UValue* getPresetChoice() const { return presetChoice; }

    IController* getController() { return &controllerPart; }
    IDeviceNode* getDeviceNodeInterface() { return &deviceNodePart; }
    // The node behind an `IDeviceNode` of this module, or null.
    static PDeviceNode* fromInterface(IDeviceNode* node);
    // The object when its type test accepts "PDeviceNode", else null.
    static PDeviceNode* cast(CmObject* object);

    // Reads past a node's binary form without applying it; always true. Defined in
    // pdevicenodepersistence.cpp.
    bool skip(CmArchive& archive);
    // The same without a node (the engine's operators read past the header they store).
    static bool skipRecord(CmArchive& archive);
    // Only the part after the title (the version byte and the fields it implies), for readers
    // that take the title themselves (the engine's bus description).
    static bool skipRecordFields(CmArchive& archive);

    //--------------------------------------------------------------------------------------------
    // Hooks installed by higher areas (main thread; null restores the default of doing nothing)

    // The studio tells its device listeners (node, message).
    using DeviceListenerHook = void (*)(PDeviceNode* node, int32 message);
    static void setDeviceListenerHook(DeviceListenerHook hook);
    // The undo bookkeeping of editor steps: purge the node's history entries; set or clear bits
    // of its "ActionFlags".
    using PurgeUndoHook = void (*)(PDeviceNode* node);
    using ActionFlagHook = void (*)(PDeviceNode* node, int32 mask, bool on);
    static void setUndoHooks(PurgeUndoHook purge, ActionFlagHook setActionFlag);

    // The window side's part of opening a node's editor: it receives the view the node made
    // (createView(0), with the reference it was handed out with) and answers the window that
    // shows it, or null when the view cannot be shown (it sits in something that is not a
    // window). Shows the window when show is set. The window is not the caller's to release.
    class EditorOpener {
    public:
        virtual FObject* openEditorWindow(PDeviceNode* node, FObject* view, bool show) = 0;

    protected:
        ~EditorOpener() = default;
    };
    // Not owned; null restores the default of opening nothing.
    static void setEditorOpener(EditorOpener* opener);
    static EditorOpener* getEditorOpener();
    // Opens the node's editor window: null without a node, without a view of id 0, or without an
    // installed opener. The model and the mixer call this; they never make a window themselves.
    static FObject* openEditor(PDeviceNode* node, bool show);

protected:
    // Recalls the preset the preset choice value now selects: the bank of the tree that holds its
    // flat index recalls the preset into this node. Defined in pdevicenodepersistence.cpp.
    void applySelectedPreset();
    // The answer for class-based questions (`PMixerChannel` answers "Channel" to "Get Class ID").
    bool isMixerChannel() const { return isTypeOf("PMixerChannel", true); }

private:
    class DeviceNodePart : public IDeviceNode {
    public:
        explicit DeviceNodePart(PDeviceNode* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        const char8* getClassName() override { return owner->className.text8(); }
        const char16* getTitle() override { return owner->getTitle(); }
        int32 countParameters() override { return owner->countParameters(); }
        int32 getParameterTag(int32 index) override;
        const char16* getParameterTitle(int32 tag) override;
        IValuePlug* findValue(const char8* name) override;
        IValuePlug* getValue(int32 tag) override;
        int32 countChildren() override { return owner->countChildren(); }
        IDeviceNode* getChild(int32 index) override;
        const char8* getPath() override;
        const char16* getParameterLabel(int32 tag) override;

        PDeviceNode* getOwner() const { return owner; }

    private:
        PDeviceNode* owner;
    };

    // The parameter-table text (title or label) of a tag; false without one.
    bool getParameterText(int32 request, int32 tag, String& out);
    // Whether test answers true for any device-node child.
    bool anyChild(bool (PDeviceNode::*test)());
    void postSwitchChange();
    void switchChildren(bool write, bool on, bool stopAtRoots);
    PDeviceNode* findAutomationRoot();
    IDeviceAutomation* findNearestAutomation();
    void onSwitchEdited(UValue* value, bool write);

    FControllerPart<PDeviceNode> controllerPart{this};
    DeviceNodePart deviceNodePart{this};
    UStringValue* title;
    String className;
    IDeviceAutomation* automation = nullptr;
    UValue* writeEnable;
    UValue* readEnable;
    UValue* disableAutomation = nullptr;
    CmObject* observer = nullptr;
    int32 nodeFlags = 0;
    UValue* presetChoice = nullptr;
    CmLinkedList classIds;
    bool modified = false;
};
