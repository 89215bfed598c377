#include "sequencer/ui/tools/geditmodifiers.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "Size Objects" as the application registers it.
GEditModifiers* makeSizeObjects() {
    auto* group = new GEditModifiers("Size Objects");
    group->setModifier("Disable Snapping", 4);
    group->setModifier("Repeat Event", 2);
    group->setModifier("Common Position", 0);
    group->setModifier("Time Stretch", 0);
    return group;
}

std::string maskText(int32 mask) {
    String text;
    return GEditModifiers::maskToText(mask, text).text8();
}

} // namespace

TEST(GEditModifiers, aFunctionKeepsItsLastMaskAndAnUnknownOneHasNone) {
    auto* group = new GEditModifiers("Test Editing");
    group->setModifier("Copy", 2);
    group->setModifier("Fine", 1);
    group->setModifier("Copy", 4);
    EXPECT_EQ(group->getModifier("Copy"), 4);
    EXPECT_EQ(group->getModifier("Fine"), 1);
    EXPECT_EQ(group->countModifiers(), 2);
    EXPECT_EQ(group->getModifier("Other"), 0);
    EXPECT_EQ(group->getModifier(nullptr), 0);
    EXPECT_FALSE(group->setModifier(nullptr, 1));
    group->release();
}

TEST(GEditModifiers, masksAreWrittenInTheirOrderAndReadFromAnyNameInTheText) {
    const struct {
        int32 mask;
        const char* text;
    } written[] = {
        {0, "none"},     {1, "Shift"}, {5, "Shift+Ctrl"}, {6, "Ctrl+Alt"}, {15, "Shift+Ctrl+Alt+Meta"},
        {10, "Alt+Meta"}};
    for (const auto& row : written) {
        EXPECT_EQ(maskText(row.mask), row.text) << row.mask;
        EXPECT_EQ(GEditModifiers::maskFromText(row.text), row.mask) << row.text;
    }
    const struct {
        const char* text;
        int32 mask;
    } read[] = {{"Shift+Command", 5},    {"Option", 2}, {"Control", 8}, {"Meta+Shift", 9},
                {"Command+Control", 12}, {"shift", 0},  {"", 0},        {"Alt Alt", 2}};
    for (const auto& row : read) EXPECT_EQ(GEditModifiers::maskFromText(row.text), row.mask) << row.text;
    EXPECT_EQ(GEditModifiers::maskFromText(nullptr), 0);
}

TEST(GEditModifiers, functionsAreKeptInNameOrder) {
    GEditModifiers* group = makeSizeObjects();
    const std::vector<std::string> names = {"Common Position", "Disable Snapping", "Repeat Event",
                                            "Time Stretch"};
    ASSERT_EQ(group->countModifiers(), 4);
    for (int32 i = 0; i < 4; ++i) EXPECT_EQ(group->getModifierName(i), names[size_t(i)]);
    EXPECT_EQ(group->getModifierAt(1), 4);
    EXPECT_TRUE(group->setModifierAt(0, 1));
    EXPECT_EQ(group->getModifier("Common Position"), 1);
    EXPECT_EQ(group->getModifierName(4), nullptr);
    EXPECT_EQ(group->getModifierName(-1), nullptr);
    EXPECT_EQ(group->getModifierAt(4), 0);
    EXPECT_FALSE(group->setModifierAt(4, 1));
    group->release();
}

TEST(GEditModifiers, duplicatesAreTwoFunctionsOfOneMaskOtherThanNone) {
    const struct {
        int32 snapping, repeat, common;
        bool duplicates;
    } rows[] = {{4, 2, 0, false}, {4, 4, 0, true}, {0, 2, 0, false}, {1, 2, 1, true}, {0, 0, 0, false}};
    for (const auto& row : rows) {
        GEditModifiers group("Size Objects");
        group.setModifier("Disable Snapping", row.snapping);
        group.setModifier("Repeat Event", row.repeat);
        group.setModifier("Common Position", row.common);
        EXPECT_EQ(group.hasDuplicates(), row.duplicates)
            << row.snapping << " " << row.repeat << " " << row.common;
    }
}

TEST(GEditModifiers, restoringTakesTheGroupsFunctionsOrNothingWhenTwoShareACombination) {
    const struct {
        const char* behaviour;
        std::vector<std::pair<const char*, const char*>> stored;
        int32 snapping, repeat, common;
    } rows[] = {
        {"both Ctrl: the group keeps its masks",
         {{"Disable Snapping", "Ctrl"}, {"Repeat Event", "Ctrl"}},
         4,
         2,
         0},
        {"a swap is no duplicate", {{"Disable Snapping", "Alt"}, {"Repeat Event", "Ctrl"}}, 2, 4, 0},
        {"none clears, unknown names are ignored",
         {{"Disable Snapping", "none"}, {"Split Event", "Shift"}, {"Common Position", "Shift+Command"}},
         0,
         2,
         5},
        {"a clash with an unstored function counts too", {{"Repeat Event", "Ctrl"}}, 4, 2, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        GEditModifiers* group = makeSizeObjects();
        FAttributes stored;
        for (const auto& [name, text] : row.stored) stored.setString8(name, text);
        EXPECT_TRUE(group->restoreAttributes(stored));
        EXPECT_EQ(group->getModifier("Disable Snapping"), row.snapping);
        EXPECT_EQ(group->getModifier("Repeat Event"), row.repeat);
        EXPECT_EQ(group->getModifier("Common Position"), row.common);
        EXPECT_EQ(group->countModifiers(), 4);
        group->release();
    }
}

TEST(GEditModifiers, storingWritesEveryFunctionAndNoneForZero) {
    GEditModifiers* group = makeSizeObjects();
    FAttributes stored;
    ASSERT_TRUE(group->storeAttributes(stored));
    String text;
    ASSERT_TRUE(stored.getString("Common Position", text));
    EXPECT_STREQ(text.text8(), "none");
    ASSERT_TRUE(stored.getString("Disable Snapping", text));
    EXPECT_STREQ(text.text8(), "Ctrl");
    EXPECT_EQ(stored.countAttributes(), 4);
    group->release();
}

TEST(GEditModifierPool, keepsEveryGroupWithAReferenceOfItsOwnAndFindsTheFirstOfAName) {
    GEditModifierPool* pool = GEditModifierPool::instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool, GEditModifierPool::instance());
    auto* group = new GEditModifiers("Test Pool Group");
    ASSERT_TRUE(pool->addModifiers(group));
    group->release();
    EXPECT_EQ(pool->getModifiers("Test Pool Group"), group) << "the pool keeps it alive";
    const int32 before = pool->countGroups();
    auto* second = new GEditModifiers("Test Pool Group");
    EXPECT_TRUE(pool->addModifiers(second));
    second->release();
    EXPECT_EQ(pool->countGroups(), before + 1);
    EXPECT_EQ(pool->getModifiers("Test Pool Group"), group) << "lookups find the first";
    EXPECT_EQ(pool->getModifiers("test pool group"), nullptr);
    EXPECT_EQ(pool->getModifiers("No Such Group"), nullptr);
    EXPECT_FALSE(pool->addModifiers(nullptr));
}

TEST(GEditModifierPool, storesEachGroupUnderItsNameAndRestoresOnlyThoseStored) {
    GEditModifierPool pool;
    pool.addModifiers(makeSizeObjects());
    pool.getGroupAt(0)->release(); // the pool's reference stays
    auto* drag = new GEditModifiers("Drag & Drop");
    drag->setModifier("Copy", 2);
    drag->setModifier("Constraint Direction", 4);
    pool.addModifiers(drag);
    drag->release();

    FAttributes stored;
    ASSERT_TRUE(pool.storeAttributes(stored));
    ASSERT_NE(stored.getAttributes("Size Objects"), nullptr);
    ASSERT_NE(stored.getAttributes("Drag & Drop"), nullptr);
    stored.getAttributes("Drag & Drop")->setString8("Copy", "Shift+Alt");
    stored.remove("Size Objects");

    auto* copy = static_cast<GEditModifierPool*>(pool.clone());
    copy->getModifiers("Size Objects")->setModifier("Repeat Event", 1);
    EXPECT_EQ(pool.getModifiers("Size Objects")->getModifier("Repeat Event"), 2) << "the clone copies groups";
    EXPECT_TRUE(copy->restoreAttributes(stored));
    EXPECT_EQ(copy->getModifiers("Drag & Drop")->getModifier("Copy"), 3);
    EXPECT_EQ(copy->getModifiers("Size Objects")->getModifier("Repeat Event"), 1) << "not stored: kept";
    copy->release();
}

TEST(GEditModifierPool, groupsAndThePoolAreMadeByName) {
    for (const char8* name : {"GEditModifiers", "GEditModifierPool", "GEditModifierPreference"}) {
        SCOPED_TRACE(name);
        CmObject* made = castToCmObject(ClassFactory::instance()->createInstance(name));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isA(name));
        made->release();
    }
}
