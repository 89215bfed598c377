// The audio system setup panel's controller: the driver information it shows, the driver
// question, the sample-rate menu, the expert-option reset and apply.
#include "sequencer/audio/device/pluxaudiosetupcontroller.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fpowermanager.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/audio/device/fakedecksides.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace {

// Runs a real controller and a real deck on the fakes in sides. The fakes are a member, so they
// exist before SetUp makes the deck and are still there when TearDown releases it.
class SetupControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver list stands before the deck and the controller are made, so both find the two
        // drivers from the start.
        sides.hardware.drivers = {"Dummy", "JACK"};
        sides.hardware.active = "Dummy";
        deck = new PluxDeck;
        // The answer is static and outlasts a test. It is set here and again in TearDown, so a
        // test that answers 2 does not decide the next one's question.
        UAlertController::setAnswer(1);
    }
    void TearDown() override {
        // A test that never called make has no controller. The controller goes before the deck it
        // works with.
        if (controller) controller->release();
        deck->release();
        UAlertController::setAnswer(1);
    }

    // Not part of SetUp, so a test can first set up a desktop, a cursor or a hook. Call it once in
    // a test: TearDown releases only the controller stored last.
    PAudioSystemController& make() {
        controller = new PAudioSystemController;
        return *controller;
    }
    std::string text(const char8* name) {
        String out;
        controller->getValues().getValueText(name, out);
        return utf8(out);
    }

    DeckSides sides;
    PluxDeck* deck = nullptr;
    PAudioSystemController* controller = nullptr;
};

TEST_F(SetupControllerTest, LatenciesInMilliseconds) {
    struct Case {
        int32 devices;
        int32 in, out;
        bool works;
        const char* input;
        const char* output;
    };
    // At 44100 Hz, 441 samples are 10 ms and 882 are 20 ms. The second row keeps those numbers but
    // lets the latency query fail, which must show zeros; with two devices no single number holds,
    // so a text replaces both.
    const Case cases[] = {
        {1, 441, 882, true, "10.000 ms", "20.000 ms"},
        {1, 441, 882, false, "0.000 ms", "0.000 ms"},
        {2, 441, 882, true, "(Multiple Devices)", "(Multiple Devices)"},
    };
    make();
    for (const Case& c : cases) {
        sides.hardware.activeDevices = c.devices;
        sides.hardware.inputLatency = c.in;
        sides.hardware.outputLatency = c.out;
        sides.hardware.latenciesWork = c.works;
        // The fakes were changed after the controller was made, so the texts are stale until this
        // call.
        controller->refresh();
        EXPECT_EQ(text("inputLatency"), c.input);
        EXPECT_EQ(text("outputLatency"), c.output);
    }
}

TEST_F(SetupControllerTest, SampleRateTextAndMenu) {
    make();
    EXPECT_EQ(text("sampleRate"), "44.100 kHz ") << "with the trailing blank";
    EXPECT_EQ(text("zuloRunningState"), "");
    auto* menu = dynamic_cast<UStringListValue*>(controller->findValue("selectSampleRate"));
    ASSERT_NE(menu, nullptr) << "made on first request";
    ASSERT_EQ(menu->countStrings(), 3) << "the standard rates the hardware supports";
    EXPECT_EQ(utf8(String(menu->getString(0))), "44.100 kHz");
    EXPECT_EQ(menu->getValue(), 0);

    // The driver changes its rate without telling the controller. The idle message below makes it
    // look again, and the menu moves to entry 2 without a choice having been made.
    sides.driver.rate = 96000.0;
    sides.hardware.externallyClocked = true;
    FMessage idle(UController::kIdleMessage);
    controller->handleMessage(&idle);
    EXPECT_EQ(text("sampleRate"), "96.000 kHz (externally clocked)");
    EXPECT_EQ(menu->getValue(), 2);
    EXPECT_EQ(text("zuloRunningState"), "ZULO not processing");

    // Choosing a rate applies it at once.
    menu->setValueWith(1, true);
    // Entry 1 is 48 kHz; both the deck's own rate and the request that reached the hardware are
    // checked.
    EXPECT_DOUBLE_EQ(deck->getSampleRate(), 48000.0);
    EXPECT_TRUE(sides.logged("hardware rate 48000"));
}

// A rate chosen in the menu is applied at once under the busy cursor, which goes again afterwards
// unless it showed before.
TEST_F(SetupControllerTest, AChosenRateIsAppliedUnderTheBusyCursor) {
    UController uiController;
    UDesktop desktop;
    // A busy cursor of its own: the headless platform has no stock cursors.
    auto* wait = new UCursor;
    UCursor::registerCursor(wait, "wait");
    wait->release();
    bool busyWhileApplied = false;
    // Looks at the cursor at the very moment the fake hardware is given the rate; after the call
    // it would be too late to see it.
    sides.hardware.onHardwareRate = [&] { busyWhileApplied = desktop.isBusyCursorShown(); };
    make();
    auto* menu = dynamic_cast<UStringListValue*>(controller->findValue("selectSampleRate"));
    ASSERT_NE(menu, nullptr);

    struct Case {
        const char* behaviour;
        bool shownBefore;
        int32 entry;
    };
    // The cases choose different entries, so the second one is a real change of rate again and
    // reaches the hook.
    const Case cases[] = {{"from the normal cursor", false, 1}, {"while the cursor shows", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        if (c.shownBefore) desktop.setBusyCursor(true);
        // Cleared for each case, so that the first one's result cannot pass for the second's.
        busyWhileApplied = false;
        menu->setValueWith(c.entry, true);
        EXPECT_TRUE(busyWhileApplied);
        EXPECT_EQ(desktop.isBusyCursorShown(), c.shownBefore);
        if (c.shownBefore) desktop.setBusyCursor(false);
    }
    EXPECT_DOUBLE_EQ(deck->getSampleRate(), 96000.0);
    // The hook refers to locals of this test, and sides outlives them: TearDown still releases the
    // controller and the deck on it.
    sides.hardware.onHardwareRate = nullptr;
    // The registration is static, so it is taken back before the next test.
    UCursor::registerCursor(nullptr, "wait");
}

TEST_F(SetupControllerTest, KeepChangesNothingSwitchSwitches) {
    make();
    UValue* driver = controller->findValue("zuloDriver");
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->getValue(), 0) << "the active driver is shown";

    // With answer 2 the controller has asked its question and selected nothing, and it puts the
    // value back to index 0 by itself.
    UAlertController::setAnswer(2); // "Keep"
    driver->setValueWith(1, true);
    EXPECT_FALSE(sides.logged("select driver JACK"));
    EXPECT_EQ(driver->getValue(), 0) << "the choice goes back to the driver in use";
    EXPECT_EQ(utf8(UAlertController::getLastText()), "Do you want to switch the ZULO driver?");

    UAlertController::setAnswer(1); // "Switch"
    // The refusal left the value at 0, so choosing 1 is a change again and asks once more.
    driver->setValueWith(1, true);
    EXPECT_TRUE(sides.logged("select driver JACK"));

    // A driver that appears later is listed at the next refresh; an unchanged list keeps the
    // choice shown.
    auto* list = static_cast<UStringListValue*>(driver);
    FMessage idle(UController::kIdleMessage);
    controller->handleMessage(&idle);
    EXPECT_EQ(driver->getValue(), 1);
    // Appended at the end, so the two known drivers keep their indexes and the new one is found at
    // index 2.
    sides.hardware.drivers.push_back("Halyx Dummy");
    controller->handleMessage(&idle);
    ASSERT_EQ(list->countStrings(), 3);
    EXPECT_EQ(utf8(String(list->getString(2))), "Halyx Dummy");
}

TEST_F(SetupControllerTest, ResetAndApplyTheExpertOptions) {
    make();
    UValueContainer& values = controller->getValues();
    EXPECT_EQ(values.getIntValue("preload"), 2);
    EXPECT_EQ(values.getIntValue("preRecordTime"), 10);
    EXPECT_EQ(values.getIntValue("recordLatencyCompensation"), 1);

    // These go into the value container only. The deck and the recorder are looked at after the
    // Apply message has carried them over.
    values.setIntValue("audioPriority", 1);
    values.setIntValue("preload", 5);
    values.setIntValue("recordShift", -300);
    values.setIntValue("recordLatencyCompensation", 0);
    values.setIntValue("releaseHardware", 1);
    values.setIntValue("preRecordTime", 20);
    values.setIntValue("multiProcessing", 1);
    FMessage apply("Apply");
    EXPECT_EQ(controller->handleMessage(&apply), 1);
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kAudioBoost));
    // The preload goes to the recorder, while the pre-record time further down is kept by the
    // deck.
    EXPECT_DOUBLE_EQ(PLUXRecorder::instance()->getPreloadSeconds(), 5.0);
    EXPECT_EQ(deck->getRecordShiftSamples(), -300);
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kLatencyCompensation));
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kReleaseHardware));
    EXPECT_DOUBLE_EQ(deck->getPreRecordSeconds(), 20.0);
    EXPECT_EQ(values.getIntValue("multiProcessing"), 0)
        << "no process root: multiprocessing is not available";
    EXPECT_FALSE(values.isValueEnabled("multiProcessing"));

    // Set with notification, as a click on the button would do. No Apply follows, so the checks
    // below concern the values shown.
    values.setValueNotify("resetExpertOptions", 1);
    EXPECT_EQ(values.getIntValue("audioPriority"), 0);
    EXPECT_EQ(values.getIntValue("preload"), 2) << "0 is limited to the minimum";
    EXPECT_EQ(values.getIntValue("recordLatencyCompensation"), 1);
    EXPECT_EQ(values.getIntValue("recordShift"), 0);
    EXPECT_EQ(values.getIntValue("preRecordTime"), 20) << "not an expert option";
}

TEST_F(SetupControllerTest, Conditions) {
    make();
    FakeDocument document;
    EXPECT_FALSE(controller->checkCondition("hasProject"));
    // Asked again on the same controller, so the answer has to come from the project as it is now.
    sides.project.document = &document;
    EXPECT_TRUE(controller->checkCondition("hasProject"));
    EXPECT_FALSE(controller->checkCondition("PREFETCHING"));
    EXPECT_FALSE(controller->checkCondition(nullptr));

    // "canSetMaximumCpuPower" is the power-scheme service's answer.
    struct PowerScheme : IPowerSchemeBackend {
        bool available = false;
        bool isAvailable() override { return available; }
        bool setAudioPowerScheme(bool) override { return available; }
    } power;
    FPowerManager::setBackend(&power);
    // One backend gives both answers in turn, so a condition remembered from the first question
    // would fail the second.
    for (bool available : {false, true}) {
        power.available = available;
        EXPECT_EQ(controller->checkCondition("canSetMaximumCpuPower"), available);
    }
    // The backend is a local and its registration static, so it has to be withdrawn before this
    // scope ends.
    FPowerManager::setBackend(nullptr);
}

} // namespace
