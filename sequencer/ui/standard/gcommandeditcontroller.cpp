/*
 * Runs the key command editor: builds the views a skin template asks for and turns clicks into
 * changes of keys, macros and stored sets in one command manager. `createView` and `onViewCreated`
 * collect the views, and `viewsAttached` finishes the setup once the template is built. Clicks
 * reach `notify` by value tag; the operations work on the focused entries and end in
 * `afterKeyChange`, `fullRefresh` or `refreshTrees`, which set `modified` so that the destructor
 * updates the menus. Changes reach the manager at once; confirming the dialog adds the writing of
 * the key file.
 */
#include "sequencer/ui/standard/gcommandeditcontroller.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "sequencer/ui/controls/buttons/utextcontrol.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/presets/window/upresetcontroller.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/standard/cmregularexpression.h"
#include "sequencer/ui/standard/galternatekeysets.h"
#include "sequencer/ui/standard/gcommandinformer.h"
#include "sequencer/ui/standard/gmacrocommandinformer.h"
#include "sequencer/ui/standard/ukeycodeedit.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uviewattach.h"
#include "sequencer/ui/window/core/idialogs.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

CMOBJECT_REGISTER(GCommandEditController, UDialogController, 0)

TRANSLATED(kKeyEditorTitle, "Key Commands");
TRANSLATED(kKeyEditorKeysTitle, "Keys");
TRANSLATED(kKeyEditorMacrosTitle, "Macros");
TRANSLATED(kKeyEditorAltSetsTitle, "Alternative Key Sets");
TRANSLATED(kKeyEditorShowMacros, "Show Macros");
TRANSLATED(kKeyEditorHideMacros, "Hide Macros");
TRANSLATED(kKeyEditorResetAllQuestion, "Do you want to reset all key commands?");
TRANSLATED(kKeyEditorResetAllButton, "Reset All");
// `assignKey` fills the three places in this order: the key's text, the owner's category title,
// the owner's title. A translation has to keep that order, since the places are not numbered.
TRANSLATED(kKeyEditorReassignQuestion, "\"%s\" is already used as key command by \"%s->%s\".\nDo you want to "
                                       "reassign this existing key command?");
TRANSLATED(kKeyEditorAssignButton, "Assign");
TRANSLATED(kKeyEditorRemoveQuestion, "Do you want to remove this key command\n\"%s\" ?");
TRANSLATED(kKeyEditorNotInMacroAlert, "This command is not allowed to be used in a macro!");
TRANSLATED(kKeyEditorMacroUsedAlert,
           "This macro is used in another macro ('%s'). Deleting it will remove it from that macro as well.");
TRANSLATED(kKeyEditorNameText, "Name");
TRANSLATED(kKeyEditorRemoveSetQuestion, "Do you want to remove this key command set?");

namespace {

constexpr int32 kRowHeight = 18;

// The copy constructor walks this table to point the cloned values at the copy. It has to list the
// tag of each value that `makeValues` creates; one left out would not be connected to the copy.
constexpr int32 kValueTags[] = {
    GCommandEditController::kOkTag,
    GCommandEditController::kResetAllTag,
    GCommandEditController::kResetCurrentTag,
    GCommandEditController::kShowMacrosTag,
    GCommandEditController::kNewMacroTag,
    GCommandEditController::kDeleteMacroTag,
    GCommandEditController::kAddToMacroTag,
    GCommandEditController::kExpandAllTag,
    GCommandEditController::kCollapseAllTag,
    GCommandEditController::kRemoveKeyCommandTag,
    GCommandEditController::kAssignKeyCommandTag,
    GCommandEditController::kFindCommandFromKeyTag,
    GCommandEditController::kSearchTag,
    GCommandEditController::kStorageFilterTag,
    GCommandEditController::kImportKeyFileTag,
    GCommandEditController::kStoreAlternateSetTag,
    GCommandEditController::kDeleteAlternateSetTag,
    GCommandEditController::kLoadAlternateSetTag,
    GCommandEditController::kSearchTextTag,
    GCommandEditController::kAssignedCommandTag,
};

// The matrix's cells are the controller's rows; it holds the controller while it lives.
class CommandListDef : public UMatrixDef {
public:
    explicit CommandListDef(GCommandEditController* controller) : controller(controller) {
        controller->addRef();
    }
    // The copy takes a reference of its own, because its destructor gives one back just as the
    // original's does.
    CommandListDef(const CommandListDef& other) : UMatrixDef(other), controller(other.controller) {
        controller->addRef();
    }
    ~CommandListDef() override { controller->release(); }
    CmObject* clone() const override { return new CommandListDef(*this); }
    bool getCellText(int32 column, int32 row, String& out) override {
        return controller->getCellText(column, row, out);
    }

private:
    GCommandEditController* controller;
};

// Joins the texts in the order `findKeys` lists the keys, with ", " between two of them; a command
// without keys gives an empty text. `toString` is used here, while the editor's key list takes its
// texts from `keyTextOf`.
String keysOf(const GCommandManager& manager, const String& category, const String& name) {
    CmLinkedList keys;
    String text;
    if (!manager.findKeys(category.text8(), name.text8(), keys)) return text;
    for (const CmLink* link = keys.getHead(); link; link = link->next) {
        if (link != keys.getHead()) text.append(u", ");
        String keyText;
        text.append(static_cast<GKeyCommand*>(link->object)->getKey().toString(keyText));
    }
    return text;
}

// The text with each "%s" in turn replaced by the arguments.
String fillIn(const char16* pattern, std::initializer_list<String> arguments) {
    String out;
    auto next = arguments.begin();
    for (const char16* p = pattern; p && *p; ++p) {
        // Inserted arguments are not scanned again, so a title that holds "%s" stays as it is. A
        // "%s" left over when the arguments run out is copied as text: "%s->%s: %s" with A and B
        // gives "A->B: %s".
        if (p[0] == u'%' && p[1] == u's' && next != arguments.end()) {
            out.append(*next++);
            ++p;
        } else {
            out.append(*p);
        }
    }
    return out;
}

const char16* tr(FTranslatedString& text) {
    return FTranslatedString::get(text);
}

// The question counts as agreed for the first button alone; any other result of `askUser` means
// no.
bool askFirst(const String& text, int32 kind, FTranslatedString& first, FTranslatedString& second) {
    return askUser(text.text16(), kind, tr(first), tr(second)) == 1;
}

// The width decides by itself: an element of width 0 gets the whole fallback rectangle, whatever
// its height.
URect frameOf(UIViewElement* element, const FRect& fallback) {
    if (element && element->getSizeRect().getWidth() > 0) return URect(element->getSizeRect());
    return URect(fallback);
}

// The element's name, as the skin gave it.
std::string nameOf(UIViewElement* element) {
    return element ? std::string(element->getName().text8()) : std::string();
}

// Looks at the informer's first view and gives null while it has none, or when that view is of
// another kind. The informer can exist without a view, so callers test the result each time.
GTreeViewer* viewerOf(GTreeInformer* informer) {
    if (!informer || informer->countViews() == 0) return nullptr;
    auto* viewer = dynamic_cast<GTreeViewer*>(informer->getViewer(0));
    return viewer;
}

// The member holds one reference on the view (none: released).
template <class View> void holdView(View*& member, std::type_identity_t<View>* view) {
    // The new view is referenced before the old one is released. If both are the same view and the
    // member holds its last reference, the other order would destroy it in between.
    if (view) view->addRef();
    if (member) member->release();
    member = view;
}

// Null gives false, so an entry's object can be passed untested. Macros are expected to pass too:
// `storeKeyCommands` filters with this test first and picks the macros out of what is left.
bool isCommand(const CmObject* object) {
    return object && object->isTypeOf("GCommand");
}

bool isMacroCommand(const CmObject* object) {
    return object && object->isTypeOf("GMacroCommand");
}

// The key text with the translated key names (English until they are filled).
String keyTextOf(const UKeyCode& key) {
    return UKeyCodeEdit::keyText(key);
}

} // namespace

GCommandEditController::GCommandEditController(GCommandManager* commandManager)
    : GCommandEditController(commandManager, nullptr) {}

// A null manager is replaced by the shared instance. That one is used without a further test, so
// it has to exist when an editor is made this way.
GCommandEditController::GCommandEditController(GCommandManager* commandManager, const char8* templateName)
    : UDialogController(templateName, nullptr),
      manager(commandManager ? commandManager : GCommandManager::instance()) {
    manager->addRef();
    makeValues();
    refresh();
}

// The copy shares the manager and the two informers, taking a reference on each, but gets values
// of its own. Views, the watched viewer and the preset controller are not taken over.
GCommandEditController::GCommandEditController(const GCommandEditController& other)
    : UDialogController(other), manager(other.manager), rows(other.rows),
      values(static_cast<UValueContainer*>(other.values->clone())), commandTree(other.commandTree),
      macroTree(other.macroTree), modified(other.modified) {
    manager->addRef();
    if (commandTree) commandTree->addRef();
    if (macroTree) macroTree->addRef();
    // The copied values report their edits to the copy.
    for (const int32 tag : kValueTags)
        if (UValue* value = values->findValueByTag(tag)) value->setController(this, tag, false);
}

GCommandEditController::~GCommandEditController() {
    // Views go first: the editor has to leave their lists of dependents while it is still whole.
    releaseViews();
    // Menus are brought up to date once, when the editor goes, and not after each single key
    // change.
    if (modified) {
        manager->updateMenuShortcuts();
        manager->updateMacroMenus();
    }
    if (presetController) {
        // Views may hold the preset value beyond the editor: it asks the editor nothing more.
        if (UPresetListValue* presets = presetController->getValue()) presets->detachTarget();
        presetController->release();
    }
    if (commandTree) commandTree->release();
    if (macroTree) {
        // The informer was given this editor as its controller and may live on with its view, so
        // the link is cut before the editor's reference goes.
        macroTree->setController(nullptr);
        macroTree->release();
    }
    values->release();
    manager->release();
}

// Each value gets a tag and a name: the skin finds it by name through `getValue`, and its changes
// come back to `notify` by tag. A new value therefore needs an entry here, one in `kValueTags` and
// a case in `notify`.
void GCommandEditController::makeValues() {
    values = new UValueContainer;
    values->addBoolValue(this, kOkTag, kOkName);
    values->addBoolValue(this, kResetAllTag, kResetAllName);
    values->addBoolValue(this, kResetCurrentTag, kResetCurrentName);
    values->addBoolValue(this, kShowMacrosTag, kShowMacrosName);
    values->addBoolValue(this, kNewMacroTag, kNewMacroName);
    values->addBoolValue(this, kDeleteMacroTag, kDeleteMacroName);
    values->addBoolValue(this, kAddToMacroTag, kAddToMacroName);
    values->addBoolValue(this, kExpandAllTag, kExpandAllName);
    values->addBoolValue(this, kCollapseAllTag, kCollapseAllName);
    values->addBoolValue(this, kRemoveKeyCommandTag, kRemoveKeyCommandName);
    values->addBoolValue(this, kAssignKeyCommandTag, kAssignKeyCommandName);
    values->addBoolValue(this, kFindCommandFromKeyTag, kFindCommandFromKeyName);
    values->addBoolValue(this, kSearchTag, kSearchName);
    values->addBoolValue(this, kStorageFilterTag, kStorageFilterName);
    values->addBoolValue(this, kImportKeyFileTag, kImportKeyFileName);
    values->addBoolValue(this, kStoreAlternateSetTag, kStoreAlternateSetName);
    values->addBoolValue(this, kDeleteAlternateSetTag, kDeleteAlternateSetName);
    values->addBoolValue(this, kLoadAlternateSetTag, kLoadAlternateSetName);
    values->addStringValue(this, kSearchTextTag, kSearchTextName);
    values->addStringValue(this, kAssignedCommandTag, kAssignedCommandName);
}

bool GCommandEditController::runEditor(GCommandManager* commandManager) {
    auto* editor = new GCommandEditController(commandManager, kEditorTemplateName);
    const bool confirmed = editor->runDialog(0, tr(kKeyEditorTitle));
    // The OK value has saved already, inside `notify`, and left `keyFileWritten` set. This call
    // serves the dialog that was confirmed another way, so one confirmed run saves once.
    if (confirmed && !editor->keyFileWritten) editor->saveKeyCommands();
    editor->release();
    return confirmed;
}

void GCommandEditController::saveKeyCommands() {
    // Set even when the hooks are off and no file is written: the flag says that saving has been
    // dealt with, so `runEditor` does not start it again.
    keyFileWritten = true;
    // A product that keeps no key file of its own (the hooks are off) writes none.
    if (manager->usesDefaultsHooks()) manager->saveKeyCommandsFile();
}

// ---- the read-only list

void GCommandEditController::refresh() {
    // The rows are a snapshot of the manager. Keys bound or removed later show in them only after
    // another call, because `getCellText` reads the stored rows and does not ask the manager.
    rows.clear();
    std::unique_ptr<CmIterator> categories(manager->categories.newIterator());
    while (!categories->isDone()) {
        auto* category = static_cast<GCommandCategory*>(categories->next());
        if (!category) continue;
        for (int32 i = 0; i < category->countCommands(); i++) {
            GCommand* command = category->getCommand(i);
            if (!command) continue;
            Row row;
            row.category = command->getCategory();
            row.name = command->getName();
            row.title = command->getTitle().isEmpty() ? command->getName() : command->getTitle();
            row.keys = keysOf(*manager, command->getCategory(), command->getName());
            rows.push_back(row);
        }
    }
}

// Answers null for an index outside the rows, which is how `getCellText` notices a bad row.
const GCommandEditController::Row* GCommandEditController::getRow(int32 index) const {
    if (index < 0 || index >= countRows()) return nullptr;
    return &rows[size_t(index)];
}

bool GCommandEditController::getCellText(int32 column, int32 row, String& out) const {
    const Row* entry = getRow(row);
    if (!entry || column < 0 || column >= kColumnCount) return false;
    // `out` is written once both indices have been checked, so it keeps its value when the answer
    // is false. Column 0 is the category, 1 the title and the remaining one the keys.
    out = column == 0 ? entry->category : column == 1 ? entry->title : entry->keys;
    return true;
}

UView* GCommandEditController::createListView(const URect& frame) {
    auto* columns = new UColumnList(0);
    const int32 width = frame.rect.getWidth();
    columns->addColumn(width / 4, u"Category", 40);
    columns->addColumn(width / 2, u"Command", 60);
    // The last column takes what the integer divisions leave over: a width of 562 gives 140, 281
    // and 141, which add up to 562 again.
    columns->addColumn(width - width / 4 - width / 2, u"Keys", 40);
    auto* definition = new CommandListDef(this);
    // The view takes over both references.
    auto* view = new UMatrixView(frame,
                                 UMatrixView::kMatrixVScroll | UMatrixView::kMatrixTitle |
                                     UMatrixView::kMatrixSelect | UMatrixView::kMatrixExclusive,
                                 definition, columns);
    view->setRowHeight(kRowHeight);
    view->setRowCount(countRows());
    return view;
}

// Installed at the end of this source as the manager's loader for the toggle command. It runs
// without an editor, so it works on the shared manager and not on the `manager` of an instance.
bool GCommandEditController::loadNextAlternateSet() {
    return GAlternateKeySets::loadNext(*GCommandManager::instance());
}

// ---- alternative key sets and presets

void GCommandEditController::refreshAlternateSets() {
    if (!altSetList) return;
    // Rows follow the order of `listSets` one to one. `deleteAlternateSet` and `loadAlternateSet`
    // depend on that, as they use the selected row as an index into a new listing; sorting or
    // filtering the rows here would make them act on another file.
    altSetList->removeAll();
    for (const String& name : GAlternateKeySets::listNames()) altSetList->addString(name.text16());
}

void GCommandEditController::storeAlternateSet() {
    IDialogs* dialogs = IDialogs::instance();
    String name;
    if (!dialogs || !dialogs->inputText(tr(kKeyEditorNameText), tr(kKeyEditorNameText), u"", name)) return;
    FNPath file;
    // A name that is no file name (empty, "." or "..") stores nothing.
    if (!GAlternateKeySets::pathFor(name, file)) return;
    auto* tree = new FAttributes;
    // With the storage filter on and no command marked, `storeKeyCommands` answers false and no
    // file is written, so an existing set is not replaced by an empty one.
    if (storeKeyCommands(*tree)) GAlternateKeySets::write(file, *tree);
    tree->release();
    refreshAlternateSets();
}

void GCommandEditController::deleteAlternateSet() {
    const int32 row = altSetList ? altSetList->getSelection() : -1;
    if (row < 0) return;
    const std::vector<FNPath> sets = GAlternateKeySets::listSets();
    // The folder was read again just now and may hold fewer files than when the list was filled; a
    // row past its end does nothing.
    if (row >= int32(sets.size())) return;
    if (!askFirst(String(tr(kKeyEditorRemoveSetQuestion)), AlertKinds::kQuestion, FStandardTexts::kRemove,
                  FStandardTexts::kCancel))
        return;
    GAlternateKeySets::remove(sets[size_t(row)]);
    refreshAlternateSets();
}

void GCommandEditController::loadAlternateSet() {
    const int32 row = altSetList ? altSetList->getSelection() : -1;
    if (row < 0) return;
    const std::vector<FNPath> sets = GAlternateKeySets::listSets();
    if (row >= int32(sets.size())) return;
    // The set goes to the editor's own manager, whereas the toggle uses the shared one. The views
    // are rebuilt only if the set was applied.
    if (GAlternateKeySets::apply(*manager, sets[size_t(row)])) fullRefresh();
}

bool GCommandEditController::storeKeyCommands(FAttributes& attributes) {
    // Without the storage filter the manager stores its whole assignment. With it, the walk below
    // keeps the commands whose tree entry carries `kMark`.
    if (!commandTree || !commandTree->isStorageFilterOn()) return manager->storeAttributes(attributes);
    GTree* tree = commandTree->getTree();
    if (!tree) return false;
    // Fetches all entries first, so that the recursive walk also meets commands in categories that
    // were never opened.
    tree->fetchAll();
    FAttributes* open = nullptr;
    String openCategory;
    std::vector<GCommand*> macros;
    GTreeIterator it(tree, GTreeIterator::kAll | GTreeIterator::kRecursive);
    while (!it.done()) {
        GTreeEntry* entry = it.next();
        CmObject* object = entry ? entry->getObject() : nullptr;
        if (!entry || !entry->hasFlag(GTreeEntry::kMark) || !isCommand(object)) continue;
        auto* command = static_cast<GCommand*>(object);
        // A new category list starts when the category differs from that of the marked command
        // before. Marked entries A/1, A/2, B/1 give two lists, with two commands and one. This
        // relies on the tree keeping a category's commands together; a category met again later
        // would get a second list.
        if (!open || openCategory.compare(command->getCategory(), ConstString::kCaseSensitive) != 0) {
            if (open) attributes.addToSubList(GCommandManager::kCategoriesMember, open);
            open = new FAttributes;
            openCategory = command->getCategory();
            open->setString8(GCommandManager::kNameMember, openCategory.text8());
        }
        auto* item = new FAttributes;
        // The sub list takes over the item's reference, so the item is released here only when it
        // was not handed on.
        if (manager->storeCommandKeys(*command, *item))
            open->addToSubList(GCommandManager::kCommandsMember, item);
        else
            item->release();
        // A marked macro is collected even when `storeCommandKeys` stored nothing for it, because
        // `storeMacros` needs it for a part of the tree of its own.
        if (isMacroCommand(command)) macros.push_back(command);
    }
    // The last category is still open when the walk ends and is added below. If none was opened,
    // no command was marked and there is nothing to store.
    if (!open) return false;
    attributes.addToSubList(GCommandManager::kCategoriesMember, open);
    manager->storeMacros(attributes, &macros);
    return true;
}

CmObject* GCommandEditController::getPresetData(FObject*) {
    auto* tree = new FAttributes;
    // The tree goes to the caller together with its reference. Null stands for nothing to store,
    // for example when the filter is on and no command is marked.
    if (storeKeyCommands(*tree)) return tree;
    tree->release();
    return nullptr;
}

bool GCommandEditController::setPresetData(FObject*, CmObject* object) {
    // The type is tested by name because the cast further down checks nothing; a null object is
    // refused in the same line.
    if (!object || !object->isTypeOf("FAttributes")) return false;
    manager->restoreAttributes(*static_cast<FAttributes*>(object));
    fullRefresh();
    return true;
}

// ---- the skin controller

UValue* GCommandEditController::getValue(const char8* name) {
    // The editor's own values come first, so a name defined here hides the same name in the base
    // class.
    if (UValue* found = values->findValue(name)) return found;
    return UDialogController::getValue(name);
}

UValue* GCommandEditController::findValueByTag(int32 tag) const {
    return values->findValueByTag(tag);
}

bool GCommandEditController::checkCondition(const char8* name) {
    if (name && std::strcmp(name, kMacroCommandsCondition) == 0) return manager->areMacrosEnabled();
    return false;
}

FUnknown* GCommandEditController::getObject(const char8* name) {
    if (name && std::strcmp(name, kPresetObject) == 0) {
        // Made on the first request and kept until the destructor, so later requests get the same
        // controller. If the pool or the list is missing, nothing is kept and the next request
        // tries again.
        if (!presetController) {
            FPresetPool* pool = FPresetPool::instance();
            FPresetList* list =
                pool ? pool->getPresetList(String(kPresetListName).text16(), FPresetList::kFolder) : nullptr;
            if (!list) return nullptr;
            // The value is given this editor as the target that supplies and receives the preset
            // data, which is why the destructor detaches it before letting the controller go.
            auto* value = new UPresetListValue(manager, list, this, 0);
            // The value holds the list now.
            list->releaseList();
            // The preset menu's actions: "Save Preset...", "Remove Preset", "Rename Preset".
            auto* hook = new UPresetControllerHook(value, true);
            value->addPresetHook(static_cast<IPresetHook*>(hook));
            hook->release();
            presetController = new UPresetController(value);
        }
        return presetController->getController();
    }
    return nullptr;
}

UView* GCommandEditController::createView(const char8* name, UIViewElement* element) {
    const std::string wanted = name ? name : "";
    if (wanted == kListName || wanted == kTemplateName)
        return createListView(frameOf(element, FRect(0, 0, 560, 400)));
    const URect frame = frameOf(element, FRect(0, 0, 300, 200));
    if (wanted == kCommandTreeView || wanted == kKeyCommandListView) {
        // Both views are built alike but kept differently. The command tree becomes `commandTree`,
        // and its viewer is watched for changes; the key command list gets an informer that the
        // editor does not keep, so later refreshes do not address it.
        const bool keysOnly = wanted == kKeyCommandListView;
        auto* tree = new GTree(nullptr, manager, GCommandInformer::kTreeFlags);
        auto* informer = new GCommandInformer(manager, tree, keysOnly);
        // The informer keeps the tree alive from here on, so `tree` can still be used below
        // although this reference is gone.
        tree->release();
        informer->setStorageFilter(false);
        if (keysOnly)
            tree->setAllExpanded(true);
        else
            tree->setExpanded(tree->getRoot(), true);
        auto* view = new GTreeView(frame, informer, keysOnly ? kKeyListOptions : kTreeOptions, kTreeStyle,
                                   kTreeBarWidth);
        if (keysOnly) {
            // The view keeps the informer alive, and the editor has no further use for it.
            informer->release();
            return view;
        }
        if (commandTree) commandTree->release();
        commandTree = informer;
        // A skin may ask for the tree a second time. Leaving the old viewer here makes `notify`
        // listen to the latest one alone.
        if (watchedViewer) {
            watchedViewer->removeDependent(this);
            watchedViewer->release();
        }
        watchedViewer = view->getTreeViewer();
        if (watchedViewer) {
            // The reference keeps the pointer valid for the comparison in `notify` and for the
            // removal in `releaseViews`, even if the view is destroyed earlier.
            watchedViewer->addRef();
            watchedViewer->addDependent(this);
        }
        return view;
    }
    if (wanted == kMacroTreeView) {
        auto* tree = new GTree(nullptr, manager, GMacroCommandInformer::kTreeFlags);
        auto* informer = new GMacroCommandInformer(manager, tree, this);
        tree->release();
        tree->setExpanded(tree->getRoot(), true);
        auto* view = new GTreeView(frame, informer, kTreeOptions, kTreeStyle, kTreeBarWidth);
        view->setName(tr(kKeyEditorMacrosTitle));
        if (macroTree) {
            // An earlier informer can outlive this step with its view, so it is made to forget the
            // editor before it is replaced.
            macroTree->setController(nullptr);
            macroTree->release();
        }
        macroTree = informer;
        return view;
    }
    if (wanted == kKeyListView || wanted == kAltSetListView) {
        const bool keys = wanted == kKeyListView;
        auto* list = new UStringList(frame, kStringListStyle, 0,
                                     tr(keys ? kKeyEditorKeysTitle : kKeyEditorAltSetsTitle));
        if (keys) {
            // Selection changes arrive in `notify` under this tag and are ignored there: the
            // selected row is read when a key is to be removed.
            list->setSelectionTarget(this, kKeyListSelectionTag);
            holdView(keyList, list);
        } else {
            holdView(altSetList, list);
        }
        return list;
    }
    if (wanted == kKeyInputView) {
        auto* field = new UKeyCodeEdit(frame, 1);
        // The editor leaves the old field before `holdView` may release it; afterwards `keyInput`
        // already points to the new one.
        if (keyInput) keyInput->removeDependent(this);
        holdView(keyInput, field);
        field->addDependent(this);
        return field;
    }
    return UDialogController::createView(name, element);
}

UView* GCommandEditController::onViewCreated(UView* view, UIViewElement* element) {
    const std::string name = nameOf(element);
    // The skin names a view after its element, which the lists show as their title.
    if (view && view == keyList) view->setName(tr(kKeyEditorKeysTitle));
    if (view && view == altSetList) view->setName(tr(kKeyEditorAltSetsTitle));
    // These two views are made by the skin and not by `createView`, so they are recognised by
    // their element's name.
    if (view && name == kShowMacrosView) holdView(showMacrosControl, view);
    // Kept without a reference, unlike the views passed to `holdView`: at this point the controls
    // belong to their parent, and the reference changes hands each time they are hidden or shown.
    if (view && name == kMacroControlsView) macroControls = view;
    return view;
}

void GCommandEditController::onViewBuilt(UView* view, UIViewElement* element) {
    UDialogController::onViewBuilt(view, element);
    // Elements of other kinds and nested templates are reported here too. `attached` makes sure
    // that the setup runs once, even if the template is built again.
    if (attached || !element || element->getKind() != UIElement::kTemplate) return;
    const String& name = getTemplateName();
    // An editor made without a template name waits for `kTemplateName`, any other for the name it
    // was given.
    if (name.isEmpty() ? element->getName() == String(kTemplateName) : element->getName() == name)
        viewsAttached();
}

void GCommandEditController::viewsAttached() {
    attached = true;
    if (!macroControls) return;
    // Remembered before the controls are taken out, because afterwards they no longer know their
    // parent, and `showMacroControls` needs it to put them back.
    macroParent = macroControls->getParent();
    // The parent hands its reference back: the hidden controls are the editor's.
    if (macroParent) macroParent->removeSubView(macroControls);
    titleShowMacros();
}

int32 GCommandEditController::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(WindowMessage::kBeforeClose)) {
        // The selection has to be read before `releaseViews` and while the viewer still has its
        // focus. It is kept in the shared `lastCommand`, where the next opening picks it up.
        if (GCommand* selected = getSelectedCommand()) GCommand::lastCommand().assign(*selected);
        releaseViews();
        return 1;
    }
    if (message->isMessage(WindowMessage::kBeforeOpen)) {
        refreshAlternateSets();
        if (commandTree) commandTree->entryChanged(manager, false, true);
        // Returns to the command saved when an editor was last closed. If the manager no longer
        // has it, `selectCommand` changes nothing.
        const GCommand& last = GCommand::lastCommand();
        selectCommand(last.getCategory().text8(), last.getName().text8());
        return 0;
    }
    if (message->isMessage(WindowMessage::kSized)) {
        // Hidden controls have no parent that could size them along with the window, so their
        // frame is kept in step here. Shown controls are left to their parent.
        if (macroControls && !macroControls->getParent()) {
            CmObject* windowObject = message->getObject(WindowMessage::kWindowAttribute);
            CmObject* oldObject = message->getObject(WindowMessage::kOldSizeAttribute);
            auto* window =
                windowObject && windowObject->isTypeOf("UView") ? static_cast<UView*>(windowObject) : nullptr;
            auto* oldSize =
                oldObject && oldObject->isTypeOf("URect") ? static_cast<URect*>(oldObject) : nullptr;
            // The first sizing of an opening window comes from no size at all: the controls were
            // laid out for the template's size, and moving them by the whole width would put them
            // outside the window when they are shown.
            if (window && oldSize && !oldSize->rect.isEmpty() && window->getFirstSubView()) {
                const FRect& now = window->getFrameRect().rect;
                // The difference is handed on with the controls' attachment flags: a window going
                // from 600 x 400 to 700 x 450 gives `dx` 100 and `dy` 50, and the flags decide how
                // the frame follows.
                const int32 dx = now.getWidth() - oldSize->rect.getWidth();
                const int32 dy = now.getHeight() - oldSize->rect.getHeight();
                const FRect frame = frameMovedByAttach(macroControls->getFrameRect().rect,
                                                       macroControls->getAttach(), dx, dy);
                if (frame != macroControls->getFrameRect().rect) macroControls->setSize(URect(frame), false);
            }
        }
        return 1;
    }
    if (message->isMessage(GAction::kInterpretMessage)) {
        CmObject* object = message->getObject(GAction::kActionAttribute);
        auto* action = object && object->isTypeOf("GAction") ? static_cast<GAction*>(object) : nullptr;
        // The command that belongs to this editor, given while it is open, closes it as confirmed.
        // Nothing is saved at this point; `runEditor` does that once the dialog has returned.
        // Other actions are answered with 0.
        if (action && action->getCategory() == GCommand::kFileCategory &&
            action->getName() == GCommand::kKeyCommandsName) {
            closeDialog(true);
            return 1;
        }
        return 0;
    }
    return UDialogController::handleMessage(message);
}

// Runs when the window closes and again from the destructor. Each pointer is cleared after use, so
// the second run finds nothing to release twice.
void GCommandEditController::releaseViews() {
    if (watchedViewer) {
        watchedViewer->removeDependent(this);
        watchedViewer->release();
        watchedViewer = nullptr;
    }
    if (keyInput) keyInput->removeDependent(this);
    holdView(keyInput, nullptr);
    holdView(keyList, nullptr);
    holdView(altSetList, nullptr);
    holdView(showMacrosControl, nullptr);
    // Hidden controls are the editor's own; shown ones belong to their parent.
    if (macroControls && !macroControls->getParent()) macroControls->release();
    macroControls = nullptr;
    macroParent = nullptr;
}

void GCommandEditController::notify(CmObject* sender, int32 message) {
    if (!sender) return;
    // Senders are told apart in a fixed order: values by tag, then the watched viewer, the key
    // field and macros, and the base class gets the rest. The first switch takes values for which
    // a change to 0 matters or which need no action.
    if (UValue* value = sender->isTypeOf("UValue") ? UValue::cast(sender) : nullptr) {
        if (message != UValue::kChanged) return;
        const int32 state = value->getValue();
        switch (value->getTag()) {
        case kOkTag:
            closeDialog(true);
            saveKeyCommands();
            return;
        case kShowMacrosTag:
            // The next state is taken from whether the controls have a parent, not from the
            // value's own state, so the button and the controls cannot get out of step.
            showMacroControls(!(macroControls && macroControls->getParent()));
            return;
        case kStorageFilterTag:
            setStorageFilter(state > 0);
            return;
        case kSearchTextTag:
            searchCommand();
            return;
        // The assigned command's text is written by the editor itself in `updateAssignedCommand`;
        // acting on it would mean answering its own change.
        case kAssignedCommandTag:
        case kKeyListSelectionTag:
            return;
        default:
            break;
        }
        // The values left act as buttons. A change back to 0 is ignored, so an action runs when
        // its value is set and not again when it returns.
        if (state == 0) return;
        switch (value->getTag()) {
        case kResetAllTag:
            resetAll();
            break;
        case kResetCurrentTag:
            resetCurrentCommand();
            break;
        case kNewMacroTag:
            newMacro();
            break;
        case kDeleteMacroTag:
            deleteMacroEntry();
            break;
        case kAddToMacroTag:
            addToMacro();
            break;
        case kExpandAllTag:
            expandAll(true);
            break;
        case kCollapseAllTag:
            expandAll(false);
            break;
        case kRemoveKeyCommandTag:
            removeSelectedKey();
            break;
        case kAssignKeyCommandTag:
            assignKey();
            break;
        case kFindCommandFromKeyTag:
            findCommandFromKey();
            break;
        case kSearchTag:
            searchCommand();
            break;
        case kImportKeyFileTag:
            // Key files are not imported yet: nothing is shown and nothing changes.
            break;
        case kStoreAlternateSetTag:
            storeAlternateSet();
            break;
        case kDeleteAlternateSetTag:
            deleteAlternateSet();
            break;
        case kLoadAlternateSetTag:
            loadAlternateSet();
            break;
        default:
            break;
        }
        return;
    }
    // Whatever the viewer announces, the keys are read again for the command that has the focus
    // now. This is how the key list follows the tree.
    if (watchedViewer && sender == watchedViewer) {
        refreshKeyList();
        return;
    }
    if (keyInput && sender == keyInput) {
        updateAssignedCommand();
        return;
    }
    // The command tree shows macros as well, so a change announced by a macro renews its entry
    // there.
    if (isMacroCommand(sender)) {
        if (commandTree) commandTree->entryChanged(sender, true, false);
        return;
    }
    UDialogController::notify(sender, message);
}

// ---- views the operations work on

GTreeViewer* GCommandEditController::getCommandViewer() const {
    return viewerOf(commandTree);
}

GTreeViewer* GCommandEditController::getMacroViewer() const {
    return viewerOf(macroTree);
}

// Null when nothing has the focus or when the focus is on something other than a command, such as
// a category. No reference is taken, so code that rebuilds the trees copies category and name
// before it goes on.
GCommand* GCommandEditController::getSelectedCommand() const {
    GTreeViewer* viewer = getCommandViewer();
    GTreeEntry* entry = viewer ? viewer->getFocusEntry() : nullptr;
    CmObject* object = entry ? entry->getObject() : nullptr;
    return isCommand(object) ? static_cast<GCommand*>(object) : nullptr;
}

String GCommandEditController::ownerText(const UKeyCode& key) const {
    String text;
    // The result is empty at each step that leads nowhere: a key without text, a key bound to
    // nothing, or a binding whose command the manager does not know. Otherwise it reads like "File
    // - Open".
    if (keyTextOf(key).isEmpty()) return text;
    GKeyCommand* binding = manager->findKeyCommand(key);
    if (!binding) return text;
    GCommand* owner = manager->findCommand(binding->getCategory().text8(), binding->getName().text8());
    if (!owner) return text;
    text = GCommandInformer::categoryTitle(owner->getCategory());
    text.append(String(u" - "));
    text.append(owner->getTitle());
    return text;
}

void GCommandEditController::updateAssignedCommand() {
    auto* assigned = static_cast<UStringValue*>(values->findValueByTag(kAssignedCommandTag));
    if (!assigned) return;
    String text;
    // The shown text is asked first: an emptied field clears the assigned command, whatever key
    // the field still returns.
    if (keyInput && !keyInput->getShownKeyText().isEmpty()) text = ownerText(keyInput->getKey());
    assigned->setString(text.text16());
}

// ---- refreshing

void GCommandEditController::fullRefresh() {
    // The rebuilt tree holds new entries and its viewer forgets the focus: the command selected
    // before is selected again, so that its keys show and a search goes on from it.
    GCommand* selected = getSelectedCommand();
    // Category and name are copied because the rebuild may leave `selected` stale. After
    // `refreshTrees` that pointer is only tested for null and no longer followed.
    const std::string category = selected ? selected->getCategory().text8() : std::string();
    const std::string name = selected ? selected->getName().text8() : std::string();
    refreshTrees();
    if (selected) selectCommand(category.c_str(), name.c_str());
    modified = true;
    if (GTreeViewer* viewer = getCommandViewer()) viewer->invalidate();
    refreshKeyList();
    if (keyInput) updateAssignedCommand();
}

void GCommandEditController::refreshTrees() {
    if (!commandTree) return;
    modified = true;
    GTreeViewer* viewer = getCommandViewer();
    // Updates are collected so that the viewer deals with them together. The call that ends this
    // is made only if the begin call returned 1; without a viewer the -1 keeps it out.
    const int32 collecting = viewer ? viewer->beginCollectingUpdates() : -1;
    if (macroTree) macroTree->entryChanged(manager, true, true);
    GCommandCategory* macros = manager->findCategory(GCommandManager::kMacroCategory);
    GTree* tree = commandTree->getTree();
    // If the macro category already has an entry, renewing that branch is enough and the other
    // branches are left as they are. Without the category or its entry, the tree is read again
    // from the manager down.
    if (macros && tree && tree->findEntryByObject(macros))
        commandTree->entryChanged(macros, true, true);
    else
        commandTree->entryChanged(manager, true, true);
    if (viewer && viewer->getWindow()) {
        viewer->invalidate();
        if (GTreeViewer* macroViewer = getMacroViewer()) macroViewer->invalidate();
    }
    if (viewer && collecting == 1) viewer->endCollectingUpdates();
}

void GCommandEditController::refreshKeyList() {
    if (!keyList) return;
    // Emptied before anything is tested, so that moving the focus to a category does not leave the
    // previous command's keys standing.
    keyList->removeAll();
    GCommand* command = commandTree ? getSelectedCommand() : nullptr;
    if (!command) return;
    CmLinkedList keys;
    if (!manager->findKeys(command->getCategory().text8(), command->getName().text8(), keys)) return;
    // Rows keep the order of `findKeys`, and `removeSelectedKey` counts on it: row 1 is the second
    // key found. Sorting the texts here would make it remove another key.
    for (const CmLink* link = keys.getHead(); link; link = link->next)
        keyList->addString(keyTextOf(static_cast<GKeyCommand*>(link->object)->getKey()).text16());
    keyList->setSelection(0);
}

void GCommandEditController::selectCommand(const char8* category, const char8* name) {
    if (!commandTree || !category || !name) return;
    GCommand* command = manager->findCommand(category, name);
    GTree* tree = commandTree->getTree();
    GTreeViewer* viewer = getCommandViewer();
    if (!command || !tree || !viewer) return;
    tree->fetchAll();
    GTreeEntry* entry = tree->findEntryByEqualObject(command);
    if (!entry) return;
    // Closed parents are opened all the way up, since an entry inside a closed branch would take
    // the focus without being visible.
    for (GTreeEntry* parent = entry->getParentEntry(); parent; parent = parent->getParentEntry())
        if (!parent->isExpanded()) tree->setExpanded(parent, true);
    viewer->setFocusEntry(entry, true, true, true);
}

void GCommandEditController::expandAll(bool expand) {
    if (GTreeViewer* viewer = commandTree ? getCommandViewer() : nullptr) viewer->expandAll(expand);
}

// ---- keys

void GCommandEditController::afterKeyChange() {
    // The light form of refreshing: bindings have changed, but no command came or went. The tree
    // keeps its entries and its focus and is just painted again, unlike in `fullRefresh`.
    modified = true;
    if (GTreeViewer* viewer = getCommandViewer()) viewer->invalidate();
    refreshKeyList();
    updateAssignedCommand();
}

void GCommandEditController::resetAll() {
    const String question(tr(kKeyEditorResetAllQuestion));
    if (!askFirst(question, AlertKinds::kQuestion, kKeyEditorResetAllButton, FStandardTexts::kCancel)) return;
    manager->resetKeys();
    fullRefresh();
}

void GCommandEditController::assignKey() {
    GCommand* command = getSelectedCommand();
    if (!keyList || !keyInput || !command) return;
    const UKeyCode key = keyInput->getKey();
    const String text = keyTextOf(key);
    if (text.isEmpty()) return;
    // A key the command already has ends the method quietly. Without this test, the lookup below
    // would find the command itself as the owner and ask whether to take the key away from it.
    for (int32 i = 0; i < keyList->getStrings().count(); ++i)
        if (keyList->getString(i) == text) return;
    GKeyCommand* binding = manager->findKeyCommand(key);
    if (binding) {
        GCommand* owner = manager->findCommand(binding->getCategory().text8(), binding->getName().text8());
        // A binding whose command is not registered has no owner to name in the question, so it is
        // replaced without asking.
        if (owner) {
            const String question =
                fillIn(tr(kKeyEditorReassignQuestion),
                       {text, GCommandInformer::categoryTitle(owner->getCategory()), owner->getTitle()});
            if (!askFirst(question, AlertKinds::kWarning, kKeyEditorAssignButton, FStandardTexts::kCancel))
                return;
        }
        // The key is freed before it is bound, so that it does not stay with its old owner as
        // well. `binding` must not be used after this call.
        manager->unbindKey(key);
    }
    manager->bindKey(command->getCategory().text8(), command->getName().text8(), key);
    afterKeyChange();
}

void GCommandEditController::removeSelectedKey() {
    if (!keyList) return;
    const int32 row = keyList->getSelection();
    if (row < 0) return;
    const String text = keyList->getString(row);
    UKeyCode key;
    bool found = false;
    if (GCommand* command = getSelectedCommand()) {
        CmLinkedList keys;
        if (manager->findKeys(command->getCategory().text8(), command->getName().text8(), keys)) {
            // The selected row is turned into a key by counting the links up to the same index:
            // row 2 is the third link. This gives the exact key code without reading it back from
            // its text.
            int32 index = 0;
            for (const CmLink* link = keys.getHead(); link; link = link->next, ++index)
                if (index == row) {
                    key = static_cast<GKeyCommand*>(link->object)->getKey();
                    found = true;
                    break;
                }
        }
    }
    const String question = fillIn(tr(kKeyEditorRemoveQuestion), {text});
    if (!askFirst(question, AlertKinds::kQuestion, FStandardTexts::kRemove, FStandardTexts::kCancel)) return;
    if (!found) {
        // Used when the manager's keys do not reach the selected row. The text has to be read in
        // the language it was written in; a translated name for Backspace is taken as the sign
        // that the translated names are in place.
        const bool localized = !UKeyCode::getLocalizedKeyName(UKeyCode::kBackspace).isEmpty();
        key.fromString(text.text16(), localized);
    }
    if (!manager->unbindKey(key)) return;
    // Taking out this one row keeps the list equal to the manager's keys: with three keys and row
    // 1 removed, the old row 2 becomes row 1, just as in `findKeys`.
    keyList->removeString(row);
    modified = true;
    if (GTreeViewer* viewer = getCommandViewer()) viewer->invalidate();
    // The field is emptied if it shows the same key text, so that it does not go on showing a key
    // that was just removed.
    if (keyInput && keyInput->getShownKeyText() == text) keyInput->clearText();
}

void GCommandEditController::resetCurrentCommand() {
    GCommand* command = getSelectedCommand();
    if (!command) return;
    const std::string category = command->getCategory().text8();
    const std::string name = command->getName().text8();
    // First the present keys go, then the keys the command itself carries are bound. For a command
    // carrying A but now bound to B, B is removed and A comes back; a command carrying no key ends
    // with none.
    manager->unbindKeys(category.c_str(), name.c_str());
    for (int32 i = 0; i < command->getKeyCount(); ++i) {
        const UKeyCode key = command->getKey(i);
        // Another command may hold this key by now. It is freed there first, without a question,
        // so that the reset command gets it back.
        manager->unbindKey(key);
        manager->bindKey(category.c_str(), name.c_str(), key);
    }
    afterKeyChange();
}

void GCommandEditController::findCommandFromKey() {
    if (!keyInput) return;
    const UKeyCode key = keyInput->getKey();
    if (keyTextOf(key).isEmpty()) return;
    // A key bound to nothing leaves the selection where it is.
    if (GKeyCommand* binding = manager->findKeyCommand(key)) {
        const std::string category = binding->getCategory().text8();
        const std::string name = binding->getName().text8();
        selectCommand(category.c_str(), name.c_str());
    }
}

// ---- search and storage filter

void GCommandEditController::searchCommand() {
    if (!commandTree) return;
    auto* search = static_cast<UStringValue*>(values->findValueByTag(kSearchTextTag));
    if (!search || search->getString().isEmpty()) return;
    String pattern = search->getString();
    // The search text is known not to be empty, so both its first and its last character can be
    // read below.
    const char16* text = pattern.text16();
    const int32 length = pattern.length();
    String full;
    // The pattern is made to match anywhere in a title: "save" becomes "*save*". A star the user
    // typed at either end is not doubled, so "*save" gives "*save*" too.
    if (text[0] != u'*') full.append(u'*');
    full.append(pattern);
    if (text[length - 1] != u'*') full.append(u'*');
    const CmRegularExpression expression(full.text16(), false);
    GTree* tree = commandTree->getTree();
    GTreeViewer* viewer = getCommandViewer();
    if (!tree || !viewer) return;
    tree->fetchAll();
    GCommand* start = getSelectedCommand();
    // Two passes make the search go round. With commands 1 to 5 and 3 selected, the first pass
    // tests 4 and 5, the second starts from the top and may end at 3 again. Without a selection,
    // the first pass covers the whole tree and the search ends after it.
    for (int32 pass = 0; pass < 2; ++pass) {
        bool skipping = start != nullptr;
        std::string previousCategory;
        bool testedAny = false;
        GTreeIterator it(tree, GTreeIterator::kAll | GTreeIterator::kRecursive | GTreeIterator::kFiltered);
        while (!it.done()) {
            GTreeEntry* entry = it.next();
            CmObject* object = entry ? entry->getObject() : nullptr;
            if (skipping) {
                // Testing starts behind the selected command, which is what makes a repeated
                // search move on. If the filtered walk does not meet that command, this pass tests
                // nothing and the second one does the work.
                if (object == start) skipping = false;
                continue;
            }
            if (!isCommand(object)) continue;
            auto* command = static_cast<GCommand*>(object);
            const std::string category = command->getCategory().text8();
            bool found = expression.matches(command->getTitle().text16());
            // A category's title is tried for the first command tested in a pass and whenever the
            // category changes. If "File" matches and its commands 1, 2 and 3 are tested in one
            // pass, the search stops at 1. The next search starts behind 1 and tries the title
            // again at 2, so it walks through the category one command at a time.
            if (!found && (!testedAny || previousCategory != category))
                found = expression.matches(GCommandInformer::categoryTitle(command->getCategory()).text16());
            previousCategory = category;
            testedAny = true;
            if (found) {
                for (GTreeEntry* parent = entry->getParentEntry(); parent; parent = parent->getParentEntry())
                    if (!parent->isExpanded()) tree->setExpanded(parent, true);
                viewer->setFocusEntry(entry, true, true, true);
                return;
            }
        }
        if (!start) return;
        start = nullptr;
    }
}

void GCommandEditController::setStorageFilter(bool on) {
    GTreeViewer* viewer = commandTree ? getCommandViewer() : nullptr;
    UView* parent = viewer ? viewer->getParent() : nullptr;
    GTreeView* view = nullptr;
    // The editor keeps the viewer but not the tree view around it, which holds the columns, so the
    // view is looked for among the parents. Without one, the filter is left as it was.
    for (UView* up = parent; up; up = up->getParent())
        if (up->isTypeOf("GTreeView")) {
            view = static_cast<GTreeView*>(up);
            break;
        }
    if (!view) return;
    const int32 collecting = viewer->beginCollectingUpdates();
    commandTree->setStorageFilter(on);
    auto* columns = new UColumnList(0);
    // The columns are asked for after the filter has been switched, so that they fit its new
    // state.
    commandTree->getColumns(nullptr, *columns, false);
    viewer->setDrawingOption(kStorageFilterOptions, on);
    view->setColumnList(columns);
    // `setColumnList` leaves the caller's reference with the caller, unlike the matrix view in
    // `createListView`, which takes its column list over.
    columns->release();
    if (collecting == 1) viewer->endCollectingUpdates();
}

// ---- macros

void GCommandEditController::showMacroControls(bool show) {
    // Having a parent is the one sign that the controls are shown; no separate flag is kept that
    // could disagree with it.
    const bool shown = macroControls && macroControls->getParent();
    // Asking for the state they are already in moves nothing and just renews the title. Without a
    // known parent, the controls cannot be moved either.
    if (show != shown && macroControls && macroParent) {
        if (show) {
            // The parent takes over the editor's reference.
            if (!macroParent->addSubView(macroControls)) return;
        } else {
            // As in `viewsAttached`, the parent's reference comes back to the editor, and
            // `releaseViews` gives it up if the controls are still hidden then.
            macroParent->removeSubView(macroControls);
        }
    }
    titleShowMacros();
}

void GCommandEditController::titleShowMacros() {
    // The title tells what the next press will do, so it offers hiding while the controls are
    // shown.
    if (!showMacrosControl) return;
    const String title(
        tr(macroControls && macroControls->getParent() ? kKeyEditorHideMacros : kKeyEditorShowMacros));
    // The control goes by its title; a text control draws a title of its own.
    showMacrosControl->setName(title.text16());
    if (showMacrosControl->isTypeOf("UTextControl"))
        static_cast<UTextControl*>(showMacrosControl)->setTitle(title.text16());
}

String GCommandEditController::nextMacroName() const {
    String name(kNewMacroBaseName);
    // Tries names until one is free. For a base name "Macro", the next names are "Macro 01",
    // "Macro 02" and so on; "Macro 09" is followed by "Macro 10", and "%02ld" pads to two digits
    // without cutting longer numbers.
    while (manager->findCommand(GCommandManager::kMacroCategory, name.text8())) {
        std::string text = name.text8();
        size_t digits = text.size();
        while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
        long number = 0;
        if (digits < text.size()) {
            // Just the digits are cut off. The space before them stays, so "Macro 01" turns into
            // "Macro " and then "Macro 02", without a second space.
            number = std::strtol(text.c_str() + digits, nullptr, 10);
            text.resize(digits);
        } else {
            text += ' ';
        }
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%02ld", number + 1);
        name = String((text + buffer).c_str());
    }
    return name;
}

void GCommandEditController::newMacro() {
    // Each form of its own: a String converts its buffer in place.
    String narrow = nextMacroName();
    String wide = narrow;
    const std::string name = narrow.text8();
    GMacroCommand* macro = manager->addMacro(name.c_str(), wide.text16());
    if (!macro) return;
    // The macro has no entry until the trees have been renewed, so this has to come before the
    // search for it. It also sets `modified`.
    refreshTrees();
    GTreeViewer* viewer = getMacroViewer();
    GTree* tree = macroTree ? macroTree->getTree() : nullptr;
    if (!viewer || !tree) return;
    tree->fetchAll();
    if (GTreeEntry* entry = tree->findEntryByObject(macro)) {
        viewer->setFocusEntry(entry, true, true, true);
        // The name was generated, so the new entry is opened for renaming at once, after it has
        // received the focus.
        viewer->startRename(entry);
    }
}

void GCommandEditController::addToMacro() {
    GTreeViewer* viewer = getMacroViewer();
    GTreeEntry* focused = viewer ? viewer->getFocusEntry() : nullptr;
    CmObject* object = focused ? focused->getObject() : nullptr;
    if (!object) return;
    GMacroCommand* target = nullptr;
    int32 index = -1;
    GTreeEntry* targetEntry = nullptr;
    // The focus in the macro tree decides the place. On a macro directly below the manager,
    // `index` stays -1 and the command is appended; on a step, it is put behind it, so focus on
    // step 2 gives index 3. A macro used as a step has a macro as its parent and not the manager,
    // so it counts as a step.
    if (isMacroCommand(object) && focused->getParentEntry() &&
        focused->getParentEntry()->getObject() == manager) {
        target = static_cast<GMacroCommand*>(object);
        targetEntry = focused;
    } else if (isCommand(object) && focused->getParentEntry() &&
               isMacroCommand(focused->getParentEntry()->getObject())) {
        targetEntry = focused->getParentEntry();
        target = static_cast<GMacroCommand*>(targetEntry->getObject());
        index = focused->getIndex() + 1;
    }
    if (!target) return;
    GCommand* command = getSelectedCommand();
    // A macro chosen as its own step is passed over without a message; a longer circle through
    // other macros gets the alert below.
    if (!command || command == target) return;
    const std::string category = command->getCategory().text8();
    const std::string name = command->getName().text8();
    // Undo and Redo are never steps; nor is a macro that would come to run itself again.
    if (!GMacroCommand::canBeStep(category.c_str(), name.c_str()) || target->wouldContainItself(command)) {
        askUser(tr(kKeyEditorNotInMacroAlert), AlertKinds::kWarning, tr(FStandardTexts::kOk));
        return;
    }
    const bool added = index < 0 ? target->appendCommand(command) : target->insertCommand(command, index);
    if (!added) return;
    modified = true;
    macroTree->entryChanged(target, true, true);
    GTree* tree = macroTree->getTree();
    // For an appended step, a closed macro is opened so that the new step shows. The focus stays
    // on the macro, and the next command is appended as well.
    if (index < 0) {
        if (!targetEntry->isExpanded()) {
            tree->setExpanded(targetEntry, true);
            viewer->updateSize(true, true);
            viewer->invalidate();
        }
    } else {
        // The contents are fetched again so that the entry at `index` is the new step. Giving it
        // the focus puts the next command behind it: adding A, then B, after step 0 gives them the
        // places 1 and 2.
        tree->fetchContents(targetEntry);
        if (GTreeEntry* step = targetEntry->getSubEntryAt(index))
            viewer->setFocusEntry(step, true, true, true);
    }
}

void GCommandEditController::deleteMacroEntry() {
    GTreeViewer* viewer = getMacroViewer();
    GTreeEntry* focused = viewer ? viewer->getFocusEntry() : nullptr;
    CmObject* object = focused ? focused->getObject() : nullptr;
    GTreeEntry* parent = focused ? focused->getParentEntry() : nullptr;
    if (!object || !parent) return;
    // The focus is moved off the entry before it can be removed: to the entry before it, else to
    // the one after it, else to the parent. An only child therefore leaves the focus on its
    // parent.
    GTreeEntry* next = focused->getPreviousSibling();
    if (!next) next = focused->getNextSibling();
    if (!next) next = parent;
    viewer->setFocusEntry(next, true, true, true);
    if (isMacroCommand(parent->getObject())) {
        auto* macro = static_cast<GMacroCommand*>(parent->getObject());
        // The position is read while the entry still exists, as `removeEntry` takes it out of the
        // tree. It is also the number of the step in the macro, which is why it can be passed to
        // `removeCommandAt`.
        const int32 step = focused->getIndex();
        macroTree->getTree()->removeEntry(focused);
        macroTree->entryChanged(parent, true, false);
        macro->removeCommandAt(step);
        modified = true;
        return;
    }
    // Not a step, so only a macro itself can be deleted from here on; any other entry is left
    // alone.
    if (!isMacroCommand(object)) return;
    auto* macro = static_cast<GMacroCommand*>(object);
    // One question is enough: it names the first other macro that contains this one, and the
    // search ends once the user agrees. Cancel keeps the macro, and a macro used nowhere is
    // deleted without a question.
    if (GCommandCategory* macros = manager->findCategory(GCommandManager::kMacroCategory))
        for (int32 i = 0; i < macros->countCommands(); ++i) {
            GCommand* other = macros->getCommand(i);
            if (other == macro || !isMacroCommand(other) ||
                !static_cast<GMacroCommand*>(other)->containsCommand(macro))
                continue;
            const String question = fillIn(tr(kKeyEditorMacroUsedAlert), {other->getName()});
            if (!askFirst(question, AlertKinds::kWarning, FStandardTexts::kDelete, FStandardTexts::kCancel))
                return;
            break;
        }
    // Copied first, because the text belongs to the macro that is about to be removed. `macro` is
    // not used after the call.
    const std::string name = macro->getName().text8();
    manager->removeCommand(GCommandManager::kMacroCategory, name.c_str());
    refreshTrees();
}

namespace {

// "Toggle Alternate Key Commands" loads through the key-command editor.
const bool alternateSetLoaderInstalled =
    (GCommandManager::setAlternateSetLoader(&GCommandEditController::loadNextAlternateSet), true);

} // namespace
