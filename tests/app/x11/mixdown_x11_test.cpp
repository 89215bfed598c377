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
// - The pan of track 1 in the main mix, stored in the project (its first send's panner, the road
//   the track reaches the stereo main out by) under the "-3 dB" pan law of the project setup, is
//   heard in the mixdowns of the project opened again: hard left the right side is silent, in the
//   centre both sides are the hard-left side x 0.70710677, hard right mirrors hard left.
// The project is reached by the new-user road (newuserroad.h) with track 1 recording the sine.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/mixdownroad.h"
#include "tests/app/x11/newuserroad.h"

#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

// The gain a mono track takes on each side of the stereo main out in the centre: the centre gain
// of both -3 dB laws, "-3 dB" and "Equal Power" (the law a new project's setup gives the mixer).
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

    // A new project named project whose track 1 (renamed "Kick") records the dummy's sine, the
    // other tracks silence, for a second of the take past its pre-record (24-bit mono frames at
    // 48 kHz); take is track 1's take file. The stop ends with the project saved with the takes'
    // events: they are final then.
    void recordASecondOfTheSine(const char* project, std::string& take) {
        options.dummy = "in=8,out=2,rate=48000,signal=silence,signal1=sine(1000)";
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(newProject(project));
        ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
        ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
        ASSERT_NO_FATAL_FAILURE(easyRecord(1));
        take = takeFile(1, 1);
        const long long started = sizeOf(take);
        ASSERT_TRUE(waitUntil([&] { return sizeOf(take) >= started + 48000 * 3; }))
            << "the take does not go on";
        ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
        ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));
    }

    // The level in dB of track 1's first send, as the saved project holds it.
    double firstSendDb() {
        return std::atof(
            xpathOf(
                projectFile,
                "string(" + trackPath(1) +
                    "/obj[@name='Track Device']/member[@name='DeviceAttributes']/member[@name='SendFolder']"
                    "/list[@name='Slot']/item[1]/member[@name='Volume']/float[@name='AnchorValue']/@value)")
                .output.c_str());
    }
};

// One side of a 24-bit PCM WAV file as sample steps; empty when the file is no such file.
std::vector<int32_t> sideSteps(const std::string& path, int side, int channels) {
    const std::string bytes = fileBytes(path);
    std::vector<int32_t> steps;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = uint32_t(uint8_t(bytes[at + 4])) | uint32_t(uint8_t(bytes[at + 5])) << 8 |
                              uint32_t(uint8_t(bytes[at + 6])) << 16 | uint32_t(uint8_t(bytes[at + 7])) << 24;
        if (bytes.compare(at, 4, "data") == 0) {
            const size_t end = std::min(bytes.size(), at + 8 + size_t(size));
            const size_t frame = size_t(3 * channels);
            for (size_t f = at + 8 + size_t(3 * side); f + 3 <= end; f += frame) {
                const uint32_t word = uint32_t(uint8_t(bytes[f])) << 8 |
                                      uint32_t(uint8_t(bytes[f + 1])) << 16 |
                                      uint32_t(uint8_t(bytes[f + 2])) << 24;
                steps.push_back(int32_t(word) >> 8);
            }
            return steps;
        }
        at += 8 + size_t(size) + (size & 1);
    }
    return steps;
}

// The largest distance of a from b x gain in 24-bit steps; -1 when the lengths differ.
double largestStepsApart(const std::vector<int32_t>& a, const std::vector<int32_t>& b, double gain) {
    if (a.size() != b.size() || a.empty()) return -1.0;
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::fabs(double(a[i]) - double(b[i]) * gain));
    return largest;
}

// The project text with track 1's first send's pan (its panner's stored position, the first
// word of the panner's state, a little-endian float in hex) at place and the setup's pan law
// code; empty when the text lacks either.
std::string withStoredPan(std::string text, float place, int setupPanLaw) {
    const size_t track = text.find("<obj class=\"MAudioTrackEvent\"");
    const size_t sends =
        track == std::string::npos ? track : text.find("<member name=\"SendFolder\">", track);
    const size_t state =
        sends == std::string::npos ? sends : text.find("<bin name=\"audioComponent\">", sends);
    if (state == std::string::npos) return std::string();
    const size_t hex = text.find_first_of("0123456789ABCDEFabcdef", text.find('>', state) + 1);
    uint32_t word = 0;
    std::memcpy(&word, &place, sizeof(word));
    char bytes[9];
    std::snprintf(bytes, sizeof(bytes), "%02X%02X%02X%02X", word & 0xFF, (word >> 8) & 0xFF,
                  (word >> 16) & 0xFF, word >> 24);
    text.replace(hex, 8, bytes);
    const std::string law = "<int name=\"PanLaw\" value=\"";
    const size_t code = text.find(law);
    if (code == std::string::npos) return std::string();
    text.replace(code + law.size(), text.find('"', code + law.size()) - code - law.size(),
                 std::to_string(setupPanLaw));
    return text;
}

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
    std::string take;
    ASSERT_NO_FATAL_FAILURE(recordASecondOfTheSine("Gig", take));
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
    const double sendDb = firstSendDb();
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

// The setup's pan-law code of "-3 dB" (the project setup dialog stores 2 for it; the mixer then
// runs its -3 dB law).
constexpr int kSetupPanLawMinus3dB = 2;

TEST_F(MixdownRoad, TheStoredPanOfAMonoTrackPlacesItsTakeInTheMixdown) {
    std::string take;
    ASSERT_NO_FATAL_FAILURE(recordASecondOfTheSine("Pan", take));

    struct PanCase {
        const char* name;
        float place;
        const char* file;
    };
    const PanCase pans[] = {
        {"hard left", 0.0f, "Pan.wav"}, {"centre", 0.5f, "Pan-01.wav"}, {"hard right", 1.0f, "Pan-02.wav"}};
    std::vector<int32_t> left[3], right[3];
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(pans[k].name);
        ASSERT_NO_FATAL_FAILURE(quit());
        const std::string edited = withStoredPan(fileBytes(projectFile), pans[k].place, kSetupPanLawMinus3dB);
        ASSERT_FALSE(edited.empty()) << projectFile << " holds no send panner or pan law";
        {
            FILE* file = std::fopen(projectFile.c_str(), "wb");
            ASSERT_NE(file, nullptr) << projectFile;
            const bool written = std::fwrite(edited.data(), 1, edited.size(), file) == edited.size();
            ASSERT_TRUE(std::fclose(file) == 0 && written) << projectFile;
        }
        ASSERT_NO_FATAL_FAILURE(openAgain("Pan"));
        ASSERT_NO_FATAL_FAILURE(chooseMixdown());
        ASSERT_NO_FATAL_FAILURE(exportAs("exportWav", stem(pans[k].file)));
        left[k] = sideSteps(stem(pans[k].file), 0, 2);
        right[k] = sideSteps(stem(pans[k].file), 1, 2);
        ASSERT_FALSE(left[k].empty()) << stem(pans[k].file) << " is no 24-bit stereo WAV";
    }
    // Hard left: the left is the take (the send's level in dB and the dummy's sine).
    const double sendDb = firstSendDb();
    const ChannelStat hardLeft = channelStat(stem("Pan.wav"), 1);
    const double level = kSineLevel * std::pow(10.0, sendDb / 20.0);
    EXPECT_NEAR(hardLeft.maximum, level, 0.05 * level) << "send " << sendDb << " dB";
    EXPECT_NEAR(hardLeft.frequency, kSineHz, 15.0);
    for (const auto& [file, silentSide] : {std::pair{"Pan.wav", 2}, std::pair{"Pan-02.wav", 1}}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(channelStat(stem(file), silentSide).maximum, 0.0)
            << "side " << silentSide << " is not silent";
    }
    // Sample by sample against the hard-left side: the centre's gain is applied before the
    // mixdown's 48 kHz to 44.1 kHz conversion, whose float sums round apart by a few steps.
    const struct {
        const char* what;
        const std::vector<int32_t>& side;
        double gain;
        double steps;
    } sides[] = {
        {"hard left, right side", right[0], 0.0, 0.0},
        {"centre, left side", left[1], kPanLawOneGain, 4.0},
        {"centre, right side", right[1], kPanLawOneGain, 4.0},
        {"hard right, left side", left[2], 0.0, 0.0},
        {"hard right, right side", right[2], 1.0, 1.0},
    };
    for (const auto& c : sides) {
        SCOPED_TRACE(c.what);
        const double apart = largestStepsApart(c.side, left[0], c.gain);
        EXPECT_GE(apart, 0.0) << "the mixdowns differ in length";
        EXPECT_LE(apart, c.steps) << "24-bit steps from the hard-left side x " << c.gain;
    }
}

} // namespace
