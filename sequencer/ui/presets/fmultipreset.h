// `FMultiPreset`: one preset made of several member settings objects, applied member by member.
//
// A multi-preset that is not a copy holds each member through a preset pointer it owns, so a
// member's changes reach it through the pointer registry; it collects the changed members and
// tells its own dependents once, deferred. A copy (made by cloning) owns a clone of every member
// and follows nothing. Replacing a multi-preset by another replaces the members pairwise, and
// only when both have the same number of members and every member is of the class of the member
// it replaces; a multi-preset is never swapped as a whole. Main thread only.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"

class CmContainer;

class FMultiPreset : public CmObject {
public:
    CMOBJECT_CLASS(FMultiPreset, CmObject)

    static constexpr const char8* kClassName = "FMultiPreset";
    // The attribute keys.
    static constexpr const char8* kIsCopyKey = "IsCopy";
    static constexpr const char8* kObjectsKey = "Objects";
    // Members read from stored data are bounded.
    static constexpr int32 kMaxStoredMembers = 4096;

    // No members, not a copy.
    FMultiPreset();
    // A copy: owns a clone of each of other's members.
    FMultiPreset(const FMultiPreset& other);
    FMultiPreset& operator=(const FMultiPreset&) = delete;
    ~FMultiPreset() override;

    void onChangeDelivered(int32 message) override;
    // Same class, as many members, each pair equal.
    bool isEqual(const CmObject* other) const override;
    // A member changed (forwarded by the pointer registry).
    void notify(CmObject* sender, int32 message) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new FMultiPreset(*this); }

    // Appends a member; takes over the caller's reference. A copy keeps the object itself.
    void addMember(CmObject* object);
    // The index-th member object, or null.
    CmObject* getMember(int32 index) const;
    // Replaces the index-th member everywhere it is shown; takes over the caller's reference.
    // False (the object released, nothing changed) for a missing index or an object of another
    // class than the member's.
    bool setMember(int32 index, CmObject* object);
    int32 countMembers() const { return members.count(); }
    // Appends the members changed since the last delivered notification; false when none.
    bool getChangedMembers(CmContainer& container) const;
    // Takes other's members pairwise (see above) and tells the owners of pointers to this
    // multi-preset but excludedOwner. False, and nothing changed, when they do not match.
    bool replaceWith(CmObject* other, CmObject* excludedOwner);

    bool isCopy() const { return copy; }

private:
    void removeAllMembers();
    void forgetChanged(CmObject* object);

    CmLinkedList members; // owning: pointers, or the objects of a copy
    CmLinkedList changed; // not owning
    bool copy = false;
};
