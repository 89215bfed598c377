/*
 * Makes speaker arrangements for audio tracks and installs that maker in MAudioTrack at start-up.
 * A layout code of 0 or above wins: (0, 6) ignores the 6, while (-1, 6) asks ofChannels for six
 * channels.
 */
#include "sequencer/audio/streams/trackspeakermaker.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/model/audio/maudiotrack.h"

namespace {

const OneTimeProcedure trackSpeakerMakerStartup(true, &TrackSpeakerMaker::install, "TrackSpeakerMaker", 50);

} // namespace

CmObject* TrackSpeakerMaker::make(int32 layoutCode, int32 channelCount) {
    if (layoutCode >= 0) return new ASpeakerArrangement(layoutCode);
    if (channelCount <= 0) return nullptr;
    return new ASpeakerArrangement(ASpeakerArrangement::ofChannels(channelCount));
}

bool TrackSpeakerMaker::install() {
    MAudioTrack::setSpeakerMaker(&TrackSpeakerMaker::make);
    return true;
}
