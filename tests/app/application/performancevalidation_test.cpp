// The performance measurement as the program starts it: the application's "PerformanceValidation"
// commands (through the live application, which leaves them to the family's table), and the
// report the running engine writes on the dummy device, whose priority line names the scheduling
// the device's audio thread really has.

#include "components/halyx/core/scheduling.h"
#include "sequencer/audio/graph/scheduling/pluxperformance.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/app/pmarrickliveapplicationtesting.h"
#include "tests/mixer/halyx/halyxtesting.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sched.h>
#include <string>

namespace {

// The process-wide analyser with its report in a folder of the test's own; whatever the test
// leaves measuring is ended there, and the name and frames count are put back.
class AnalyserScope {
public:
    explicit AnalyserScope(int32 frames) : folder("perfcommands") {
        analyser().setName(folder.nativeOf("measured"));
        analyser().setFramesCount(frames);
    }
    ~AnalyserScope() {
        PerformanceAnalyser& a = analyser();
        if (a.isMeasuring()) {
            a.setFramesCount(1);
            for (int32 i = 0; i < 2 && a.isMeasuring(); ++i) a.record(0, 1);
        }
        a.idle();
        a.setName(std::string("performance"));
        a.setFramesCount(PerformanceAnalyser::kDefaultFramesCount);
    }
    static PerformanceAnalyser& analyser() { return PerformanceAnalyser::instance(); }

    TempFolder folder;
};

class PerformanceCommandsTest : public LiveApplicationTest {
protected:
    int32 send(const char8* id, const char8* name) {
        FMessage message(id);
        message.setObject(GAction::kActionAttribute, new GAction(PerformanceAnalyser::kCommandCategory, name),
                          1);
        return app->handleMessage(&message);
    }
    int32 interpret(const char8* name) { return send(GAction::kInterpretMessage, name); }
    int32 canInterpret(const char8* name) { return send(GAction::kCanInterpretMessage, name); }

    AnalyserScope scope{2};
};

} // namespace

TEST_F(PerformanceCommandsTest, triggerExportStartsOneMeasurementAtATime) {
    ASSERT_TRUE(scope.folder.ok());
    ASSERT_FALSE(scope.analyser().isMeasuring());
    EXPECT_EQ(interpret("TriggerExport"), 1);
    EXPECT_TRUE(scope.analyser().isMeasuring());
    EXPECT_EQ(interpret("TriggerExport"), -1) << "a measurement runs";
    EXPECT_EQ(canInterpret("TriggerExport"), 1) << "available while one runs";
    // The blocks end it; the report is written, and the command starts the next one.
    for (int32 i = 0; i < 3; ++i) scope.analyser().record(i * 10, i * 10 + 5);
    scope.analyser().idle();
    EXPECT_TRUE(scope.folder.exists("measured.txt"));
    EXPECT_EQ(interpret("TriggerExport"), 1);
}

TEST_F(PerformanceCommandsTest, exportSettingsRunsTheSettingsDialog) {
    ASSERT_TRUE(scope.folder.ok());
    struct Case {
        const char* what;
        bool confirm;
        int32 result;
        int32 frames;
    };
    const Case cases[] = {
        {"confirmed", true, 1, 16},
        {"cancelled", false, -1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32 runs = 0;
        UStandardDialog::setHook([&](const char8* templateName, FController* controller, const char16*) {
            ++runs;
            EXPECT_STREQ(templateName, "PerformanceValidationDialog");
            UValue* frames = controller ? controller->findValue("framesCount") : nullptr;
            if (!frames) return false;
            frames->setValue(c.confirm ? 16 : 500);
            return c.confirm;
        });
        EXPECT_EQ(interpret("ExportSettings"), c.result);
        UStandardDialog::setHook({});
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(scope.analyser().getFramesCount(), c.frames);
        EXPECT_FALSE(scope.analyser().isMeasuring()) << "the settings start nothing";
    }
}

TEST_F(PerformanceCommandsTest, otherNamesAreKnownButNotAvailable) {
    struct Case {
        const char8* name;
        int32 canInterpret;
    };
    const Case cases[] = {{"TriggerExport", 1}, {"ExportSettings", 1}, {"Measure Everything", 1}};
    int32 runs = 0;
    UStandardDialog::setHook([&](const char8*, FController*, const char16*) {
        ++runs;
        return false;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canInterpret(c.name), c.canInterpret);
    }
    EXPECT_EQ(interpret("Measure Everything"), -1);
    // Names are compared exactly.
    EXPECT_EQ(interpret("triggerexport"), -1);
    UStandardDialog::setHook({});
    EXPECT_EQ(runs, 0) << "asking runs no dialog";
    EXPECT_FALSE(scope.analyser().isMeasuring()) << "asking starts nothing";
}

namespace {

// The scheduling the dummy device's audio thread has, read from the system by its thread name.
bool deviceThreadScheduling(int& policy, int& priority) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return false;
    bool found = false;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name != "Halyx Dummy") continue;
        const pid_t tid = static_cast<pid_t>(std::stol(entry->d_name));
        sched_param param{};
        policy = sched_getscheduler(tid);
        found = policy >= 0 && sched_getparam(tid, &param) == 0;
        priority = param.sched_priority;
        break;
    }
    closedir(tasks);
    return found;
}

std::string lineOf(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return {};
    return text.substr(at, text.find('\n', at) - at);
}

// The engine over the dummy device configured as given, with the mixer on it.
class PerformanceReportOnDevice : public halyxtest::DeviceLayerTest {
protected:
    void TearDown() override {
        stopEngine();
        scope.reset();
    }
    void stopEngine() {
        DeviceLayerTest::TearDown();
        halyx::setRealtimeRequestForTests(nullptr);
        PLUXChannel::clearInstalledChannelSetups();
        EditionStore::clear();
    }
    void startEngine(const char* config) {
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
        PLUXChannel::installChannelSetups();
        storeDriverName("Halyx Dummy");
        makeRealManager(config);
        ASSERT_TRUE(manager->activate());
        mixer = new PLUXMixerDevice;
        ASSERT_TRUE(mixer->activate());
    }
    std::unique_ptr<AnalyserScope> scope = std::make_unique<AnalyserScope>(8);
};

} // namespace

// The paced dummy device asks for realtime scheduling, the free-running one for none; the report
// that the running engine writes says what the device's audio thread really has and, when it
// runs at normal scheduling, why: never asked, or refused by the process's limits.
TEST_F(PerformanceReportOnDevice, thePriorityLineNamesTheDeviceThreadsScheduling) {
    struct Case {
        const char* what;
        const char* config;
        // The system's request replaced by a refusal.
        bool refuse;
        // What the line says of a thread at normal scheduling, after "not realtime (".
        const char* normalReason;
    };
    const Case cases[] = {
        {"paced, the system's answer", "in=2,out=2,rate=48000,block=256,speed=1", false,
         "SCHED_FIFO 70 refused: RLIMIT_RTPRIO "},
        {"paced, refused", "in=2,out=2,rate=48000,block=256,speed=1", true,
         "SCHED_FIFO 70 refused: RLIMIT_RTPRIO "},
        {"free-running", "in=2,out=2,rate=48000,block=256,speed=0", false, "not asked)"},
    };
    ASSERT_TRUE(scope->folder.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refuse) halyx::setRealtimeRequestForTests([](pthread_t, int32) { return EPERM; });
        startEngine(c.config);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(scope->analyser().start());
        ASSERT_TRUE(idleUntil([&] { return scope->folder.exists("measured.txt"); }, 20000));
        int policy = -1;
        int priority = -1;
        ASSERT_TRUE(deviceThreadScheduling(policy, priority));
        const std::string report = scope->folder.readFile("measured.txt");
        EXPECT_NE(report.find("Frames measured:           8\n"), std::string::npos) << report;
        const std::string line = lineOf(report, "Audio Priority:");
        if (policy == SCHED_FIFO || policy == SCHED_RR) {
            EXPECT_FALSE(c.refuse || std::strcmp(c.normalReason, "not asked)") == 0) << "policy " << policy;
            EXPECT_EQ(line, "Audio Priority:            Normal, realtime (" +
                                std::string(policy == SCHED_FIFO ? "SCHED_FIFO " : "SCHED_RR ") +
                                std::to_string(priority) + ")")
                << report;
        } else {
            EXPECT_EQ(
                line.rfind(std::string("Audio Priority:            Normal, not realtime (") + c.normalReason,
                           0),
                0u)
                << report;
        }
        // The next case starts on a device layer of its own.
        ASSERT_TRUE(std::remove(scope->folder.nativeOf("measured.txt").c_str()) == 0);
        stopEngine();
        DeviceLayerTest::SetUp();
    }
}
