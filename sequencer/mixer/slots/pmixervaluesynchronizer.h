// `PMixerValueSynchronizer`: the process-wide link mode of the mixer channels, which says which
// channels follow when the user edits a value of one channel. Mode 0 suspends linking, mode 1
// links through link groups, mode 2 links the selected channels ad hoc (the live product's mode,
// set by its post-start step), so that an edit of one of several selected channels is an edit of
// all of them. A new synchroniser starts in mode 1.
//
// Link groups are not built: in mode 1 no channel is linked, and in mode 2 a selected channel
// links the other selected channels of its mixer only. `followEdit` carries one value to the
// linked channels absolutely (same value); the carrying of an edit gesture relatively, and the
// hook into the stream of value edits, come with the channels' link groups.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class PMixerChannel;

class PMixerValueSynchronizer {
public:
    enum LinkMode : int32 { kLinkSuspended = 0, kLinkGroups = 1, kLinkSelected = 2 };

    // The one synchroniser, made on first use.
    static PMixerValueSynchronizer& instance();
    // The process-wide entry: the one synchroniser's link mode. A mode outside 0..2 is refused
    // (false, mode unchanged).
    static bool setLinkMode(int32 mode);

    int32 getLinkMode() const { return linkMode; }
    bool changeLinkMode(int32 mode);

    // The channels an edit of channel's value reaches in the current mode, without channel itself
    // and each once: in mode 2 for a selected channel every other selected channel of its mixer;
    // none otherwise.
    std::vector<PMixerChannel*> collectLinkedChannels(PMixerChannel& channel) const;
    // Sets the parameter of that tag of every linked channel to the channel's own value where it
    // differs; answers the number of channels set. Nothing while a follow runs (the followers'
    // own changes coming back).
    int32 followEdit(PMixerChannel& channel, int32 tag);

private:
    PMixerValueSynchronizer() = default;

    int32 linkMode = kLinkGroups;
    bool busy = false;
};
