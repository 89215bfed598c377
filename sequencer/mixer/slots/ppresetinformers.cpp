/*
 * Fills and drives the trees that browse a device's presets. The tree asks an informer for titles,
 * icons and contents; a bank's presets become PBrowsePreset objects that carry their bank and
 * local index, which isCurrent and recall later use against the device node found above the entry.
 * The choice informer narrows this with a filter text shared by its instances, and turns clicks,
 * settled selections and filter edits into recalls and view refreshes, while a flag masks the
 * selections it makes itself. The bank informer renames and deletes through the banks, and the
 * edit controller drops unkept changes when editing ends.
 */
#include "sequencer/mixer/slots/ppresetinformers.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/devices/ppresetchoicevalue.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/core/uiclock.h"

CMOBJECT_REGISTER(PPresetInformerBase, GTreeInformer, 0)
CMOBJECT_REGISTER(PPresetChoiceInformer, PPresetInformerBase, 0)
CMOBJECT_REGISTER(PDeviceBankInformer, PPresetInformerBase, 0)
CMOBJECT_REGISTER(PPresetEditController, FController, 0)

namespace {

// One lookup serves all informers. Until setIconLookup is called it is null, findIcon answers null
// and the getObjectIcon methods report -1.
PPresetInformerBase::IconLookup installedPresetIconLookup = nullptr;

// The text every preset browser filters by (main thread).
String& sharedPresetFilter() {
    // Built on first use, so a caller running during static initialization still finds a
    // constructed string.
    static String text;
    return text;
}

} // namespace

PBrowsePreset* PBrowsePreset::cast(CmObject* object) {
    return object && object->isTypeOf("PBrowsePreset", true) ? static_cast<PBrowsePreset*>(object) : nullptr;
}

//------------------------------------------------------------------------------------------------
// PPresetInformerBase

void PPresetInformerBase::setIconLookup(IconLookup lookup) {
    installedPresetIconLookup = lookup;
}

UBitmap* PPresetInformerBase::findIcon(const char8* name) {
    return installedPresetIconLookup ? installedPresetIconLookup(name) : nullptr;
}

// The flags go to the informer, not to the tree. A null rootObject still makes a tree, but its
// root is marked as not expandable.
PPresetInformerBase::PPresetInformerBase(CmObject* rootObject, int32 flags) : GTreeInformer(nullptr, flags) {
    // The root entry takes over this reference.
    if (rootObject) rootObject->addRef();
    // Inside this constructor the local made hides the member vector of the same name; the member
    // stays empty until the first addPresets.
    auto* made = new GTree(nullptr, rootObject, GTree::kOwnsObjects);
    tree = made;
    made->setInformer(this);
    if (GTreeEntry* root = made->getRoot()) root->setFlag(GTreeEntry::kExpandable, rootObject != nullptr);
}

PPresetInformerBase::~PPresetInformerBase() {
    releaseMade();
}

// Drops the creation reference of each preset from the last fetch. Clearing the list keeps a
// second call from releasing them again.
void PPresetInformerBase::releaseMade() {
    for (PBrowsePreset* preset : made) preset->release();
    made.clear();
}

PPresetBank* PPresetInformerBase::asBank(CmObject* object) {
    return object && object->isTypeOf("PPresetBank", true) ? static_cast<PPresetBank*>(object) : nullptr;
}

PDeviceNode* PPresetInformerBase::asDeviceNode(CmObject* object) {
    return PDeviceNode::cast(object);
}

// The pointer returned for a bank points into titleText, so it holds only until the next bank
// title is asked for; a caller that needs two bank titles at once must copy the first. An object
// of no known kind gives null.
const char16* PPresetInformerBase::getTitle(CmObject* object) {
    if (PDeviceNode* node = asDeviceNode(object)) return node->getTitle();
    if (PPresetBank* bank = asBank(object)) {
        titleText = bank->getBankName();
        return titleText.text16();
    }
    if (PBrowsePreset* preset = PBrowsePreset::cast(object)) return preset->getName().text16();
    if (object && object->isTypeOf("CmString", true))
        return static_cast<CmString*>(object)->getString().text16();
    return nullptr;
}

// Answers 1 with an icon and -1 without. Device nodes and plain strings have no icon name, so they
// take the -1 path even when a lookup is installed.
int32 PPresetInformerBase::getObjectIcon(CmObject* object, bool, UBitmap*& icon) {
    const char8* name = PBrowsePreset::cast(object) ? kPresetIcon : asBank(object) ? kBankIcon : nullptr;
    icon = name ? findIcon(name) : nullptr;
    return icon ? 1 : -1;
}

bool PPresetInformerBase::isFolder(CmObject* object, GTreeEntry*) {
    return asDeviceNode(object) || asBank(object);
}

int32 PPresetInformerBase::hasSubObjects(CmObject* object, bool foldersOnly) {
    // A node counts as having contents without its bank being looked up; if it has none,
    // getSubObjects succeeds with an empty list.
    if (asDeviceNode(object)) return 1;
    if (PPresetBank* bank = asBank(object)) {
        if (bank->countSubBanks() > 0) return 1;
        // Presets are not folders, so they count only when foldersOnly is off: a bank with no
        // sub-banks and 12 presets answers 0 for a folder query and 1 otherwise.
        return !foldersOnly && bank->countPresets() > 0 ? 1 : 0;
    }
    return 0;
}

bool PPresetInformerBase::getSubObjects(CmObject* object, CmContainer& objects, int32& options) {
    // The order of adding carries meaning, sub-banks before presets and both in the bank's own
    // order, so the tree is asked to keep it.
    options |= kKeepOrder;
    if (PDeviceNode* node = asDeviceNode(object)) {
        if (PPresetBank* bank = node->getPresetBank(false)) objects.add(bank);
        return true;
    }
    PPresetBank* bank = asBank(object);
    if (!bank) return false;
    for (int32 i = 0; i < bank->countSubBanks(); ++i)
        if (PPresetBank* sub = bank->getSubBank(i)) objects.add(sub);
    addPresets(bank, objects, false);
    return true;
}

// Objects are appended after whatever the caller already added. Since the list of the previous
// fetch is released on entry, the container or the tree must hold its own references before
// another bank is fetched.
void PPresetInformerBase::addPresets(PPresetBank* bank, CmContainer& objects, bool onlyMatching) {
    // The entries made by the last fetch hold their own references by now.
    releaseMade();
    for (int32 i = 0; i < bank->countPresets(); ++i) {
        const String name = bank->getPresetName(i);
        if (onlyMatching && !presetPasses(bank, i, name)) continue;
        // The index stored is the position in the bank, not in the filtered list. If only the
        // first and third presets pass, the entries carry 0 and 2, which is what recallPreset and
        // getFlatIndex are given later.
        auto* preset = new PBrowsePreset(bank, name, i);
        made.push_back(preset);
        objects.add(preset);
    }
}

bool PPresetInformerBase::presetPasses(PPresetBank*, int32, const String&) {
    return true;
}

bool PPresetInformerBase::getColumns(CmObject*, UColumnList& columns, bool) {
    columns.addColumn(kColumnWidth, kColumnTitle);
    return true;
}

// Climbs from the entry itself towards the root, so a node's own entry answers that node.
// Subclasses whose tree holds no node override this, and isCurrent and recall pick that up through
// the virtual call.
PDeviceNode* PPresetInformerBase::getDeviceOf(GTreeEntry* entry) {
    for (GTreeEntry* at = entry; at; at = at->getParentEntry())
        if (PDeviceNode* node = asDeviceNode(at->getObject())) return node;
    return nullptr;
}

PPresetBank* PPresetInformerBase::getBankOf(GTreeEntry* entry) {
    for (GTreeEntry* at = entry; at; at = at->getParentEntry())
        if (PPresetBank* bank = asBank(at->getObject())) return bank;
    return nullptr;
}

// Local indices repeat from bank to bank, the first preset of each being 0, so the comparison uses
// the flat index. Without that step, presets at the same position in different banks could all
// look current.
bool PPresetInformerBase::isCurrent(GTreeEntry* entry) {
    PBrowsePreset* preset = entry ? PBrowsePreset::cast(entry->getObject()) : nullptr;
    PDeviceNode* node = preset ? getDeviceOf(entry) : nullptr;
    if (!node || !preset->getBank()) return false;
    PPresetChoiceValue* value = node->getPresetChoiceValue();
    // The node's choice value wins when there is one; the bank is asked just as a fallback.
    const int32 current = value ? value->getValue() : preset->getBank()->getCurrentIndex(node);
    return current == preset->getBank()->getFlatIndex(preset->getIndex());
}

// Unlike isCurrent, this hands over the local index, as the preset's own bank does the recall. An
// entry without a preset, node or bank answers false and nothing is recalled.
bool PPresetInformerBase::recall(GTreeEntry* entry) {
    PBrowsePreset* preset = entry ? PBrowsePreset::cast(entry->getObject()) : nullptr;
    PDeviceNode* node = preset ? getDeviceOf(entry) : nullptr;
    if (!node || !preset->getBank()) return false;
    return preset->getBank()->recallPreset(preset->getIndex(), node);
}

//------------------------------------------------------------------------------------------------
// PPresetChoiceInformer

PPresetChoiceInformer::PPresetChoiceInformer(PDeviceNode* node)
    : PPresetInformerBase(node ? node->getPresetBank(false) : nullptr, kInformerFlags), node(node) {
    if (node) node->addRef();
}

// The idle listener and any posted "WantFocus" both refer to this object, so they are withdrawn
// before it goes; otherwise a later message would reach a destroyed informer.
PPresetChoiceInformer::~PPresetChoiceInformer() {
    stopWaiting();
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    if (node) node->release();
}

const String& PPresetChoiceInformer::getFilterText() {
    return sharedPresetFilter();
}

void PPresetChoiceInformer::setFilterText(const char16* text) {
    sharedPresetFilter().assign(text ? text : u"");
}

// An empty filter matches every name, which is why callers that must tell "no filter" from "match"
// test the text themselves. With the filter "pad", "Warm Pads" matches and "Bass" does not.
bool PPresetChoiceInformer::nameMatches(const String& name) {
    const String& filter = sharedPresetFilter();
    return filter.isEmpty() || name.contains(filter, String::kCaseInsensitive);
}

// A preset's icon depends on the node's current preset, so the entry is looked up from the object
// first. With no entry found, isCurrent gets null and the normal icon is used.
int32 PPresetChoiceInformer::getObjectIcon(CmObject* object, bool open, UBitmap*& icon) {
    if (!PBrowsePreset::cast(object)) return PPresetInformerBase::getObjectIcon(object, open, icon);
    GTreeEntry* entry = tree ? tree->findEntryByObject(object) : nullptr;
    icon = findIcon(isCurrent(entry) ? kSelectedIcon : kNormalIcon);
    return icon ? 1 : -1;
}

// The root is a folder whatever it holds, so it can be opened and closed even when the tree was
// made without a bank.
bool PPresetChoiceInformer::isFolder(CmObject* object, GTreeEntry* parent) {
    if (object && tree && tree->getRoot() && object == tree->getRoot()->getObject()) return true;
    return PPresetInformerBase::isFolder(object, parent);
}

int32 PPresetChoiceInformer::hasSubObjects(CmObject* object, bool foldersOnly) {
    if (object && tree && tree->getRoot() && object == tree->getRoot()->getObject()) return 1;
    // While a filter is set, a bank claims contents without its presets being tested; opening it
    // may therefore show nothing.
    if (asBank(object) && !getFilterText().isEmpty()) return 1;
    return PPresetInformerBase::hasSubObjects(object, foldersOnly);
}

// The root and the other banks differ while filtering: the root gets the flattened result of
// collectBanks, a bank below it lists all its sub-banks unfiltered. Presets are filtered in both
// cases.
bool PPresetChoiceInformer::getSubObjects(CmObject* object, CmContainer& objects, int32& options) {
    if (getFilterText().isEmpty()) return PPresetInformerBase::getSubObjects(object, objects, options);
    options |= kKeepOrder;
    if (PDeviceNode* owner = asDeviceNode(object)) {
        if (PPresetBank* bank = owner->getPresetBank(false)) objects.add(bank);
        return true;
    }
    PPresetBank* bank = asBank(object);
    if (!bank) return false;
    const bool isRoot = tree && tree->getRoot() && object == tree->getRoot()->getObject();
    if (isRoot) {
        collectBanks(bank, true, objects);
    } else {
        for (int32 i = 0; i < bank->countSubBanks(); ++i)
            if (PPresetBank* sub = bank->getSubBank(i)) objects.add(sub);
    }
    addPresets(bank, objects, true);
    return true;
}

void PPresetChoiceInformer::collectBanks(PPresetBank* bank, bool isRoot, CmContainer& objects) {
    // The search stops at the first bank that qualifies on a path, because its sub-banks appear
    // beneath it when it is opened; going on would list them twice. If "Keys" has no match but its
    // sub-bank "Pads" holds one, "Pads" is listed directly under the root.
    if (!isRoot && asBank(bank->getParent()) && (nameMatches(bank->getBankName()) || holdsMatch(bank))) {
        objects.add(bank);
        return;
    }
    for (int32 i = 0; i < bank->countSubBanks(); ++i)
        if (PPresetBank* sub = bank->getSubBank(i)) collectBanks(sub, false, objects);
}

// Looks at the bank's own presets, not at those of its sub-banks; collectBanks reaches those by
// going deeper.
bool PPresetChoiceInformer::holdsMatch(PPresetBank* bank) {
    for (int32 i = 0; i < bank->countPresets(); ++i)
        if (presetPasses(bank, i, bank->getPresetName(i))) return true;
    return false;
}

// Walks upwards and stops at the bank that has no bank above it. If the root's name counted, a
// filter matching it would let every preset through.
bool PPresetChoiceInformer::bankLineMatches(PPresetBank* bank) {
    // The root (the bank without a bank above it) does not count.
    for (PPresetBank* at = bank; at && asBank(at->getParent()); at = asBank(at->getParent()))
        if (nameMatches(at->getBankName())) return true;
    return false;
}

bool PPresetChoiceInformer::presetPasses(PPresetBank* bank, int32, const String& name) {
    return nameMatches(name) || bankLineMatches(bank);
}

// This tree starts at a bank, so the climb normally finds no node. The fallback is what lets
// isCurrent and recall work here.
PDeviceNode* PPresetChoiceInformer::getDeviceOf(GTreeEntry* entry) {
    PDeviceNode* found = PPresetInformerBase::getDeviceOf(entry);
    return found ? found : node;
}

// Bit 0 of clickKind marks a final choice: kinds 1 and 3 may close the browser after a recall,
// kinds 0 and 2 leave it open. The click counts as handled for any entry, even if the activation
// failed.
bool PPresetChoiceInformer::onCellClick(GTreeEntry* entry, const URect&, int32, CmObject*, int32 clickKind) {
    if (!entry) return false;
    activate(entry, (clickKind & 1) != 0);
    return true;
}

bool PPresetChoiceInformer::activate(GTreeEntry* entry, bool finalChoice) {
    if (!entry || !tree) return false;
    if (PBrowsePreset::cast(entry->getObject())) {
        if (isCurrent(entry)) {
            if (browserHost) browserHost->closeBrowser();
        } else {
            // A refused recall returns before anything closes or is redrawn, so the user can pick
            // another preset.
            if (!recall(entry)) return false;
            if (finalChoice && browserHost) browserHost->closeBrowser();
        }
        refreshViews(false);
        return true;
    }
    if (!isFolder(entry->getObject(), entry->getParentEntry())) return false;
    tree->setExpanded(entry, !entry->isExpanded());
    // Opening or closing a bank changes the number of rows, so the views need a new layout; a
    // recall changes icons only and does without.
    refreshViews(true);
    return true;
}

void PPresetChoiceInformer::refreshViews(bool relayout) {
    if (!tree || !tree->getRoot()) return;
    if (relayout) tree->invalidateRows();
    // Told directly: a relayout sizes the views to the rows again and redraws them whole, without
    // fetching the root's contents anew (which would close every bank).
    const int32 change = kViewBatch | (relayout ? kViewRebuild : 0);
    // A copy is walked, so a view that joins or leaves the list during the call does not upset the
    // loop.
    const std::vector<IGTreeInformerView*> told = views;
    for (IGTreeInformerView* view : told) view->informerEntryChanged(tree->getRoot(), change);
}

// An unchanged text returns early, which spares a new fetch and keeps the banks the user opened.
// Null counts as empty text. The shared text is stored even when this informer has no tree.
void PPresetChoiceInformer::setFilter(const char16* text) {
    const String wanted(text ? text : u"");
    if (wanted.compare(getFilterText()) == 0) return;
    setFilterText(wanted.text16());
    if (!tree || !tree->getRoot()) return;
    // The views' selections change with the rows; none of it is the user's.
    const bool outer = revealing;
    revealing = true;
    // The root's contents follow the new text; the views drop their rows of the old ones first.
    if (tree->getRoot()->hasFlag(GTreeEntry::kContentsFetched))
        entryChanged(tree->getRoot(), true, true);
    else
        tree->fetchContents(tree->getRoot());
    tree->setExpanded(tree->getRoot(), true);
    selectCurrent();
    refreshViews(true);
    revealing = outer;
}

// Everything is fetched first, because an entry can be found only once its bank's contents exist
// in the tree. The walk ends at the first current preset; when there is none, such as when the
// filter hides it, the root is selected.
GTreeEntry* PPresetChoiceInformer::selectCurrent() {
    if (!tree || !tree->getRoot()) return nullptr;
    if (!getFilterText().isEmpty()) {
        tree->fetchAll();
        tree->setAllExpanded(true);
    } else {
        // Only the root stays open; the current preset's bank opens as the entry is revealed.
        tree->fetchAll();
        tree->setAllExpanded(false);
    }
    GTreeEntry* found = nullptr;
    GTreeIterator walk(tree, GTreeIterator::kAllRecursive);
    while (!walk.done() && !found) {
        GTreeEntry* entry = walk.next();
        if (entry && PBrowsePreset::cast(entry->getObject()) && isCurrent(entry)) found = entry;
    }
    if (!found) found = tree->getRoot();
    // The selection made here is the browser's own, not the user's: it activates nothing.
    const bool outer = revealing;
    revealing = true;
    if (browserHost) browserHost->selectAndReveal(found);
    revealing = outer;
    return found;
}

// The focus request is posted rather than made here, so it is carried out when handleMessage
// receives it.
void PPresetChoiceInformer::prepareOpen() {
    selectCurrent();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->postMessage(this, new FMessage(kWantFocusMessage), true);
}

// A newer selection only moves the start time: one at tick 1000 and another at 1150 lead to a
// single activation, from tick 1350 on. The listening flag keeps the informer from being
// registered twice.
void PPresetChoiceInformer::selectionChanged(CmObject*, int32, CmObject*) {
    if (revealing) return;
    pending = true;
    pendingSince = uiclock::tickCount();
    if (!listening)
        if (IMainLoop* loop = IMainLoop::instance()) {
            loop->addIdleListener(this);
            listening = true;
        }
}

// Ends the wait without activating anything. It may be called when nothing is waiting, as the
// destructor does.
void PPresetChoiceInformer::stopWaiting() {
    pending = false;
    if (listening)
        if (IMainLoop* loop = IMainLoop::instance()) loop->removeIdleListener(this);
    listening = false;
}

// The wait is ended before the selection is examined, so an empty or multiple selection uses it up
// as well and idle steps do not try again.
void PPresetChoiceInformer::activatePending() {
    if (!pending) return;
    stopWaiting();
    CmArray selected;
    collectSelection(selected, kSelectedEntries);
    if (selected.count() != 1 || !selected.at(0)->isTypeOf("GTreeEntry")) return;
    auto* entry = static_cast<GTreeEntry*>(selected.at(0));
    // Presets do not go through activate here, since that would close the browser when the
    // selected one is already current. Banks do, and are opened or closed.
    if (PBrowsePreset::cast(entry->getObject())) {
        // A current preset is left as it is here: nothing closes.
        if (!isCurrent(entry) && recall(entry)) refreshViews(false);
        return;
    }
    activate(entry, false);
}

// Each edit of the filter text arrives here and is applied at once; other changes pass to the base
// class.
void PPresetChoiceInformer::notify(CmObject* sender, int32 message) {
    if (message == UValue::kChanged && sender && sender->isTypeOf("UStringValue", true)) {
        setFilter(static_cast<UStringValue*>(sender)->getString().text16());
        return;
    }
    PPresetInformerBase::notify(sender, message);
}

int32 PPresetChoiceInformer::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kWantFocusMessage)) {
        if (browserHost) browserHost->focusTrees();
        return 1;
    }
    if (message->isMessage(IMainLoop::kIdleMessage)) {
        // With the wait begun at tick 1000, an idle step at 1150 sees 150 and does nothing, and
        // the first step at 1200 or later activates.
        if (pending && uiclock::tickCount() - pendingSince >= kActivationDelay) activatePending();
        return 1;
    }
    return PPresetInformerBase::handleMessage(message);
}

//------------------------------------------------------------------------------------------------
// PDeviceBankInformer

PDeviceBankInformer::PDeviceBankInformer(PDeviceNode* node) : PPresetInformerBase(node, 0) {
    PPresetBank* bank = node ? node->getPresetBank(false) : nullptr;
    setEditable(bank && allEditable(bank));
}

// A single bank that refuses editing, at any depth, makes the whole tree read-only; there is no
// editing per bank.
bool PDeviceBankInformer::allEditable(PPresetBank* bank) {
    if (!bank->isEditable()) return false;
    for (int32 i = 0; i < bank->countSubBanks(); ++i)
        if (PPresetBank* sub = bank->getSubBank(i); sub && !allEditable(sub)) return false;
    return true;
}

void PDeviceBankInformer::setEditable(bool state) {
    editable = state;
    // Only the read-only bits change, so other informer flags survive switching in either
    // direction.
    setFlags(state ? (getFlags() & ~kReadOnlyFlags) : (getFlags() | kReadOnlyFlags));
}

bool PDeviceBankInformer::canRename(CmObject*) {
    return editable;
}

bool PDeviceBankInformer::renameEntry(GTreeEntry* entry, const char16* newName) {
    if (!entry || !newName || !newName[0]) return false;
    CmObject* object = entry->getObject();
    PPresetBank* renamed = nullptr;
    if (PPresetBank* bank = asBank(object)) {
        if (!bank->renameBank(newName)) return false;
        renamed = bank;
    } else if (PBrowsePreset* preset = PBrowsePreset::cast(object)) {
        // The search starts at the parent, as the entry itself holds a preset.
        PPresetBank* bank = getBankOf(entry->getParentEntry());
        if (!bank || !bank->renamePreset(newName, preset->getIndex())) return false;
        // The entry's object keeps its own copy of the name, so it must follow the bank or
        // getTitle would go on showing the old text.
        preset->setName(String(newName));
        renamed = bank;
    } else {
        return false;
    }
    renamed->notifyBankChanged(0, 0);
    return true;
}

int32 PDeviceBankInformer::deleteEntries(const std::vector<GTreeEntry*>& entries) {
    if (!editable || entries.empty()) return -1;
    GTreeEntry* parent = entries.front()->getParentEntry();
    for (GTreeEntry* entry : entries)
        if (!entry || entry->getParentEntry() != parent) return -1;
    CmArray collected;
    PPresetBank* remover = nullptr;
    // Data is gathered for all presets before any is removed, so the stored indices are still
    // right while they are used. Entries that are banks, or presets the bank will not give up, are
    // skipped without failing the rest.
    for (GTreeEntry* entry : entries) {
        PBrowsePreset* preset = PBrowsePreset::cast(entry->getObject());
        PPresetBank* bank = preset ? preset->getBank() : nullptr;
        if (!bank || !bank->canRemovePreset(preset->getIndex())) continue;
        if (FAttributes* data = bank->getPresetData(preset->getIndex())) {
            collected.add(data);
            remover = bank;
        }
    }
    int32 answer = -1;
    if (remover && remover->removePresets(&collected)) {
        // The remaining entries still carry indices from before the removal. Fetching the parent's
        // contents again gives them new ones: after index 1 of four goes, the old 2 and 3 become 1
        // and 2.
        if (parent) entryChanged(parent, true, true);
        answer = 1;
    }
    // Runs on success and failure alike, so a refused removal does not leave the collected
    // references behind.
    for (int32 i = 0; i < collected.count(); ++i) collected.at(i)->release();
    return answer;
}

void PDeviceBankInformer::selectionChanged(CmObject*, int32, CmObject*) {
    notifyChanged(kSelectionChanged);
}

//------------------------------------------------------------------------------------------------
// PPresetEditController

PPresetEditController::PPresetEditController() : PPresetEditController(nullptr, -1) {}

// Makes the modified value that the destructor releases; getModifiedValue adds no reference, so
// whoever keeps it longer than the controller needs one of their own.
PPresetEditController::PPresetEditController(CmObject* target, int32 presetIndex)
    : target(target), presetIndex(presetIndex), modified(new UValue) {}

PPresetEditController::~PPresetEditController() {
    modified->release();
}

UView* PPresetEditController::createPaneView(const URect&) {
    return nullptr;
}

void PPresetEditController::setEditEnabled(bool state) {
    // The revert comes before the value is cleared and before editEnabled changes, so an
    // overriding revertChanges still sees the modified, enabled state. Switching off with nothing
    // modified reverts nothing.
    if (!state && modified->getValue() != 0) {
        revertChanges();
        modified->setValue(0);
    }
    editEnabled = state;
}
