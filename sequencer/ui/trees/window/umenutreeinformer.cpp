/*
 * Presents a menu as a tree whose objects are the menu items themselves, and lets the user filter
 * it and pick an item. The tree asks getSubObjects for a folder's items and accept whether an
 * entry may show. setFilter writes match and hidden marks into the items' attributes, which accept
 * then reads, so the marks live in the menu and are removed in the destructor. A choice, by
 * onCellClick or chooseSelected, is stored in chosenItem and closes the viewer's window.
 * prepareOpen expands the tree and selects the checked item, for which a viewer has to be attached
 * first.
 */
#include "sequencer/ui/trees/window/umenutreeinformer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fobjectdescription.h"
#include "sequencer/base/strings/fstringmatcher.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <unordered_map>

CMOBJECT_REGISTER(UMenuTreeInformer, GTreeInformer, 0)

namespace {

// Calls visit for every entry below (and not including) entry, depth first.
template <typename Visit> void forEachMenuTreeEntry(GTreeEntry* entry, Visit&& visit) {
    // An entry is visited before its sub entries, and its next sibling is read after the visit, so
    // visit must not remove entries.
    if (!entry) return;
    for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling()) {
        visit(sub);
        forEachMenuTreeEntry(sub, visit);
    }
}

bool isMenuTreeLeaf(UMenuItem* item) {
    return item && !item->getSubMenu();
}

} // namespace

UMenuTreeInformer::UMenuTreeInformer() = default;

UMenuTreeInformer::UMenuTreeInformer(UMenu* shown, UValue* choose) : chooseValue(choose), menu(shown) {
    flags = kMenuTreeFlags;
    // The informer holds the tree's only reference from the start.
    tree = new GTree(nullptr, shown, GTree::kSharesObjects);
    tree->setInformer(this);
    if (chooseValue) chooseValue->addRef();
}

// The menu is walked here, so it must still be alive when the informer goes.
UMenuTreeInformer::~UMenuTreeInformer() {
    // The marks of a search do not outlive the tree that showed it; the search marked items of
    // the whole menu, the disabled ones the tree leaves out as well.
    if (tree && menu) clearMenuMarks(menu);
    if (searchIndex) searchIndex->release();
    if (chooser) chooser->release();
    if (chooseValue) chooseValue->release();
}

// Checks the type by name before the cast; null and other kinds of object give null, which the
// callers take as "not a menu item".
UMenuItem* UMenuTreeInformer::asMenuItem(CmObject* object) {
    return object && object->isTypeOf("UMenuItem") ? static_cast<UMenuItem*>(object) : nullptr;
}

// An item without the attribute reads as 0, so a missing mark and a removed one are the same.
bool UMenuTreeInformer::hasMark(const UMenuItem* item, const char8* key) {
    return item && item->getProperty(key, 0) == 1;
}

void UMenuTreeInformer::setChooser(CmObject* object) {
    if (object == chooser) return;
    // The new object is held before the old one is let go, in case the old one has the last
    // reference to it.
    if (object) object->addRef();
    if (chooser) chooser->release();
    chooser = object;
}

// --- the informer's answers ----------------------------------------------------------------------

const char16* UMenuTreeInformer::getTitle(CmObject* object) {
    UMenuItem* item = asMenuItem(object);
    return item ? item->getTitle().text16() : nullptr;
}

int32 UMenuTreeInformer::getObjectIcon(CmObject*, bool, UBitmap*&) {
    return 0;
}

// A submenu makes a folder even when it's empty or all its items are disabled; such a folder
// simply lists nothing.
bool UMenuTreeInformer::isFolder(CmObject* object, GTreeEntry*) {
    UMenuItem* item = asMenuItem(object);
    return item && item->getSubMenu();
}

bool UMenuTreeInformer::getSubObjects(CmObject* object, CmContainer& objects, int32& options) {
    UMenuItem* item = asMenuItem(object);
    UMenu* level = item ? item->getSubMenu() : nullptr;
    if (!level) return false;
    for (int32 i = 0; i < level->countItems(); ++i) {
        UMenuItem* sub = level->getItem(i);
        // Separators and disabled items never become entries, so the tree can hold fewer items
        // than the menu that the search walks.
        if (!sub || sub->isSeparator() || !sub->isEnabled()) continue;
        objects.add(sub);
    }
    options |= kKeepOrder;
    return true;
}

bool UMenuTreeInformer::accept(GTreeEntry* entry) {
    // The root and entries that aren't menu items can't be filtered out; for the rest the hidden
    // mark from markVisible decides.
    if (!entry || !tree || entry == tree->getRoot()) return true;
    UMenuItem* item = asMenuItem(entry->getObject());
    return !item || !hasMark(item, kIsHiddenAttribute);
}

bool UMenuTreeInformer::onCellClick(GTreeEntry* entry, const URect&, int32, CmObject* view, int32 clickKind) {
    UMenuItem* item = entry ? asMenuItem(entry->getObject()) : nullptr;
    if (!isMenuTreeLeaf(item)) return false;
    // A chooser that doesn't implement IMenuTreeChooser has no veto. A refused click records
    // nothing and leaves the window open.
    if (auto* judge = dynamic_cast<IMenuTreeChooser*>(chooser))
        if (!judge->canChoose(item, clickKind)) return false;
    // Recorded before the window is told to close, so that the choice is in place by the time it's
    // gone.
    chosenItem = item;
    closeWindowOf(view);
    return true;
}

void UMenuTreeInformer::selectionChanged(CmObject* view, int32, CmObject*) {
    if (!chooseValue) return;
    CmArray selected;
    collectSelection(selected, kSelectedObjects, dynamic_cast<IGTreeInformerView*>(view));
    // Enabled when the first selected object is an item without a submenu; an empty selection or a
    // folder disables it.
    chooseValue->plugSetEnabled(selected.count() > 0 && isMenuTreeLeaf(asMenuItem(selected.at(0))));
}

// --- the search --------------------------------------------------------------------------------

void UMenuTreeInformer::clearMarks(const char8* key) {
    forEachMenuTreeEntry(tree->getRoot(), [key](GTreeEntry* entry) {
        if (UMenuItem* item = asMenuItem(entry->getObject()))
            if (FAttributes* properties = item->getAttributes()) properties->remove(key);
    });
}

void UMenuTreeInformer::clearMenuMarks(UMenu* level) {
    for (int32 i = 0; i < level->countItems(); ++i) {
        UMenuItem* item = level->getItem(i);
        if (!item) continue;
        if (FAttributes* properties = item->getAttributes()) {
            properties->remove(kIsMatchAttribute);
            properties->remove(kIsHiddenAttribute);
        }
        if (UMenu* sub = item->getSubMenu()) clearMenuMarks(sub);
    }
}

// Adds disabled items too, and needs searchIndex to exist, which buildSearchIndex sees to.
void UMenuTreeInformer::addToIndex(UMenu* level) {
    for (int32 i = 0; i < level->countItems(); ++i) {
        UMenuItem* item = level->getItem(i);
        if (!item || item->isSeparator()) continue;
        searchIndex->add(item, item->getTitle().text16(), nullptr);
        if (UMenu* sub = item->getSubMenu()) addToIndex(sub);
    }
}

// Runs on the first non-empty filter; later searches reuse the index until the destructor releases
// it. Without a menu the index is still made, just empty.
void UMenuTreeInformer::buildSearchIndex() {
    searchIndex = new FObjectDescriptionList;
    if (menu) addToIndex(menu);
}

// Decides which items show, and returns whether this level or one below holds a match. If a folder
// has Open, which matches, and Save, which doesn't, Open stays, Save is hidden, and the folder
// stays because of Open. If the folder itself matches, both stay.
bool UMenuTreeInformer::markVisible(UMenu* level, bool ownerMatched) {
    bool any = false;
    for (int32 i = 0; i < level->countItems(); ++i) {
        UMenuItem* item = level->getItem(i);
        if (!item || item->isSeparator()) continue;
        const bool matched = hasMark(item, kIsMatchAttribute);
        UMenu* sub = item->getSubMenu();
        // The submenu is walked whether or not the item matched, so the hidden marks below it are
        // always brought up to date.
        const bool below = sub && markVisible(sub, matched);
        if (matched || ownerMatched || below) {
            if (FAttributes* properties = item->getAttributes()) properties->remove(kIsHiddenAttribute);
        } else {
            item->useAttributes().setInt(kIsHiddenAttribute, 1);
        }
        // ownerMatched is left out: an item shown just because its folder matched must not count
        // as a match for the levels above.
        any = any || matched || below;
    }
    return any;
}

void UMenuTreeInformer::setFilter(const char16* text) {
    if (!tree) return;
    if (text && *text) {
        // Fetched first, because clearMarks and the expanding work on entries that exist in the
        // tree.
        tree->fetchAll();
        tree->setAllExpanded(true);
        if (searchIndex)
            clearMarks(kIsMatchAttribute);
        else
            buildSearchIndex();
        // The index holds the items as plain interfaces: they are found again by address.
        std::unordered_map<FUnknown*, UMenuItem*> items;
        // The lambda gets itself as a parameter, since it can't call itself by name.
        auto collect = [&items](UMenu* level, auto&& self) -> void {
            for (int32 i = 0; i < level->countItems(); ++i) {
                UMenuItem* item = level->getItem(i);
                if (!item || item->isSeparator()) continue;
                // Cast to FUnknown before use as a key, since that base may lie at another address
                // than the item itself.
                items[static_cast<FUnknown*>(item)] = item;
                if (UMenu* sub = item->getSubMenu()) self(sub, self);
            }
        };
        if (menu) collect(menu, collect);

        FStringMatcher matcher(text);
        IStringMatchList* matches = matcher.matchList(searchIndex);
        if (matches) {
            for (int32 i = 0; i < matches->count(); ++i) {
                IObjectDescription* description = matches->getDescription(i);
                auto found = description ? items.find(description->getObject()) : items.end();
                if (found != items.end() && found->second)
                    found->second->useAttributes().setInt(kIsMatchAttribute, 1);
            }
            matches->release();
        }
        // Runs even when the matcher gave no list; with no match marks set, it hides all items.
        if (menu) markVisible(menu, false);
    } else {
        // Removing the hidden marks is enough to show everything again, as accept doesn't look at
        // match marks.
        clearMarks(kIsHiddenAttribute);
    }
    // The marks have changed but the entries haven't, so the tree and its viewers must be told to
    // work out their rows again.
    tree->invalidateRows();
    entryChanged(tree->getRoot(), true, false);
}

// --- choosing and opening --------------------------------------------------------------------------

void UMenuTreeInformer::closeWindowOf(CmObject* view) {
    // Callers may pass null or an object that isn't a view; both are ignored, as is a view without
    // a window.
    if (!view || !view->isTypeOf("UView")) return;
    if (UWindow* window = static_cast<UView*>(view)->getWindow()) UWindow::postClose(window);
}

void UMenuTreeInformer::chooseSelected() {
    CmArray selected;
    collectSelection(selected, kSelectedObjects);
    UMenuItem* item = selected.count() > 0 ? asMenuItem(selected.at(0)) : nullptr;
    if (!isMenuTreeLeaf(item)) return;
    chosenItem = item;
    // With no viewer attached the choice is still recorded, but there is no window to close.
    if (countViews() > 0) closeWindowOf(dynamic_cast<CmObject*>(getViewer(0)));
}

void UMenuTreeInformer::prepareOpen() {
    if (!tree) return;
    // The walks below see fetched entries only, so this has to come first.
    tree->fetchAll();
    int32 folders = 0;
    forEachMenuTreeEntry(tree->getRoot(), [&folders](GTreeEntry* entry) {
        UMenuItem* item = asMenuItem(entry->getObject());
        if (item && item->getSubMenu()) ++folders;
    });
    // A small menu opens fully expanded, the limit itself included; a larger one keeps its folders
    // as they are.
    if (folders <= kExpandAllLimit) tree->setAllExpanded(true);
    GTreeEntry* checked = nullptr;
    forEachMenuTreeEntry(tree->getRoot(), [&checked](GTreeEntry* entry) {
        UMenuItem* item = asMenuItem(entry->getObject());
        // Keeps the first checked item in depth-first order if several are checked.
        if (!checked && item && item->isChecked()) checked = entry;
    });
    auto* viewer = countViews() > 0 ? dynamic_cast<GTreeViewerBase*>(getViewer(0)) : nullptr;
    if (!checked || !viewer) return;
    viewer->selectEntries({checked}, true, true);
}
