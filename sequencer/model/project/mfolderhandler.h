// The edit handler of folder tracks and folder data tracks, and the folder map that places
// dropped folder data.
//
// `MFolderEventHandler` turns an edit aimed at a folder, or at a block of its data track, into
// the same edit on the child tracks or on the child events the block covers, through the handler
// of the track concerned:
// - the range operations (split, cut and insert time, delete a range) pass to every child track,
//   nested folders' children too, while the folder is collapsed; locked tracks are skipped and
//   the first child whose operation fails stops the walk;
// - removing, muting, moving and sizing a block act on its covered events (those of locked
//   tracks left alone);
// - copying a range gives an `MTransferFolder` with one transfer per child track, and pasting
//   one finds (or makes, by the transfer's kind and name) the child track each transfer lands
//   on: in order, or with kPasteByIndex at the transfer's source index.
// Two static instances exist, one answered by folder tracks, one by their data tracks; both
// behave the same. Stateless; main thread only.
//
// `MFolderMapChache` (the name is spelled so) is one entry of the folder map cache: the track a
// drop made at (parent track, level below the destination folder, index) and its context, so
// that a drop of nested folder data makes each missing intermediate folder once.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/model/edit/events/meventhandler.h"

class CmArray;
class MFolderDataTrack;
class MTrackEvent;

class MFolderEventHandler : public MEventHandler {
public:
    // Flags of pasteEvents: transfers go to the child track at their source index.
    static constexpr int32 kPasteByIndex = 0x400;
    // Flags of moveEventTo: no overlap removal after a block edit.
    static constexpr int32 kMoveKeepOverlaps = 0x10;
    // The flags a copy of data blocks hands to copyRange.
    static constexpr int32 kCopyBlockFlags = 18;
    // Two edges closer than this (seconds) are the same.
    static constexpr double kEdgeTolerance = 1e-4;

    // The handler of folder tracks and that of folder data tracks.
    static MFolderEventHandler* forFolders();
    static MFolderEventHandler* forDataTracks();

    MFolderEventHandler() = default;

    // Blocks of a data track.
    bool ownsEventClass(FObject* object) override;
    bool canOpenContent(MEvent* event) override;
    // Folders are not copied event by event: false.
    bool copyEvents(MRoot* root, CmContainer* source, CmIDLinkedList* destination, int32 mode,
                    bool markSource) override;
    // Removes the block's covered events (deselecting them).
    void removeEvent(MCommandBuilder* builder, MContext* context, MEvent* event) override;
    // Mutes the covered events; the data track then recomputes only the blocks' mute.
    bool muteEvent(MCommandBuilder* builder, MContext* context, MEvent* event, bool muted) override;
    // Moves or sizes the covered events with a block's edge (see the header comment).
    bool moveEventTo(int32 flags, MEvent* event, MContext* context, MCommandBuilder* builder,
                     double seconds) override;

    bool insertTime(MCommandBuilder* builder, MContext* context, const MRange& range, bool testOnly,
                    bool inMusicalUnits, MAccessor* accessor = nullptr, FObject* extra = nullptr) override;
    bool cutTime(MCommandBuilder* builder, MContext* context, double start, double length, bool testOnly,
                 bool keepLocal, MAccessor* accessor = nullptr, FObject* extra = nullptr) override;
    bool deleteRange(MCommandBuilder* builder, MContext* context, double start, double length, bool testOnly,
                     MAccessor* accessor = nullptr, bool positionLockOnly = false) override;
    bool splitRange(MCommandBuilder* builder, MContext* context, double start, double length, bool testOnly,
                    bool selectedOnly, MAccessor* accessor = nullptr) override;
    // Releases the accessor; false.
    bool cropRange(MCommandBuilder* builder, MContext* context, double start, double length, bool testOnly,
                   MAccessor* accessor = nullptr) override;
    bool canSplit(MEvent* event) override;
    // The selected blocks' covered events, grouped by track, each group glued by the base.
    bool glueEvents(MCommandBuilder* builder, CmContainer* events, MContext* context,
                    bool resetVertical) override;

    MTransferTrack* copyRange(MContext* context, double start, double length, int32 flags, int32 mode,
                              VirtualGroupMap* groups) override;
    bool pasteEvents(MCommandBuilder* builder, MContext* context, FObject* source, const MRange& range,
                     int32 flags, int32 mode, VirtualGroupMap* groups) override;
    // For a folder with a data track: the selection of the first block that covers the event.
    bool selectsEvent(MEvent* container, MEvent* event, MContext* context) override;

    // The selected blocks of context (a data track's) copied into one transfer folder, each block
    // shifted by its distance from seconds; null when no block gave one. The caller owns it.
    static MTransferTrack* copyDataBlocks(double seconds, MContext* context, CmContainer* selection,
                                          int32 flags, int32 mode, VirtualGroupMap* groups);
    // The context of the track in the destination folder (of data track destination) that
    // stands where track stands below sourceFolder, making the missing folders and the track
    // through builder, each once per entry of cache (a list of `MFolderMapChache`; modified is
    // set when one was added). Null when the track lies outside the source folder or the
    // destination has no child list. The caller gets a reference.
    static MContext* mapDestination(MFolderDataTrack* destination, MEvent* sourceFolder, MEvent* track,
                                    MCommandBuilder* builder, CmArray& cache, bool& modified);
};

class MFolderMapChache : public CmObject {
public:
    FOBJECT_TYPE(MFolderMapChache, CmObject)

    // Holds a reference on context; the parent is not held.
    MFolderMapChache(MEvent* parent, int32 level, int32 index, MContext* context);
    MFolderMapChache(const MFolderMapChache& other);
    MFolderMapChache& operator=(const MFolderMapChache&) = delete;
    ~MFolderMapChache() override;
    CmObject* clone() const override { return new MFolderMapChache(*this); }

    MEvent* getParent() const { return parent; }
    int32 getLevel() const { return level; }
    int32 getIndex() const { return index; }
    MContext* getContext() const { return context; }

private:
    MEvent* parent;
    int32 level;
    int32 index;
    MContext* context;
};
