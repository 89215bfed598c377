// The speaker layouts the audio streams make for the model's audio tracks: a track asked for a
// channel count, or loaded from an older archive's mono or stereo word, carries the layout on
// its device connection once the maker is installed.
#include "sequencer/audio/streams/trackspeakermaker.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/audio/maudiotrack.h"

#include <gtest/gtest.h>

namespace {

const ASpeakerArrangement* trackSpeakersOf(const MAudioTrack& track) {
    FObject* object = track.getConnection().getObject();
    return object && object->isTypeOf("ASpeakerArrangement") ? static_cast<const ASpeakerArrangement*>(object)
                                                             : nullptr;
}

class TrackSpeakerMakerScope {
public:
    TrackSpeakerMakerScope() { TrackSpeakerMaker::install(); }
    ~TrackSpeakerMakerScope() { MAudioTrack::setSpeakerMaker(nullptr); }
};

} // namespace

TEST(TrackSpeakerMakerTest, layoutsComeFromTheCodeOrTheCount) {
    struct Case {
        int32 code, count;
        int32 wantedType, wantedSpeakers;
    } cases[] = {
        {ASpeakerArrangement::kMono, 0, ASpeakerArrangement::kMono, 1},
        {ASpeakerArrangement::kStereo, 0, ASpeakerArrangement::kStereo, 2},
        {-1, 1, ASpeakerArrangement::kMono, 1},
        {-1, 2, ASpeakerArrangement::kStereo, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << "/" << c.count);
        CmObject* made = TrackSpeakerMaker::make(c.code, c.count);
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(made->isTypeOf("ASpeakerArrangement"));
        auto* speakers = static_cast<ASpeakerArrangement*>(made);
        EXPECT_EQ(speakers->getSpeakerCount(), c.wantedSpeakers);
        EXPECT_EQ(speakers->getType(), c.wantedType);
        made->release();
    }
    EXPECT_EQ(TrackSpeakerMaker::make(-1, 0), nullptr);
}

TEST(TrackSpeakerMakerTest, aTracksChannelCountBecomesItsConnectionsLayout) {
    TrackSpeakerMakerScope installed;
    auto* track = new MAudioTrack(nullptr, PDeviceConnection("PLUX Multitrack", 1));
    ASSERT_TRUE(track->setChannelCount(1));
    const ASpeakerArrangement* speakers = trackSpeakersOf(*track);
    ASSERT_NE(speakers, nullptr);
    EXPECT_EQ(speakers->getSpeakerCount(), 1);
    // The connection keeps the device it names.
    EXPECT_EQ(track->getConnection().getName(), String("PLUX Multitrack"));
    EXPECT_EQ(track->getConnection().getNumber(), 1);
    track->release();
}
