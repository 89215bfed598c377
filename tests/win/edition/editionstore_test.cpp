/*
 * Checks the process-wide table of named edition values, both directly and through the application
 * object. Each test starts with the product table freshly loaded into a cleared store; two tests
 * clear it once more to control which rows can answer. A lookup answers 0 when the name is found
 * and 1 when it is not, and a name that is not found is also noted in a list of missing names.
 */
#include "sequencer/win/edition/editionstore.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/win/uapplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

class EditionStoreTest : public testing::Test {
protected:
    void SetUp() override {
        EditionStore::clear();
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
    void TearDown() override { EditionStore::clear(); }
};

bool isMissing(const char* name) {
    std::vector<std::string> missing = EditionStore::getMissingNames();
    return std::find(missing.begin(), missing.end(), name) != missing.end();
}

} // namespace

TEST_F(EditionStoreTest, productTableHasAllRows) {
    // Pins the row count, so adding or dropping a product row must change this number too.
    EXPECT_EQ(EditionStore::kProductTableCount, 171);
}

// Off means the value 0 or no such name; other values, negative ones included, are on.
TEST_F(EditionStoreTest, switchesAnswerOffByValue) {
    struct Case {
        const char* name;
        bool off;
    } cases[] = {
        {"SURROUND", true},
        {"EDIT_GROUPS", false},
        {"PLUX_USE_CONTROLROOM", true},
        {"ALLOW_NEW_PLX3_SURROUNDPANNER", false},
        {"kMaxAudioChannels", false}, // -1 is a value, not "off"
        {"NOT_IN_THE_TABLE", true},
        {"surround", true}, // names compare exactly
    };
    for (const Case& c : cases) EXPECT_EQ(EditionStore::isEditionValueOff(c.name), c.off) << c.name;
}

TEST_F(EditionStoreTest, limitsReadBackAsDoubles) {
    struct Case {
        const char* name;
        double value;
    } cases[] = {
        {"kMaxSampleRate", 384000},
        {"kMaxHalyxInputPins", 256},
        {"kNumInsertsFx", 8},
        {"kNumPreInsertsFx", 6},
        {"kMaxMIDITracks", -1},
        {"kMaxMarkerTracks", 1},
        {"CW_MINI_BROWSER", 0},
        // The float widened, not the decimal text.
        {"kDefaultSendLevel", 0.25118800997734070},
    };
    for (const Case& c : cases) {
        FTaggedValue value;
        ASSERT_EQ(EditionStore::getEditionValue(c.name, value), 0) << c.name;
        ASSERT_EQ(value.getKind(), FTaggedValue::kFloat) << c.name;
        // Exact equality works because the limits are whole numbers a float holds exactly, and the
        // send level is written as the double its float widens to.
        EXPECT_EQ(value.value.floatValue, c.value) << c.name;
    }
}

TEST_F(EditionStoreTest, missingNameLeavesOutputAndIsRecordedOnce) {
    // An integer goes in because a successful lookup would leave a float: the kind and the 42
    // together show that nothing was written.
    FTaggedValue value(int64(42));
    EXPECT_EQ(EditionStore::getEditionValue("kNoSuchLimit", value), 1);
    EXPECT_EQ(value.getKind(), FTaggedValue::kInteger);
    EXPECT_EQ(value.value.intValue, 42);
    // Asks for the same name through the other query, which must not add a second entry; the count
    // below stays 1.
    EditionStore::isEditionValueOff("kNoSuchLimit");
    EXPECT_TRUE(isMissing("kNoSuchLimit"));
    std::vector<std::string> missing = EditionStore::getMissingNames();
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "kNoSuchLimit"), 1);
    EXPECT_FALSE(isMissing("SURROUND"));
}

TEST_F(EditionStoreTest, firstRowOfANameWins) {
    // Removes the product table that SetUp loaded, so that only the rows below can answer.
    EditionStore::clear();
    const EditionStore::Row rows[] = {
        {"A", 3}, {"B", 0}, {"A", 7}, {"C", std::numeric_limits<float>::quiet_NaN()}};
    EditionStore::loadEditionTable(rows, 4);
    FTaggedValue value;
    ASSERT_EQ(EditionStore::getEditionValue("A", value), 0);
    EXPECT_EQ(value.value.floatValue, 3);
    EXPECT_TRUE(EditionStore::isEditionValueOff("B"));
    EXPECT_FALSE(EditionStore::isEditionValueOff("C")); // NaN is not 0
    // A later table cannot change a name that is present.
    const EditionStore::Row later[] = {{"B", 1}};
    EditionStore::loadEditionTable(later, 1);
    EXPECT_TRUE(EditionStore::isEditionValueOff("B"));
}

// The application object is where the product hands its table over and where every other part
// asks: its three operations reach the one process-wide store.
TEST_F(EditionStoreTest, theApplicationAnswersFromTheStore) {
    // Without this the answers could come from the table SetUp loaded, not from the one the
    // application hands over.
    EditionStore::clear();
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication);
    app->loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    EXPECT_TRUE(app->isEditionValueOff("SURROUND"));
    EXPECT_FALSE(app->isEditionValueOff("EDIT_GROUPS"));
    EXPECT_TRUE(app->isEditionValueOff("NOT_IN_THE_TABLE"));
    FTaggedValue value;
    ASSERT_EQ(app->getEditionValue("kMaxSampleRate", value), 0);
    EXPECT_EQ(value.value.floatValue, 384000);
    FTaggedValue untouched(int64(7));
    EXPECT_EQ(app->getEditionValue("kNoSuchLimit", untouched), 1);
    EXPECT_EQ(untouched.value.intValue, 7);
    // A second table through the application keeps the first values.
    const EditionRow later[] = {{"EDIT_GROUPS", 0}};
    app->loadEditionTable(later, 1);
    // Read from the store itself: the 0 in the later row would have turned EDIT_GROUPS off if it
    // had replaced the first value.
    EXPECT_FALSE(EditionStore::isEditionValueOff("EDIT_GROUPS"));
}
