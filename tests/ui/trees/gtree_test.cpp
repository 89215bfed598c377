/*
 * Checks the tree model by building small trees, changing them and comparing what can be read back
 * with expected lists. Many tests share a fixture with one root and two folders. They add entries,
 * then move, remove, store or look them up, and read the outcome through sibling links, a
 * `GTreeIterator` or the lookup calls. The fixture sets the folders' IDs and then brings the
 * tree's last ID in line, so the numbers of entries added later can be predicted. Tests about
 * sorting and numbering build their own trees, as they need other flags and several rounds.
 */
#include "sequencer/ui/trees/gtree.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "tests/support/storedtree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A tree shaped like the media pool's: a root, the folders "Audio" (ID 1) and "Trash" (ID 3),
// and items whose data objects are texts.
class TreeModelFixture : public ::testing::Test {
protected:
    // `updateLastID()` has to follow the IDs set by hand: it raises the last ID to 3, so the next
    // entry added gets 4. The modified flag is cleared at the end because adding entries sets it,
    // and the tests look for changes of their own.
    void SetUp() override {
        tree = new GTree(u"Media", nullptr, GTree::kOwnsObjects);
        audio = tree->addEntry(nullptr, u"Audio", -1);
        audio->setID(1);
        trash = tree->addEntry(nullptr, u"Trash", -1);
        trash->setID(3);
        tree->updateLastID();
        tree->setModified(false);
    }
    void TearDown() override { tree->release(); }

    // The new text's reference goes to the tree, which was made with `kOwnsObjects`, so the test
    // does not release it. The text is both data object and own name, and an item can be
    // recognised by either.
    GTreeEntry* addItem(GTreeEntry* folder, const char16* text) {
        return tree->addEntry(folder, new CmString(text), text, -1);
    }

    GTree* tree = nullptr;
    GTreeEntry* audio = nullptr;
    GTreeEntry* trash = nullptr;
};

// The names (or the texts of the data objects) of a walk, each prefixed with its depth.
std::vector<std::string> treeModelWalk(const GTree* tree, int32 flags, GTreeEntry* below = nullptr) {
    // The cast takes a data object for a `CmString`, so trees walked here must hold no other
    // class. The root has depth 0 and Audio 1, hence "2:take1" for a take directly in Audio.
    std::vector<std::string> seen;
    auto describe = [](GTreeEntry* entry) {
        const String& text = entry->getObject() ? static_cast<CmString*>(entry->getObject())->getString()
                                                : entry->getOwnName();
        return std::to_string(entry->getDepth()) + ":" + text.text8();
    };
    if (below) {
        for (GTreeIterator it(tree, below, flags); !it.done();) seen.push_back(describe(it.next()));
    } else
        for (GTreeIterator it(tree, flags); !it.done();) seen.push_back(describe(it.next()));
    return seen;
}

TEST_F(TreeModelFixture, AddingNumbersEntriesAndMarksTheTreeModified) {
    GTreeEntry* first = addItem(audio, u"take1");
    GTreeEntry* second = addItem(audio, u"take2");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getID(), 4);
    EXPECT_EQ(second->getID(), 5);
    EXPECT_TRUE(tree->isModified());
    EXPECT_EQ(first->getParentEntry(), audio);
    EXPECT_EQ(first->getTree(), tree);
    // The mask also covers 0x0002, a bit that must be clear in a new entry: 0x0263 without it is
    // the expected 0x0261. Bits outside the mask are not checked.
    EXPECT_EQ(first->getFlags() & 0x0263, 0x0261) << "new entries: editable, drops, expandable, owning";
    EXPECT_EQ(tree->findEntryByID(5), second);
    EXPECT_EQ(tree->findEntryByObject(first->getObject()), first);
    // A second object with the same text tells the two kinds of lookup apart: comparing by content
    // finds `second` and its folder, comparing by identity finds nothing, as this very object is
    // in no entry.
    CmString equal(u"take2");
    EXPECT_EQ(tree->findEntryByEqualObject(&equal), second);
    EXPECT_EQ(tree->findParentOfEqualObject(&equal), audio);
    EXPECT_EQ(tree->findEntryByObject(&equal), nullptr);
}

// Audio holds just "b" at the start of a round, because an added entry is taken out again. Index 0
// then puts "a" before it, 1 and -1 put it behind, and 2 lies past the end, so nothing is added
// and null comes back.
TEST_F(TreeModelFixture, AddingAtAnIndexPlacesOrFails) {
    addItem(audio, u"b");
    struct Case {
        int32 index;
        const char8* expect; // the order after, or null when adding fails
    } cases[] = {{0, "a b"}, {1, "b a"}, {-1, "b a"}, {2, nullptr}};
    for (const Case& c : cases) {
        GTreeEntry* added = tree->addEntry(audio, new CmString(u"a"), u"a", c.index);
        if (!c.expect) {
            EXPECT_EQ(added, nullptr) << c.index;
            continue;
        }
        ASSERT_NE(added, nullptr) << c.index;
        std::string order;
        for (GTreeEntry* e = audio->getFirstSubEntry(); e; e = e->getNextSibling())
            order += (order.empty() ? "" : " ") + std::string(e->getOwnName().text8());
        EXPECT_EQ(order, c.expect) << c.index;
        tree->removeEntry(added);
    }
}

// Without recursion `kAll` yields the root alone, and `kWithObject` yields nothing because the
// root has no data object. The depth shown is the one in the tree even if the folders on the way
// are left out: take2 is at 3 in the walk over objects as well.
TEST_F(TreeModelFixture, IterationFlagsChooseTheEntries) {
    addItem(audio, u"take1");
    GTreeEntry* sub = tree->addEntry(audio, u"Sub", -1);
    addItem(sub, u"take2");
    addItem(trash, u"old");
    struct Case {
        int32 flags;
        std::vector<std::string> expect;
    } cases[] = {
        {GTreeIterator::kAll, {"0:Media"}},
        {GTreeIterator::kAllRecursive,
         {"0:Media", "1:Audio", "2:take1", "2:Sub", "3:take2", "1:Trash", "2:old"}},
        {GTreeIterator::kObjectsRecursive, {"2:take1", "3:take2", "2:old"}},
        {GTreeIterator::kWithObject, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(treeModelWalk(tree, c.flags), c.expect) << c.flags;
    // Below an entry, the entry itself excluded; direct children only without kRecursive.
    EXPECT_EQ(treeModelWalk(tree, GTreeIterator::kAll, audio),
              (std::vector<std::string>{"2:take1", "2:Sub"}));
    EXPECT_EQ(treeModelWalk(tree, GTreeIterator::kAllRecursive, sub), (std::vector<std::string>{"3:take2"}));
    EXPECT_TRUE(treeModelWalk(tree, GTreeIterator::kAllRecursive, sub->getFirstSubEntry()).empty());
}

TEST_F(TreeModelFixture, RemovingReleasesTheEntryAndRefusesTheRoot) {
    GTreeEntry* take = addItem(audio, u"take1");
    CmObject* data = take->getObject();
    // The extra reference keeps the text alive without its entry, so that its count can be read:
    // the entry's and this one make two, and the removal leaves one.
    data->addRef();
    tree->setModified(false);
    EXPECT_FALSE(tree->removeEntry(tree->getRoot()));
    EXPECT_TRUE(tree->removeObject(data));
    EXPECT_TRUE(tree->isModified());
    EXPECT_EQ(data->getRefCount(), 1) << "the entry let its object go";
    EXPECT_EQ(audio->subEntryCount(), 0);
    EXPECT_FALSE(tree->removeObject(data));
    data->release();
}

// The three refused moves would each make an entry its own ancestor: Audio into Sub below it,
// Audio into itself, and the root into Trash. Refusing them keeps the tree free of rings, on which
// a walk would not end.
TEST_F(TreeModelFixture, MovingGoesIntoTheTargetAndNeverIntoItself) {
    GTreeEntry* take = addItem(audio, u"take1");
    GTreeEntry* sub = tree->addEntry(audio, u"Sub", -1);
    tree->setModified(false);
    EXPECT_TRUE(tree->moveEntry(take, trash));
    EXPECT_EQ(take->getParentEntry(), trash);
    EXPECT_TRUE(tree->isModified());
    EXPECT_FALSE(tree->moveEntry(audio, sub)) << "into its own subtree";
    EXPECT_FALSE(tree->moveEntry(audio, audio));
    EXPECT_FALSE(tree->moveEntry(tree->getRoot(), trash));
    EXPECT_FALSE(tree->canMoveEntry(take, trash)) << "its own parent";
    EXPECT_TRUE(tree->canMoveEntry(take, audio));
    EXPECT_EQ(sub->getParentEntry(), audio);
    // Back to a given place.
    EXPECT_TRUE(tree->moveEntry(take, audio, 0));
    EXPECT_EQ(audio->getFirstSubEntry(), take);
}

// Depth-first the entries are the first folder, a, a1, b, the second folder, c, the third folder,
// the fourth and d. With the top IDs kept, a and b get 4 and 5 before a1 gets 6, then c gets 7 and
// d 8. Counted from 1, the folders take 1 to 4 and the others 5 to 9 in the same order.
TEST(TreeModel, RenumberingKeepsOrRenumbersTheTopFolders) {
    struct Case {
        bool keepTopLevel;
        std::vector<int32> expect; // IDs in depth-first order below the root
        int32 lastID;
    } cases[] = {
        // Top IDs 1, 2, 3 and -1 kept; the deeper entries count on from 3: an entry's
        // sub-entries are numbered before the entries below them.
        {true, {1, 4, 6, 5, 2, 7, 3, -1, 8}, 8},
        // From 1: the top level first, then each subtree.
        {false, {1, 5, 7, 6, 2, 8, 3, 4, 9}, 9},
    };
    for (const Case& c : cases) {
        GTree tree(u"Media");
        GTreeEntry* tops[4];
        const int32 topIDs[] = {1, 2, 3, -1};
        for (int32 i = 0; i < 4; i++) {
            tops[i] = tree.addEntry(nullptr, u"f", -1);
            tops[i]->setID(topIDs[i]);
        }
        GTreeEntry* a = tree.addEntry(tops[0], u"a", -1);
        tree.addEntry(a, u"a1", -1);
        tree.addEntry(tops[0], u"b", -1);
        tree.addEntry(tops[1], u"c", -1);
        tree.addEntry(tops[3], u"d", -1);
        tree.renumberIDs(c.keepTopLevel);
        std::vector<int32> ids;
        for (GTreeIterator it(&tree, tree.getRoot(), GTreeIterator::kAllRecursive); !it.done();)
            ids.push_back(it.next()->getID());
        EXPECT_EQ(ids, c.expect) << c.keepTopLevel;
        EXPECT_EQ(tree.getLastID(), c.lastID);
        // Zeroing the last ID first shows that `updateLastID()` works it out from the entries and
        // does not just leave the value that `renumberIDs()` set.
        tree.setLastID(0);
        tree.updateLastID();
        EXPECT_EQ(tree.getLastID(), c.lastID);
    }
}

// The tree written in one of its stored forms and read back as a new tree.
GTree* treeModelThroughBinary(GTree* tree) {
    // The inner block ends the writer before the stream is rewound, so that reading starts at the
    // beginning of finished data. The stream goes with this function, so the tree returned must
    // not depend on it; the caller releases that tree.
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(tree));
    }
    stream.rewind();
    GTree::DataClassScope classes({"CmString"});
    CmBinaryArchive reader(&stream, false);
    return static_cast<GTree*>(reader.readObject("GTree"));
}

GTree* treeModelThroughAttributes(GTree* tree) {
    GTree::DataClassScope classes({"CmString"});
    auto* attributes = new FAttributes;
    EXPECT_TRUE(tree->storeAttributes(*attributes));
    FAttributes* read = throughStoredForm(attributes);
    auto* restored = new GTree;
    EXPECT_TRUE(restored->restoreAttributes(*read));
    read->release();
    return restored;
}

TEST_F(TreeModelFixture, BothStoredFormsKeepEntriesIDsFlagsAndObjects) {
    addItem(audio, u"take1");
    GTreeEntry* sub = tree->addEntry(audio, u"Sub", -1);
    addItem(sub, u"take2");
    // Audio gets states a new entry does not have, so that a form which drops them is noticed.
    // Expanding succeeds because take1 is already below it.
    audio->setFlag(GTreeEntry::kEditable, false);
    tree->setExpanded(audio, true);
    tree->setOpen(audio, true);
    for (auto through : {&treeModelThroughBinary, &treeModelThroughAttributes}) {
        tree->setModified();
        GTree* read = through(tree);
        ASSERT_NE(read, nullptr);
        EXPECT_FALSE(tree->isModified()) << "storing clears the modified flag";
        EXPECT_FALSE(read->isModified());
        EXPECT_EQ(read->getFlags(), GTree::kOwnsObjects);
        EXPECT_EQ(treeModelWalk(read, GTreeIterator::kAllRecursive),
                  treeModelWalk(tree, GTreeIterator::kAllRecursive));
        // take1, Sub and take2 took the IDs 4, 5 and 6. The tree read back must go on from 6 too,
        // or it would give an ID out twice.
        EXPECT_EQ(read->getLastID(), tree->getLastID());
        GTreeEntry* readAudio = read->findEntryByID(1);
        ASSERT_NE(readAudio, nullptr);
        EXPECT_EQ(readAudio->getFlags(), audio->getFlags() & ~GTreeEntry::kOpen) << "open is not kept";
        EXPECT_EQ(read->findEntryByID(3)->getOwnName(), String(u"Trash"));
        read->release();
    }
}

TEST(TreeModel, SortedParentsOrderFixedPlainAndFolderEntriesWhateverTheDirection) {
    // Without an object's own title, entries sort by kind first: fixed before editable, plain
    // before folders; then by name, descending when the parent's sort key is negative. Equal
    // entries keep the order they came in.
    struct Case {
        int16 sortKey;
        const char8* expect;
    } cases[] = {{1, "Fixed b1 b2 c A-folder"}, {-1, "Fixed c b1 b2 A-folder"}};
    for (const Case& c : cases) {
        GTree tree(u"Media", nullptr, GTree::kSorted);
        GTreeEntry* parent = tree.getRoot();
        parent->setSortKey(c.sortKey);
        struct Added {
            const char16* name;
            bool folder;
            bool editable;
        } added[] = {{u"c", false, true},
                     {u"A-folder", true, true},
                     {u"b", false, true},
                     {u"Fixed", false, false},
                     {u"b", false, true}};
        int32 sameName = 0;
        for (const Added& a : added) {
            // The entry is made by hand and not with `addEntry`, because its flags must be in
            // place when the sorted parent chooses its position.
            auto* entry = new GTreeEntry;
            entry->setName(a.name);
            entry->setFlag(GTreeEntry::kExpandable, a.folder);
            entry->setFlag(GTreeEntry::kEditable, a.editable);
            ASSERT_TRUE(tree.insertEntry(parent, entry, -1));
            // The entries named b are numbered 1 and 2 as they arrive, after the insertion, so
            // that this number is the one that stays. Under the negative key they still read "b1
            // b2": descending order does not turn equal entries round.
            if (String(a.name) == String(u"b")) entry->setID(++sameName);
        }
        std::string order;
        for (GTreeEntry* e = parent->getFirstSubEntry(); e; e = e->getNextSibling()) {
            order += (order.empty() ? "" : " ") + std::string(e->getOwnName().text8());
            if (e->getOwnName() == String(u"b")) order += std::to_string(e->getID());
        }
        EXPECT_EQ(order, c.expect) << c.sortKey;
    }
}

// The tree is built unsorted with the names a and b alternating, so the entries stand in the order
// of their IDs until `resort` is called. The sort must be stable at both sizes: 41 entries become
// 21 a's followed by 20 b's, with the IDs rising within each name.
TEST(TreeModel, ResortingKeepsEqualEntriesInOrderOnBothSidesOfFortyOne) {
    for (int32 n : {40, 41}) {
        GTree tree(u"Media", nullptr, 0);
        GTreeEntry* parent = tree.getRoot();
        for (int32 i = 0; i < n; i++) {
            const char16* name = i % 2 ? u"b" : u"a";
            tree.addEntry(parent, name, -1)->setFlag(GTreeEntry::kExpandable, false);
        }
        parent->setFlag(GTreeEntry::kSorted, true);
        parent->setSortKey(1);
        parent->resort(&tree);
        std::string order;
        int32 previousID = 0;
        bool ascendingWithinNames = true;
        for (GTreeEntry* e = parent->getFirstSubEntry(); e; e = e->getNextSibling()) {
            // A letter is added where the name changes, so a sorted folder gives "ab" and a mixed
            // one "abab" and so on. The ID compared with restarts at 0 there, as the first b has a
            // lower ID than the last a.
            if (order.empty() || order.back() != e->getOwnName().text8()[0]) {
                order += e->getOwnName().text8();
                previousID = 0;
            }
            ascendingWithinNames = ascendingWithinNames && e->getID() > previousID;
            previousID = e->getID();
        }
        EXPECT_EQ(order, "ab") << n;
        EXPECT_TRUE(ascendingWithinNames) << n;
        EXPECT_EQ(parent->subEntryCount(), n);
    }
}

TEST_F(TreeModelFixture, ExpandingNeedsSubEntriesAndCollapsingAllKeepsTheRootOpen) {
    EXPECT_FALSE(tree->setExpanded(audio, true)) << "nothing to show";
    EXPECT_FALSE(audio->isExpanded());
    addItem(audio, u"take1");
    EXPECT_TRUE(tree->setExpanded(audio, true));
    EXPECT_TRUE(tree->setExpanded(tree->getRoot(), true));
    // Audio and the root were both expanded just before, so the difference afterwards comes from
    // this call passing over the root.
    tree->setAllExpanded(false);
    EXPECT_FALSE(audio->isExpanded());
    EXPECT_TRUE(tree->getRoot()->isExpanded());
}

// A view caches per entry the count of visible rows below it (the tree lines' lengths). Every
// change of what is shown below an entry must forget the cached counts of all its ancestors,
// folders without data objects included.
TEST_F(TreeModelFixture, ChangesBelowAnEntryForgetTheCachedCountsOfItsAncestors) {
    // Deep needs the leaf, since an entry without sub-entries cannot be expanded and the first two
    // cases would change nothing.
    GTreeEntry* takes = tree->addEntry(audio, u"Takes", -1);
    GTreeEntry* deep = tree->addEntry(takes, u"Deep", -1);
    tree->addEntry(deep, u"leaf", -1);
    tree->setAllExpanded(true);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases run in this order on one tree and build on each other: expanding Deep changes
    // something only after it was collapsed, and the removal takes out "more", which the case
    // before it appended, so "leaf" stays.
    const Case cases[] = {
        {"collapsing a nested folder", [&] { tree->setExpanded(deep, false); }},
        {"expanding a nested folder", [&] { tree->setExpanded(deep, true); }},
        {"adding below a nested folder", [&] { tree->addEntry(deep, u"more", -1); }},
        {"removing below a nested folder", [&] { tree->removeEntry(deep->getLastSubEntry()); }},
        {"the tree's own reset", [&] { tree->invalidateRows(); }},
    };
    for (const Case& c : cases) {
        // Every entry gets a made-up count of 7, so a -1 found later was put there by the change.
        // Deep itself is checked as well as the entries above it.
        for (GTreeIterator it(tree, GTreeIterator::kAllRecursive); !it.done();) it.next()->setCachedRow(7);
        c.change();
        for (GTreeEntry* entry : {tree->getRoot(), audio, takes, deep})
            EXPECT_EQ(entry->getCachedRow(), -1) << c.what << ": " << entry->getOwnName().text8();
    }
}

TEST_F(TreeModelFixture, FolderWalksAndBackwardWalks) {
    // A folder below an entry that is no folder is still reached unless the walk is filtered.
    GTreeEntry* take = addItem(audio, u"take1");
    take->setFlag(GTreeEntry::kExpandable, false);
    // Inner is a folder inside take1, which no longer is one. The plain folder walk leaves take1
    // out but goes on below it and finds Inner at depth 3; with `kFiltered` an entry left out
    // takes what is below it along.
    GTreeEntry* inner = tree->addEntry(take, u"Inner", -1);
    ASSERT_NE(inner, nullptr);
    addItem(trash, u"old")->setFlag(GTreeEntry::kExpandable, false);
    EXPECT_EQ(treeModelWalk(tree, GTreeIterator::kFoldersOnly | GTreeIterator::kRecursive),
              (std::vector<std::string>{"0:Media", "1:Audio", "3:Inner", "1:Trash"}));
    EXPECT_EQ(treeModelWalk(tree, GTreeIterator::kFoldersOnly | GTreeIterator::kRecursive |
                                      GTreeIterator::kFiltered),
              (std::vector<std::string>{"0:Media", "1:Audio", "1:Trash"}));
    for (int32 flags : {1, 9, 10, 12, 0x19}) {
        std::vector<GTreeEntry*> forwards, backwards;
        for (GTreeIterator it(tree, flags); !it.done();) forwards.push_back(it.next());
        GTreeIterator back(tree, flags);
        // `last()` goes to the end of the walk, from where `previous()` returns an entry and steps
        // back until `done()`. Both directions must meet the same entries for each of the flag
        // values.
        for (back.last(); !back.done();) backwards.push_back(back.previous());
        EXPECT_EQ(std::vector<GTreeEntry*>(forwards.rbegin(), forwards.rend()), backwards) << flags;
    }
}

TEST_F(TreeModelFixture, PathsOfTitlesFindEntries) {
    GTreeEntry* sub = tree->addEntry(audio, u"Sub", -1);
    GTreeEntry* take = addItem(sub, u"take1");
    String path;
    // Without a fourth argument the path begins with the root's title. An ancestor given there is
    // itself left out, and the path starts with the entry below it.
    ASSERT_TRUE(tree->getPath(sub, path, u'/'));
    EXPECT_EQ(path, String(u"Media/Audio/Sub"));
    ASSERT_TRUE(tree->getPath(sub, path, u'/', tree->getRoot()));
    EXPECT_EQ(path, String(u"Audio/Sub"));
    EXPECT_FALSE(tree->getPath(take, path, u'/')) << "an object's title comes from its owner";
    // With no start, the first part must be the root's title, so "Audio/Sub" finds nothing. With a
    // start, the path begins among the entries below it, so "Sub" is enough from Audio. Upper and
    // lower case differ, and an empty path does not stand for the root.
    struct Case {
        const char16* path;
        GTreeEntry* start;
        GTreeEntry* expect;
    } cases[] = {
        {u"Media/Audio/Sub", nullptr, sub},
        {u"Media", nullptr, tree->getRoot()},
        {u"Media/audio", nullptr, nullptr},
        {u"", nullptr, nullptr},
        {u"Sub", audio, sub},
        {u"Audio/Sub", nullptr, nullptr},
        {u"Media/Trash/Sub", nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree->findEntryByPath(String(c.path), u'/', c.start), c.expect) << String(c.path).text8();
}

TEST_F(TreeModelFixture, AdoptingTakesTheOtherTreesEntries) {
    addItem(audio, u"take1");
    // The root itself changes trees, so Audio keeps its parent, and the last ID of 4 goes along.
    // `tree` is left with another, empty root and stays usable. `other` is a local and goes before
    // `TearDown()` releases `tree`.
    GTree other;
    other.adopt(tree);
    EXPECT_EQ(other.getRoot(), audio->getParentEntry());
    EXPECT_EQ(audio->getTree(), &other);
    EXPECT_EQ(other.getLastID(), 4);
    EXPECT_TRUE(other.getRoot()->isExpanded());
    ASSERT_NE(tree->getRoot(), nullptr);
    EXPECT_EQ(tree->getRoot()->subEntryCount(), 0);
    EXPECT_EQ(tree->getLastID(), 0);
}

TEST_F(TreeModelFixture, AnEntryItsFolderLetGoHasNoParentAndNoSiblings) {
    GTreeEntry* sub = tree->addEntry(audio, u"Sub", -1);
    GTreeEntry* kept = addItem(sub, u"take1");
    addItem(sub, u"take2");
    // This reference keeps the entry alive when its folder goes. Its links to the folder, to take2
    // and to the tree must then be cleared, or they would lead to things it no longer belongs to.
    kept->addRef();
    ASSERT_TRUE(tree->removeEntry(sub));
    EXPECT_EQ(kept->getParentEntry(), nullptr);
    EXPECT_EQ(kept->getTree(), nullptr);
    EXPECT_EQ(kept->getNextSibling(), nullptr) << "its old neighbour is gone";
    EXPECT_EQ(kept->getPreviousSibling(), nullptr);
    // Such an entry may join a tree again.
    EXPECT_TRUE(tree->insertEntry(trash, kept, -1));
    EXPECT_EQ(kept->getTree(), tree);
}

} // namespace

// With recursion the walk is Media 0, Audio 1, take1 2, Trash 3 and old 4; over objects alone it
// is take1 0 and old 1. An index therefore has a meaning only together with the flags it was
// counted with.
TEST_F(TreeModelFixture, CountingAndIndexingFollowTheWalk) {
    GTreeEntry* take1 = addItem(audio, u"take1");
    GTreeEntry* old = addItem(trash, u"old");
    CmString stranger(u"stranger");
    struct Case {
        const char8* name;
        int32 flags;
        int32 count;
        int32 indexOfTake1;
        int32 indexOfOld; // also the index of old's data object
    } cases[] = {
        {"all, recursive", GTreeIterator::kAllRecursive, 5, 2, 4},
        {"objects, recursive", GTreeIterator::kObjectsRecursive, 2, 0, 1},
        {"the root alone", GTreeIterator::kAll, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tree->countEntries(c.flags), c.count);
        EXPECT_EQ(tree->getIndexOfEntry(take1, c.flags), c.indexOfTake1);
        EXPECT_EQ(tree->getIndexOfEntry(old, c.flags), c.indexOfOld);
        EXPECT_EQ(tree->getIndexOfObject(old->getObject(), c.flags), c.indexOfOld);
        if (c.indexOfOld >= 0) {
            EXPECT_EQ(tree->getEntryAt(c.indexOfOld, c.flags), old);
            EXPECT_EQ(tree->getObjectAt(c.indexOfOld, c.flags), old->getObject());
        }
        EXPECT_EQ(tree->getEntryAt(c.count, c.flags), nullptr);
        EXPECT_EQ(tree->getEntryAt(-1, c.flags), nullptr);
        // Nothing to find ends the walk with -1, a null object as well.
        EXPECT_EQ(tree->getIndexOfObject(&stranger, c.flags), -1);
        // The root and the folders have no data object, yet a search for a null object must not
        // stop at them.
        EXPECT_EQ(tree->getIndexOfObject(nullptr, c.flags), -1);
        EXPECT_EQ(tree->getIndexOfEntry(nullptr, c.flags), -1);
    }
}

// A folder with no entry or one has nothing to swap, but its sort key must change sign all the
// same. Otherwise the next entry would be placed in the old order: with "a" there, "b" would come
// behind it and not before.
TEST(TreeModel, ReversingASortedFolderTurnsItsDirectionAlsoWhileItIsEmpty) {
    struct Case {
        const char8* name;
        std::vector<const char16*> before; // entries there when the order is reversed
        const char8* expect;               // the order after "b" is added
    } cases[] = {
        {"empty", {}, "b"},
        {"one entry", {u"a"}, "b a"},
        {"two entries", {u"a", u"c"}, "c b a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GTree tree(u"Media", nullptr, GTree::kSorted);
        GTreeEntry* folder = tree.addEntry(nullptr, u"Folder", -1);
        ASSERT_NE(folder, nullptr);
        folder->setSortKey(1);
        // Plain entries, so that only the names order them.
        auto addPlain = [&tree, folder](const char16* name) {
            auto* entry = new GTreeEntry;
            entry->setName(name);
            entry->setFlag(GTreeEntry::kExpandable, false);
            ASSERT_TRUE(tree.insertEntry(folder, entry, -1));
        };
        for (const char16* name : c.before) addPlain(name);
        folder->reverseOrder();
        EXPECT_EQ(folder->getSortKey(), -1);
        // An entry added later goes where the descending order puts it.
        addPlain(u"b");
        std::string order;
        for (GTreeEntry* e = folder->getFirstSubEntry(); e; e = e->getNextSibling())
            order += (order.empty() ? "" : " ") + std::string(e->getOwnName().text8());
        EXPECT_EQ(order, c.expect);
    }
}
