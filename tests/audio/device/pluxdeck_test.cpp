// What the multitrack audio device tells the mixer: the rate of the driver the engine runs on,
// and idle disks and recording until the preloader and recorder exist.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/ienginesides.h"

#include <gtest/gtest.h>

namespace {

class PulledDriver : public IEngineDeviceSide {
public:
    double getSampleRate() override { return 48000.0; }
    double getPullFactor() override { return 1.001; }
};

TEST(PluxDeckTest, WorksAtTheDriversRateTimesItsPullFactor) {
    PluxDeck* deck = new PluxDeck;
    EXPECT_EQ(PluxDeck::instance(), deck);
    EXPECT_DOUBLE_EQ(deck->getEffectiveSampleRate(), 44100.0) << "no driver";

    PulledDriver driver;
    setEngineDeviceSide(&driver);
    EXPECT_DOUBLE_EQ(deck->getSampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ(deck->getPullFactor(), 1.001);
    EXPECT_DOUBLE_EQ(deck->getEffectiveSampleRate(), 48000.0 * 1.001);
    setEngineDeviceSide(nullptr);

    EXPECT_EQ(deck->getDiskLoad(), 0.f);
    EXPECT_FALSE(deck->isDiskOverloaded());
    EXPECT_FALSE(deck->isRecordingInProgress());

    PluxDeck* second = new PluxDeck;
    EXPECT_EQ(PluxDeck::instance(), deck) << "the first deck stays the process's deck";
    second->release();
    deck->release();
    EXPECT_EQ(PluxDeck::instance(), nullptr);
}

} // namespace
