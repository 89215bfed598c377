// `GFolderViewer`: the tree viewer that shows the contents of one folder entry of a `GTree` as a
// flat list, one row per direct sub-entry the informer accepts (folders and leaves alike, in the
// folder's order), optionally split into the columns the informer defines for folder contents,
// with cells the informer may draw and edit itself.
//
// Linked to a `GTreeViewer` it always shows that viewer's current folder: selecting a folder in
// the outline changes the list, and entering a folder of the list selects it in the outline.
// Without a linked viewer it shows a folder of its own; entering a folder then shows it and
// selecting the parent shows the parent. Everything a tree viewer does with its selection, keys,
// renames, commands and drops applies unless said here.
//
// Only tree entries are shown: a typed name is text for the informer, never a path.
//
// Main thread only.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"

class GFolderViewer : public GTreeViewerBase {
public:
    CMOBJECT_CLASS(GFolderViewer, GTreeViewerBase)

    // The kinds of moveEdit.
    enum MoveKind : int32 {
        kPreviousCell = 0,
        kNextCell = 1,
        kRowAbove = 2,
        kRowBelow = 3,
        kStayPageUp = 4,
        kStayPageDown = 5,
    };
    // The kind onCellClick hears when an edit moves into a cell.
    static constexpr int32 kMovedIntoCell = 2;
    // The rest of a single-column row the informer may draw into starts this far right of the
    // title.
    static constexpr int32 kCellGap = 11;

    // For the class registry: no informer, no linked viewer.
    GFolderViewer();
    // Shows the linked viewer's current folder (a reference held; follows its changes), with the
    // columns the informer defines for folder contents.
    GFolderViewer(const URect& size, GTreeViewer* linked);
    // Shows a folder of its own (setFolder), none at first.
    GFolderViewer(const URect& size, GTreeInformer* informer);
    // The same settings, linked viewer (its own reference) and own folder.
    GFolderViewer(const GFolderViewer& other);
    ~GFolderViewer() override;

    CmObject* clone() const override { return new GFolderViewer(*this); }

    GTreeViewer* getLinkedViewer() const { return linked; }
    // The linked viewer's current folder, else the own folder; may be none (no rows).
    GTreeEntry* getShownFolder() const;
    // Shows another folder: the selection is emptied, the folder opened and its first sub-entry
    // focused; its sort key follows the column list; dependents hear the change.
    void setFolder(GTreeEntry* entry);
    // Opens a folder entry of the list: in the linked viewer, which makes it its current folder
    // (expanding its parent there first); without one, the viewer shows it itself.
    void enterFolder(GTreeEntry* entry);
    // Moves the cell edit to the next cell the informer or a rename accepts (MoveKind), counting
    // positions among the visible columns. Stops after one full cycle back to the start cell.
    void moveEdit(int32 kind);
    // Scrolls the enclosing scroll view so that the row shows; false when nothing scrolled.
    bool scrollRowVisible(int32 row);
    int32 getActivatedRow() const { return activatedRow; }

    // --- GTreeViewerBase ---
    GTreeEntry* getDropTarget() override;
    void redrawRow(GTreeRow& row) override;
    bool openFocus() override;
    void computeContentSize(URect& content) override;
    bool selectParent() override;
    void redrawEntry(GTreeEntry* entry) override;
    GTreeIterator newRowIterator() const override;
    bool getRowRect(GTreeRow& row, URect& rect) override;
    int32 getRowCount() override;
    int32 getRowTop(int32 row) const override { return row * rowHeight; }
    int32 getRowAt(int32 y) const override { return y / rowHeight; }
    void onLeftRight(bool left) override;
    void selectRow(GTreeRow& row, const URect& rect, bool exclusive) override;
    void deselectRow(GTreeRow& row, const URect& rect) override;

    // --- UView / GViewer ---
    void notify(CmObject* sender, int32 message) override;
    int32 handleMessage(FMessage* message) override;
    bool onMouseDown(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool resized(const URect& oldClient) override;
    bool getRangeRect(GSelection* range, URect& rect) override;

    void drawContent(UDrawDevice& port, const URect& update) override;

protected:
    void selectionChanged(CmObject* sender, int32 message) override;
    void entryChanged(GTreeEntry* entry, int32 changeFlags) override;
    void columnsChanged() override;

private:
    void drawRow(UDrawDevice& port, GTreeEntry* entry, int32 y, int32 rightLimit);
    // The edited column's place among the visible columns; -1 when it is none of them.
    int32 editedPosition() const;
    // The row rectangle narrowed to the horizontal range of the column (an id).
    void narrowToColumn(URect& rect, int32 column, GTreeEntry* entry) const;
    // The sort key the column list asks for, 0 when it sorts nothing.
    int32 listSortKey() const;
    // What a rebuild of tree entries saves and the following change restores.
    void saveForRebuild(GTreeEntry* rebuilt);
    void restoreAfterRebuild(int32 changeFlags);
    void forgetSaved();

    GTreeViewer* linked = nullptr;
    GTreeEntry* ownFolder = nullptr;
    // The selection and focus kept across one rebuild of tree entries: each viewer keeps its own,
    // so that viewers hearing the same rebuild restore what they showed themselves.
    GTreeEntry* savedFolder = nullptr;
    CmObject* savedKey = nullptr;
    int32 savedRow = -1;
    CmLinkedList savedSelection;
};
