// `PTrackList`: the track list of a project window: the selection of its tracks and the track
// views that show them. Selecting goes to the tracks themselves (their selected state, which the
// model passes on to the mixer); showing the selection scrolls every registered track view to the
// first selected track.
//
// The list holds no reference on its root (the arrange controller that owns it outlives it) and
// none on its views (each view registers itself while it lives). Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class MRoot;
class MTrackEvent;
class PTrackView;

class PTrackList {
public:
    explicit PTrackList(MRoot* root) : root(root) {}
    PTrackList(const PTrackList&) = delete;
    PTrackList& operator=(const PTrackList&) = delete;

    MRoot* getRoot() const { return root; }

    // Every track of the root, folders' tracks included, in list order.
    std::vector<MTrackEvent*> collectTracks() const;

    // Whether track is one of the root's.
    bool contains(const MTrackEvent* track) const;
    // Deselects every track of the root.
    void deselectAll();
    // Selects or deselects track; nothing for a track of another root or null.
    void selectTrack(MTrackEvent* track, bool on);
    // The first selected track in list order, or null.
    MTrackEvent* getFirstSelected() const;
    // Every registered view scrolls to the first selected track; false when none is selected.
    bool showSelection();

    void addView(PTrackView* view);
    void removeView(PTrackView* view);
    int32 countViews() const { return static_cast<int32>(views.size()); }

private:
    MRoot* root;
    std::vector<PTrackView*> views;
};
