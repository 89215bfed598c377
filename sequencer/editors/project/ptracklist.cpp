/*
 * Collects the tracks from the root anew for each query, so no stored track list can go stale, and
 * leaves the selection in the tracks. Without a root the queries find nothing and the selection
 * calls do nothing.
 */
#include "sequencer/editors/project/ptracklist.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/editors/project/ptrackview.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"

#include <algorithm>

std::vector<MTrackEvent*> PTrackList::collectTracks() const {
    std::vector<MTrackEvent*> out;
    if (!root) return out;
    TArray<MEvent*> tracks;
    root->collectTracks(tracks, true);
    for (int32 index = 0; index < tracks.total(); ++index)
        if (auto* track = static_cast<MTrackEvent*>(tracks.at(index))) out.push_back(track);
    return out;
}

bool PTrackList::contains(const MTrackEvent* track) const {
    if (!track) return false;
    const std::vector<MTrackEvent*> tracks = collectTracks();
    return std::find(tracks.begin(), tracks.end(), track) != tracks.end();
}

void PTrackList::deselectAll() {
    for (MTrackEvent* track : collectTracks())
        if (track->isSelected()) track->setSelected(false);
}

void PTrackList::selectTrack(MTrackEvent* track, bool on) {
    // contains() compares addresses only, so a pointer that is null or not among the root's tracks
    // is never dereferenced.
    if (contains(track)) track->setSelected(on);
}

MTrackEvent* PTrackList::getFirstSelected() const {
    for (MTrackEvent* track : collectTracks())
        if (track->isSelected()) return track;
    return nullptr;
}

bool PTrackList::showSelection() {
    MTrackEvent* first = getFirstSelected();
    if (!first) return false;
    // A view may go while it scrolls; walk a copy.
    const std::vector<PTrackView*> shown = views;
    // Each view is looked up again in the live list before use. If A, B and C were copied and B
    // unregisters while A scrolls, B is skipped and C still scrolls.
    for (PTrackView* view : shown)
        if (std::find(views.begin(), views.end(), view) != views.end()) view->showTrack(first);
    return true;
}

void PTrackList::addView(PTrackView* view) {
    // Null and repeated views are ignored, so a view scrolls once per showSelection().
    if (view && std::find(views.begin(), views.end(), view) == views.end()) views.push_back(view);
}

void PTrackList::removeView(PTrackView* view) {
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
}
