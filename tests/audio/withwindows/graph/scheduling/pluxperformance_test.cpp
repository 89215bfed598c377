// The performance analyser and its report, and the load meter.
#include "sequencer/audio/graph/scheduling/pluxperformance.h"

#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <string>
#include <vector>

namespace {

// The baseline that the report tests change one fact at a time. A block of 480 samples at 48 kHz
// makes each millisecond of processing read as 10%. The scheduling facts keep their defaults here,
// so the priority line stays a bare "Boost".
PerformanceReportFacts engineFacts() {
    PerformanceReportFacts facts;
    facts.hasApplication = true;
    facts.version = "1.2.3";
    facts.build = "456";
    facts.hasDriverDevice = true;
    facts.driverDeviceName = "Dummy";
    facts.audioBoost = true;
    facts.energySavingDisabled = false;
    facts.threadCount = 3;
    facts.blockSize = 480;
    facts.sampleRate = 48000.0; // B = 10 ms
    return facts;
}

// Builds the begin and end times the analyser would have recorded, in nanoseconds, with the begins
// 20 ms apart. {2000000, 4000000} becomes the pairs (1000, 2001000) and (20001000, 24001000),
// which report as 2 ms and 4 ms.
std::string reportOf(const std::vector<int64>& durations, const PerformanceReportFacts& facts) {
    std::vector<int64> pairs;
    int64 t = 1000;
    for (int64 d : durations) {
        pairs.push_back(t);
        pairs.push_back(t + d);
        t += 20000000;
    }
    // The flat vector is read as rows of two, so the count is that of the durations, half the
    // number of values in the vector.
    return PerformanceAnalyser::formatReport(reinterpret_cast<const int64(*)[2]>(pairs.data()),
                                             static_cast<int32>(durations.size()), facts);
}

// A fresh analyser for the test; its report goes into folder.
class AnalyserFixture : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, so folder must stay declared before
    // analyser: its path is needed here. The name carries no extension; the analyser adds the
    // ".txt" that the tests look for.
    AnalyserFixture() : folder("perfreport") { analyser.setName(folder.nativeOf("measured")); }

    TempFolder folder;
    PerformanceAnalyser analyser;
};

} // namespace

// Every byte of the report, with its labels padded to 27 characters.
TEST(PerformanceReport, layoutIsExactlyTheSystemsText) {
    // The deviation is that of a sample, divided by n - 1: the times lie 1 ms either side of the 3
    // ms mean, so the squares sum to 2, 2 / 1 stays 2, and its root is 1.41 ms. Dividing by n
    // would give 1.00 ms.
    const std::string expected = "Performance Validation Results:\n\n"
                                 "Sequencer Version:         1.2.3 (Build 456)\n"
                                 "ZULO Driver:               Dummy\n\n"
                                 "Audio Priority:            Boost\n"
                                 "CPU Energy Saving:         enabled (!)\n"
                                 "Control Room:              disabled\n"
                                 "\nFrames measured:           2\n\n"
                                 "Audio Thread Count:        3\n"
                                 "ZULO Block Size:           480 Samples (10.00 ms)\n\n"
                                 "Mean Processing Time:      3.00 ms (30.00%)\n"
                                 "Sample Standard Deviation: 1.41 ms (14.14%)\n\n"
                                 "Maximum Processing Time:   4.00 ms (40.00%)\n";
    EXPECT_EQ(reportOf({2000000, 4000000}, engineFacts()), expected);
}

TEST(PerformanceReport, showsWhatTheProgramHasAndOnlyThat) {
    // Each case changes the baseline, then names a text the report must contain and one it must
    // not. The absent text is what the line would show if the change were ignored or the wrong
    // branch were taken.
    struct Case {
        const char* name;
        void (*change)(PerformanceReportFacts&);
        const char* present;
        const char* absent;
    };
    // The first two cases differ in kind: without an application the whole version line goes, so
    // the heading is followed directly by the driver line, while without a driver device the label
    // stays and only its value is empty.
    const Case cases[] = {
        {"no application", [](PerformanceReportFacts& f) { f.hasApplication = false; },
         "Results:\n\nZULO Driver:", "Sequencer Version:"},
        {"no driver device", [](PerformanceReportFacts& f) { f.hasDriverDevice = false; },
         "ZULO Driver:               \n\nAudio Priority:", "Dummy"},
        {"normal priority", [](PerformanceReportFacts& f) { f.audioBoost = false; },
         "Audio Priority:            Normal\n", "Boost"},
        {"energy saving kept off", [](PerformanceReportFacts& f) { f.energySavingDisabled = true; },
         "CPU Energy Saving:         disabled\n", "enabled (!)"},
        // The boost setting asks for realtime; the line also says what the audio thread got.
        {"the audio thread at realtime priority",
         [](PerformanceReportFacts& f) {
             // Until schedulingKnown is set the line ends after "Boost", as in the layout test.
             // Once set, the policy decides between the realtime and the not realtime wording.
             f.schedulingKnown = true;
             f.schedulingPolicy = SCHED_FIFO;
             f.schedulingPriority = 80;
         },
         "Audio Priority:            Boost, realtime (SCHED_FIFO 80)\n", "not realtime"},
        {"realtime refused by the process's limits",
         [](PerformanceReportFacts& f) {
             f.schedulingKnown = true;
             f.schedulingPolicy = SCHED_OTHER;
             // The limits text is printed as given. realtimeRequestKnown stays unset, so the
             // report cannot tell whether realtime was asked for and names the limits alone.
             f.realtimeLimits = "RLIMIT_RTPRIO 0, no CAP_SYS_NICE";
         },
         "Audio Priority:            Boost, not realtime (RLIMIT_RTPRIO 0, no CAP_SYS_NICE)\n", "SCHED_FIFO"},
        // Where the driver tells what its thread asked for, a thread that asked for nothing is not
        // reported as refused, and a refusal names the priority refused.
        {"realtime never asked for",
         [](PerformanceReportFacts& f) {
             f.schedulingKnown = true;
             f.schedulingPolicy = SCHED_OTHER;
             f.realtimeLimits = "RLIMIT_RTPRIO 0, no CAP_SYS_NICE";
             // The request is known but realtimeAsked keeps its default, so the reason becomes
             // "not asked" and the limits text is left out although it is set.
             f.realtimeRequestKnown = true;
         },
         "Audio Priority:            Boost, not realtime (not asked)\n", "RLIMIT_RTPRIO"},
        {"the driver's request refused",
         [](PerformanceReportFacts& f) {
             f.schedulingKnown = true;
             f.schedulingPolicy = SCHED_OTHER;
             f.realtimeLimits = "RLIMIT_RTPRIO 0, no CAP_SYS_NICE";
             f.realtimeRequestKnown = true;
             // Asked and refused both hold the priority. A refused value is what brings the limits
             // back into the line, now behind the policy and the number that was turned down.
             f.realtimeAsked = 80;
             f.realtimeRefused = 80;
         },
         "Audio Priority:            Boost, not realtime (SCHED_FIFO 80 refused: RLIMIT_RTPRIO 0, no "
         "CAP_SYS_NICE)\n",
         "not asked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Facts are built anew for each case, so a change made by one case cannot reach the next.
        PerformanceReportFacts facts = engineFacts();
        c.change(facts);
        const std::string report = reportOf({2000000, 4000000}, facts);
        EXPECT_NE(report.find(c.present), std::string::npos) << report;
        EXPECT_EQ(report.find(c.absent), std::string::npos) << report;
    }
}

TEST(PerformanceReport, dropoutsAreReportedOnlyAboveTheBlockTime) {
    struct Case {
        const char* name;
        std::vector<int64> durations;
        bool dropouts;
    };
    // The block lasts 10000000 ns and the comparison is strict, so one nanosecond more makes the
    // difference. The second frame of 1 ms holds the mean near 5.5 ms, which shows that the
    // longest frame decides and not the mean.
    const Case cases[] = {
        {"below", {9000000, 1000000}, false},
        {"equal to the block time", {10000000, 1000000}, false},
        {"above", {10000001, 1000000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = reportOf(c.durations, engineFacts());
        EXPECT_EQ(report.find("\nDROPOUTS DETECTED!\n") != std::string::npos, c.dropouts) << report;
    }
}

TEST(PerformanceReport, meanIsAnIntegerDivisionAndOneFrameHasNoDeviation) {
    // A block of one nanosecond, so that single nanoseconds show in the percentages.
    PerformanceReportFacts facts = engineFacts();
    facts.blockSize = 1;
    facts.sampleRate = 1e9;
    // 10 ns over 3 blocks: 3 ns, not 3.33.
    const std::string integer = reportOf({3, 3, 4}, facts);
    EXPECT_NE(integer.find("Mean Processing Time:      0.00 ms (300.00%)\n"), std::string::npos) << integer;
    EXPECT_NE(integer.find("Maximum Processing Time:   0.00 ms (400.00%)\n"), std::string::npos) << integer;
    // With one frame n - 1 is 0, so the deviation has to be set to zero and not computed as 0 / 0.
    const std::string single = reportOf({5000000}, engineFacts());
    EXPECT_NE(single.find("Sample Standard Deviation: 0.00 ms (0.00%)\n"), std::string::npos) << single;
    EXPECT_NE(single.find("Frames measured:           1\n"), std::string::npos);
}

// The block that ends a measurement runs on the audio thread: it only marks the report as due.
// The file is written by the main thread's idle.
TEST_F(AnalyserFixture, theAudioThreadEndsTheMeasurementAndTheIdleWritesTheFile) {
    ASSERT_TRUE(folder.ok());
    // A measurement ends when the number of records exceeds the frames count, not when it reaches
    // it. A count of 1 therefore takes two records, and the report still says one frame.
    analyser.setFramesCount(1);
    ASSERT_TRUE(analyser.start());
    EXPECT_FALSE(analyser.start()) << "a start while measuring is refused";
    analyser.record(100, 200);
    EXPECT_TRUE(analyser.isMeasuring());
    analyser.record(300, 500);
    EXPECT_FALSE(analyser.isMeasuring()) << "the frames count was exceeded";
    EXPECT_TRUE(analyser.isReportDue());
    EXPECT_FALSE(folder.exists("measured.txt")) << "record never writes the file";
    // A record after the end is dropped. The stored pairs must stay as they are until the main
    // thread has written them, so the count remains 2.
    analyser.record(600, 700);
    EXPECT_EQ(analyser.getCount(), 2);

    analyser.idle();
    EXPECT_FALSE(analyser.isReportDue());
    const std::string report = folder.readFile("measured.txt");
    // rfind with position 0 can match only at the start, so this checks that the file begins with
    // the heading.
    EXPECT_EQ(report.rfind("Performance Validation Results:\n\n", 0), 0u) << report;
    EXPECT_NE(report.find("Frames measured:           1\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Sample Standard Deviation: 0.00 ms"), std::string::npos) << report;
    EXPECT_TRUE(analyser.start()) << "idle again";
}

// A start that comes before the idle wrote the ended measurement must not lose its report.
TEST_F(AnalyserFixture, aStartBeforeTheIdleStillWritesTheEndedMeasurement) {
    ASSERT_TRUE(folder.ok());
    analyser.setFramesCount(1);
    ASSERT_TRUE(analyser.start());
    analyser.record(100, 200);
    analyser.record(300, 500);
    ASSERT_TRUE(analyser.isReportDue());
    // No idle runs in this test, so it is this second start that writes the pending report, on the
    // thread that calls it, before it clears the count for the new measurement.
    ASSERT_TRUE(analyser.start());
    EXPECT_FALSE(analyser.isReportDue());
    EXPECT_EQ(analyser.getCount(), 0);
    const std::string report = folder.readFile("measured.txt");
    EXPECT_NE(report.find("Frames measured:           1\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Mean Processing Time:      0.00 ms"), std::string::npos) << report;
}

TEST_F(AnalyserFixture, aZeroFramesCountRecordsUpToTheStoreAndNeverWrites) {
    analyser.setFramesCount(0);
    ASSERT_TRUE(analyser.start());
    // With a frames count of 0 nothing ends the measurement. Once kMaxPairs pairs are stored,
    // further records are dropped, so the 2000 calls neither run past the store nor make a report
    // due.
    for (int32 i = 0; i < 2000; ++i) analyser.record(i, i + 1);
    EXPECT_EQ(analyser.getCount(), PerformanceAnalyser::kMaxPairs);
    EXPECT_TRUE(analyser.isMeasuring());
    EXPECT_FALSE(analyser.isReportDue());
    analyser.idle();
    EXPECT_FALSE(folder.exists("measured.txt"));
}

TEST_F(AnalyserFixture, aReportThatCannotBeCreatedIsSkippedAndTheMeasurementStillEnds) {
    // The parent folder does not exist, so the report file cannot be created when idle tries to
    // write it.
    analyser.setName(folder.nativeOf("no such folder/measured"));
    analyser.setFramesCount(1);
    ASSERT_TRUE(analyser.start());
    analyser.record(1, 2);
    analyser.record(3, 4);
    analyser.idle();
    EXPECT_FALSE(analyser.isMeasuring());
    // The failed write must also clear the pending report; otherwise the analyser would stay stuck
    // on a file it can never create.
    EXPECT_TRUE(analyser.start());
}

TEST(PerformanceAnalyserExport, itsOperationsDoNothing) {
    // The export instance is an object of its own, apart from the one used for measuring. Its
    // start leaves it idle, so the record that follows stores nothing.
    PerformanceAnalyser& exporter = PerformanceAnalyser::exportInstance();
    EXPECT_NE(&exporter, &PerformanceAnalyser::instance());
    exporter.start();
    exporter.record(1, 2);
    EXPECT_EQ(exporter.getCount(), 0);
    EXPECT_FALSE(exporter.configure());
}

TEST(PerformanceAnalyserSettings, theDialogSetsTheNameAndTheFramesCount) {
    struct Case {
        const char* name;
        bool confirm;
        const char16* fileName;
        int32 frames;
        std::string expectName;
        int32 expectFrames;
    };
    // The two fields are applied separately: an empty name is ignored while the 300 frames entered
    // beside it are taken. Cancelling applies neither, which leaves the defaults "performance" and
    // 1000.
    const Case cases[] = {
        {"confirmed", true, u"bench", 200, "bench", 200},
        {"an empty name keeps the old one", true, u"", 300, "performance", 300},
        {"cancelled", false, u"other", 5, "performance", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PerformanceAnalyser analyser;
        std::string presetName;
        // -1 is no valid preset, so the check after configure fails if the hook never ran.
        int32 presetFrames = -1;
        // The hook takes the place of the dialog: it reads the presets, enters the case's values
        // and returns whether the user confirmed. It captures locals by reference, so it may run
        // only during configure.
        UStandardDialog::setHook([&](const char8* templateName, FController* controller, const char16*) {
            EXPECT_STREQ(templateName, "PerformanceValidationDialog");
            auto* file = static_cast<UStringValue*>(controller->findValue("fileName"));
            UValue* frames = controller->findValue("framesCount");
            if (!file || !frames) return false;
            presetName = file->getString().text8();
            presetFrames = frames->getValue();
            EXPECT_EQ(frames->getMax(), 1024);
            file->setString(c.fileName);
            frames->setValue(c.frames);
            return c.confirm;
        });
        EXPECT_EQ(analyser.configure(), c.confirm);
        // The hook is shared by all dialogs and refers to this iteration's variables, so it must
        // be removed before they go out of scope.
        UStandardDialog::setHook({});
        EXPECT_EQ(presetName, "performance");
        EXPECT_EQ(presetFrames, 1000);
        EXPECT_EQ(analyser.getName(), c.expectName);
        EXPECT_EQ(analyser.getFramesCount(), c.expectFrames);
    }
}

namespace {

// The meter takes its clock as a plain function pointer, which cannot carry state, so the time
// lives here and the test moves it by hand, in nanoseconds.
int64 fakeNow = 0;
int64 fakeClock() {
    return fakeNow;
}

} // namespace

TEST(LoadMeter, everyEighthBlockTakesTheMeanBlockTimeOverTheBlocksDuration) {
    LoadMeter::setClockForTests(&fakeClock);
    LoadMeter::resetForTests();
    struct Case {
        const char* name;
        int64 blockNanoseconds;
        double load;
    };
    // Blocks of 480 samples at 48 kHz last 10 ms.
    const Case cases[] = {
        {"half the block", 5000000, 0.5},
        {"a tenth", 1000000, 0.1},
        {"beyond the block is held at 1.1", 30000000, 1.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32 block = 0; block < 8; ++block) {
            // Time between blocks must not count as load. If it did, the first case would give
            // 5001000 / 10000000 = 0.5001, far outside the tolerance of 1e-9.
            fakeNow += 1000;
            LoadMeter::begin();
            fakeNow += c.blockNanoseconds;
            LoadMeter::end(480, 48000.0);
            // During the first seven blocks the meter still shows the value from before this case.
            // The eighth takes the mean, so 8 blocks of 5 ms give 5 / 10 = 0.5. In the last case
            // 30 / 10 = 3.0 is cut to 1.1.
            if (block < 7) {
                EXPECT_NE(LoadMeter::getLoad(), c.load) << "only every eighth block";
            }
        }
        EXPECT_NEAR(LoadMeter::getLoad(), c.load, 1e-9);
    }
    // The meter's state is static and outlives the test, so the fake clock and its readings would
    // otherwise leak into later tests.
    LoadMeter::setClockForTests(nullptr);
    LoadMeter::resetForTests();
}
