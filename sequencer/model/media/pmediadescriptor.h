// `PMediaDescriptor`, the pool's entry for one medium: the medium's file, a history number that
// tells versions of the same file apart, an origin time, an asset id, the pool it belongs to, the
// online state of its files and a list of additional named values (the medium kinds keep their
// own settings there). It is a list node, so a medium can hold events of its own (an audio clip's
// regions and markers), and the base of `PAudioClip`, which overrides most medium queries; the
// plain descriptor answers them for a medium of unknown kind. Other components reach it through
// `IMediaDescriptor`.
//
// Display name: the file name without its extension, followed by " (n + 1)" when the history
// number n is above 0 ("Take (3)" for history number 2); empty without a path.
//
// Stored forms. Attribute form, after the node's keys: "Path" (an `FNPath`), "History Number"
// (only above 0), "Origin Time" (only when not 0), "AssetOID" (only when not empty) and
// "Additional Attributes" (the entries not marked unstored). Restore also reads the keys
// "History" and "Flags" that earlier files of this program carry. Binary form (class version 1):
// the node's form, the path object (may be null), the asset id string, an int16 0, the int32
// history number, the double origin time, then the int32 count of the stored additional entries
// and each entry's own form; an entry that fails to read alone is dropped. A version-0 record has
// no entries. This program wrote its descriptors in a layout of its own before: the path object,
// int32 flags, double origin time, int32 history number, the asset id string, then at version 0 the
// entries as one archived tree (may be null), at version 1 the counted entries. Which records are
// in that layout is `isEarlierLayoutRecord`'s answer: for a plain descriptor, a version-0 record
// read while `CopyModeFlags::kEarlierLinuxLayout` is set (a file of this program's platform); the
// audio clip answers for its own records. Counts are checked against what the stream holds before
// anything is made. Storing or saving sets the archived mark unless the restore-mode word has kCopy or
// kFileRestoreB; restoring or loading sets it unless the word has kCopy.
//
// Registered as "PMediaDescriptor" (class version 1). Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/media/imediadescriptor.h"

class FAttributes;
class FNPath;
class FStream;
class PPool;

class PMediaDescriptor : public MListNode, public IMediaDescriptor {
public:
    FOBJECT_TYPE(PMediaDescriptor, MListNode)
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;
    static FUnknown* newInstance();

    // The class version the binary form is written with; from kCountedEntriesVersion on the
    // additional attributes follow as counted entries.
    static constexpr int16 kClassVersion = 1;
    static constexpr int16 kCountedEntriesVersion = 1;

    // The keys of the attribute form.
    static constexpr const char8* kPathKey = "Path";
    static constexpr const char8* kHistoryNumberKey = "History Number";
    static constexpr const char8* kOriginTimeKey = "Origin Time";
    static constexpr const char8* kAssetKey = "AssetOID";
    // Keys of earlier files of this program, still read.
    static constexpr const char8* kEarlierHistoryKey = "History";
    static constexpr const char8* kEarlierFlagsKey = "Flags";
    // The additional entry that holds an object reference of the medium.
    static constexpr const char8* kReferenceKey = "sRef";

    // Bits of the state flags word.
    enum StateFlags : int32 {
        // A recording: placed in the record folder, moved to and from the Trash folder by use.
        kRecorded = 0x01,
        // A file the pool made or imported as new: offered for deletion when the project is
        // closed without saving.
        kNewFile = 0x04,
        // Written to or read from a project.
        kArchived = 0x08,
        kOnlineChecked = 0x10,
        // Every file of the medium exists.
        kOnline = 0x20,
    };

    // Told of every descriptor: changed when a change reached it, mayProceed and event when a
    // caller asks (askObservers / tellObservers).
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void changed(PMediaDescriptor* descriptor) = 0;
        virtual bool mayProceed(PMediaDescriptor* descriptor, CmObject* object) = 0;
        virtual void event(PMediaDescriptor* descriptor, CmObject* object) = 0;
    };
    // The process-wide observer list, in order. Not owned.
    static void addObserver(Observer* observer);
    static void removeObserver(Observer* observer);
    // False as soon as one observer answers false; true for an empty list.
    static bool askObservers(PMediaDescriptor* descriptor, CmObject* object);
    static void tellObservers(PMediaDescriptor* descriptor, CmObject* object);

    // What a descriptor asks of the pool it belongs to, installed by the pool code (null: none of
    // these steps run). Kept apart so that the descriptor does not depend on the pool's surface.
    class PoolLink {
    public:
        virtual ~PoolLink() = default;
        // The pool's interface, null when it offers none.
        virtual IMediaPool* interfaceOf(PPool& pool) = 0;
        // Into the pool's default folder; the pool becomes the medium's pool and takes over the
        // reference the medium adds for it.
        virtual void insertMedium(PPool& pool, PMediaDescriptor& medium) = 0;
        virtual bool isInTrash(PPool& pool, PMediaDescriptor& medium) = 0;
        virtual void moveMediumToTrash(PPool& pool, PMediaDescriptor& medium) = 0;
        virtual void restoreMediumFromTrash(PPool& pool, PMediaDescriptor& medium) = 0;
        // A change message of the medium, passed on to the pool's dependents.
        virtual void notify(PPool& pool, PMediaDescriptor& medium, int32 message) = 0;
        // The pool's rename of the medium's file; true on success.
        virtual bool renameMediumFile(PPool& pool, PMediaDescriptor& medium, const char16* newName,
                                      int32 option) = 0;
    };
    static void setPoolLink(PoolLink* link);
    static PoolLink* getPoolLink();

    // A copy of path is kept (null: none); the display name is derived without notification.
    explicit PMediaDescriptor(const FNPath* path = nullptr);
    // Copies the node part, the path, the asset id and the origin time; history number 0, no
    // pool, state flags 0.
    PMediaDescriptor(const PMediaDescriptor& other);
    PMediaDescriptor& operator=(const PMediaDescriptor&) = delete;
    ~PMediaDescriptor() override;

    CmObject* clone() const override { return new PMediaDescriptor(*this); }
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return MListNode::addRef(); }
    uint32 release() override { return MListNode::release(); }

    // --- medium queries (the audio clip overrides most of them) ---

    // False without a path; else checkOnline once (until the checked flag is cleared), then the
    // online flag.
    virtual bool isOnline();
    // The file for index 0, null otherwise. No reference.
    virtual FNPath* getPath(int32 index = 0) const;
    // False for an index other than 0; else a copy of path replaces the file (null: none), the
    // checked flag is cleared and, with a path, the display name is derived with notification.
    virtual bool setPath(const FNPath* newPath, int32 index = 0);
    virtual int32 getPathCount() const { return 1; }
    // The file at index is an absolute native path and exists.
    virtual bool fileExists(int32 index) const;
    // False without a path; true when the file does not exist (a path that is not absolute names
    // none); else the file system's answer to moving it to the trash (toRecycleBin) or deleting it.
    virtual bool deleteFile(bool toRecycleBin);
    // Renames the first file inside its own folder. Only a plain file name is taken: no
    // separator, not "." or "..". False without a path, for a path that is not absolute or when
    // the file system refuses; else the display name is derived with notification.
    virtual bool renameFile(const char16* newName);
    // The file system's answer for that file.
    virtual bool isOnRemovableVolume(int32 index) const;
    PPool* getPool() const { return pool; }
    // No reference.
    virtual void setPool(PPool* newPool) { pool = newPool; }
    // A medium in a pool that belongs to a project takes no other root than that project's: an
    // event of another open project that plays it (pasted there) reaches it with that project's
    // root, and would leave it pointing at that root once the other project closed.
    bool acceptsRoot(const MRoot* newRoot) const;
    // Nothing for a root the medium does not accept; else the list node's.
    void setRoot(MRoot* newRoot) override;
    // The frame count at the sample rate, in seconds (0 without a rate).
    virtual double getLengthSeconds() const;
    virtual int64 getFrameCount() const { return 0; }
    virtual float getSampleRate() const { return 0.0f; }
    // "%.3f kHz   %lld Frames   " and the length text. True.
    virtual bool getInfoText(String& out) const;
    // The description of the file's type; false without a file.
    virtual bool getTypeText(String& out) const;
    virtual bool getMetadataText(String& out) const;
    // The last modification as the locale's date, three blanks and the time without seconds;
    // false when the file times cannot be read.
    virtual bool getDateText(String& out) const;
    // Below 60 s "%.3lf s"; else the seconds time text without its milliseconds and " m", from
    // 3600 s on " h". True.
    virtual bool getLengthText(String& out) const;
    // The pool cache file's block of the medium: none for a plain descriptor.
    virtual bool writeCacheData(FStream& stream);
    virtual bool readCacheData(FStream& stream);
    virtual void releaseCacheData() {}
    // Clears the changed state kept by the medium (nothing here).
    virtual void clearDirty() {}

    // --- descriptor state ---

    int32 getStateFlags() const { return stateFlags; }
    void setStateFlag(int32 bits, bool on) { stateFlags = on ? (stateFlags | bits) : (stateFlags & ~bits); }
    bool hasStateFlag(int32 bits) const { return (stateFlags & bits) != 0; }
    int32 getHistoryNumber() const { return historyNumber; }
    // A changed number is kept and the display name derived with notification.
    void setHistoryNumber(int32 number);
    // The display name from path and history number; with notify through the node's name setter.
    void refreshDisplayName(bool notify);
    // Whether every file exists now: sets the online flag and the checked flag. A medium found
    // missing before whose files came back is marked changed (0x1001) and tells its dependents.
    bool checkOnline();
    // Whether every file exists now, without touching the flags.
    bool checkFilesExist() const;
    const String& getAssetOID() const { return assetOID; }
    void setAssetOID(const char8* text);
    void setAssetOID(const char16* text);
    double getOriginTime() const override { return originTime; }
    // Marks the node changed (0x2000) and tells its dependents.
    void setOriginTime(double seconds) override;
    // The additional attribute list, made on first use.
    FAttributes& getAdditional();
    FAttributes* findAdditional() const { return additional; }
    // The object under kReferenceKey (no reference added), null without one.
    CmObject* getReference() const;
    bool hasReference() const { return getReference() != nullptr; }
    // Keeps a reference to object under kReferenceKey; null removes it.
    void setReference(CmObject* object);
    // The descriptor as an audio clip, else null.
    static PMediaDescriptor* asAudioClip(PMediaDescriptor* descriptor);

    // --- IMediaDescriptor ---
    FUnknown* getFilePath() override;
    int32 setFilePath(FUnknown* path) override;
    const char16* getDisplayName() override;
    int32 setAttribute(const char8* id, const FTaggedValue& value, bool persistent) override;
    int32 getAttribute(const char8* id, FTaggedValue& out) override;
    int32 hasAttribute(const char8* id) override;
    int32 removeAttribute(const char8* id) override;
    int32 renameFile(const char16* newName, int32 option) override;
    void markRecorded() override { stateFlags |= kRecorded; }
    void setMark() override { stateFlags |= kNewFile; }
    IMediaPool* getOwningPool() override;

    // --- node ---
    // Pulls a medium that an event of the project plays into the root's pool, moves a recording
    // no such event plays to the Trash and back, tells the observers and passes the change to
    // the pool.
    void onChangeDelivered(int32 message) override;
    // On a root that queues changes: asks for a delivery (notifies), so that the step above runs
    // with the root's next update pass.
    void placementChanged() override;
    // Same frame count, same number of files, and equal files at every index where both have one.
    bool isEqual(const CmObject* other) const override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

protected:
    // Whether the record being loaded carries the descriptor part in this program's earlier
    // layout. Asked by load once the node's form and the path were read.
    virtual bool isEarlierLayoutRecord(CmArchive& archive) const;

private:
    bool loadEarlierLayout(CmArchive& archive);
    void markArchived(bool storing);

    int32 stateFlags = 0;
    FNPath* path = nullptr;
    PPool* pool = nullptr;
    String assetOID;
    double originTime = 0.0;
    int32 historyNumber = 0;
    FAttributes* additional = nullptr;
};
