// Trees with an informer: the neutral answers of an informer that overrides nothing, contents
// fetched on demand (hasSubObjects, the fetched mark, the informer's order), the data model's
// side of removals and moves, watched objects, entryChanged and the views it tells, the default
// order, two informers over one tree, the composite informer, and the selection of the views.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"
#include "sequencer/ui/trees/gtreeiterator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Texts as data objects: the informer's titles are the texts, and a text listed in `children`
// is a folder whose contents it delivers on demand.
class TextInformer : public GTreeInformer {
public:
    TextInformer(GTree* tree, int32 flags = 0) : GTreeInformer(tree, flags) {}

    // The cast is unchecked, so every data object in a tree with this informer must be a CmString.
    // Null is answered with no title.
    const char16* getTitle(CmObject* object) override {
        return object ? static_cast<CmString*>(object)->getString().text16() : nullptr;
    }
    // Having a key in the map makes an object a folder, even with an empty list, which is how
    // "Library" becomes a folder that delivers nothing itself.
    bool isFolder(CmObject* object, GTreeEntry*) override { return children.count(object) > 0; }
    // Every call is counted, also one that finds nothing, so a test can prove that the tree did
    // not ask at all. The objects are handed over as plain pointers in list order, and options is
    // written only on success.
    bool getSubObjects(CmObject* object, CmContainer& objects, int32& options) override {
        fetches++;
        auto found = children.find(object);
        if (found == children.end()) return false;
        for (CmObject* child : found->second) objects.add(child);
        options = deliveredOptions;
        return true;
    }
    // One answer for all objects, set by the test: 1 for contents, 0 for none, -1 for unknown,
    // which makes the tree fetch to find out.
    int32 hasSubObjects(CmObject*, bool) override { return knowsChildren; }
    // Objects are counted, not calls, and they are counted before the answer. A refused removal
    // therefore still shows in the counter; moveObjects works the same way.
    bool removeObjects(CmContainer& objects, CmObject*) override {
        removals += objects.count();
        return agrees;
    }
    bool moveObjects(CmContainer& objects, CmObject*, CmObject*) override {
        moves += objects.count();
        return agrees;
    }
    bool canDrop(CmObject*, CmObject*) override { return agrees; }
    // The mark flag serves as the switch for refusal: a test marks an entry and every filtered
    // walk or selection then leaves it out.
    bool accept(GTreeEntry* entry) override { return !entry->hasFlag(GTreeEntry::kMark); }

    // Keyed by the object's address, not by its text, so two strings that read alike are separate
    // objects here. The pointers hold no references.
    std::map<CmObject*, std::vector<CmObject*>> children;
    int32 deliveredOptions = 0;
    int32 knowsChildren = -1;
    bool agrees = true;
    int32 fetches = 0;
    int32 removals = 0;
    int32 moves = 0;
};

// A view that records what its informer tells it, and has a selection.
class RecordingView : public IGTreeInformerView {
public:
    // Copies the entry's flags at the moment of the call. The tree clears kMoved and kRebuilding
    // again once the views have heard, so reading them from the entry afterwards would show
    // nothing.
    void informerEntryChanged(GTreeEntry* entry, int32 changeFlags) override {
        heard.push_back({entry, changeFlags, entry->hasFlag(GTreeEntry::kRebuilding),
                         entry->hasFlag(GTreeEntry::kMoved), collecting});
    }
    // Appends and never clears, so the selections of several views can gather in one vector.
    void getSelectedEntries(std::vector<GTreeEntry*>& entries) const override {
        entries.insert(entries.end(), selected.begin(), selected.end());
    }
    // Three answers: -1 without a window, 0 when already collecting, 1 when this call started it.
    // Only after a 1 does the caller have something to end.
    int32 beginCollectingUpdates() override {
        if (!hasWindow) return -1;
        if (collecting) return 0;
        collecting = true;
        return 1;
    }
    // Counts each call, so updatesFlushed tells which view was chosen to collect and how often.
    void endCollectingUpdates() override {
        collecting = false;
        updatesFlushed++;
    }

    struct Heard {
        GTreeEntry* entry;
        int32 flags;
        bool rebuilding;
        bool moved;
        bool collecting;
    };
    std::vector<Heard> heard;
    std::vector<GTreeEntry*> selected;
    bool hasWindow = false;
    bool collecting = false;
    int32 updatesFlushed = 0;
};

// A tree of texts that shares its objects with the test: "Library" holds the folder "Drums"
// (which delivers "kick" and "snare" on demand) and the item "notes".
class InformedTree : public ::testing::Test {
protected:
    // The informer and its folder list must be ready before the entries are added, because an
    // entry becomes expandable on what isFolder says at that time. A folder registered later needs
    // kExpandable set by hand, as some tests do.
    void SetUp() override {
        UpdateHandler::instance(true);
        tree = new GTree(u"Root", nullptr, GTree::kSharesObjects);
        informer = new TextInformer(tree);
        library = text(u"Library");
        drums = text(u"Drums");
        informer->children[library] = {};
        // "snare" stands before "kick", so the delivered order and the alphabetical order can be
        // told apart.
        informer->children[drums] = {text(u"snare"), text(u"kick")};
        libraryEntry = tree->addEntry(nullptr, library, nullptr, -1);
        drumsEntry = tree->addEntry(libraryEntry, drums, nullptr, -1);
        notesEntry = tree->addEntry(libraryEntry, text(u"notes"), nullptr, -1);
    }
    // The tree shares its objects and holds no references for them, so the texts are released
    // last, after the entries that point to them.
    void TearDown() override {
        informer->release();
        tree->release();
        for (CmObject* text : made) text->release();
    }
    // The fixture keeps the only reference that comes with the new string and drops it in
    // TearDown. Tests must not release what they get from here, nor hand it to a tree that owns
    // its objects without an addRef.
    CmObject* text(const char16* value) {
        made.push_back(new CmString(value));
        return made.back();
    }
    std::vector<std::string> titlesBelow(GTreeEntry* entry) {
        std::vector<std::string> titles;
        for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling())
            titles.push_back(String(tree->getEntryTitle(sub)).text8());
        return titles;
    }

    GTree* tree = nullptr;
    TextInformer* informer = nullptr;
    std::vector<CmObject*> made;
    CmObject* library = nullptr;
    CmObject* drums = nullptr;
    GTreeEntry* libraryEntry = nullptr;
    GTreeEntry* drumsEntry = nullptr;
    GTreeEntry* notesEntry = nullptr;
};

TEST(TreeInformer, AnInformerThatOverridesNothingGivesTheNeutralAnswers) {
    GTree tree(u"Root", nullptr, GTree::kOwnsObjects);
    auto* informer = new GTreeInformer(&tree, 0);
    EXPECT_EQ(tree.getInformer(), informer);
    GTreeEntry* folder = tree.addEntry(nullptr, u"Folder", -1);
    // The tree owns its objects, so the entry takes over the reference of the new string and
    // nothing here releases it.
    GTreeEntry* item = tree.addEntry(folder, new CmString(u"item"), nullptr, -1);
    ASSERT_NE(item, nullptr);
    // An entry with a data object gets its title from the informer alone; the text inside the
    // string is not used as a fallback.
    EXPECT_EQ(tree.getEntryTitle(item), nullptr) << "no title";
    EXPECT_FALSE(item->isExpandable()) << "not a folder";
    EXPECT_FALSE(tree.setExpanded(item, true)) << "no contents";
    EXPECT_TRUE(tree.canRemoveEntry(item, false));
    EXPECT_FALSE(tree.canMoveEntry(item, tree.getRoot())) << "the user's moves need canDrop";
    EXPECT_FALSE(tree.canDropObject(folder, item->getObject()));
    GTreeEntry* other = tree.addEntry(folder, new CmString(u"other"), nullptr, -1);
    EXPECT_TRUE(tree.moveEntry(other, tree.getRoot())) << "the model's moves are agreed";
    EXPECT_TRUE(tree.removeEntry(item)) << "and so are its removals";
    // The folder was added by title and has no data object, so the entry itself stands in as the
    // selection object.
    EXPECT_EQ(informer->getSelectionObject(folder), folder);
    EXPECT_EQ(informer->getTree(), &tree);
    // The informer holds a reference to the tree, which is a local here, so it has to go before
    // the test ends.
    informer->release();
    EXPECT_EQ(tree.getInformer(), nullptr);
}

TEST(TreeInformer, TwoInformersOverOneTreeAndTheirRegisteredClasses) {
    auto* tree = new GTree;
    auto* first = new GTreeInformer(tree, 0);
    auto* second = new GTreeInformer(tree, 0);
    // An informer hooks itself into the tree when constructed, but only if the place is free.
    EXPECT_EQ(tree->getInformer(), first) << "only the first becomes the tree's";
    second->release();
    EXPECT_EQ(tree->getInformer(), first) << "the second going leaves the tree its informer";
    auto* copy = static_cast<GTreeInformer*>(first->clone());
    copy->release();
    EXPECT_EQ(tree->getInformer(), first) << "and so does a clone going";
    first->release();
    EXPECT_EQ(tree->getInformer(), nullptr) << "the tree's own informer going unhooks it";
    tree->release();

    ClassFactory* factory = ClassFactory::instance();
    for (const char8* name :
         {"GTree", "GContainerTree", "GTreeEntry", "GTreeInformer", "GTreeObjectsInformer"}) {
        FUnknown* made = factory->createInstance(name);
        CmObject* object = made ? castToCmObject(made) : nullptr;
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->isTypeOf(name, false)) << name;
        object->release();
    }
    // Creation by name passes no arguments, so this shows the defaults: one flag set and no tree.
    // Such an informer has to be given its tree later.
    auto* made = static_cast<GTreeInformer*>(castToCmObject(factory->createInstance("GTreeInformer")));
    EXPECT_EQ(made->getFlags(), GTreeInformer::kClickSelectsOnly);
    EXPECT_EQ(made->getTree(), nullptr);
    made->release();
}

TEST(TreeInformer, ACloneHoldsTheTreeOfItsOwn) {
    auto* tree = new GTree;
    auto* informer = new GTreeInformer(tree, GTreeInformer::kNoMoves);
    RecordingView view;
    informer->addView(&view);
    auto* copy = static_cast<GTreeInformer*>(informer->clone());
    EXPECT_EQ(copy->getTree(), tree);
    EXPECT_EQ(copy->getFlags(), GTreeInformer::kNoMoves);
    EXPECT_EQ(copy->countViews(), 0) << "a view detaches only from the informer it attached to";
    informer->removeView(&view);
    informer->release();
    // The count went 1 for the test, 2 with the informer, 3 with the copy, and back to 2 when the
    // informer was released.
    EXPECT_EQ(tree->getRefCount(), 2) << "the test's and the copy's";
    copy->release();
    EXPECT_EQ(tree->getRefCount(), 1);
    tree->release();
}

TEST_F(InformedTree, TitlesFoldersAndPathsComeFromTheInformer) {
    EXPECT_TRUE(libraryEntry->isExpandable());
    EXPECT_TRUE(drumsEntry->isExpandable());
    EXPECT_FALSE(notesEntry->isExpandable()) << "the informer says it is no folder";
    String path;
    ASSERT_TRUE(tree->getPath(notesEntry, path, u'/'));
    EXPECT_EQ(path, String(u"Root/Library/notes"));
    // A path lookup fills the folders it passes unless told not to.
    EXPECT_EQ(tree->findEntryByPath(String(u"Root/Library/Drums/kick"), u'/', nullptr, true), nullptr);
    // "kick" has no entry until Drums is fetched. With the last argument true the lookup may not
    // fetch, so it finds nothing and the counter stays at 0.
    EXPECT_EQ(informer->fetches, 0);
    GTreeEntry* kick = tree->findEntryByPath(String(u"Root/Library/Drums/kick"), u'/');
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->getParentEntry(), drumsEntry);
    EXPECT_EQ(tree->findEntryByPath(String(u"Root/Library/drums"), u'/'), nullptr) << "case-sensitive";
}

TEST_F(InformedTree, AFilteredWalkNeitherListsNorEntersWhatTheInformerRefuses) {
    // Only the root is expanded, Library is not. The visible-rows cases below therefore end at
    // Library and never reach Drums or "notes".
    ASSERT_TRUE(tree->setExpanded(tree->getRoot(), true));
    struct Case {
        // Title of the one entry that is marked for the case. Compare 0x0A with 0x2A, or 0x09 with
        // 0x29: only with the bit 0x20 does the refused entry vanish, and refusing Library takes
        // Drums with it.
        const char* refused;
        int32 flags;
        std::vector<std::string> expect;
    } cases[] = {
        // A folders-only walk reaches the folder inside a refused one unless it is filtered.
        {"Library", 0x0A, {"Root", "Library", "Drums"}},
        {"Library", 0x2A, {"Root"}},
        {"notes", 0x29, {"Root", "Library", "Drums"}},
        {"notes", 0x09, {"Root", "Library", "Drums", "notes"}},
        // Visible rows: only expanded entries are entered.
        {"notes", 0x39, {"Root", "Library"}},
        {"Drums", 0x3A, {"Root", "Library"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.refused) + " " + std::to_string(c.flags));
        // The flag is set or cleared on all three entries, so the mark of the case before does not
        // linger.
        for (GTreeEntry* entry : {libraryEntry, drumsEntry, notesEntry})
            entry->setFlag(GTreeEntry::kMark, String(tree->getEntryTitle(entry)) == String(c.refused));
        std::vector<std::string> walked;
        // The loop header has no step because next() both returns the current entry and advances.
        for (GTreeIterator it(tree, c.flags); !it.done();)
            walked.push_back(String(tree->getEntryTitle(it.next())).text8());
        EXPECT_EQ(walked, c.expect);
        // Counting has to follow the same rules as walking, so the same flags must give the same
        // number.
        EXPECT_EQ(tree->countEntries(c.flags), int32(c.expect.size()));
    }
}

TEST_F(InformedTree, HasChildrenAsksTheInformerBeforeItFetches) {
    struct Case {
        int32 answer;
        bool expect;
        int32 fetches;
    } cases[] = {
        {1, true, 0}, {0, false, 0}, {-1, true, 1}, // unknown: fetched and counted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case starts with an empty Drums entry; contents left over from an earlier case
        // would answer the question without the informer.
        drumsEntry->removeAllSubEntries();
        informer->fetches = 0;
        informer->knowsChildren = c.answer;
        EXPECT_EQ(tree->hasChildren(drumsEntry, false), c.expect);
        EXPECT_EQ(informer->fetches, c.fetches);
        // The two entries are "snare" and "kick". For a definite answer the folder stays empty,
        // even when the answer is that it has children.
        EXPECT_EQ(drumsEntry->subEntryCount(), c.fetches ? 2 : 0);
    }
}

TEST_F(InformedTree, FetchingFillsAFolderOnceInTheOrderAsked) {
    // An entry without a data object, or one already marked fetched, asks nothing.
    GTreeEntry* plain = tree->addEntry(nullptr, u"Plain", -1);
    EXPECT_FALSE(tree->fetchContents(plain));
    // Added before its list is registered, so the informer does not yet call it a folder and both
    // flags are set by hand. The fetched mark then lets fetchContents succeed without asking.
    GTreeEntry* empty = tree->addEntry(nullptr, text(u"Empty"), nullptr, -1);
    informer->children[empty->getObject()] = {};
    empty->setFlag(GTreeEntry::kExpandable, true);
    empty->setFlag(GTreeEntry::kContentsFetched, true);
    EXPECT_TRUE(tree->fetchContents(empty));
    EXPECT_EQ(informer->fetches, 0);

    // kInvertSorting turns the tree's own setting around for this delivery, so an unsorted tree
    // gives "kick", "snare". kKeepOrder leaves the delivered order in a sorted tree, yet the
    // folder still counts as sorted, as the last row shows.
    struct Case {
        int32 treeFlags;
        int32 options;
        std::vector<std::string> order;
        bool sortedAfter;
    } cases[] = {
        {0, 0, {"snare", "kick"}, false},
        {GTree::kSorted, 0, {"kick", "snare"}, true},
        {0, GTreeInformer::kInvertSorting, {"kick", "snare"}, true},
        {GTree::kSorted, GTreeInformer::kKeepOrder, {"snare", "kick"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.treeFlags * 10 + c.options);
        GTree sorted(u"Root", nullptr, GTree::kSharesObjects | c.treeFlags);
        TextInformer* asked = new TextInformer(&sorted);
        // The copied map names the same string objects, which the fixture keeps alive, so each
        // case can fill a tree of its own from them.
        asked->children = informer->children;
        asked->deliveredOptions = c.options;
        GTreeEntry* folder = sorted.addEntry(nullptr, drums, nullptr, -1);
        EXPECT_TRUE(sorted.setExpanded(folder, true)) << "expanding fetches";
        EXPECT_TRUE(folder->hasFlag(GTreeEntry::kContentsFetched));
        std::vector<std::string> got;
        for (GTreeEntry* sub = folder->getFirstSubEntry(); sub; sub = sub->getNextSibling())
            got.push_back(String(sorted.getEntryTitle(sub)).text8());
        EXPECT_EQ(got, c.order);
        EXPECT_EQ(folder->isSorted(), c.sortedAfter);
        asked->release();
    }
    // Refetching discards and fills again; discarding them all collapses.
    ASSERT_TRUE(tree->setExpanded(drumsEntry, true));
    informer->fetches = 0;
    // The old entries must go before the new ones arrive, or the count would be 4 instead of 2.
    // The folder stays expanded, unlike after a plain discard.
    EXPECT_TRUE(tree->refetchContents(drumsEntry));
    EXPECT_EQ(informer->fetches, 1);
    EXPECT_EQ(drumsEntry->subEntryCount(), 2);
    EXPECT_TRUE(drumsEntry->isExpanded());
    // Contents fetched inside fetched contents go with the outer ones.
    GTreeEntry* snare = drumsEntry->getFirstSubEntry();
    // The list is registered after the entry for "snare" was made, so the entry has to be made
    // expandable by hand before it can be expanded.
    informer->children[snare->getObject()] = {text(u"inner")};
    snare->setFlag(GTreeEntry::kExpandable, true);
    ASSERT_TRUE(tree->setExpanded(snare, true));
    tree->discardFetchedContents();
    EXPECT_EQ(drumsEntry->subEntryCount(), 0);
    EXPECT_FALSE(drumsEntry->isExpanded() || drumsEntry->hasFlag(GTreeEntry::kContentsFetched));
}

// The informer's list hands over no references; a tree whose entries own their objects takes
// one for each fetched entry and lets it go with the entry.
TEST(TreeInformer, FetchedObjectsOfAnOwningTreeAreHeldOnceAndLetGo) {
    GTree tree(u"Root", nullptr, GTree::kOwnsObjects);
    auto* informer = new TextInformer(&tree);
    auto* folderText = new CmString(u"Folder");
    auto* child = new CmString(u"child");
    informer->children[folderText] = {child};
    folderText->addRef(); // the entry takes this one over
    GTreeEntry* folder = tree.addEntry(nullptr, folderText, nullptr, -1);
    ASSERT_TRUE(tree.setExpanded(folder, true));
    // One reference is the test's and one is the entry's. Discarding the contents drops the
    // entry's, which leaves 1.
    EXPECT_EQ(child->getRefCount(), 2);
    tree.discardFetchedContents();
    EXPECT_EQ(child->getRefCount(), 1);
    informer->release();
    child->release();
    // Gives back the test's reference only. The one the folder entry took over lasts until the
    // tree goes at the end of the test.
    folderText->release();
}

TEST_F(InformedTree, RemovalsAndMovesOfEntriesWithObjectsWaitForTheModel) {
    // A move into a folder not fetched yet fills it first.
    EXPECT_TRUE(tree->moveEntry(tree->addEntry(libraryEntry, text(u"first"), nullptr, -1), drumsEntry));
    // "snare" and "kick" from the fetch, plus the entry moved in.
    EXPECT_EQ(drumsEntry->subEntryCount(), 3);
    for (bool agrees : {false, true}) {
        SCOPED_TRACE(agrees);
        informer->agrees = agrees;
        tree->setModified(false);
        GTreeEntry* loose = tree->addEntry(libraryEntry, text(u"loose"), nullptr, -1);
        // Reset after the entry is added, so that isModified below speaks of the move alone.
        tree->setModified(false);
        informer->moves = informer->removals = 0;
        EXPECT_EQ(tree->moveEntry(loose, drumsEntry), agrees);
        // The informer is asked in both rounds, so the counter is 1 even when it refuses.
        EXPECT_EQ(informer->moves, 1);
        EXPECT_EQ(loose->getParentEntry(), agrees ? drumsEntry : libraryEntry);
        EXPECT_EQ(tree->isModified(), agrees);
        EXPECT_EQ(tree->canMoveEntry(notesEntry, drumsEntry), agrees) << "the user's moves ask canDrop";
        EXPECT_EQ(tree->removeEntries({loose}), agrees);
        EXPECT_EQ(informer->removals, 1);
        // The entry may be touched only in the refusing round; in the other one it has just been
        // removed.
        if (!agrees) {
            EXPECT_EQ(loose->getParentEntry(), libraryEntry) << "refused: nothing changed";
            EXPECT_FALSE(tree->removeEntry(loose));
        }
    }
    // An informer that forbids moves refuses them before it is asked.
    informer->setFlags(GTreeInformer::kNoMoves);
    EXPECT_FALSE(tree->canMoveEntry(notesEntry, drumsEntry));
}

TEST_F(InformedTree, MovingSeveralInAWatchingTreeLeavesTheEntriesToTheObjectsNotices) {
    GTree watching(u"Root", nullptr, GTree::kSharesObjects | GTree::kWatchesObjects);
    auto* asked = new TextInformer(&watching);
    asked->children = informer->children;
    GTreeEntry* from = watching.addEntry(nullptr, library, nullptr, -1);
    GTreeEntry* to = watching.addEntry(nullptr, drums, nullptr, -1);
    // Marked as fetched, so that the move does not fill the folder first.
    to->setFlag(GTreeEntry::kContentsFetched, true);
    GTreeEntry* a = watching.addEntry(from, text(u"a"), nullptr, -1);
    watching.setModified(false);
    EXPECT_TRUE(watching.moveEntries({a}, to));
    EXPECT_EQ(asked->moves, 1);
    // No notice is sent in this test, so the entry stays where it was although the model agreed
    // and the tree counts as modified. A tree that does not watch its objects moves the entry
    // itself.
    EXPECT_EQ(a->getParentEntry(), from) << "the model's notices move it";
    EXPECT_TRUE(watching.isModified());
    asked->release();
}

TEST_F(InformedTree, AWatchedObjectThatGoesTakesItsEntryAlong) {
    GTree watching(u"Root", nullptr, GTree::kSharesObjects | GTree::kWatchesObjects | GTree::kSorted);
    auto* asked = new TextInformer(&watching);
    RecordingView view;
    asked->addView(&view);
    GTreeEntry* folder = watching.addEntry(nullptr, u"Folder", -1);
    auto* watched = static_cast<CmString*>(text(u"b"));
    GTreeEntry* entry = watching.addEntry(folder, watched, nullptr, -1);
    watching.addEntry(folder, text(u"c"), nullptr, -1);
    ASSERT_TRUE(entry->hasFlag(GTreeEntry::kWatchesObject));
    // A change re-sorts the entry among its siblings and tells the views it moved.
    watched->setText16(u"d");
    watched->notifyChanged(1);
    EXPECT_EQ(folder->getLastSubEntry(), entry);
    ASSERT_EQ(view.heard.size(), 1u);
    EXPECT_EQ(view.heard[0].entry, entry);
    EXPECT_TRUE(view.heard[0].moved);
    EXPECT_FALSE(entry->hasFlag(GTreeEntry::kMoved)) << "only while the views hear it";
    // Its going removes the entry; the undo of a removal that comes later still succeeds.
    entry->addRef();
    watched->notifyChanged(UpdateHandler::kDestroyed);
    EXPECT_EQ(folder->subEntryCount(), 1);
    EXPECT_EQ(entry->getParentEntry(), nullptr);
    // The views hear about the folder that lost the entry, since the entry itself no longer has a
    // place in the tree.
    EXPECT_EQ(view.heard.back().entry, folder);
    EXPECT_TRUE(folder->removeSubEntry(entry));
    entry->release();
    asked->removeView(&view);
    asked->release();
}

TEST_F(InformedTree, EntryChangedRebuildsFetchedContentsAndTellsTheViews) {
    RecordingView first, second;
    first.hasWindow = true;
    second.hasWindow = true;
    // The order of attaching matters: the first view that can collect does so for the batch, and
    // the second is not asked to end one.
    informer->addView(&first);
    informer->addView(&second);
    // An object no entry holds changes nothing.
    informer->entryChanged(text(u"stranger"), true, true);
    EXPECT_TRUE(first.heard.empty());

    // Not fetched on demand: only told, with the change flags asked.
    informer->entryChanged(notesEntry, true, true);
    ASSERT_EQ(first.heard.size(), 1u);
    EXPECT_EQ(first.heard[0].flags, GTreeInformer::kViewBatch | GTreeInformer::kViewRebuild);
    // Collecting is on while the notice arrives and off after the call, so the notices of a batch
    // lie between begin and end.
    EXPECT_TRUE(first.heard[0].collecting) << "the first window collects the batch";
    EXPECT_FALSE(first.collecting);
    EXPECT_EQ(first.updatesFlushed, 1);
    EXPECT_EQ(second.updatesFlushed, 0);

    // Fetched on demand: the views hear of the rebuild first, then the contents are new.
    ASSERT_TRUE(tree->setExpanded(drumsEntry, true));
    // IDs grow with each entry made. Comparing them proves the entries are new, where a comparison
    // of addresses could be misled by reused memory.
    const int32 before = drumsEntry->getFirstSubEntry()->getID();
    first.heard.clear();
    informer->fetches = 0;
    // Called with the object, for which the informer finds the entry. The second argument is false
    // here, so kViewBatch is missing from the flags.
    informer->entryChanged(drums, false, true);
    ASSERT_EQ(first.heard.size(), 2u);
    EXPECT_EQ(first.heard[0].flags, 0);
    EXPECT_TRUE(first.heard[0].rebuilding);
    EXPECT_EQ(first.heard[1].flags, GTreeInformer::kViewRebuild);
    EXPECT_FALSE(drumsEntry->hasFlag(GTreeEntry::kRebuilding));
    EXPECT_EQ(informer->fetches, 1);
    EXPECT_EQ(drumsEntry->subEntryCount(), 2);
    EXPECT_GT(drumsEntry->getFirstSubEntry()->getID(), before) << "entries made anew";
    // The views are locals while the informer lives on until TearDown, so they must be detached
    // before the test ends.
    informer->removeView(&first);
    informer->removeView(&second);
}

TEST_F(InformedTree, TheSelectionOfTheViewsIsCollectedOnce) {
    RecordingView first, second;
    informer->addView(&first);
    informer->addView(&second);
    GTreeEntry* plain = tree->addEntry(nullptr, u"Plain", -1);
    first.selected = {notesEntry, plain, drumsEntry};
    second.selected = {notesEntry, libraryEntry};
    libraryEntry->setFlag(GTreeEntry::kMark, true); // refused by the informer's accept
    CmLinkedList entries;
    EXPECT_TRUE(tree->collectSelectedEntries(entries));
    // Five entries are selected in all: "notes" comes twice and counts once, and Library is
    // refused, which leaves "notes", "Plain" and Drums in the order of the views.
    ASSERT_EQ(entries.count(), 3);
    EXPECT_EQ(entries.at(0), notesEntry);
    EXPECT_EQ(entries.at(2), drumsEntry);
    CmLinkedList objects;
    EXPECT_TRUE(informer->collectSelection(objects, GTreeInformer::kSelectedObjects, &first));
    ASSERT_EQ(objects.count(), 2) << "an entry without object is skipped";
    EXPECT_EQ(objects.at(1), drums);
    CmLinkedList holding;
    holding.add(notesEntry);
    // The second view offers "notes", already held, and Library, refused. Nothing is added, and
    // the result says so with false.
    EXPECT_FALSE(informer->collectSelection(holding, GTreeInformer::kSelectedEntries, &second))
        << "what the result holds already is not added again";
    // The search starts above the given object: Library is a CmString too, but asked for itself it
    // finds nothing.
    EXPECT_EQ(informer->findAncestorObject(drums, "CmString"), library);
    EXPECT_EQ(informer->findAncestorObject(library, "CmString"), nullptr);
    informer->removeView(&first);
    informer->removeView(&second);
}

TEST(TreeInformer, TheDefaultOrderPutsFoldersFirstAndIgnoresCase) {
    GTree tree(u"Root", nullptr, GTree::kSharesObjects | GTree::kSorted);
    auto* informer = new TextInformer(&tree);
    // The folder has the later letter, so by title alone it would come second. Coming first,
    // though added last, shows that being a folder outweighs the title.
    auto* folderB = new CmString(u"b");
    auto* itemA = new CmString(u"a");
    informer->children[folderB] = {};
    GTreeEntry* a = tree.addEntry(nullptr, itemA, nullptr, -1);
    GTreeEntry* b = tree.addEntry(nullptr, folderB, nullptr, -1);
    EXPECT_LT(informer->compare(b, a), 0);
    EXPECT_EQ(tree.getRoot()->getFirstSubEntry(), b) << "sorted in with the informer's order";
    auto* upper = new CmString(u"Alpha");
    auto* lower = new CmString(u"alpha");
    GTreeEntry* x = tree.addEntry(nullptr, upper, nullptr, -1);
    GTreeEntry* y = tree.addEntry(nullptr, lower, nullptr, -1);
    EXPECT_EQ(informer->compare(x, y), 0);
    informer->release();
    for (CmString* text : {folderB, itemA, upper, lower}) text->release();
}

TEST(TreeInformer, TheCompositeAsksItsMembersInOrder) {
    GTreeObjectsInformer empty;
    auto* object = new CmString(u"x");
    int32 options = 0;
    CmLinkedList objects;
    GTreeEntry entry;
    // With no member to ask, the composite gives a definite 0 rather than -1, so a tree has no
    // reason to fetch.
    EXPECT_EQ(empty.hasSubObjects(object, false), 0) << "never unknown";
    EXPECT_EQ(empty.getTitle(object), nullptr);
    EXPECT_FALSE(empty.getSubObjects(object, objects, options));
    EXPECT_FALSE(empty.isFolder(object, nullptr));
    EXPECT_TRUE(empty.accept(&entry));

    GTree tree;
    GTreeObjectsInformer composite;
    auto* neutral = new GTreeInformer;
    auto* texts = new TextInformer(&tree);
    texts->children[object] = {object};
    texts->knowsChildren = 1;
    // The neutral informer is asked first and has neither title nor contents to give, so the
    // answers below show that the composite goes on to the next member.
    composite.addInformer(neutral);
    // Null is ignored and not counted.
    composite.addInformer(nullptr);
    composite.addInformer(texts);
    EXPECT_EQ(composite.countInformers(), 2);
    EXPECT_EQ(String(composite.getTitle(object)), String(u"x"));
    EXPECT_EQ(composite.hasSubObjects(object, false), 1);
    EXPECT_TRUE(composite.getSubObjects(object, objects, options));
    EXPECT_EQ(objects.count(), 1);
    EXPECT_TRUE(composite.isFolder(object, nullptr));
    neutral->release();
    texts->release();
    object->release();
}

} // namespace
