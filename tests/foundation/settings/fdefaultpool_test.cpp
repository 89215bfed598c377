/*
 * Exercises a pool of named, versioned groups of values: lookup and replacement of groups, typed
 * values, storing to an attribute tree, and the answers of a closed or cloned pool. CounterSaver
 * supplies outside state: its number enters the tree through storeAttributes, is held by
 * restoreAttributes, and reaches a registered saver in afterLoad. Loading is thus a two-step
 * affair, and save is refused until the second step has run. The tests build their own pools on
 * the stack, except for the factory test, which works on the process-wide instance.
 */
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An auto-saver with one number of state; refuse makes its store fail.
class CounterSaver : public CmObject {
public:
    FOBJECT_TYPE(CounterSaver, CmObject)

    bool storeAttributes(FAttributes& attributes) override {
        // With refuse set, the short circuit skips setInt, so a refusing saver reports false and
        // leaves no count behind.
        return !refuse && attributes.setInt("count", count);
    }
    bool restoreAttributes(FAttributes& attributes) override { return attributes.getInt("count", count); }

    int64 count = 0;
    bool refuse = false;
};

TEST(FDefaultPoolTest, findsGroupByExactNameAndDiscardsOtherVersion) {
    FDefaultPool pool;
    FDefaults* record = pool.getDefaults("Record", 0, true);
    ASSERT_NE(record, nullptr);
    // The create flag matters only for a missing group; an existing one of the same version comes
    // back as the same pointer.
    EXPECT_EQ(pool.getDefaults("Record", 0, true), record);
    record->setInt("x", 5);

    // Case-sensitive lookup, case-insensitive order.
    EXPECT_EQ(pool.getDefaults("record", 0, false), nullptr);
    pool.getDefaults("Alpha", 0, true);
    pool.getDefaults("record", 0, true);
    pool.getDefaults("Zed", 0, true);
    EXPECT_EQ(pool.countGroups(), 4);

    // A version mismatch replaces the group instead of converting it: "x" is lost and the count
    // stays 4 (Record, Alpha, record, Zed).
    FDefaults* versioned = pool.getDefaults("Record", 1, true);
    ASSERT_NE(versioned, nullptr);
    EXPECT_FALSE(versioned->contains("x"));
    EXPECT_EQ(versioned->getVersion(), 1);
    EXPECT_EQ(pool.countGroups(), 4);
    // Asking with version 0 for a group of version 1 discards it as well.
    EXPECT_EQ(pool.getDefaults("Record", 0, false), nullptr);
    // Without the create flag the discarded group gets no replacement, so 4 becomes 3.
    EXPECT_EQ(pool.countGroups(), 3);
}

TEST(FDefaultPoolTest, keepsGroupsInCaseInsensitiveOrder) {
    FDefaultPool pool;
    // "beta" and "Beta" are two groups, as are "alpha" and "ALPHA", though each pair ranks equal
    // in the order. That is why the comparison below accepts equality.
    for (const char8* name : {"beta", "Gamma", "alpha", "Beta", "ALPHA"}) pool.getDefaults(name, 0, true);
    FAttributes tree;
    // Each group needs a value, because empty groups are left out of the stored list and n would
    // fall short of 5.
    for (const char8* name : {"beta", "Gamma", "alpha", "Beta", "ALPHA"})
        pool.getDefaults(name)->setInt("v", 1);
    ASSERT_TRUE(pool.storeAttributes(tree));
    String previous;
    int32 n = 0;
    // The tree hands out one entry per call and null at the end; each entry has to be released by
    // the caller.
    while (FAttributes* entry = tree.getNextFromSubList("Entries")) {
        String group;
        ASSERT_TRUE(entry->getString("Group", group));
        if (n++ > 0) {
            EXPECT_LE(previous.compare(group, ConstString::kCaseInsensitive), 0);
        }
        previous = group;
        entry->release();
    }
    EXPECT_EQ(n, 5);
}

TEST(FDefaultPoolTest, valuesSetInitGetAndRemove) {
    FDefaults group("Editor", 0);
    EXPECT_TRUE(group.isEmpty());
    // A value beyond 32 bits shows that integers keep their full 64-bit width.
    EXPECT_TRUE(group.setInt("zoom", int64(1) << 40));
    // The init calls write only when the name is absent. Here "zoom" exists, so the result is
    // false and the old number stays; "gain" is new and gets stored.
    EXPECT_FALSE(group.initInt("zoom", 3));
    EXPECT_EQ(group.getInt("zoom"), int64(1) << 40);
    EXPECT_TRUE(group.initFloat("gain", 0.5));
    EXPECT_DOUBLE_EQ(group.getFloat("gain"), 0.5);
    EXPECT_TRUE(group.setString("path", u"/home/\u00e9"));
    EXPECT_TRUE(group.setString("mode", "fast"));
    EXPECT_STREQ(group.getString8("mode"), "fast");
    EXPECT_EQ(group.getString("missing"), nullptr);
    // A missing number reads as 0, the same as a stored 0; contains tells the two apart.
    EXPECT_EQ(group.getInt("missing"), 0);

    auto* saver = new CounterSaver;
    EXPECT_TRUE(group.setObject("obj", saver));
    EXPECT_EQ(group.getObject("obj"), saver);
    // The optional class name is a filter: a stored object of another class is answered with null,
    // as the next line shows for "FAttributes".
    EXPECT_EQ(group.getObject("obj", "CounterSaver"), saver);
    EXPECT_EQ(group.getObject("obj", "FAttributes"), nullptr);
    // Setting null removes the entry. The result is false although the group has changed.
    EXPECT_FALSE(group.setObject("obj", nullptr));
    EXPECT_FALSE(group.contains("obj"));

    EXPECT_TRUE(group.remove("mode"));
    EXPECT_FALSE(group.remove("mode"));
    group.removeAll();
    EXPECT_TRUE(group.isEmpty());
}

TEST(FDefaultPoolTest, groupFormOmitsVersionZero) {
    struct Case {
        int32 version;
        bool hasVersion;
    };
    // Version 0 is expressed by the absence of "Version" in the tree, so a restored group without
    // that attribute must come out as version 0 again. The copy starts without name or values and
    // takes both from the tree.
    for (Case c : {Case{0, false}, Case{3, true}}) {
        FDefaults group("Group A", c.version);
        group.setInt("n", 7);
        FAttributes tree;
        ASSERT_TRUE(group.storeAttributes(tree));
        EXPECT_EQ(tree.contains("Version"), c.hasVersion);
        FDefaults copy;
        ASSERT_TRUE(copy.restoreAttributes(tree));
        EXPECT_STREQ(copy.getName().text8(), "Group A");
        EXPECT_EQ(copy.getVersion(), c.version);
        EXPECT_EQ(copy.getInt("n"), 7);
    }
}

TEST(FDefaultPoolTest, storeLeavesOutEmptyGroupsAndRefusingAutoSavers) {
    FDefaultPool pool;
    pool.getDefaults("Empty", 0, true);
    pool.getDefaults("Full", 0, true)->setString("s", u"text");
    FAttributes withoutSavers;
    ASSERT_TRUE(pool.storeAttributes(withoutSavers));
    // Two groups exist, but "Empty" holds no value, so one entry is written. With no saver
    // registered, the "AutoSavers" attribute is missing altogether.
    EXPECT_EQ(withoutSavers.getListCount("Entries"), 1);
    EXPECT_FALSE(withoutSavers.contains("AutoSavers"));

    CounterSaver good;
    good.count = 42;
    CounterSaver refusing;
    refusing.refuse = true;
    // The refusing saver is added first to show that its failure neither fails the whole store nor
    // keeps the next saver from being stored.
    pool.addAutoSaver(&refusing);
    pool.addAutoSaver(&good);
    FAttributes tree;
    ASSERT_TRUE(pool.storeAttributes(tree));
    FAttributes* savers = tree.getAttributes("AutoSavers");
    ASSERT_NE(savers, nullptr);
    EXPECT_EQ(savers->countAttributes(), 1);

    // Restore into a second pool and hand the state to a fresh auto-saver after loading.
    FDefaultPool restored;
    CounterSaver later;
    // The saver is registered before loading and still has count 0; the 42 must come from the
    // tree.
    restored.addAutoSaver(&later);
    ASSERT_TRUE(restored.restoreAttributes(tree));
    EXPECT_EQ(restored.countGroups(), 1);
    // Restoring fills the groups but does not mark the pool as loaded. That happens in afterLoad,
    // which also passes the saver state on.
    EXPECT_FALSE(restored.isLoaded());
    EXPECT_TRUE(restored.afterLoad());
    EXPECT_TRUE(restored.isLoaded());
    EXPECT_EQ(later.count, 42);
    FDefaults* full = restored.getDefaults("Full", 0, false);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(String(full->getString("s")).compare(ConstString(u"text")), 0);
}

// The callbacks are plain functions without an object to count in, so the counter lives at
// namespace scope and the test resets it first.
int afterLoadCalls = 0;
bool countAfterLoad() {
    afterLoadCalls++;
    return true;
}
// Adds to the callback list while afterLoad is working through it. The false result must not stop
// the newly added callback from running.
bool registerAnotherDuringCallback() {
    FDefaultPool::addAfterLoadCallback(&countAfterLoad);
    return false;
}

TEST(FDefaultPoolTest, callbacksRegisteredDuringAfterLoadAlsoRun) {
    afterLoadCalls = 0;
    FDefaultPool::addAfterLoadCallback(&registerAnotherDuringCallback);
    FDefaultPool pool;
    pool.afterLoad();
    EXPECT_GE(afterLoadCalls, 1);
}

TEST(FDefaultPoolTest, saveRefusedBeforeAfterLoad) {
    FDefaultPool pool;
    pool.getDefaults("G")->setInt("a", 1);
    // The pool has a value to write, yet save fails because afterLoad was not called.
    EXPECT_FALSE(pool.save(true));
}

TEST(FDefaultPoolTest, closedPoolAnswersNothing) {
    FDefaultPool pool;
    IDefaults* defaults = &pool;
    // The interface names the group in each call and creates "G" on the first write, with no
    // getDefaults beforehand.
    EXPECT_TRUE(defaults->setInt("G", "a", 3));
    int32 value = 0;
    EXPECT_TRUE(defaults->getInt("G", "a", &value));
    EXPECT_EQ(value, 3);
    // From here on writes report false and reads give false or null, even for "a", which was
    // readable a moment ago.
    pool.close();
    EXPECT_TRUE(pool.isClosed());
    EXPECT_FALSE(defaults->setInt("G", "a", 3));
    EXPECT_FALSE(defaults->getInt("G", "a", &value));
    EXPECT_FALSE(defaults->setFloat("G", "f", 1.0));
    EXPECT_FALSE(defaults->setString8("G", "s", "x"));
    EXPECT_EQ(defaults->getString8("G", "s"), nullptr);
    EXPECT_FALSE(defaults->setString16("G", "s", u"x"));
    EXPECT_EQ(defaults->getText16("G", "s"), nullptr);
    EXPECT_EQ(defaults->getObject("G", "o"), nullptr);
    auto* object = new CounterSaver;
    EXPECT_FALSE(defaults->setObject("G", "o", static_cast<FObject*>(object)));
    EXPECT_EQ(pool.getDefaults("G"), nullptr);
}

TEST(FDefaultPoolTest, interfaceTextsAndObjects) {
    FDefaultPool pool;
    IDefaults* defaults = &pool;
    EXPECT_TRUE(defaults->setString16("G", "w", u"wide"));
    EXPECT_EQ(String(defaults->getString16("G", "w")).compare(ConstString(u"wide")), 0);
    EXPECT_TRUE(defaults->setString8("G", "n", "narrow"));
    EXPECT_STREQ(defaults->getString8("G", "n"), "narrow");
    EXPECT_TRUE(defaults->setInt("G", "i", 4));
    // Reading an integer as text gives null; no conversion takes place.
    EXPECT_EQ(defaults->getString8("G", "i"), nullptr);
    double real = 0;
    EXPECT_FALSE(defaults->getFloat("G", "missing", &real));
    auto* object = new CounterSaver;
    EXPECT_TRUE(defaults->setObject("G", "o", static_cast<FObject*>(object)));
    // A class with several bases can have more than one FUnknown address, so both sides of the
    // comparison must take the same cast path.
    EXPECT_EQ(defaults->getObject("G", "o"), static_cast<FUnknown*>(static_cast<FObject*>(object)));
}

TEST(FDefaultPoolTest, classFactoryGivesGlobalPoolAndCountedFilePools) {
    ClassFactory* factory = ClassFactory::instance();
    for (const TUID& id : {IDefaults::iid, IDefaults::kAlternativeIid, IDefaults::kThirdIid}) {
        FUnknown* unknown = factory->createInstance(id);
        ASSERT_NE(unknown, nullptr);
        EXPECT_EQ(unknown, static_cast<FUnknown*>(static_cast<IDefaults*>(FDefaultPool::instance())));
        // createInstance adds a reference to the global pool. Giving it back leaves 1, the pool's
        // own, so the shared instance survives.
        EXPECT_EQ(unknown->release(), 1u);
    }
    FUnknown* file = factory->createInstance(IDefaultsFile::iid);
    ASSERT_NE(file, nullptr);
    void* asDefaults = nullptr;
    ASSERT_EQ(file->queryInterface(IDefaults::iid, &asDefaults), kResultOk);
    // The file pool is counted normally: queryInterface raises it to 2, this release returns 1 and
    // the next one reaches 0.
    EXPECT_EQ(static_cast<IDefaults*>(asDefaults)->release(), 1u);
    EXPECT_EQ(file->release(), 0u);

    void* noFile = nullptr;
    // The global pool does not offer the file interface, unlike pools created through
    // IDefaultsFile.
    EXPECT_NE(FDefaultPool::instance()->queryInterface(IDefaultsFile::iid, &noFile), kResultOk);
}

TEST(FDefaultPoolTest, cloneCopiesGroupsAndReleasesPendingOnce) {
    FDefaultPool pool;
    pool.getDefaults("G")->setInt("a", 1);
    CounterSaver saver;
    pool.addAutoSaver(&saver);
    FAttributes tree;
    pool.storeAttributes(tree);
    // Restoring into the same pool leaves one group "G", not two, and leaves the saver state
    // pending until afterLoad.
    pool.restoreAttributes(tree);
    // The clone is taken while that state is pending, so both pools run afterLoad on it. The copy
    // is released in between, which would expose a state shared without its own reference.
    auto* copy = static_cast<FDefaultPool*>(pool.clone());
    EXPECT_EQ(copy->countGroups(), 1);
    EXPECT_EQ(copy->getDefaults("G")->getInt("a"), 1);
    // Groups are copied deeply: a change in the copy must not show in the original.
    copy->getDefaults("G")->setInt("a", 2);
    EXPECT_EQ(pool.getDefaults("G")->getInt("a"), 1);
    EXPECT_TRUE(copy->afterLoad());
    copy->release();
    EXPECT_TRUE(pool.afterLoad());
}

} // namespace
