// The macro tree of the key-command editor: macros on the first level with their steps, step
// titles with their category, and renaming in place that keeps macro names unique.
#include "sequencer/ui/standard/gmacrocommandinformer.h"

#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/text.h"
#include "tests/support/ui/commandkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hears the renamed macros.
class RenameListener : public CmObject {
public:
    // Keeps only the raw sender pointer and drops the message code, so a test can count the
    // notifications but cannot tell kinds of change apart.
    void notify(CmObject* sender, int32) override { senders.push_back(sender); }
    CmObject* clone() const override { return nullptr; }
    std::vector<CmObject*> senders;
};

// Each test gets the same two macros. Intro holds a plain command and then Outro, so Outro stands
// in the tree twice: as a macro of its own and as a step of Intro.
class MacroTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.setMacrosEnabled(true);
        manager.registerCommand("File", "Save");
        manager.registerCommand("Edit", "Copy");
        intro = manager.addMacro("Intro", u"Intro");
        outro = manager.addMacro("Outro", u"Outro");
        // A fatal assertion leaves SetUp here, before a null macro would be used, and the test
        // body does not run.
        ASSERT_TRUE(intro && outro);
        intro->appendCommand(manager.findCommand("File", "Save"));
        // Outro is added while it has no steps yet; its own step follows on the next line.
        intro->appendCommand(outro);
        outro->appendCommand(manager.findCommand("Edit", "Copy"));
        tree = new GTree(nullptr, &manager, GMacroCommandInformer::kTreeFlags);
        informer = new GMacroCommandInformer(&manager, tree, &listener);
        // Gives up the creating reference. The tests go on using the raw pointer, which relies on
        // the informer holding the tree until TearDown.
        tree->release();
    }
    void TearDown() override { informer->release(); }

    // Flattens the tree into one string per entry, with two spaces for each level. The root
    // "Macros" has depth 0 and no indent, a macro has two spaces and a step four.
    std::vector<std::string> listing() {
        tree->fetchAll();
        std::vector<std::string> out;
        GTreeIterator it(tree, GTreeIterator::kAllRecursive);
        while (!it.done()) {
            GTreeEntry* entry = it.next();
            const char16* title = tree->getEntryTitle(entry);
            // An entry without a title becomes "?", since a std::string must not be built from a
            // null pointer.
            out.push_back(std::string(size_t(entry->getDepth()) * 2, ' ') + (title ? utf8(title) : "?"));
        }
        return out;
    }

    GCommandManager manager;
    GMacroCommand* intro = nullptr;
    GMacroCommand* outro = nullptr;
    GTree* tree = nullptr;
    GMacroCommandInformer* informer = nullptr;
    RenameListener listener;
};

TEST_F(MacroTreeTest, showsTheMacrosWithTheirStepsAndAStepMacroWithoutSteps) {
    EXPECT_EQ(listing(), (std::vector<std::string>{"Macros", "  Intro", "    File - Save", "    Outro",
                                                   "  Outro", "    Edit - Copy"}));
    // The first sub entry is Intro. Its step 0 is "File - Save", so index 1 is the nested Outro.
    GTreeEntry* nested = tree->getRoot()->getFirstSubEntry()->getSubEntryAt(1);
    ASSERT_NE(nested, nullptr);
    // The step's entry carries the macro itself and not a copy, so the missing steps are not due
    // to an empty object.
    EXPECT_EQ(nested->getObject(), outro);
    EXPECT_FALSE(nested->isExpandable()) << "a macro used as a step shows no steps";
    EXPECT_TRUE(informer->canRename(intro));
    EXPECT_FALSE(informer->canRename(manager.findCommand("File", "Save")));
}

TEST_F(MacroTreeTest, renamingKeepsMacroNamesUnique) {
    tree->fetchAll();
    // Looks up Intro because it stands in the tree once; Outro has two entries.
    GTreeEntry* entry = tree->findEntryByObject(intro);
    ASSERT_NE(entry, nullptr);
    const UKeyCode key(0, UKeyCode::kF1 + 4, 0);
    // The key is bound under the name "Intro", before any renaming, so that the check after the
    // loop can tell whether the binding moved along.
    ASSERT_TRUE(manager.bindKey(GCommandManager::kMacroCategory, "Intro", key));
    struct Case {
        const char16* name;
        bool renamed;
        std::string nameAfter;
        int32 alerts;
    };
    // The cases run in order on the same macro and build on each other: the refused "Outro" leaves
    // "Intro", which makes the second case a rename to its own name, and the last one leaves
    // "Opening" for the checks after the loop.
    const Case cases[] = {
        {u"Outro", false, "Intro", 1}, // another macro's name: warned, the old name stays
        {u"Intro", true, "Intro", 0},  // its own name succeeds
        {u"Opening", true, "Opening", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.name));
        AlertRecorder alerts;
        // The listener belongs to the fixture and outlives a case, so it is emptied by hand.
        listener.senders.clear();
        EXPECT_EQ(informer->renameEntry(entry, c.name), c.renamed);
        EXPECT_EQ(alerts.countAlerts(), c.alerts);
        if (c.alerts) {
            EXPECT_EQ(utf8(alerts.getLastText()),
                      "This name is already used by another macro. Macro names must "
                      "be unique. Please type in a new name.");
        }
        EXPECT_EQ(utf8(intro->getName()), c.nameAfter);
        // A rename that succeeds is heard exactly once, even when the name stays the same; a
        // refused one is not heard.
        EXPECT_EQ(listener.senders.size(), c.renamed ? 1u : 0u);
    }
    EXPECT_EQ(utf8(intro->getTitle()), "Opening");
    EXPECT_EQ(commandForKey(manager, key), intro) << "the macro's key follows its new name";
    EXPECT_FALSE(informer->renameEntry(tree->getRoot(), u"Other")) << "only macros are renamed";
}

} // namespace
