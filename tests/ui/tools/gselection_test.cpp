// Selections: the list holds no references and lists each object once by identity, reports its
// changes later to its dependents and its owner, announces a batch made with notification off
// once when it is switched back on, and a selection that goes drops its queued notices; a range
// selection orders its ends; a viewer holds what it names and finds contexts in its active one.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/tools/gselection.h"
#include "tests/support/changerecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An owner that records what its selections tell it.
class SelectionOwner : public CmObject {
public:
    void notify(CmObject* sender, int32 message) override {
        senders.push_back(sender);
        messages.push_back(message);
    }
    std::vector<CmObject*> senders;
    std::vector<int32> messages;
};

// Objects that are all equal to one another.
class AlwaysEqual : public CmObject {
public:
    bool isEqual(const CmObject* other) const override { return other != nullptr; }
};

UpdateHandler& handler() {
    return *UpdateHandler::instance(true);
}

void deliver() {
    handler().deliverDeferedChanges(nullptr);
}

// A list with an owner, its dependent recorder, and three objects nobody else holds.
class SelectionListTest : public ::testing::Test {
protected:
    void SetUp() override {
        handler();
        list = std::make_unique<GSelectionList>(&owner);
        list->addDependent(&heard);
        for (auto& object : objects) object = new CmObject;
    }
    void TearDown() override {
        list->removeDependent(&heard);
        list.reset();
        for (CmObject* object : objects) object->release();
    }
    // What the list's dependents heard after the queued changes were delivered.
    std::vector<int32> delivered() {
        deliver();
        return heard.messages;
    }

    SelectionOwner owner;
    ChangeRecorder heard;
    std::unique_ptr<GSelectionList> list;
    CmObject* objects[3] = {};
};

TEST_F(SelectionListTest, changesAreAnnouncedOnceLaterAndReachTheOwnerWithTheSelectionAsSender) {
    struct Case {
        const char* what;
        void (*edit)(GSelectionList&, CmObject* const*);
        int32 countAfter;
        bool announced;
    };
    const Case cases[] = {
        {"an addition", [](GSelectionList& l, CmObject* const* o) { EXPECT_TRUE(l.add(o[2])); }, 3, true},
        {"an object already selected",
         [](GSelectionList& l, CmObject* const* o) { EXPECT_FALSE(l.add(o[0])); }, 2, false},
        {"no object", [](GSelectionList& l, CmObject* const*) { EXPECT_FALSE(l.add(nullptr)); }, 2, false},
        {"a removal", [](GSelectionList& l, CmObject* const* o) { EXPECT_TRUE(l.remove(o[1])); }, 1, true},
        {"a removal of an object not selected",
         [](GSelectionList& l, CmObject* const* o) { EXPECT_FALSE(l.remove(o[2])); }, 2, false},
        {"a removal at an iterator",
         [](GSelectionList& l, CmObject* const*) {
             std::unique_ptr<CmIterator> at(l.newSelectionIterator());
             at->next();
             EXPECT_TRUE(l.remove(*at));
         },
         1, true},
        {"a removal by index, which selections do not know",
         [](GSelectionList& l, CmObject* const*) { EXPECT_FALSE(l.removeAtIndex(0)); }, 2, false},
        {"emptying", [](GSelectionList& l, CmObject* const*) { l.removeAll(); }, 0, true},
        {"several additions and removals in one pass",
         [](GSelectionList& l, CmObject* const* o) {
             l.add(o[2]);
             l.remove(o[0]);
             l.add(o[0]);
         },
         3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->removeAll();
        list->add(objects[0]);
        list->add(objects[1]);
        deliver();
        heard.messages.clear();
        owner.messages.clear();
        owner.senders.clear();

        c.edit(*list, objects);
        EXPECT_EQ(list->count(), c.countAfter);
        EXPECT_EQ(list->isEmpty(), c.countAfter == 0);
        EXPECT_TRUE(heard.messages.empty()) << "nothing is told before the delivery";
        const std::vector<int32> expected =
            c.announced ? std::vector<int32>{GSelection::kChanged} : std::vector<int32>{};
        EXPECT_EQ(delivered(), expected);
        EXPECT_EQ(owner.messages, expected);
        if (c.announced) {
            EXPECT_EQ(owner.senders, std::vector<CmObject*>{list.get()});
        }
    }
}

TEST_F(SelectionListTest, emptyingAnEmptyListStillAnnouncesAChange) {
    list->removeAll();
    EXPECT_EQ(delivered(), std::vector<int32>{GSelection::kChanged});
}

TEST_F(SelectionListTest, aBatchWithNotificationOffIsAnnouncedOnceAtOnceWhenItIsSwitchedBackOn) {
    list->setChangeNotification(false);
    std::vector<CmObject*> many;
    for (int i = 0; i < 10; ++i) {
        many.push_back(new CmObject);
        list->add(many.back());
    }
    list->remove(many[3]);
    EXPECT_TRUE(delivered().empty());
    EXPECT_FALSE(list->isNotifying());

    list->setChangeNotification(true);
    EXPECT_EQ(heard.messages, std::vector<int32>{GSelection::kChanged}) << "immediate, before any delivery";
    EXPECT_EQ(owner.messages, std::vector<int32>{GSelection::kChanged});
    list->setChangeNotification(true);
    EXPECT_EQ(delivered(), std::vector<int32>{GSelection::kChanged}) << "switching on again says nothing";
    EXPECT_EQ(list->count(), 9);

    list->removeAll();
    for (CmObject* object : many) object->release();
}

TEST_F(SelectionListTest, aReplacementIsOneChange) {
    list->add(objects[0]);
    list->add(objects[1]);
    deliver();
    heard.messages.clear();
    list->replace({objects[2], objects[0]});
    EXPECT_EQ(delivered(), std::vector<int32>{GSelection::kChanged});
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->at(0), objects[2]);
    EXPECT_EQ(list->at(1), objects[0]);
    EXPECT_TRUE(list->isNotifying());
}

TEST_F(SelectionListTest, objectsAreNeitherHeldNorReleasedAndComparedByIdentity) {
    auto* first = new AlwaysEqual;
    auto* second = new AlwaysEqual;
    EXPECT_TRUE(list->add(first));
    EXPECT_TRUE(list->add(second)) << "an equal object is another object";
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_TRUE(list->contains(second));
    EXPECT_TRUE(list->containsEqual(second));
    // The model removes an object from the selection before it lets it go.
    EXPECT_TRUE(list->remove(first));
    EXPECT_EQ(first->getRefCount(), 1);
    first->release();
    EXPECT_FALSE(list->contains(first));
    EXPECT_EQ(list->count(), 1);
    list->removeAll();
    EXPECT_EQ(second->getRefCount(), 1);
    second->release();
}

TEST_F(SelectionListTest, aCopyHasTheSameOwnerFlagsAndObjectsInTheSameOrder) {
    list->add(objects[2]);
    list->add(objects[0]);
    list->add(objects[1]);
    list->setChangeNotification(false);
    list->markDiscarded();
    std::unique_ptr<CmObject> made(list->clone());
    ASSERT_TRUE(made->isTypeOf("GSelectionList", false));
    auto* copy = static_cast<GSelectionList*>(made.get());
    EXPECT_EQ(copy->getOwner(), &owner);
    EXPECT_EQ(copy->getFlags(), GSelection::kDiscarded);
    EXPECT_EQ(copy->getOwnership(), CmContainer::kNotOwning);
    ASSERT_EQ(copy->count(), 3);
    std::unique_ptr<CmIterator> walk(copy->newSelectionIterator());
    for (CmObject* expected : {objects[2], objects[0], objects[1]}) EXPECT_EQ(walk->next(), expected);
    EXPECT_TRUE(walk->isDone());
    EXPECT_EQ(objects[0]->getRefCount(), 1);
    copy->removeAll();
    EXPECT_EQ(list->count(), 3) << "the copy's list is its own";
}

// The update handler keeps bare pointers: a selection that goes with a change queued must not
// be called when the queue is delivered.
TEST_F(SelectionListTest, aSelectionThatGoesTakesItsQueuedChangesWithIt) {
    auto* passing = new GSelectionList(&owner);
    ChangeRecorder watching;
    passing->addDependent(&watching);
    passing->add(objects[0]);
    passing->removeDependent(&watching);
    passing->release();
    deliver();
    EXPECT_TRUE(owner.messages.empty());
}

TEST(GSelectionTest, theListIsMadeByNameWithoutOwnerAndTheBaseIsNot) {
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    FUnknown* made = factory->createInstance("GSelectionList");
    CmObject* object = made ? castToCmObject(made) : nullptr;
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isTypeOf("GSelectionList", false));
    for (const char* base : {"GSelection", "CmContainer", "CmObject"})
        EXPECT_TRUE(object->isTypeOf(base)) << base;
    EXPECT_FALSE(object->isTypeOf("GSelection", false));
    auto* list = static_cast<GSelectionList*>(object);
    EXPECT_EQ(list->getOwner(), nullptr);
    EXPECT_TRUE(list->isEmpty());
    EXPECT_EQ(list->getFlags(), GSelection::kNotify);
    EXPECT_EQ(list->getKind(), GSelection::kObjects);
    object->release();

    EXPECT_NE(factory->findByName("GSelection"), nullptr);
    EXPECT_EQ(factory->createInstance("GSelection"), nullptr);
}

TEST(GSelectionTest, aRangeSelectionIsOfTheRangeKindWithOrderedEnds) {
    PRangeSelection range(8.0, 3.0);
    EXPECT_EQ(range.getKind(), GSelection::kRange);
    EXPECT_DOUBLE_EQ(range.getStart(), 3.0);
    EXPECT_DOUBLE_EQ(range.getEnd(), 8.0);
    EXPECT_EQ(GSelectionList().getKind(), GSelection::kObjects);
}

} // namespace
