#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreecommand.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/window/windows/uschemecolor.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

CMOBJECT_REGISTER_ABSTRACT(GTreeViewerBase, GViewer, 0)

namespace {
TRANSLATED(kNewFolderName, "New Folder");
TRANSLATED(kCreateFolderTitle, "Create Folder");
} // namespace
CMOBJECT_REGISTER(GTreeViewer, GTreeViewerBase, 0)

namespace {
// The scheme's font for list titles when the informer's appearance sets none.
constexpr int32 kTreeTitleFontIndex = 11;
// The kind of window a dialog is (modal).
constexpr int32 kDialogWindowType = 2;
// The column list an informer fills: movable and sizable columns.
constexpr int32 kTreeColumnListFlags = UColumnList::kMoveColumns | UColumnList::kSizeColumns;
} // namespace

// --- GTreeViewerBase: construction ------------------------------------------------------------

int32 GTreeViewerBase::parseStyle(const char8* style) {
    if (!style) return 0;
    struct Word {
        const char8* text;
        int32 option;
    };
    const Word words[] = {{kTransparentStyle, kTransparent},
                          {kHideLeavesStyle, kHideLeaves},
                          {kHideRootStyle, kHideRoot},
                          {kMultiSelectStyle, kMultiSelect},
                          {kRubberSelectStyle, kRubberSelect}};
    int32 result = 0;
    for (const Word& word : words)
        if (std::strstr(style, word.text)) result |= word.option;
    return result;
}

GTreeViewerBase::GTreeViewerBase() {
    treeSelection = getSelection();
}

GTreeViewerBase::GTreeViewerBase(const URect& size, GTreeInformer* informer, bool columnsForContents)
    : GViewer(size), informer(informer) {
    if (informer) informer->addRef();
    setFocusable(true);
    treeSelection = getSelection();
    if (informer) {
        auto* list = new UColumnList(kTreeColumnListFlags);
        if (informer->getColumns(nullptr, *list, columnsForContents))
            columns = list;
        else
            list->release();
    }
    attach();
}

GTreeViewerBase::GTreeViewerBase(const GTreeViewerBase& other)
    : GViewer(other), IKeySelectorClient(), IGTreeInformerView(), indent(other.indent),
      rowHeight(other.rowHeight), informer(other.informer), options(other.options & ~kTypeAhead),
      columns(other.columns), focusEntry(other.focusEntry), leftMargin(other.leftMargin),
      topMargin(other.topMargin), moveModifier(other.moveModifier), copyModifier(other.copyModifier) {
    if (informer) informer->addRef();
    if (columns) columns->addRef();
    treeSelection = getSelection();
    attach();
    if (other.hasOption(kTypeAhead)) setKeySelect(true);
}

GTreeViewerBase::~GTreeViewerBase() {
    // A viewer that goes takes no focus and repaints nothing while its edit ends.
    tearingDown = true;
    setEditControl(nullptr);
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    detach();
    if (informer) informer->release();
    informer = nullptr;
    if (columns) columns->release();
    columns = nullptr;
    if (keySelector) keySelector->release();
    keySelector = nullptr;
}

void GTreeViewerBase::attach() {
    if (!informer) return;
    informer->addView(this);
    if (GTree* tree = informer->getTree()) tree->addDependent(this);
    if (columns) columns->addDependent(this);
}

void GTreeViewerBase::detach() {
    if (columns) columns->removeDependent(this);
    if (!informer) return;
    if (GTree* tree = informer->getTree()) tree->removeDependent(this);
    informer->removeView(this);
}

GTree* GTreeViewerBase::getTree() const {
    return informer ? informer->getTree() : nullptr;
}

void GTreeViewerBase::setDrawingOption(int32 option, bool state) {
    option &= kColumnLines | kRowLines;
    options = state ? (options | option) : (options & ~option);
    invalidate();
}

bool GTreeViewerBase::hasColumns() const {
    return columns && columns->getColumnCount() >= 2;
}

// --- informer flags ---------------------------------------------------------------------------

namespace {
// Sets or clears one informer flag, leaving the others as they are.
void setTreeViewerInformerFlag(GTreeInformer* informer, int32 flag, bool state) {
    if (!informer) return;
    const int32 flags = informer->getFlags();
    informer->setFlags(state ? (flags | flag) : (flags & ~flag));
}
} // namespace

bool GTreeViewerBase::isRenameAllowed() const {
    return informer && !informer->hasFlag(GTreeInformer::kNoRenaming);
}

void GTreeViewerBase::setRenameAllowed(bool state) {
    setTreeViewerInformerFlag(informer, GTreeInformer::kNoRenaming, !state);
}

bool GTreeViewerBase::isMoveAllowed() const {
    return informer && !informer->hasFlag(GTreeInformer::kNoMoves);
}

void GTreeViewerBase::setMoveAllowed(bool state) {
    setTreeViewerInformerFlag(informer, GTreeInformer::kNoMoves, !state);
}

bool GTreeViewerBase::renamesOnClick() const {
    return informer && !informer->hasFlag(GTreeInformer::kClickSelectsOnly);
}

void GTreeViewerBase::setRenamesOnClick(bool state) {
    setTreeViewerInformerFlag(informer, GTreeInformer::kClickSelectsOnly, !state);
}

// --- columns, size, type-ahead ----------------------------------------------------------------

bool GTreeViewerBase::setColumnList(UColumnList* list) {
    if (list == columns) return false;
    if (columns) {
        columns->removeDependent(this);
        columns->release();
    }
    columns = list;
    if (columns) {
        columns->addRef();
        columns->addDependent(this);
    }
    if (isWindowOpen()) {
        updateSize(true, false);
        redraw();
    }
    return true;
}

void GTreeViewerBase::updateSize(bool full, bool rows) {
    URect content;
    if (!columns || full) {
        computeContentSize(content);
    } else {
        const FRect& client = getClientRect().rect;
        content.rect = FRect(0, 0, columns->getTotalWidth(), client.getHeight());
        if (rows) content.rect.bottom = getRowCount() * rowHeight + 2 * topMargin;
    }
    int32 width = content.rect.getWidth();
    int32 height = content.rect.getHeight();
    UView* parent = getParent();
    if (parent) {
        width = std::max(width, parent->getClientWidth());
        height = std::max(height, parent->getClientHeight());
    }
    FRect frame = getFrameRect().rect;
    if (frame.getWidth() == width && frame.getHeight() == height) return;
    frame.right = frame.left + width;
    frame.bottom = frame.top + height;
    if (parent)
        parent->setSubViewSize(this, URect(frame), true);
    else
        setSize(URect(frame), false);
}

void GTreeViewerBase::setKeySelect(bool state) {
    if (state) {
        options |= kTypeAhead;
        if (!keySelector) keySelector = new UKeySelector(this);
        return;
    }
    options &= ~kTypeAhead;
    if (keySelector) keySelector->release();
    keySelector = nullptr;
}

// --- rows -------------------------------------------------------------------------------------

bool GTreeViewerBase::isShownEntry(GTreeEntry* entry) const {
    if (!entry) return false;
    if (!showsLeaves() && !entry->isExpandable()) return false;
    return !informer || informer->accept(entry);
}

bool GTreeViewerBase::locate(GTreeRow& row) {
    if (!getTree()) return false;
    if (!row.entry && row.row < 0) return false;
    GTreeIterator it = newRowIterator();
    for (int32 index = 0; !it.done(); ++index) {
        const int32 depth = it.getDepth();
        GTreeEntry* entry = it.next();
        if (row.entry ? entry == row.entry : index == row.row) {
            row.row = index;
            row.depth = depth;
            row.entry = entry;
            return true;
        }
    }
    return false;
}

int32 GTreeViewerBase::getRow(GTreeEntry* entry) {
    if (!entry) return -1;
    GTreeRow row;
    row.entry = entry;
    return locate(row) ? row.row : -1;
}

bool GTreeViewerBase::setRowSelected(int32 index, bool selected) {
    GTreeRow row;
    row.row = index;
    URect rect;
    if (!locateRect(row, rect)) return false;
    if (selected)
        selectRow(row, rect, !hasOption(kMultiSelect));
    else
        deselectRow(row, rect);
    return true;
}

int32 GTreeViewerBase::getIconWidth(GTreeEntry* entry) {
    if (!entry || hasOption(kNoIcons)) return 0;
    UBitmap* icon = nullptr;
    if (entry->getObject() && informer) {
        const int32 answer = informer->getObjectIcon(entry->getObject(), false, icon);
        if (answer == 1) return kIconWidth;
        if (answer != 0) return 0;
    }
    if (informer && informer->getEntryIcon(entry, false, icon)) return kIconWidth;
    return entry->hasSubEntries() ? kIconWidth : 0;
}

// Measured title widths by entry. An entry is only compared by address, never read through the
// key: a record is used only while the entry's title equals the one measured, so a renamed entry
// or a new entry at a freed one's address is measured again.
struct GTreeViewerBase::KeptTitleWidths {
    struct Kept {
        std::u16string title;
        int32 width = 0;
        uint32 pass = 0;
    };
    std::unordered_map<const GTreeEntry*, Kept> widths;
    UFont font;
    // The back-end face the widths were measured with (the kept font holds it): a face found
    // later for an equal font measures differently.
    const void* face = nullptr;
    bool hasFont = false;
    uint32 pass = 1;
};

namespace {
// The walks a kept width outlives its entry's last measure.
constexpr uint32 kTitleWidthWalks = 8;
} // namespace

int32 GTreeViewerBase::getTitleWidth(GTreeEntry* entry) {
    GTree* tree = getTree();
    const char16* title = tree && entry ? tree->getEntryTitle(entry) : nullptr;
    if (!title || !*title) return 0;
    const UFont& font = getTitleFont();
    if (!keptTitleWidths) keptTitleWidths = std::make_unique<KeptTitleWidths>();
    KeptTitleWidths& kept = *keptTitleWidths;
    const void* face = font.getPlatformFont();
    if (!kept.hasFont || kept.font != font || kept.face != face) {
        kept.widths.clear();
        kept.font = font;
        kept.face = face;
        kept.hasFont = true;
    }
    const std::u16string_view text(title);
    KeptTitleWidths::Kept& record = kept.widths[entry];
    record.pass = kept.pass;
    if (record.title.empty() || record.title != text) {
        record.title.assign(text);
        record.width = font.getStringWidth(title);
    }
    return record.width;
}

void GTreeViewerBase::endTitleWidthPass(int32 shownCount) {
    if (!keptTitleWidths) return;
    KeptTitleWidths& kept = *keptTitleWidths;
    const size_t shown = size_t(std::max(shownCount, 0));
    // Collapsed entries are measured again on the next expansion: they stay kept for a few walks.
    if (kept.widths.size() > 2 * shown + 256)
        std::erase_if(kept.widths,
                      [&](const auto& item) { return kept.pass - item.second.pass >= kTitleWidthWalks; });
    kept.pass++;
}

bool GTreeViewerBase::getEntryAtPoint(const UPoint& where, GTreeEntry** entry, int32* row) {
    GTreeRow found;
    if (!locateAtPoint(where, found)) return false;
    if (entry) *entry = found.entry;
    if (row) *row = found.row;
    return true;
}

bool GTreeViewerBase::locateAtPoint(const UPoint& where, GTreeRow& row) {
    const int32 index = getRowAt(where.y);
    if (index < 0) return false;
    GTreeRow found;
    found.row = index;
    if (!locate(found)) return false;
    row = found;
    return true;
}

bool GTreeViewerBase::locateRect(GTreeRow& row, URect& rect) {
    if (!locate(row)) return false;
    return getRowRect(row, rect);
}

bool GTreeViewerBase::isSelected(GTreeEntry* entry) {
    if (!entry || !treeSelection) return false;
    if (treeSelection->contains(entry)) return true;
    return entry->getObject() && treeSelection->contains(entry->getObject());
}

void GTreeViewerBase::collectSelectedEntries(std::vector<GTreeEntry*>& entries) {
    if (!treeSelection) return;
    CmIterator* it = treeSelection->newSelectionIterator();
    if (!it) return;
    // The viewer selects entries only. Nothing of them is read here: after a change of the tree a
    // selected entry may be gone, and only its address is compared.
    while (!it->isDone())
        if (CmObject* object = it->next()) entries.push_back(static_cast<GTreeEntry*>(object));
    delete it;
}

void GTreeViewerBase::getMargins(int32& left, int32& top) const {
    left = leftMargin;
    top = topMargin;
}

void GTreeViewerBase::setMargins(int32 left, int32 top) {
    leftMargin = left;
    topMargin = top;
}

// --- scrolling --------------------------------------------------------------------------------

namespace {
// A scroll view enclosing the viewer within three levels, or none.
UView* enclosingTreeScroller(const UView* view) {
    UView* parent = view->getParent();
    for (int32 level = 0; parent && level < 3; ++level, parent = parent->getParent())
        if (parent->isTypeOf("UScrollView")) return parent;
    return nullptr;
}
// Delivers the scroll view's pending deferred changes, so that its positions are current.
void deliverScrollChanges(UView* scroller) {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(scroller);
}
} // namespace

void GTreeViewerBase::forgetVisibleCounts() {
    GTree* tree = getTree();
    if (!tree) return;
    GTreeIterator it(tree, GTreeIterator::kAllRecursive);
    while (!it.done()) it.next()->setCachedRow(-1);
}

void GTreeViewerBase::scrollToRow(int32 row) {
    if (row < 0) return;
    if (UView* scroller = enclosingTreeScroller(this)) deliverScrollChanges(scroller);
    URect visible;
    if (!getVisibleClientRect(visible)) return;
    const int32 top = getRowTop(row);
    const FRect band(visible.rect.left, top, visible.rect.right, top + rowHeight);
    if (band.top >= visible.rect.top && band.bottom <= visible.rect.bottom) return;
    makeRectVisible(URect(band), 0);
}

bool GTreeViewerBase::scrollToColumn(int32 columnIndex) {
    if (!columns) return true;
    int32 left = 0;
    int32 right = 0;
    if (!columns->getColumnExtent(columnIndex, left, right)) return true;
    URect visible;
    if (!getVisibleClientRect(visible)) return false;
    if (left < visible.rect.left || right > visible.rect.right) {
        UPoint target(left, visible.rect.top);
        scrollOriginTo(target);
        if (UView* scroller = enclosingTreeScroller(this)) deliverScrollChanges(scroller);
        getVisibleClientRect(visible);
    }
    return visible.rect.getWidth() >= right - left;
}

void GTreeViewerBase::scrollToEntry(GTreeEntry* entry, bool) {
    scrollToRow(getRow(entry));
}

// --- focus and selection ----------------------------------------------------------------------

bool GTreeViewerBase::holdWindowUpdates() {
    UWindow* window = getWindow();
    if (!window) return true;
    const bool held = window->isCollectingUpdates();
    window->collectUpdates(true);
    return held;
}

void GTreeViewerBase::restoreWindowUpdates(bool wereHeld, bool updateNow) {
    UWindow* window = getWindow();
    if (!window || wereHeld) return;
    window->collectUpdates(false);
    if (updateNow && isWindowOpen()) window->redraw();
}

void GTreeViewerBase::setFocusRow(GTreeRow& row, bool scroll, bool select) {
    const bool held = holdWindowUpdates();
    if (scroll && isWindowOpen()) scrollToRow(row.row);
    if (select) {
        URect rect;
        getRowRect(row, rect);
        selectRow(row, rect, true);
    } else {
        focusEntry = row.entry;
        redraw();
    }
    if (getViewerFlags() & kSendsEntrySelected) sendEntrySelected(row.entry);
    restoreWindowUpdates(held, true);
}

void GTreeViewerBase::sendEntrySelected(GTreeEntry* entry) {
    UWindow* window = getWindow();
    if (!entry || !window) return;
    auto* message = new FMessage(kEntrySelected);
    message->setObject(kViewerAttribute, this, 0);
    message->setObject(kEntryAttribute, entry, 0);
    window->handleMessage(message);
    message->release();
}

void GTreeViewerBase::setFocusEntry(GTreeEntry* entry, bool redrawOld, bool scroll, bool select) {
    if (entry) {
        GTreeRow row;
        row.entry = entry;
        if (locate(row)) {
            setFocusRow(row, scroll, select);
            return;
        }
    }
    GTreeEntry* old = focusEntry;
    focusEntry = nullptr;
    if (old && redrawOld && isWindowOpen()) redrawEntry(old);
}

void GTreeViewerBase::selectAll(bool state) {
    if (!treeSelection) return;
    treeSelection->setChangeNotification(false);
    treeSelection->removeAll();
    if (state && getTree()) {
        GTreeIterator it = newRowIterator();
        while (!it.done()) treeSelection->add(it.next());
    }
    treeSelection->setChangeNotification(true);
    redraw();
}

void GTreeViewerBase::invertSelection() {
    if (!treeSelection || !getTree()) return;
    treeSelection->setChangeNotification(false);
    GTreeIterator it = newRowIterator();
    while (!it.done()) {
        GTreeEntry* entry = it.next();
        if (isSelected(entry)) {
            treeSelection->remove(entry);
            if (entry->getObject()) treeSelection->remove(entry->getObject());
        } else {
            treeSelection->add(entry);
        }
    }
    treeSelection->setChangeNotification(true);
    redraw();
}

void GTreeViewerBase::selectEntries(const std::vector<GTreeEntry*>& entries, bool scroll, bool replace) {
    if (entries.empty()) return;
    if (entries.size() == 1) {
        setFocusEntry(entries[0], false, scroll, true);
        return;
    }
    setEditControl(nullptr);
    focusEntry = entries[0];
    treeSelection->setChangeNotification(false);
    if (replace) treeSelection->removeAll();
    for (GTreeEntry* entry : entries) treeSelection->add(entry);
    treeSelection->setChangeNotification(true);
    if (scroll) {
        URect range;
        if (getRangeRect(treeSelection, range) && !range.rect.isEmpty()) makeRectVisible(range, 0);
    }
    redraw();
}

namespace {
class TreeObjectFilter : public FObjectFilter {
public:
    explicit TreeObjectFilter(CmObject* object) : object(object) {}
    bool matches(FObject* candidate) override {
        return candidate && static_cast<GTreeEntry*>(candidate)->getObject() == object;
    }

private:
    CmObject* object;
};
} // namespace

bool GTreeViewerBase::selectObject(CmObject* object, bool collapseOthers) {
    GTree* tree = getTree();
    if (!tree || !object) return false;
    TreeObjectFilter filter(object);
    std::vector<GTreeEntry*> found;
    if (!tree->collectEntries(filter, found) || found.empty()) return false;
    if (collapseOthers) tree->setAllExpanded(false);
    treeSelection->setChangeNotification(false);
    treeSelection->removeAll();
    for (GTreeEntry* entry : found) {
        treeSelection->add(entry);
        std::vector<GTreeEntry*> ancestors;
        for (GTreeEntry* up = entry->getParentEntry(); up; up = up->getParentEntry()) ancestors.push_back(up);
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
            if (!(*it)->isExpanded()) tree->setExpanded(*it, true);
    }
    treeSelection->setChangeNotification(true);
    updateSize(true, true);
    focusEntry = found[0];
    redraw();
    scrollToEntry(found[0], false);
    return true;
}

void GTreeViewerBase::redrawEntryRow(GTreeEntry* entry, int32 index) {
    GTreeRow row;
    row.entry = entry;
    row.row = entry ? -1 : index;
    if (!locate(row)) return;
    redrawRow(row);
}

void GTreeViewerBase::redrawEntry(GTreeEntry* entry) {
    GTreeRow row;
    row.entry = entry;
    URect rect;
    if (!locateRect(row, rect)) return;
    rect.rect.inset(-1);
    invalidateRect(rect);
    UWindow* window = getWindow();
    if (window && !window->isCollectingUpdates() && isWindowOpen()) window->redraw();
}

bool GTreeViewerBase::startRename(GTreeEntry* entry) {
    GTreeRow row;
    row.entry = entry;
    URect rect;
    if (!entry || !locateRect(row, rect)) return false;
    return startRenameAt(entry, rect);
}

void GTreeViewerBase::onLeftRight(bool) {}

void GTreeViewerBase::onPlusMinus(bool) {}

// --- changes ----------------------------------------------------------------------------------

void GTreeViewerBase::notify(CmObject* sender, int32 message) {
    if (!sender) return;
    if (followEdit(sender, message)) return;
    if (sender == treeSelection) {
        selectionChanged(sender, message);
        return;
    }
    GTree* tree = getTree();
    if (tree && sender == tree) {
        followTreeChange();
        return;
    }
    if (columns && sender == columns) {
        columnsChanged();
        return;
    }
    GViewer::notify(sender, message);
}

void GTreeViewerBase::selectionChanged(CmObject*, int32) {}

void GTreeViewerBase::entryChanged(GTreeEntry*, int32) {}

void GTreeViewerBase::followTreeChange() {
    GTree* tree = getTree();
    if (!tree) return;
    // Only addresses are compared: an entry that left the tree may be gone already.
    std::vector<GTreeEntry*> selected;
    collectSelectedEntries(selected);
    size_t met = 0;
    bool focusMet = focusEntry == nullptr;
    bool editedMet = editedEntry == nullptr;
    GTreeIterator it(tree, GTreeIterator::kAll | GTreeIterator::kRecursive);
    while (!it.done()) {
        GTreeEntry* entry = it.next();
        if (entry == focusEntry) focusMet = true;
        if (entry == editedEntry) editedMet = true;
        if (std::find(selected.begin(), selected.end(), entry) != selected.end()) met++;
    }
    if (met < selected.size()) treeSelection->removeAll();
    if (!focusMet) focusEntry = nullptr;
    if (!editedMet) setEditControl(nullptr);
    updateSize(true, true);
    invalidate();
}

void GTreeViewerBase::columnsChanged() {
    GTree* tree = getTree();
    const int32 flags = columns->getFlags();
    if ((flags & UColumnList::kSortChanged) && tree) {
        int32 key = columns->getSortingColumn() + 1;
        if (flags & UColumnList::kDescending) key = -key;
        tree->getRoot()->setSortKey(int16(key));
        tree->sortAll();
    } else {
        updateSize(false, false);
    }
    redraw();
}

void GTreeViewerBase::informerEntryChanged(GTreeEntry* entry, int32 changeFlags) {
    if (entry) entryChanged(entry, changeFlags);
}

void GTreeViewerBase::getSelectedEntries(std::vector<GTreeEntry*>& entries) const {
    const_cast<GTreeViewerBase*>(this)->collectSelectedEntries(entries);
}

int32 GTreeViewerBase::beginCollectingUpdates() {
    UWindow* window = getWindow();
    if (!window) return -1;
    if (window->isCollectingUpdates()) return 0;
    window->collectUpdates(true);
    return 1;
}

void GTreeViewerBase::endCollectingUpdates() {
    restoreWindowUpdates(false, true);
}

// --- UView / GViewer --------------------------------------------------------------------------

bool GTreeViewerBase::onMouseUp(const UPoint&) {
    return true;
}

bool GTreeViewerBase::onMouseEnter(const UPoint& where) {
    GViewer::onMouseEnter(where);
    return editControl == nullptr;
}

void GTreeViewerBase::attached(UView* parent) {
    updateSize(true, true);
    // Lists in dialogs take the dialog list colour.
    UWindow* window = getWindow();
    GTreeAppearance* appearance = getAppearance();
    CmObject* background = appearance ? appearance->getBackground() : nullptr;
    if (window && window->getWindowType() == kDialogWindowType && background) {
        // A scheme colour answers the type tests of a plain colour.
        auto* colour = dynamic_cast<USchemeColor*>(background);
        if (colour && colour->getColorName() == String(kListBackColour)) {
            auto* dialogColour = new USchemeColor(kListDialogBackColour, UColor(colour->getFallback()));
            appearance->setBackground(dialogColour);
            dialogColour->release();
        }
    }
    GViewer::attached(parent);
}

GSelection* GTreeViewerBase::createSelection() {
    return new GTreeSelection(this);
}

void GTreeViewerBase::setSelection(GSelection* newSelection) {
    GViewer::setSelection(newSelection);
    treeSelection = getSelection();
}

bool GTreeViewerBase::getRangeRect(GSelection* range, URect& rect) {
    rect.rect = FRect();
    if (!range || range != treeSelection || range->isEmpty()) return false;
    std::vector<GTreeEntry*> selected;
    collectSelectedEntries(selected);
    bool any = false;
    for (GTreeEntry* entry : selected) {
        GTreeRow row;
        row.entry = entry;
        URect one;
        if (!locateRect(row, one)) continue;
        if (!any)
            rect.rect = one.rect;
        else
            rect.rect.join(one.rect);
        any = true;
    }
    return any;
}

// --- type-ahead -------------------------------------------------------------------------------

bool GTreeViewerBase::getCurrent(int32& index, void*& context, String& text) {
    GTree* tree = getTree();
    if (!tree) return false;
    GTreeRow row;
    row.entry = focusEntry;
    if (!focusEntry || !locate(row)) {
        row = GTreeRow();
        row.row = 0;
        if (!locate(row)) return false;
    }
    index = row.row;
    context = row.entry;
    const char16* title = tree->getEntryTitle(row.entry);
    text = String(title ? title : u"");
    return true;
}

bool GTreeViewerBase::getNext(int32& index, void*& context, String& text) {
    GTree* tree = getTree();
    if (!tree) return false;
    GTreeRow row;
    row.row = index + 1;
    if (!locate(row)) {
        row = GTreeRow();
        row.row = 0;
        if (!locate(row)) return false;
    }
    index = row.row;
    context = row.entry;
    const char16* title = tree->getEntryTitle(row.entry);
    text = String(title ? title : u"");
    return true;
}

void GTreeViewerBase::select(int32 index, void* context) {
    if (index < 0 || !context) return;
    GTreeRow row;
    row.entry = static_cast<GTreeEntry*>(context);
    if (!locate(row)) return;
    setFocusRow(row, true, true);
}

// --- GTreeViewer ------------------------------------------------------------------------------

GTreeViewer::GTreeViewer(const URect& size, GTreeInformer* informer, int32 givenOptions)
    : GTreeViewerBase(size, informer, false) {
    options = (givenOptions ^ kHideLeaves) & ~(kColumnHeader | kTypeAhead);
    setKeySelect((givenOptions & kTypeAhead) != 0);
    if ((givenOptions & kColumnLines) && (givenOptions & kRowLines)) setMargins(0, 0);
    if (columns && columns->getColumnCount() > 0)
        if (UColumn* first = columns->findColumn(0)) first->setFlag(UColumn::kMovable, false);
    if (GTree* tree = getTree()) {
        if (givenOptions & kAllExpanded)
            tree->setAllExpanded(true);
        else
            tree->setExpanded(tree->getRoot(), true);
    }
}

GTreeViewer::GTreeViewer(const GTreeViewer& other)
    : GTreeViewerBase(other), currentFolder(other.currentFolder) {}

int32 GTreeViewer::rowFlags() const {
    const int32 base = GTreeIterator::kRecursive | GTreeIterator::kExpandedOnly | GTreeIterator::kFiltered;
    return base | (showsLeaves() ? GTreeIterator::kAll : GTreeIterator::kFoldersOnly);
}

GTreeIterator GTreeViewer::newRowIterator() const {
    GTreeIterator it(getTree(), rowFlags());
    if (hasOption(kHideRoot)) it.next();
    return it;
}

int32 GTreeViewer::getRowCount() {
    if (!getTree()) return 0;
    int32 count = 0;
    GTreeIterator it = newRowIterator();
    while (!it.done()) {
        it.next();
        count++;
    }
    return count;
}

int32 GTreeViewer::getRowAt(int32 y) const {
    return (y - topMargin) / rowHeight;
}

int32 GTreeViewer::getNameColumnOffset() const {
    if (!columns || !informer) return 0;
    const int32 nameColumn = informer->getNameColumn();
    int32 offset = 0;
    for (int32 position = 0; position < columns->getColumnCount(); ++position) {
        UColumn* column = columns->getColumn(position);
        if (!column) continue;
        if (column->getNumber() == nameColumn) return offset;
        if (column->isVisible()) offset += column->getWidth();
    }
    return 0;
}

bool GTreeViewer::getRowRect(GTreeRow& row, URect& rect) {
    if (!row.entry && !locate(row)) return false;
    if (row.row < 0 && !locate(row)) return false;
    const int32 left = getNameColumnOffset() + getDepthX(row.depth);
    const int32 top = getRowTop(row.row);
    rect.rect =
        FRect(left, top, left + getIconWidth(row.entry) + getTitleWidth(row.entry) + 4, top + rowHeight);
    return true;
}

void GTreeViewer::computeContentSize(URect& content) {
    GTree* tree = getTree();
    int32 widest = 0;
    int32 count = 0;
    if (tree) {
        GTreeIterator it(tree, rowFlags());
        while (!it.done()) {
            const int32 depth = it.getDepth();
            GTreeEntry* entry = it.next();
            widest = std::max(widest, getDepthX(depth) + getIconWidth(entry) + getTitleWidth(entry) + 4);
            count++;
        }
    }
    endTitleWidthPass(count);
    if (hasOption(kHideRoot) && count > 0) count--;
    int32 width = widest;
    const int32 height = count * rowHeight + 2 * topMargin;
    if (hasColumns()) {
        if (!hasOption(kFixedNameColumn) && informer) {
            const int32 nameColumn = informer->getNameColumn();
            UColumn* column = columns->findColumn(nameColumn);
            const int32 wanted = widest + leftMargin;
            if (column && column->getWidth() < wanted) columns->setColumnWidth(nameColumn, wanted);
        }
        width = columns->getTotalWidth();
    }
    content.rect = FRect(0, 0, width, height);
}

void GTreeViewer::getExpanderRect(int32 depth, int32 y, URect& rect) const {
    UScheme* scheme = getScheme();
    const int32 width = scheme ? scheme->getMetric(kExpanderWidthMetric) : 9;
    const int32 height = scheme ? scheme->getMetric(kExpanderHeightMetric) : 9;
    const int32 x = getDepthX(depth) + getNameColumnOffset();
    FRect box(0, 0, width, height);
    box.centerIn(FRect(x, y, x + kIconWidth, y + rowHeight));
    box.left -= indent - 1;
    box.right -= indent - 1;
    rect.rect = box;
}

void GTreeViewer::setCurrentFolder(GTreeEntry* folder) {
    GTree* tree = getTree();
    if (currentFolder == folder) {
        if (folder && tree && !folder->hasFlag(GTreeEntry::kOpen)) tree->setOpen(folder, true);
        return;
    }
    if (currentFolder && tree) tree->setOpen(currentFolder, false);
    currentFolder = folder;
    if (currentFolder && tree) tree->setOpen(currentFolder, true);
}

void GTreeViewer::expandAncestors(GTreeEntry* entry) {
    GTree* tree = getTree();
    if (!tree || !entry) return;
    std::vector<GTreeEntry*> ancestors;
    for (GTreeEntry* up = entry->getParentEntry(); up; up = up->getParentEntry()) ancestors.push_back(up);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        if (!(*it)->isExpanded()) tree->setExpanded(*it, true);
}

void GTreeViewer::collapseAncestors(GTreeEntry* entry) {
    GTree* tree = getTree();
    if (!tree || !entry) return;
    for (GTreeEntry* up = entry->getParentEntry(); up && up != tree->getRoot(); up = up->getParentEntry())
        if (up->isExpanded()) tree->setExpanded(up, false);
}

void GTreeViewer::setFocusEntry(GTreeEntry* entry, bool collapseOld, bool scroll, bool replace) {
    if (entry == focusEntry) return;
    GTree* tree = getTree();
    if (!entry) {
        if (currentFolder == focusEntry) setCurrentFolder(nullptr);
        focusEntry = nullptr;
        return;
    }
    if (currentFolder && tree) tree->setOpen(currentFolder, false);
    if (collapseOld && !hasOption(kAllExpanded)) collapseAncestors(focusEntry);
    focusEntry = entry;
    GTreeEntry* folder = entry->isExpandable() ? entry : entry->getParentEntry();
    currentFolder = nullptr;
    setCurrentFolder(folder);
    expandAncestors(entry);
    const bool notifying = treeSelection->isNotifying();
    treeSelection->setChangeNotification(false);
    if (replace) {
        treeSelection->removeAll();
        treeSelection->add(entry);
    } else {
        redraw();
    }
    notifyChangedLater(kChanged);
    treeSelection->setChangeNotification(notifying);
    if (scroll && isWindowOpen()) {
        updateSize(true, true);
        scrollToEntry(entry, false);
        redraw();
    }
}

void GTreeViewer::selectFolder(GTreeEntry* entry, bool force) {
    if (!entry || (entry == currentFolder && !force)) return;
    if (!force && currentFolder) {
        GTreeEntry* old = currentFolder;
        setCurrentFolder(nullptr);
        collapseAncestors(old);
    }
    setCurrentFolder(entry);
    expandAncestors(entry);
    focusEntry = entry;
    treeSelection->setChangeNotification(false);
    treeSelection->removeAll();
    treeSelection->add(entry);
    treeSelection->setChangeNotification(true);
    notifyChangedLater(kChanged);
    if (isWindowOpen()) {
        updateSize(true, true);
        scrollToEntry(entry, false);
        redraw();
    }
}

void GTreeViewer::expandAll(bool state) {
    GTree* tree = getTree();
    if (!tree) return;
    tree->setAllExpanded(state);
    // The viewers following the tree drop the counts of visible descendants.
    tree->notifyChanged(GTree::kChanged);
}

GTreeEntry* GTreeViewer::createFolder(CmObject* parentObject) {
    GTree* tree = getTree();
    if (!tree || !parentObject) return nullptr;
    GTreeEntry* parent = parentObject->isTypeOf("GTreeEntry") ? static_cast<GTreeEntry*>(parentObject)
                                                              : tree->findEntryByObject(parentObject);
    if (!parent || parent->getTree() != tree) return nullptr;
    GEditController* controller = getEditController();
    GActionProcessorBase* processor =
        controller ? controller->getActionProcessor() : GActionProcessorBase::getDefaultProcessor();
    if (!processor) return nullptr;
    auto* folder = new GTreeEntry;
    folder->setName(FTranslatedString::get(kNewFolderName));
    folder->setID(tree->nextID());
    auto* command = new GTreeInsertCommand(tree, parent, folder, nullptr);
    folder->release();
    command->addRef();
    auto* action = new GAction;
    action->addTarget(command->getInterface(), false);
    processor->perform(action, FTranslatedString::get(kCreateFolderTitle));
    action->release();
    GTreeEntry* made = command->getInsertedEntry();
    command->release();
    if (!made) return nullptr;
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
    GTreeRow row;
    row.entry = made;
    if (!locate(row)) return made;
    setFocusRow(row, true, true);
    startRename(made);
    return made;
}

bool GTreeViewer::toggleExpanded() {
    GTree* tree = getTree();
    if (hasOption(kAllExpanded) || !tree || !focusEntry || focusEntry == tree->getRoot()) return false;
    if (tree->setExpanded(focusEntry, !focusEntry->isExpanded())) {
        updateSize(true, true);
        redraw();
    }
    return true;
}

bool GTreeViewer::isInExpandBox(const UPoint& where, GTreeRow& row) {
    GTree* tree = getTree();
    if (!tree || hasOption(kAllExpanded)) return false;
    if (!row.entry && !locate(row)) return false;
    if (row.depth == 0 || !tree->hasChildren(row.entry, !showsLeaves())) return false;
    // getExpanderRect places the box in the name column already: the offset is added once.
    URect box;
    getExpanderRect(row.depth, getRowTop(row.row), box);
    box.rect.inset(-2);
    return box.rect.pointInside(FPoint(where.x, where.y));
}

bool GTreeViewer::clickExpandBox(const UPoint& where, GTreeRow& row) {
    if (!isInExpandBox(where, row)) return false;
    GTree* tree = getTree();
    GTreeEntry* entry = row.entry;
    if (informer && informer->onExpanderClick(entry)) return true;
    if (entry->isExpanded() && focusEntry && entry->isAncestorOf(focusEntry, true)) {
        treeSelection->setChangeNotification(false);
        treeSelection->removeAll();
        focusEntry = entry;
        setCurrentFolder(entry);
        treeSelection->add(entry);
        treeSelection->setChangeNotification(true);
        notifyChangedLater(kChanged);
    }
    tree->setExpanded(entry, !entry->isExpanded());
    updateSize(true, true);
    redraw();
    return true;
}

bool GTreeViewer::selectParent() {
    GTreeEntry* parent = focusEntry ? focusEntry->getParentEntry() : nullptr;
    if (!parent) return true;
    GTreeRow row;
    row.entry = parent;
    URect rect;
    if (locateRect(row, rect)) {
        scrollToRow(row.row);
        selectRow(row, rect, true);
    }
    return true;
}

GTreeEntry* GTreeViewer::getDropTarget() {
    return informer ? informer->getDropTarget() : nullptr;
}

void GTreeViewer::selectAll(bool state) {
    if (!state || !informer || informer->hasFlag(GTreeInformer::kSelectAllEverywhere)) {
        GTreeViewerBase::selectAll(state);
        return;
    }
    std::vector<GTreeEntry*> selected;
    collectSelectedEntries(selected);
    GTree* tree = getTree();
    if (selected.empty() || !tree) return;
    GTreeEntry* first = selected[0];
    GTreeEntry* folder = first->getObject() ? first->getParentEntry() : first;
    if (!folder) return;
    if (!first->getObject() && folder->subEntryCount() > 0 && !folder->isExpanded()) {
        treeSelection->removeAll();
        focusEntry = nullptr;
        tree->setExpanded(folder, true);
        updateSize(true, true);
    }
    treeSelection->setChangeNotification(false);
    treeSelection->removeAll();
    GTreeEntry* firstChild = nullptr;
    GTreeIterator it(tree, folder, rowFlags() & ~GTreeIterator::kRecursive);
    while (!it.done()) {
        GTreeEntry* entry = it.next();
        treeSelection->add(entry);
        if (!firstChild) firstChild = entry;
    }
    if (firstChild) focusEntry = firstChild;
    treeSelection->setChangeNotification(true);
    redraw();
}

void GTreeViewer::redrawRow(GTreeRow& row) {
    if (!locate(row)) return;
    URect visible;
    if (!getVisibleClientRect(visible)) return;
    const int32 top = getRowTop(row.row);
    invalidateRect(URect(FRect(visible.rect.left, top, visible.rect.right, top + rowHeight)));
    if (UWindow* window = getWindow())
        if (isWindowOpen()) window->redraw();
}

void GTreeViewer::selectRow(GTreeRow& row, const URect& rect, bool exclusive) {
    GTreeEntry* entry = row.entry;
    if (!entry) return;
    if (informer && !informer->hasFlag(GTreeInformer::kSelectAllEverywhere) && focusEntry &&
        entry->getParentEntry() != focusEntry->getParentEntry())
        exclusive = true;
    if (!exclusive && focusEntry) {
        treeSelection->add(entry);
        if (!rect.rect.isEmpty() && isWindowOpen()) {
            FRect area = rect.rect;
            if (hasOption(kFullRowSelect)) {
                area.left = 0;
                area.right = getClientWidth();
            }
            invalidateRect(URect(area));
        }
        return;
    }
    if (entry == focusEntry && isSelected(entry)) {
        if (treeSelection->count() == 1) return;
        treeSelection->setChangeNotification(false);
        treeSelection->removeAll();
        treeSelection->add(entry);
        treeSelection->setChangeNotification(true);
        redraw();
        return;
    }
    const bool held = holdWindowUpdates();
    treeSelection->setChangeNotification(false);
    treeSelection->removeAll();
    focusEntry = nullptr;
    if (entry->isExpandable()) {
        // Opening the folder may fetch its contents from the data model: the user sees the busy
        // cursor meanwhile, unless it shows already.
        UDesktop* desktop = UDesktop::instance();
        const bool showBusy = desktop && !desktop->isBusyCursorShown();
        if (showBusy) desktop->setBusyCursor(true);
        setCurrentFolder(entry);
        if (showBusy) desktop->setBusyCursor(false);
    }
    focusEntry = entry;
    treeSelection->add(entry);
    redraw();
    treeSelection->setChangeNotification(true);
    restoreWindowUpdates(held, true);
}

void GTreeViewer::deselectRow(GTreeRow& row, const URect& rect) {
    GTreeEntry* entry = row.entry;
    if (!entry) return;
    const bool was = isSelected(entry);
    treeSelection->remove(entry);
    if (!was || rect.rect.isEmpty() || !isWindowOpen()) return;
    FRect area = rect.rect;
    area.inset(-1, 0, -1, 0);
    if (hasOption(kFullRowSelect)) {
        area.left = 0;
        area.right = getClientWidth();
    }
    invalidateRect(URect(area));
}

void GTreeViewer::scrollToEntry(GTreeEntry* entry, bool showChildren) {
    if (!showChildren || !entry) {
        GTreeViewerBase::scrollToEntry(entry, false);
        return;
    }
    const int32 row = getRow(entry);
    if (row < 0) return;
    if (UView* scroller = enclosingTreeScroller(this)) deliverScrollChanges(scroller);
    const int32 descendants = std::max(0, countVisibleDescendants(entry, true));
    const int32 top = getRowTop(row);
    URect visible;
    if (!getVisibleClientRect(visible)) return;
    const FRect wanted(visible.rect.left, top, visible.rect.right, top + (descendants + 1) * rowHeight);
    if (!visible.rect.rectInside(wanted)) makeRectVisible(URect(wanted), 0);
}

bool GTreeViewer::setColumnList(UColumnList* list) {
    if (!GTreeViewerBase::setColumnList(list)) return false;
    if (columns && columns->getColumnCount() > 0)
        if (UColumn* first = columns->findColumn(0)) first->setFlag(UColumn::kMovable, false);
    return true;
}

int32 GTreeViewer::countVisibleDescendants(GTreeEntry* entry, bool checkChildren) {
    GTree* tree = getTree();
    if (!tree || !entry || !entry->isExpanded()) return 0;
    int32 count = 0;
    GTreeIterator it(tree, entry, rowFlags() & ~GTreeIterator::kRecursive);
    while (!it.done()) {
        GTreeEntry* sub = it.next();
        count++;
        bool shows = sub->isExpanded() && sub->subEntryCount() > 0;
        if (shows && checkChildren) {
            shows = false;
            for (GTreeEntry* child = sub->getFirstSubEntry(); child && !shows;
                 child = child->getNextSibling())
                shows = isShownEntry(child);
        }
        if (shows) count += countVisibleDescendants(sub, checkChildren);
    }
    return count;
}

// --- changes ----------------------------------------------------------------------------------

void GTreeViewer::notify(CmObject* sender, int32 message) {
    GTree* tree = getTree();
    if (tree && sender == tree) {
        // Only the address is compared: the folder may have left the tree already.
        if (currentFolder && tree->getIndexOfEntry(currentFolder, GTreeIterator::kRecursive) < 0)
            currentFolder = nullptr;
        followTreeChange();
        revealFocus();
        return;
    }
    GTreeViewerBase::notify(sender, message);
}

void GTreeViewer::revealFocus() {
    GTree* tree = getTree();
    if (!tree || !focusEntry) return;
    GTreeEntry* hidden = nullptr;
    for (GTreeEntry* up = focusEntry->getParentEntry(); up; up = up->getParentEntry())
        if (!up->isExpanded()) hidden = up;
    if (!hidden) return;
    GTreeViewerBase::setFocusEntry(hidden, false, true, true);
}

void GTreeViewer::selectionChanged(CmObject* sender, int32 message) {
    if (informer) informer->selectionChanged(this, message, sender);
    notifyChanged(kChanged);
}

void GTreeViewer::entryChanged(GTreeEntry* entry, int32 changeFlags) {
    GTree* tree = getTree();
    if (!tree) return;
    if (entry->hasFlag(GTreeEntry::kRebuilding)) {
        setEditControl(nullptr);
        if (currentFolder && (currentFolder == entry || entry->isAncestorOf(currentFolder, true)))
            rebuildRestore = entry;
        if (focusEntry && entry->isAncestorOf(focusEntry, true)) focusEntry = nullptr;
        if (!treeSelection->isEmpty() && entry->subEntryCount() > 0) {
            std::vector<GTreeEntry*> selected;
            collectSelectedEntries(selected);
            for (GTreeEntry* one : selected)
                if (entry->isAncestorOf(one, true)) treeSelection->remove(one);
        }
        return;
    }
    if (rebuildRestore) {
        GTreeEntry* restored = rebuildRestore;
        rebuildRestore = nullptr;
        focusEntry = restored;
        setCurrentFolder(restored);
        treeSelection->removeAll();
        treeSelection->add(restored);
    }
    forgetVisibleCounts();
    if (hasOption(kHideRoot) && entry == tree->getRoot()) {
        updateSize(true, true);
        if (changeFlags & GTreeInformer::kViewBatch) redraw();
        return;
    }
    GTreeRow row;
    row.entry = entry;
    if (!locate(row)) return;
    const bool rebuilt =
        entry->hasFlag(GTreeEntry::kContentsFetched) && (changeFlags & GTreeInformer::kViewRebuild) != 0;
    if (rebuilt) updateSize(true, true);
    if (!(changeFlags & GTreeInformer::kViewBatch)) return;
    if (rebuilt || entry->hasFlag(GTreeEntry::kMoved))
        redraw();
    else
        redrawRow(row);
}

// --- tooltips ---------------------------------------------------------------------------------

bool GTreeViewer::hasTooltip() const {
    return hasOption(kFixedNameColumn) && hasColumns();
}

bool GTreeViewer::getTooltip(String& out, const UPoint* where) {
    if (!hasTooltip() || !where || !informer) return false;
    GTreeRow row;
    if (!locateAtPoint(*where, row)) return false;
    int32 left = 0;
    int32 right = 0;
    if (!columns->getColumnExtentById(informer->getNameColumn(), left, right)) return false;
    if (where->x < left || where->x >= right) return false;
    const int32 needed = getDepthX(row.depth) + getIconWidth(row.entry) + getTitleWidth(row.entry) + 4;
    if (right - left >= needed) return false;
    const char16* title = getTree()->getEntryTitle(row.entry);
    if (!title) return false;
    out = String(title);
    return true;
}
