// The multitrack audio device's driver switch, sample rate and pull factor: running takes end
// before any change of rate, the checks' warnings, the driver's new rate and the texts.
#include "sequencer/audio/device/pluxdriverswitch.h"

#include "components/halyx/core/notification.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/ualertcontroller.h"
#include "tests/audio/device/fakedecksides.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace {

// The text comes from the number alone: 8000 Hz is formatted like the others although the lookup
// of standard rates does not know it. Three decimals are kept even when they are zeros.
TEST(PluxDriverTextsTest, RatesAndPullFactors) {
    struct Case {
        double rate;
        const char* text;
    };
    const Case cases[] = {
        {44100.0, "44.100 kHz"}, {48000.0, "48.000 kHz"}, {192000.0, "192.000 kHz"}, {8000.0, "8.000 kHz"}};
    for (const Case& c : cases) {
        String text;
        formatSampleRate(c.rate, text);
        EXPECT_EQ(utf8(text), c.text);
    }
    // The lookup allows a small deviation, as a measured rate is rarely exact: 0.05 Hz off still
    // finds the entry, 100 Hz off gives -1.
    EXPECT_EQ(findStandardSampleRate(44100.05), findStandardSampleRate(44100.0));
    EXPECT_EQ(findStandardSampleRate(44000.0), -1);
    EXPECT_DOUBLE_EQ(standardSampleRate(findStandardSampleRate(96000.0)), 96000.0);
    // An index outside the list gives 0, so the -1 of a failed lookup can be passed straight on
    // without a check in between.
    EXPECT_EQ(standardSampleRate(-1), 0.0);
}

TEST(PluxDriverTextsTest, TheStandardRatesAreTheSharedList) {
    // The position in this list is part of what callers see, since rates are found and read back
    // by index: 64000 must stay at 5. Inserting or reordering a rate shifts the indices after it.
    const double rates[] = {11025, 22050, 32000,  44100,  48000,  64000,
                            88200, 96000, 176400, 192000, 352800, 384000};
    ASSERT_EQ(countStandardSampleRates(), 12);
    for (int32 i = 0; i < 12; i++) EXPECT_EQ(standardSampleRate(i), rates[i]) << "index " << i;
    EXPECT_EQ(standardSampleRate(12), 0.0);
    EXPECT_EQ(findStandardSampleRate(8000.0), -1) << "8 kHz is no standard rate";
    EXPECT_EQ(findStandardSampleRate(64000.0), 5);
}

// The nine factors combine three film and PAL steps (25/24, none, 0.96) with three pulls (1.001,
// none, 1/1.001). The text names both parts and leaves out the one that is 1, so 0.96 * 1.001 =
// 0.96096 reads "-4% +0.1%".
TEST(PluxDriverTextsTest, PullFactorTexts) {
    struct Case {
        double pull;
        const char* text;
        const char* why;
    };
    // The first three rows mark the edge of the match: 1.0000005 is 5e-7 away from 1 and counts as
    // no pull, 1.00001 is 1e-5 away and matches nothing. An unknown factor still gets a text, so a
    // caller cannot tell from the text that the lookup failed.
    const Case cases[] = {
        {1.0, "Off", "no pull"},
        {1.0000005, "Off", "within 1e-6"},
        {1.00001, "+4.1667% +0.1%", "no factor within 1e-6: the first one's text"},
        {1.001, "+0.1%", "pull up"},
        {1000.0 / 1001.0, "-0.1%", "pull down"},
        {25.0 / 24.0, "+4.1667%", "film to PAL"},
        {(25.0 / 24.0) / 1.001, "+4.1667% -0.1%", "film to PAL, pulled down"},
        {0.96 * 1.001, "-4% +0.1%", "PAL to film, pulled up"},
        {0.96, "-4%", "PAL to film"},
        {0.96 * (1000.0 / 1001.0), "-4% -0.1%", "PAL to film, pulled down"},
    };
    for (const Case& c : cases) {
        String text;
        formatPullFactor(c.pull, text);
        EXPECT_EQ(utf8(text), c.text) << c.why;
    }
    EXPECT_EQ(countPullFactors(), 9);
    // "Off" sits in the middle of the nine, at index 4; indices on either side of the list give 0,
    // as with the rates.
    EXPECT_DOUBLE_EQ(standardPullFactor(4), 1.0);
    EXPECT_EQ(standardPullFactor(9), 0.0);
    EXPECT_EQ(standardPullFactor(-1), 0.0);
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The deck is created only here and released in TearDown, so the fakes in the members
        // below exist before it and outlive it.
        deck = new PluxDeck;
        sides.hardware.drivers = {"Dummy", "JACK"};
        sides.hardware.active = "Dummy";
        // Gives the fakes the alert counter, so that a fake channel can note how many alerts had
        // been shown at the moment its take ended.
        sides.alertCount = &UAlertController::countAlerts;
        UAlertController::setAnswer(1);
    }
    void TearDown() override {
        deck->release();
        // The answer is static and outlives the test. Setting it back keeps a test that chose
        // button 2 from deciding the questions of the next one.
        UAlertController::setAnswer(1);
    }

    std::string lastAlert() { return utf8(UAlertController::getLastText()); }

    DeckSides sides;
    FakeDocument document;
    PluxDeck* deck = nullptr;
};

TEST_F(DriverTest, DriverByName) {
    struct Case {
        const char8* name;
        bool switchWorks;
        int32 result;
        bool asked;
        const char* why;
    };
    const Case cases[] = {
        {"Dummy", true, 0, false, "the active device: nothing to do"},
        {"dummy", true, 1, false, "names compare case-sensitively; not in the list"},
        {"JACK", true, 0, true, "switched"},
        {"JACK", false, 1, true, "the manager refused"},
        {"ASIO", true, 1, false, "not in the driver list"},
    };
    for (const Case& c : cases) {
        // The rows share one log; without the clearing, an earlier request for JACK would count
        // for a later row.
        sides.log.clear();
        sides.hardware.switchWorks = c.switchWorks;
        EXPECT_EQ(deck->selectDriverByName(c.name, false), c.result) << c.why;
        // The result 1 has two causes, and the log tells them apart: a name outside the list is
        // turned down before the hardware is asked, a refused one after it. The active device
        // gives 0 without being selected again.
        EXPECT_EQ(sides.logged(std::string("select driver ") + c.name), c.asked) << c.why;
    }
}

TEST_F(DriverTest, FailedSwitchShowsAnErrorAndKeepsTheTransport) {
    sides.hardware.switchWorks = false;
    // The transport has to be running, or the missing restart below would prove nothing.
    sides.transport.running = true;
    // Alerts are counted over the whole run of the program, so the tests compare with the count
    // taken just before.
    const int32 before = UAlertController::countAlerts();
    EXPECT_FALSE(deck->selectDriver("JACK", true));
    EXPECT_EQ(UAlertController::countAlerts(), before + 1);
    EXPECT_EQ(lastAlert(), "Audio Engine Error: Could not activate ZULO Driver JACK.");
    EXPECT_FALSE(sides.logged("transport start")) << "no restart after a failed switch";

    sides.hardware.managerError = u"The device is busy.";
    EXPECT_FALSE(deck->selectDriver("JACK", true));
    EXPECT_EQ(lastAlert(), "The device is busy.") << "the manager's own text wins";

    const int32 shown = UAlertController::countAlerts();
    EXPECT_FALSE(deck->selectDriver("JACK", false));
    EXPECT_EQ(UAlertController::countAlerts(), shown) << "no alert unless asked";

    // A format character in a driver name is shown as it is.
    sides.hardware.managerError = nullptr;
    // Used as part of a format string, %s and %n would fetch arguments that nobody passed, and %n
    // would write through one. With the manager's error back at null the deck builds its own text,
    // the one that contains the name.
    EXPECT_FALSE(deck->selectDriver("Card %s %n", true));
    EXPECT_EQ(lastAlert(), "Audio Engine Error: Could not activate ZULO Driver Card %s %n.");
}

TEST_F(DriverTest, SwitchRestartsATransportThatRan) {
    sides.transport.running = true;
    EXPECT_TRUE(deck->selectDriver("JACK", true));
    // The log's order is the point: the transport stops while the old driver is still active, and
    // is marked for restart only once the new one is selected.
    EXPECT_LT(sides.indexOf("transport stop"), sides.indexOf("select driver JACK"));
    EXPECT_LT(sides.indexOf("select driver JACK"), sides.indexOf("transport marked for restart"));
    EXPECT_TRUE(sides.transport.running);
}

TEST_F(DriverTest, SwitchEndsRunningTakesFirst) {
    FakeRecordChannel& channel = sides.addChannel();
    channel.flags = IRecordChannel::kRecordRunning;
    sides.transport.position = 12.5;
    EXPECT_TRUE(deck->selectDriver("JACK", false));
    // The end of the take must be in the log before its place there can be compared with that of
    // the switch.
    ASSERT_TRUE(sides.logged("take 0 ends"));
    EXPECT_LT(sides.indexOf("take 0 ends"), sides.indexOf("select driver JACK"));
    EXPECT_DOUBLE_EQ(channel.stopTime, 12.5) << "at the transport's position";
}

// The transport's position lags what the channels captured. A rate change keeps every captured
// frame of the old rate (the takes end where the slowest channel's capture ends); a driver switch
// ends them at the transport's position.
TEST_F(DriverTest, TakesEndAtTheCapturedEndOnARateChange) {
    struct Case {
        const char* what;
        void (*change)(PluxDeck& deck, DeckSides& sides);
        double capturedEnd; // of the first channel; the second one captured 0.25 s more
        double end;
    };
    // In the first two rows the channels have captured up to 13.0 and 13.25 while the transport
    // stands at 12.5. Both takes end at 13.0, the last time that both channels have reached. With
    // -1 from both channels there is no captured end, and the transport's 12.5 is used.
    const Case cases[] = {
        {"the project's rate is set",
         [](PluxDeck& deck, DeckSides&) { deck.setSampleRate(48000.0, 1.0, true); }, 13.0, 13.0},
        {"the driver reports a new rate",
         [](PluxDeck& deck, DeckSides& sides) {
             sides.driver.rate = 48000.0;
             deck.onSampleRateChanged();
         },
         13.0, 13.0},
        {"no channel knows its captured end",
         [](PluxDeck& deck, DeckSides&) { deck.setSampleRate(48000.0, 1.0, true); }, -1.0, 12.5},
        {"the driver is switched", [](PluxDeck& deck, DeckSides&) { deck.selectDriver("JACK", false); }, 13.0,
         12.5},
    };
    FakeRecordChannel& first = sides.addChannel();
    FakeRecordChannel& second = sides.addChannel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows before may have left driver and deck at 48000 Hz. Both go back to 44100 so that
        // the next change is a real one, and the log is cleared afterwards to drop what this reset
        // wrote.
        sides.driver.rate = 44100.0;
        deck->setSampleRate(44100.0, 1.0, false);
        sides.log.clear();
        first.flags = second.flags = IRecordChannel::kRecordRunning;
        // A stop time left from the previous row could equal the expected one; -1 shows that the
        // take was ended in this row.
        first.stopTime = second.stopTime = -1.0;
        first.capturedEnd = c.capturedEnd;
        second.capturedEnd = c.capturedEnd < 0.0 ? -1.0 : c.capturedEnd + 0.25;
        sides.transport.position = 12.5;
        c.change(*deck, sides);
        ASSERT_TRUE(sides.logged("take 0 ends"));
        EXPECT_DOUBLE_EQ(first.stopTime, c.end);
        EXPECT_DOUBLE_EQ(second.stopTime, c.end) << "every take ends at the same time";
    }
}

TEST_F(DriverTest, SetSampleRate) {
    FakeRecordChannel& prepared = sides.addChannel();
    // Only a prepared channel has record files to renew, which the "renew 0" entries below depend
    // on.
    prepared.prepared = true;

    deck->setSampleRate(0.0, 1.0, true);
    EXPECT_TRUE(sides.log.empty()) << "a rate of 0 changes nothing";
    EXPECT_DOUBLE_EQ(deck->getSampleRate(), 44100.0);

    // The same rate with a new pull factor restarts the engine and renews the prepared record
    // files, which carry the rate the device records at (rate times pull); the estimate stays.
    deck->setFlag(PluxDeck::kEstimateStale, false);
    deck->setSampleRate(44100.0, 1.001, false);
    EXPECT_TRUE(sides.logged("restart engine forced"));
    EXPECT_TRUE(sides.logged("renew 0"));
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kEstimateStale));
    EXPECT_DOUBLE_EQ(deck->getPullFactor(), 1.001);

    // A new rate renews them, marks the estimate stale and goes to the hardware when asked.
    sides.log.clear();
    // The hardware is asked for 48000, the rate without the pull, while the effective rate is
    // 48000 * 1.001 = 48048 Hz.
    deck->setSampleRate(48000.0, 1.001, true);
    EXPECT_TRUE(sides.logged("renew 0"));
    EXPECT_TRUE(sides.logged("hardware rate 48000"));
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kEstimateStale));
    EXPECT_DOUBLE_EQ(deck->getEffectiveSampleRate(), 48000.0 * 1.001);
}

TEST_F(DriverTest, RateChecks) {
    struct Case {
        bool external;
        double rate;
        bool compare;
        const char* warning;
    };
    sides.driver.rate = 48000.0;
    // With an external clock a mismatch always warns, even when no comparison is asked for.
    // Without one, support is checked first and regardless of the flag; a supported rate that
    // differs from the driver's 48000 Hz warns only when the comparison is asked for.
    const Case cases[] = {
        {true, 44100.0, false, "Warning: Sample rate does not match external word clock."},
        {true, 48000.0, true, ""},
        {false, 22050.0, false, "Warning: Sample rate is not supported by the audio hardware."},
        {false, 44100.0, true, "Warning: Sample rate does not match the sample rate of the audio hardware."},
        {false, 44100.0, false, ""},
        {false, 48000.0, true, ""},
    };
    for (const Case& c : cases) {
        sides.hardware.externallyClocked = c.external;
        // The text is filled beforehand to show that a check without a warning empties it.
        String message(u"stale");
        EXPECT_EQ(deck->checkSampleRate(c.rate, c.compare, &message), *c.warning != 0) << c.warning;
        EXPECT_EQ(utf8(message), c.warning);
        // The message is optional; the verdict must be the same without it.
        EXPECT_EQ(deck->checkSampleRate(c.rate, c.compare, nullptr), *c.warning != 0);
    }

    struct PullCase {
        bool external;
        double pull;
        bool compare;
        const char* warning;
    };
    // An external clock switches the pull check off altogether: even 1.5, which the hardware does
    // not support, passes. Otherwise the order is that of the rates, support first and then the
    // comparison.
    const PullCase pulls[] = {
        {true, 1.5, true, ""},
        {false, 1.5, false, "Warning: Pull factor is not supported by the audio hardware."},
        {false, 1.001, true, "Warning: Pull factor does not match the pull factor of the audio hardware."},
        {false, 1.0, true, ""},
    };
    for (const PullCase& c : pulls) {
        sides.hardware.externallyClocked = c.external;
        String message;
        EXPECT_EQ(deck->checkPullFactor(c.pull, c.compare, &message), *c.warning != 0) << c.warning;
        EXPECT_EQ(utf8(message), c.warning);
    }
}

TEST_F(DriverTest, DriverRateChangeWithoutProjectIsAdoptedUnasked) {
    const int32 before = UAlertController::countAlerts();
    // The message takes the same path as a direct call of onSampleRateChanged. Driver and deck
    // still agree here, so it must not even restart the engine.
    FMessage changed(halyx::kSampleRateChangedMessage);
    deck->handleMessage(&changed);
    EXPECT_EQ(UAlertController::countAlerts(), before) << "equal rates: nothing to ask";
    EXPECT_FALSE(sides.logged("restart engine forced"));

    sides.driver.rate = 96000.0;
    deck->handleMessage(&changed);
    EXPECT_EQ(UAlertController::countAlerts(), before);
    EXPECT_DOUBLE_EQ(deck->getSampleRate(), 96000.0);
}

TEST_F(DriverTest, DriverRateChangeEndsTheTakesBeforeTheQuestion) {
    // An open document is what makes the deck ask; without one the driver's rate is adopted
    // silently, as in the test before.
    sides.project.document = &document;
    FakeRecordChannel& channel = sides.addChannel();
    channel.flags = IRecordChannel::kRecordRunning;
    sides.driver.rate = 48000.0;
    const int32 before = UAlertController::countAlerts();

    UAlertController::setAnswer(2); // "Allow different Sample Rates"
    deck->onSampleRateChanged();
    EXPECT_EQ(UAlertController::countAlerts(), before + 1);
    // The channel noted the alert count when its take ended. Had the question come first, the
    // count would be one higher, and the take would have run on at the new rate while the dialog
    // waited.
    EXPECT_EQ(channel.alertsAtStop, before) << "the take ended before the question was asked";
    EXPECT_NE(lastAlert().find("Do you want to adjust the Project Settings"), std::string::npos);
    EXPECT_DOUBLE_EQ(deck->getSampleRate(), 44100.0) << "the project keeps its rate";
    EXPECT_TRUE(document.messages.empty());

    UAlertController::setAnswer(1); // "Adjust Project Settings"
    // The refusal left the deck at 44100 and the driver at 48000 Hz, so the same call finds the
    // difference again and asks once more. The document is told only now that its rate really
    // changes.
    deck->onSampleRateChanged();
    EXPECT_DOUBLE_EQ(deck->getSampleRate(), 48000.0);
    EXPECT_EQ(document.messages, (std::vector<std::string>{kDocumentSampleRateChangedMessage}));
}

TEST_F(DriverTest, NewProjectRateEndsTheTakesBeforeTheEngineRestarts) {
    FakeRecordChannel& channel = sides.addChannel();
    channel.flags = IRecordChannel::kRecordRunning;
    // The rate is not passed to the hardware here, yet the takes still have to end before the
    // engine restarts.
    deck->setSampleRate(48000.0, 1.0, false);
    ASSERT_TRUE(sides.logged("take 0 ends"));
    EXPECT_LT(sides.indexOf("take 0 ends"), sides.indexOf("restart engine forced"));
}

TEST_F(DriverTest, ProjectRateToBeSet) {
    sides.project.document = &document;
    sides.driver.rate = 48000.0;
    deck->onSampleRateToBeSet();
    EXPECT_TRUE(sides.logged("hardware rate 44100")) << "the hardware takes the project's rate";
    EXPECT_DOUBLE_EQ(deck->getSampleRate(), 44100.0);

    sides.log.clear();
    // With an external clock the hardware cannot follow the project, so no rate is sent to it.
    sides.hardware.externallyClocked = true;
    deck->onSampleRateToBeSet();
    EXPECT_FALSE(sides.logged("hardware rate 44100")) << "an external clock decides";

    // The clock is still external in this last step. The deck takes over the driver's 48000 Hz
    // instead of imposing its own rate.
    sides.project.document = nullptr;
    deck->onSampleRateToBeSet();
    EXPECT_DOUBLE_EQ(deck->getSampleRate(), 48000.0) << "without a project the hardware's rate is adopted";
}

} // namespace
