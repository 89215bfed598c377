// The track tree walk: the one depth-first walk over the tracks below a data node that folder
// operations, the project window and the update pass use, with its visitor protocol and the
// standard visitors.
//
// A data node holds track events, and a track's own content node may hold further tracks (folder
// tracks). The walk is pre-order: a track is visited before the tracks inside it, the entries of
// one node in node order. Each visit answers a code (`MTrackVisitor::Code`) that says how the walk
// goes on. Main thread; the walk reads each node through a read accessor.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class CmArray;
class CmObject;
class MContext;
class MDataNode;
class MEvent;
class MEventFilter;
class MTrackEvent;

class MTrackVisitor {
public:
    enum Code : int32 {
        // Go on, descending into this track's own content node.
        kDescend = 0,
        // Stop the whole walk (found, or done).
        kStop = 1,
        // Skip the remaining entries of this node; the parent level goes on.
        kStopLevel = 2,
        // Go on with the next entry without descending.
        kSkipChildren = 3,
    };

    virtual ~MTrackVisitor() = default;
    // Called for every entry of a walked node, tracks or not; context is the context of the node
    // that holds the entry (null when the walk runs without contexts).
    virtual int32 visit(MEvent* event, MContext* context) = 0;
};

// Walks the entries of node: true as soon as an entry's visit stops the whole walk, false when it
// ends otherwise (also at once for a node that gives no accessor or holds no events).
bool walkTracks(MDataNode* node, MContext* context, MTrackVisitor& visitor);
// Visits one entry and, unless the code says otherwise, the tracks inside it (through a child
// context of context when one is given). kStop and kStopLevel come back as they are; otherwise
// kStop when the walk inside stopped, else kDescend.
int32 visitTrack(MEvent* event, MContext* context, MTrackVisitor& visitor);
// True when the walk did not stop with kStop.
bool visitAllTracks(MDataNode* node, MContext* context, MTrackVisitor& visitor);

// Collects tracks into an output list (not owned; no references added).
class MTrackCollector : public MTrackVisitor {
public:
    enum Flags : int32 {
        // Stop after the first collected track.
        kStopAtFirst = 0x1,
        // Automation tracks are walked and collected too.
        kIncludeAutomation = 0x2,
    };

    // Flags 0 and the folder-track filter: collects folder tracks.
    explicit MTrackCollector(CmArray& output);
    // filter (not owned) may be null: every track is collected.
    MTrackCollector(CmArray& output, int32 flags, MEventFilter* filter);

    // kStopLevel for an entry that is no track, and, without kIncludeAutomation, for an
    // automation track. A track the filter refuses is descended into without being collected.
    // Otherwise the track is appended; kStop with kStopAtFirst, else kDescend.
    int32 visit(MEvent* event, MContext* context) override;

    // The shared filter that accepts folder tracks (made on first use, kept for the process).
    static MEventFilter& folderFilter();

private:
    CmArray& output;
    int32 flags;
    MEventFilter* filter;
};

// visitAllTracks of the collector over node without contexts.
bool collectTracks(MTrackCollector& collector, MDataNode* node);

// Finds the track whose connection is connected to the object sought.
class MConnectedObjectFinder : public MTrackVisitor {
public:
    explicit MConnectedObjectFinder(CmObject* sought) : sought(sought) {}

    // kStopLevel for an entry that is no track; kDescend for a track without connection or
    // connected to another object; kStop, with the track recorded, on the one sought.
    int32 visit(MEvent* event, MContext* context) override;

    MTrackEvent* getResult() const { return result; }

private:
    CmObject* sought;
    MTrackEvent* result = nullptr;
};

// The entries of node in node order, taken through an accessor of the mode (`MAccessor::Mode`:
// a read accessor by default, an unlocked one for walks that already hold the lock) before the
// caller acts on them, so that what the caller does cannot disturb the reading. No references
// are added: the node holds them. Empty for a null node or one that gives no accessor.
std::vector<MEvent*> nodeEntriesOf(MDataNode* node, int32 mode = 0);
// The entries of node that are tracks, in node order, taken the same way.
std::vector<MTrackEvent*> childTracksOf(MDataNode* node);
