// A shown form of menus that records what the menus push into it, for tests of the menu model
// without a display. `FakePlatformMenus` installs itself as the maker while it lives; every form
// made then keeps its entries' titles in shown order and logs each call as one line:
// "insert <title> @<position>", "remove <title>", "update <title> <change>", "default @<position>".
// A popup answers the entry set with `chosen`, else the entry titled `FakePlatformMenus::popupChoice`
// (its own first, then one in a submenu; none: dismissed), for menus that are made and popped up
// in one go. A form keeps where its last popup was shown and for which view.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/values/menus/iplatformmenu.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/text.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

class FakePlatformMenu : public FObject, public IPlatformMenu {
public:
    FOBJECT_TYPE(FakePlatformMenu, FObject)
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IPlatformMenu::iid) {
            addRef();
            *obj = static_cast<IPlatformMenu*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    FakePlatformMenu(CmObject* owner, std::vector<std::string>* log, std::vector<FakePlatformMenu*>* made)
        : owner(owner), log(log), made(made) {
        made->push_back(this);
    }
    ~FakePlatformMenu() override { made->erase(std::find(made->begin(), made->end(), this)); }

    bool attach(UWindow*) override { return note("attach"), true; }
    bool detach(UWindow*) override { return note("detach"), true; }
    bool redraw(UWindow*) override { return note("redraw"), true; }
    void suspendRedraw() override {}
    int32 getNativeMenuId() override { return 0; }
    void resumeRedraw() override {}
    void flush() override {}
    bool isHandle(void* handle) override { return handle == this; }
    bool insertItem(UMenuItem* item, int32 position) override {
        if (refuseInsert || position < 0 || position > int32(shown.size())) return false;
        shown.insert(shown.begin() + position, item);
        note("insert " + utf8(item->getTitle()) + " @" + std::to_string(position));
        return true;
    }
    bool removeItem(UMenuItem* item) override {
        auto it = std::find(shown.begin(), shown.end(), item);
        if (it == shown.end()) return false;
        shown.erase(it);
        note("remove " + utf8(item->getTitle()));
        return true;
    }
    UMenuItem* popup(UMenu* menu, const UPoint& where, UView* view) override {
        note("popup");
        popupWhere = where;
        popupView = view;
        if (chosen || !choice || choice->empty() || !menu) return chosen;
        for (int32 i = 0; i < menu->countItems(); ++i)
            if (utf8(menu->getItem(i)->getTitle()) == *choice) return menu->getItem(i);
        // An entry of a submenu, as the user reaches it through its submenus.
        for (int32 i = 0; i < menu->countLeaves(); ++i)
            if (UMenuItem* leaf = menu->getLeaf(i); leaf && utf8(leaf->getTitle()) == *choice) return leaf;
        return nullptr;
    }
    void setDefaultItem(int32 position) override { note("default @" + std::to_string(position)); }
    bool complete() override { return true; }
    bool updateItem(UMenuItem* item, int32 change) override {
        note("update " + utf8(item->getTitle()) + " " + std::to_string(change));
        return change != IPlatformMenu::kVisibilityChanged;
    }

    // The shown entries' titles joined by "|".
    std::string shownTitles() const {
        std::string text;
        for (UMenuItem* item : shown) text += (text.empty() ? "" : "|") + utf8(item->getTitle());
        return text;
    }

    CmObject* owner;
    UMenuItem* chosen = nullptr;
    const std::string* choice = nullptr; // the title a popup chooses when nothing is chosen
    bool refuseInsert = false;
    // Where the last popup was shown (screen coordinates) and for which view.
    UPoint popupWhere;
    UView* popupView = nullptr;
    std::vector<UMenuItem*> shown;

private:
    void note(const std::string& line) { log->push_back(line); }
    std::vector<std::string>* log;
    std::vector<FakePlatformMenu*>* made;
};

class FakePlatformMenus {
public:
    FakePlatformMenus() {
        current() = this;
        previous = setPlatformMenuMaker(&make);
    }
    ~FakePlatformMenus() {
        setPlatformMenuMaker(previous);
        current() = nullptr;
    }
    FakePlatformMenus(const FakePlatformMenus&) = delete;
    FakePlatformMenus& operator=(const FakePlatformMenus&) = delete;

    // The form made for owner, or null.
    FakePlatformMenu* of(const CmObject* owner) const {
        for (FakePlatformMenu* menu : made)
            if (menu->owner == owner) return menu;
        return nullptr;
    }
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    std::vector<FakePlatformMenu*> made;
    // No form is made while set (the window side failing).
    bool failing = false;
    // The title of the entry that a popup of a form made here chooses ("": dismissed).
    std::string popupChoice;

private:
    static FakePlatformMenus*& current() {
        static FakePlatformMenus* installed = nullptr;
        return installed;
    }
    static IPlatformMenu* make(CmObject* owner) {
        FakePlatformMenus* self = current();
        if (!self || self->failing) return nullptr;
        auto* menu = new FakePlatformMenu(owner, &self->log, &self->made);
        menu->choice = &self->popupChoice;
        return menu;
    }
    PlatformMenuMaker previous = nullptr;
};
