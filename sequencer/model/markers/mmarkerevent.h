// The marker events: `MMarkerEvent` (a position marker: a named, numbered point on the project's
// time line), `MRangeMarkerEvent` (a cycle marker: a position marker with a length) and
// `MCycleEvent` (an older zero-length marker kind with a class of its own that behaves like a
// position marker).
//
// Markers live in the content node of a marker track (mmarkertrackevent.h), which hands out
// their IDs: position and cycle markers are numbered independently, from 1; 0 means no ID yet.
// A marker keeps the values of its user attributes (the keys all begin with "User:") as texts in
// one attribute tree held by its additional attributes under 'AMAt' (stored as "tAMA"); the
// event interface reads and writes "User:" names there, reading each value in the type the
// project's marker attribute settings give its key.
//
// A copy carries a copy mark ('pCkM', never stored) that the track consumes when the copy joins
// it. Main thread only, like every event.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/markers/imarkerevent.h"

class FAttributes;
class MMarkerTrackEvent;

class MMarkerEvent : public MEvent, public IMarkerEvent {
public:
    CMOBJECT_CLASS(MMarkerEvent, MEvent)

    // {0499AB46-4C5F-463D-9BAF-00E704B52D35}: creates a default position marker and answers its
    // `IMarkerEvent` (the interface id doubles as the class id).
    static constexpr TUID classId = IMarkerEvent::iid;

    // The kind name every marker answers (any case).
    static constexpr const char8* kKindName = "marker";
    // The prefix of the user-attribute names (compared case-sensitively).
    static constexpr const char8* kUserPrefix = "User:";
    static constexpr int32 kUserPrefixLength = 5;

    // The marker's own keys of the attribute form.
    static constexpr const char8* kNameKey = "Name";
    static constexpr const char8* kIdKey = "ID";

    // The additional attribute that holds the user-attribute tree: the code 'AMAt', stored as the
    // four bytes "tAMA".
    static constexpr int32 kUserAttributesId = eventAttributeId("tAMA");
    // The copy mark: the code 'pCkM', transient.
    static constexpr int32 kCopyMarkId = eventAttributeId("MkCp");

    // Flags every marker gets; zero-length kinds add kNotTrimmable.
    static constexpr uint32 kMarkerFlags = 0x2300;

    // The user-attribute types of the marker attribute settings.
    enum UserAttributeType : int32 { kNoType = -1, kTextType = 0, kNumberType = 1, kCheckBoxType = 2 };
    // Answers the type of a user-attribute key in a project (kNoType when no definition has the
    // key). The marker attribute settings install it; without one every key is kNoType.
    using UserAttributeTypeLookup = int32 (*)(MRoot* root, const char8* key);
    static void setUserAttributeTypeLookup(UserAttributeTypeLookup lookup);
    static UserAttributeTypeLookup getUserAttributeTypeLookup();

    // Start 0, no name, ID 0, the marker flags (with kNotTrimmable), an empty user-attribute tree.
    MMarkerEvent();
    // The event part, start, name and ID, then the copy mark.
    MMarkerEvent(const MMarkerEvent& other);
    MMarkerEvent& operator=(const MMarkerEvent&) = delete;

    CmObject* clone() const override { return new MMarkerEvent(*this); }

    // `IMarkerEvent`; the event interface ids answer the marker's own event interface part.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    int32 getID() override { return id; }
    tresult setID(FUnknown* editContext, int32 newId, FUnknown* commandTarget) override;

    // Stores the ID and does nothing else but count the write.
    void setIDDirect(int32 newId) {
        id = newId;
        ++idWriteCount;
    }
    // How many IDs were stored into markers so far, process-wide (main thread only): an index of
    // the markers by ID tells from it whether an ID changed behind its back.
    static uint64 getIdWriteCount() { return idWriteCount; }

    // The name, length-prefixed in its own width; the ID (int32); the event part. Load reads the
    // same, then sets the zero-length flag of the kind and ensures the user-attribute tree.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // The event's keys, then "Name" and "ID". Restore reads "Name" and "ID" when present, then
    // the event's keys, sets the zero-length flag of the kind, ensures the user-attribute tree and
    // answers true.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    void setStart(double newStart) override { start = newStart; }
    double getStart() const override { return start; }
    // Position markers have no length: setting does nothing.
    void setLength(double) override {}
    double getLength() const override { return 0.0; }
    int32 getStackingKind() const override { return kStackByStart; }
    void setName(const char16* newName) override;
    const char16* getName() const override;
    // Position markers (and the older zero-length kind) have no length.
    bool isPointEvent() const override { return true; }
    bool isZeroLength() const { return isPointEvent(); }
    // "marker" (any case).
    bool hasKindName(const char8* kind) const override;
    // The marker joined a node: when it sits in a marker track whose markers of its very class
    // already use its ID, it takes the next free ID of its kind (outside the undo history); then
    // the event's own step. False without a node or outside a marker track.
    bool refresh() override;

    // The marker track whose content node holds the marker, or null.
    MMarkerTrackEvent* getMarkerTrack() const;

    // Consumes the copy mark: false when there is none (or it is 0); otherwise the mark goes, and
    // the answer is whether the marker's ID is unique in the marker track that owns node.
    bool takeCopyMark(MDataNode* node);
    bool hasCopyMark() const;

    // The user-attribute tree (made when missing), without a reference.
    FAttributes* ensureUserAttributes();
    // The value under key read as type: 0 with out set, 1 when the key is missing or the type is
    // unknown. Texts are lent from the tree.
    int32 getUserAttribute(const char8* key, int32 type, FTaggedValue& out);
    // The text under key in the tree; false when missing.
    bool getUserAttributeText(const char8* key, String& out);
    // Writes value's text form under key; false for a value without a text form.
    bool setUserAttribute(const char8* key, const FTaggedValue& value);
    // False when the key was missing.
    bool removeUserAttribute(const char8* key);

    static bool isUserAttributeName(const char8* name);

protected:
    // The zero-length flag as the kind has it.
    virtual void applyKindFlags();

private:
    class MarkerEventObject : public MEventObject {
    public:
        explicit MarkerEventObject(MMarkerEvent& marker) : MEventObject(marker), marker(marker) {}
        tresult setAttribute(const char8* name, const FTaggedValue& value, bool persistent) override;
        tresult getAttribute(const char8* name, FTaggedValue& out) override;
        bool hasAttribute(const char8* name) override;
        tresult removeAttribute(const char8* name) override;

    private:
        MMarkerEvent& marker;
    };

    double start = 0.0;
    mutable String name;
    int32 id = 0;
    static inline uint64 idWriteCount = 0;
    MarkerEventObject markerObject{*this};
};

class MRangeMarkerEvent : public MMarkerEvent {
public:
    CMOBJECT_CLASS(MRangeMarkerEvent, MMarkerEvent)

    // {B52FC642-AA6F-4D32-AFA2-7CE272C1F81B}: creates a default cycle marker and answers its
    // `IMarkerEvent`.
    static constexpr TUID classId = makeTUID(0xB52FC642, 0xAA6F4D32, 0xAFA27CE2, 0x72C1F81B);
    // The kind name cycle markers answer besides "marker", and that the marker lists give them.
    static constexpr const char8* kRangeKindName = "range";

    // Length 0, no zero-length flag.
    MRangeMarkerEvent();
    MRangeMarkerEvent(const MRangeMarkerEvent& other) = default;

    CmObject* clone() const override { return new MRangeMarkerEvent(*this); }

    void setLength(double newLength) override { length = newLength; }
    double getLength() const override { return length; }
    bool isPointEvent() const override { return false; }
    // "range" and "marker" (any case).
    bool hasKindName(const char8* kind) const override;

protected:
    void applyKindFlags() override;

private:
    double length = 0.0;
};

class MCycleEvent : public MMarkerEvent {
public:
    CMOBJECT_CLASS(MCycleEvent, MMarkerEvent)

    MCycleEvent() = default;
    MCycleEvent(const MCycleEvent& other) = default;

    CmObject* clone() const override { return new MCycleEvent(*this); }
};

// The event as a marker (any of the three classes), or null.
MMarkerEvent* castToMarker(MEvent* event);
// Whether the event is a cycle marker (its class chain holds `MRangeMarkerEvent`).
bool isCycleMarker(const MEvent* event);
