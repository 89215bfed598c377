// The menus as a plug-in reaches them: entries, menus and the application's menu bar through
// their class ids, a plug-in's target behind an entry, and interface pointers that are not the
// program's own refused.
#include "sequencer/ui/imenuinterfaces.h"

#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakeplatformmenu.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A plug-in's target: answers canSelect with `answer` and records the entries chosen.
class PluginTarget : public IMenuTarget {
public:
    // Hands out a counted reference, as callers of queryInterface expect, and clears the pointer
    // when it refuses.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IMenuTarget::iid || iid == FUnknown::iid) {
            addRef();
            *obj = static_cast<IMenuTarget*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++count; }
    // Counts without ever deleting: the tests keep the target on the stack and read the count to
    // see who still holds it.
    uint32 release() override { return --count; }
    tresult select(IMenuItem* item) override {
        selected.push_back(item);
        return kResultOk;
    }
    tresult canSelect(IMenuItem* item) override {
        asked.push_back(item);
        return answer;
    }

    // Starts at 1 for the test itself, so each holder adds one on top.
    uint32 count = 1;
    tresult answer = kResultOk;
    std::vector<IMenuItem*> selected;
    std::vector<IMenuItem*> asked;
};

// An entry and a menu of another module: they answer the menu interfaces but never this
// program's object interface.
class ForeignEntry : public IMenuItem, public IMenu {
public:
    // Both bases bring their own part of the object, so each id must be answered with the pointer
    // of exactly that part. Every other id is refused, even FUnknown. Nothing is counted, since
    // the object lives on the stack and its counts are constants.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IMenuItem::iid) {
            *obj = static_cast<IMenuItem*>(this);
            return kResultOk;
        }
        if (iid == IMenu::iid) {
            *obj = static_cast<IMenu*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 2; }
    uint32 release() override { return 1; }
    int32 getType() override { return kTypeEntry; }
    const char16* getTitle() override { return u"foreign"; }
    // The setters and list calls report success, so a refusal seen in a test comes from the
    // program's check of the pointer and not from a failed call on this object.
    int32 setTitle(const char16*) override { return kResultOk; }
    IMenu* getParentMenu() override { return nullptr; }
    int32 getState() override { return kStateEnabled; }
    int32 setState(int32) override { return kResultOk; }
    int32 getTag() override { return 0; }
    int32 setTag(int32) override { return kResultOk; }
    int32 setTarget(IMenuTarget*) override { return kResultOk; }
    IMenuTarget* getTarget() override { return nullptr; }
    tresult addItem(IMenuItem*, int32) override { return kResultOk; }
    IMenuItem* addCommandItem(const char8*, const char8*, int32) override { return nullptr; }
    tresult removeItem(IMenuItem*) override { return kResultOk; }
    tresult removeAllItems() override { return kResultOk; }
    IMenuItem* findItemByTag(int32) override { return nullptr; }
    int32 countItems() override { return 0; }
    IMenuItem* getItem(int32) override { return nullptr; }
    int32 countLeaves() override { return 0; }
    IMenuItem* getLeaf(int32) override { return nullptr; }
    int32 getLeafIndex(IMenuItem*) override { return -1; }
};

// An object of this program that answers IMenuItem without being an entry.
class Impostor : public CmObject, public IMenuItem {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IMenuItem::iid) {
            addRef();
            *obj = static_cast<IMenuItem*>(this);
            return kResultOk;
        }
        // Everything else goes to the base class, so this object does pass as one of the program's
        // own and fails as an entry alone.
        return CmObject::queryInterface(iid, obj);
    }
    // Both bases declare the counting methods; these overrides lead both to the single count of
    // CmObject.
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }
    int32 getType() override { return kTypeEntry; }
    const char16* getTitle() override { return u"impostor"; }
    int32 setTitle(const char16*) override { return kResultOk; }
    IMenu* getParentMenu() override { return nullptr; }
    int32 getState() override { return 0; }
    int32 setState(int32) override { return kResultOk; }
    int32 getTag() override { return 0; }
    int32 setTag(int32) override { return kResultOk; }
    int32 setTarget(IMenuTarget*) override { return kResultOk; }
    IMenuTarget* getTarget() override { return nullptr; }
};

// The interface id doubles as the class id. The caller owns the reference returned, and gets null
// when nothing was made. The cast relies on the factory handing back the pointer of the interface
// asked for, not of some other base of the object.
template <typename Interface> Interface* create() {
    return static_cast<Interface*>(ClassFactory::instance()->createInstance(Interface::iid));
}

// Returns a borrowed pointer, good for as long as the caller holds the object by other means, or
// null when the interface is refused. The object itself must not be null.
template <typename Interface> Interface* query(FUnknown* object) {
    void* part = nullptr;
    if (object->queryInterface(Interface::iid, &part) != kResultOk) return nullptr;
    auto* answer = static_cast<Interface*>(part);
    answer->release(); // the object holds it; the test keeps no reference of its own
    return answer;
}

// A missing entry becomes a text, so that a failed comparison prints it instead of crashing on
// null.
std::string titleOf(IMenuItem* item) {
    return item ? utf8(String(item->getTitle())) : std::string("(null)");
}

using MenuInterfacesTest = WindowTest;

} // namespace

// Plug-ins are built against the ids in their text form: a wrong byte loses every plug-in's
// menus. The class registry makes entries and menus from the same text.
TEST_F(MenuInterfacesTest, theInterfacesAnswerToTheIdsPlugInsAreBuiltWith) {
    struct Case {
        const TUID& iid;
        const char* text;
    };
    const Case cases[] = {
        {IMenuItem::iid, "{622E9493-0065-41F6-B1DF-3CC22293CCE6}"},
        {IMenu::iid, "{12EF0904-61EE-43BC-81EF-D6283544BCB1}"},
        {IPopupMenu::iid, "{CD7AA5E1-8C7D-4341-AA35-ED3019171C07}"},
        {IMenuBar::iid, "{D176AC71-0546-47A3-85B4-951AC8F95AA8}"},
        {IMenuTarget::iid, "{FCDE16D4-18FB-4A99-92C8-3D52171BC57B}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Room for the 38 characters of an id with its braces and hyphens, plus the terminating
        // zero.
        char8 text[39];
        FUID(c.iid).toRegistryString(text);
        EXPECT_STREQ(text, c.text);
    }
    for (const char* text :
         {"{622E9493-0065-41F6-B1DF-3CC22293CCE6}", "{12EF0904-61EE-43BC-81EF-D6283544BCB1}"}) {
        SCOPED_TRACE(text);
        // Goes the other way from the loop above, from text to id, and makes the object from the
        // parsed bytes, so the registration is checked against the text and not against the
        // constant.
        FUID id;
        ASSERT_TRUE(id.fromRegistryString(text));
        FUnknown* made = ClassFactory::instance()->createInstance(id.getTUID());
        ASSERT_NE(made, nullptr);
        // Holds for both ids, since a menu is an entry as well.
        EXPECT_NE(menuinterfaces::toMenuItem(made), nullptr);
        made->release();
    }
}

TEST_F(MenuInterfacesTest, theClassIdsMakeEntriesAndMenusThatAPlugInFills) {
    IMenuItem* entry = create<IMenuItem>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getType(), IMenuItem::kTypeEntry);
    EXPECT_EQ(titleOf(entry), "");
    EXPECT_EQ(entry->getState(), IMenuItem::kStateEnabled);
    EXPECT_EQ(entry->getTag(), 0);
    EXPECT_EQ(entry->setTitle(u"Analyse"), kResultOk);
    EXPECT_EQ(entry->setTag(7), kResultOk);
    EXPECT_EQ(entry->getTag(), 7);
    EXPECT_EQ(entry->setState(IMenuItem::kStateChecked), kResultOk);
    // The state is replaced as a whole, not merged: setting the checked flag alone takes away the
    // enabled one.
    EXPECT_EQ(entry->getState(), IMenuItem::kStateChecked) << "disabled and checked";
    entry->setState(IMenuItem::kStateEnabled);

    IMenu* menu = create<IMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(query<IPopupMenu>(menu) != nullptr, true) << "a menu also pops up";
    // The type tells a menu from a plain entry when both are reached through the same interface.
    EXPECT_EQ(query<IMenuItem>(menu)->getType(), IMenuItem::kTypeMenu);
    EXPECT_EQ(query<IMenu>(entry), nullptr) << "a plain entry is no menu";

    // Position -1 appends.
    EXPECT_EQ(menu->addItem(entry, -1), kResultOk);
    EXPECT_EQ(menu->addItem(nullptr, 0), kResultOk) << "a separator at the top";
    EXPECT_EQ(menu->addItem(nullptr, -1), kResultOk) << "a separator at the end";
    IMenu* sub = create<IMenu>();
    // The same object as the submenu seen as an entry, which is how it gets its title and how it
    // is added to a menu. The pointer is borrowed, so there is nothing extra to release.
    IMenuItem* subEntry = query<IMenuItem>(sub);
    subEntry->setTitle(u"More");
    IMenuItem* inner = create<IMenuItem>();
    inner->setTitle(u"Inner");
    inner->setTag(9);
    sub->addItem(inner, -1);
    // The list grows from Analyse to separator, Analyse, then to separator, Analyse, separator.
    // Position 2 puts the submenu in front of the last separator, which gives the four entries
    // checked below.
    EXPECT_EQ(menu->addItem(subEntry, 2), kResultOk);

    ASSERT_EQ(menu->countItems(), 4);
    const char* titles[] = {"~-~", "Analyse", "More", "~-~"};
    const int32 types[] = {IMenuItem::kTypeSeparator, IMenuItem::kTypeEntry, IMenuItem::kTypeMenu,
                           IMenuItem::kTypeSeparator};
    for (int32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(titleOf(menu->getItem(i)), titles[i]);
        EXPECT_EQ(menu->getItem(i)->getType(), types[i]);
    }
    EXPECT_EQ(menu->getItem(4), nullptr);
    // Pointers are compared here, not titles: a plug-in gets back the very interface pointer it
    // put in.
    EXPECT_EQ(menu->getItem(1), entry) << "the entry's own interface";
    EXPECT_EQ(entry->getParentMenu(), menu);
    EXPECT_EQ(inner->getParentMenu(), sub);
    // Leaves are counted in order with a submenu replaced by its contents: separator, Analyse,
    // Inner, separator. That puts Inner at leaf index 2, although it is not a direct item of this
    // menu.
    EXPECT_EQ(menu->countLeaves(), 4) << "separators are leaves, the submenu is not";
    EXPECT_EQ(menu->getLeaf(2), inner);
    EXPECT_EQ(menu->getLeafIndex(inner), 2);
    EXPECT_EQ(menu->findItemByTag(9), inner) << "through the submenu";
    EXPECT_EQ(menu->findItemByTag(7), entry);
    EXPECT_EQ(menu->findItemByTag(99), nullptr);

    EXPECT_EQ(menu->removeItem(menu->getItem(0)), kResultOk);
    EXPECT_EQ(titleOf(menu->getItem(0)), "Analyse");
    EXPECT_EQ(menu->removeAllItems(), kResultOk);
    EXPECT_EQ(menu->countItems(), 0);
    // The entries and the submenu are not released here, because adding them handed their
    // references to the menu.
    menu->release();
}

TEST_F(MenuInterfacesTest, aPlugInsTargetAnswersForItsEntry) {
    // Declared before the wrapper further down, so it is destroyed after it; the wrapper still
    // holds the target when the test ends.
    PluginTarget target;
    IMenu* menu = create<IMenu>();
    IMenuItem* entry = create<IMenuItem>();
    entry->setTitle(u"Plug-in");
    menu->addItem(entry, -1);
    EXPECT_EQ(entry->getTarget(), nullptr);
    EXPECT_EQ(entry->setTarget(&target), kResultOk);
    EXPECT_EQ(target.count, 2u) << "the entry holds the target";
    EXPECT_EQ(entry->getTarget(), &target);

    // The program's side of the same menu. Its canSelect is what makes the entries ask their
    // targets, a call the plug-in interface doesn't offer here.
    UMenu* own = menuinterfaces::toMenu(menu);
    ASSERT_NE(own, nullptr);
    struct Case {
        tresult answer;
        int32 before;
        int32 after;
    };
    // Success enables the entry, and both kResultFalse and an error disable it. kNotImplemented
    // means no opinion and keeps the state, which is why it is tried from both states. The other
    // cases start from the opposite state, so that a call without effect would show.
    const Case cases[] = {
        {kResultOk, 0, IMenuItem::kStateEnabled},
        {kResultFalse, IMenuItem::kStateEnabled, 0},
        {kNotImplemented, IMenuItem::kStateEnabled, IMenuItem::kStateEnabled},
        {kNotImplemented, 0, 0},
        {::kInvalidArgument, IMenuItem::kStateEnabled, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        target.answer = c.answer;
        entry->setState(c.before);
        // Forgets the questions of the round before, so the check below proves that the entry is
        // asked exactly once per update.
        target.asked.clear();
        own->canSelect();
        EXPECT_EQ(entry->getState(), c.after);
        EXPECT_EQ(target.asked, std::vector<IMenuItem*>{entry});
    }
    EXPECT_TRUE(menuinterfaces::toMenuItem(entry)->select());
    // The target receives the plug-in's own interface pointer, not the program's object behind it.
    EXPECT_EQ(target.selected, std::vector<IMenuItem*>{entry});

    // The wrapper itself: no target, or no entry with the message.
    UPluginMenuTarget empty;
    FMessage ask(UMenuItem::kCanSelectMessage);
    // The answers differ: -1 when there is no target at all, 0 when there is one but the message
    // names no entry or is of another kind.
    EXPECT_EQ(empty.handleMessage(&ask), -1);
    UPluginMenuTarget wrapper(&target);
    EXPECT_EQ(wrapper.handleMessage(&ask), 0) << "no entry to ask about";
    FMessage choose(UMenuItem::kSelectMessage);
    // Reports the message as handled even though no entry came with it; the next check shows that
    // the plug-in was not called.
    EXPECT_EQ(wrapper.handleMessage(&choose), 1);
    EXPECT_EQ(target.selected.size(), 1u) << "nothing chosen without an entry";
    FMessage other("Idle");
    EXPECT_EQ(wrapper.handleMessage(&other), 0);

    EXPECT_EQ(entry->setTarget(nullptr), kResultOk);
    EXPECT_EQ(entry->getTarget(), nullptr);
    menu->release();
    // The count was 3 with the entry, the wrapper and the test itself. Clearing the entry's target
    // gave one back.
    EXPECT_EQ(target.count, 2u) << "the wrapper above still holds it";
}

TEST_F(MenuInterfacesTest, pointersThatAreNotTheProgramsOwnAreRefused) {
    IMenu* menu = create<IMenu>();
    IMenuItem* entry = create<IMenuItem>();
    menu->addItem(entry, -1);
    ForeignEntry foreign;
    auto* impostor = new Impostor;
    // The cast chooses which base leads to FUnknown, as this object has one through each of its
    // two bases.
    IMenuItem* impostorEntry = query<IMenuItem>(static_cast<CmObject*>(impostor));

    // The two strangers fail for different reasons: the first doesn't answer the program's object
    // interface at all, the second does but is no entry. Checking just one of these would let the
    // other through.
    EXPECT_EQ(menuinterfaces::toMenuItem(static_cast<IMenuItem*>(&foreign)), nullptr);
    EXPECT_EQ(menuinterfaces::toMenuItem(impostorEntry), nullptr);
    EXPECT_EQ(menuinterfaces::toMenu(entry), nullptr) << "an entry is no menu";
    for (IMenuItem* stranger : {static_cast<IMenuItem*>(&foreign), impostorEntry}) {
        SCOPED_TRACE(titleOf(stranger));
        EXPECT_EQ(menu->addItem(stranger, -1), ::kInvalidArgument);
        // A stranger is rejected as an invalid argument before it matters whether it is in the
        // menu.
        EXPECT_EQ(menu->removeItem(stranger), ::kInvalidArgument);
        EXPECT_EQ(menu->getLeafIndex(stranger), -1);
        EXPECT_EQ(menu->countItems(), 1) << "nothing changed";
    }

    auto* bar = new UMenuBar;
    IMenuBar* plugInBar = query<IMenuBar>(bar);
    ASSERT_NE(plugInBar, nullptr);
    // The bar answers kResultFalse where a menu answers kInvalidArgument. It gives the same result
    // for a menu of the program that isn't in the bar, so a caller can't tell the two cases apart.
    EXPECT_EQ(plugInBar->addMenu(static_cast<IMenu*>(&foreign)), kResultFalse);
    EXPECT_EQ(plugInBar->removeMenu(static_cast<IMenu*>(&foreign)), kResultFalse);
    EXPECT_EQ(plugInBar->removeMenu(menu), kResultFalse) << "not in the bar";
    EXPECT_EQ(bar->countMenus(), 0);
    bar->release();
    impostor->release();
    menu->release();
}

TEST_F(MenuInterfacesTest, theMenuBarClassIdGivesTheApplicationsBar) {
    // This id doesn't make a new object as the others do: it looks up the application's bar and
    // gives null until one is set.
    EXPECT_EQ(create<IMenuBar>(), nullptr) << "no menu bar yet";

    auto* bar = new UMenuBar;
    auto* audio = new UMenu(String("Audio"));
    audio->setName(String("audio"));
    auto* plugins = new UMenu(String("Plug-ins"));
    // The name differs from the title on purpose: the paths below find "Plugins" while the title
    // reads "Plug-ins", so the search goes by names.
    plugins->setName(String("Plugins"));
    // A plain entry with a name, there to show that a path must end on a menu.
    UMenuItem* plain = plugins->addItem(String("Reverb"), 1, nullptr);
    plain->setName(String("X"));
    audio->insertItem(plugins, -1);
    bar->addMenu(audio);
    controller.setMenuBar(bar);

    IMenuBar* plugInBar = create<IMenuBar>();
    ASSERT_NE(plugInBar, nullptr);
    // The same object, but with different ownership: the pointer from create is a reference
    // released near the end, the one from query is borrowed.
    EXPECT_EQ(plugInBar, query<IMenuBar>(bar));
    EXPECT_EQ(plugInBar->countMenus(), 1);
    EXPECT_EQ(plugInBar->getMenu(0), menuinterfaces::menuInterface(audio));
    EXPECT_EQ(plugInBar->getMenu(1), nullptr);

    IMenu* wanted = menuinterfaces::menuInterface(plugins);
    struct Case {
        const char8* path;
        IMenu* found;
    };
    // A path is split at the slashes, its parts are trimmed, empty parts are skipped and case is
    // ignored: " Audio / Plugins " and "/Audio/Plugins/" both come down to Audio, Plugins. When no
    // part is left, as with " / ", nothing is found. "Audio/Plugins/X" fails because X is a plain
    // entry.
    const Case cases[] = {
        {"Audio/Plugins", wanted},
        {"AUDIO/plugins", wanted},
        {"Audio//Plugins", wanted},
        {" Audio / Plugins ", wanted},
        {"/Audio/Plugins/", wanted},
        {"Audio", menuinterfaces::menuInterface(audio)},
        {"Audio/Missing", nullptr},
        {"Audio/Plugins/X", nullptr},
        {"Video", nullptr},
        {"", nullptr},
        {" / ", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(plugInBar->findMenu(c.path), c.found);
    }

    IMenu* added = create<IMenu>();
    EXPECT_EQ(plugInBar->addMenu(added), kResultOk);
    EXPECT_EQ(bar->countMenus(), 2);
    EXPECT_EQ(plugInBar->removeMenu(added), kResultOk) << "the reference goes back to the caller";
    EXPECT_EQ(bar->countMenus(), 1);
    // Needed because of the removal: while the menu was in the bar, the bar owned this reference.
    added->release();
    EXPECT_EQ(plugInBar->update(), kResultFalse);
    plugInBar->release();
    // The controller lets go of the bar before the test gives up its own reference.
    controller.setMenuBar(nullptr);
    bar->release();
}

TEST_F(MenuInterfacesTest, aPopupSelectsTheChosenEntry) {
    // Has to exist before the menu pops up or attaches, as the platform menus come from it.
    FakePlatformMenus platform;
    PluginTarget target;
    IMenu* menu = create<IMenu>();
    IMenuItem* first = create<IMenuItem>();
    first->setTitle(u"First");
    first->setTag(4);
    first->setTarget(&target);
    menu->addItem(first, -1);
    IPopupMenu* popup = query<IPopupMenu>(menu);
    ASSERT_NE(popup, nullptr);

    int32 tag = -1;
    // No entry has been chosen yet, so the popup ends as if the user had closed it, and the target
    // hears nothing.
    EXPECT_EQ(popup->popup(10, 20, -1, &tag, IPopupMenu::kNoDefaultTag), kResultFalse) << "dismissed";
    EXPECT_TRUE(target.selected.empty());

    UMenu* own = menuinterfaces::toMenu(menu);
    // Attaching early creates the platform side of the menu, so that the choice can be planted
    // there before the popup opens.
    own->attachNative();
    ASSERT_NE(platform.of(own), nullptr);
    // The platform side works with the program's entries, so the plug-in's pointer has to be
    // converted first.
    platform.of(own)->chosen = menuinterfaces::toMenuItem(first);
    // One call does two things: it hands back the tag of the chosen entry, 4, and tells that
    // entry's target, so the caller need not select the entry again.
    EXPECT_EQ(popup->popup(10, 20, -1, &tag, IPopupMenu::kNoDefaultTag), kResultOk);
    EXPECT_EQ(tag, 4);
    EXPECT_EQ(target.selected, std::vector<IMenuItem*>{first});
    own->detachNative();
    // Comes before the target goes out of scope, so the entry still finds it alive when it lets go
    // of it.
    menu->release();
}
