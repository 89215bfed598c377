#include "sequencer/ui/trees/gtreeinformer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"

#include <algorithm>

CMOBJECT_REGISTER(GTreeInformer, CmObject, 0)
CMOBJECT_REGISTER(GTreeObjectsInformer, GTreeInformer, 0)

namespace {

void informerHold(CmObject*& slot, CmObject* value) {
    if (slot == value) return;
    if (value) value->addRef();
    CmObject* old = slot;
    slot = value;
    if (old) old->release();
}

GTreeAppearance::DefaultColourSource appearanceColourSource = nullptr;

} // namespace

GTreeAppearance::DefaultColourSource GTreeAppearance::setDefaultColourSource(DefaultColourSource source) {
    DefaultColourSource old = appearanceColourSource;
    appearanceColourSource = source;
    return old;
}

GTreeAppearance::GTreeAppearance() {
    reset();
}

GTreeAppearance::GTreeAppearance(const GTreeAppearance& other) {
    std::copy(std::begin(other.colours), std::end(other.colours), std::begin(colours));
    setTextFont(other.textFont);
    setSecondFont(other.secondFont);
    setDefaultIcons(other.closedIcon, other.openIcon);
    setExpandBox(other.closedBox, other.openBox);
    setBackground(other.background);
}

GTreeAppearance::~GTreeAppearance() {
    reset();
}

void GTreeAppearance::reset(const uint32* defaultColours) {
    setTextFont(nullptr);
    setSecondFont(nullptr);
    setDefaultIcons(nullptr, nullptr);
    setExpandBox(nullptr, nullptr);
    setBackground(nullptr);
    for (int32 i = 0; i < kColourCount; i++) colours[i] = defaultColours ? defaultColours[i] : 0;
    if (!defaultColours && appearanceColourSource) appearanceColourSource(colours);
}

uint32 GTreeAppearance::getColour(int32 index) const {
    return index >= 0 && index < kColourCount ? colours[index] : 0;
}

void GTreeAppearance::setColour(int32 index, uint32 colour) {
    if (index >= 0 && index < kColourCount) colours[index] = colour;
}

void GTreeAppearance::setBackground(CmObject* colour) {
    informerHold(background, colour);
}

void GTreeAppearance::setTextFont(CmObject* font) {
    informerHold(textFont, font);
}

void GTreeAppearance::setSecondFont(CmObject* font) {
    informerHold(secondFont, font);
}

void GTreeAppearance::setDefaultIcons(CmObject* closed, CmObject* open) {
    informerHold(closedIcon, closed);
    informerHold(openIcon, open);
}

void GTreeAppearance::setExpandBox(CmObject* closed, CmObject* open) {
    informerHold(closedBox, closed);
    informerHold(openBox, open);
}

GTreeInformer::GTreeInformer() = default;

GTreeInformer::GTreeInformer(GTree* informed, int32 informerFlags) : tree(informed), flags(informerFlags) {
    if (!tree) return;
    tree->addRef();
    if (!tree->getInformer()) tree->setInformer(this);
}

GTreeInformer::GTreeInformer(const GTreeInformer& other)
    : CmObject(other), tree(other.tree), dropTarget(other.dropTarget), flags(other.flags),
      appearance(other.appearance) {
    // The views stay with the informer they attached to: they detach only from that one, so a
    // copy of the list would outlive them.
    if (tree) tree->addRef();
}

GTreeInformer::~GTreeInformer() {
    if (!tree) return;
    // Only the tree's own informer unhooks itself: a second informer or a clone going must not
    // leave the tree of a living informer without it.
    if (tree->getInformer() == this) tree->setInformer(nullptr);
    tree->release();
}

void GTreeInformer::addView(IGTreeInformerView* view) {
    if (view && std::find(views.begin(), views.end(), view) == views.end()) views.push_back(view);
}

void GTreeInformer::removeView(IGTreeInformerView* view) {
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
}

IGTreeInformerView* GTreeInformer::getViewer(int32 index) const {
    return index >= 0 && index < countViews() ? views[size_t(index)] : nullptr;
}

void GTreeInformer::entryChanged(CmObject* entryOrObject, bool batch, bool rebuild) {
    if (!entryOrObject || !tree) return;
    GTreeEntry* entry = entryOrObject->isTypeOf("GTreeEntry") ? static_cast<GTreeEntry*>(entryOrObject)
                                                              : tree->findEntryByObject(entryOrObject);
    if (!entry || entry->getTree() != tree) return;
    // A view may drop the last reference to the entry while it rebuilds.
    entry->addRef();
    if (rebuild && entry->hasFlag(GTreeEntry::kContentsFetched)) {
        entry->setFlag(GTreeEntry::kRebuilding, true);
        // Copied: a view may detach while it hears the change.
        const std::vector<IGTreeInformerView*> told = views;
        for (IGTreeInformerView* view : told) view->informerEntryChanged(entry, 0);
        entry->setFlag(GTreeEntry::kRebuilding, false);
        tree->refetchContents(entry);
        if (entry == tree->getRoot() && !entry->isExpanded()) tree->setExpanded(entry, true);
    } else if ((tree->getFlags() & GTree::kSorted) && entry->getParentEntry() &&
               entry->getParentEntry()->isSorted()) {
        const GTreeEntry* before = entry->getPreviousSibling();
        const GTreeEntry* after = entry->getNextSibling();
        entry->getParentEntry()->reposition(tree, entry);
        if (entry->getPreviousSibling() != before || entry->getNextSibling() != after)
            entry->setFlag(GTreeEntry::kMoved, true);
    }
    const int32 change = (rebuild ? kViewRebuild : 0) | (batch ? kViewBatch : 0);
    const std::vector<IGTreeInformerView*> told = views;
    IGTreeInformerView* collecting = nullptr;
    for (IGTreeInformerView* view : told) {
        if (batch && !collecting && view->beginCollectingUpdates() == 1) collecting = view;
        view->informerEntryChanged(entry, change);
    }
    if (collecting) collecting->endCollectingUpdates();
    entry->setFlag(GTreeEntry::kMoved, false);
    entry->release();
}

bool GTreeInformer::collectSelection(CmContainer& result, int32 mode, IGTreeInformerView* viewer) {
    bool any = false;
    std::vector<GTreeEntry*> selected;
    for (IGTreeInformerView* view : views) {
        if (viewer && view != viewer) continue;
        selected.clear();
        view->getSelectedEntries(selected);
        for (GTreeEntry* entry : selected) {
            if (!entry || !accept(entry)) continue;
            CmObject* item = mode == kSelectedObjects ? entry->getObject() : entry;
            if (!item || result.containsIdentical(item)) continue;
            any = result.add(item) || any;
        }
    }
    return any;
}

CmObject* GTreeInformer::findAncestorObject(CmObject* object, const char8* className) const {
    GTreeEntry* parent = tree ? tree->findParentOfEqualObject(object) : nullptr;
    if (!parent) return nullptr;
    if (parent->getObject() && parent->getObject()->isTypeOf(className, true)) return parent->getObject();
    return findAncestorObjectOfClass(parent, className);
}

CmObject* GTreeInformer::findAncestorObjectOfClass(const GTreeEntry* entry, const char8* className) {
    if (!className) return nullptr;
    for (const GTreeEntry* up = entry ? entry->getParentEntry() : nullptr; up; up = up->getParentEntry())
        if (up->getObject() && up->getObject()->isTypeOf(className, true)) return up->getObject();
    return nullptr;
}

const char16* GTreeInformer::getTitle(CmObject*) {
    return nullptr;
}

bool GTreeInformer::renameEntry(GTreeEntry*, const char16*) {
    return false;
}

int32 GTreeInformer::getObjectIcon(CmObject*, bool, UBitmap*&) {
    return 0;
}

bool GTreeInformer::getEntryIcon(GTreeEntry*, bool, UBitmap*& icon) {
    icon = nullptr;
    return false;
}

bool GTreeInformer::drawCell(GTreeEntry*, UDrawPort&, const URect&, int32, int32) {
    return false;
}

bool GTreeInformer::getColumns(CmObject*, UColumnList&, bool) {
    return false;
}

bool GTreeInformer::isSelectColumn(int32) {
    return true;
}

bool GTreeInformer::onCellClick(GTreeEntry*, const URect&, int32, CmObject*, int32) {
    return false;
}

bool GTreeInformer::editDone(GTreeEntry*, int32, CmObject*, CmObject*) {
    return false;
}

bool GTreeInformer::onKey(GTreeEntry*, CmObject*, const UKeyCode&) {
    return false;
}

bool GTreeInformer::isFolder(CmObject*, GTreeEntry*) {
    return false;
}

bool GTreeInformer::accept(GTreeEntry*) {
    return true;
}

bool GTreeInformer::getSubObjects(CmObject*, CmContainer&, int32&) {
    return false;
}

bool GTreeInformer::getSubEntries(GTreeEntry*, CmContainer&, int32&) {
    return false;
}

int32 GTreeInformer::hasSubObjects(CmObject*, bool) {
    return -1;
}

bool GTreeInformer::insertObjects(CmContainer&, GTreeEntry*) {
    return false;
}

bool GTreeInformer::removeObjects(CmContainer&, CmObject*) {
    return true;
}

bool GTreeInformer::moveObjects(CmContainer&, CmObject*, CmObject*) {
    return true;
}

int32 GTreeInformer::deleteEntries(const std::vector<GTreeEntry*>&) {
    return 0;
}

bool GTreeInformer::moveEntries(const std::vector<GTreeEntry*>&, GTreeEntry*) {
    return false;
}

bool GTreeInformer::copyEntries(const std::vector<GTreeEntry*>&, GTreeEntry*) {
    return false;
}

int32 GTreeInformer::dropObjects(CmContainer&, GTreeEntry*, CmObject*) {
    return 0;
}

bool GTreeInformer::convertDropObjects(CmContainer& objects, CmContainer& result) {
    CmIterator* walk = objects.newIterator();
    while (!walk->isDone())
        if (CmObject* object = walk->next()) result.add(object);
    delete walk;
    return true;
}

bool GTreeInformer::canDrop(CmObject*, CmObject*) {
    return false;
}

bool GTreeInformer::canRemove(CmObject*, bool) {
    return true;
}

bool GTreeInformer::canRename(CmObject*) {
    return true;
}

int32 GTreeInformer::getNameColumn() {
    return 0;
}

bool GTreeInformer::onExpanderClick(GTreeEntry*) {
    return false;
}

int32 GTreeInformer::compare(const GTreeEntry* a, const GTreeEntry* b) {
    const bool aFolder = a->subEntryCount() > 0 || a->isExpandable();
    const bool bFolder = b->subEntryCount() > 0 || b->isExpandable();
    if (aFolder != bFolder) return aFolder ? -1 : 1;
    const char16* aTitle = getTitle(a->getObject());
    const char16* bTitle = getTitle(b->getObject());
    const int32 order = ConstString(aTitle ? aTitle : u"")
                            .compare(ConstString(bTitle ? bTitle : u""), ConstString::kCaseInsensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void GTreeInformer::saveSelection(CmObject*, CmContainer&) {}

CmObject* GTreeInformer::getEntryKey(GTreeEntry*) {
    return nullptr;
}

GTreeEntry* GTreeInformer::findEntryByKey(GTreeEntry*, CmObject*) {
    return nullptr;
}

void GTreeInformer::restoreSelection(GTreeEntry*, CmObject*, CmContainer&) {}

void GTreeInformer::mouseOver(GTreeEntry*, int32, int32) {}

CmObject* GTreeInformer::getSelectionObject(CmObject* object) {
    return object;
}

GTree* GTreeInformer::getTree() const {
    return tree;
}

UBitmapFont* GTreeInformer::getTextFont() {
    return nullptr;
}

void GTreeInformer::selectionChanged(CmObject*, int32, CmObject*) {}

GTreeObjectsInformer::GTreeObjectsInformer(const GTreeObjectsInformer& other)
    : GTreeInformer(other), members(other.members) {
    for (GTreeInformer* member : members) member->addRef();
}

GTreeObjectsInformer::~GTreeObjectsInformer() {
    for (GTreeInformer* member : members) member->release();
}

void GTreeObjectsInformer::addInformer(GTreeInformer* member) {
    if (!member) return;
    member->addRef();
    members.push_back(member);
}

const char16* GTreeObjectsInformer::getTitle(CmObject* object) {
    if (!object) return nullptr;
    for (GTreeInformer* member : members)
        if (const char16* title = member->getTitle(object)) return title;
    return nullptr;
}

int32 GTreeObjectsInformer::getObjectIcon(CmObject* object, bool open, UBitmap*& icon) {
    if (!object) return 0;
    for (GTreeInformer* member : members)
        if (member->getObjectIcon(object, open, icon) > 0) return 1;
    return 0;
}

bool GTreeObjectsInformer::getEntryIcon(GTreeEntry* entry, bool open, UBitmap*& icon) {
    icon = nullptr;
    if (!entry) return false;
    for (GTreeInformer* member : members)
        if (member->getEntryIcon(entry, open, icon)) return true;
    icon = nullptr;
    return false;
}

bool GTreeObjectsInformer::renameEntry(GTreeEntry* entry, const char16* newName) {
    if (!entry || !newName) return false;
    for (GTreeInformer* member : members)
        if (member->renameEntry(entry, newName)) return true;
    return false;
}

bool GTreeObjectsInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column,
                                    int32 rowState) {
    for (GTreeInformer* member : members)
        if (member->drawCell(entry, port, cell, column, rowState)) return true;
    return false;
}

bool GTreeObjectsInformer::editDone(GTreeEntry* entry, int32 column, CmObject* editControl,
                                    CmObject* context) {
    for (GTreeInformer* member : members)
        if (member->editDone(entry, column, editControl, context)) return true;
    return false;
}

bool GTreeObjectsInformer::isFolder(CmObject* object, GTreeEntry* parent) {
    if (!object) return false;
    for (GTreeInformer* member : members)
        if (member->isFolder(object, parent)) return true;
    return false;
}

bool GTreeObjectsInformer::onCellClick(GTreeEntry* entry, const URect& cell, int32 column, CmObject* view,
                                       int32 clickKind) {
    if (!entry || !view) return false;
    for (GTreeInformer* member : members)
        if (member->onCellClick(entry, cell, column, view, clickKind)) return true;
    return false;
}

bool GTreeObjectsInformer::getColumns(CmObject* object, UColumnList& columns, bool forContents) {
    for (GTreeInformer* member : members)
        if (member->getColumns(object, columns, forContents)) return true;
    return false;
}

bool GTreeObjectsInformer::getSubObjects(CmObject* object, CmContainer& objects, int32& options) {
    if (!object) return false;
    bool any = false;
    for (GTreeInformer* member : members) any = member->getSubObjects(object, objects, options) || any;
    return any;
}

bool GTreeObjectsInformer::canRename(CmObject* object) {
    if (!object) return false;
    bool any = false;
    for (GTreeInformer* member : members) any = member->canRename(object) || any;
    return any;
}

int32 GTreeObjectsInformer::hasSubObjects(CmObject* object, bool foldersOnly) {
    if (!object) return 0;
    for (GTreeInformer* member : members)
        if (member->hasSubObjects(object, foldersOnly) > 0) return 1;
    return 0;
}

bool GTreeObjectsInformer::accept(GTreeEntry* entry) {
    if (!entry) return true;
    for (GTreeInformer* member : members)
        if (member->accept(entry)) break;
    return true;
}
