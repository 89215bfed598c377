// The driver switch both ways between the dummy and JACK (the takes end first, a transport that
// ran is started again, a refused switch names the driver it could not open), and the change the
// device publishes whenever the driver's rate is heard or set.
#include "sequencer/audio/device/pluxdriverswitch.h"

#include "components/halyx/core/notification.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/ualertcontroller.h"
#include "tests/audio/device/fakedecksides.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Notes every change the device publishes to its dependents.
class ChangeNotes : public IDependent {
public:
    // Refuses every interface and nulls the out pointer, so a caller that ignores the result is
    // not left with a stale address.
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // Constant counts: the object is a fixture member, so its lifetime follows the fixture and
    // release never deletes it.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    // Keeps only the code, in order of arrival, and ignores the sender; the rate test reads the
    // last entry.
    void update(FUnknown*, int32 message) override { published.push_back(message); }
    std::vector<int32> published;
};

class DriverTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        deck = new PluxDeck;
        deck->addDependent(&notes);
        sides.hardware.drivers = {"Dummy", "JACK"};
        // The answer is static state shared by all tests, so it is set here and put back in
        // TearDown; the rate test changes it to 2.
        UAlertController::setAnswer(1);
    }
    void TearDown() override {
        // Unregister while the deck is still held: after release the pointer may no longer be
        // valid, and notes is destroyed with the fixture.
        deck->removeDependent(&notes);
        deck->release();
        UAlertController::setAnswer(1);
    }

    DeckSides sides;
    FakeDocument document;
    ChangeNotes notes;
    PluxDeck* deck = nullptr;
};

TEST_F(DriverTableTest, SwitchBetweenTheDummyAndJackBothWays) {
    // One row per switch: the starting state, then the expected return value (0 when the driver
    // opens, 1 when it is refused) and alert text.
    struct Case {
        const char* from;
        const char* to;
        bool transportRan;
        bool switchWorks;
        int32 result;
        const char* alert; // null: no alert
    };
    const Case cases[] = {
        {"Dummy", "JACK", true, true, 0, nullptr},
        {"Dummy", "JACK", false, true, 0, nullptr},
        {"JACK", "Dummy", true, true, 0, nullptr},
        {"JACK", "Dummy", false, true, 0, nullptr},
        {"Dummy", "JACK", true, false, 1, "Audio Engine Error: Could not activate ZULO Driver JACK."},
        {"JACK", "Dummy", true, false, 1, "Audio Engine Error: Could not activate ZULO Driver Dummy."},
    };
    // A single channel serves all rows, so its fields have to be set again on each pass.
    FakeRecordChannel& take = sides.addChannel();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to + (c.transportRan ? ", running" : ", stopped") +
                     (c.switchWorks ? "" : ", refused"));
        // Entries left from an earlier row would satisfy the logged checks and distort the order
        // comparisons.
        sides.log.clear();
        // A value no row expects, so the 7.25 of the previous row cannot pass for this one's stop
        // time.
        take.stopTime = -1.0;
        take.flags = IRecordChannel::kRecordRunning;
        sides.hardware.active = c.from;
        sides.hardware.switchWorks = c.switchWorks;
        sides.transport.running = c.transportRan;
        sides.transport.position = 7.25;
        const int32 alertsBefore = UAlertController::countAlerts();

        EXPECT_EQ(deck->selectDriverByName(c.to, true), c.result);
        const std::string asked = std::string("select driver ") + c.to;
        // The order check below means something only if both entries exist. A failed ASSERT leaves
        // the whole test, so later rows do not run.
        ASSERT_TRUE(sides.logged(asked));
        ASSERT_TRUE(sides.logged("take 0 ends"));
        EXPECT_LT(sides.indexOf("take 0 ends"), sides.indexOf(asked)) << "no take runs into the new driver";
        EXPECT_DOUBLE_EQ(take.stopTime, 7.25);
        if (c.transportRan) {
            EXPECT_LT(sides.indexOf("transport stop"), sides.indexOf(asked));
        }
        // Both conditions are needed: a stopped transport stays stopped after a good switch, and
        // in the two refused rows a transport that ran is left stopped.
        const bool restarted = c.switchWorks && c.transportRan;
        EXPECT_EQ(sides.transport.running, restarted);
        EXPECT_EQ(sides.logged("transport marked for restart"), restarted);
        if (c.alert) {
            EXPECT_EQ(UAlertController::countAlerts(), alertsBefore + 1);
            EXPECT_EQ(utf8(UAlertController::getLastText()), c.alert);
        } else {
            EXPECT_EQ(UAlertController::countAlerts(), alertsBefore);
        }
    }
}

TEST_F(DriverTableTest, EveryRateTheDriverReportsIsPublished) {
    // The deck starts each row at 44100; asked is whether one alert is expected, and projectRate
    // is what the deck must report afterwards.
    struct Case {
        const char* what;
        bool project;
        bool externalClock;
        double driverRate;
        void (*hear)(PluxDeck*);
        bool asked;
        bool restarted;
        double projectRate;
    };
    auto changed = [](PluxDeck* d) {
        FMessage message(halyx::kSampleRateChangedMessage);
        d->handleMessage(&message);
    };
    auto toBeSet = [](PluxDeck* d) {
        FMessage message(PluxDeck::kSampleRateToBeSetMessage);
        d->handleMessage(&message);
    };
    // For example, 48000 heard without a document moves the deck to 48000 and forces an engine
    // restart, while the same rate with a document raises one alert and answer 2 leaves the deck
    // at 44100.
    const Case cases[] = {
        {"the same rate only publishes", true, false, 44100.0, changed, false, false, 44100.0},
        {"without a project the new rate is adopted unasked", false, false, 48000.0, changed, false, true,
         48000.0},
        {"an external clock decides without a question", true, true, 48000.0, changed, false, false, 44100.0},
        {"the user keeps the project's rate", true, false, 48000.0, changed, true, false, 44100.0},
        {"the project's rate goes to the hardware", true, false, 48000.0, toBeSet, false, false, 44100.0},
        {"the same rate to be set only publishes", true, false, 44100.0, toBeSet, false, false, 44100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The deck is shared by the rows and the second one leaves it at 48000. Resetting it
        // before the log and notes are cleared keeps the reset itself out of the results.
        deck->setSampleRate(44100.0, 1.0, false);
        sides.log.clear();
        notes.published.clear();
        sides.project.document = c.project ? &document : nullptr;
        sides.hardware.externallyClocked = c.externalClock;
        sides.driver.rate = c.driverRate;
        UAlertController::setAnswer(2); // "Allow different Sample Rates"
        const int32 alertsBefore = UAlertController::countAlerts();

        c.hear(deck);
        EXPECT_EQ(UAlertController::countAlerts(), alertsBefore + (c.asked ? 1 : 0));
        EXPECT_EQ(sides.logged("restart engine forced"), c.restarted);
        EXPECT_DOUBLE_EQ(deck->getSampleRate(), c.projectRate);
        // Calling back() on an empty vector is undefined, hence ASSERT. Only the last change is
        // compared, so others may come before it.
        ASSERT_FALSE(notes.published.empty());
        EXPECT_EQ(notes.published.back(), int32(PluxDeck::kChangedSampleRate)) << "the rate's change code";
    }
}

} // namespace
