/*
 * Tests the ordered list of interface pointers behind IHostList: how two lists compare, how
 * references are held and given back, and how the class factory builds one. The fixture supplies
 * numbered objects that know how to compare themselves and one foreign pointer that is no object
 * of the program, and listOf mixes both into new lists. Reference counts are read before and after
 * cloning and releasing, so the fixture's own reference of 1 is the base line in each test.
 */
#include "sequencer/ui/window/core/uhostlist.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An entry ordered by its number.
class Numbered : public CmObject {
public:
    FOBJECT_TYPE(Numbered, CmObject)
    explicit Numbered(int32 n) : number(n) {}
    // The cast is unchecked, so other must be a Numbered; a list with a foreign entry has to
    // settle the order before it gets here.
    int32 compare(const CmObject* other) const override {
        const int32 theirs = static_cast<const Numbered*>(other)->number;
        return number < theirs ? -1 : number > theirs ? 1 : 0;
    }
    int32 number;
};

// An interface pointer that is no object of this program.
class Foreign : public FUnknown {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++count; }
    // Only counts and never deletes, because the object is a member of the fixture; count starts
    // at 1 for the fixture's own reference.
    uint32 release() override { return --count; }
    uint32 count = 1;
};

class HostListTest : public testing::Test {
protected:
    HostListTest() {
        for (int32 n = 0; n < 5; ++n) numbers.push_back(SharedPtr<Numbered>::adopt(new Numbered(n)));
    }
    // A list of the numbered entries; -1 stands for the foreign pointer.
    UHostList* listOf(const std::vector<int32>& items) {
        // The caller owns the new list and ends it with release(). Other items are indexes into
        // numbers, so 0 to 4 are valid.
        auto* list = new UHostList;
        for (int32 item : items)
            list->add(item < 0 ? static_cast<FUnknown*>(&foreign)
                               : static_cast<FUnknown*>(static_cast<FObject*>(numbers[item].get())));
        return list;
    }
    std::vector<SharedPtr<Numbered>> numbers;
    Foreign foreign;
};

} // namespace

TEST_F(HostListTest, comparesEntryByEntryWithTheEntriesOwnCompare) {
    struct Case {
        const char* name;
        std::vector<int32> mine;
        std::vector<int32> theirs;
        int32 expected;
    };
    // The walk follows this side's entries, so the result is not symmetric: {1} against {1, 2, 3}
    // runs out of its own entries and gives 0, while {1, 2} against {1} still has the 2 left and
    // gives 1.
    const Case cases[] = {
        {"same entries in the same order", {1, 2, 3}, {1, 2, 3}, 0},
        {"third entry greater", {1, 2, 4}, {1, 2, 3}, 1},
        {"third entry smaller", {1, 2, 3}, {1, 2, 4}, -1},
        {"the first difference decides", {0, 4}, {1, 0}, -1},
        {"a longer other list starting alike", {1}, {1, 2, 3}, 0},
        {"the other list ends first", {1, 2}, {1}, 1},
        {"two empty lists", {}, {}, 0},
        {"a foreign entry on this side", {-1}, {1}, -1},
        {"a foreign entry on the other side", {1}, {-1}, 1},
        {"foreign on both sides: this side first", {-1}, {-1}, -1},
    };
    for (const Case& c : cases) {
        UHostList* mine = listOf(c.mine);
        UHostList* theirs = listOf(c.theirs);
        EXPECT_EQ(mine->compare(theirs), c.expected) << c.name;
        mine->release();
        theirs->release();
    }
    UHostList* list = listOf({1});
    EXPECT_EQ(list->compare(nullptr), 1);
    // An object that is no list ranks like null: this list counts as greater.
    EXPECT_EQ(list->compare(numbers[1].get()), 1);
    list->release();
}

TEST_F(HostListTest, holdsAReferenceOnEachEntryAndIgnoresNull) {
    Numbered* entry = numbers[2].get();
    UHostList* list = listOf({2, -1});
    // One reference belongs to the fixture and one to the list, hence 2 for both kinds of entry.
    EXPECT_EQ(entry->getRefCount(), 2);
    EXPECT_EQ(foreign.count, 2u);
    list->add(nullptr);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->at(0), static_cast<FUnknown*>(static_cast<FObject*>(entry)));
    EXPECT_EQ(list->at(1), &foreign);
    EXPECT_EQ(list->at(2), nullptr);
    EXPECT_EQ(list->at(-1), nullptr);
    EXPECT_EQ(entry->getRefCount(), 2); // at adds none

    auto* copy = static_cast<UHostList*>(list->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count(), 2);
    // The clone shares the entries and adds its own reference to each: 3 with both lists alive, 2
    // after the first list goes, 1 after the copy goes.
    EXPECT_EQ(entry->getRefCount(), 3);
    EXPECT_EQ(copy->at(1), &foreign);
    list->release();
    EXPECT_EQ(entry->getRefCount(), 2);
    EXPECT_EQ(copy->at(0), static_cast<FUnknown*>(static_cast<FObject*>(entry)));
    copy->release();
    EXPECT_EQ(entry->getRefCount(), 1);
    EXPECT_EQ(foreign.count, 1u);
}

TEST_F(HostListTest, theClassFactoryMakesAnEmptyListByNameAndItsInterfaceByClassId) {
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);

    FUnknown* byName = factory->createInstance("UHostList");
    ASSERT_NE(byName, nullptr);
    CmObject* object = castToCmObject(byName);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isA("UHostList"));
    EXPECT_EQ(static_cast<UHostList*>(object)->count(), 0);
    EXPECT_EQ(object->getMetaClass(), &UHostList::metaClass);
    object->release();

    // Both ways of making a list must give a fresh, empty one with a single reference, owned by
    // the caller.
    for (FUnknown* made : {factory->createInstance(IHostList::iid), createObjectList()}) {
        ASSERT_NE(made, nullptr);
        auto* list = static_cast<IHostList*>(made);
        EXPECT_EQ(list->count(), 0);
        list->add(&foreign);
        EXPECT_EQ(list->at(0), &foreign);
        void* asked = nullptr;
        ASSERT_EQ(list->queryInterface(IHostList::iid, &asked), kResultOk);
        EXPECT_EQ(asked, static_cast<void*>(list));
        // Gives back the reference that queryInterface added; the next release is then the last,
        // reports 0 and lets go of the foreign entry.
        static_cast<IHostList*>(asked)->release();
        EXPECT_EQ(list->release(), 0u);
        EXPECT_EQ(foreign.count, 1u);
    }
}
