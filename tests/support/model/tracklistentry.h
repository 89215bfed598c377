// What a project window's track list shows for one track, as the model's tests stand it in: the
// model knows the entry only by name (iprojectwindowhooks.h), the tests' collections by this.
#pragma once

class MTrackEvent;

class TrackListEntry {
public:
    MTrackEvent* track = nullptr;
};
