/*
 * Two functions that call each other carry the recursion: walkTracks reads one level and
 * visitTrack runs the visitor on an entry, then hands the entry's content node back to walkTracks.
 * Codes shrink on the way up, since a level answers just whether the whole walk stopped and
 * visitTrack turns that back into kStop. A level's accessor stays open while the levels below it
 * are walked, so visitors run during the reading. Code that acts on the entries afterwards takes
 * them as a list from nodeEntriesOf instead.
 */
#include "sequencer/model/project/mtrackwalk.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"

namespace {

// The header spells the default mode as a plain 0 because it does not include the accessor's
// header; this ties that 0 to kRead.
static_assert(MAccessor::kRead == 0, "nodeEntriesOf reads by default");

class FolderTrackFilter : public MEventFilter {
public:
    bool accepts(MEvent* event) override {
        return event && event->isTrack() && static_cast<MTrackEvent*>(event)->isFolder();
    }
};

} // namespace

bool walkTracks(MDataNode* node, MContext* context, MTrackVisitor& visitor) {
    if (!node) return false;
    MAccessor* reader = node->newAccessor(MAccessor::kRead);
    if (!reader) return false;
    bool stopped = false;
    reader->first();
    while (MEvent* event = reader->next()) {
        const int32 code = visitTrack(event, context, visitor);
        if (code == MTrackVisitor::kStop) {
            stopped = true;
            break;
        }
        // Leaves this level with stopped still false, so the parent goes on: if x in a folder [x,
        // y] answers kStopLevel, y is skipped and the entry after the folder is visited next.
        if (code == MTrackVisitor::kStopLevel) break;
    }
    // Both stop codes break out of the loop instead of returning, so that the accessor is released
    // on each path.
    reader->release();
    return stopped;
}

int32 visitTrack(MEvent* event, MContext* context, MTrackVisitor& visitor) {
    const int32 code = visitor.visit(event, context);
    if (code == MTrackVisitor::kStop || code == MTrackVisitor::kStopLevel) return code;
    MDataNode* node = event ? event->getDataNode() : nullptr;
    // kSkipChildren is answered as kDescend: the skipping is done here, and the caller's loop has
    // just the two stop codes to tell apart.
    if (!node || code == MTrackVisitor::kSkipChildren) return MTrackVisitor::kDescend;
    bool stopped = false;
    if (context) {
        auto* child = new MContext(context, event);
        stopped = walkTracks(node, child, visitor);
        // The child context lives for the walk inside this entry; a visitor that keeps it longer
        // needs a reference of its own.
        child->release();
    } else {
        stopped = walkTracks(node, nullptr, visitor);
    }
    return stopped ? MTrackVisitor::kStop : MTrackVisitor::kDescend;
}

bool visitAllTracks(MDataNode* node, MContext* context, MTrackVisitor& visitor) {
    return !walkTracks(node, context, visitor);
}

bool collectTracks(MTrackCollector& collector, MDataNode* node) {
    // False means that a collector with kStopAtFirst has found its track, not that something
    // failed.
    return visitAllTracks(node, nullptr, collector);
}

// MTrackCollector

MTrackCollector::MTrackCollector(CmArray& output) : output(output), flags(0), filter(&folderFilter()) {}

MTrackCollector::MTrackCollector(CmArray& output, int32 flags, MEventFilter* filter)
    : output(output), flags(flags), filter(filter) {}

MEventFilter& MTrackCollector::folderFilter() {
    // Kept for the process: it holds no state.
    static FolderTrackFilter shared;
    return shared;
}

int32 MTrackCollector::visit(MEvent* event, MContext*) {
    if (!event || !event->isTrack()) return kStopLevel;
    // An automation track ends its level like an entry that is no track, so tracks after it in the
    // same node are not reached either.
    if ((flags & kIncludeAutomation) == 0 && event->getEventObject()->isKind("automation")) return kStopLevel;
    if (filter && !filter->accepts(event)) return kDescend;
    output.add(event);
    return (flags & kStopAtFirst) != 0 ? kStop : kDescend;
}

// MConnectedObjectFinder

int32 MConnectedObjectFinder::visit(MEvent* event, MContext*) {
    if (!event || !event->isTrack()) return kStopLevel;
    auto* track = static_cast<MTrackEvent*>(event);
    MTrack* connection = track->getTrack();
    // The test for a null sought keeps a track whose connection has no connected object from
    // counting as a match.
    if (!connection || !sought || static_cast<CmObject*>(connection->getConnectedObject()) != sought)
        return kDescend;
    result = track;
    return kStop;
}

std::vector<MEvent*> nodeEntriesOf(MDataNode* node, int32 mode) {
    std::vector<MEvent*> events;
    MAccessor* reader = node ? node->newAccessor(mode) : nullptr;
    if (!reader) return events;
    reader->first();
    while (MEvent* event = reader->next()) events.push_back(event);
    // Released before the list is returned, so the caller does not act under this accessor.
    reader->release();
    return events;
}

std::vector<MTrackEvent*> childTracksOf(MDataNode* node) {
    std::vector<MTrackEvent*> tracks;
    for (MEvent* event : nodeEntriesOf(node))
        if (event->isTrack() && event->isTypeOf("MTrackEvent"))
            tracks.push_back(static_cast<MTrackEvent*>(event));
    return tracks;
}
