// `MTransferMatrix`, the material of a copy, a drag or an insert on its way to a destination,
// independent of any project; `MediaMapEntry`, one medium it carries; `MTransferTimeRange`, a
// paste position held in seconds, quarter notes and bars.
//
// A matrix carries media items (each names a medium or a region of one, the position it goes to
// and an index the destination may use; the pool replaces an item's medium, removes items and
// inserts new ones after an item when media are converted on their way in), the transfer tracks
// and folders of the copied tracks in source order (mtransfertrack.h), the virtual group events
// that travel along, the source range in quarter notes, seconds and bars, a flags word and
// objects the transfer keeps alive. The destination side finds tracks by class, collects them
// flat, splits the matrix into a linear and a musical half and aligns an insert position to the
// snap point of the first transferred event.
//
// The matrix owns its items (and each item one reference on its medium), its tracks, its virtual
// group events and one reference on each kept object. Reference counted; main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class CmContainer;
class CmIDLinkedList;
class CmILinkedList;
class MContext;
class MEvent;
class MTransferTrack;
class MVirtualGroupEvent;

// A start and an end; setting (a, b) keeps the end no earlier than the start.
struct MTransferRange {
    void set(double a, double b) {
        start = a;
        end = b > a ? b : a;
    }
    double start = 0.0;
    double end = 0.0;
};

// A paste position held three ways: in quarter notes, in project seconds and as the bar the
// signature track gives for the whole quarter note; the start of each range is the position.
class MTransferTimeRange {
public:
    // Sets the quarter-note value and, with a context, the seconds and the bar.
    void setQuarterNotes(double value, MContext* context);
    // Sets the seconds and, with a context, the quarter notes and the bar.
    void setSeconds(double value, MContext* context);

    MTransferRange quarterNotes;
    MTransferRange seconds;
    MTransferRange bars;
};

class MediaMapEntry {
public:
    // Position 0 s, index -1, no medium.
    MediaMapEntry() = default;
    // Adds a reference on medium (may be null).
    explicit MediaMapEntry(CmObject* medium, double position = 0.0, int32 index = -1);
    MediaMapEntry(const MediaMapEntry&) = delete;
    MediaMapEntry& operator=(const MediaMapEntry&) = delete;
    ~MediaMapEntry();

    // The medium to insert: a media descriptor or a region of one; no reference added.
    CmObject* getMedium() const { return medium; }
    // Releases the old medium and references the new one; the same medium again changes nothing.
    void setMedium(CmObject* value);

    // Where the medium goes, in seconds.
    double getPosition() const { return position; }
    void setPosition(double seconds) { position = seconds; }
    int32 getIndex() const { return index; }
    void setIndex(int32 value) { index = value; }

private:
    double position = 0.0;
    int32 index = -1;
    CmObject* medium = nullptr;
};

class MTransferMatrix : public CmObject {
public:
    FOBJECT_TYPE(MTransferMatrix, CmObject)

    // Flags.
    enum : int32 {
        // Made by the project's track copy.
        kTrackCopy = 0x1,
        // Read by the project window's paste.
        kReadByPaste = 0x2,
    };

    // Empty, no source, every range (0, 0), flags 0.
    MTransferMatrix();
    MTransferMatrix(const MTransferMatrix&) = delete;
    MTransferMatrix& operator=(const MTransferMatrix&) = delete;
    ~MTransferMatrix() override;

    // Appends item; the matrix owns it from now on. False for null or an item already held.
    bool addItem(MediaMapEntry* item);
    // Inserts item right after after, or at the end when after is not an item of the matrix.
    bool insertItemAfter(MediaMapEntry* item, const MediaMapEntry* after);
    // Removes item, releasing its medium and freeing it; an item of no matrix changes nothing.
    bool removeItem(MediaMapEntry* item);

    int32 countItems() const { return int32(items.size()); }
    // Null out of range.
    MediaMapEntry* getItem(int32 index) const;
    // The position of item, -1 when the matrix does not hold it.
    int32 indexOfItem(const MediaMapEntry* item) const;

    // A transfer is handed on by reference, never copied.
    CmObject* clone() const override { return nullptr; }

    // Tracks. addTrack appends a transfer track or folder at the top level (the matrix owns it
    // from now on); false for null or one in a list already.
    bool addTrack(MTransferTrack* track);
    CmILinkedList& getTracks() const { return *tracks; }
    int32 countTracks() const;
    // The first top-level track (null className) or the first whose source class name equals
    // className exactly; null when none.
    MTransferTrack* findTrack(const char8* className) const;
    // The source index of the first top-level track; -1 without one.
    int32 getFirstSourceIndex() const;
    // Appends every transfer track, depth first in list order, descending into folders and
    // leaving the folders out (no reference added); true when the container then holds any.
    bool collectTracks(CmContainer& out) const;

    // Virtual groups: a new group event named name appended to the list (owned by the matrix; no
    // reference added for the caller), and the first group event whose group holds event.
    MVirtualGroupEvent* addVirtualGroup(const char16* name);
    MVirtualGroupEvent* findVirtualGroupOf(const MEvent* event) const;
    CmIDLinkedList& getVirtualGroups() const { return *groups; }

    // The object copied from (not held), or null.
    FObject* getSource() const { return source; }
    void setSource(FObject* object) { source = object; }

    // The source range in seconds; with a context also in quarter notes and bars, else those
    // stay (0, 0).
    void setRangeSeconds(double start, double end, MContext* context);
    const MTransferRange& getRangeQuarterNotes() const { return rangeQuarterNotes; }
    const MTransferRange& getRangeSeconds() const { return rangeSeconds; }
    const MTransferRange& getRangeBars() const { return rangeBars; }
    // A time frame starting as the matrix's three ranges.
    MTransferTimeRange getTimeFrame() const;

    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }

    // Keeps a reference on object until the matrix goes; false for null.
    bool keepObject(CmObject* object);
    int32 countKeptObjects() const { return int32(kept.size()); }

    // Moves the top-level entries into first (linear tracks) and second (tracks counting in
    // ticks); a folder is split into a copy of its fields per half that receives the matching
    // children. Both halves get the ranges and copies of the virtual group events sharing their
    // groups. This matrix is empty afterwards. False only for a missing or same half.
    bool splitByTimeDomain(MTransferMatrix* first, MTransferMatrix* second);
    // Moves position so that the snap point of the first event with a snap offset (of the first
    // top-level track whose first event has one) lands where the position is. Unchanged when no
    // such event exists.
    void adjustInsertPosition(MTransferTimeRange& position, MContext* context) const;

    // The bar the context's signature map gives for quarterNotes brought to the nearest whole
    // number (halves away from zero); 0 without a context root.
    static double signaturePosition(double quarterNotes, MContext* context);

private:
    std::vector<MediaMapEntry*> items;
    CmILinkedList* tracks;
    CmIDLinkedList* groups;
    FObject* source = nullptr;
    MTransferRange rangeQuarterNotes;
    MTransferRange rangeSeconds;
    MTransferRange rangeBars;
    int32 flags = 0;
    std::vector<CmObject*> kept;
};
