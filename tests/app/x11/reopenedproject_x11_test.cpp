// A project that holds a take, as the new user sees it after the take and after reopening it from
// the start-up view's recent list (the road's steps are newuserroad.h, on the dummy device):
// - The track view's seconds ruler carries its labels, apart from each other, and each take's box
//   spans the take's seconds on that ruler and ends inside the lanes, in the session that
//   recorded it and in the one that reopened it (pictures "take-ruler", "reopened-ruler").
// - A take's Broadcast Wave "bext" chunk, read back by sndfile-info --broadcast, carries the
//   local date and time the take began and its time reference.
// The pictures are judged by their pixels as the X server holds them, the files by outside tools.
#include "tests/app/x11/newuserroad.h"
#include "tests/app/x11/windowpixels.h"
#include "tests/support/audiofilecheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace livetest;

// The dummy device's takes: 24-bit mono at 48 kHz.
constexpr long long kReopenBytesPerSecond = 3LL * 48000;
// How long the take runs after Record, at least: long enough for a box of some width.
constexpr int kReopenTakeSeconds = 4;
// The ruler's steps between labelled ticks, in seconds, as a user reads them off the labels.
constexpr int kReopenRulerSteps[] = {1,   2,    5,    10,   15,   30,    60,    120,   300,
                                     600, 1200, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
// Labels need this many pixels between ticks to stay apart.
constexpr int kReopenLabelRoom = 50;
// Dark columns that part two labels (the characters of one label lie closer).
constexpr int kReopenLabelGap = 6;

bool reopenIsLight(uint32_t rgb) {
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    return (r * 3 + g * 6 + b) / 10 > 150;
}

// The event boxes' blue of the track view's lanes.
bool reopenIsEventBlue(uint32_t rgb) {
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    return b > 150 && b > r + 60 && g > r;
}

// The ruler as the picture shows it: the columns of its ticks (light pixels in its bottom row)
// and the runs of columns that hold light pixels in its upper half, where the labels are.
struct ReopenRuler {
    std::vector<int> ticks;
    std::vector<std::pair<int, int>> labelRuns; // first and last column of each run
    std::string describe() const {
        std::ostringstream text;
        text << ticks.size() << " ticks at";
        for (int x : ticks) text << " " << x;
        text << "; " << labelRuns.size() << " label runs:";
        for (const auto& [first, last] : labelRuns) text << " " << first << ".." << last;
        return text.str();
    }
};

ReopenRuler reopenReadRuler(const WindowPixels& picture, const MappedView& ruler) {
    ReopenRuler read;
    const int bottom = ruler.top + ruler.height - 2;
    for (int x = ruler.left; x < ruler.left + ruler.width; ++x)
        if (reopenIsLight(picture.at(x, bottom)) && (read.ticks.empty() || x > read.ticks.back() + 1))
            read.ticks.push_back(x);
    int runStart = -1, dark = 0;
    for (int x = ruler.left; x <= ruler.left + ruler.width; ++x) {
        bool light = false;
        for (int y = ruler.top + 1; y < ruler.top + ruler.height / 2 && x < ruler.left + ruler.width; ++y)
            light = light || reopenIsLight(picture.at(x, y));
        if (light) {
            if (runStart < 0) runStart = x;
            dark = 0;
        } else if (runStart >= 0 && ++dark >= kReopenLabelGap) {
            read.labelRuns.push_back({runStart, x - dark});
            runStart = -1;
        }
    }
    return read;
}

// The box of a lane, its frame included: its first and last column on the lane's middle row;
// -1, -1 without.
std::pair<int, int> reopenReadBox(const WindowPixels& picture, const MappedView& lane) {
    const int y = lane.top + lane.height / 2;
    int first = -1, last = -1;
    for (int x = lane.left; x < lane.left + lane.width; ++x) {
        if (!reopenIsEventBlue(picture.at(x, y))) continue;
        if (first < 0) first = x;
        last = x;
    }
    // The box's one-pixel frame around the blue.
    return first < 0 ? std::pair<int, int>{-1, -1} : std::pair<int, int>{first - 1, last + 1};
}

class ReopenedProject : public NewUserRoad {
protected:
    // The take of track 1 in seconds after Record, as the project file holds it (its event's
    // length counts samples at the device's rate), checked against the file's own frames.
    double takeSeconds() {
        const std::string length =
            read("string((//obj[@class='MAudioEvent'])[1]/float[@name='Length']/@value)");
        const std::string offset =
            read("string((//obj[@class='MAudioEvent'])[1]/float[@name='Offset']/@value)");
        const ToolResult frames = runToolWithin({"soxi", "-s", takeFile(1, 1)});
        EXPECT_TRUE(frames.ok()) << frames.describe({"soxi", "-s", takeFile(1, 1)});
        EXPECT_LE(std::atof(offset.c_str()) + std::atof(length.c_str()), std::atof(frames.output.c_str()) + 1)
            << "the event plays past the end of its file";
        return std::atof(length.c_str()) / sampleRate;
    }

    // The ruler shows labels apart from each other, its ticks a step apart that labels have room
    // in, and every take's box spans the take's seconds on the ruler's scale from the ruler's 0:00.
    void expectRulerAndTakes(const std::string& pictureName, double seconds) {
        std::string error;
        EXPECT_FALSE(screenshot(mainWindow, pictureName, &error).empty()) << error;
        MappedView ruler;
        ASSERT_TRUE(program.waitForView("Ruler", ruler)) << "the track view has no ruler";
        std::vector<MappedView> lanes;
        ASSERT_TRUE(program.waitForViews("Events", kTrackCount, lanes)) << "the track view has no lanes";
        // The window repaints what the record panel covered once the panel has gone.
        WindowPixels picture;
        waitUntil([&] {
            picture = grabWindow(x, mainWindow);
            for (const MappedView& lane : lanes)
                if (reopenReadBox(picture, lane).first < 0) return false;
            return picture.ok();
        });
        ASSERT_TRUE(picture.ok()) << "the main window could not be read";
        const ReopenRuler shown = reopenReadRuler(picture, ruler);
        SCOPED_TRACE(shown.describe());
        ASSERT_GE(shown.ticks.size(), 3u) << "the ruler shows no ticks";
        const int spacing = shown.ticks[1] - shown.ticks[0];
        EXPECT_GE(spacing, kReopenLabelRoom) << "the ruler's ticks are too close for labels";
        for (size_t i = 2; i < shown.ticks.size(); ++i)
            EXPECT_NEAR(shown.ticks[i] - shown.ticks[i - 1], spacing, 1);
        ASSERT_GE(shown.labelRuns.size(), 3u) << "the ruler shows no labels";
        for (const auto& [first, last] : shown.labelRuns)
            EXPECT_LT(last - first, spacing) << "labels run into each other";

        // The scale the ruler shows: the ticks are a step of seconds apart, the first step that
        // gives labels their room; each step that could be meant gives a width for the take.
        std::vector<double> widths;
        for (size_t i = 0; i < std::size(kReopenRulerSteps); ++i) {
            const double pixelsPerSecond = double(spacing) / kReopenRulerSteps[i];
            const bool first = i == 0 || kReopenRulerSteps[i - 1] * pixelsPerSecond < kReopenLabelRoom;
            if (first) widths.push_back(seconds * pixelsPerSecond);
        }
        for (int k = 1; k <= kTrackCount; ++k) {
            SCOPED_TRACE("track " + std::to_string(k));
            const auto [left, right] = reopenReadBox(picture, lanes[size_t(k - 1)]);
            ASSERT_GE(left, 0) << "the lane shows no take";
            EXPECT_NEAR(left, shown.ticks[0], 2) << "the take does not begin at 0:00";
            EXPECT_LT(right, lanes[size_t(k - 1)].left + lanes[size_t(k - 1)].width - 1)
                << "the take runs past the lanes' right edge";
            bool matches = false;
            for (double width : widths) matches = matches || std::fabs((right + 1 - left) - width) <= 2.0;
            EXPECT_TRUE(matches) << "a box of " << (right + 1 - left) << " pixels for a take of " << seconds
                                 << " s";
        }
    }
};

TEST_F(ReopenedProject, TheRulerKeepsItsLabelsAndTheTakesTheirLengthsAfterTheTakeAndAfterReopening) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Reopen"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    const long long started = sizeOf(takeFile(1, 1));
    ASSERT_TRUE(
        waitForFile(takeFile(1, 1), kStartTimeoutMs, started + kReopenTakeSeconds * kReopenBytesPerSecond))
        << "the take stopped growing";
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));
    std::string error;
    ASSERT_TRUE(clickView(program, RLRecordPanelController::kNameClose, &error)) << error;
    // On a busy machine the project file has been seen holding the take's events before it
    // held their whole length: wait for the length, then judge it.
    const std::string length = "string((//obj[@class='MAudioEvent'])[1]/float[@name='Length']/@value)";
    EXPECT_TRUE(waitUntil([&] {
        return std::atof(read(length).c_str()) / sampleRate >= kReopenTakeSeconds - 1.0;
    })) << "the saved take is shorter than the recorded one";
    const double seconds = takeSeconds();
    EXPECT_GE(seconds, kReopenTakeSeconds - 1.0);
    {
        SCOPED_TRACE("after the take");
        ASSERT_NO_FATAL_FAILURE(expectRulerAndTakes("take-ruler", seconds));
    }
    ASSERT_NO_FATAL_FAILURE(quitAndOpenAgain("Reopen"));
    {
        SCOPED_TRACE("reopened");
        ASSERT_NO_FATAL_FAILURE(expectRulerAndTakes("reopened-ruler", seconds));
    }
}

// The take's "bext" as an outside reader finds it: the local date and time the take began (Easy
// Record), and as its time reference the place of its first sample (the pre-record before the
// event's start) in samples of the day, on every track.
TEST_F(ReopenedProject, TheTakesBroadcastChunkCarriesItsDateTimeAndTimeReference) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Dated"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    const std::time_t before = std::time(nullptr);
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    const std::time_t recording = std::time(nullptr);
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));

    constexpr long long kDaySamples = 86400LL * 48000;
    for (int k = 1; k <= kTrackCount; ++k) {
        SCOPED_TRACE("track " + std::to_string(k));
        const std::string event = "(//obj[@class='MAudioEvent'])[" + std::to_string(k) + "]";
        const double start = std::atof(read("string(" + event + "/float[@name='Start']/@value)").c_str());
        const double offset = std::atof(read("string(" + event + "/float[@name='Offset']/@value)").c_str());
        // The take's file is the clip's path; the clip's own name is the shown one: the file's
        // name without its extension.
        const std::string clip = event + "/obj[@name='AudioClip']";
        const std::string fileName =
            read("string(" + clip + "/obj[@name='Path']/string[@name='Name']/@value)");
        EXPECT_EQ(read("string(" + clip + "/string[@name='Name']/@value)") + ".wav", fileName);
        const std::string file = folder + "/Audio/" + fileName;
        const BroadcastToolFields broadcast = sndfileInfoBroadcast(file);
        ASSERT_TRUE(broadcast.ran) << broadcast.output;
        SCOPED_TRACE(broadcast.output);

        std::tm began{};
        const std::string& date = broadcast.originationDate;
        const std::string& time = broadcast.originationTime;
        ASSERT_EQ(std::sscanf(date.c_str(), "%d:%d:%d", &began.tm_year, &began.tm_mon, &began.tm_mday), 3)
            << "no origination date";
        ASSERT_EQ(std::sscanf(time.c_str(), "%d:%d:%d", &began.tm_hour, &began.tm_min, &began.tm_sec), 3)
            << "no origination time";
        began.tm_year -= 1900;
        began.tm_mon -= 1;
        began.tm_isdst = -1;
        const std::time_t dated = std::mktime(&began);
        EXPECT_GE(dated, before - 1) << "dated before the take";
        EXPECT_LE(dated, recording + 1) << "dated after the take began";

        const unsigned long long reference = broadcast.timeReference;
        const long long firstSample = std::llround(start * sampleRate - offset);
        const long long expected = ((firstSample % kDaySamples) + kDaySamples) % kDaySamples;
        EXPECT_NE(reference, 0u) << "no time reference";
        EXPECT_NEAR(double(reference), double(expected), 1.0);
    }
}

} // namespace
