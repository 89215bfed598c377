// The tree viewers: the views that show the entries of a `GTree` as rows, each asking the tree's
// informer (`GTreeInformer`) everything about the entries' data (titles, icons, columns,
// permissions).
//
// `GTreeViewerBase` holds what every tree viewer shares: the informer and its tree, the option
// bits, the column list, the focus entry (the anchor of range selection, drawn with the focus
// frame), the selection of entries, margins, the row geometry's hooks and the state an in-place
// edit keeps. `GTreeViewer` shows the whole tree as an indented outline with tree lines, expand
// boxes, icons and titles, keeps the current folder (the folder most recently focused, drawn
// open), expands and collapses entries, scrolls rows into view and follows every change of the
// tree, of its entries, of its columns and of its selection.
//
// Rows are never stored: every layout, hit test and paint walks the visible rows with an
// iterator; the only cache is each entry's count of visible descendants (its cached row, which
// the tree drops whenever the entry's structure changes). The focus entry and the current folder
// are weak: they are cleared when a change of the tree shows that they left it.
//
// Main thread only.
#pragma once

#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/trees/gtreeinformer.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "sequencer/ui/trees/gtreeselection.h"
#include "sequencer/ui/trees/window/gtreerow.h"
#include "sequencer/win/plugview/ukeyselector.h"

#include <memory>

class GTree;
class GTreeEntry;
class UColor;
class UColumnList;
class UDrawDevice;
class UFont;
class CmLinkedList;
class GAction;
class UDragPack;
class UKeySelector;

class GTreeViewerBase : public GViewer,
                        public IKeySelectorClient,
                        public IGTreeInformerView,
                        public IGTreeSelectionOwner {
public:
    CMOBJECT_CLASS(GTreeViewerBase, GViewer)

    // Options; five of them may also be given as words of a style text (parseStyle).
    enum Options : int32 {
        kHideLeaves = 0x1,           // constructor: only folders; stored inverted (set: leaves shown)
        kHideRoot = 0x2,             // the root's children are the first level
        kColumnHeader = 0x4,         // the tree view shows a header; not stored
        kAllExpanded = 0x8,          // expanded at construction, no expand boxes, never collapsed
        kMultiSelect = 0x10,         // several entries may be selected
        kNoIcons = 0x20,             // no icon box is reserved or drawn
        kColumnLines = 0x40,         // vertical grid lines between columns
        kRowLines = 0x80,            // horizontal grid lines between rows
        kOpenLastColumn = 0x100,     // the last column ends where its width ends
        kRubberSelect = 0x200,       // a rubber band while dragging a selection
        kDefaultButton = 0x400,      // Return, Enter and double-click press the default button
        kTypeAhead = 0x800,          // a key selector selects entries by typed titles
        kNoTracking = 0x1000,        // a click selects without following the held mouse
        kRowHandle = 0x2000,         // the whole row starts drags and activates
        kTransparent = 0x4000,       // no background is painted
        kHoverReports = 0x8000,      // mouse moves go to the informer's mouseOver
        kNoDropSearch = 0x10000,     // only the entry under the pointer is a drop target
        kNoTreeLines = 0x20000,      // no tree lines
        kFocusAlways = 0x40000,      // the focus frame also without the keyboard focus
        kCopyDrags = 0x80000,        // a Ctrl drag even when the informer forbids moves
        kKeepSelection = 0x100000,   // a click below the rows and "Select None" keep the selection
        kFullRowSelect = 0x200000,   // selected rows filled over the whole width
        kFixedNameColumn = 0x400000, // the name column keeps its width; long titles as tooltip
        kMovingEdit = 0x1000000,     // set while an edit moves from cell to cell
    };
    // The style words and the options they add.
    static constexpr const char8* kTransparentStyle = "transparent";
    static constexpr const char8* kHideLeavesStyle = "hideLeaves";
    static constexpr const char8* kHideRootStyle = "hideRoot";
    static constexpr const char8* kMultiSelectStyle = "multiSelect";
    static constexpr const char8* kRubberSelectStyle = "rubberSelect";
    // Each word found anywhere in the text (case-sensitive) adds its bit.
    static int32 parseStyle(const char8* style);

    // GViewer flags the tree viewers use.
    enum ViewerFlags : int32 {
        kWholeRowHighlight = 0x8, // a folder viewer highlights the whole row
        kSendsEntrySelected = 0x10,
    };

    // The informer's appearance colours.
    enum AppearanceColour : int32 {
        kFocusColour = 0,
        kSelectionColour = 1,
        kExpanderFillColour = 2,
        kDropTargetColour = 3,
        kFolderColour = 4,
        kLinesColour = 5,
        kGridColour = 7,
        kSelectedTextColour = 8,
        kFullRowColour = 9,
    };

    static constexpr int32 kDefaultIndent = 20;
    static constexpr int32 kDefaultRowHeight = 16;
    static constexpr int32 kDefaultMargin = 6;
    // The width of the icon box in front of a title.
    static constexpr int32 kIconWidth = 20;
    // The narrowest in-place rename.
    static constexpr int32 kMinEditWidth = 60;
    // The edit state while a rename runs; -1 when idle.
    static constexpr int32 kRenaming = -1000;
    // The message a viewer's dependents hear when its focus or selection changed.
    static constexpr int32 kChanged = 1;
    // Handed to the viewer's window when the focus row is set with kSendsEntrySelected, with the
    // viewer and the entry as object attributes.
    static constexpr const char8* kEntrySelected = "Entry Selected";
    static constexpr const char8* kViewerAttribute = "Viewer";
    static constexpr const char8* kEntryAttribute = "Entry";
    // The list background of the scheme, and the one lists in dialogs take instead.
    static constexpr const char8* kListBackColour = "listback";
    static constexpr const char8* kListDialogBackColour = "listDialogBackColor";

    // For the class registry: no informer, no columns.
    GTreeViewerBase();
    // Holds the informer, joins its views and the tree's dependents, becomes focusable, makes its
    // selection and keeps the columns the informer defines (none when it defines none).
    GTreeViewerBase(const URect& size, GTreeInformer* informer, bool columnsForContents);
    // The same geometry, informer, options, columns, focus, margins and modifiers, attached on
    // its own; no edit.
    GTreeViewerBase(const GTreeViewerBase& other);
    GTreeViewerBase& operator=(const GTreeViewerBase&) = delete;
    ~GTreeViewerBase() override;

    GTreeInformer* getInformer() const { return informer; }
    GTree* getTree() const;
    int32 getOptions() const { return options; }
    bool hasOption(int32 option) const { return (options & option) != 0; }
    // Sets or clears a drawing option (kColumnLines, kRowLines) and redraws; the options the
    // viewer was built with otherwise stay as they are.
    void setDrawingOption(int32 option, bool state);
    // Leaves shown: the stored form of kHideLeaves.
    bool showsLeaves() const { return hasOption(kHideLeaves); }
    int32 getIndent() const { return indent; }
    int32 getRowHeight() const { return rowHeight; }
    UColumnList* getColumnList() const { return columns; }
    // Two or more columns split the rows into cells.
    bool hasColumns() const;
    GTreeEntry* getFocusEntry() const { return focusEntry; }

    // The informer's kNoRenaming, kNoMoves and kClickSelectsOnly read and written the other way.
    bool isRenameAllowed() const;
    void setRenameAllowed(bool state);
    bool isMoveAllowed() const;
    void setMoveAllowed(bool state);
    bool renamesOnClick() const;
    void setRenamesOnClick(bool state);

    // False for the list held already; a name column is kept first.
    virtual bool setColumnList(UColumnList* list);
    // The frame follows the content: full recomputes it, else the columns' width and with rows
    // the row count's height; never smaller than the parent's client area.
    void updateSize(bool full, bool rows);
    void setKeySelect(bool state);
    UKeySelector* getKeySelector() const { return keySelector; }

    // Fills in the missing half of the record from the visible rows; false when not found.
    bool locate(GTreeRow& row);
    int32 getRow(GTreeEntry* entry);
    bool setRowSelected(int32 row, bool selected);
    // kIconWidth or 0.
    int32 getIconWidth(GTreeEntry* entry);
    void scrollToRow(int32 row);
    bool scrollToColumn(int32 columnIndex);
    virtual void scrollToEntry(GTreeEntry* entry, bool showChildren);
    void selectEntries(const std::vector<GTreeEntry*>& entries, bool scroll, bool replace);
    bool selectObject(CmObject* object, bool collapseOthers);
    void getMargins(int32& left, int32& top) const;
    void setMargins(int32 left, int32 top);
    bool getEntryAtPoint(const UPoint& where, GTreeEntry** entry, int32* row);
    bool locateAtPoint(const UPoint& where, GTreeRow& row);
    bool locateRect(GTreeRow& row, URect& rect);
    // Whether the entry or its data object is selected.
    bool isSelected(GTreeEntry* entry);
    // The selected entries in selection order (from the viewer's selection).
    void collectSelectedEntries(std::vector<GTreeEntry*>& entries);

    // --- the viewer's own hooks ---
    virtual void setFocusRow(GTreeRow& row, bool scroll, bool select);
    virtual void setFocusEntry(GTreeEntry* entry, bool redraw, bool scroll, bool select);
    virtual GTreeEntry* getDropTarget() = 0;
    virtual void selectAll(bool state);
    virtual void invertSelection();
    virtual void redrawRow(GTreeRow& row) = 0;
    virtual void redrawEntryRow(GTreeEntry* entry, int32 row);
    // Activates the focus entry (Return, "Open").
    virtual bool openFocus() = 0;
    virtual void computeContentSize(URect& content) = 0;
    virtual bool selectParent() = 0;
    virtual void redrawEntry(GTreeEntry* entry);
    virtual GTreeIterator newRowIterator() const = 0;
    virtual bool getRowRect(GTreeRow& row, URect& rect) = 0;
    virtual int32 getRowCount() = 0;
    virtual int32 getRowTop(int32 row) const = 0;
    virtual int32 getRowAt(int32 y) const = 0;
    // Left and Right keys; nothing here.
    virtual void onLeftRight(bool left);
    // '+' and '-'; nothing here.
    virtual void onPlusMinus(bool plus);
    virtual void selectRow(GTreeRow& row, const URect& rect, bool exclusive) = 0;
    virtual void deselectRow(GTreeRow& row, const URect& rect) = 0;

    // --- drawing steps ---
    // Draws the content, then the subviews (an open edit control draws itself over its cell).
    bool draw(const URect& update) override;
    // The content without the subviews, in the port (the viewer's client coordinates).
    virtual void drawContent(UDrawDevice& port, const URect& update) = 0;
    // The backdrop under the rows: the background (unless transparent), the column and row lines.
    void drawBackdrop(UDrawDevice& port, const URect& update);
    // Draws the entry's icon, highlight, title and focus frame into cell; answers the width
    // covered (icon width + text width).
    int32 drawEntry(UDrawDevice& port, const URect& cell, GTreeEntry* entry, bool noHighlight,
                    bool withFocusFrame);
    virtual void drawIcon(UDrawDevice& port, const UPoint& where, GTreeEntry* entry);
    // The built-in folder (or the system's folder icon when an icon provider is installed).
    void drawFolderIcon(UDrawDevice& port, const UPoint& where, bool open);
    void drawColumnLines(UDrawDevice& port, const URect& update);
    void drawRowLines(UDrawDevice& port, const URect& update);

    // The title's width in the font titles are drawn with. Widths are kept per entry with the
    // title they were measured for and forgotten when the title or the font changes.
    int32 getTitleWidth(GTreeEntry* entry);
    // The selection as the viewer made it (none before first use).
    GSelection* getTreeSelection() const { return treeSelection; }

    // The in-place edit's state.
    CmObject* getEditControl() const { return editControl; }
    GTreeEntry* getEditedEntry() const { return editedEntry; }
    int32 getEditedColumn() const { return editedColumn; }
    int32 getEditState() const { return editState; }
    // "Entry Selected" for the entry, handed to the viewer's window at once.
    void sendEntrySelected(GTreeEntry* entry);
    // Locates the entry's row and starts the in-place rename there (startRenameAt); false when
    // the entry is no visible row or no rename started.
    bool startRename(GTreeEntry* entry);
    // The in-place rename of an editable entry with a title (whose data object, if any, the
    // informer lets rename) in a text edit over its title, at least kMinEditWidth wide. An open
    // rename is committed first. False when none starts.
    virtual bool startRenameAt(GTreeEntry* entry, const URect& rowRect);

    // Ends the open in-place edit (an edited value goes to the informer's editDone), then opens
    // control (taking over the caller's reference) as a subview with the keyboard focus, its
    // value reporting to this viewer under a new edit tag; none only ends the edit. Not nested.
    virtual void setEditControl(CmObject* control);
    // Ends any edit, keeps the edit's rectangle and state and opens control (setEditControl).
    void beginEdit(CmObject* control, const URect& rect, int32 state);

    // --- input ---
    // The selection click at where, following the held mouse: Ctrl toggles the entry, Shift
    // selects a range from the selection's first-added entry, and dragging over rows extends
    // the range (rows selected before a Shift range began stay selected). True when the mouse
    // ended on another row than it started, or Escape ended the tracking.
    bool clickSelect(const UPoint& where, bool keepSelected);
    // Ends a running selection tracking of any tree viewer at its next step, as if the button
    // had come up: code that resizes a window under the held mouse calls it. Each tracking
    // forgets an earlier request as it starts. Main thread only.
    static void stopTracking();
    // "Delete": the selected entries (never the root) go through the informer or as one undoable
    // step of tree removals; then the row of the first of them (or the new last row) is focused
    // and selected. 0 for an empty selection; with checkOnly 1 and nothing changes.
    int32 deleteSelection(GAction* action, bool checkOnly);
    // Tells the viewer's window that a boolean value with this tag became true, as a dialog's
    // default button does.
    void pressDefaultButton(int32 tag);
    // Drags the selected entries, with a picture of their rows; a drop elsewhere in this viewer
    // moves them (copies with the copy modifier).
    virtual void startDrag();
    // The column (its index among the visible columns) at x: the last one right of all of
    // them; the name column without columns.
    int32 getColumnAt(int32 x) const;
    // The edit commands ("Edit": "Delete", "Select All", "Invert Selection", "Select None",
    // "Copy", "Paste", "Open", "Rename"; "Navigate": "Toggle Selection") through "Interpret" and
    // "CanInterpret", and the end of an in-place edit ("ResetEditControl").
    int32 handleMessage(FMessage* message) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    void onFocusGained() override;
    void onFocusLost() override;
    // Drops: onto the entry under the pointer or the nearest accepting one above it, below the
    // rows onto the root. The own selection is moved by tree moves (one undoable step), copied
    // only by the informer; objects from elsewhere are inserted.
    bool canAcceptDrag(const UPoint& where, UDragPack* drag) override;
    bool onDragLeave(const UPoint& where, UDragPack* drag) override;
    int32 onDrop(const UPoint& where, UDragPack* drag) override;
    void clearDropHighlight(UDragPack* drag);

    // The message and attributes that end an in-place edit, posted by the edit control's end.
    static constexpr const char8* kResetEditControl = "ResetEditControl";
    static constexpr const char8* kTagAttribute = "Tag";
    static constexpr const char8* kCanceledAttribute = "Canceled";
    // The commands the viewer interprets.
    static constexpr const char8* kEditCategory = "Edit";
    static constexpr const char8* kNavigateCategory = "Navigate";
    static constexpr const char8* kDeleteCommand = "Delete";
    static constexpr const char8* kSelectAllCommand = "Select All";
    static constexpr const char8* kInvertSelectionCommand = "Invert Selection";
    static constexpr const char8* kSelectNoneCommand = "Select None";
    static constexpr const char8* kCopyCommand = "Copy";
    static constexpr const char8* kPasteCommand = "Paste";
    static constexpr const char8* kOpenCommand = "Open";
    static constexpr const char8* kRenameCommand = "Rename";
    static constexpr const char8* kToggleSelectionCommand = "Toggle Selection";
    // The kinds of onCellClick: a single click, a double click, Return or "Open".
    static constexpr int32 kSingleClick = 0;
    static constexpr int32 kDoubleClick = 1;
    static constexpr int32 kOpenKind = 4;

    // --- UView / GViewer ---
    void notify(CmObject* sender, int32 message) override;
    bool onMouseUp(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    void attached(UView* parent) override;
    // A GTreeSelection owned by this viewer.
    GSelection* createSelection() override;
    // The selection maps the entries' data objects through the viewer's informer.
    GTreeInformer* getSelectionInformer() const override { return informer; }
    void setSelection(GSelection* newSelection) override;
    bool getRangeRect(GSelection* range, URect& rect) override;

    // --- IKeySelectorClient: the visible rows, cyclically from the focus row ---
    bool getCurrent(int32& index, void*& context, String& text) override;
    bool getNext(int32& index, void*& context, String& text) override;
    void select(int32 index, void* context) override;

    // --- IGTreeInformerView: how the informer reaches the viewer ---
    void informerEntryChanged(GTreeEntry* entry, int32 changeFlags) override;
    void getSelectedEntries(std::vector<GTreeEntry*>& entries) const override;
    int32 beginCollectingUpdates() override;
    void endCollectingUpdates() override;

protected:
    // The modifier keys, the double click and the drag start as the controller sees them (none
    // while no controller runs).
    static int32 inputModifiers();
    static bool inputDoubleClick();
    static bool inputDragStarted();

    // Keeps a viewer alive while a tracking loop or an informer may let others release it.
    class InputHold {
    public:
        explicit InputHold(CmObject* object) : object(object) { object->addRef(); }
        ~InputHold() { object->release(); }
        InputHold(const InputHold&) = delete;
        InputHold& operator=(const InputHold&) = delete;

    private:
        CmObject* object;
    };

    // After a click on row: when the row's folder fetches its contents, the click may have changed
    // the tree, so row and rowRect become those of the row at the same place. Answers false when
    // no row lies there any more.
    bool relocateClickedRow(GTreeRow& row, URect& rowRect);

    // The colours, fonts and icons to draw with.
    GTreeAppearance* getAppearance() const;
    void getAppearanceColour(int32 index, UColor& out) const;
    // The font titles are drawn and measured with: the appearance's, else the scheme's font 11.
    const UFont& getTitleFont() const;
    // Holds the window's updates; answers whether they were held already.
    bool holdWindowUpdates();
    void restoreWindowUpdates(bool wereHeld, bool updateNow);
    // The selected entries that are no longer in the tree empty the selection; a focus that left
    // the tree is cleared. Then the size follows.
    void followTreeChange();
    // Called by notify for the viewer's own selection.
    virtual void selectionChanged(CmObject* sender, int32 message);
    // Called for an informer's entry change (GTreeInformer::ViewChange flags).
    virtual void entryChanged(GTreeEntry* entry, int32 changeFlags);
    // Called by notify for a change of the column list.
    virtual void columnsChanged();
    // Drops every entry's cached count of visible descendants, after an informer's entry change
    // (what the row filter accepts may have changed). The tree itself forgets the counts of an
    // entry's ancestors whenever its expansion or contents change.
    void forgetVisibleCounts();
    // Whether an entry passes the row filter (accept, and folder when leaves are hidden).
    bool isShownEntry(GTreeEntry* entry) const;
    // Ends a walk that measured every shown title. Once the kept widths outnumber the shown
    // entries, those not measured over the last few walks are dropped (removed entries leave
    // that way).
    void endTitleWidthPass(int32 shownCount);

    int32 indent = kDefaultIndent;
    int32 rowHeight = kDefaultRowHeight;
    GTreeInformer* informer = nullptr;
    int32 options = 0;
    UColumnList* columns = nullptr;
    GTreeEntry* focusEntry = nullptr;
    CmObject* editControl = nullptr;
    GTreeEntry* editedEntry = nullptr;
    int32 editedColumn = 0;
    int32 activatedRow = -1;
    int32 editState = -1;
    UKeySelector* keySelector = nullptr;
    int32 leftMargin = kDefaultMargin;
    int32 topMargin = kDefaultMargin;
    int32 moveModifier = 0;
    int32 copyModifier = 4;
    GSelection* treeSelection = nullptr;

    // The edit control's and its value's messages; true when sender was one of them.
    bool followEdit(CmObject* sender, int32 message);
    int32 resetEditControl(FMessage* message);
    // Gives the edited entry the typed name (empty and unchanged names change nothing).
    void commitRename();
    int32 copySelection(bool checkOnly);
    int32 paste(GAction* action, bool checkOnly);
    // What a drag carries: the own selection's objects, a carried selection's, else its objects.
    void collectDraggedObjects(UDragPack* drag, CmLinkedList& objects);
    GTreeEntry* findDropTarget(const UPoint& where, CmLinkedList& objects);

    // The edit's rectangle and whether its value was edited.
    FRect editRect;
    bool editTyped = false;
    // Set while the viewer is destroyed.
    bool tearingDown = false;

private:
    // Joins the informer's views and the dependents of its tree and of the column list.
    void attach();
    void detach();

    struct KeptTitleWidths;
    std::unique_ptr<KeptTitleWidths> keptTitleWidths;
};

class GTreeViewer : public GTreeViewerBase {
public:
    CMOBJECT_CLASS(GTreeViewer, GTreeViewerBase)

    // The scheme's metrics of the expand box's width and height.
    static constexpr int32 kExpanderWidthMetric = 17;
    static constexpr int32 kExpanderHeightMetric = 18;

    GTreeViewer() = default;
    // options: the Options bits (kHideLeaves given as "only folders"); kColumnLines and kRowLines
    // together make both margins 0. kAllExpanded expands the whole tree, else the root.
    GTreeViewer(const URect& size, GTreeInformer* informer, int32 options);
    GTreeViewer(const GTreeViewer& other);
    ~GTreeViewer() override = default;

    CmObject* clone() const override { return new GTreeViewer(*this); }

    GTreeEntry* getCurrentFolder() const { return currentFolder; }
    // Makes the entry the current folder and the only selected entry and reveals it.
    void selectFolder(GTreeEntry* entry, bool force);
    // Expands or collapses the whole tree; the tree announces a change.
    void expandAll(bool state);
    // A new folder "New Folder" under the entry of parentObject (an entry, or the data object of
    // one), made by an undoable tree insertion performed as "Create Folder" by the edit
    // controller's action processor, else the default processor; it becomes the focus and the
    // only selected entry and its rename starts. None when there is no such entry, no processor
    // or the tree refused the folder.
    GTreeEntry* createFolder(CmObject* parentObject);
    // The expand box of a row whose top is y at that depth.
    void getExpanderRect(int32 depth, int32 y, URect& rect) const;
    int32 getDepthX(int32 depth) const { return depth * indent + leftMargin; }
    // The summed widths of the visible columns in front of the name column; 0 without columns.
    int32 getNameColumnOffset() const;
    // Collapses or expands the focus entry; false with kAllExpanded or for the root.
    virtual bool toggleExpanded();
    // A click at where (the viewer's coordinates) on the row's expand box expands or collapses
    // the entry, unless the informer's onExpanderClick takes it; true when the click was on the
    // box. A collapse that would hide the focus makes the entry the focus first.
    bool clickExpandBox(const UPoint& where, GTreeRow& row);
    // The same test without acting.
    bool isInExpandBox(const UPoint& where, GTreeRow& row);
    // The visible descendants of an expanded entry (its cached row keeps the count).
    int32 countVisibleDescendants(GTreeEntry* entry, bool checkChildren);

    // The click on a row: expand boxes, selection, the rename of a selected title, drags of
    // entries and the informer's activation of cells.
    bool onMouseDown(const UPoint& where) override;
    void onLeftRight(bool left) override;
    void onPlusMinus(bool plus) override;

    // --- GTreeViewerBase ---
    void setFocusEntry(GTreeEntry* entry, bool collapseOld, bool scroll, bool replace) override;
    GTreeEntry* getDropTarget() override;
    void selectAll(bool state) override;
    void redrawRow(GTreeRow& row) override;
    bool openFocus() override;
    void computeContentSize(URect& content) override;
    bool selectParent() override;
    GTreeIterator newRowIterator() const override;
    bool getRowRect(GTreeRow& row, URect& rect) override;
    int32 getRowCount() override;
    int32 getRowTop(int32 row) const override { return row * rowHeight + topMargin; }
    int32 getRowAt(int32 y) const override;
    void selectRow(GTreeRow& row, const URect& rect, bool exclusive) override;
    void deselectRow(GTreeRow& row, const URect& rect) override;
    void scrollToEntry(GTreeEntry* entry, bool showChildren) override;
    bool setColumnList(UColumnList* list) override;

    // --- drawing ---
    void drawContent(UDrawDevice& port, const URect& update) override;
    void drawRows(UDrawDevice& port, const URect& band, const URect& update, int32 column);

    bool hasTooltip() const override;
    bool getTooltip(String& out, const UPoint* where) override;

protected:
    void selectionChanged(CmObject* sender, int32 message) override;
    void entryChanged(GTreeEntry* entry, int32 changeFlags) override;
    void notify(CmObject* sender, int32 message) override;

private:
    // The row walk's iteration flags: recursive, expanded only, filtered, folders or all.
    int32 rowFlags() const;
    // Expands every ancestor of the entry, from the top down.
    void expandAncestors(GTreeEntry* entry);
    void collapseAncestors(GTreeEntry* entry);
    void setCurrentFolder(GTreeEntry* folder);
    // After a tree change: a focus hidden by a collapsed ancestor moves to that ancestor.
    void revealFocus();
    void drawExpander(UDrawDevice& port, int32 depth, int32 x, int32 y, bool expanded);

    GTreeEntry* currentFolder = nullptr;
    // The entry a rebuild keeps as focus, current folder and selection.
    GTreeEntry* rebuildRestore = nullptr;
};
