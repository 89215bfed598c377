// The remaining record time on real volumes: the record folders of eight record-enabled mono
// tracks at 48 kHz, 24 bits, are fixed-size tmpfs mounts (privatetmpfs.h), and the multitrack
// device estimates from what statvfs says of them, through the product's own mixer side and
// channels (the fixture is recordroadfixture.h).
//
// The estimate counts three bytes a sample and the waveform overview's 8/256 for every channel
// that records onto a volume, and the smallest volume decides. A fault in finding a folder's
// volume (the root file system's free space instead of the mount's), in sharing a volume among
// its channels or in taking the smallest shows as a wrong count of minutes. The arithmetic, the
// text of an unknown estimate, an edit-locked project and a folder outside the project are
// covered without real volumes beside the deck (tests/audio/device/pluxrecordfolders_test.cpp).
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/privatetmpfs.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace recordroad;

namespace {

// One volume of a case: room for `minutes` of `tracks` tracks.
struct Volume {
    double minutes;
    int32 tracks;
};

struct SpaceCase {
    const char* name;
    std::vector<Volume> volumes;
    int32 minutes;
    const char* text;
};

// A tmpfs with room for the minutes plus half a minute (the prepared files' headers take a little,
// the estimate rounds down).
uint64 bytesFor(const Volume& volume, int32 rate) {
    return uint64((volume.minutes + 0.5) * 60.0 * rate * volume.tracks * (3.0 + 8.0 / 256.0));
}

const SpaceCase kSpaceCases[] = {
    // 1 GiB / (8 x (3 + 8/256)) bytes = 44277888 frames = 15.4 minutes at 48 kHz.
    {"oneGibibyte", {{-1.0, 8}}, 15, "0 h  15 m"},
    {"twoHoursFive", {{125.0, 8}}, 125, "2 h  05 m"},
    // Half the tracks on a volume with ten minutes for them, half on one without room.
    {"tenAndZeroMinutes", {{10.0, 4}, {0.0, 4}}, 0, "0 h  00 m"},
    {"zeroAndTenMinutes", {{0.0, 4}, {10.0, 4}}, 0, "0 h  00 m"},
    // Two volumes, the smaller decides.
    {"tenAndFortyMinutes", {{10.0, 4}, {40.0, 4}}, 10, "0 h  10 m"},
};

class RecordFolderSpace : public RecordRoad, public ::testing::WithParamInterface<SpaceCase> {
protected:
    RecordFolderSpace() {
        road.tracks = 8;
        road.rate = 48000;
        road.bits = 24;
        road.fileTypeIndex = 0;
    }
    std::vector<std::unique_ptr<PrivateTmpfs>> disks;
};

// A failing case is named by its name, not by its bytes.
void PrintTo(const SpaceCase& c, std::ostream* os) {
    *os << c.name;
}

std::string spaceCaseName(const ::testing::TestParamInfo<SpaceCase>& info) {
    return info.param.name;
}

TEST_P(RecordFolderSpace, theSmallestVolumeGivesTheRemainingTime) {
    const SpaceCase& c = GetParam();
    if (runInPrivateMountNamespace()) return;
    ASSERT_EQ(deck->getEffectiveSampleRate(), double(road.rate));
    ASSERT_EQ(deck->getRecordBitDepth(), 24);
    int32 track = 0;
    for (size_t v = 0; v < c.volumes.size(); ++v) {
        const Volume& volume = c.volumes[v];
        // One volume is the device's record folder itself; more are the channels' own folders.
        const bool own = c.volumes.size() > 1;
        const std::string name = own ? "volume" + std::to_string(v) : "Audio";
        if (own) folder.makeFolder(name);
        const uint64 bytes = volume.minutes < 0.0 ? (1ull << 30) : bytesFor(volume, road.rate);
        disks.push_back(std::make_unique<PrivateTmpfs>(folder.nativeOf(name), bytes));
        ASSERT_TRUE(disks.back()->isMounted()) << disks.back()->error();
        for (int32 k = 0; k < volume.tracks; ++k, ++track) {
            if (!own) continue;
            FNPath path = folder.path(name, FPath::kFolder);
            ASSERT_TRUE(channels[size_t(track)]->setExternalRecordFolder(&path));
        }
    }
    ASSERT_EQ(track, road.tracks);
    recordEnableAll();
    if (HasFatalFailure()) return;
    deck->updateRemainingRecordTime(false);
    deliverValueChanges();
    EXPECT_EQ(deck->getRemainingRecordMinutes(), c.minutes);
    auto* text = dynamic_cast<UStringValue*>(deck->findValue(PluxDeck::kRemainingRecordTimeName));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->getString().text8()), c.text);
    // Below two minutes the disk counts as nearly full.
    EXPECT_EQ(deck->getRecorderHost()->isDiskNearlyFull(), c.minutes < PluxDeck::kNearlyFullMinutes);
    expectNoAlerts();
}

INSTANTIATE_TEST_SUITE_P(Tmpfs, RecordFolderSpace, ::testing::ValuesIn(kSpaceCases), spaceCaseName);

} // namespace
