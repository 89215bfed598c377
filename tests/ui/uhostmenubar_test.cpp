/*
 * Runs the host menu bar object, made through the class factory, against a fake set of program
 * menus installed with setHostMenuSupport. Calls made through IHostMenuBar reach the fake, which
 * inserts real menu items, so the results are read back from its menus and its command list. The
 * steps build on each other: the entries added for modules 7 and 8 are the ones the removals later
 * act on.
 */
#include "sequencer/ui/uhostmenubar.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace {

// A menu bar with "Tools" (three items, the second hidden) and "Help".
class FakeSupport : public IHostMenuSupport {
public:
    FakeSupport() {
        auto* tools = new UMenu(String("Tools"));
        tools->addItem(String("One"), 1, nullptr);
        tools->addItem(String("Hidden"), 2, nullptr, String(), UMenuItem::kItemHidden);
        tools->addItem(String("Two"), 3, nullptr);
        bar.addItem(tools);
        bar.addItem(new UMenu(String("Help")));
    }
    UMenu* getMenuBar() override { return withBar ? &bar : nullptr; }
    void registerCommand(const char8* category, const char8* name) override {
        commands.push_back(std::string(category) + "|" + name);
    }
    // Ignores the category and the flag; what the test checks is the index that arrives here,
    // already turned into a position in the menu.
    UMenuItem* insertMenuItem(UMenu* menu, const char8*, const char8* name, bool, int32 index) override {
        auto* item = new UCommandMenuItem(String(name));
        menu->insertItem(item, index);
        return item;
    }
    bool removeModuleItems(uint64) override { return takesRemoval; }

    UMenu bar;
    bool withBar = true;
    bool takesRemoval = false;
    std::vector<std::string> commands;
};

std::vector<std::string> titles(UMenu* menu) {
    std::vector<std::string> out;
    for (int32 i = 0; i < menu->countItems(); i++) out.push_back(utf8(menu->getItem(i)->getTitle()));
    return out;
}

} // namespace

TEST(UHostMenuBar, modulesAddAndRemoveTheirItems) {
    FUnknown* made = ClassFactory::instance()->createInstance(IHostMenuBar::iid);
    ASSERT_NE(made, nullptr);
    void* answer = nullptr;
    ASSERT_EQ(made->queryInterface(IHostMenuBar::iid, &answer), kResultOk);
    // The query handed out a reference of its own, so the first one can go; adopt then takes over
    // the second without adding another.
    made->release();
    SharedPtr<IHostMenuBar> menus = SharedPtr<IHostMenuBar>::adopt(static_cast<IHostMenuBar*>(answer));

    EXPECT_EQ(menus->addMenuItem(7, "Tools", false, 0, "Module", "Run"), kResultFailed) << "no menu bar yet";
    FakeSupport support;
    setHostMenuSupport(&support);
    UMenu* tools = support.bar.findSubMenu(String("Tools"));
    ASSERT_NE(tools, nullptr);

    EXPECT_EQ(menus->addMenuItem(7, "Nowhere", false, 0, "Module", "Run"), kInvalidArgument);
    // Index 1 passes over the hidden entry: "Run" lands at position 2, behind "Hidden" and in
    // front of "Two". Index 9 lies past the end and appends.
    EXPECT_EQ(menus->addMenuItem(7, "Tools", false, 1, "Module", "Run"), kResultOk);
    EXPECT_EQ(menus->addMenuItem(7, "Tools", false, 9, "Module", "Last"), kResultOk);
    EXPECT_EQ(menus->addMenuItem(8, "Help", false, 0, "Other", "Keep"), kResultOk);
    EXPECT_EQ(menus->addMenuItem(7, "Help", false, 0, "Module", "About"), kResultOk);
    EXPECT_EQ(titles(tools), (std::vector<std::string>{"One", "Hidden", "Run", "Two", "Last"}));
    // The module's id is kept as text in the entry's name, and a flag marks the entry as a
    // module's.
    EXPECT_EQ(utf8(tools->getItem(2)->getName()), "7");
    EXPECT_TRUE(tools->getItem(2)->getFlags() & UHostMenuBar::kModuleItem);
    EXPECT_EQ(support.commands.front(), "Module|Run");

    support.takesRemoval = true;
    EXPECT_EQ(menus->removeMenuItems(7), kResultOk);
    EXPECT_EQ(tools->countItems(), 5) << "the controller took the call";
    support.takesRemoval = false;
    // With the fake declining, the bar removes the entries itself, in both menus, and goes by the
    // id: "About" of module 7 leaves "Help", "Keep" of module 8 stays.
    EXPECT_EQ(menus->removeMenuItems(7), kResultOk);
    EXPECT_EQ(titles(tools), (std::vector<std::string>{"One", "Hidden", "Two"}));
    EXPECT_EQ(titles(support.bar.findSubMenu(String("Help"))), (std::vector<std::string>{"Keep"}));

    support.withBar = false;
    EXPECT_EQ(menus->removeMenuItems(8), kResultFailed);
    // The fake is a local object, so it is taken out before it goes out of scope.
    setHostMenuSupport(nullptr);
}
