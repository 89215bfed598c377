// The tree viewer's editing: the edit commands that arrive as actions, the in-place rename with a
// text edit, deleting the selection, Copy and Paste through the clipboard, and dragging entries
// with their drops. Every change of the tree goes through the undoable tree commands (or through
// the informer, which owns the data).
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreecommand.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/dragdrop/idatasource.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/window/qeltclipboard.h"

#include <algorithm>
#include <vector>

namespace {
TRANSLATED(kTreeInsertTitle, "Insert");
FTranslatedString& kTreeRemoveTitle = FStandardTexts::kRemove;
TRANSLATED(kTreeMoveTitle, "Move");
TRANSLATED(kTreeRenameTitle, "Rename");

// The text edit's style for a rename.
constexpr uint32 kRenameEditStyle = 3;
// Each in-place edit's value gets the next of these tags, shared by all viewers.
constexpr int32 kFirstRenameTag = -1000;
constexpr int32 kLastRenameTag = -9999;
int32 treeNextEditTag = kFirstRenameTag;
// The secondary button in the controller's button state.
constexpr uint16 kRightButton = 4;
// setEditControl does not nest.
bool treeSettingEditControl = false;

// Counts down from -1000 to -9999 and then starts over, so consecutive edits have different tags.
// resetEditControl relies on this to recognise a message meant for an edit that has already been
// closed.
int32 takeEditTag() {
    const int32 tag = treeNextEditTag;
    treeNextEditTag = tag <= kLastRenameTag ? kFirstRenameTag : tag - 1;
    return tag;
}

// The processor of the viewer's edit controller comes first and the default one second. The result
// can still be null, and callers have to decide what happens then.
GActionProcessorBase* treeProcessor(GViewer* viewer) {
    GEditController* controller = viewer->getEditController();
    GActionProcessorBase* processor = controller ? controller->getActionProcessor() : nullptr;
    return processor ? processor : GActionProcessorBase::getDefaultProcessor();
}

void treeDeliverChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

// Performs action (targets added already) on the viewer's processor under title.
bool treePerform(GViewer* viewer, GAction* action, const char16* title) {
    // Without a processor nothing is executed and the answer is false; the action still belongs to
    // the caller, who releases it if it was made there.
    GActionProcessorBase* processor = treeProcessor(viewer);
    if (!processor) return false;
    return processor->perform(action, title);
}

// The copy modifier asks for a copy; nothing holds the movement to an axis.
class TreeDragKeys : public UDragModifierFilter {
public:
    TreeDragKeys(int32 copy, int32 move) : copy(copy), move(move) {}
    // The comparison is for equality, not for a contained bit: the copy key held together with
    // another modifier does not count. A key configured as 0 switches the test off, as otherwise a
    // drag with no modifier held would match it.
    bool isCopy(int32 modifiers) override { return copy != 0 && modifiers == copy; }
    bool isConstrain(int32 modifiers) override { return move != 0 && modifiers == move; }

private:
    int32 copy;
    int32 move;
};
} // namespace

// --- the in-place edit ------------------------------------------------------------------------

bool GTreeViewerBase::startRenameAt(GTreeEntry* entry, const URect& rowRect) {
    GTree* tree = getTree();
    // The entry itself must allow editing, and if it stands for a data object the informer has to
    // agree as well. An entry without a title cannot be renamed in place.
    if (!tree || !entry || !entry->isEditable()) return false;
    if (entry->getObject() && (!informer || !informer->canRename(entry->getObject()))) return false;
    const char16* title = tree->getEntryTitle(entry);
    if (!title || !*title) return false;
    // An open rename is committed first.
    if (editControl && editState == kRenaming) {
        // The sync message makes the edit hand its typed text to its value, which commitRename
        // reads. Should that change already arrive through followEdit, the rename is committed
        // there and the state reset, so the direct call after it returns without doing anything.
        FMessage sync(UTextEdit::kSyncValueMessage);
        editControl->handleMessage(&sync);
        commitRename();
    }
    // Must come before the fields are set, since closing an edit clears editedEntry and the state.
    setEditControl(nullptr);
    editedEntry = entry;
    editedColumn = informer ? informer->getNameColumn() : 0;
    editState = -1;
    FRect rect = rowRect.rect;
    // The edit starts just left of the title, leaving the icon visible.
    rect.left += getIconWidth(entry) - 2;
    URect visible;
    const int32 visibleRight = getVisibleClientRect(visible) ? visible.rect.right : getClientWidth();
    int32 limit = visibleRight;
    int32 left = 0;
    int32 right = 0;
    if (hasColumns() && columns->getColumnExtentById(editedColumn, left, right))
        limit = std::min(right, visibleRight);
    // The edit reaches to the end of the name column or of the visible area, whichever comes
    // first, but is at least 5 pixels wider than the row's rectangle. With a column ending at 200,
    // a visible edge at 150 and a rectangle ending at 80, it ends at 150.
    rect.right = std::max(rect.right + 5, limit);
    if (rect.getWidth() < kMinEditWidth) rect.right = rect.left + kMinEditWidth;
    rect.top -= 2;
    rect.bottom += 2;
    auto* edit = new UTextEdit(URect(rect), kRenameEditStyle, title, nullptr);
    // The new edit is handed over with its creation reference, which setEditControl keeps as the
    // viewer's own. It is not released here.
    beginEdit(edit, URect(rect), kRenaming);
    return true;
}

void GTreeViewerBase::commitRename() {
    GTree* tree = getTree();
    auto* edit =
        editControl && editControl->isTypeOf("UTextEdit") ? static_cast<UTextEdit*>(editControl) : nullptr;
    if (!tree || !edit || editState != kRenaming || !editedEntry) return;
    const int32 nameColumn = informer ? informer->getNameColumn() : 0;
    if (editedColumn != nameColumn) return;
    // Reset before anything else happens, so that a further change notice or a second call during
    // the rename fails the state test above and the name is not committed twice.
    editState = -1;
    GTreeEntry* entry = editedEntry;
    UValue* value = edit->getValue();
    String text;
    if (value) value->toString(text);
    const char16* title = tree->getEntryTitle(entry);
    // An empty or unchanged name changes nothing. The text is a title for the informer, never
    // a path: the informer owns what a name means for its data.
    if (text.isEmpty() || (title && text == String(title))) return;
    // One undo step: the command gives the entry its title (through the informer when it has a
    // data object) and re-sorts it; a refused rename keeps the old title and nothing to undo.
    auto* command = new GTreeRenameCommand(tree, entry, text.text16(), false, informer);
    // A second reference beside the one the action works with. It keeps the command alive after
    // the action is released, so that isRenamed can still be asked, and both ways out below give
    // it back.
    command->addRef();
    auto* action = new GAction(kEditCategory, kRenameCommand);
    action->addTarget(command->getInterface(), false);
    // Without a processor the rename still happens, only not undoably.
    if (GActionProcessorBase* processor = treeProcessor(this))
        processor->perform(action, FTranslatedString::get(kTreeRenameTitle));
    else
        action->execute();
    action->release();
    const bool renamed = command->isRenamed();
    // The command's reference keeps the entry while the views are told: a rename the history does
    // not keep (contents made on demand) would otherwise free an entry the informer's rename took
    // out of the tree (a folder rebuilt after the rename).
    if (!renamed) {
        command->release();
        return;
    }
    // How much is repainted depends on where the entry ended up. If it left the tree, or may have
    // moved because the tree is sorted, or has fetched contents, everything is redrawn; otherwise
    // its row stayed in place and the strip of the edit is enough, over the full width since other
    // columns may show the name too.
    const bool inTree = entry->getTree() == tree;
    const bool repositioned = inTree && (tree->getFlags() & GTree::kSorted) && entry->getParentEntry();
    updateSize(true, true);
    if (!inTree) {
        redraw();
    } else if (repositioned || entry->hasFlag(GTreeEntry::kContentsFetched)) {
        if (informer) informer->entryChanged(entry, false, false);
        redraw();
    } else {
        invalidateRect(URect(FRect(0, editRect.top, getClientWidth(), editRect.bottom)));
        if (informer) informer->entryChanged(entry, true, false);
    }
    command->release();
}

void GTreeViewerBase::setEditControl(CmObject* control) {
    // Removing a view or moving the focus can lead back here while an edit is being exchanged. The
    // flag turns such a nested call into nothing, so the outer one finishes with consistent
    // fields.
    if (treeSettingEditControl || control == editControl) return;
    treeSettingEditControl = true;
    if (editControl) {
        CmObject* old = editControl;
        // Cleared before the old control is taken apart: followEdit ignores everything while
        // editControl is null, so notices caused by the steps below cannot commit or close
        // anything.
        editControl = nullptr;
        auto* view = old->isTypeOf("UView") ? static_cast<UView*>(old) : nullptr;
        UValue* value = old->isTypeOf("UControl") ? static_cast<UControl*>(old)->getValue() : nullptr;
        if (value) {
            // The value belongs to a control that is about to be released, so it is held until it
            // has been detached.
            value->addRef();
            // The informer hears of the edit only if something was typed, and gets the synced
            // value. While the viewer is being torn down neither happens, and further down the
            // repaint and the focus change are left out as well.
            if (editTyped && !tearingDown) {
                FMessage sync(UTextEdit::kSyncValueMessage);
                old->handleMessage(&sync);
                if (informer) informer->editDone(editedEntry, editedColumn, old, nullptr);
            }
            // Detached only if this viewer is still its controller; a controller that somebody
            // else has set since is left alone.
            if (value->getController() == this) value->setController(nullptr, 0, false);
            // Change notices still waiting for this value are dropped, because the edit they
            // belong to is over.
            if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->cancelDeferedChanges(value);
            value->release();
        }
        if (view && view->getParent() == this) {
            removeSubView(view);
            if (!tearingDown && isWindowOpen())
                invalidateRect(URect(FRect(0, editRect.top, getClientWidth(), editRect.bottom)));
        }
        old->removeDependent(this);
        old->release();
        // The viewer was made unfocusable when the edit opened. That has to be undone before
        // canTakeFocus is asked, and then the keyboard goes back to the tree.
        if (!tearingDown) {
            setFocusable(true);
            if (canTakeFocus()) takeFocus();
        }
    }
    editTyped = false;
    if (!control) {
        editedEntry = nullptr;
        activatedRow = -1;
        editState = -1;
        treeSettingEditControl = false;
        return;
    }
    // The caller's reference passes to the viewer.
    editControl = control;
    auto* view = control->isTypeOf("UView") ? static_cast<UView*>(control) : nullptr;
    UValue* value = control->isTypeOf("UControl") ? static_cast<UControl*>(control)->getValue() : nullptr;
    // Notices left over from setting up the value are cancelled before the viewer becomes its
    // controller. Delivered later, they would look like typing to followEdit and could commit a
    // rename nobody made.
    if (value)
        if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->cancelDeferedChanges(value);
    if (view) {
        // The sub view list gets a reference of its own beside the viewer's. If the view is
        // refused, that one is given back at once and the viewer keeps the control all the same.
        view->addRef();
        if (!addSubView(view)) view->release();
    }
    if (value) value->setController(this, takeEditTag(), false);
    control->addDependent(this);
    // The edit takes the focus first and the viewer gives up being focusable afterwards, so that
    // the keyboard stays with the edit while it is open.
    if (view && view->canTakeFocus()) view->takeFocus();
    setFocusable(false);
    treeSettingEditControl = false;
}

// Opens control for the cell named by editedEntry and editedColumn, which the caller sets
// beforehand. Closing the previous edit clears the entry, hence the copies. editRect may change
// only after that closing, which still repaints the old strip with it.
void GTreeViewerBase::beginEdit(CmObject* control, const URect& rect, int32 state) {
    GTreeEntry* entry = editedEntry;
    const int32 column = editedColumn;
    setEditControl(nullptr);
    editedEntry = entry;
    editedColumn = column;
    editRect = rect.rect;
    editState = state;
    setEditControl(control);
}

// True means that the message came from the open edit or its value and has been dealt with; false
// leaves it to the caller.
bool GTreeViewerBase::followEdit(CmObject* sender, int32 message) {
    if (!editControl || !sender) return false;
    // The control is still in the middle of sending its notice here, so it is not closed on the
    // spot: a message is posted and resetEditControl does the closing later. With kMovingEdit set
    // the notice is taken but the edit stays open.
    if (sender == editControl) {
        // The control finished: the edit ends on the next delivery.
        if (!hasOption(kMovingEdit) && message != UValue::kDestroyed) {
            UValue* value =
                editControl->isTypeOf("UControl") ? static_cast<UControl*>(editControl)->getValue() : nullptr;
            auto* reset = new FMessage(kResetEditControl);
            reset->setInt(kTagAttribute, value ? value->getTag() : 0);
            // Marks an edit that ended without input. Anything that changes the value between
            // posting and delivery is then not reported to the informer.
            if (!editTyped) reset->setInt(kCanceledAttribute, 1);
            // Posting hands the message to the messenger; without one it has to be released here.
            if (FMessenger* messenger = FMessenger::instance())
                messenger->postMessage(this, reset);
            else
                reset->release();
        }
        return true;
    }
    UValue* value =
        editControl->isTypeOf("UControl") ? static_cast<UControl*>(editControl)->getValue() : nullptr;
    if (sender != value) return false;
    if (message != UValue::kDestroyed) {
        // Every change of the value counts as typing. During a rename the first one also commits
        // it, and since that resets the state, further changes merely set the mark again.
        editTyped = true;
        if (editState == kRenaming) commitRename();
    }
    return true;
}

int32 GTreeViewerBase::resetEditControl(FMessage* message) {
    UValue* value = editControl && editControl->isTypeOf("UControl")
                        ? static_cast<UControl*>(editControl)->getValue()
                        : nullptr;
    // The tag shows which edit the message was posted for. If edit -1000 was closed and -1001
    // opened before delivery, the message carrying -1000 is ignored and the new edit stays open.
    if (!value || message->getInt(kTagAttribute) != value->getTag()) return 1;
    if (message->getInt(kCanceledAttribute) > 0) editTyped = false;
    setEditControl(nullptr);
    if (getMouseButtons() == 0) activatedRow = -1;
    return 1;
}

// --- the commands -----------------------------------------------------------------------------

int32 GTreeViewerBase::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kResetEditControl)) return resetEditControl(message);
    if (message->isMessage(kContextMenuMessage)) {
        // A right click on an unselected row selects it before the menu is built.
        CmObject* point = message->getObject(kContextWhereKey);
        UController* ui = UController::instance();
        if (point && point->isTypeOf("UPoint") && ui && ui->getMouseEventButtons() == kRightButton) {
            const UPoint where = *static_cast<UPoint*>(point);
            if (canTakeFocus() && !hasFocus()) takeFocus();
            GTreeRow row;
            // A row that is already selected leaves the selection as it is, so a menu opened on
            // one of several selected entries applies to all of them.
            if (locateAtPoint(where, row) && !isSelected(row.entry)) {
                clickSelect(where, false);
                return 0;
            }
        }
        return GViewer::handleMessage(message);
    }
    // The question whether a command is possible and the order to carry it out run through the
    // same branches. When only asked, a branch answers before it changes anything; a new command
    // has to keep to that order.
    const bool interpret = message->isMessage(GAction::kInterpretMessage);
    if (!interpret && !message->isMessage(GAction::kCanInterpretMessage))
        return GViewer::handleMessage(message);
    CmObject* object = message->getObject(GAction::kActionAttribute);
    if (!object || !object->isTypeOf("GAction")) return GViewer::handleMessage(message);
    auto* action = static_cast<GAction*>(object);
    const ConstString category = action->getCategory();
    const ConstString name = action->getName();
    const bool multi = hasOption(kMultiSelect);
    const bool empty = !treeSelection || treeSelection->isEmpty();
    // False without an informer. Delete, Open and Rename are then allowed, as their flags forbid,
    // while Copy and Paste are not, as theirs permit.
    auto flag = [this](int32 bit) { return informer && informer->hasFlag(bit); };

    if (category == ConstString(kNavigateCategory)) {
        if (name != ConstString(kToggleSelectionCommand) || !multi) return GViewer::handleMessage(message);
        if (!interpret) return 2;
        if (focusEntry) {
            GTreeRow row;
            row.entry = focusEntry;
            URect rect;
            const bool located = locateRect(row, rect);
            // The selection can hold the entry or its data object, so both are removed. An entry
            // whose row cannot be located, for example because it is not shown, is added or
            // removed without any row being painted.
            if (isSelected(focusEntry)) {
                if (located) deselectRow(row, rect);
                treeSelection->remove(focusEntry);
                if (focusEntry->getObject()) treeSelection->remove(focusEntry->getObject());
            } else if (located) {
                selectRow(row, rect, false);
            } else {
                treeSelection->add(focusEntry);
            }
        }
        return 2;
    }
    if (category != ConstString(kEditCategory)) return GViewer::handleMessage(message);

    if (name == ConstString(kDeleteCommand)) {
        if (flag(GTreeInformer::kNoDeleting)) return -1;
        if (empty) return 0;
        if (!interpret) return 1;
        deleteSelection(action, false);
        return 1;
    }
    if (name == ConstString(kSelectAllCommand) || name == ConstString(kInvertSelectionCommand)) {
        if (!multi) return 0;
        if (!interpret) return 1;
        if (name == ConstString(kSelectAllCommand))
            selectAll(true);
        else
            invertSelection();
        return 2;
    }
    if (name == ConstString(kSelectNoneCommand)) {
        if (hasOption(kKeepSelection)) return 0;
        if (!interpret) return empty ? 0 : 1;
        selectAll(false);
        return 1;
    }
    if (name == ConstString(kCopyCommand)) {
        if (!treeSelection || !flag(GTreeInformer::kHandlesCopy)) return -1;
        if (empty) return 0;
        return copySelection(!interpret);
    }
    if (name == ConstString(kPasteCommand)) {
        // The focused entry is the place to paste into, so without one there is nothing to offer.
        if (!treeSelection || !flag(GTreeInformer::kHandlesPaste) || !focusEntry) return -1;
        return paste(action, !interpret);
    }
    if (name == ConstString(kOpenCommand)) {
        if (!focusEntry || flag(GTreeInformer::kNoActivation)) return 0;
        if (!interpret) return 1;
        GTreeRow row;
        row.entry = focusEntry;
        URect rect;
        if (!locateRect(row, rect)) return 1;
        const int32 nameColumn = informer ? informer->getNameColumn() : 0;
        int32 left = 0;
        int32 right = 0;
        // The click is reported for the name cell alone, so the row's rectangle is cut to that
        // column. The left edge keeps the entry's indentation when that lies further to the right.
        if (hasColumns() && columns->getColumnExtentById(nameColumn, left, right)) {
            rect.rect.left = std::max(rect.rect.left, left);
            rect.rect.right = right;
        }
        // Set before the informer is called, because it may answer by opening an edit through
        // beginEdit, which takes entry and column from these fields.
        editedEntry = focusEntry;
        editedColumn = nameColumn;
        editState = -1;
        if (informer) informer->onCellClick(focusEntry, rect, nameColumn, this, kOpenKind);
        return 1;
    }
    if (name == ConstString(kRenameCommand)) {
        if (!focusEntry || flag(GTreeInformer::kNoRenaming)) return 0;
        if (!interpret) return 1;
        GTreeRow row;
        row.entry = focusEntry;
        URect rect;
        return locateRect(row, rect) && startRenameAt(focusEntry, rect) ? 1 : 0;
    }
    return GViewer::handleMessage(message);
}

// With checkOnly the first object found settles the answer and the clipboard is left untouched.
// The caller makes sure that treeSelection exists.
int32 GTreeViewerBase::copySelection(bool checkOnly) {
    CmIterator* it = treeSelection->newIterator();
    if (!it) return 0;
    IMutableDataSource* source = nullptr;
    int32 found = 0;
    while (!it->isDone()) {
        CmObject* object = it->next();
        if (!object) continue;
        found = 1;
        if (checkOnly) break;
        // Created with the first object, so that a selection without any leaves no empty source
        // behind and the clipboard keeps its contents.
        if (!source) source = MemoryDataSource::create();
        if (source) source->addObject(object);
    }
    delete it;
    if (checkOnly || !found) return found;
    if (!source) return 1;
    // The X clipboard keeps only what it can offer other programs: the titles go with the
    // objects as text, one a line.
    String text;
    std::vector<GTreeEntry*> entries;
    collectSelectedEntries(entries);
    GTree* tree = getTree();
    for (GTreeEntry* entry : entries) {
        const char16* title = tree ? tree->getEntryTitle(entry) : nullptr;
        if (!title || !*title) continue;
        // The line break goes in front of every title but the first, so two entries give "A", a
        // break and "B", with none at the end. Entries without a title are skipped before this and
        // leave no blank line.
        if (!text.isEmpty()) text.append(u"\n");
        text.append(title);
    }
    source->setText(text);
    QeltClipboard::instance()->setData(source);
    return 1;
}

int32 GTreeViewerBase::paste(GAction* action, bool checkOnly) {
    GTree* tree = getTree();
    IDataSource* data = QeltClipboard::instance()->getData();
    if (!tree || !data) return 0;
    CmLinkedList droppable;
    // Runs from the last object to the first, so A, B, C on the clipboard reach the informer as C,
    // B, A. Objects that are no CmObject, or that the tree refuses at the focused entry, are left
    // out. When only asked, one acceptable object is enough.
    for (int32 index = data->objectCount() - 1; index >= 0; --index) {
        FObject* item = data->objectAt(index);
        auto* object = item ? dynamic_cast<CmObject*>(item) : nullptr;
        if (!object || !tree->canDropObject(focusEntry, object)) continue;
        if (checkOnly) return 1;
        droppable.append(object);
    }
    if (checkOnly || droppable.isEmpty()) return 0;
    CmLinkedList converted;
    const bool answer = informer && informer->convertDropObjects(droppable, converted);
    // No objects to insert but a positive answer means that the informer has done the pasting
    // itself, so the command counts as handled.
    if (converted.isEmpty()) return answer ? 1 : 0;
    // Contents fetched on demand are added directly and leave no undo step. Otherwise every object
    // becomes a command on the one action, so a single undo takes back the whole paste.
    if (focusEntry->hasFlag(GTreeEntry::kContentsFetched)) {
        if (!tree->addObjects(focusEntry, converted)) return 0;
        tree->notifyChangedLater(GTree::kChanged);
        return 1;
    }
    for (int32 index = 0; index < converted.count(); ++index) {
        auto* command = new GTreeInsertCommand(tree, focusEntry, converted.at(index), nullptr, false);
        action->addTarget(command->getInterface(), false);
    }
    return treePerform(this, action, FTranslatedString::get(kTreeInsertTitle)) ? 1 : 0;
}

int32 GTreeViewerBase::deleteSelection(GAction* action, bool checkOnly) {
    GTree* tree = getTree();
    if (!tree || !treeSelection || treeSelection->isEmpty()) return 0;
    if (checkOnly) return 1;
    std::vector<GTreeEntry*> selected;
    collectSelectedEntries(selected);
    // The first selected entry in row order.
    int32 firstRow = -1;
    // Determined before anything is removed, as the entries have no row afterwards. It is -1 if
    // none of them is shown.
    for (GTreeEntry* entry : selected) {
        const int32 row = getRow(entry);
        if (row >= 0 && (firstRow < 0 || row < firstRow)) firstRow = row;
    }
    std::vector<GTreeEntry*> entries;
    GTreeEntry* parent = nullptr;
    bool direct = true;
    for (GTreeEntry* entry : selected) {
        if (entry == tree->getRoot()) continue;
        GTreeEntry* own = entry->getParentEntry();
        if (!parent) parent = own;
        // Fetched contents and ordinary entries are removed in different ways below, so a
        // selection that has different parents, one of them fetched, is not removed by the viewer.
        // Several ordinary parents are fine, since each entry gets a command of its own.
        if (own != parent && ((own && own->hasFlag(GTreeEntry::kContentsFetched)) ||
                              (parent && parent->hasFlag(GTreeEntry::kContentsFetched))))
            direct = false;
        entries.push_back(entry);
    }
    if (entries.empty()) return 1;
    const int32 answer = informer ? informer->deleteEntries(entries) : 0;
    // The informer answers 1 when it has deleted the entries itself and 0 to leave it to the
    // viewer. With any other answer the command ends here, and selection and focus stay as they
    // were.
    if (answer != 0 && answer != 1) return 1;
    if (answer == 0) {
        entries.erase(
            std::remove_if(entries.begin(), entries.end(),
                           [tree](GTreeEntry* entry) { return !tree->canRemoveEntry(entry, false); }),
            entries.end());
        if (entries.empty() || !direct) return 1;
        if (parent && parent->hasFlag(GTreeEntry::kContentsFetched)) {
            if (tree->removeEntries(entries)) tree->notifyChangedLater(GTree::kChanged);
        } else {
            // The commands join the caller's action if there is one; an action made here is
            // released here, while the caller's is left to its owner.
            GAction* own = action;
            if (!own) own = new GAction(kEditCategory, kDeleteCommand);
            for (GTreeEntry* entry : entries) {
                auto* command = new GTreeRemoveCommand(tree, entry, false);
                own->addTarget(command->getInterface(), false);
            }
            treePerform(this, own, FTranslatedString::get(kTreeRemoveTitle));
            if (own != action) own->release();
        }
    }
    // The deferred changes must arrive before the row count is read below, or the new focus could
    // be worked out from rows that are already gone.
    treeDeliverChanges();
    // Notices are held back while the selection is emptied and filled again, so that nobody reacts
    // to the moment in which nothing is selected.
    treeSelection->setChangeNotification(false);
    treeSelection->removeAll();
    focusEntry = nullptr;
    const int32 last = getRowCount() - 1;
    if (last >= 0) {
        GTreeRow row;
        // The focus goes to the row that moved up into the first gap, or to the last row if the
        // gap was at the end. Deleting rows 6 and 7 of 8 leaves 5 as the last row, so 6 becomes 5;
        // a first row of -1 becomes 0.
        row.row = std::min(std::max(firstRow, 0), last);
        if (locate(row)) setFocusRow(row, true, true);
    }
    treeSelection->setChangeNotification(true);
    redraw();
    return 1;
}

// --- dragging and dropping entries ------------------------------------------------------------

void GTreeViewerBase::startDrag() {
    if (!treeSelection || treeSelection->isEmpty()) return;
    auto* pack = new UDragPack(treeSelection, this,
                               hasOption(kCopyDrags) || isMoveAllowed() ? UDragPack::kAllowCopy : 0);
    pack->setModifierFilter(new TreeDragKeys(copyModifier, moveModifier));
    URect range;
    UBitmap* image = nullptr;
    if (getRangeRect(treeSelection, range)) {
        pack->setDragRect(range.rect);
        // The picture that follows the pointer: the selected rows' entries, without the focus frame.
        const FRect& area = range.rect;
        if (area.getWidth() > 0 && area.getHeight() > 0) {
            // The image is exactly as large as the range around the selected rows. If that range
            // is empty, or there is none, the drag starts without a picture.
            image = new UBitmap(UPoint(area.getWidth(), area.getHeight()), 0);
            UOffscreen port(image, this);
            std::vector<GTreeEntry*> selected;
            collectSelectedEntries(selected);
            for (GTreeEntry* entry : selected) {
                GTreeRow row;
                row.entry = entry;
                URect rect;
                if (!locateRect(row, rect)) continue;
                // From the viewer's coordinates to the image's: with the range at 20, 100 a row at
                // 20, 136 is drawn at 0, 36. Selected entries that have no visible row were
                // skipped above.
                rect.rect.moveTo(FPoint(rect.rect.left - area.left, rect.rect.top - area.top));
                drawEntry(port, rect, entry, false, false);
            }
        }
    }
    pack->startDrag(image, nullptr);
    // The mark is taken off after the drag however it ended, so that no entry stays highlighted as
    // a target.
    if (informer) informer->setDropTarget(nullptr);
    if (image) image->release();
    pack->release();
}

void GTreeViewerBase::collectDraggedObjects(UDragPack* drag, CmLinkedList& objects) {
    if (!drag) return;
    GSelection* carried = nullptr;
    // A drag that began in this viewer is read from the live selection; one from elsewhere may
    // carry a GSelection, whose contents are used in their own order. The objects are added to the
    // list, which is not emptied first.
    if (drag->isSource(this)) {
        carried = treeSelection;
    } else if (FObject* first = drag->getDragObject(0, "GSelection")) {
        carried = dynamic_cast<GSelection*>(first);
    }
    if (carried) {
        CmIterator* it = carried->newIterator();
        if (!it) return;
        while (!it->isDone())
            if (CmObject* object = it->next()) objects.append(object);
        delete it;
        return;
    }
    // Without a selection the pack's own objects are taken from last to first, and those that are
    // no CmObject are passed over.
    for (int32 index = drag->getObjectCount() - 1; index >= 0; --index)
        if (auto* object = dynamic_cast<CmObject*>(drag->getDragObject(index))) objects.append(object);
}

GTreeEntry* GTreeViewerBase::findDropTarget(const UPoint& where, CmLinkedList& objects) {
    GTree* tree = getTree();
    if (!tree || !informer) return nullptr;
    auto accepts = [&](GTreeEntry* entry) {
        if (!entry) return false;
        // A plain leaf with neither contents nor a data object cannot take a drop. For the others
        // the informer is first asked about the target in general, with a null object, and then
        // one acceptable object among those dragged is enough. An empty list therefore finds no
        // target.
        if (!entry->hasSubEntries() && !entry->isExpandable() && !entry->getObject()) return false;
        CmObject* target = entry->getObject() ? entry->getObject() : entry;
        if (!informer->canDrop(nullptr, target)) return false;
        for (int32 index = 0; index < objects.count(); ++index)
            if (informer->canDrop(objects.at(index), target)) return true;
        return false;
    };
    GTreeRow under;
    // Outside the rows the drop is meant for the tree as a whole, so the root is the only
    // candidate.
    if (!locateAtPoint(where, under)) return accepts(tree->getRoot()) ? tree->getRoot() : nullptr;
    // Looks upwards row by row, not from parent to parent. Over row 5, where rows 5 and 4 refuse
    // and row 3 accepts, the entry of row 3 is the target. With kNoDropSearch only the row under
    // the pointer is tried.
    for (int32 row = under.row; row >= 0; --row) {
        GTreeRow one;
        one.row = row;
        if (locate(one) && accepts(one.entry)) return one.entry;
        if (hasOption(kNoDropSearch)) break;
    }
    return nullptr;
}

bool GTreeViewerBase::canAcceptDrag(const UPoint& where, UDragPack* drag) {
    if (!informer || informer->hasFlag(GTreeInformer::kNoActivation) || getRowCount() <= 0) return false;
    CmLinkedList objects;
    collectDraggedObjects(drag, objects);
    GTreeEntry* target = findDropTarget(where, objects);
    GTreeEntry* old = informer->getDropTarget();
    // Repaints just when the target changes, and then the old entry as well as the new one. The
    // informer has to know the new target first, because drawEntry asks it which entry to
    // highlight.
    if (target != old) {
        informer->setDropTarget(target);
        if (old) redrawEntry(old);
        if (target) redrawEntry(target);
    }
    return target != nullptr;
}

void GTreeViewerBase::clearDropHighlight(UDragPack*) {
    if (!informer) return;
    GTreeEntry* old = informer->getDropTarget();
    informer->setDropTarget(nullptr);
    if (old) redrawEntry(old);
}

bool GTreeViewerBase::onDragLeave(const UPoint& where, UDragPack* drag) {
    clearDropHighlight(drag);
    return GViewer::onDragLeave(where, drag);
}

int32 GTreeViewerBase::onDrop(const UPoint& where, UDragPack* drag) {
    GTree* tree = getTree();
    if (!tree || !informer || !drag) return UDragPack::kNothingDropped;
    // The target marked during the drag is used, so the drop lands where the highlight was; it is
    // searched for again only if none is marked. It is read before the highlight is cleared, as
    // clearing sets it to null.
    GTreeEntry* target = getDropTarget();
    if (!target && canAcceptDrag(where, drag)) target = getDropTarget();
    clearDropHighlight(drag);
    if (!target) return UDragPack::kNothingDropped;

    if (!drag->isSource(this)) {
        CmLinkedList dragged;
        collectDraggedObjects(drag, dragged);
        CmLinkedList objects;
        // Prepending turns the list round. A pack with A, B, C was collected as C, B, A and
        // becomes A, B, C again here.
        for (int32 index = 0; index < dragged.count(); ++index)
            if (tree->canDropObject(target, dragged.at(index))) objects.prepend(dragged.at(index));
        // Any answer but zero means that the informer has taken the drop, and it is passed on as
        // the result. Otherwise the objects are converted and inserted by the viewer.
        if (const int32 taken = informer->dropObjects(objects, target, drag)) return taken;
        CmLinkedList converted;
        informer->convertDropObjects(objects, converted);
        if (converted.isEmpty()) return UDragPack::kNothingDropped;
        if (target->hasFlag(GTreeEntry::kContentsFetched)) {
            if (tree->addObjects(target, converted)) tree->notifyChangedLater(GTree::kChanged);
        } else {
            auto* action = new GAction;
            for (int32 index = 0; index < converted.count(); ++index) {
                auto* command = new GTreeInsertCommand(tree, target, converted.at(index), nullptr, false);
                action->addTarget(command->getInterface(), false);
            }
            treePerform(this, action, FTranslatedString::get(kTreeInsertTitle));
            action->release();
        }
        return UDragPack::kCopied;
    }

    std::vector<GTreeEntry*> selected;
    collectSelectedEntries(selected);
    if (selected.empty()) return UDragPack::kNothingDropped;
    int32 fetched = 0;
    for (GTreeEntry* entry : selected) {
        GTreeEntry* parent = entry->getParentEntry();
        // The root has no parent and cannot be dragged; if it is among the selected entries the
        // whole drop is refused.
        if (!parent) return UDragPack::kNothingDropped;
        if (parent->hasFlag(GTreeEntry::kContentsFetched)) fetched++;
    }
    // Fetched entries are moved directly and the others by undoable commands, so a mixture is
    // refused before anything changes: with three entries selected, one or two from a fetched
    // parent end the drop.
    if (fetched != 0 && fetched != int32(selected.size())) return UDragPack::kNothingDropped;
    const bool copy = drag->isCopy();
    std::vector<GTreeEntry*> entries;
    for (GTreeEntry* entry : selected)
        if (copy ? tree->canCopyEntry(entry, target) : tree->canMoveEntry(entry, target))
            entries.push_back(entry);
    if (entries.empty()) return UDragPack::kNothingDropped;
    if (copy) {
        // A copy the informer does not make changes nothing: the entries are not moved instead.
        return informer->copyEntries(entries, target) ? UDragPack::kCopied : UDragPack::kNothingDropped;
    }
    // The informer gets the first chance to move its data. Only if it declines does the tree do
    // it, with all entries under one action, so that one undo brings them all back; entries with
    // fetched parents are moved without an undo step.
    if (informer->moveEntries(entries, target)) return UDragPack::kMoved;
    if (fetched != 0) {
        if (tree->moveEntries(entries, target)) tree->notifyChangedLater(GTree::kChanged);
    } else {
        auto* action = new GAction;
        for (GTreeEntry* entry : entries) {
            auto* command = new GTreeMoveCommand(tree, entry, target, false);
            action->addTarget(command->getInterface(), false);
        }
        treePerform(this, action, FTranslatedString::get(kTreeMoveTitle));
        action->release();
    }
    return UDragPack::kMoved;
}
