// The folder data lane: `MFolderDataTrack`, the row that shows on a folder track where its child
// tracks have material, and its blocks, `MFolderDataEvent`.
//
// A data track belongs to one folder track: it holds the folder's edit context (counted; the
// folder is the context's object) and the folder points back to it ('Data', see mfoldertrack.h).
// Its own list node holds summary blocks, each covering a stretch of time in which one or more
// events of the folder's child tracks (nested folders' children too) lie. A block remembers
// exactly which child events it covers ('SubL', grouped by the child-track context they live in),
// so that editing the block edits those events. The blocks are rebuilt whenever the children
// change, when the tempo changes (only when some covered material counts in bars: track flag
// kMusicalContent) and when the show-data mode changes; a rebuild keeps the selection of blocks
// that cover the same events (by content key) or that match the 'Selc' range a paste left.
//
// While a child event is being recorded (event flag kRecording, the event's lock), a rebuild
// waits: the data track keeps its previous blocks, marks itself waiting (its own kRecording
// flag) and listens to the transport. When the recording stops the transport tells it, and it
// posts itself "Rebuild", which ends the wait and rebuilds on the main thread.
//
// Data tracks are never copied, stored or loaded. Main thread only, except the transport's
// notification, which only posts a message.
#pragma once

#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/transport/itransport.h"

#include <vector>

class CmArray;
class MContext;
class MFolderDataTrack;
class MContextCandidateList;
class MFolderTrack;
struct MFolderMergeIndex;

// One stretch of a rebuild: start and end in seconds and the events it covers (owned).
class MFolderRange : public CmObject {
public:
    FOBJECT_TYPE(MFolderRange, CmObject)

    // Covers [start, end] with event, chosen in context, as its first event.
    MFolderRange(double start, double end, MEvent* event, MContext* context);
    // The copy holds its own reference to the candidates.
    MFolderRange(const MFolderRange& other);
    MFolderRange& operator=(const MFolderRange&) = delete;
    ~MFolderRange() override;
    CmObject* clone() const override { return new MFolderRange(*this); }

    double start;
    double end;
    MContextCandidateList* candidates;
    // Its place among the ranges of one rebuild: ranges made earlier come first.
    uint64 order = 0;
    // The run of one context's events (a rebuild's count) in which the range last took an event.
    uint64 lastRun = 0;
    // Kept as the range takes events, so that making its block walks the covered events no more:
    // the sum of their identities (the block's content key) and their muted balance (+1 for each
    // muted event, -1 for each other one; the block is muted above 0).
    uint64 contentKey = 0;
    int32 mutedBalance = 0;
    // Counts event into the two above.
    void tally(MEvent* event);
};

// The range a data track selects after its next rebuild, kept on its attribute list.
class MFolderSelection : public CmObject {
public:
    FOBJECT_TYPE(MFolderSelection, CmObject)
    explicit MFolderSelection(const MRange& range) : range(range) {}
    CmObject* clone() const override { return new MFolderSelection(range); }
    MRange range;
};

// A summary block of a data track: a stretch of seconds and the child events it covers.
class MFolderDataEvent : public MEvent {
public:
    CMOBJECT_CLASS(MFolderDataEvent, MEvent)

    // The block's data track (an object the list does not own) and its covered events (owned).
    static constexpr int32 kParentId = eventAttributeId("Prnt");
    static constexpr int32 kCoveredId = eventAttributeId("SubL");

    MFolderDataEvent() = default;
    // The event part, the content key, start and length.
    MFolderDataEvent(const MFolderDataEvent& other);
    CmObject* clone() const override { return new MFolderDataEvent(*this); }

    void setStart(double value) override { start = value; }
    double getStart() const override { return start; }
    void setLength(double value) override { length = value; }
    double getLength() const override { return length; }
    int32 getStackingKind() const override { return kStackByStart; }
    // False while the data track waits for a recording to end.
    bool canEdit() const override;
    // A block takes its name from its folder: nothing to set.
    void setName(const char16* name) override;
    // The folder's name, or "Folder" without a data track.
    const char16* getName() const override;
    // Blocks are never split themselves.
    bool split(MContext* context, double seconds, MEvent** left, MEvent** right) override;

    // The data track under 'Prnt', or null.
    MFolderDataTrack* getDataTrack() const;
    // The covered events under 'SubL' (no reference added), or null.
    MContextCandidateList* getCovered() const;
    // The candidates the block stands for: its covered events collected anew into list. False
    // without a data track.
    bool collectCandidates(MContextCandidateList& list);

    // The sum of the covered events' identities, compared only for equality.
    uint64 getContentKey() const { return contentKey; }
    void setContentKey(uint64 key) { contentKey = key; }

private:
    uint64 contentKey = 0;
    double start = 0.0;
    double length = 0.0;
};

class MFolderDataTrack : public MTrackEvent, public IRecordListener {
public:
    CMOBJECT_CLASS(MFolderDataTrack, MTrackEvent)

    // The selection range a paste leaves for the next rebuild (an `MFolderSelection`, owned).
    static constexpr int32 kSelectionRangeId = eventAttributeId("Selc");
    // Track flag: some covered material, or a nested folder's data, counts in bars.
    static constexpr int32 kMusicalContent = kFolderFlagA;
    // Update flags of the own node that ask only for the blocks' muted state.
    static constexpr uint32 kMuteOnlyFlags = 0x800;
    // Two block edges closer than this (seconds) are the same.
    static constexpr double kEdgeTolerance = 1e-4;

    // The message that rebuilds the blocks.
    static constexpr const char8* kRebuild = "Rebuild";

    // When folder data is shown (process-wide).
    enum ShowDataMode : int32 { kAlwaysShowData = 0, kNeverShowData = 1, kHideDataWhenExpanded = 2 };
    static int32 getShowDataMode();
    // A new value is kept, then every open project's folders with a data track rebuild.
    static void setShowDataMode(int32 mode);

    // The creator's form: no folder.
    MFolderDataTrack();
    // The data track of the folder that is folderContext's object (reference added): a connection
    // to nothing, an own list node named after the folder, the folder's link to it, the folder's
    // start and length and root; then a full rebuild; selected when the folder is.
    explicit MFolderDataTrack(MContext* folderContext);
    // The copy holds its own reference on the folder context.
    MFolderDataTrack(const MFolderDataTrack& other);
    // Stops listening, clears the folder's link when it points here and releases the context.
    ~MFolderDataTrack() override;
    CmObject* clone() const override;

    MContext* getFolderContext() const { return folderContext; }
    // The folder track of the context, or null.
    MFolderTrack* getFolderTrack() const;

    // See the header comment; full false recomputes only the blocks' muted state.
    void rebuild(bool full);
    // Whether blocks are shown now: never in mode 1, only while the folder is collapsed in mode 2.
    bool isDataShown() const;
    // Whether a rebuild waits for a recording to end.
    bool isWaiting() const { return isRecording(); }
    // Fills list with every child event that lies inside the block (each edge within
    // kEdgeTolerance).
    void collectCovered(MFolderDataEvent* block, MContextCandidateList& list);
    // The block's covered events, made and cached on first use; null unless context belongs to a
    // data track and event is a block.
    static MContextCandidateList* getCandidates(MContext* context, MEvent* event);
    // The range the next rebuild selects (start, end seconds).
    void setSelectionRange(double start, double end);
    bool getSelectionRange(double& start, double& end) const;

    // "Rebuild" (true); "Select None" and "Find Objects" go to the folder; others are not handled.
    int32 handleMessage(FMessage* message) override;
    // Changes of the folder's child list and of the tempo track.
    void notify(CmObject* sender, int32 message) override;

    // The transport: a recording that stops ends the wait through a posted "Rebuild".
    void recordStarted(double eternalTime) override;
    void recordStopped(double eternalTime) override;

    // Never copied.
    MEvent* duplicate(int32 mode) override;
    const char16* getName() const override;
    bool isLocked() const override;
    void setTimeDomain(const TTimeDomain& domain) override;
    // The data tracks' instance of the folders' edit handler (mfolderhandler.h).
    MEventHandler* getHandler() const override;
    bool isFolder() const override { return true; }
    MTrackEvent* getEnclosingFolder(bool outermost) const override;

private:
    // Ends a wait: the flag and the listener.
    void stopWaiting();
    // Merges the events of context into ranges; false when a recording event stopped the merge.
    bool mergeContext(MContext* context, MFolderMergeIndex& ranges, bool& musical);
    void collectFrom(MContext* context, MFolderDataEvent* block, MContextCandidateList& list);
    void recomputeMuted();

    MContext* folderContext = nullptr;
    bool listening = false;
};

namespace FolderDataPreferences {

// The page, sort key, storage and tag of the show-data preference.
inline constexpr const char16* kPage = u"Editing";
inline constexpr const char8* kSortKey = "Folders";
inline constexpr const char8* kSection = "PEventEdit";
inline constexpr const char8* kKey = "Show Folder Data Mode";
inline constexpr int32 kTag = 100;

// Registers the folder track kind (for pasted folder data) and, with a preference manager, the
// show-data preference. Once; run at start-up.
bool registerFolderKindAndPreference();

} // namespace FolderDataPreferences
