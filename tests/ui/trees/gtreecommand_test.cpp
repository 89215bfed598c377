/*
 * Checks the commands that insert, remove, move and rename tree entries, from doing through
 * undoing to redoing. A test builds a command, adds its interface to a `GAction` and runs that
 * directly or through a `GActionProcessor`, whose history holds it for undo; a few tests call the
 * command's interface themselves. The outcome is read back as short strings of entry names, and
 * the command's state tells whether the edit was kept. Reference counts are part of what is
 * tested: commands hold entries that have left the tree, so fixtures release the processor before
 * the informer and the tree.
 */
#include "sequencer/ui/trees/gtreecommand.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A pool-like tree: "Audio" with the takes a to e, and an empty "Trash".
class TreeMoveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tree = new GTree(u"Media", nullptr, GTree::kOwnsObjects);
        audio = tree->addEntry(nullptr, u"Audio", -1);
        trash = tree->addEntry(nullptr, u"Trash", -1);
        for (const char16* name : {u"a", u"b", u"c", u"d", u"e"})
            tree->addEntry(audio, new CmString(name), name, -1);
    }
    void TearDown() override { tree->release(); }

    // The names run together without separators, so they should be single letters: Audio starts as
    // "abcde".
    static std::string namesIn(const GTreeEntry* folder) {
        std::string names;
        for (GTreeEntry* e = folder->getFirstSubEntry(); e; e = e->getNextSibling())
            names += e->getOwnName().text8();
        return names;
    }

    // One action moving the named takes of "Audio" into "Trash", as "Trash Unused Media" does.
    GAction* trashAction(const std::string& names) {
        // The commands are added in the order of the letters given, which is also the order the
        // takes arrive in Trash: "eba" gives "eba" there. A letter must name a take that is in
        // Audio now, or the command gets a null entry.
        auto* action = new GAction;
        for (char name : names) {
            GTreeEntry* entry = nullptr;
            for (GTreeEntry* e = audio->getFirstSubEntry(); e; e = e->getNextSibling())
                if (e->getOwnName().text8()[0] == name) entry = e;
            auto* command = new GTreeMoveCommand(tree, entry, trash);
            // With false the action takes over the caller's reference to the command, so nothing
            // is released here; it goes with the action.
            action->addTarget(command->getInterface(), false);
        }
        return action;
    }

    GTree* tree = nullptr;
    GTreeEntry* audio = nullptr;
    GTreeEntry* trash = nullptr;
};

// Old places fit only when the moves are retraced from the last to the first. For "eba", Audio
// shrinks from "abcde" to "abcd", "acd" and "cd"; going back, a returns to the front, b to index 1
// and e to the end.
TEST_F(TreeMoveFixture, UndoPutsEntriesBackAtTheirOldPlacesAndRedoMovesThemAgain) {
    struct Case {
        const char8* moved;
        const char8* audioAfter;
        const char8* trashAfter;
    } cases[] = {
        {"a", "bcde", "a"},
        {"ce", "abd", "ce"},
        {"eba", "cd", "eba"},
        {"abcde", "", "abcde"},
    };
    for (const Case& c : cases) {
        GAction* action = trashAction(c.moved);
        ASSERT_TRUE(action->execute()) << c.moved;
        EXPECT_EQ(namesIn(audio), c.audioAfter) << c.moved;
        EXPECT_EQ(namesIn(trash), c.trashAfter) << c.moved;
        // Cleared so that the modified flag seen after the undo comes from the undo and not from
        // the moves before it.
        tree->setModified(false);
        ASSERT_TRUE(action->undo()) << c.moved;
        EXPECT_EQ(namesIn(audio), "abcde") << c.moved;
        EXPECT_EQ(namesIn(trash), "") << c.moved;
        EXPECT_TRUE(tree->isModified());
        ASSERT_TRUE(action->redo()) << c.moved;
        EXPECT_EQ(namesIn(audio), c.audioAfter) << c.moved;
        EXPECT_EQ(namesIn(trash), c.trashAfter) << c.moved;
        // The second undo also restores Audio for the next case, as the cases share one tree.
        ASSERT_TRUE(action->undo()) << c.moved;
        EXPECT_EQ(namesIn(audio), "abcde") << c.moved;
        action->release();
    }
}

TEST_F(TreeMoveFixture, AFolderLeftEmptyIsCollapsedAndClosed) {
    GTreeEntry* take = audio->getFirstSubEntry();
    GTreeEntry* folder = tree->addEntry(audio, u"Sub", -1);
    // The take is the only entry in Sub, so the command's move leaves that folder empty. It has to
    // be inside before Sub is expanded, since an empty entry refuses that.
    ASSERT_TRUE(tree->moveEntry(take, folder));
    tree->setExpanded(folder, true);
    tree->setOpen(folder, true);
    auto* command = new GTreeMoveCommand(tree, take, trash);
    // The commands' interface takes 0 for doing and 1 for undoing. Here it is called without an
    // action, so the test can look at the command's state and its other parent, which after the
    // move is the folder left.
    EXPECT_TRUE(command->getInterface()->perform(0));
    EXPECT_EQ(command->getState(), kActionDone);
    EXPECT_FALSE(folder->isExpanded());
    EXPECT_FALSE(folder->hasFlag(GTreeEntry::kOpen));
    EXPECT_EQ(command->getOtherParent(), folder);
    command->release();
}

TEST_F(TreeMoveFixture, AnEntryLeavingContentsMadeOnDemandIsNotKeptForUndo) {
    audio->setFlag(GTreeEntry::kContentsFetched, true);
    // Both rounds move Audio's first entry of the moment, a and then b, so the move happens either
    // way. `force` decides only whether the command counts as done, and can be undone, or as void.
    for (bool force : {false, true}) {
        auto* command = new GTreeMoveCommand(tree, audio->getFirstSubEntry(), trash, force);
        EXPECT_TRUE(command->getInterface()->perform(0));
        EXPECT_EQ(command->getState(), force ? kActionDone : kActionVoid) << force;
        command->release();
    }
    EXPECT_EQ(namesIn(trash), "ab");
}

TEST_F(TreeMoveFixture, AnEntryTheTreeLetGoIsLeftAloneWhenUndone) {
    GAction* action = trashAction("b");
    ASSERT_TRUE(action->execute());
    // The folder goes with the entry in it; the command still holds the entry.
    ASSERT_TRUE(tree->removeEntry(trash));
    // The undo as a whole reports success, although b does not return: the entry is no longer in
    // the tree, and putting it back would revive something that was removed by other means.
    EXPECT_TRUE(action->undo());
    EXPECT_EQ(namesIn(audio), "acde");
    action->release();
}

} // namespace

namespace {

// Data objects that record how often each name was destroyed, so that a test sees every
// reference released once: an object released too often is destroyed while still listed (and
// counted a second time), one released too rarely is never destroyed.
class CountedText : public CmString {
public:
    CountedText(const char16* text, std::map<std::string, int32>& gone) : CmString(text), gone(gone) {}
    // The count goes by the text at the time of destruction, which the base class still holds
    // while this destructor runs. Names within one round must differ, or two objects would look
    // like one destroyed twice.
    ~CountedText() override { ++gone[getString().text8()]; }

private:
    // The map belongs to the fixture and must outlive the objects, so the fixture lets processor
    // and tree go before its own members end.
    std::map<std::string, int32>& gone;
};

// A tree edited through an action processor, with an informer of the given kind; finish releases
// the processor, the informer and the tree, in that order.
template <class Informer> class ProcessedTreeFixture : public ::testing::Test {
protected:
    // The processor goes first because the commands in its history hold entries and data objects
    // of the tree. The pointers are set to null, so a second call does nothing: tests call this
    // before each rebuild, and `TearDown()` calls it again.
    void finish() {
        if (processor) processor->release();
        processor = nullptr;
        if (informer) informer->release();
        informer = nullptr;
        if (tree) tree->release();
        tree = nullptr;
    }

    GTree* tree = nullptr;
    Informer* informer = nullptr;
    GActionProcessor* processor = nullptr;
};

// Refuses the data model's side of removals and moves while asked to.
class RefusingInformer : public GTreeInformer {
public:
    explicit RefusingInformer(GTree* tree) : GTreeInformer(tree, 0) {}
    // Folders are told by the text alone, "A" or "B". The object is used without a null check, so
    // entries asked about must carry one, as those of the fixture below do.
    bool isFolder(CmObject* object, GTreeEntry*) override {
        const std::string text = static_cast<CmString*>(object)->getString().text8();
        return text == "A" || text == "B";
    }
    // False means the data model did not go along, and the command must then leave the tree as it
    // was. Insertions are not refused here; the test of refused insertions uses an entry that
    // already has a folder.
    bool removeObjects(CmContainer&, CmObject*) override { return !refuse; }
    bool moveObjects(CmContainer&, CmObject*, CmObject*) override { return !refuse; }
    bool refuse = false;
};

// A tree whose entries all carry data objects: the root, the folder "A" with x and y, and the
// empty folder "B", edited through an action processor.
class TreeEditFixture : public ProcessedTreeFixture<RefusingInformer> {
protected:
    void SetUp() override {
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        // Both settings belong to the class and not to one processor, so they are made before
        // `build()` creates the processor that uses them.
        GActionProcessor::setHistoryLimit(-1);
        GActionProcessor::setBranchingEnabled(false);
        build();
    }
    void TearDown() override { finish(); }

    // Must follow `finish()`: the pointers are overwritten here, and destructions of the former
    // tree have to be counted before the records are cleared, or they would show up in the new
    // round.
    void build() {
        gone.clear();
        made.clear();
        tree = new GTree(nullptr, text(u"R"), GTree::kOwnsObjects);
        informer = new RefusingInformer(tree);
        a = tree->addEntry(nullptr, text(u"A"), nullptr, -1);
        b = tree->addEntry(nullptr, text(u"B"), nullptr, -1);
        x = tree->addEntry(a, text(u"x"), nullptr, -1);
        tree->addEntry(a, text(u"y"), nullptr, -1);
        processor = new GActionProcessor;
    }
    // A data object the fixture counts; the caller gets the only reference.
    CmObject* text(const char16* name) {
        made.push_back(String(name).text8());
        return new CountedText(name, gone);
    }
    static std::string nameOf(const GTreeEntry* entry) {
        return static_cast<CmString*>(entry->getObject())->getString().text8();
    }
    static std::string folder(const GTreeEntry* entry) {
        std::string names;
        for (GTreeEntry* e = entry->getFirstSubEntry(); e; e = e->getNextSibling()) names += nameOf(e);
        return names;
    }
    // The two folders' contents, as "xy|".
    std::string state() const { return folder(a) + "|" + folder(b); }
    // The names of the objects still alive, sorted, and whether none was destroyed twice.
    std::string alive(bool& onceEach) const {
        // An object made but not in `gone` is alive. Right after `build()` the result is "ABRxy",
        // capitals first because of the sort; a count of 2 or more clears `onceEach` but does not
        // end the loop, so the names are complete in either case.
        std::string names;
        onceEach = true;
        for (const std::string& name : made) {
            auto found = gone.find(name);
            const int32 count = found == gone.end() ? 0 : found->second;
            if (count > 1) onceEach = false;
            if (count == 0) names += name;
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::map<std::string, int32> gone;
    std::vector<std::string> made;
    GTreeEntry* a = nullptr;
    GTreeEntry* b = nullptr;
    GTreeEntry* x = nullptr;
};

// The cases are the three edits times three kinds of contents, each once accepted and once
// refused. Contents made on demand are edited but not kept unless forced, a refused edit is not
// kept in any case, and what is not kept leaves the history without the action.
TEST_F(TreeEditFixture, eachEditIsKeptForUndoOnlyWhenItChangedTheTreeAndCanBeUndone) {
    enum Op { kInsert, kRemove, kMove };
    enum Contents { kOwn, kFetched, kFetchedForced };
    struct Case {
        Op op;
        Contents contents;
        // The tree (for inserts) or the informer (removals, moves) refuses the edit.
        bool refused;
        // The expected folder contents after doIt, undo and redo; whether the action is kept.
        const char* done;
        // Left empty where the action is not kept, since no undo is run there.
        const char* undone;
        bool kept;
    };
    // Undoing a removal puts the entry at the end; a move goes back to its old place.
    const Case cases[] = {
        {kInsert, kOwn, false, "xy|n", "xy|", true},
        {kInsert, kFetched, false, "xy|n", "", false},
        {kInsert, kFetchedForced, false, "xy|n", "xy|", true},
        {kInsert, kOwn, true, "xy|", "", false},
        {kInsert, kFetched, true, "xy|", "", false},
        {kInsert, kFetchedForced, true, "xy|", "", false},
        {kRemove, kOwn, false, "y|", "yx|", true},
        {kRemove, kFetched, false, "y|", "", false},
        {kRemove, kFetchedForced, false, "y|", "yx|", true},
        {kRemove, kOwn, true, "xy|", "", false},
        {kRemove, kFetched, true, "xy|", "", false},
        {kRemove, kFetchedForced, true, "xy|", "", false},
        {kMove, kOwn, false, "y|x", "xy|", true},
        {kMove, kFetched, false, "y|x", "", false},
        {kMove, kFetchedForced, false, "y|x", "xy|", true},
        {kMove, kOwn, true, "xy|", "", false},
        {kMove, kFetched, true, "xy|", "", false},
        {kMove, kFetchedForced, true, "xy|", "", false},
    };
    const char* opNames[] = {"insert", "remove", "move"};
    const char* contentNames[] = {"own contents", "fetched contents", "fetched contents, forced"};
    for (const Case& c : cases) {
        finish();
        build();
        const std::string what =
            std::string(opNames[c.op]) + ", " + contentNames[c.contents] + (c.refused ? ", refused" : "");
        const bool force = c.contents == kFetchedForced;
        // The entry that receives (insert) or loses (removal, move) the entry has contents made
        // on demand.
        if (c.contents != kOwn) (c.op == kInsert ? b : a)->setFlag(GTreeEntry::kContentsFetched, true);
        informer->refuse = c.refused;
        GTreeCommand* command = nullptr;
        CmObject* item = nullptr;
        if (c.op == kInsert) {
            // A refused insertion offers an entry that is still in a folder.
            item = c.refused ? static_cast<CmObject*>(x) : text(u"n");
            // x belongs to the tree while `text()` gives a reference to the caller. The added one
            // makes both alike, so the single `release()` further down suits either.
            if (c.refused) item->addRef();
            command = new GTreeInsertCommand(tree, b, item, nullptr, force);
        } else if (c.op == kRemove) {
            command = new GTreeRemoveCommand(tree, x, force);
        } else {
            command = new GTreeMoveCommand(tree, x, b, force);
        }
        auto* action = new GAction("Edit", "Tree");
        // With true the action takes a reference of its own, so the test still holds the command
        // after the action has gone and must release it itself.
        action->addTarget(command->getInterface(), true);
        const bool performed = processor->perform(action);
        // A false result does not mean the tree is unchanged: an insertion into fetched contents
        // leaves "xy|n" and still returns false, because there is nothing to keep for undo.
        EXPECT_EQ(performed, c.kept) << what;
        EXPECT_EQ(state(), c.done) << what;
        EXPECT_EQ(command->getState(), c.kept ? kActionDone : kActionVoid) << what;
        EXPECT_EQ(processor->getUndoAction() == action, c.kept) << what;
        if (c.kept) {
            EXPECT_TRUE(processor->undo()) << what;
            EXPECT_EQ(state(), c.undone) << what << ", undone";
            EXPECT_EQ(command->getState(), kActionUndone) << what;
            EXPECT_TRUE(processor->redo()) << what;
            EXPECT_EQ(state(), c.done) << what << ", redone";
            EXPECT_EQ(command->getState(), kActionDone) << what;
        } else if (c.refused) {
            // Nothing was done, so stepping the command itself changes nothing either: a removal
            // that did not happen never puts its entry into the folder a second time.
            command->undoIt();
            EXPECT_EQ(state(), "xy|") << what << ", undone";
            command->redoIt();
            EXPECT_EQ(state(), "xy|") << what << ", redone";
        }
        action->release();
        command->release();
        if (item) item->release();
        // Commands still in the history would keep a removed entry alive. They must be gone before
        // the objects are counted, so that the tree is the one remaining holder.
        processor->clear();

        // With the history gone only what is in the tree lives, and the tree's end takes the
        // rest, each object destroyed once.
        bool onceEach = false;
        // The contents on both sides of the bar are joined to the three fixed names and sorted
        // like the result of `alive()`: "xy|n" becomes "ABRnxy", and "y|" becomes "ABRy", since x
        // went with the history.
        std::string expected = "ABR" + std::string(c.done).substr(0, std::string(c.done).find('|')) +
                               std::string(c.done).substr(std::string(c.done).find('|') + 1);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(alive(onceEach), expected) << what;
        EXPECT_TRUE(onceEach) << what;
        finish();
        EXPECT_EQ(alive(onceEach), "") << what;
        EXPECT_TRUE(onceEach) << what;
    }
}

TEST_F(TreeEditFixture, anInsertedEntryLivesWithTheTreeOrWithAnUndoneCommand) {
    for (bool undone : {false, true}) {
        finish();
        build();
        CmObject* object = text(u"n");
        auto* command = new GTreeInsertCommand(tree, b, object, nullptr);
        // The command has its own reference from its construction, so the test can give up its own
        // before the insertion is done.
        object->release();
        auto* action = new GAction("Edit", "Tree");
        action->addTarget(command->getInterface(), false);
        ASSERT_TRUE(processor->perform(action));
        EXPECT_TRUE(b->isExpanded());
        if (undone) {
            ASSERT_TRUE(processor->undo());
        }
        action->release();
        processor->clear();
        bool onceEach = false;
        // After an undo the command is the last holder of the inserted entry, so clearing the
        // history ends n. Without the undo the entry is in the tree and n stays.
        EXPECT_EQ(alive(onceEach), undone ? "ABRxy" : "ABRnxy") << undone;
        EXPECT_TRUE(onceEach);
    }
}

TEST_F(TreeEditFixture, aMoveUndoneAndRedoneCollapsesTheFolderItLeavesEmpty) {
    tree->setExpanded(a, true);
    tree->setOpen(a, true);
    // Taken before the moves, when y is still the last entry of A.
    GTreeEntry* y = a->getLastSubEntry();
    auto* action = new GAction("Edit", "Tree");
    for (GTreeEntry* entry : {x, y})
        action->addTarget((new GTreeMoveCommand(tree, entry, b))->getInterface(), false);
    ASSERT_TRUE(processor->perform(action));
    EXPECT_EQ(state(), "|xy");
    EXPECT_FALSE(a->isExpanded());
    EXPECT_FALSE(a->hasFlag(GTreeEntry::kOpen));
    // After the moves the roles change: B is now the folder that the undo will empty. It is
    // expanded and opened so that there is something to collapse and close.
    tree->setExpanded(b, true);
    tree->setOpen(b, true);
    ASSERT_TRUE(processor->undo());
    EXPECT_EQ(state(), "xy|");
    EXPECT_FALSE(b->isExpanded());
    EXPECT_FALSE(b->hasFlag(GTreeEntry::kOpen));
    ASSERT_TRUE(processor->redo());
    EXPECT_EQ(state(), "|xy");
    action->release();
}

TEST_F(TreeEditFixture, theHistoryDropsTheEditsOfAnObjectThatGoesAway) {
    // Each command concerns the objects it touches: the entries and their data objects.
    struct Case {
        const char* what;
        // Both functions read the fixture's pointers when they are called and not when the table
        // is made. This matters because `build()` replaces the whole tree for each case.
        std::function<GTreeCommand*()> make;
        std::function<CmObject*()> goes;
        bool dropped;
    } cases[] = {
        {"an insert's item", [&] { return new GTreeInsertCommand(tree, b, text(u"n"), nullptr); },
         [&] { return b->getFirstSubEntry()->getObject(); }, true},
        {"an insert's parent", [&] { return new GTreeInsertCommand(tree, b, text(u"n"), nullptr); },
         [&] { return b; }, true},
        {"an insert's parent's object", [&] { return new GTreeInsertCommand(tree, b, text(u"n"), nullptr); },
         [&] { return b->getObject(); }, true},
        {"a removal's entry", [&] { return new GTreeRemoveCommand(tree, x); }, [&] { return x; }, true},
        {"a removal's object", [&] { return new GTreeRemoveCommand(tree, x); },
         [&] { return x->getObject(); }, true},
        {"a move's entry", [&] { return new GTreeMoveCommand(tree, x, b); }, [&] { return x->getObject(); },
         true},
        {"a move's target", [&] { return new GTreeMoveCommand(tree, x, b); }, [&] { return b->getObject(); },
         true},
        {"a move's old folder", [&] { return new GTreeMoveCommand(tree, x, b); }, [&] { return a; }, true},
        {"an object the move does not touch", [&] { return new GTreeMoveCommand(tree, x, b); },
         [&] { return a->getLastSubEntry()->getObject(); }, false},
    };
    for (const Case& c : cases) {
        finish();
        build();
        GTreeCommand* command = c.make();
        // The table's function created the item and kept no pointer to it, so its first reference
        // is given up here; the command holds another.
        if (auto* insert = dynamic_cast<GTreeInsertCommand*>(command)) insert->getItem()->release();
        auto* action = new GAction("Edit", "Tree");
        action->addTarget(command->getInterface(), false);
        ASSERT_TRUE(processor->perform(action)) << c.what;
        action->release();
        // Looked up after the edit, since an inserted entry can be found below B only once it is
        // there. The object is not destroyed: it just serves the filter as the one to match.
        CmObject* goes = c.goes();
        struct Identity : FObjectFilter {
            bool matches(FObject* object) override { return object == wanted; }
            FObject* wanted = nullptr;
        } filter;
        filter.wanted = goes;
        processor->removeActions(&filter);
        // The history holds a single action, so no undo action means that this one was dropped.
        EXPECT_EQ(processor->getUndoAction() == nullptr, c.dropped) << c.what;
    }
}

TEST_F(TreeEditFixture, aCopyHoldsItsOwnReferences) {
    auto* command = new GTreeRemoveCommand(tree, x);
    ASSERT_TRUE(command->getInterface()->perform(0));
    // The deleter calls `release()` because the copy is reference counted like the command it came
    // from.
    std::unique_ptr<GTreeRemoveCommand, void (*)(GTreeRemoveCommand*)> copy(
        static_cast<GTreeRemoveCommand*>(command->clone()), [](GTreeRemoveCommand* c) { c->release(); });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getEntry(), x);
    EXPECT_EQ(copy->getParent(), a);
    EXPECT_EQ(copy->getState(), kActionDone);
    // The original goes: the removed entry still lives with the copy, which puts it back.
    command->release();
    bool onceEach = false;
    // x has left the tree and the original command is gone, so the copy alone keeps it alive. If
    // the copy shared the original's references without adding to them, x would be missing here or
    // be destroyed twice later.
    EXPECT_EQ(alive(onceEach), "ABRxy");
    copy->getInterface()->perform(1);
    EXPECT_EQ(state(), "yx|");
    copy.reset();
    // x is back in the tree, which holds it from now on, so it outlives the copy.
    EXPECT_EQ(alive(onceEach), "ABRxy");
    EXPECT_TRUE(onceEach);
}

} // namespace

namespace {

// Renames the texts of its entries' data objects unless refused.
class RenamingInformer : public GTreeInformer {
public:
    explicit RenamingInformer(GTree* tree) : GTreeInformer(tree, 0) {}
    const char16* getTitle(CmObject* object) override {
        return object ? static_cast<CmString*>(object)->getString().text16() : nullptr;
    }
    // An entry without a data object gets false here, yet the test expects the plain entry b to
    // take a new name. The command thus has to set an entry's own name without this informer's
    // help.
    bool renameEntry(GTreeEntry* entry, const char16* name) override {
        if (refuse || !entry->getObject()) return false;
        static_cast<CmString*>(entry->getObject())->setText16(name);
        return true;
    }
    bool refuse = false;
};

// A tree (sorted or not) of the plain entries b, d, f and the folder "Sounds" holding the data
// object "kick", renamed through an action processor.
class TreeRenameFixture : public ProcessedTreeFixture<RenamingInformer> {
protected:
    // The tree is not built here, because the tests choose between a sorted and an unsorted one;
    // each must call `build()` first.
    void SetUp() override { ASSERT_NE(UpdateHandler::instance(true), nullptr); }
    void TearDown() override { finish(); }

    void build(bool sorted) {
        tree = new GTree(u"R", nullptr, GTree::kOwnsObjects | (sorted ? GTree::kSorted : 0));
        informer = new RenamingInformer(tree);
        for (const char16* name : {u"b", u"d", u"f"}) tree->addEntry(nullptr, name, -1);
        sounds = tree->addEntry(nullptr, u"Sounds", -1);
        // The entry has no name of its own, so its title "kick" comes from the data object by way
        // of the informer, and a rename has to reach that object to show.
        kick = tree->addEntry(sounds, new CmString(u"kick"), nullptr, -1);
        processor = new GActionProcessor;
    }
    // Looks among the root's entries alone and by own name, so b must be fetched before it is
    // renamed; null when the name is not there.
    GTreeEntry* plain(const char16* name) const {
        for (GTreeEntry* e = tree->getRoot()->getFirstSubEntry(); e; e = e->getNextSibling())
            if (e->getOwnName() == String(name)) return e;
        return nullptr;
    }
    // The root's entries and then Sounds' by their titles, as "bdfSounds|kick".
    std::string state() const {
        // Titles come from the tree and not from the entries, so a new name in a data object and
        // one in an entry show up the same way.
        std::string titles;
        for (GTreeEntry* e = tree->getRoot()->getFirstSubEntry(); e; e = e->getNextSibling())
            titles += String(tree->getEntryTitle(e)).text8();
        titles += "|";
        for (GTreeEntry* e = sounds->getFirstSubEntry(); e; e = e->getNextSibling())
            titles += String(tree->getEntryTitle(e)).text8();
        return titles;
    }

    GTreeEntry* sounds = nullptr;
    GTreeEntry* kick = nullptr;
};

// A renamed entry keeps its place in an unsorted tree, so b as "e" gives "edf"; a sorted one moves
// it between d and f. A refusal, the same name or an empty one leaves the titles alone and no undo
// step.
TEST_F(TreeRenameFixture, aRenameIsOneUndoStepUnlessItChangedNothingOrCannotBeUndone) {
    enum Renamed { kPlainB, kObjectKick };
    enum Contents { kOwn, kFetched, kFetchedForced };
    struct Case {
        const char* what;
        bool sorted;
        Renamed renamed;
        const char16* name;
        Contents contents;
        bool refused;
        // The titles after doIt (and again after redo); whether the action is kept for undo.
        const char* done;
        bool kept;
    };
    const Case cases[] = {
        {"a plain entry takes its own name", false, kPlainB, u"e", kOwn, false, "edfSounds|kick", true},
        {"a sorted tree puts it at its new place", true, kPlainB, u"e", kOwn, false, "Soundsdef|kick", true},
        {"the informer renames a data object", false, kObjectKick, u"bass", kOwn, false, "bdfSounds|bass",
         true},
        {"the informer refuses", false, kObjectKick, u"bass", kOwn, true, "bdfSounds|kick", false},
        {"the unchanged name", false, kPlainB, u"b", kOwn, false, "bdfSounds|kick", false},
        {"an empty name", false, kObjectKick, u"", kOwn, false, "bdfSounds|kick", false},
        {"contents made on demand are renamed, not undoably", false, kObjectKick, u"bass", kFetched, false,
         "bdfSounds|bass", false},
        {"contents made on demand, forced", false, kObjectKick, u"bass", kFetchedForced, false,
         "bdfSounds|bass", true},
        {"a name with separators is only text", false, kObjectKick, u"../x", kOwn, false, "bdfSounds|../x",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        finish();
        build(c.sorted);
        const std::string before = state();
        GTreeEntry* entry = c.renamed == kPlainB ? plain(u"b") : kick;
        ASSERT_NE(entry, nullptr);
        // The flag goes on the folder that holds the entry: Sounds for kick, the root for b.
        if (c.contents != kOwn) entry->getParentEntry()->setFlag(GTreeEntry::kContentsFetched, true);
        informer->refuse = c.refused;
        auto* command = new GTreeRenameCommand(tree, entry, c.name, c.contents == kFetchedForced);
        // The action takes over one reference, as it is added with false. This second one lets the
        // test read the command's state after an action that was not kept.
        command->addRef();
        auto* action = new GAction("Edit", "Rename");
        action->addTarget(command->getInterface(), false);
        EXPECT_EQ(processor->perform(action), c.kept);
        EXPECT_EQ(state(), c.done);
        EXPECT_EQ(command->getState(), c.kept ? kActionDone : kActionVoid);
        EXPECT_EQ(processor->getUndoAction() == action, c.kept);
        if (c.kept) {
            ASSERT_TRUE(processor->undo());
            EXPECT_EQ(state(), before) << "undone";
            EXPECT_EQ(command->getState(), kActionUndone);
            ASSERT_TRUE(processor->redo());
            EXPECT_EQ(state(), c.done) << "redone";
            EXPECT_EQ(command->getState(), kActionDone);
        } else if (std::string(c.done) == before) {
            // Nothing was renamed, so stepping the command itself changes nothing either.
            command->undoIt();
            EXPECT_EQ(state(), before) << "undone";
            command->redoIt();
            EXPECT_EQ(state(), before) << "redone";
        }
        action->release();
        command->release();
    }
}

TEST_F(TreeRenameFixture, anUndoTheInformerRefusesKeepsTheNewTitleAndRedoDoesNotRenameTwice) {
    build(false);
    auto* action = new GAction("Edit", "Rename");
    action->addTarget((new GTreeRenameCommand(tree, kick, u"bass"))->getInterface(), false);
    ASSERT_TRUE(processor->perform(action));
    action->release();
    // From here the data model turns the old name down. The undo still counts as done for the
    // history, so a redo is possible although the title is still "bass".
    informer->refuse = true;
    EXPECT_TRUE(processor->undo());
    EXPECT_EQ(state(), "bdfSounds|bass");
    informer->refuse = false;
    EXPECT_TRUE(processor->redo());
    EXPECT_EQ(state(), "bdfSounds|bass");
    // This last undo proves that the old title survived. Had the redo renamed again and noted the
    // title it found, "bass" would be the old one and "kick" lost.
    EXPECT_TRUE(processor->undo());
    EXPECT_EQ(state(), "bdfSounds|kick");
}

TEST_F(TreeRenameFixture, theViewsInformerRenamesWhenOneIsGiven) {
    // The tree's informer refuses; a view of the tree with an informer of its own renames
    // through that one, also when undoing.
    build(false);
    informer->refuse = true;
    auto* viewInformer = new RenamingInformer(tree);
    ASSERT_EQ(tree->getInformer(), informer) << "the first informer stays the tree's";
    auto* action = new GAction("Edit", "Rename");
    action->addTarget((new GTreeRenameCommand(tree, kick, u"bass", false, viewInformer))->getInterface(),
                      false);
    // Released before the rename is done, so the command needs its own reference to the informer
    // for doing and undoing.
    viewInformer->release();
    EXPECT_TRUE(processor->perform(action));
    action->release();
    EXPECT_EQ(state(), "bdfSounds|bass");
    EXPECT_TRUE(processor->undo());
    EXPECT_EQ(state(), "bdfSounds|kick");
}

TEST_F(TreeRenameFixture, theHistoryDropsARenameWhoseEntryOrObjectGoesAway) {
    struct Case {
        const char* what;
        bool entryItself;
        bool dropped;
    } cases[] = {
        {"the entry", true, true},
        {"its data object", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        finish();
        build(false);
        auto* action = new GAction("Edit", "Rename");
        action->addTarget((new GTreeRenameCommand(tree, kick, u"bass"))->getInterface(), false);
        ASSERT_TRUE(processor->perform(action));
        action->release();
        struct Identity : FObjectFilter {
            bool matches(FObject* object) override { return object == wanted; }
            FObject* wanted = nullptr;
        } filter;
        filter.wanted = c.entryItself ? static_cast<FObject*>(kick) : kick->getObject();
        Identity other;
        other.wanted = sounds;
        // Tried first, while the action is still in the history: a filter for the folder Sounds
        // must leave the rename there, and only then is the one tried that may drop it.
        processor->removeActions(&other);
        ASSERT_NE(processor->getUndoAction(), nullptr) << "the folder is not the rename's";
        processor->removeActions(&filter);
        EXPECT_EQ(processor->getUndoAction() == nullptr, c.dropped);
    }
}

} // namespace
