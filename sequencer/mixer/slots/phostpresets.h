// The host's own preset banks: `PHostPresets` keeps a device node's presets as a preset list of
// the preset pool (a folder of preset files named by the bank ID inside the presets folder), and
// its sub-banks mirror that list's sub-lists (sub-folders). `FAttribPreset` is the attribute tree
// that holds one such preset: the device node's snapshot.
//
// Recall applies the preset's snapshot to the node (with the node's before- and after-recall
// hooks) and sets the node's preset choice value to the preset's flat index. Store writes the
// node's snapshot as a new preset, under the given name or one the user is asked for.
//
// Stored forms: attributes "Bank Name", "Storage Type", "Bank ID"; the binary archive form a
// version (written 0; above kMaxVersion the load fails and the bank stays as it was), the name,
// the storage type (-1 when it cannot be read) and the bank ID. After either restore the bank looks
// up its list and makes one sub-bank per sub-list. Without a list the bank is empty and every
// list operation answers false or null.
//
// The bank holds its list (a holder's reference on a folder list); a clone holds one of its own.
// Main thread only.
#pragma once

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/ppresetchoicevalue.h"
#include "sequencer/ui/presets/upresetlistvalue.h"

class FPresetList;

class FAttribPreset : public FAttributes {
public:
    CMOBJECT_CLASS(FAttribPreset, FAttributes)

    FAttribPreset() = default;
    FAttribPreset(const FAttribPreset& other) = default;
    CmObject* clone() const override { return new FAttribPreset(*this); }
};

class PHostPresets : public PPresetBank {
public:
    CMOBJECT_CLASS(PHostPresets, PPresetBank)

    static constexpr const char8* kBankNameKey = "Bank Name";
    static constexpr const char8* kStorageTypeKey = "Storage Type";
    static constexpr const char8* kBankIdKey = "Bank ID";
    static constexpr int32 kBankKind = 2;
    // The highest binary version a load accepts.
    static constexpr int32 kMaxVersion = 100;

    PHostPresets();
    // Name, storage type, bank ID and list (a reference of its own), pending name; no sub-banks.
    PHostPresets(const PHostPresets& other);
    PHostPresets& operator=(const PHostPresets&) = delete;
    ~PHostPresets() override;

    CmObject* clone() const override { return new PHostPresets(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    int32 getBankKind() override { return kBankKind; }
    const char8* getBankIdText() override { return bankIdText.text8(); }
    int32 countPresets() override;
    String getPresetName(int32 index) override;
    bool applyPreset(CmObject* data, PDeviceNode* node) override;
    // Applies the preset, then sets the node's choice value; false when nothing was applied.
    bool recallPreset(int32 index, PDeviceNode* node) override;
    int32 getCurrentIndex(PDeviceNode*) override { return 0; }
    PPreset* getPreset(int32) override { return nullptr; }
    bool storePreset(CmObject* object, const char16* text) override;
    bool replacePreset(int32 index, CmObject* object, const char16* text) override;
    bool removePreset(int32 index) override;
    FAttributes* getPresetData(int32 index) override;
    // The first preset whose binary archive form equals data's byte for byte, or -1.
    int32 indexOfPreset(FAttributes* data) override;
    PPresetBank* createSubBank(const char16* text) override;
    bool canCreateSubBank() override { return true; }

    int32 getStorageType() const { return storageType; }
    void setStorageType(int32 type) { storageType = type; }
    const String& getBankId() const { return bankIdText; }
    void setBankId(const char16* id);
    // The list, looked up in the preset pool on first use; null when there is none.
    FPresetList* getPresetList();
    // Holds list (a holder's reference) in place of the pool's (tests, sub-banks).
    void setPresetList(FPresetList* list);

    // The preset data a store writes: a device node's snapshot in a new `FAttribPreset`, an
    // `FAttributes` itself (a new reference), else null.
    static CmObject* createPresetData(CmObject* object);

private:
    class DataHook : public IPresetDataProvider {
    public:
        CmObject* getPresetData(FObject* target) override;
        bool setPresetData(FObject*, CmObject*) override { return false; }
    };
    class NameSource : public IPresetNameSource {
    public:
        explicit NameSource(PHostPresets* owner) : owner(owner) {}
        bool provideName(CmObject* object, String& out) override;
        PHostPresets* owner;
    };

    // One sub-bank per sub-list of the list, each mirroring its own sub-lists.
    void makeSubBanks();

    DataHook dataHook;
    NameSource nameSource{this};
    int32 storageType = 0;
    String bankIdText;
    FPresetList* list = nullptr;
    bool listLookedUp = false;
    String pendingName;
    bool hasPendingName = false;
};
