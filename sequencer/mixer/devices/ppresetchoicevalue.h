// Presets of device nodes: the preset bank a node may have, its presets, and the preset choice
// value through which a node selects and applies them.
//
// The concrete banks (and the presets they keep, which store and apply the node's snapshot)
// belong to the mixer model and plug-in hosting above this layer; here are the bank's tree, its
// flat numbering and the operations a node relies on. `PDeviceNode::getPresetBank` answers null until a class
// replaces it. The area that owns the banks may also install a maker so that nodes get its own kind of choice
// value (with a menu of the bank's presets, say); without one the plain value below is made.
//
// A choice value holds a reference on its bank and none on its node (the node owns the value
// and is its controller). Main thread only, as the nodes.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/fnode.h"
#include "sequencer/ui/values/uvalue.h"

class CmContainer;
class FAttributes;

class PDeviceNode;
class PPresetEditController;

// One preset of a bank: it applies itself to a node (normally by applying the snapshot it keeps).
class PPreset : public CmObject {
public:
    FOBJECT_TYPE(PPreset, CmObject)

    // False when the preset could not be applied, or applied only in part.
    virtual bool applyTo(PDeviceNode* node) = 0;
};

// The preset bank of a node class (a channel's, a plug-in's or a plug-in unit's): the node through
// which a device node offers named presets. Banks form a tree (the children that are banks are
// the sub-banks); every preset of the tree also has one flat index, depth first: a bank's own
// presets, then those of each sub-bank in child order. The node's preset choice value holds that
// flat index.
//
// The virtual operations answer "nothing" (false, null, -1) here; the concrete banks (the host's
// preset banks of the mixer, the plug-ins' program lists) answer what they keep. A bank that is
// not editable refuses a rename (false).
//
// Stored form: "PresetBankName" (the name), then the node part ("IDString", "Children"); a record
// without "PresetBankName" takes the name from "IDString".
class PPresetBank : public FNode {
public:
    FOBJECT_TYPE(PPresetBank, FNode)

    static constexpr const char8* kNameKey = "PresetBankName";
    // What the dependents hear from notifyBankChanged.
    static constexpr int32 kBankChanged = 1;
    static constexpr const char8* kIdKey = "IDString";

    PPresetBank() = default;
    // The name and the node part.
    PPresetBank(const PPresetBank& other);

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // What kind of bank this is for its users (2 the host's preset banks); 0 here.
    virtual int32 getBankKind() { return 0; }
    virtual const char8* getBankIdText() { return nullptr; }
    virtual bool isEditable() { return false; }
    // Sets the name when the bank is editable; false (nothing changed) when it is not.
    virtual bool renameBank(const char16* text);
    // Sets the name and the node ID (made unique among the siblings as the node rule says).
    virtual void setName(const char16* text);
    using FNode::setName;
    virtual const String& getBankName() { return name; }

    virtual int32 countPresets() = 0;
    // The name of the preset whose data equals data (indexOfPreset); empty when none does.
    virtual String getPresetNameOf(FAttributes* data);
    // Empty for an index the bank does not have.
    virtual String getPresetName(int32 /*index*/) { return String(); }
    virtual bool canRenamePresets() { return false; }
    virtual bool renamePreset(const char16* /*text*/, int32 /*index*/) { return false; }
    // Recalls data into node; false here.
    virtual bool applyPreset(CmObject* /*data*/, PDeviceNode* /*node*/) { return false; }
    // Sets the node's preset choice value to the preset's flat index (index 0 or more); a bank of
    // preset objects (getPreset) applies the preset to the node first. True.
    virtual bool recallPreset(int32 index, PDeviceNode* node);
    // The node's hooks around a recall (PDeviceNode::beforePresetRecall, afterPresetRecall); true
    // without a node.
    virtual bool beforeRecall(int32 index, PDeviceNode* node, CmObject* data);
    virtual bool afterRecall(int32 index, PDeviceNode* node, CmObject* data);
    virtual bool storePreset(CmObject* /*object*/, const char16* /*text*/) { return false; }
    virtual bool replacePreset(int32 /*index*/, CmObject* /*object*/, const char16* /*text*/) {
        return false;
    }
    virtual bool removePreset(int32 /*index*/) { return false; }
    // False for no or an empty collection; otherwise each member that is an `FAttributes` found by
    // indexOfPreset is removed, and the answer is the AND of those removals.
    virtual bool removePresets(CmContainer* collection);
    virtual bool canRemovePreset(int32 /*index*/) { return false; }
    // The pane that edits the preset at index in the bank editor (a reference for the caller);
    // none here.
    virtual PPresetEditController* createPresetEditor(int32 /*index*/) { return nullptr; }
    // The preset's data (a reference for the caller), or null.
    virtual FAttributes* getPresetData(int32 /*index*/) { return nullptr; }
    virtual int32 indexOfPreset(FAttributes* /*data*/) { return -1; }
    virtual int32 countSubBanks() { return countChildren(); }
    virtual PPresetBank* getSubBank(int32 index);
    virtual PPresetBank* createSubBank(const char16* /*text*/) { return nullptr; }
    virtual bool canCreateSubBank() { return false; }

    // The preset at index, without a reference added; null out of range (banks whose presets
    // apply themselves).
    virtual PPreset* getPreset(int32 index) = 0;
    // The index of the preset the node currently shows (-1 when none).
    virtual int32 getCurrentIndex(PDeviceNode* node) = 0;

    // Tree arithmetic over the sub-banks (children that are no bank do not count).
    int32 getTotalPresetCount();
    int32 getFlatOffset();
    // index + the flat offset for one of the bank's own presets, else -1.
    int32 getFlatIndex(int32 index);
    // The bank holding the preset with that flat index and its local index; null beyond the tree.
    PPresetBank* locatePreset(int32 flatIndex, int32& localIndex);
    void getChangeHint(int32& first, int32& delta) const {
        first = hintFirst;
        delta = hintDelta;
    }
    // On the root bank: stores the hint, tells the dependents (change 1), then clears the hint.
    void notifyBankChanged(int32 first, int32 delta);

    static PPresetBank* cast(FNode* node);

protected:
    String name;
    int32 hintFirst = 0;
    int32 hintDelta = 0;
};

// The preset choice value of a node: the flat index of the node's current preset in its bank
// tree. Its controller is the node, which recalls the chosen preset when the value is edited
// (the node locates the index in its tree and asks the bank holding it to recall the preset).
//
// Its text is the current preset's name (empty while the tree holds no presets); a text typed
// into it renames that preset when its bank allows renaming. The value is a dependent of its
// bank while attached: when the bank announces a change (notifyBankChanged's hint first, delta)
// the index follows the presets it stands for: a removed current preset gives way to the bank's
// current index for the node, later presets shift by delta. A bank that goes detaches the value.
class PPresetChoiceValue : public UValue {
public:
    CMOBJECT_CLASS(PPresetChoiceValue, UValue)

    // Holds a reference on bank (which may be null) and becomes its dependent; the index is kept
    // as given.
    PPresetChoiceValue(PDeviceNode* node, PPresetBank* bank, int32 index);
    PPresetChoiceValue();
    PPresetChoiceValue(const PPresetChoiceValue& other);
    ~PPresetChoiceValue() override;

    CmObject* clone() const override { return new PPresetChoiceValue(*this); }

    // Limited to the bank's presets (0 without presets); dependents hear 1 when it changes.
    void setValue(int32 value) override;
    int32 getValue() const override { return index; }
    int32 getMin() const override { return 0; }
    // The last preset's flat index over the bank's tree; 0 without a bank or presets.
    int32 getMax() const override;
    // The name of the preset at the current index; empty while the tree holds no presets.
    void toString(String& out) override;
    // Typing into the field: renames the current preset when its bank renames presets (the
    // dependents hear 1 when it agreed); otherwise nothing changes.
    void plugSetText(const char16* text) override;
    // From the bank: its change hint moves the index (see above); its destruction detaches.
    void notify(CmObject* sender, int32 message) override;

    // With a node: leaves the old bank, becomes a dependent of the new one (a reference held),
    // sets the index to number and tells the dependents. Nothing without a node.
    void attachBank(PPresetBank* newBank, int32 number);

    PDeviceNode* getNode() const { return node; }
    PPresetBank* getBank() const { return bank; }
    // The preset at the current index, or null.
    PPreset* getSelectedPreset() const;
    // The bank holding the preset at the current index and its local index there; null (local
    // -1) without a bank or beyond the tree.
    PPresetBank* locateCurrent(int32& localIndex) const;

    // The object when its type test accepts "PPresetChoiceValue", else null.
    static PPresetChoiceValue* cast(CmObject* object);

    // Makes the choice value of node for bank at index, the node as its controller: through the
    // installed maker, else a plain `PPresetChoiceValue`. One reference for the caller.
    static PPresetChoiceValue* make(PDeviceNode* node, PPresetBank* bank, int32 index);
    // Installed by the area that owns the banks; null restores the plain value. The maker
    // answers a new value with one reference (make sets the controller).
    using Maker = PPresetChoiceValue* (*)(PDeviceNode* node, PPresetBank* bank, int32 index);
    static void setMaker(Maker maker);

protected:
    PDeviceNode* node = nullptr;
    PPresetBank* bank = nullptr;
    int32 index = 0;
};
