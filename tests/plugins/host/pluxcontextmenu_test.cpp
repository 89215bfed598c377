// The context menu a plug-in editor gets: the flattened host menu with the plug-in's own entries
// behind one separator, the calls back into the plug-in when its entry is chosen, a host entry run
// by tag, the popup through the host menu's shown form, and the operations in their slots.
#include "sequencer/plugins/host/pluxcontextmenu.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/ui/fakeplatformmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A plug-in's target of either kind: records the tags it is called with.
class RecordingMenuTarget : public FObject, public IPluxContextMenuTarget, public IPluxContextMenuTargetEx {
public:
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult executeMenuItem(int32 tag) override {
        tags.push_back(tag);
        return kResultOk;
    }
    std::vector<int32> tags;
};

// A host entry's target: records the tags of the "MenuSelect"s it receives.
class RecordingHostTarget : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(UMenuItem::kSelectMessage))
            tags.push_back(static_cast<int32>(message->getInt(UMenuItem::kTagAttribute)));
        return 1;
    }
    std::vector<int32> tags;
};

Plux::ContextMenuItem menuEntry(const char16* name, int32 tag, int32 flags = 0) {
    Plux::ContextMenuItem item{};
    for (int32 i = 0; name[i] && i < Plux::kString128Units - 1; ++i) item.name[i] = name[i];
    item.tag = tag;
    item.flags = flags;
    return item;
}

// A menu whose host part is "Automate", the submenu "More" with "A" and a disabled "B", a
// separator and "Last", flattened as the host does before the plug-in sees it.
struct HostMenuFixture {
    HostMenuFixture() : view(new CmObject), menu(new PluxContextMenu(nullptr, view)) {
        UMenu* host = menu->getHostMenu();
        host->addItem(String("Automate"), 10, &hostTarget);
        auto* more = new UMenu(String("More"));
        more->addItem(String("A"), 11, &hostTarget);
        more->addItem(String("B"), 12, &hostTarget)->setEnabled(false);
        host->addItem(more);
        host->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        host->addItem(String("Last"), 13, &hostTarget);
        menu->updateItemIds();
    }
    ~HostMenuFixture() {
        menu->release();
        view->release();
    }
    // Every entry of the flattened menu as "name tag flags".
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int32 i = 0; i < menu->getItemCount(); ++i) {
            Plux::ContextMenuItem item{};
            if (menu->getItem(i, item, static_cast<IPluxContextMenuTarget**>(nullptr)) != kResultOk) {
                out.push_back("<refused>");
                continue;
            }
            std::string name;
            for (const char16* c = item.name; *c; ++c) name += static_cast<char>(*c);
            out.push_back(name + " " + std::to_string(item.tag) + " " + std::to_string(item.flags));
        }
        return out;
    }

    RecordingHostTarget hostTarget;
    RecordingMenuTarget plugTarget;
    CmObject* view;
    PluxContextMenu* menu;
};

// Calls the operation in a slot of the interface at pointer, the way a compiled plug-in does.
template <class R, class... Args> R callMenuSlot(void* pointer, int slot, Args... args) {
    void** table = *static_cast<void***>(pointer);
    using Function = R (*)(void*, Args...);
    return reinterpret_cast<Function>(table[slot])(pointer, args...);
}

} // namespace

TEST(PluxContextMenu, readsTheHostMenuFlattenedAndThePluginsEntriesBehindOneSeparator) {
    HostMenuFixture fixture;
    IPluxContextMenu* menu = fixture.menu;
    EXPECT_EQ(fixture.rows(), (std::vector<std::string>{"Automate 10 0", "More 0 10", "A 11 0", "B 12 2",
                                                        " 0 17", " 0 1", "Last 13 0"}));

    struct Added {
        const char16* name;
        int32 tag;
        int32 flags;
    };
    const Added added[] = {
        {u"Plug One", 100, 0},
        {u"Group", 0, Plux::kContextItemGroupStart},
        {u"Inner", 101, Plux::kContextItemChecked},
        {u"", 0, Plux::kContextItemGroupEnd},
        {u"", 0, Plux::kContextItemSeparator},
        // Disabled alone opens no submenu.
        {u"Off", 102, Plux::kContextItemDisabled},
    };
    for (const Added& entry : added)
        EXPECT_EQ(menu->addItem(menuEntry(entry.name, entry.tag, entry.flags), &fixture.plugTarget),
                  kResultOk);

    const std::vector<std::string> expected = {
        "Automate 10 0", "More 0 10",      "A 11 0",     "B 12 2",      " 0 17", " 0 1", "Last 13 0",
        " 0 1",          "Plug One 100 0", "Group 0 10", "Inner 101 0", " 0 17", " 0 1", "Off 102 2",
    };
    EXPECT_EQ(fixture.rows(), expected);

    // The plug-in's entries sit in the host menu as it was built.
    UMenu* host = fixture.menu->getHostMenu();
    UMenu* group = host->findSubMenu(String("Group"));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->findItemByTag(101)->isChecked());
    EXPECT_FALSE(host->findItemByTag(102)->isEnabled());
    EXPECT_EQ(host->findItemByTag(102)->getSubMenu(), nullptr);
}

TEST(PluxContextMenu, refusesWhatItCannotRead) {
    HostMenuFixture fixture;
    Plux::ContextMenuItem item{};
    IPluxContextMenuTarget* target = nullptr;
    struct Case {
        int32 index;
        tresult result;
    };
    const Case cases[] = {{-1, kResultFalse}, {7, kResultFalse}, {0, kResultOk}, {6, kResultOk}};
    for (const Case& c : cases) EXPECT_EQ(fixture.menu->getItem(c.index, item, &target), c.result) << c.index;

    // An entry taken out of the host menu after the flattening reads as refused.
    fixture.menu->getHostMenu()->removeItemAt(3);
    EXPECT_EQ(fixture.menu->getItem(6, item, &target), kResultFalse);

    // Entries cannot be removed, through either menu interface.
    Plux::ContextMenuItem entry = menuEntry(u"A", 11);
    EXPECT_EQ(static_cast<IPluxContextMenu*>(fixture.menu)->removeItem(entry, &fixture.plugTarget),
              kNotImplemented);
    EXPECT_EQ(static_cast<IPluxContextMenuEx*>(fixture.menu)->removeItem(entry, &fixture.plugTarget),
              kNotImplemented);
}

TEST(PluxContextMenu, aGroupEndOutsideAnyGroupLeavesNoMenuForFurtherEntries) {
    HostMenuFixture fixture;
    IPluxContextMenu* menu = fixture.menu;
    EXPECT_EQ(menu->addItem(menuEntry(u"", 0, Plux::kContextItemGroupEnd), &fixture.plugTarget), kResultOk);
    EXPECT_EQ(menu->addItem(menuEntry(u"Late", 7), &fixture.plugTarget), kResultFalse);
    EXPECT_EQ(fixture.menu->getHostMenu()->findItemByTag(7), nullptr);
}

TEST(PluxContextMenu, choosingAPluginEntryCallsThePluginOnceWithItsTag) {
    FakePlatformMenus shown;
    HostMenuFixture fixture;
    IPluxContextMenu* menu = fixture.menu;
    IPluxContextMenuEx* extended = fixture.menu;
    RecordingMenuTarget extendedTarget;
    menu->addItem(menuEntry(u"Plug One", 100), &fixture.plugTarget);
    extended->addItem(menuEntry(u"Plug Two", 200), static_cast<IPluxContextMenuTargetEx*>(&extendedTarget));

    struct Case {
        std::string choice;
        std::vector<int32> plain;
        std::vector<int32> extended;
        std::vector<int32> host;
    };
    const Case cases[] = {
        {"Plug One", {100}, {}, {}},
        {"Plug Two", {100}, {200}, {}},
        {"A", {100}, {200}, {11}},
        // Dismissed: nothing runs, the menu was shown all the same.
        {"", {100}, {200}, {11}},
    };
    for (const Case& c : cases) {
        shown.popupChoice = c.choice;
        EXPECT_EQ(menu->popup(5, 6), kResultOk) << c.choice;
        EXPECT_EQ(fixture.plugTarget.tags, c.plain) << c.choice;
        EXPECT_EQ(extendedTarget.tags, c.extended) << c.choice;
        EXPECT_EQ(fixture.hostTarget.tags, c.host) << c.choice;
    }
    // The shown form is made for each popup and gone after it.
    EXPECT_EQ(shown.of(fixture.menu->getHostMenu()), nullptr);

    // The entry's target as the plug-in reads it back: its own for its entries, else the menu's,
    // which runs the host entry.
    IPluxContextMenuTarget* target = nullptr;
    Plux::ContextMenuItem item{};
    ASSERT_EQ(menu->getItem(8, item, &target), kResultOk);
    EXPECT_EQ(item.tag, 100);
    EXPECT_EQ(target, static_cast<IPluxContextMenuTarget*>(&fixture.plugTarget));
    IPluxContextMenuTargetEx* targetEx = nullptr;
    ASSERT_EQ(extended->getItem(9, item, &targetEx), kResultOk);
    EXPECT_EQ(targetEx, static_cast<IPluxContextMenuTargetEx*>(&extendedTarget));
    ASSERT_EQ(menu->getItem(2, item, &target), kResultOk);
    EXPECT_EQ(target, static_cast<IPluxContextMenuTarget*>(fixture.menu));
    EXPECT_EQ(target->executeMenuItem(item.tag), kResultOk);
    EXPECT_EQ(fixture.hostTarget.tags, (std::vector<int32>{11, 11}));
}

TEST(PluxContextMenu, runsAHostEntryByTagAnywhereInTheMenu) {
    HostMenuFixture fixture;
    struct Case {
        int32 tag;
        tresult result;
        std::vector<int32> run;
    };
    const Case cases[] = {{13, kResultOk, {13}}, {12, kResultOk, {13, 12}}, {99, kResultFalse, {13, 12}}};
    for (const Case& c : cases) {
        EXPECT_EQ(fixture.menu->executeMenuItem(c.tag), c.result) << c.tag;
        EXPECT_EQ(fixture.hostTarget.tags, c.run) << c.tag;
    }
}

TEST(PluxContextMenu, popsUpOnlyWithAViewAndAShownForm) {
    HostMenuFixture fixture;
    // No shown form can be made without the window side.
    EXPECT_EQ(fixture.menu->popup(0, 0), kResultFalse);

    FakePlatformMenus shown;
    auto* viewless = new PluxContextMenu(nullptr, nullptr);
    viewless->getHostMenu()->addItem(String("A"), 1, nullptr);
    viewless->updateItemIds();
    EXPECT_EQ(viewless->popup(0, 0), kResultFalse);
    viewless->release();

    auto* view = new CmObject;
    auto* empty = new PluxContextMenu(nullptr, view);
    EXPECT_EQ(empty->popup(0, 0), kResultFalse);
    empty->release();
    view->release();
    EXPECT_TRUE(shown.takeLog().empty());
}

TEST(PluxContextMenu, holdsOwnerViewAndTargetsUntilItGoes) {
    auto* owner = new CmObject;
    auto* view = new CmObject;
    auto* target = new RecordingMenuTarget;
    auto* menu = new PluxContextMenu(owner, view);
    menu->addItem(menuEntry(u"Mine", 3), static_cast<IPluxContextMenuTarget*>(target));
    EXPECT_EQ(owner->addRef(), 3u);
    EXPECT_EQ(view->addRef(), 3u);
    EXPECT_EQ(target->addRef(), 3u);
    owner->release();
    view->release();
    target->release();
    menu->release();
    EXPECT_EQ(owner->release(), 0u);
    EXPECT_EQ(view->release(), 0u);
    EXPECT_EQ(target->release(), 0u);
}

// A plug-in may add an entry bound to the target the menu hands out for host entries, the menu
// itself (copying host entries into a group of its own does that). Choosing such an entry runs
// the host entry of its tag once, an entry without one runs nothing (no endless call back into
// the menu), and the menu still goes when its last holder lets it go.
TEST(PluxContextMenu, anEntryBoundToTheMenuItselfRunsOnceAndLetsTheMenuGo) {
    auto* owner = new CmObject;
    RecordingHostTarget hostTarget;
    auto* menu = new PluxContextMenu(owner, nullptr);
    menu->getHostMenu()->addItem(String("Automate"), 10, &hostTarget);
    menu->updateItemIds();
    Plux::ContextMenuItem item{};
    IPluxContextMenuTarget* own = nullptr;
    ASSERT_EQ(menu->getItem(0, item, &own), kResultOk);
    ASSERT_EQ(own, static_cast<IPluxContextMenuTarget*>(menu));
    IPluxContextMenuTargetEx* ownEx = nullptr;
    ASSERT_EQ(menu->getItem(0, item, &ownEx), kResultOk);

    struct Case {
        const char16* name;
        int32 tag;
        bool extended;
        std::vector<int32> hostRuns;
    };
    const Case cases[] = {
        {u"Automate again", 10, false, {10}},
        {u"Nothing behind it", 77, false, {}},
        {u"Nothing behind it (Ex)", 78, true, {}},
    };
    for (const Case& c : cases) {
        hostTarget.tags.clear();
        if (c.extended)
            ASSERT_EQ(menu->addItem(menuEntry(c.name, c.tag), ownEx), kResultOk);
        else
            ASSERT_EQ(menu->addItem(menuEntry(c.name, c.tag), own), kResultOk);
        UMenuItem* added = menu->getHostMenu()->getItem(menu->getHostMenu()->countItems() - 1);
        ASSERT_NE(added, nullptr);
        added->select();
        EXPECT_EQ(hostTarget.tags, c.hostRuns) << c.tag;
    }
    menu->release();
    EXPECT_EQ(owner->release(), 0u) << "the menu went and let its owner go";
}

TEST(PluxContextMenu, answersItsFourInterfacesWithTheOperationsInTheirSlots) {
    HostMenuFixture fixture;
    FakePlatformMenus shown;
    shown.popupChoice = "Last";
    const TUID ids[] = {IPluxContextMenu::iid, IPluxContextMenuEx::iid};
    // Each pass adds an entry, the first behind the separator.
    int32 count = 7;
    for (const TUID& id : ids) {
        void* part = nullptr;
        ASSERT_EQ(fixture.menu->queryInterface(id, &part), kResultOk);
        static_cast<FUnknown*>(part)->release();
        EXPECT_EQ((callMenuSlot<int32>(part, 3)), count) << "getItemCount";
        Plux::ContextMenuItem item{};
        void* target = nullptr;
        EXPECT_EQ((callMenuSlot<tresult, int32, Plux::ContextMenuItem*, void**>(part, 4, 6, &item, &target)),
                  kResultOk);
        EXPECT_EQ(item.tag, 13) << "getItem";
        EXPECT_NE(target, nullptr);
        Plux::ContextMenuItem entry = menuEntry(u"Slot", 50);
        void* plugTarget =
            id == IPluxContextMenu::iid
                ? static_cast<void*>(static_cast<IPluxContextMenuTarget*>(&fixture.plugTarget))
                : static_cast<void*>(static_cast<IPluxContextMenuTargetEx*>(&fixture.plugTarget));
        EXPECT_EQ((callMenuSlot<tresult, const Plux::ContextMenuItem*, void*>(part, 5, &entry, plugTarget)),
                  kResultOk)
            << "addItem";
        count = count == 7 ? 9 : count + 1;
        EXPECT_EQ(fixture.menu->getItemCount(), count);
        EXPECT_EQ((callMenuSlot<tresult, const Plux::ContextMenuItem*, void*>(part, 6, &entry, plugTarget)),
                  kNotImplemented)
            << "removeItem";
        EXPECT_EQ((callMenuSlot<tresult, int32, int32>(part, 7, 1, 2)), kResultOk) << "popup";
    }
    EXPECT_EQ(fixture.hostTarget.tags, (std::vector<int32>{13, 13}));

    const TUID targetIds[] = {IPluxContextMenuTarget::iid, IPluxContextMenuTargetEx::iid};
    for (const TUID& id : targetIds) {
        void* part = nullptr;
        ASSERT_EQ(fixture.menu->queryInterface(id, &part), kResultOk);
        static_cast<FUnknown*>(part)->release();
        EXPECT_EQ((callMenuSlot<tresult, int32>(part, 3, 10)), kResultOk) << "executeMenuItem";
    }
    EXPECT_EQ(fixture.hostTarget.tags, (std::vector<int32>{13, 13, 10, 10}));
}
