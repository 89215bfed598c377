// The command trees of the key-command editor: which categories and commands they list (all, or
// only those with keys), the "Keys" text, the columns and the "Store" marks a click sets on an
// entry and every entry below it.
#include "sequencer/ui/standard/gcommandinformer.h"

#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/win/urect.h"
#include "tests/support/text.h"
#include "tests/support/ui/scopeddefaultscheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two categories with keys, one without any.
void registerCommandTable(GCommandManager& manager) {
    // Each row gives category, command, character, virtual key and modifier. Record appears twice
    // on purpose: the second row adds another key to the same command, so trees list it once but
    // its key text has two parts.
    const GCommandRow rows[] = {
        {"File", "Save", 'S', 0, UKeyCode::kControl, nullptr, nullptr},
        {"File", "Export", 0, 0, 0, nullptr, nullptr},
        {"Transport", "Record", 0, UKeyCode::kPad0 + 3, 0, nullptr, nullptr},
        {"Transport", "Record", 'R', 0, 0, nullptr, nullptr},
        {"Zoom", "Zoom In", 0, 0, 0, nullptr, nullptr},
    };
    // The count is passed by hand and must follow the number of rows above.
    manager.registerCommands(rows, 5);
}

// The informer over a new tree of the manager; the tree lives as long as the informer.
struct CommandTree {
    // Order matters here. The informer decides what is listed, so it must exist before fetchAll()
    // builds the entries, and it must have the tree before the constructor gives up its own
    // reference.
    CommandTree(GCommandManager& manager, bool onlyWithKeys) {
        tree = new GTree(nullptr, &manager, GCommandInformer::kTreeFlags);
        informer = new GCommandInformer(&manager, tree, onlyWithKeys);
        tree->release();
        // Fetches every level at once, because the iterators and the lookup by object in the tests
        // expect entries that already exist.
        tree->fetchAll();
    }
    // Releasing the informer is the whole cleanup. The tree pointer is only borrowed after the
    // constructor and must not be released again.
    ~CommandTree() { informer->release(); }
    // A copy would release the same informer a second time in its destructor.
    CommandTree(const CommandTree&) = delete;
    CommandTree& operator=(const CommandTree&) = delete;

    // Every entry below the root: its depth-indented title.
    std::vector<std::string> listing() const {
        std::vector<std::string> out;
        GTreeIterator it(tree, GTreeIterator::kAllRecursive);
        while (!it.done()) {
            GTreeEntry* entry = it.next();
            // The root is no category, and its depth would make the indent below negative, which
            // becomes a huge size_t.
            if (entry == tree->getRoot()) continue;
            const char16* title = tree->getEntryTitle(entry);
            // Categories have depth 1 and get no indent; commands have depth 2 and get (2 - 1) * 2
            // = 2 spaces. An entry without a title shows as "?" so that it stands out in a
            // failure.
            out.push_back(std::string(size_t(entry->getDepth() - 1) * 2, ' ') + (title ? utf8(title) : "?"));
        }
        return out;
    }
    // Finds the entry by the command or category it stands for. Tests check the result for null
    // before they use it.
    GTreeEntry* entryOf(const CmObject* object) const { return tree->findEntryByObject(object); }
    // Titles come in tree order, so expected lists must follow the order of registration. The root
    // is passed over, and a mark on it would not show here.
    std::vector<std::string> marked() const {
        std::vector<std::string> out;
        GTreeIterator it(tree, GTreeIterator::kAllRecursive);
        while (!it.done())
            if (GTreeEntry* entry = it.next(); entry != tree->getRoot() && entry->hasFlag(GTreeEntry::kMark))
                out.push_back(utf8(tree->getEntryTitle(entry)));
        return out;
    }

    GTree* tree;
    GCommandInformer* informer;
};

TEST(GCommandInformer, listsAllCommandsOrOnlyThoseWithKeysInTheManagersOrder) {
    GCommandManager manager;
    registerCommandTable(manager);
    struct Case {
        bool onlyWithKeys;
        std::vector<std::string> listing;
    };
    // Save precedes Export in both the table and the listing, which an alphabetical order would
    // reverse.
    const Case cases[] = {
        {false, {"File", "  Save", "  Export", "Transport", "  Record", "Zoom", "  Zoom In"}},
        // A category without keys is left out; so is a command without keys.
        {true, {"File", "  Save", "Transport", "  Record"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onlyWithKeys);
        // The filter is fixed when the informer is constructed, so each case needs a tree of its
        // own.
        CommandTree tree(manager, c.onlyWithKeys);
        EXPECT_EQ(tree.listing(), c.listing);
    }
}

TEST(GCommandInformer, theKeysCellJoinsEveryBindingInOrder) {
    GCommandManager manager;
    registerCommandTable(manager);
    CommandTree tree(manager, false);
    struct Case {
        const char8* category;
        const char8* name;
        std::string keys;
    };
    const Case cases[] = {
        {"File", "Save", "Ctrl+S"},
        {"Transport", "Record", "; R"}, // the pad key's name first, then "; R"
        {"File", "Export", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = utf8(tree.informer->getKeysText(*manager.findCommand(c.category, c.name)));
        // Where keys are expected, only the end of the text is compared, which leaves the pad
        // key's name open: Record has to end in "; R". An empty expectation needs full equality,
        // since every text ends in the empty string.
        if (c.keys.empty())
            EXPECT_EQ(text, "");
        else
            EXPECT_EQ(text.substr(text.size() - c.keys.size()), c.keys);
    }
    const std::string record = utf8(tree.informer->getKeysText(*manager.findCommand("Transport", "Record")));
    EXPECT_EQ(record.find(','), std::string::npos) << "keys are joined by semicolons: " << record;
}

TEST(GCommandInformer, theStoreColumnIsThereOnlyWithTheStorageFilter) {
    GCommandManager manager;
    CommandTree tree(manager, false);
    // Switches the filter, then has the informer fill a list that already holds a column. As
    // "stale" is in neither expected result, getColumns() must clear the old columns and not just
    // append its own.
    auto titles = [&](bool filter) {
        tree.informer->setStorageFilter(filter);
        UColumnList columns(0);
        columns.addColumn(50, u"stale", 10, UColumnList::kUntranslated);
        EXPECT_TRUE(tree.informer->getColumns(nullptr, columns, false));
        std::vector<std::string> out;
        for (int32 i = 0; i < columns.getColumnCount(); ++i)
            out.push_back(utf8(columns.getColumn(i)->getName()));
        return out;
    };
    EXPECT_EQ(titles(false), (std::vector<std::string>{"Commands", "Keys"}));
    EXPECT_EQ(titles(true), (std::vector<std::string>{"Commands", "Keys", "Store"}));
    // Relies on the filter still being on from the last titles(true) call; the line after it
    // switches the filter off again.
    EXPECT_FALSE(tree.informer->hasFlag(GCommandInformer::kStorageFilterOff));
    tree.informer->setStorageFilter(false);
    EXPECT_TRUE(tree.informer->hasFlag(GCommandInformer::kStorageFilterOff))
        << "without the filter, clicks do not reach the cells";
}

TEST(GCommandInformer, aStoreClickMarksTheEntryAndEverythingBelowIt) {
    GCommandManager manager;
    registerCommandTable(manager);
    struct Case {
        const char8* clickedCategory;
        const char8* clickedCommand; // null: the category's entry
        bool wholeTree;
        std::vector<std::string> marked;
    };
    // One case for each reach of a click: a command marks itself, a category also its commands,
    // and the whole-tree form marks everything, whichever entry was clicked.
    const Case cases[] = {
        {"File", "Save", false, {"Save"}},
        {"Transport", nullptr, false, {"Transport", "Record"}},
        {"File", "Export", true, {"File", "Save", "Export", "Transport", "Record", "Zoom", "Zoom In"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marked.front());
        // A new tree for each case, so that marks start out empty.
        CommandTree tree(manager, false);
        // Commands and categories are different types, so the cast gives both branches of the
        // conditional a common pointer type.
        CmObject* object =
            c.clickedCommand
                ? static_cast<CmObject*>(manager.findCommand(c.clickedCategory, c.clickedCommand))
                : manager.findCategory(c.clickedCategory);
        GTreeEntry* entry = tree.entryOf(object);
        ASSERT_NE(entry, nullptr);
        tree.informer->toggleMark(entry, c.wholeTree);
        EXPECT_EQ(tree.marked(), c.marked);
        // The same arguments again, because the second click has to cover the same entries as the
        // first to clear them all.
        tree.informer->toggleMark(entry, c.wholeTree);
        EXPECT_TRUE(tree.marked().empty()) << "a second click unmarks the same entries";
    }
}

TEST(GCommandInformer, onlyTheStoreCellTakesClicks) {
    GCommandManager manager;
    registerCommandTable(manager);
    CommandTree tree(manager, false);
    GTreeEntry* save = tree.entryOf(manager.findCommand("File", "Save"));
    ASSERT_NE(save, nullptr);
    const URect cell(FRect(0, 0, 40, 16));
    // The result tells whether the cell took the click. The Keys column must refuse it and leave
    // the marks alone.
    EXPECT_FALSE(tree.informer->onCellClick(save, cell, GCommandInformer::kKeysColumn, nullptr, 0));
    EXPECT_TRUE(tree.marked().empty());
    // The cell is called directly, so this works although the test never switches the storage
    // filter on.
    EXPECT_TRUE(tree.informer->onCellClick(save, cell, GCommandInformer::kStoreColumn, nullptr, 0));
    EXPECT_EQ(tree.marked(), std::vector<std::string>{"Save"});
}

// The cross of a marked "Store" cell is drawn in standard palette colour 10, whatever the
// scheme's own colour of that index; an unmarked cell draws nothing. A port without a device
// keeps the pen it was given, which shows what was drawn with.
TEST(GCommandInformer, theStoreMarkIsDrawnInStandardColourTen) {
    ScopedDefaultScheme scheme;
    GCommandManager manager;
    registerCommandTable(manager);
    CommandTree tree(manager, false);
    GTreeEntry* save = tree.entryOf(manager.findCommand("File", "Save"));
    ASSERT_NE(save, nullptr);
    // This colour has to differ from the mark's colour, or the marked case would pass without
    // anything being drawn.
    const UColor untouched(0xFF123456u);
    const uint32 markColour = UColor(UColor::getStandardColor(GCommandInformer::kMarkColour)).getARGB();
    struct Case {
        bool marked;
        uint32 penColour;
    };
    const Case cases[] = {{false, untouched.getARGB()}, {true, markColour}};
    for (const Case& c : cases) {
        // The flag is set on the entry itself, which keeps this test independent of the click
        // handling.
        save->setFlag(GTreeEntry::kMark, c.marked);
        // A new port for each case, so that a pen left by one drawing cannot be taken for the
        // result of the next.
        UDrawPort port(nullptr);
        port.setPen(UPen(untouched));
        // The cell reports itself as drawn in both cases, even when it is unmarked and the pen
        // stays as it was.
        EXPECT_TRUE(tree.informer->drawCell(save, port, URect(FRect(0, 0, 40, 16)),
                                            GCommandInformer::kStoreColumn, 0))
            << c.marked;
        EXPECT_EQ(port.getPen().getColor().getARGB(), c.penColour) << c.marked;
    }
}

} // namespace
