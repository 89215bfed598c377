// `GTreeInformer`, what stands between one `GTree` and the tree views that show it: it answers
// the questions about the entries' data objects that the tree and the views cannot answer alone
// (titles, icons, columns, whether an object is a folder and what it holds, whether an edit is
// allowed), carries out the data model's side of removals, moves, renames and drops, keeps the
// list of attached views and tells them when an entry changed. Each browser subclasses it; the
// base answers every question neutrally (no title, no icon, not a folder, accepted; removals and
// moves of the model agreed; user moves and drops refused).
//
// `GTreeObjectsInformer` asks a list of member informers in turn.
//
// Window-free: views, icons, fonts and draw ports are only named here; the views attach through
// `IGTreeInformerView`, which the window side implements. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class CmContainer;
class GTree;
class GTreeEntry;
class UBitmap;
class UBitmapFont;
class UColumnList;
class UDrawPort;
class UKeyCode;
class URect;

// A view attached to an informer (a tree view of the window side). Holds no reference either
// way: a view attaches when made and detaches before it goes.
class IGTreeInformerView {
public:
    virtual ~IGTreeInformerView() = default;
    // The informer tells the view that entry changed (GTreeInformer::kViewRebuild and
    // kViewBatch; 0 before the entry's contents are rebuilt).
    virtual void informerEntryChanged(GTreeEntry* entry, int32 changeFlags) = 0;
    // The entries selected in the view, in its order.
    virtual void getSelectedEntries(std::vector<GTreeEntry*>& entries) const = 0;
    // Batched updates through the view's window: -1 without a window, 0 when it collects already,
    // 1 when it started collecting now. endCollectingUpdates stops and updates at once.
    virtual int32 beginCollectingUpdates() { return -1; }
    virtual void endCollectingUpdates() {}
};

// What the views draw with: colours, fonts, the default icons and the expand box. Fonts
// (`UBitmapFont`) and bitmaps (`UBitmap`) are objects of the graphics layer, held here as plain
// `CmObject`s with one reference each (none until set: the views then use the scheme's).
class GTreeAppearance {
public:
    static constexpr int32 kColourCount = 10;

    // The colours come from the installed default colours (see setDefaultColourSource).
    GTreeAppearance();
    GTreeAppearance(const GTreeAppearance& other);
    GTreeAppearance& operator=(const GTreeAppearance&) = delete;
    ~GTreeAppearance();

    // Releases fonts, bitmaps and the background and sets them to none; the colours become the given
    // defaults, else those of the installed source, else 0.
    void reset(const uint32* defaultColours = nullptr);
    // What fills kColourCount colours from the default scheme: the window side installs it when
    // the program starts (none before: the colours are 0). Answers the one installed before.
    using DefaultColourSource = void (*)(uint32* colours);
    static DefaultColourSource setDefaultColourSource(DefaultColourSource source);

    uint32 getColour(int32 index) const;
    void setColour(int32 index, uint32 colour);
    // Each setter releases what it replaces and holds what it gets.
    void setTextFont(CmObject* font);
    void setSecondFont(CmObject* font);
    void setDefaultIcons(CmObject* closed, CmObject* open);
    void setExpandBox(CmObject* closed, CmObject* open);
    // The views' background colour (a `UColor` of the graphics layer); none: the view's own.
    void setBackground(CmObject* colour);
    CmObject* getBackground() const { return background; }
    CmObject* getTextFont() const { return textFont; }
    CmObject* getSecondFont() const { return secondFont; }
    CmObject* getDefaultIcon(bool open) const { return open ? openIcon : closedIcon; }
    CmObject* getExpandBox(bool open) const { return open ? openBox : closedBox; }

private:
    uint32 colours[kColourCount] = {};
    CmObject* textFont = nullptr;
    CmObject* secondFont = nullptr;
    CmObject* closedIcon = nullptr;
    CmObject* openIcon = nullptr;
    CmObject* closedBox = nullptr;
    CmObject* openBox = nullptr;
    CmObject* background = nullptr;
};

class GTreeInformer : public CmObject {
public:
    CMOBJECT_CLASS(GTreeInformer, CmObject)

    // Informer flags.
    enum Flags : int32 {
        kNoRenaming = 0x01,         // entries are not renamed in place
        kClickSelectsOnly = 0x02,   // a click in a multiple selection makes the entry the only one
        kNoMoves = 0x04,            // the tree refuses every move; the views start no entry drags
        kNoDeleting = 0x08,         // the views leave "Delete" unhandled
        kNoActivation = 0x10,       // clicks, Return and "Open" do not reach onCellClick
        kHandlesCopy = 0x20,        // the views handle "Copy"
        kHandlesPaste = 0x40,       // the views handle "Paste"
        kSelectAllEverywhere = 0x80 // "Select All" selects every entry of a view
    };
    // The change flags views hear from entryChanged.
    enum ViewChange : int32 { kViewBatch = 0x100, kViewRebuild = 0x200 };
    // collectSelection's modes.
    enum SelectionMode : int32 { kSelectedEntries = 0, kSelectedObjects = 1 };

    // No tree, kClickSelectsOnly.
    GTreeInformer();
    // Holds tree (one reference) and becomes its informer when it has none.
    GTreeInformer(GTree* tree, int32 flags);
    // The same tree with a reference of its own, the same drop target, flags and appearance,
    // no views (they detach only from the informer they attached to); the copy does not become
    // the tree's informer.
    GTreeInformer(const GTreeInformer& other);
    GTreeInformer& operator=(const GTreeInformer&) = delete;
    // The tree loses this one's reference, and its informer when that is this one.
    ~GTreeInformer() override;

    CmObject* clone() const override { return new GTreeInformer(*this); }

    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }
    bool hasFlag(int32 flag) const { return (flags & flag) != 0; }
    GTreeEntry* getDropTarget() const { return dropTarget; }
    void setDropTarget(GTreeEntry* entry) { dropTarget = entry; }
    GTreeAppearance& getAppearance() { return appearance; }

    // Views attach when made and detach before they go.
    void addView(IGTreeInformerView* view);
    void removeView(IGTreeInformerView* view);
    int32 countViews() const { return int32(views.size()); }
    IGTreeInformerView* getViewer(int32 index) const;

    // The data behind entryOrObject (an entry, or the data object an entry holds) changed. With
    // rebuild, contents fetched on demand are fetched again; otherwise a sorted tree re-positions
    // the entry. Every view hears it (kViewRebuild, kViewBatch); with batch the views of the
    // first window change together.
    void entryChanged(CmObject* entryOrObject, bool batch, bool rebuild);

    // Appends each selected entry that passes accept (kSelectedObjects: its data object; entries
    // without one are skipped) of every attached view, or of viewer only, unless result holds
    // that very pointer already. True when anything was appended.
    bool collectSelection(CmContainer& result, int32 mode, IGTreeInformerView* viewer = nullptr);
    // The first data object of class className (base classes count) above the entry whose object
    // is equal to object; none when there is none.
    CmObject* findAncestorObject(CmObject* object, const char8* className) const;
    static CmObject* findAncestorObjectOfClass(const GTreeEntry* entry, const char8* className);

    // The questions, with their neutral answers.
    virtual const char16* getTitle(CmObject* object);
    virtual bool renameEntry(GTreeEntry* entry, const char16* newName);
    // 1: draw icon; -1: no icon and no space for one; 0: ask getEntryIcon.
    virtual int32 getObjectIcon(CmObject* object, bool open, UBitmap*& icon);
    virtual bool getEntryIcon(GTreeEntry* entry, bool open, UBitmap*& icon);
    virtual bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column,
                          int32 rowState);
    virtual bool getColumns(CmObject* object, UColumnList& columns, bool forContents);
    virtual bool isSelectColumn(int32 column);
    virtual bool onCellClick(GTreeEntry* entry, const URect& cell, int32 column, CmObject* view,
                             int32 clickKind);
    virtual bool editDone(GTreeEntry* entry, int32 column, CmObject* editControl, CmObject* context);
    virtual bool onKey(GTreeEntry* entry, CmObject* view, const UKeyCode& key);
    // False clears the expandable flag of a new entry holding object.
    virtual bool isFolder(CmObject* object, GTreeEntry* parent);
    // The filter of GTreeIterator::kFiltered and of collectSelection.
    virtual bool accept(GTreeEntry* entry);
    // On-demand contents: objects in the order wanted; options kInvertSorting and kKeepOrder.
    // The list hands over no references: the entries hold their objects as the tree's flags
    // say, and objects they do not hold must outlive them.
    virtual bool getSubObjects(CmObject* object, CmContainer& objects, int32& options);
    virtual bool getSubEntries(GTreeEntry* entry, CmContainer& objects, int32& options);
    // 1 or 0 answers GTree::hasChildren without fetching; -1: unknown.
    virtual int32 hasSubObjects(CmObject* object, bool foldersOnly);
    virtual bool insertObjects(CmContainer& objects, GTreeEntry* parent);
    // The data model's side of a removal or move; false stops the tree.
    virtual bool removeObjects(CmContainer& objects, CmObject* parentObject);
    virtual bool moveObjects(CmContainer& objects, CmObject* oldParentObject, CmObject* newParentObject);
    // 0 lets the view delete the entries itself.
    virtual int32 deleteEntries(const std::vector<GTreeEntry*>& entries);
    virtual bool moveEntries(const std::vector<GTreeEntry*>& entries, GTreeEntry* target);
    virtual bool copyEntries(const std::vector<GTreeEntry*>& entries, GTreeEntry* target);
    virtual int32 dropObjects(CmContainer& objects, GTreeEntry* target, CmObject* dragData);
    // Appends every object to result.
    virtual bool convertDropObjects(CmContainer& objects, CmContainer& result);
    // objectOrEntry onto targetObjectOrEntry (each an entry's object, or the entry itself).
    virtual bool canDrop(CmObject* objectOrEntry, CmObject* targetObjectOrEntry);
    virtual bool canRemove(CmObject* object, bool asPartOfParent);
    virtual bool canRename(CmObject* object);
    virtual int32 getNameColumn();
    virtual bool onExpanderClick(GTreeEntry* entry);
    // Folders first, then the titles ignoring case.
    virtual int32 compare(const GTreeEntry* a, const GTreeEntry* b);
    virtual void saveSelection(CmObject* selection, CmContainer& list);
    virtual CmObject* getEntryKey(GTreeEntry* entry);
    virtual GTreeEntry* findEntryByKey(GTreeEntry* entry, CmObject* key);
    virtual void restoreSelection(GTreeEntry* entry, CmObject* selection, CmContainer& list);
    virtual void mouseOver(GTreeEntry* entry, int32 row, int32 column);
    virtual CmObject* getSelectionObject(CmObject* object);
    virtual GTree* getTree() const;
    virtual UBitmapFont* getTextFont();
    virtual void selectionChanged(CmObject* view, int32 changeFlags, CmObject* context);

    // The options getSubObjects and getSubEntries may set.
    static constexpr int32 kInvertSorting = 0x1;
    static constexpr int32 kKeepOrder = 0x2;

protected:
    GTree* tree = nullptr;
    GTreeEntry* dropTarget = nullptr;
    int32 flags = kClickSelectsOnly;
    std::vector<IGTreeInformerView*> views;
    GTreeAppearance appearance;
};

// An informer that asks its members in list order (each held with one reference).
class GTreeObjectsInformer : public GTreeInformer {
public:
    CMOBJECT_CLASS(GTreeObjectsInformer, GTreeInformer)

    GTreeObjectsInformer() = default;
    GTreeObjectsInformer(GTree* tree, int32 flags) : GTreeInformer(tree, flags) {}
    // The members are shared, each with a reference of the copy's own.
    GTreeObjectsInformer(const GTreeObjectsInformer& other);
    ~GTreeObjectsInformer() override;

    CmObject* clone() const override { return new GTreeObjectsInformer(*this); }

    // Appends member (one reference added); none is ignored.
    void addInformer(GTreeInformer* member);
    int32 countInformers() const { return int32(members.size()); }

    const char16* getTitle(CmObject* object) override;
    int32 getObjectIcon(CmObject* object, bool open, UBitmap*& icon) override;
    bool getEntryIcon(GTreeEntry* entry, bool open, UBitmap*& icon) override;
    bool renameEntry(GTreeEntry* entry, const char16* newName) override;
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column,
                  int32 rowState) override;
    bool editDone(GTreeEntry* entry, int32 column, CmObject* editControl, CmObject* context) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    bool onCellClick(GTreeEntry* entry, const URect& cell, int32 column, CmObject* view,
                     int32 clickKind) override;
    bool getColumns(CmObject* object, UColumnList& columns, bool forContents) override;
    bool getSubObjects(CmObject* object, CmContainer& objects, int32& options) override;
    bool canRename(CmObject* object) override;
    int32 hasSubObjects(CmObject* object, bool foldersOnly) override;
    // True: asking stops at the first member that accepts, and an entry no member accepts is
    // still shown.
    bool accept(GTreeEntry* entry) override;

private:
    std::vector<GTreeInformer*> members;
};
