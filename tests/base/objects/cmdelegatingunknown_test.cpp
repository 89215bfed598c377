/*
 * Checks that a CmDelegatingUnknown stands in for the component it wraps: it forwards queries,
 * compares by component, shares the component with its clones and carries it through archives and
 * attribute trees. FakeStorage plays the storage service, so whatever a wrapper saves lands in
 * plain containers that a test can inspect, alter or leave empty before loading. Saving produces a
 * class id and a state tree; loading has FakeStorage make a FakeComponent for the id, whose value
 * then comes from the tree. Tests built on WithStorage have this storage installed while they run,
 * and the others expect none.
 */
#include "sequencer/base/objects/cmdelegatingunknown.h"

#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/objects/ibasestorage.h"
#include "sequencer/base/objects/ipersistentcomponent.h"
#include "sequencer/base/objects/sharedptr.h"

#include "tests/support/fakepersistentcomponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>

namespace {

constexpr TUID kComponentId = makeTUID(0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13);

// Stand-ins for the archive and the attribute tree of the persistence layer. The classes under
// test only pass these on to the storage service, which turns them back into what they are.
struct FakeArchive {
    // Writes go to the back and reads take from the front, so a load meets the records in the
    // order they were saved.
    std::deque<std::string> strings;
    std::deque<SharedPtr<CmObject>> trees;
};

class FakeTree : public CmObject {
public:
    std::map<std::string, std::string> strings;
    // Each entry owns one reference to its nested tree, which lives as long as the entry does.
    std::map<std::string, SharedPtr<CmObject>> objects;
};

// The casts work only in pairs. No CmArchive object exists behind the result, so it has to go back
// through fromArchive before anything is read from it.
CmArchive& asArchive(FakeArchive& archive) {
    return reinterpret_cast<CmArchive&>(archive);
}
FakeArchive& fromArchive(CmArchive& archive) {
    return reinterpret_cast<FakeArchive&>(archive);
}
FAttributes& asAttributes(FakeTree& tree) {
    return reinterpret_cast<FAttributes&>(tree);
}
FakeTree& fromAttributes(FAttributes& attributes) {
    return reinterpret_cast<FakeTree&>(attributes);
}
// The pointer arrives in two steps: getAttributeStore relabels a CmObject pointer as a store, and
// this relabels the store as a FakeTree. That relies on the CmObject base, the only one FakeTree
// has, sharing the address of the whole object.
FakeTree* fromStore(IAttributeStore* store) {
    return reinterpret_cast<FakeTree*>(store);
}

// A component known only by class id, keeping one number as its state.
class FakeComponent : public FakePersistentComponent {
public:
    explicit FakeComponent(int32 value = 0) : FakePersistentComponent(kComponentId), value(value) {}

    tresult getState(IAttributeStore* store) override {
        // Fails before touching the store, so no half-written state is left in the tree.
        if (failState) return kResultFalse;
        fromStore(store)->strings["value"] = std::to_string(value);
        return kResultOk;
    }
    tresult setState(IAttributeStore* store) override {
        auto& strings = fromStore(store)->strings;
        // A missing entry is reported as a failure and keeps the old value. Without this check
        // operator[] would insert an empty string, and std::stoi would throw on it.
        if (!strings.count("value")) return kResultFalse;
        value = std::stoi(strings["value"]);
        return kResultOk;
    }

    int32 value;
    // Set by a test to make getState fail, as a component that cannot give its state would.
    bool failState = false;
};

class FakeStorage : public IBaseStorage {
public:
    bool writeString(CmArchive& archive, const char8* text) override {
        // Only this method looks at refuseWrites; writeAttributes keeps accepting trees. A tree in
        // the archive after a refused id would therefore show that the caller went on regardless.
        if (refuseWrites) return false;
        fromArchive(archive).strings.push_back(text);
        return true;
    }
    bool readString(CmArchive& archive, char8* out, int32 size) override {
        auto& strings = fromArchive(archive).strings;
        // An exhausted queue stands for a record that is cut off.
        if (strings.empty()) return false;
        // Cuts the text to size - 1 characters and ends it with a zero, so the caller's buffer
        // cannot overflow.
        snprintf(out, size_t(size), "%s", strings.front().c_str());
        strings.pop_front();
        return true;
    }
    bool setStringAttribute(FAttributes& attributes, const char8* id, const char8* text) override {
        fromAttributes(attributes).strings[id] = text;
        return true;
    }
    bool getStringAttribute(FAttributes& attributes, const char8* id, char8* out, int32 size) override {
        auto& strings = fromAttributes(attributes).strings;
        if (!strings.count(id)) return false;
        snprintf(out, size_t(size), "%s", strings[id].c_str());
        return true;
    }
    FUnknown* createComponent(const TUID& classId) override {
        if (classId != kComponentId) return nullptr;
        // Counts only components really made, which lets a test tell a load that failed early from
        // one that got as far as creating something.
        created++;
        // The cast picks the IPersistentComponent side of the object as the FUnknown to hand out.
        // The reference the new component starts with passes to the caller.
        return static_cast<IPersistentComponent*>(new FakeComponent);
    }
    CmObject* newAttributes() override { return new FakeTree; }
    IAttributeStore* getAttributeStore(CmObject* tree) override {
        return reinterpret_cast<IAttributeStore*>(tree);
    }
    bool writeAttributes(CmArchive& archive, CmObject* tree) override {
        // Building the SharedPtr from a raw pointer adds a reference, so the archive's hold on the
        // tree is separate from the caller's.
        fromArchive(archive).trees.push_back(tree);
        return true;
    }
    CmObject* readAttributes(CmArchive& archive) override {
        auto& trees = fromArchive(archive).trees;
        if (trees.empty()) return nullptr;
        // Detaching moves the archive's reference to the caller. The pop that follows then
        // destroys an empty pointer and does not release the tree.
        CmObject* tree = trees.front().detach();
        trees.pop_front();
        return tree;
    }
    bool setAttributesObject(FAttributes& attributes, const char8* id, CmObject* tree) override {
        // Unlike writeAttributes, this takes over the reference the caller holds, so the caller
        // must not release the tree after the call.
        fromAttributes(attributes).objects[id] = SharedPtr<CmObject>::adopt(tree);
        return true;
    }
    CmObject* getAttributesObject(FAttributes& attributes, const char8* id) override {
        auto& objects = fromAttributes(attributes).objects;
        // The result is borrowed: the map keeps its reference and the caller must not release it.
        // The count check keeps a lookup of an unknown id from inserting an empty entry.
        return objects.count(id) ? objects[id].get() : nullptr;
    }

    int32 created = 0;
    bool refuseWrites = false;
};

// Installs the fake storage for one test and removes it afterwards. The removal matters beyond the
// test itself, because the installed pointer would otherwise outlive the storage member, and
// withoutStorageNothingIsStored needs to find no storage at all.
class WithStorage : public ::testing::Test {
protected:
    void SetUp() override { setBaseStorage(&storage); }
    void TearDown() override { setBaseStorage(nullptr); }

    FakeStorage storage;
};

// Records which wrapper attached and detached. After a wrapper is destroyed, the detached pointer
// may be compared but not followed.
class Inner : public CmDelegatingInner {
public:
    void attach(CmDelegatingUnknown* wrapper) override { attached = wrapper; }
    void detach(CmDelegatingUnknown* wrapper) override { detached = wrapper; }
    CmDelegatingUnknown* attached = nullptr;
    CmDelegatingUnknown* detached = nullptr;
};

// The value kept by the component behind a wrapper, or -1.
int32 valueBehind(CmDelegatingUnknown& wrapper) {
    void* found = nullptr;
    if (wrapper.queryInterface(IPersistentComponent::iid, &found) != kResultOk) return -1;
    // The void pointer has to become an IPersistentComponent first, since that is the interface it
    // was given out as. Only from there can the cast down to FakeComponent adjust the address
    // correctly.
    auto* component = static_cast<FakeComponent*>(static_cast<IPersistentComponent*>(found));
    // Gives back the reference added by the query. Reading value afterwards is still valid because
    // the wrapper keeps its own reference.
    component->release();
    return component->value;
}

TEST(CmDelegatingUnknown, handsQueriesToItsComponent) {
    auto* component = new FakeComponent(5);
    CmDelegatingUnknown wrapper(static_cast<FObject*>(component));
    // One reference belongs to this test and one was added by the wrapper.
    EXPECT_EQ(component->getRefCount(), 2);
    void* found = nullptr;
    EXPECT_EQ(wrapper.queryInterface(IPersistentComponent::iid, &found), kResultOk);
    EXPECT_EQ(found, static_cast<IPersistentComponent*>(component));
    static_cast<IPersistentComponent*>(found)->release();
    // Even the object id goes to the component: the wrapper answers as what it stands for.
    EXPECT_EQ(wrapper.queryInterface(FObject::iid, &found), kResultOk);
    EXPECT_EQ(found, static_cast<FObject*>(component));
    // Two releases are due, one for the FObject query and one for the reference from new. The
    // count goes from 3 to 1, and the last reference is the wrapper's.
    component->release();
    component->release();
    EXPECT_EQ(component->getRefCount(), 1);

    CmDelegatingUnknown empty;
    // Starts as a non-null pointer so that the null check below proves the failed query cleared
    // it.
    found = &empty;
    EXPECT_EQ(empty.queryInterface(FUnknown::iid, &found), kNoInterface);
    EXPECT_EQ(found, nullptr);
}

TEST(CmDelegatingUnknown, equalsWrappersOfTheSameComponentOnly) {
    SharedPtr<FakeComponent> one = SharedPtr<FakeComponent>::adopt(new FakeComponent);
    SharedPtr<FakeComponent> two = SharedPtr<FakeComponent>::adopt(new FakeComponent);
    CmDelegatingUnknown a(static_cast<FObject*>(one.get()));
    // The same component reached through another of its interfaces.
    CmDelegatingUnknown b(static_cast<IPersistentComponent*>(one.get()));
    CmDelegatingUnknown c(static_cast<FObject*>(two.get()));
    CmDelegatingUnknown emptyA, emptyB;
    CmObject plain;
    // The two wrappers were given different base pointers, so equality has to rest on the identity
    // of the component and not on the pointer passed in.
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_TRUE(b.isEqual(&a));
    EXPECT_FALSE(a.isEqual(&c));
    // Having no component in common is not equality: two empty wrappers differ, while an empty one
    // still equals itself.
    EXPECT_FALSE(emptyA.isEqual(&emptyB));
    EXPECT_TRUE(emptyA.isEqual(&emptyA));
    EXPECT_FALSE(a.isEqual(&emptyA));
    EXPECT_FALSE(a.isEqual(&plain));
    EXPECT_FALSE(a.isEqual(nullptr));
}

TEST(CmDelegatingUnknown, clonesShareTheComponentAndLetGoOfIt) {
    auto* component = new FakeComponent;
    Inner inner;
    {
        CmDelegatingUnknown wrapper(static_cast<FObject*>(component), &inner);
        EXPECT_EQ(inner.attached, &wrapper);
        CmObject* copy = wrapper.clone();
        // The three references are those of this test, the wrapper and the clone.
        EXPECT_EQ(component->getRefCount(), 3);
        EXPECT_TRUE(copy->isEqual(&wrapper));
        EXPECT_STREQ(copy->getClassName(), "CmDelegatingUnknown");
        copy->release();
        EXPECT_EQ(inner.detached, nullptr); // the clone had no inner
        EXPECT_EQ(component->getRefCount(), 2);
    }
    // The wrapper detaches from its inner when it is destroyed at the end of the block. It no
    // longer exists here, so the pointer is only tested against null.
    EXPECT_NE(inner.detached, nullptr);
    EXPECT_EQ(component->getRefCount(), 1);
    component->release();
}

TEST_F(WithStorage, savesAndLoadsItsComponentThroughAnArchive) {
    FakeArchive archive;
    {
        // The adopted pointer and the wrapper are the only owners, so the component is gone when
        // the block ends. The 42 found after loading can only have come through the archive.
        SharedPtr<FakeComponent> component = SharedPtr<FakeComponent>::adopt(new FakeComponent(42));
        CmDelegatingUnknown wrapper(static_cast<FObject*>(component.get()));
        ASSERT_TRUE(wrapper.save(asArchive(archive)));
    }
    ASSERT_EQ(archive.strings.size(), 1u);
    // The archive form lists the bytes as they lie in memory, so the leading 6A534E7E of the id
    // appears as 7E4E536A. Attributes use the plain form, which starts with 6A534E7E.
    EXPECT_EQ(archive.strings.front(), "7E4E536A5CFB4C428FA860356CAA9C13");
    CmDelegatingUnknown loaded;
    ASSERT_TRUE(loaded.load(asArchive(archive)));
    EXPECT_EQ(storage.created, 1);
    EXPECT_EQ(valueBehind(loaded), 42);
}

TEST_F(WithStorage, storesAndRestoresItsComponentInAttributes) {
    FakeTree tree;
    {
        SharedPtr<FakeComponent> component = SharedPtr<FakeComponent>::adopt(new FakeComponent(7));
        CmDelegatingUnknown wrapper(static_cast<FObject*>(component.get()));
        ASSERT_TRUE(wrapper.storeAttributes(asAttributes(tree)));
    }
    EXPECT_EQ(tree.strings["GUID"], "6A534E7EFB5C424C8FA860356CAA9C13");
    ASSERT_TRUE(tree.objects.count("ObjData"));
    CmDelegatingUnknown restored;
    ASSERT_TRUE(restored.restoreAttributes(asAttributes(tree)));
    EXPECT_EQ(valueBehind(restored), 7);
}

TEST_F(WithStorage, failsWhenTheComponentCannotBeSavedOrMade) {
    FakeArchive archive;
    auto* component = new FakeComponent(1);
    component->failState = true;
    CmDelegatingUnknown failing(static_cast<FObject*>(component));
    // Leaves the wrapper as the sole owner, so the component goes away with it.
    component->release();
    EXPECT_FALSE(failing.save(asArchive(archive)));
    FakeTree tree;
    EXPECT_FALSE(failing.storeAttributes(asAttributes(tree)));
    // The id must not be written ahead of the state: had it been, this failed save would have left
    // an id without a tree in the archive.
    EXPECT_TRUE(archive.strings.empty());

    CmDelegatingUnknown empty;
    EXPECT_FALSE(empty.save(asArchive(archive)));

    // An unknown class id leaves the wrapper without a component; queries then fail.
    archive.strings.push_back("0102030405060708090A0B0C0D0E0F10");
    CmDelegatingUnknown unknown;
    EXPECT_FALSE(unknown.load(asArchive(archive)));
    EXPECT_EQ(unknown.getOuter(), nullptr);
    EXPECT_EQ(valueBehind(unknown), -1);

    FakeTree badGuid;
    // Nine characters, where the plain form of an id has 32.
    badGuid.strings["GUID"] = "not an id";
    EXPECT_FALSE(unknown.restoreAttributes(asAttributes(badGuid)));
}

TEST(CmDelegatingUnknown, withoutStorageNothingIsStored) {
    auto* component = new FakeComponent(1);
    CmDelegatingUnknown wrapper(static_cast<FObject*>(component));
    component->release();
    FakeArchive archive;
    FakeTree tree;
    EXPECT_FALSE(wrapper.save(asArchive(archive)));
    EXPECT_FALSE(wrapper.storeAttributes(asAttributes(tree)));
    // CmUID stores itself through the same service, so it has to fail in the same way when none is
    // installed.
    CmUID id(kComponentId);
    EXPECT_FALSE(id.save(asArchive(archive)));
    EXPECT_FALSE(id.restoreAttributes(asAttributes(tree)));
}

TEST_F(WithStorage, idsSurviveArchivesAndAttributes) {
    FakeArchive archive;
    CmUID saved(kComponentId);
    ASSERT_TRUE(saved.save(asArchive(archive)));
    CmUID loaded;
    ASSERT_TRUE(loaded.load(asArchive(archive)));
    EXPECT_TRUE(loaded.isEqual(&saved));

    FakeTree tree;
    ASSERT_TRUE(saved.storeAttributes(asAttributes(tree)));
    EXPECT_EQ(tree.strings["GUID"], "6A534E7EFB5C424C8FA860356CAA9C13");
    // Attribute ids are read without regard to case, although they are written in capitals.
    tree.strings["GUID"] = "6a534e7efb5c424c8fa860356caa9c13";
    CmUID restored;
    ASSERT_TRUE(restored.restoreAttributes(asAttributes(tree)));
    EXPECT_TRUE(restored.isEqual(&saved));
    // Now the GUID attribute is missing altogether, which must fail as well and not count as a
    // zero id.
    tree.strings.clear();
    EXPECT_FALSE(restored.restoreAttributes(asAttributes(tree)));
}

// A record that is cut off (nothing left to read) or a sink that refuses the write is a failure,
// never a success that leaves a wrong id or a missing record behind.
TEST_F(WithStorage, cutRecordsAndRefusedWritesFail) {
    struct Case {
        const char* what;
        bool refuseWrites;
    };
    const Case cases[] = {{"empty archive to read", false}, {"write refused", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storage.refuseWrites = c.refuseWrites;
        FakeArchive archive;
        CmUID id(kComponentId);
        SharedPtr<FakeComponent> component = SharedPtr<FakeComponent>::adopt(new FakeComponent(5));
        CmDelegatingUnknown wrapper(static_cast<FObject*>(component.get()));
        if (c.refuseWrites) {
            EXPECT_FALSE(id.save(asArchive(archive)));
            EXPECT_FALSE(wrapper.save(asArchive(archive)));
            // The id was refused first, so the state must not have been offered to the archive
            // either.
            EXPECT_TRUE(archive.trees.empty());
        } else {
            EXPECT_FALSE(id.load(asArchive(archive)));
            // A failed load leaves the old contents alone: the id keeps its value, and the wrapper
            // below keeps its component with the value 5 without a new one being created.
            EXPECT_EQ(id.getTUID(), kComponentId);
            EXPECT_FALSE(wrapper.load(asArchive(archive)));
            EXPECT_EQ(valueBehind(wrapper), 5);
            EXPECT_EQ(storage.created, 0);
        }
    }
    storage.refuseWrites = false;
}

} // namespace
