#include "sequencer/model/markers/mmarkertracklookup.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/containers/tlinkedlist.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <memory>

namespace {

// The one walk behind every lookup: every marker track of the track list in walk order, entries
// that are no tracks ending their level, marker tracks never descended into. The walk stops when
// found answers true; skipped is passed over (and descended into) as if it were no marker track.
template <class Found> class MarkerTrackLookupVisitor : public MTrackVisitor {
public:
    MarkerTrackLookupVisitor(Found found, MEvent* skipped) : found(found), skipped(skipped) {}

    int32 visit(MEvent* event, MContext*) override {
        if (!event || !event->isTrack()) return kStopLevel;
        MMarkerTrackEvent* track = castToMarkerTrack(event);
        if (!track || track == skipped) return kDescend;
        return found(track) ? kStop : kSkipChildren;
    }

private:
    Found found;
    MEvent* skipped;
};

template <class Found> void walkMarkerTracks(MRoot* root, Found found, MEvent* skipped = nullptr) {
    MDataNode* trackList = root ? root->getDataNode() : nullptr;
    if (!trackList) return;
    MarkerTrackLookupVisitor<Found> visitor(found, skipped);
    walkTracks(trackList, nullptr, visitor);
}

} // namespace

void collectMarkerTracks(MRoot* root, TLinkedList<MMarkerTrackEvent*>& list) {
    walkMarkerTracks(root, [&list](MMarkerTrackEvent* track) {
        list.add(track);
        return false;
    });
}

MMarkerTrackEvent* getMarkerTrackAt(MRoot* root, int32 index) {
    if (index < 0) return nullptr;
    MMarkerTrackEvent* result = nullptr;
    int32 counted = 0;
    walkMarkerTracks(root, [&](MMarkerTrackEvent* track) {
        if (counted++ < index) return false;
        result = track;
        return true;
    });
    return result;
}

int32 getMarkerTrackIndex(MMarkerTrackEvent* track) {
    if (!track || !track->getParentNode()) return 0;
    TLinkedList<MMarkerTrackEvent*> tracks;
    collectMarkerTracks(track->getRoot(), tracks);
    for (int32 index = 0; index < tracks.total(); ++index)
        if (tracks.at(index) == track) return index;
    return 0;
}

void getMarkerTrackDisplayName(MMarkerTrackEvent* track, String& out) {
    const char16* name = track ? track->getName() : nullptr;
    if (name && name[0]) {
        out.assign(name);
        return;
    }
    out.printf(FTranslator::instance()->translate(kMarkerTrackNumberFormat), getMarkerTrackIndex(track) + 1);
}

bool mayAddMarkerTrack(MRoot* root, bool alertOnLimit) {
    if (!root) return false;
    std::unique_ptr<ITrackLimitChecker> checker(ProjectWindowHooks::makeTrackLimitChecker(root));
    if (!checker) return true;
    // The checker learns what the project holds first, as after a read: tracks over the limit
    // already are not counted twice.
    TArray<MEvent*> tracks;
    root->collectTracks(tracks, true);
    for (int32 index = 0; index < tracks.total(); ++index) {
        auto* track = static_cast<MTrackEvent*>(tracks.at(index));
        if (checker->accepts(track)) checker->count(track);
    }
    // The checker tells kinds apart by class: a bare track of the kind stands in for the new one.
    auto* probe = new MMarkerTrackEvent;
    const bool accepted = checker->accepts(probe);
    probe->release();
    if (!accepted && alertOnLimit)
        askUser(FTranslator::instance()->translate(kMarkerTrackLimitText), AlertKinds::kWarning, u"OK");
    return accepted;
}

MMarkerTrackEvent* getOrCreateMarkerTrack(MRoot* root, bool& existing, bool alertOnLimit) {
    existing = false;
    if (!root) return nullptr;
    MMarkerTrackEvent* current = castToMarkerTrack(root->getMarkerTrack());
    MMarkerTrackEvent* track = nullptr;
    if (!getMarkerTrackAt(root, 0) && current) {
        existing = true;
        track = current;
        track->addRef();
    } else {
        if (!mayAddMarkerTrack(root, alertOnLimit)) return nullptr;
        track = new MMarkerTrackEvent(root, FTranslator::instance()->translate(u"Marker"));
        root->setMarkerTrack(track);
    }
    if (MTrack* connection = track->getTrack()) connection->setOwner(root);
    // A track without markers follows the project's choice for new tracks; one with markers keeps
    // its domain, which places them.
    MDataNode* content = track->getDataNode();
    if (content && content->getEventCount() == 0) {
        // The choice is read off a bare track that takes it.
        auto* node = new MListNode(nullptr);
        auto* probe = new MTrackEvent(node);
        node->release();
        MTrackEvent::setDefaultTimeDomain(probe, root);
        if (!track->getTimeDomain().isSameAs(probe->getTimeDomain()))
            track->setTimeDomain(probe->getTimeDomain());
        probe->release();
    }
    return track;
}

void ensureCurrentMarkerTrack(MRoot* root) {
    MTrackEvent* current = root ? root->getMarkerTrack() : nullptr;
    if (!current || current->getParentNode()) return;
    MMarkerTrackEvent* other = nullptr;
    walkMarkerTracks(
        root,
        [&other](MMarkerTrackEvent* track) {
            other = track;
            return true;
        },
        current);
    if (other) root->setMarkerTrack(other);
}
