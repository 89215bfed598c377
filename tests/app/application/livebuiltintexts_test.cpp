// The built-in string table against what the live program shows: every menu title and command
// item of the menu bar, and every folder and preference of the preference pages the application
// files, are keys of the table, so that a translation made from it covers them. With no language
// chosen each text shown is its own key.
#include "sequencer/app/application/pmarrickliveapplication.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/pluxctrlcompressor.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/contextmenumessage.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/app/pmarrickliveapplicationtesting.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// The keys of the generated table, markup entities read.
std::set<std::string> builtInKeys() {
    std::ifstream in(SEQ_BUILTIN_TRANSLATION_TABLE);
    std::stringstream text;
    text << in.rdbuf();
    const std::string table = text.str();
    std::set<std::string> keys;
    const std::regex row("<String Key=\"([^\"]*)\">");
    for (auto at = std::sregex_iterator(table.begin(), table.end(), row); at != std::sregex_iterator();
         ++at) {
        std::string key = (*at)[1];
        for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                                {"&gt;", ">"},
                                                {"&quot;", "\""},
                                                {"&amp;", "&"}}) {
            for (size_t found = key.find(entity); found != std::string::npos;
                 found = key.find(entity, found + 1))
                key.replace(found, entity.size(), character);
        }
        keys.insert(key);
    }
    return keys;
}

class LiveBuiltInTextsTest : public LiveApplicationTest {
protected:
    void SetUp() override {
        LiveApplicationTest::SetUp();
        keys = builtInKeys();
        ASSERT_FALSE(keys.empty()) << SEQ_BUILTIN_TRANSLATION_TABLE;
    }
    // Each text of where that the table lacks.
    void expectKeys(const std::set<std::string>& shown, const char* where) {
        std::string missing;
        for (const std::string& text : shown)
            if (!text.empty() && !keys.count(text)) missing += "\n  \"" + text + "\"";
        EXPECT_TRUE(missing.empty()) << where << " shows texts the built-in table lacks:" << missing;
    }

    std::set<std::string> keys;
};

TEST_F(LiveBuiltInTextsTest, theMenuBarsTitlesAndCommandItemsAreKeys) {
    GCommandManager* commands = GCommandManager::instance();
    commands->setLocked(true);
    UMenuBar* bar = app->createMenuBar();
    commands->setLocked(false);
    ASSERT_NE(bar, nullptr);
    std::set<std::string> shown;
    // File, Edit and Project; the Help menu's items are links and the product's name.
    for (int32 m = 0; m < bar->countMenus(); ++m) {
        UMenu* menu = bar->getMenu(m);
        shown.insert(utf8(menu->getTitle()));
        for (int32 i = 0; i < menu->countItems(); ++i) {
            UMenuItem* item = menu->getItem(i);
            // Submenus: their titles, not their items (the languages by their own names, recent
            // projects by their files).
            if (!item->isSeparator() && (item->getSubMenu() || dynamic_cast<GCommand*>(item->getTarget())))
                shown.insert(utf8(item->getTitle()));
        }
    }
    bar->release();
    expectKeys(shown, "the menu bar");
}

TEST_F(LiveBuiltInTextsTest, thePreferencePagesFoldersAndTitlesAreKeys) {
    ASSERT_TRUE(app->startup());
    GPreferenceManager* manager = GPreferenceManager::instance();
    ASSERT_NE(manager, nullptr);
    std::set<std::string> shown;
    struct Walk {
        static void texts(const GTreeEntry* entry, std::set<std::string>& out) {
            for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling()) {
                out.insert(utf8(GPreferenceManager::entryText(sub)));
                texts(sub, out);
            }
        }
    };
    Walk::texts(manager->getTree()->getRoot(), shown);
    EXPECT_TRUE(shown.count("Editing")) << "the pages are filed";
    expectKeys(shown, "the preference pages");
}

// The channel compressor's and input filter's own context menu entries, switched on and bypassed.
TEST_F(LiveBuiltInTextsTest, theChannelProcessorsContextMenuEntriesAreKeys) {
    ASSERT_TRUE(app->startup());
    // The processing components, as the program registers them after this first start-up step.
    ProcessorComponents::registerComponents();
    // The running program's commands take new entries (its post-start lifts the start-up lock).
    GCommandManager* commands = GCommandManager::instance();
    const bool locked = commands->isLocked();
    commands->setLocked(false);
    PluxCtrlInternalEffect* processors[] = {new PluxCtrlCompressor, new PluxCtrlInputFilter};
    std::set<std::string> shown;
    for (PluxCtrlInternalEffect* processor : processors) {
        SCOPED_TRACE(processor->getClassName());
        UValue* bypass = processor->findValue("bypass");
        if (!bypass || !processor->isLoaded()) {
            ADD_FAILURE() << "the processor has no component";
            continue;
        }
        for (int32 bypassed : {0, 1}) {
            bypass->setValue(bypassed);
            auto* menu = new UMenu;
            auto* message = new FMessage(kContextMenuMessage);
            message->setInt(ASlotFolder::kInPlaceAttribute, 1);
            message->setObject(kContextMenuKey, menu, 0);
            EXPECT_EQ(processor->handleMessage(message), 1);
            // The processor's own entries come before the first separator.
            for (int32 i = 0; i < menu->countItems() && !menu->getItem(i)->isSeparator(); ++i)
                shown.insert(utf8(menu->getItem(i)->getTitle()));
            message->release();
            menu->release();
        }
    }
    for (PluxCtrlInternalEffect* processor : processors) processor->release();
    commands->setLocked(locked);
    EXPECT_TRUE(shown.count("Invert Phase")) << "the input filter's entries are read";
    expectKeys(shown, "the channel processors' context menus");
}

} // namespace
