// `TolMedia::PAttributes`, the media attribute set: the bag of named, typed metadata values that
// travels with a medium. The audio file layer fills one when it opens or writes a file, recording
// and export hand one to the file writers, the pool and the dialogs read and copy them.
//
// Entries (`PStringIDMediaAttribute`) are kept sorted by ID (case-sensitive). Removal leaves a
// deleted marker in the list unless option kRemoveOutright is set; markers are stored and restored
// and replaced when the ID is set again. The set is a registered persistent object: attribute form
// (object list "PAttr"), binary form (that same tree in binary) and clone. Created by class name,
// or by the interface id of `IMediaAttributes`. Not locked, one thread at a time, unless made
// shared (makeShared): then every call runs under the set's own re-entrant lock, so that a thread
// that reads values while another changes the set never walks a list being rebuilt. Values are
// copied under that lock; texts and objects are lent as before. A shared set is never used on an
// audio thread.
#pragma once

#include "sequencer/model/media/imediaattributes.h"

class CmOrderedArray;

namespace TolMedia {

class PStringIDMediaAttribute;

class PAttributes : public CmObject, public IMediaAttributes {
public:
    const char8* getClassName() const override { return "TolMedia::PAttributes"; }
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override;
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;
    static FUnknown* newInstance();

    // Bits of the options word.
    enum Options : int32 {
        // Setting an empty value keeps the entry and clears its value.
        kKeepEmpty = 0x01,
        // Stored objects get a reference of the set's own (else the caller's is taken over).
        kRetainObjects = 0x02,
        // Removal takes entries out of the list instead of marking them deleted.
        kRemoveOutright = 0x04,
    };

    // Options of mergeAttributes.
    enum MergeOptions : int32 {
        // Every live source entry is set into the target.
        kMergeAdd = 0x01,
        // Target entries the source holds take the source value and flags.
        kMergeOverwrite = 0x02,
        // Target entries the source lacks are removed.
        kMergeRemove = 0x04,
    };

    // Told of one entry by diffAttributes.
    class DiffHandler {
    public:
        virtual ~DiffHandler() = default;
        virtual void handle(const char8* id, const FTaggedValue& value, int32 flags) = 0;
    };

    // The handlers of diffAttributes; "A" is the first set, "B" the second. Each may be null;
    // a difference without its handler ends the walk.
    struct DiffHandlers {
        DiffHandler* missingInB = nullptr;      // an entry of A that B lacks
        DiffHandler* missingInA = nullptr;      // an entry of B that A lacks
        DiffHandler* differentInA = nullptr;    // A's value where the values differ
        DiffHandler* differentInB = nullptr;    // B's value where the values differ
        DiffHandler* flagsUnknownInB = nullptr; // an entry of A whose flags B cannot report
        DiffHandler* flagsUnknownInA = nullptr; // an entry of B whose flags A cannot report
        DiffHandler* equal = nullptr;           // an entry of A equal in B
    };

    PAttributes() = default;
    // Its own list with a clone of every entry, and the same options word.
    PAttributes(const PAttributes& other);
    PAttributes& operator=(const PAttributes&) = delete;
    ~PAttributes() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // 0 when both hold the same live IDs with equal values (flags are not compared); 1 when other
    // is no media attribute set; else an order by address.
    int32 compare(const CmObject* other) const override;
    // The binary form of the attribute form.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new PAttributes(*this); }

    // IMediaAttributes.
    bool hasAttribute(const char8* id) override;
    int32 getAttribute(const char8* id, FTaggedValue& out) override;
    int32 setAttribute(const char8* id, const FTaggedValue& value, int32 flags) override;
    int32 removeAttribute(const char8* id) override;
    int32 countAttributes() override;
    const char8* getAttributeID(int32 index) override;
    const char8* getAttributeAt(int32 index, int32& flags, FTaggedValue* value) override;
    int32 getAttributeFlags(const char8* id, int32& flags) override;
    int32 setAttributeFlags(const char8* id, int32 flags) override;

    // From now on every call takes the set's own lock (see above). Made before the set is handed to
    // a second thread; a clone is not shared.
    void makeShared();
    bool isShared() const { return sharedLock != nullptr; }

    int32 getOptions() const { return options; }
    void setOptions(int32 value) { options = value; }

    void removeAll();
    // Sets id here with the value and flags it has in source (a `CmObject` value cloned); false
    // when source has no live, convertible value under id.
    bool copyAttribute(const char8* id, IMediaAttributes& source);

    // Copies every entry of source into destination in index order, with its flags; entries
    // flagged kTransient only when all is set. `CmObject` values are cloned. Always true.
    static bool copyAttributes(IMediaAttributes& destination, IMediaAttributes& source, bool all);
    // Walks the live entries of a, then those of b, telling the handlers; true when no difference
    // was found, false also when a difference had no handler.
    static bool diffAttributes(IMediaAttributes& a, IMediaAttributes& b, const DiffHandlers& handlers);
    // See MergeOptions.
    static void mergeAttributes(IMediaAttributes& source, IMediaAttributes& target, int32 mergeOptions);

private:
    // The entry with id, deleted or not, or null.
    PStringIDMediaAttribute* find(const char8* id) const;
    int32 indexOf(const char8* id) const;
    PStringIDMediaAttribute* liveEntry(const char8* id) const;
    bool makeEntries();

    struct SharedLock;
    // Holds the shared lock, when there is one, while it lives.
    class Guard {
    public:
        explicit Guard(const PAttributes& set);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        SharedLock* lock;
    };

    CmOrderedArray* entries = nullptr;
    int32 options = 0;
    SharedLock* sharedLock = nullptr;
};

} // namespace TolMedia
