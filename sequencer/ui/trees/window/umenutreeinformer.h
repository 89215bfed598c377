// `UMenuTreeInformer`: the informer of a menu shown as a tree, the menu tree selector's. It makes
// its own tree whose root holds the menu; an item with a sub-menu is a folder of the sub-menu's
// items in menu order (separators and disabled items left out). A search filter marks the
// items whose titles match and hides every item that neither matches, nor sits directly in the
// sub-menu of a matching item, nor leads down to a match. Clicking a leaf, or `chooseSelected`
// while one is selected, makes it the chosen item and asks the view's window to close; an
// optional chooser must agree first. Entries are neither renamed nor moved. Main thread only.
#pragma once

#include "sequencer/ui/trees/gtreeinformer.h"

class FObjectDescriptionList;
class UMenu;
class UMenuItem;
class UValue;

// The optional judge of a menu tree's choice, implemented by a `CmObject` handed to
// `UMenuTreeInformer::setChooser`.
class IMenuTreeChooser {
public:
    // Whether the item may be chosen by a click of that kind.
    virtual bool canChoose(UMenuItem* item, int32 clickKind) = 0;

protected:
    ~IMenuTreeChooser() = default;
};

class UMenuTreeInformer : public GTreeInformer {
public:
    CMOBJECT_CLASS(UMenuTreeInformer, GTreeInformer)

    // The integer properties a search puts on the menu items (1: yes; missing: no).
    static constexpr const char8* kIsMatchAttribute = "kIsMatchInMenuTree";
    static constexpr const char8* kIsHiddenAttribute = "kIsHiddenInMenuTree";
    // Entries are neither renamed nor moved.
    static constexpr int32 kMenuTreeFlags = kNoRenaming | kNoMoves;
    // At most this many sub-menu entries: the tree opens fully expanded.
    static constexpr int32 kExpandAllLimit = 3;

    UMenuTreeInformer();
    // A tree over menu (its root holds the menu; entries hold their items). chooseValue, when
    // given, is enabled exactly while a leaf item is selected; both hold one reference.
    UMenuTreeInformer(UMenu* menu, UValue* chooseValue);
    UMenuTreeInformer(const UMenuTreeInformer&) = delete;
    UMenuTreeInformer& operator=(const UMenuTreeInformer&) = delete;
    ~UMenuTreeInformer() override;

    CmObject* clone() const override { return nullptr; }

    UMenu* getMenu() const { return menu; }
    // The leaf the user chose; none until then.
    UMenuItem* getChosenItem() const { return chosenItem; }
    // chooser: a `CmObject` implementing `IMenuTreeChooser` (held with one reference); none
    // clears it.
    void setChooser(CmObject* chooser);
    CmObject* getChooser() const { return chooser; }

    // Non-empty text expands everything, marks the matching items and hides what the search
    // leaves out; empty text shows every item again. The views hear that the root changed.
    void setFilter(const char16* text);
    // The first selected object of any view, when it is a leaf item, becomes the chosen item
    // and the first view's window is asked to close.
    void chooseSelected();
    // After the popup is built: everything fetched, all expanded when at most kExpandAllLimit
    // sub-menu entries, the first checked item selected and scrolled into view.
    void prepareOpen();

    const char16* getTitle(CmObject* object) override;
    int32 getObjectIcon(CmObject* object, bool open, UBitmap*& icon) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    bool getSubObjects(CmObject* object, CmContainer& objects, int32& options) override;
    bool accept(GTreeEntry* entry) override;
    bool onCellClick(GTreeEntry* entry, const URect& cell, int32 column, CmObject* view,
                     int32 clickKind) override;
    void selectionChanged(CmObject* view, int32 changeFlags, CmObject* context) override;

    // The item an object stands for, or null.
    static UMenuItem* asMenuItem(CmObject* object);
    // Whether the item carries the property with value 1 (a missing one is no).
    static bool hasMark(const UMenuItem* item, const char8* key);

private:
    // Marks visibility below menu; true when anything at this level or below matched.
    bool markVisible(UMenu* level, bool ownerMatched);
    void buildSearchIndex();
    void addToIndex(UMenu* level);
    // Removes the property from every item held in the tree.
    void clearMarks(const char8* key);
    // Removes both search marks from every item of level and of its sub-menus.
    static void clearMenuMarks(UMenu* level);
    void closeWindowOf(CmObject* view);

    UValue* chooseValue = nullptr;
    CmObject* chooser = nullptr;
    UMenuItem* chosenItem = nullptr;
    UMenu* menu = nullptr;
    FObjectDescriptionList* searchIndex = nullptr;
};
