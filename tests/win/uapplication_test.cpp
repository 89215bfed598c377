/*
 * Runs UApplication from start to end and compares the order of its steps with an expected list of
 * short texts. A subclass replaces the splash, menu and main-loop steps with entries in the shared
 * vector events, and procedures registered as OneTimeProcedure objects append their own, so both
 * kinds interleave in one sequence. Shut-down procedures run when the last reference to the
 * application goes, which is why app is set to nullptr before "exit" is expected. The procedure
 * registry and events outlive a test, so the fixture empties both before each one.
 */
#include "sequencer/win/uapplication.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/objects/sharedptr.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Kept at file scope because the procedures are plain functions without arguments and have no
// other place to record to.
std::vector<std::string> events;

bool level0() {
    return events.push_back("0"), true;
}
bool level50() {
    return events.push_back("50"), true;
}
bool level99() {
    return events.push_back("99"), true;
}
bool level100() {
    return events.push_back("100"), true;
}
bool failing() {
    return events.push_back("fail"), false;
}
bool atExit() {
    return events.push_back("exit"), true;
}

// Records which steps of the application's life ran, in order.
class ApplicationTestApplication : public UApplication {
public:
    bool quitInStartup = false;
    std::vector<StartupState> states;

    // The entry is made after the base call, so what level-0 procedures record comes before
    // "startup". A quit asked here follows a successful start, so true is still returned.
    bool startup() override {
        bool ok = UApplication::startup();
        events.push_back(ok ? "startup" : "startup failed");
        if (quitInStartup) requestQuit();
        return ok;
    }

protected:
    void initialize() override { events.push_back("initialize"); }
    void showSplash() override { events.push_back("splash"); }
    void closeSplash() override { events.push_back("close splash"); }
    void installMenusAndWaitForSplash() override { events.push_back("menu"); }
    // Hands out the queued states one per call and answers done once none is left, so a test that
    // queues nothing is not kept waiting. The method is const, hence the cast; the objects
    // themselves are created non-const, so changing the queue is valid.
    StartupState getStartupState() const override {
        if (states.empty()) return kStartupDone;
        StartupState state = states.front();
        const_cast<ApplicationTestApplication*>(this)->states.erase(states.begin());
        return state;
    }
    void runMainLoop() override { events.push_back("loop"); }
};

class Application : public ::testing::Test {
protected:
    void SetUp() override {
        discardProcedures();
        events.clear();
    }
    void TearDown() override { discardProcedures(); }

    using Events = std::vector<std::string>;
    // The controller the application makes finds a platform that lets it start.
    FakeEventHandler platform;
};

// A service that plug-in modules ask the host for by class id only.
constexpr TUID kTestServiceId = makeTUID(0x3C0A4E11, 0x5A6B4C7D, 0x8E9FA0B1, 0xC2D3E4F5);
FUnknown* createTestService() {
    return static_cast<FObject*>(new CmObject);
}
// Nothing refers to this object by name: constructing it is what makes kTestServiceId known to the
// class factory.
const MetaClass testService(nullptr, &createTestService, &kTestServiceId, nullptr);

} // namespace

TEST_F(Application, runsTheStartUpLevelsInTheirSteps) {
    // Registered in the order 100, 0, 99, 50, so the ascending order expected below must come from
    // the levels. The first argument tells start-up procedures (true) from shut-down ones (false).
    OneTimeProcedure a(true, &level100, "A", 100), b(true, &level0, "B", 0), c(true, &level99, "C", 99),
        d(true, &level50, "D", 50), e(false, &atExit, "E", 50);
    SharedPtr<ApplicationTestApplication> app =
        SharedPtr<ApplicationTestApplication>::adopt(new ApplicationTestApplication);
    app->run();
    EXPECT_EQ(events, (Events{"initialize", "splash", "0", "startup", "50", "99", "menu", "100",
                              "close splash", "loop"}));
    // The shut-down procedures run when the application goes.
    app = nullptr;
    EXPECT_EQ(events.back(), "exit");
}

TEST_F(Application, theFirstFailureStopsStartUp) {
    struct Case {
        const char* name;
        int32 failingLevel;
        Events expected;
    };
    // A failed start-up drops the shut-down procedures with the rest; a program that ran keeps
    // them for the application's end.
    const Case cases[] = {
        {"level 0", 0, {"initialize", "splash", "0", "fail", "startup failed", "close splash"}},
        {"level 50", 50, {"initialize", "splash", "0", "startup", "fail", "close splash"}},
        // A failure in the post-start step drops the rest of that step, but the program runs.
        {"level 100",
         100,
         {"initialize", "splash", "0", "startup", "99", "menu", "fail", "close splash", "loop", "exit"}},
    };
    for (const Case& c : cases) {
        discardProcedures();
        events.clear();
        // fail is registered after zero but before hundred: at level 0 the list reads "0", "fail",
        // while at level 100 the failure comes first and "100" does not appear.
        OneTimeProcedure zero(true, &level0, "Zero", 0), fail(true, &failing, "Fail", c.failingLevel),
            ninetyNine(true, &level99, "NinetyNine", 99), hundred(true, &level100, "Hundred", 100),
            shutDown(false, &atExit, "Exit", 50);
        SharedPtr<ApplicationTestApplication> app =
            SharedPtr<ApplicationTestApplication>::adopt(new ApplicationTestApplication);
        app->run();
        EXPECT_EQ(app->isQuitRequested(), c.failingLevel != 100) << c.name;
        // Released before the comparison, because the "exit" expected in the level 100 case is
        // recorded only as the application goes.
        app = nullptr;
        // Level-0 procedures registered before the failing one have run; ties keep registration order.
        EXPECT_EQ(events, c.expected) << c.name;
    }
}

TEST_F(Application, shutDownProceduresRunOnceWhenTheApplicationGoes) {
    OneTimeProcedure start(true, &level0, "Start", 0), stop(false, &atExit, "Stop", 50);
    SharedPtr<ApplicationTestApplication> app =
        SharedPtr<ApplicationTestApplication>::adopt(new ApplicationTestApplication);
    app->run();
    EXPECT_EQ(std::count(events.begin(), events.end(), "exit"), 0) << "not when the main loop ends";
    app = nullptr;
    EXPECT_EQ(std::count(events.begin(), events.end(), "exit"), 1);
}

TEST_F(Application, aQuitBeforeRunSkipsEverything) {
    OneTimeProcedure start(true, &level0, "Start", 0);
    SharedPtr<ApplicationTestApplication> app =
        SharedPtr<ApplicationTestApplication>::adopt(new ApplicationTestApplication);
    app->requestQuit();
    app->run();
    EXPECT_TRUE(events.empty());
}

TEST_F(Application, aQuitDuringStartUpDropsTheRemainingProcedures) {
    OneTimeProcedure start(true, &level0, "Start", 0), later(true, &level99, "Later", 99),
        stop(false, &atExit, "Stop", 50);
    SharedPtr<ApplicationTestApplication> app =
        SharedPtr<ApplicationTestApplication>::adopt(new ApplicationTestApplication);
    // The quit comes after the base start-up succeeded, so "startup" is recorded, but level 99 and
    // the shut-down procedure are both dropped. The splash is still closed.
    app->quitInStartup = true;
    app->run();
    app = nullptr;
    EXPECT_EQ(events, (Events{"initialize", "splash", "0", "startup", "close splash"}));
}

TEST_F(Application, waitsForItsOwnStartUpAndQuitsWhenItFails) {
    SharedPtr<ApplicationTestApplication> app =
        SharedPtr<ApplicationTestApplication>::adopt(new ApplicationTestApplication);
    // Busy makes the application ask again and failed makes it quit; the queue being empty
    // afterwards shows that it went on past the first answer.
    app->states = {UApplication::kStartupBusy, UApplication::kStartupFailed};
    app->run();
    EXPECT_TRUE(app->isQuitRequested());
    EXPECT_TRUE(app->states.empty());
    EXPECT_EQ(std::count(events.begin(), events.end(), "loop"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "close splash"), 1);
}

TEST_F(Application, answersServiceRequestsThroughTheClassFactory) {
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication);
    void* found = nullptr;
    ASSERT_EQ(app->queryInterface(IHostContext::iid, &found), kResultOk);
    SharedPtr<IHostContext> host = SharedPtr<IHostContext>::adopt(static_cast<IHostContext*>(found));
    EXPECT_EQ(castToCmObject(host.get()), app.get());

    void* service = nullptr;
    EXPECT_EQ(host->requestService(kTestServiceId, &service), kResultOk);
    ASSERT_NE(service, nullptr);
    CmObject* object = castToCmObject(static_cast<FUnknown*>(service));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();

    // Starts as a non-null pointer, so that null after the refused request shows the call cleared
    // it.
    service = &found;
    EXPECT_EQ(host->requestService(makeTUID(1, 2, 3, 4), &service), kResultFalse);
    EXPECT_EQ(service, nullptr);
}
