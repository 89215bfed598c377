// Tree selections: entries listed once while notification is on and as often as added while it is
// off, membership by entry or by its data object, removal of one occurrence, an empty clear that
// announces nothing, and the object iterator handing out entries without data as themselves and
// the others as the owner's informer maps them.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"
#include "sequencer/ui/trees/gtreeselection.h"
#include "tests/support/changerecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void deliverSelectionChanges() {
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

// A tree of one folder without data ("F") and two entries with data objects ("a", "b").
class TreeSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        tree = new GTree(u"Root", nullptr, GTree::kOwnsObjects);
        folder = tree->addEntry(nullptr, u"F", -1);
        a = tree->addEntry(folder, new CmString(u"a"), nullptr, -1);
        b = tree->addEntry(folder, new CmString(u"b"), nullptr, -1);
        selection = std::make_unique<GTreeSelection>();
        selection->addDependent(&heard);
    }
    void TearDown() override {
        selection->removeDependent(&heard);
        selection.reset();
        tree->release();
    }

    GTreeEntry* entryNamed(char name) const { return name == 'F' ? folder : name == 'a' ? a : b; }
    char nameOf(const CmObject* entry) const { return entry == folder ? 'F' : entry == a ? 'a' : 'b'; }
    std::string listed() const {
        std::string names;
        for (const CmLink* link = selection->getEntries().getHead(); link; link = link->next)
            names += nameOf(link->object);
        return names;
    }

    GTree* tree = nullptr;
    GTreeEntry* folder = nullptr;
    GTreeEntry* a = nullptr;
    GTreeEntry* b = nullptr;
    ChangeRecorder heard;
    std::unique_ptr<GTreeSelection> selection;
};

TEST_F(TreeSelectionTest, addingRemovingAndClearingFollowTheNotificationState) {
    // Steps: "+x" adds entry x, "-x" removes it, "*" clears, "off" switches notification off
    // (which announces nothing), "|" delivers what was announced so far and forgets it. The answers of the
    // adds and removes are collected as 1 and 0.
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        std::string answers;
        std::string listed;
        // Whether the dependents heard a change (queued changes are delivered as one).
        bool announced;
    } cases[] = {
        {"an entry is added once", {"+a", "+b"}, "11", "ab", true},
        {"an entry selected already is refused while notifying", {"+a", "|", "+a"}, "10", "a", false},
        {"an entry added twice with notification off is selected twice",
         {"off", "+a", "+a"},
         "11",
         "aa",
         false},
        {"removing an entry added twice removes one occurrence",
         {"off", "+a", "+b", "+a", "-a"},
         "1111",
         "ba",
         false},
        {"removing what is not selected is refused", {"+a", "|", "-b"}, "10", "a", false},
        {"removing an entry announces", {"+a", "+b", "|", "-a"}, "111", "b", true},
        {"clearing empties and announces", {"+a", "+F", "|", "*"}, "11", "", true},
        {"clearing an empty selection announces nothing", {"*"}, "", "", false},
        {"null is never added", {"+0"}, "0", "", false},
        // A generic caller may offer the model object an entry stands for: it is no entry.
        {"an object that is no entry is never added", {"+o", "off", "+o"}, "00", "", false},
    };
    for (const Case& c : cases) {
        // A fresh tree and selection for each case.
        TearDown();
        SetUp();
        std::string answers;
        for (const std::string& step : c.steps) {
            if (step == "off") {
                selection->setChangeNotification(false);
            } else if (step == "|") {
                deliverSelectionChanges();
                heard.messages.clear();
            } else if (step == "*") {
                selection->removeAll();
            } else {
                CmObject* entry = step[1] == '0'   ? nullptr
                                  : step[1] == 'o' ? a->getObject()
                                                   : entryNamed(step[1]);
                const bool answer = step[0] == '+' ? selection->add(entry) : selection->remove(entry);
                answers += answer ? '1' : '0';
            }
        }
        deliverSelectionChanges();
        EXPECT_EQ(answers, c.answers) << c.what;
        EXPECT_EQ(listed(), c.listed) << c.what;
        EXPECT_EQ(selection->count(), int32(c.listed.size())) << c.what;
        EXPECT_EQ(heard.count(GSelection::kChanged) > 0, c.announced) << c.what;
        // What is listed is selected; an entry added twice and removed once stays selected.
        for (char name : c.listed) EXPECT_TRUE(selection->contains(entryNamed(name))) << c.what;
        heard.messages.clear();
    }
}

TEST_F(TreeSelectionTest, membershipAcceptsTheEntryOrItsDataObject) {
    selection->add(a);
    struct Case {
        const char* what;
        CmObject* object;
        bool selected;
    } cases[] = {
        {"the entry", a, true},
        {"its data object, never added itself", a->getObject(), true},
        {"an entry not added", b, false},
        {"the data object of an entry not added", b->getObject(), false},
        {"an equal object that is not the data object", new CmString(u"a"), false},
        {"none", nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(selection->contains(c.object), c.selected) << c.what;
    cases[4].object->release();
}

// Maps each data object to a stand-in it keeps, or gives none for the entry "b".
class StandInInformer : public GTreeInformer {
public:
    explicit StandInInformer(GTree* tree) : GTreeInformer(tree, 0) {}
    CmObject* getSelectionObject(CmObject* object) override {
        if (object == unmapped) return nullptr;
        standIns.push_back(std::make_unique<CmObject>());
        mapped.push_back(object);
        return standIns.back().get();
    }
    CmObject* unmapped = nullptr;
    std::vector<std::unique_ptr<CmObject>> standIns;
    std::vector<CmObject*> mapped;
};

class SelectionViewer : public CmObject, public IGTreeSelectionOwner {
public:
    GTreeInformer* getSelectionInformer() const override { return informer; }
    GTreeInformer* informer = nullptr;
};

TEST_F(TreeSelectionTest, theObjectIteratorHandsOutWhatEachEntryStandsFor) {
    StandInInformer informer(tree);
    informer.unmapped = b->getObject();
    SelectionViewer viewer;
    viewer.informer = &informer;
    struct Case {
        const char* what;
        CmObject* owner;
    } cases[] = {
        {"a viewer with an informer", &viewer},
        {"no owner", nullptr},
        {"an owner that is no tree viewer", tree},
    };
    for (const Case& c : cases) {
        GTreeSelection owned(c.owner);
        owned.add(folder);
        owned.add(a);
        owned.add(b);
        informer.standIns.clear();
        std::vector<CmObject*> objects;
        std::unique_ptr<CmIterator> it(owned.newIterator());
        while (!it->isDone()) objects.push_back(it->next());
        EXPECT_EQ(it->current(), nullptr) << c.what;
        ASSERT_EQ(objects.size(), 3u) << c.what;
        EXPECT_EQ(objects[0], folder) << c.what << ": a folder without data is itself";
        if (c.owner == &viewer) {
            ASSERT_EQ(informer.standIns.size(), 1u);
            EXPECT_EQ(objects[1], informer.standIns[0].get()) << c.what << ": the informer's object";
        } else {
            EXPECT_EQ(objects[1], a->getObject()) << c.what << ": the data object";
        }
        EXPECT_EQ(objects[2], b->getObject()) << c.what << ": the informer gives none";

        // Walking back from the last entry hands out the same objects in reverse.
        it->last();
        EXPECT_EQ(it->previous(), b->getObject()) << c.what;
        it->previous();
        EXPECT_EQ(it->previous(), folder) << c.what;
        EXPECT_TRUE(it->isDone()) << c.what;

        // The entry iterator hands out the entries; removal through the object iterator takes
        // out the entry it stands on.
        std::unique_ptr<CmIterator> entries(owned.newSelectionIterator());
        entries->next();
        EXPECT_EQ(entries->current(), a) << c.what;
        it->first();
        it->next();
        EXPECT_TRUE(owned.remove(*it)) << c.what;
        EXPECT_FALSE(owned.contains(a)) << c.what;
        EXPECT_EQ(owned.count(), 2) << c.what;
    }
}

TEST_F(TreeSelectionTest, aCopyListsTheSameEntriesWithoutTakingReferences) {
    selection->setChangeNotification(false);
    selection->add(b);
    selection->add(a);
    selection->add(b);
    const uint32 before = a->addRef();
    a->release();
    std::unique_ptr<CmObject> copyObject(selection->clone());
    auto* copy = static_cast<GTreeSelection*>(copyObject.get());
    ASSERT_TRUE(copy->isTypeOf("GTreeSelection", true));
    EXPECT_EQ(copy->count(), 3);
    EXPECT_EQ(copy->getFirstEntry(), b);
    EXPECT_FALSE(copy->isNotifying());
    EXPECT_EQ(a->addRef(), before);
    a->release();
    copyObject.reset();
    EXPECT_EQ(selection->count(), 3);
}

} // namespace
