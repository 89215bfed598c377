/*
 * Tests how a context menu is filled from the menus of a menu bar with the commands a controller
 * says it can interpret. BarMenus builds four source menus, TakingController answers from a fixed
 * set of ids, and render turns the result into one string that a test can compare. A single taken
 * entry is added directly with its menu's title in front, several go into a submenu, and a
 * one-to-one menu is copied in its own shape. The separator flag is passed in and out, so that a
 * run of calls puts one separator before the first addition.
 */
#include "sequencer/ui/values/menus/uinterpretablemenuitems.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Answers "CanInterpret" with 1 for the commands it is given ("Category/Name"), 0 for others.
class TakingController : public CmObject {
public:
    explicit TakingController(std::set<std::string> taken) : taken(std::move(taken)) {}
    int32 handleMessage(FMessage* message) override {
        // A null message or any other message is answered with 0, the same as a command that is
        // not taken.
        if (!message || !message->isMessage(GAction::kCanInterpretMessage)) return 0;
        auto* action = static_cast<GAction*>(message->getObject(GAction::kActionAttribute));
        if (!action) return 0;
        // Counted only once an action was found, so the number is that of commands really asked
        // about.
        ++asked;
        // The category is the command's own, so an entry of the submenu "Nudge" is "Nudge/Left"
        // and does not mention "Move".
        const std::string id = std::string(action->getCategory().text8()) + "/" + action->getName().text8();
        return taken.count(id) ? 1 : 0;
    }
    std::set<std::string> taken;
    int32 asked = 0;
};

// "Title" for an entry, "Title[...]" for a submenu, joined by "|".
std::string render(const UMenu& menu) {
    std::string out;
    for (int32 i = 0; i < menu.countItems(); ++i) {
        UMenuItem* item = menu.getItem(i);
        if (i) out += "|";
        out += utf8(item->getTitle());
        // Recurses, so nested menus nest their brackets, as in "Move[Swap|Nudge[Left|Right]]".
        if (UMenu* sub = item->getSubMenu()) out += "[" + render(*sub) + "]";
    }
    return out;
}

// A menu bar's menu of commands (each entry's target a command of the menu's category) with a
// separator, a hidden entry and an entry without command, which never count.
struct BarMenus {
    BarMenus() {
        edit = makeMenu("Edit", {"Cut", "Copy", "Paste"});
        view = makeMenu("View", {"Zoom In", "Zoom Out"});
        move = makeMenu("Move", {"Swap"});
        // The submenu's pointer is handed to its parent and not kept. The destructor releases just
        // the four top menus.
        move->addItem(makeMenu("Nudge", {"Left", "Right"}));
        move->addItem(makeMenu("Align", {"Top"}));
        tools = makeMenu("Tools", {"Pencil", "Eraser"});
        // Marks this menu alone as one-to-one; the other three follow the usual rule.
        tools->useAttributes().setInt(UMenu::kOneToOneContextProperty, 1);
        tools->addItem(makeMenu("More", {"Glue"}));
    }
    ~BarMenus() {
        // Menus go before commands, because their entries point at the commands as targets.
        for (UMenu* menu : {edit, view, move, tools}) menu->release();
        for (GCommand* command : commands) command->release();
    }
    UMenu* makeMenu(const char* title, std::initializer_list<const char*> names) {
        auto* menu = new UMenu(String(title));
        // The separator takes index 0, so a named entry's index equals its tag: "Copy" is at index
        // 2 with tag 2.
        menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        int32 tag = 1;
        for (const char* name : names) {
            auto* command = new GCommand(title, name);
            commands.push_back(command);
            UMenuItem* item = menu->addItem(String(name), tag++, command);
            item->setKey(UKeyCode(u'K', 0, UKeyCode::kControl));
        }
        auto* hidden = new GCommand(title, "Hidden", u"Hidden");
        commands.push_back(hidden);
        // This entry has a real command that a controller may take, so the hidden flag is all that
        // keeps it out.
        menu->addItem(String("Hidden"), 0, hidden, String(), UMenuItem::kItemHidden);
        menu->addItem(String("No Command"), 0, nullptr);
        return menu;
    }
    UMenu* edit;
    UMenu* view;
    UMenu* move;
    UMenu* tools;
    std::vector<GCommand*> commands;
};

} // namespace

TEST(InterpretableMenuItemsTest, theContextMenuTakesWhatTheControllerCanInterpretInTheBarsShape) {
    struct Case {
        const char* what;
        std::set<std::string> taken;
        std::string expected;
    };
    // "~-~" is the separator's title as render prints it. With Cut, Paste and Zoom Out taken, Edit
    // has two entries and becomes "Edit[Cut|Paste]", while View has one and becomes "View - Zoom
    // Out". Titles add up through the levels, so Right alone gives "Move - Nudge - Right". A
    // one-to-one menu stays a submenu even for a single entry.
    const Case cases[] = {
        {"one entry: directly, titled with the menu's title", {"Edit/Copy"}, "~-~|Edit - Copy"},
        {"several: a submenu",
         {"Edit/Cut", "Edit/Paste", "View/Zoom Out"},
         "~-~|Edit[Cut|Paste]|View - Zoom Out"},
        {"submenus one level down follow the same rule",
         {"Move/Swap", "Nudge/Left", "Nudge/Right", "Align/Top"},
         "~-~|Move[Swap|Nudge[Left|Right]|Align - Top]"},
        {"a submenu's single entry alone: both titles", {"Nudge/Right"}, "~-~|Move - Nudge - Right"},
        {"a one-to-one menu: one filtered copy in its own shape", {"Tools/Eraser"}, "~-~|Tools[Eraser]"},
        {"a one-to-one menu keeps its submenus that hold something",
         {"Tools/Pencil", "More/Glue"},
         "~-~|Tools[Pencil|More[Glue]]"},
        {"hidden entries never count", {"Edit/Hidden", "View/Hidden"}, ""},
        {"nothing taken: nothing, not even the separator", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BarMenus bar;
        TakingController controller(c.taken);
        UMenu context(String("context"));
        // Shared by the four calls below. The first call that adds something uses it up, so later
        // menus get no separator of their own.
        bool separator = true;
        int32 added = 0;
        for (UMenu* menu : {bar.edit, bar.view, bar.move, bar.tools})
            added += addInterpretableMenuItems(context, *menu, controller, separator);
        EXPECT_EQ(render(context), c.expected);
        EXPECT_EQ(separator, c.expected.empty()) << "cleared once something was added";
        // Separators and submenus are not counted, so three taken commands give 3. Where nothing
        // is expected the sum comes to 0, even if hidden commands are in the set.
        EXPECT_EQ(added,
                  static_cast<int32>(c.taken.size()) - (c.expected.empty() ? int32(c.taken.size()) : 0));
    }
}

TEST(InterpretableMenuItemsTest, anEntryTakenKeepsTheBarEntrysCommandTagKeyAndCheckMark) {
    BarMenus bar;
    bar.edit->getItem(2)->setChecked(true); // "Copy"
    TakingController controller({"Edit/Copy"});
    UMenu context(String("context"));
    bool separator = false;
    EXPECT_EQ(addInterpretableMenuItems(context, *bar.edit, controller, separator), 1);
    ASSERT_EQ(context.countItems(), 1) << "no separator unless asked";
    UMenuItem* entry = context.getItem(0);
    EXPECT_EQ(entry->getTarget(), bar.edit->getItem(2)->getTarget());
    // The tag comes from the bar; entries are not numbered anew from 1.
    EXPECT_EQ(entry->getTag(), 2);
    EXPECT_TRUE(entry->isChecked());
    UKeyCode key;
    ASSERT_TRUE(entry->getKey(key));
    EXPECT_EQ(key.character, u'K');
    // Six are the separator, Cut, Copy, Paste, the hidden entry and the one without a command.
    EXPECT_EQ(bar.edit->countItems(), 6) << "the bar's menu is left as it was";
    // Cut, Copy and Paste. The hidden entry is never offered to the controller, and the one
    // without a command has nothing to offer.
    EXPECT_EQ(controller.asked, 3) << "the commands of the shown entries are asked, each once";
}

// Whichever way an entry goes in (alone, gathered in a submenu, in a one-to-one copy), it shows
// the bar entry's shortcut and check mark.
TEST(InterpretableMenuItemsTest, everyWayInKeepsTheBarEntrysShortcutAndCheckMark) {
    const struct {
        const char* how;
        std::set<std::string> taken;
        bool fromTools; // the one-to-one menu, else "Edit"
    } cases[] = {
        {"alone", {"Edit/Copy"}, false},
        {"gathered", {"Edit/Copy", "Edit/Cut"}, false},
        {"in a one-to-one copy", {"Tools/Pencil"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        BarMenus bar;
        UMenu* source = c.fromTools ? bar.tools : bar.edit;
        // Must be checked before the context menu is built, since the state is taken over at that
        // moment.
        source->getItem(c.fromTools ? 1 : 2)->setChecked(true); // "Pencil" or "Copy"
        TakingController controller(c.taken);
        UMenu context(String("context"));
        bool separator = false;
        ASSERT_GT(addInterpretableMenuItems(context, *source, controller, separator), 0);
        ASSERT_EQ(context.countItems(), 1);
        UMenuItem* entry = context.getItem(0);
        // An entry added alone has no submenu and is looked at directly. Otherwise the last one is
        // taken: "Copy" comes after "Cut" in the bar's order, and "Pencil" is the only entry in
        // its copy.
        if (UMenu* sub = entry->getSubMenu()) entry = sub->getItem(sub->countItems() - 1);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isChecked());
        UKeyCode key;
        ASSERT_TRUE(entry->getKey(key)) << "the shortcut is kept";
        EXPECT_EQ(key.character, u'K');
        EXPECT_EQ(key.modifiers, UKeyCode::kControl);
    }
}
