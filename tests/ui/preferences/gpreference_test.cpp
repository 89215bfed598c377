// Preferences bound to program flags and to change handlers, filed in the preference manager:
// what a preference takes from the settings when it is added, what it writes back, and which
// registrations the manager refuses.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

constexpr const char8* kGroup = "PreferenceTest";

class PreferenceTest : public ::testing::Test {
protected:
    void SetUp() override { FDefaultPool::instance()->removeDefaults(kGroup); }
    void TearDown() override { FDefaultPool::instance()->removeDefaults(kGroup); }
    static FDefaultPool& pool() { return *FDefaultPool::instance(); }
};

TEST_F(PreferenceTest, FlagTakesTheStoredStateOrItsDefaultWhenAdded) {
    struct Case {
        const char* what;
        std::optional<int64> stored;
        std::optional<bool> defaultOn;
        bool flagBefore;
        bool flagAfter;
    };
    const Case cases[] = {
        {"missing key, default on", std::nullopt, true, false, true},
        {"missing key, default off", std::nullopt, false, true, false},
        {"missing key, no default keeps the flag", std::nullopt, std::nullopt, true, true},
        {"stored 1 beats the default", 1, false, false, true},
        {"stored 0 beats the default", 0, true, true, false},
        {"any other integer is on", 7, false, false, true},
        {"an integer outside int32 counts as missing", int64(INT32_MAX) + 1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool().removeDefaults(kGroup);
        if (c.stored) pool().setInt(kGroup, "Flag", *c.stored);
        bool flag = c.flagBefore;
        GPreferenceManager manager;
        auto* preference = new GPrefBoolValue(u"Flag", &flag);
        preference->setStorage(kGroup, "Flag");
        if (c.defaultOn) preference->setDefaultValue(*c.defaultOn ? 1 : 0);
        ASSERT_TRUE(manager.addPreference(preference, u"Page", "Flag", 0));
        EXPECT_EQ(flag, c.flagAfter);
        EXPECT_EQ(preference->getValue()->getValue() != 0, c.flagAfter);
    }
}

TEST_F(PreferenceTest, FlagIsShownAndWrittenBack) {
    bool flag = true;
    GPrefBoolValue preference(u"Flag", &flag);
    preference.setStorage(kGroup, "Flag");
    EXPECT_EQ(preference.getValue()->getValue(), 1) << "shows the flag when made";

    flag = false;
    preference.refresh();
    EXPECT_EQ(preference.getValue()->getValue(), 0);
    ASSERT_TRUE(preference.save());
    int32 stored = -1;
    ASSERT_TRUE(pool().getInt(kGroup, "Flag", stored));
    EXPECT_EQ(stored, 0);

    preference.getValue()->setValue(1);
    EXPECT_FALSE(flag) << "an unapplied value leaves the program alone";
    preference.apply();
    EXPECT_TRUE(flag);

    // Unbound, the preference keeps its value and touches nothing.
    preference.bind(nullptr);
    preference.getValue()->setValue(0);
    preference.apply();
    preference.refresh();
    EXPECT_TRUE(flag);
    EXPECT_EQ(preference.getValue()->getValue(), 0);

    GPrefBoolValue unstored(u"Flag", &flag);
    EXPECT_FALSE(unstored.save()) << "no storage key";
}

// The program switched a flag itself after the start-up loaded it: the save of every preference
// (at exit) stores the program's state, not the value read at start-up.
TEST_F(PreferenceTest, SaveAllStoresTheProgramsStateNotAStaleValue) {
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        pool().setInt(kGroup, "Flag", stored ? 1 : 0);
        bool flag = !stored;
        GPreferenceManager manager;
        auto* preference = new GPrefBoolValue(u"Flag", &flag);
        preference->setStorage(kGroup, "Flag");
        ASSERT_TRUE(manager.addPreference(preference, u"Page", "Flag", 0));
        ASSERT_EQ(flag, stored);
        flag = !stored;
        EXPECT_TRUE(manager.saveAll());
        int32 saved = -1;
        ASSERT_TRUE(pool().getInt(kGroup, "Flag", saved));
        EXPECT_EQ(saved != 0, !stored);
    }
}

int32 programState = 0;
int32 writes = 0;

bool handler(int32 mode, int32 tag, int32& value) {
    if (tag != 5) return false;
    if (mode == GPreferenceValue::kRead) {
        value = programState;
    } else {
        programState = value;
        ++writes;
    }
    return true;
}

TEST_F(PreferenceTest, HandlerReadsAndWritesTheProgramByTag) {
    programState = 3;
    writes = 0;
    GPreferenceValue known(GPreferenceValue::kInteger, u"Known", &handler, 5, nullptr);
    known.setStorage(kGroup, "Known");
    known.load();
    EXPECT_EQ(known.getValue()->getValue(), 3) << "without entry or default the program's state is shown";
    EXPECT_EQ(writes, 0);

    pool().setInt(kGroup, "Known", int64(42));
    known.load();
    EXPECT_EQ(programState, 42);
    EXPECT_EQ(writes, 1);

    // A tag the handler does not know reads nothing.
    GPreferenceValue unknown(GPreferenceValue::kInteger, u"Unknown", &handler, 6, nullptr);
    unknown.getValue()->setValue(9);
    unknown.refresh();
    EXPECT_EQ(unknown.getValue()->getValue(), 9);

    // The attribute form carries the value; a value outside int32 is refused.
    FAttributes attributes;
    ASSERT_TRUE(known.storeAttributes(attributes));
    GPreferenceValue copy(GPreferenceValue::kInteger, u"Copy", nullptr, 0, nullptr);
    ASSERT_TRUE(copy.restoreAttributes(attributes));
    EXPECT_EQ(copy.getValue()->getValue(), 42);
    attributes.setInt("Value", int64(INT32_MIN) - 1);
    EXPECT_FALSE(copy.restoreAttributes(attributes));
    EXPECT_EQ(copy.getValue()->getValue(), 42);
}

TEST_F(PreferenceTest, StoredValueReachesTheProgramWithinTheValuesRange) {
    // A stored entry outside the value's range (a hand-edited settings file) is clamped by the
    // value before the handler writes it, so the program never sees it.
    struct Case {
        const char* what;
        int64 stored;
        int32 written;
    };
    const Case cases[] = {
        {"inside", 20, 20},
        {"below the minimum", -5, 0},
        {"above the maximum", 100000, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool().setInt(kGroup, "Threshold", c.stored);
        programState = -1;
        GPreferenceValue preference(GPreferenceValue::kInteger, u"Threshold", &handler, 5,
                                    new UIntValue(0, 500));
        preference.setStorage(kGroup, "Threshold");
        ASSERT_TRUE(preference.load());
        EXPECT_EQ(programState, c.written);
        EXPECT_EQ(preference.getValue()->getValue(), c.written);
    }
}

TEST_F(PreferenceTest, CopyKeepsHowTheValueIsShownAndStored) {
    programState = 7;
    GPreferenceValue preference(GPreferenceValue::kInteger, u"Threshold", &handler, 5, new UIntValue(0, 500));
    preference.setStorage(kGroup, "Threshold");
    preference.setUnit(u"ms");
    preference.setGroup(u"Delay Compensation");
    preference.setDefaultValue(2);
    EXPECT_EQ(
        ConstString(GPreferenceValue(GPreferenceValue::kInteger, u"New", nullptr, 0, nullptr).getUnit()),
        ConstString(u""))
        << "no unit unless set";

    auto* copy = static_cast<GPreferenceValue*>(preference.clone());
    EXPECT_EQ(ConstString(copy->getTitle()), ConstString(u"Threshold"));
    EXPECT_EQ(ConstString(copy->getUnit()), ConstString(u"ms"));
    EXPECT_EQ(ConstString(copy->getGroup()), ConstString(u"Delay Compensation"));
    EXPECT_EQ(ConstString(copy->getSection()), ConstString(kGroup));
    EXPECT_EQ(ConstString(copy->getKey()), ConstString("Threshold"));
    EXPECT_EQ(copy->getTag(), 5);
    EXPECT_NE(copy->getValue(), preference.getValue()) << "the copy has a value of its own";
    copy->getValue()->setValue(600);
    EXPECT_EQ(copy->getValue()->getValue(), 500) << "with the same range";
    copy->resetToDefaults();
    EXPECT_EQ(copy->getValue()->getValue(), 2);
    copy->apply();
    EXPECT_EQ(programState, 2) << "through the same handler and tag";
    copy->release();
}

// Without a value of its own each type gets the value that holds what it shows.
TEST_F(PreferenceTest, EachTypeMakesTheValueItHolds) {
    GPreferenceValue whole(GPreferenceValue::kInteger, u"Whole", nullptr, 0, nullptr);
    GPreferenceValue fraction(GPreferenceValue::kFloat, u"Fraction", nullptr, 0, nullptr);
    EXPECT_NE(dynamic_cast<UIntValue*>(whole.getValue()), nullptr);
    auto* number = dynamic_cast<UFloatValue*>(fraction.getValue());
    ASSERT_NE(number, nullptr) << "a number with fractions";
    number->setValueFloat(2.5f);
    EXPECT_FLOAT_EQ(number->getValueFloat(), 2.5f);
}

int hookCalls = 0;

void countingHook() {
    ++hookCalls;
}

TEST_F(PreferenceTest, ManagerExistsOnlyWhileMadeAndRefusesTakenPlaces) {
    EXPECT_EQ(GPreferenceManager::instance(), nullptr);
    GPreferenceManager::addCreationHook(&countingHook);
    GPreferenceManager::addCreationHook(&countingHook);
    hookCalls = 0;
    {
        GPreferenceManager manager;
        EXPECT_EQ(GPreferenceManager::instance(), &manager);
        EXPECT_EQ(hookCalls, 1) << "the hooks run once for the process's manager";
        {
            GPreferenceManager second;
            EXPECT_EQ(GPreferenceManager::instance(), &manager) << "the first one stays";
            EXPECT_EQ(hookCalls, 1);
        }
        EXPECT_EQ(GPreferenceManager::instance(), &manager);

        bool a = false;
        bool b = false;
        auto* first = new GPrefBoolValue(u"A", &a);
        ASSERT_TRUE(manager.addPreference(first, u"Transport", "Key", 3));
        EXPECT_FALSE(manager.addPreference(new GPrefBoolValue(u"B", &b), u"Transport", "Key", 0))
            << "the same path and name";
        EXPECT_TRUE(manager.addPreference(new GPrefBoolValue(u"B", &b), u"Other", "Key", 0))
            << "another path";
        EXPECT_FALSE(manager.addPreference(new GPrefBoolValue(u"B", &b), u"Transport", "", 0));
        EXPECT_FALSE(manager.addPreference(nullptr, u"Transport", "Null", 0));
        ASSERT_EQ(manager.countPreferences(), 2);
        EXPECT_EQ(manager.findPreference(u"Transport", "Key"), first);
        EXPECT_EQ(manager.getFlagsAt(0), 3);
        EXPECT_EQ(manager.findPreference(u"Transport", "Missing"), nullptr);
        EXPECT_EQ(manager.getPreferenceAt(2), nullptr);

        EXPECT_TRUE(manager.removePreference(first));
        EXPECT_FALSE(manager.removePreference(first));
        EXPECT_EQ(manager.findPreference(u"Transport", "Key"), nullptr);
    }
    EXPECT_EQ(GPreferenceManager::instance(), nullptr);
}

} // namespace
