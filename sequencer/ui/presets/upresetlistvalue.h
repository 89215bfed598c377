// `UPresetListValue`: the observable value through which the UI works with one preset list. Its
// integer is the selected preset as a flat index over the whole list tree (breadth-first: the top
// list's presets, then each sub-list's in queue order), -1 for none; its text is the preset's
// name; selecting a preset applies it. Preset hooks (`IPresetHook`, the standard one being
// `UPresetControllerHook` with Save, Remove and Rename) add positions after the presets.
//
// Object form: the value shows presets for one settings object, held through a preset pointer
// whose owner is the value. Storing keeps a copy (or, with storage mode 1, an attribute snapshot);
// applying replaces the object everywhere it is shown (or restores it from the snapshot). An
// object read from a preset is applied only when it is of the pointed object's class (a snapshot
// only when it is an attribute set); otherwise "Preset is invalid!" is shown and the value
// deselects. Target form: a provider makes preset objects from the target and applies them.
//
// Names are asked for through the dialogs' text input (idialogs.h) and clashes through the
// alert seam (alerthook.h), so the value needs no window. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/uvalue.h"

#include <vector>

class FPresetList;
class FPresetPointer;
class UMenu;

// An entry of a preset menu's action block.
class IPresetHook : public FUnknown {
public:
    // {5D7CEF77-3A10-48BE-B6E0-C9149579F055}
    static constexpr TUID iid = makeTUID(0x5D7CEF77, 0x3A1048BE, 0xB6E0C914, 0x9579F055);

    virtual int32 getActionCount() = 0;
    // The text shown for the action; null for an index it does not have.
    virtual const char16* getActionTitle(int32 index) = 0;
    virtual bool doAction(int32 index, FObject* target, class IPresetDataProvider* provider) = 0;

protected:
    ~IPresetHook() = default;
};

// The target form's source of preset objects (offered by the component that makes the value).
class IPresetDataProvider {
public:
    // A new object for the caller, or null.
    virtual CmObject* getPresetData(FObject* target) = 0;
    virtual bool setPresetData(FObject* target, CmObject* object) = 0;

protected:
    ~IPresetDataProvider() = default;
};

// Supplies the name a preset is stored under without asking the user.
class IPresetNameSource {
public:
    // False cancels the store.
    virtual bool provideName(CmObject* object, String& name) = 0;

protected:
    ~IPresetNameSource() = default;
};

class UPresetListValue : public UValue {
public:
    CMOBJECT_CLASS(UPresetListValue, UValue)

    // The mode bits.
    enum Mode : int16 {
        kStorageModeMask = 0xF,
        kAttributeSnapshots = 1, // storage mode 1; bit 0 alone decides how a store snapshots
        kDepthFirstMenu = 0x20,
        kNoSubListPrefix = 0x40,
    };
    // checkPresetName's answers besides a preset index.
    enum NameCheck : int32 { kNewName = -1, kGiveUp = -2, kAskAgain = -3 };

    // Made by class name: no list, mode 0, no target, no name source, index -1, empty none text.
    UPresetListValue();
    // Object form: takes the list (acquire); points to object with the value as owner and selects
    // the preset equal to it.
    UPresetListValue(CmObject* object, FPresetList* list, int16 mode);
    // Target form: the mode keeps flags but bits 0, 2 and 3 and gets bit 1 (copies).
    UPresetListValue(FObject* target, FPresetList* list, IPresetDataProvider* provider, int16 flags);
    UPresetListValue(const UPresetListValue& other);
    UPresetListValue& operator=(const UPresetListValue&) = delete;
    ~UPresetListValue() override;

    CmObject* clone() const override { return new UPresetListValue(*this); }

    // The pointed object changed or was replaced: select the preset equal to it.
    void notify(CmObject* sender, int32 message) override;
    // "MenuSelect" sets the value to its "Tag"; every message counts as handled.
    int32 handleMessage(FMessage* message) override;
    void setValue(int32 value) override;
    int32 getValue() const override { return index; }
    int32 getMin() const override;
    int32 getMax() const override;
    void toString(String& out) override;
    void saveState(State& state) const override;
    void restoreState(const State& state) override;
    // Selects (and applies) the first preset of exactly that name; -1 when none has it.
    void plugSetText(const char16* text) override;

    void setNoneText(const char16* text);
    // Stores the current object (or the provider's data) as a preset, asking for a name (title:
    // the dialog's, null for the standard one). False when cancelled, refused or not written.
    bool storePreset(const char16* title);
    bool removeCurrentPreset();
    bool getCurrentPresetName(String& out);
    // Null asks for the name. False when cancelled, refused or the list could not rename.
    bool renameCurrentPreset(const char16* newName);
    bool canModifyCurrentPreset();

    // The list and preset index the current flat index stands for.
    bool locateCurrentPreset(FPresetList*& list, int32& presetIndex) const;
    // The list and preset index of any flat index; false for none.
    bool locate(int32 flatIndex, FPresetList*& list, int32& presetIndex) const;
    // The presets with the hooks' actions after them; a new menu for the caller.
    UMenu* buildPresetMenu();
    // Holds a reference to hook, which answers `IPresetHook`.
    void addPresetHook(FUnknown* hook);
    bool applyCurrentPreset();
    // kNewName, kGiveUp, kAskAgain or the index of the preset to overwrite.
    // A folder list compares the name its file would give the preset.
    int32 checkPresetName(FPresetList* inList, const String& name, bool offerOverwrite);
    // The flat index of the list's first preset, -1 when it is not in the tree.
    int32 getListOffset(const FPresetList* inList) const;

    void setNameSource(IPresetNameSource* source) { nameSource = source; }
    // The target form's target and provider went (a value may outlive them in the views that
    // hold it): from now on nothing is asked of them.
    void detachTarget() {
        target = nullptr;
        provider = nullptr;
    }
    FPresetList* getList() const { return list; }
    int16 getMode() const { return mode; }
    // The object of the object form, or null.
    CmObject* getObject() const;
    FObject* getTarget() const { return target; }
    const String& getNoneText() const { return noneText; }

private:
    // Presets in the whole tree.
    int32 countAllPresets() const;
    bool updatesSuspended() const { return hasFlag(kNotifyOff); }
    void syncSelection();
    // Asks for a name; false when cancelled or nothing can ask.
    bool askName(const char16* title, const String& proposal, String& out);
    IPresetHook* hookAt(size_t i) const;
    // The hook whose block holds the flat position (at or past presets, the count of all presets;
    // each block is its separator and then its actions) and the action's index in it, -1 for the
    // separator; null past the last block.
    IPresetHook* hookAtPosition(int32 position, int32 presets, int32& action) const;

    FPresetList* list = nullptr;
    int32 index = -1;
    String noneText;
    std::vector<FUnknown*> hooks;
    IPresetNameSource* nameSource = nullptr;
    int16 mode = 0;
    FPresetPointer* pointer = nullptr;
    FObject* target = nullptr;
    IPresetDataProvider* provider = nullptr;
};

// The standard hook: "Save Preset" (with "..." when asked), "Remove Preset", "Rename Preset".
class UPresetControllerHook : public CmObject, public IPresetHook {
public:
    CMOBJECT_CLASS(UPresetControllerHook, CmObject)
    FOBJECT_DECLARE_UNKNOWN

    UPresetControllerHook() = default;
    UPresetControllerHook(UPresetListValue* value, bool saveWithDots)
        : value(value), saveWithDots(saveWithDots) {}
    UPresetControllerHook(const UPresetControllerHook& other)
        : CmObject(other), IPresetHook(), value(other.value), saveWithDots(other.saveWithDots) {}

    CmObject* clone() const override { return new UPresetControllerHook(*this); }

    int32 getActionCount() override { return 3; }
    const char16* getActionTitle(int32 actionIndex) override;
    bool doAction(int32 actionIndex, FObject* target, IPresetDataProvider* provider) override;

private:
    UPresetListValue* value = nullptr; // not counted
    bool saveWithDots = false;
};

// Preset menus of a list: items tagged with their flat index (target as their target), the
// current one checked; sub-lists become sub-menus, before the presets of their level
// (breadth-first) or in item order (depth-first). A null menu makes a new one.
UMenu* buildPresetMenuBreadthFirst(FPresetList* list, int32 current, FObject* target, UMenu* menu,
                                   bool separatorFirst);
UMenu* buildPresetMenuDepthFirst(FPresetList* list, int32 current, FObject* target, UMenu* menu);
