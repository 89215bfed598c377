// `PMediaDescriptor`, the pool's entry for one medium in its least form: the medium's path, the
// pool it belongs to, a flags word, the origin time, the history number, the asset id and a list
// of additional attributes (named values that the medium kinds keep for themselves). It is a list
// node, so a medium can hold events of its own (an audio clip's regions and markers).
//
// Stored forms. Attribute form: "Path" (an `FNPath`), "Flags", "Origin Time", "History",
// "AssetOID" and "Additional Attributes" (a tree), with the node's own keys. Binary form (class
// version 1): the node's binary form, then the path object (may be null), int32 flags, 64-bit
// float origin time, int32 history number, the asset id string and the additional attributes as
// the int32 count of the stored entries (not marked unstored, no pointer cells) followed by each
// entry's binary form; an entry that fails to read alone is dropped. Files of class version 0
// hold the additional attributes as one archived tree (may be null) instead, and are still read.
// Descriptors written to or read from a project get flag bit 3. Registered as
// "PMediaDescriptor" (no creator). Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/edit/nodes/mlistnode.h"

class FAttributes;
class FNPath;
class PPool;

class PMediaDescriptor : public MListNode {
public:
    FOBJECT_TYPE(PMediaDescriptor, MListNode)
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;

    // The class version the binary form is written with; from kCountedEntriesVersion on the
    // additional attributes are counted entries.
    static constexpr int16 kClassVersion = 1;
    static constexpr int16 kCountedEntriesVersion = 1;

    // Bits of the descriptor flags word.
    enum DescriptorFlags : int32 {
        kNewRecording = 0x01,
        kFromGivenSource = 0x04,
        kInProject = 0x08,
        kOnlineChecked = 0x10,
        kOnline = 0x20,
    };

    explicit PMediaDescriptor(const FNPath* path = nullptr);
    // Copies the path, flags, origin time, history number, asset id and additional attributes.
    PMediaDescriptor(const PMediaDescriptor& other);
    PMediaDescriptor& operator=(const PMediaDescriptor&) = delete;
    ~PMediaDescriptor() override;

    // Null when none. No reference.
    FNPath* getPath() const { return path; }
    // A copy of path is kept; null clears it. The node name follows the file name.
    virtual void setPath(const FNPath* newPath);
    PPool* getPool() const { return pool; }
    virtual void setPool(PPool* newPool) { pool = newPool; }
    int32 getDescriptorFlags() const { return descriptorFlags; }
    void setDescriptorFlag(int32 bits, bool on) {
        descriptorFlags = on ? (descriptorFlags | bits) : (descriptorFlags & ~bits);
    }
    double getOriginTime() const { return originTime; }
    virtual void setOriginTime(double seconds) { originTime = seconds; }
    int32 getHistoryNumber() const { return historyNumber; }
    void setHistoryNumber(int32 number) { historyNumber = number; }
    const String& getAssetOID() const { return assetOID; }
    void setAssetOID(const char16* text);
    // The additional attribute list, made on first use.
    FAttributes& getAdditional();
    FAttributes* findAdditional() const { return additional; }
    // False without a path; else whether the medium's files exist (determined on first use).
    virtual bool isOnline();
    // Whether the medium's files exist; the descriptor's own answer is the path's existence.
    virtual bool checkFilesExist();
    // Clears the changed state kept by the medium (nothing here).
    virtual void clearDirty() {}

    bool isEqual(const CmObject* other) const override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

private:
    FNPath* path = nullptr;
    PPool* pool = nullptr;
    int32 descriptorFlags = 0;
    double originTime = 0.0;
    int32 historyNumber = 0;
    String assetOID;
    FAttributes* additional = nullptr;
};
