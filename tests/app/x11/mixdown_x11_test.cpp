// The mixdown as a user meets it, through the program on the dummy device (8 inputs, 2 outputs,
// 48 kHz): File, "Audio Mixdown..." in the menu bar.
// - An empty new project shows "Mixdown is not possible with an empty project." and writes nothing.
// - A take of a 1 kHz sine on input 1 (the other inputs silent), recorded with Easy Record, is
//   mixed down as WAV into "<folder>/<folder>.wav": soxi shows 44100 Hz, 24 bit, 2 channels and the
//   length of the take's events (the take file also holds the pre-record before them); the sine
//   comes out at its frequency on both sides, at the level the dummy's sine (0.5) through track
//   1's send to the main out and the mixer's pan-law gain for a mono track on a stereo bus gives
//   (sox stat), although the armed tracks monitor their inputs while the transport stands. A
//   second export is
//   "<folder>-01.wav"; MP3 chosen in the dialog gives "<folder>.mp3", which ffprobe reads as MP3
//   at 44100 Hz on 2 channels.
// The project is reached by the new-user road (newuserroad.h) with track 1 recording the sine.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/mixdownroad.h"
#include "tests/app/x11/newuserroad.h"

#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace livetest;

constexpr const char* kEmptyText = "Mixdown is not possible with an empty project.";
constexpr double kSineHz = 1000.0;
constexpr double kSineLevel = 0.5; // the dummy device's sine amplitude

// What `sox <file> -n remix <channel> stat` says of one channel.
struct ChannelStat {
    double maximum = -1.0;
    double frequency = -1.0;
};

ChannelStat channelStat(const std::string& path, int channel) {
    const ToolResult run = runToolWithin({"sox", path, "-n", "remix", std::to_string(channel), "stat"});
    ChannelStat stat;
    auto valueAfter = [&](const char* label) {
        const size_t at = run.output.find(label);
        if (at == std::string::npos) return -1.0;
        return std::atof(run.output.c_str() + run.output.find(':', at) + 1);
    };
    stat.maximum = valueAfter("Maximum amplitude");
    stat.frequency = valueAfter("Rough   frequency");
    return stat;
}

// soxi's answer to one option ("-r", "-b", "-c", "-s"), as a number; -1 when it did not answer.
long long soxiValue(const std::string& path, const char* option) {
    const ToolResult run = runToolWithin({"soxi", option, path});
    return run.ok() ? std::atoll(run.output.c_str()) : -1;
}

// The gain a mono track takes on each side of the stereo main out: the mixer's pan-law gain at
// its law 1 (-3 dB), the law a new project's mixer runs with.
constexpr double kPanLawOneGain = 0.70710677;

class MixdownRoad : public NewUserRoad {
protected:
    void SetUp() override {
        NewUserRoad::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* tool : {"soxi", "sox", "ffprobe", "xmllint"})
            ASSERT_TRUE(toolInstalled(tool)) << tool << " is not installed";
    }

    // File, "Audio Mixdown..." in the main window's menu bar.
    void chooseMixdown() {
        std::string error;
        ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
        ASSERT_TRUE(runFileMenuItem(program, "Audio Mixdown...", &error)) << error;
    }

    // The options dialog: the format's check box, then OK (Return); waits for the file.
    void exportAs(const char* formatBox, const std::string& file) {
        std::string error;
        MappedView box;
        ASSERT_TRUE(program.waitForView(formatBox, box)) << "the mixdown dialog never showed " << formatBox;
        ASSERT_TRUE(clickAt(box.centerX(), box.centerY(), &error)) << error;
        ASSERT_TRUE(pressKeys("Return", &error)) << error;
        ASSERT_TRUE(waitForFile(file)) << file << " was never written; the program wrote:\n" << program.log();
    }

    // "<folder>/<name>" of the project's mixdown files.
    std::string stem(const char* name) const { return folder + "/" + name; }
};

TEST_F(MixdownRoad, AnEmptyProjectShowsWhyAndWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Empty"));
    ASSERT_NO_FATAL_FAILURE(chooseMixdown());
    EXPECT_TRUE(waitForLogMessage(program, "mixdown", kEmptyText))
        << "the program never told \"" << kEmptyText << "\"; it wrote:\n"
        << program.log();
    EXPECT_NE(waitForAlertWindow(x, program.pid()), 0u) << "the text was not shown in an alert window";
    EXPECT_TRUE(fileBytes(stem("Empty.wav")).empty());
    EXPECT_TRUE(fileBytes(stem("Empty.mp3")).empty());
}

TEST_F(MixdownRoad, ARecordedSineComesOutAtItsFrequencyAndLevelAsWaveThenNumberedThenMp3) {
    // Track 1 (renamed "Kick") records the sine, the other tracks silence.
    options.dummy = "in=8,out=2,rate=48000,signal=silence,signal1=sine(1000)";
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Gig"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    // A second of the take past its pre-record (24-bit mono frames at 48 kHz).
    const std::string take = takeFile(1, 1);
    const long long started = sizeOf(take);
    ASSERT_TRUE(waitUntil([&] { return sizeOf(take) >= started + 48000 * 3; })) << "the take does not go on";
    // The stop ends with the project saved with the take's events: they are final then.
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));
    // The take itself holds the sine: what the mixdown then lacks is the mixdown's.
    const ChannelStat recorded = channelStat(take, 1);
    ASSERT_NEAR(recorded.frequency, kSineHz, 15.0) << take;
    ASSERT_NEAR(recorded.maximum, kSineLevel, 0.03) << take;
    // The events' extent in the file's frames at 48 kHz: every take starts at the project's
    // start, the longest ends the mixdown.
    long long eventFrames = 0;
    for (int k = 1; k <= kTrackCount; ++k) {
        const std::string event = "(//obj[@class='MAudioEvent'])[" + std::to_string(k) + "]";
        EXPECT_EQ(read("string(" + event + "/float[@name='Start']/@value)"), "0");
        eventFrames = std::max(
            eventFrames, std::atoll(read("string(" + event + "/float[@name='Length']/@value)").c_str()));
    }
    ASSERT_GE(eventFrames, 48000) << "the take's events are shorter than the second it ran";

    ASSERT_NO_FATAL_FAILURE(chooseMixdown());
    ASSERT_NO_FATAL_FAILURE(exportAs("exportWav", stem("Gig.wav")));
    const std::string wave = stem("Gig.wav");
    EXPECT_EQ(soxiValue(wave, "-r"), 44100);
    EXPECT_EQ(soxiValue(wave, "-b"), 24);
    EXPECT_EQ(soxiValue(wave, "-c"), 2);
    // The events' length, converted from 48 kHz (within a frame of the rate converter's rounding).
    const long long expectedFrames = std::llround(double(eventFrames) * 44100.0 / 48000.0);
    EXPECT_LE(std::llabs(soxiValue(wave, "-s") - expectedFrames), 1)
        << "the mixdown is not the events' length (" << eventFrames << " frames at 48 kHz); soxi says:\n"
        << runToolWithin({"soxi", wave}).output;
    // Track 1 plays its take, not its silent monitored input, through its first send to the
    // main out: on both sides (the track is mono, the main out stereo), at the send's level in
    // dB and the pan law's gain.
    const double sendDb = std::atof(
        xpathOf(projectFile,
                "string(" + trackPath(1) +
                    "/obj[@name='Track Device']/member[@name='DeviceAttributes']/member[@name='SendFolder']"
                    "/list[@name='Slot']/item[1]/member[@name='Volume']/float[@name='AnchorValue']/@value)")
            .output.c_str());
    const double level = kSineLevel * std::pow(10.0, sendDb / 20.0) * kPanLawOneGain;
    for (int side : {1, 2}) {
        SCOPED_TRACE(side == 1 ? "left" : "right");
        const ChannelStat stat = channelStat(wave, side);
        EXPECT_NEAR(stat.frequency, kSineHz, 15.0);
        EXPECT_NEAR(stat.maximum, level, 0.05 * level) << "send " << sendDb << " dB";
    }

    ASSERT_NO_FATAL_FAILURE(chooseMixdown());
    ASSERT_NO_FATAL_FAILURE(exportAs("exportWav", stem("Gig-01.wav")));
    EXPECT_EQ(fileBytes(stem("Gig-01.wav")).size(), fileBytes(wave).size());

    ASSERT_NO_FATAL_FAILURE(chooseMixdown());
    ASSERT_NO_FATAL_FAILURE(exportAs("exportMP3", stem("Gig.mp3")));
    const ToolResult probe =
        runToolWithin({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels",
                       "-of", "default=nw=1", stem("Gig.mp3")});
    ASSERT_TRUE(probe.ok()) << probe.output;
    EXPECT_NE(probe.output.find("codec_name=mp3"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("sample_rate=44100"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("channels=2"), std::string::npos) << probe.output;
}

} // namespace
