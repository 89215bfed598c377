/*
 * Supplies a macro tree with its rows, titles and renaming, using the command objects themselves
 * as rows. The tree's structure comes from isFolder, which decides what may expand, and
 * getSubObjects, which lists the children. A rename goes through the manager first, then to the
 * macro's title, and is then reported to the controller and the manager's dependents.
 */
#include "sequencer/ui/standard/gmacrocommandinformer.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"

#include <string>

CMOBJECT_REGISTER_ABSTRACT(GMacroCommandInformer, GTreeInformer, 0)

TRANSLATED(kMacroTreeTitle, "Macros");
TRANSLATED(
    kMacroNameTakenText,
    "This name is already used by another macro. Macro names must be unique. Please type in a new name.");

namespace {

// Accepts null, and guards the casts to GMacroCommand below.
bool isMacroObject(const CmObject* object) {
    return object && object->isTypeOf("GMacroCommand");
}

} // namespace

GMacroCommandInformer::GMacroCommandInformer(GCommandManager* commandManager, GTree* tree, CmObject* listener)
    : GTreeInformer(tree, kMacroTreeFlags), manager(commandManager), controller(listener) {}

// Macros are tested before the general GCommand case, so they get their bare title without a
// category prefix. A step in category "Edit" titled "Cut" reads "Edit - Cut". That text lives in
// stepTitle, so the returned pointer holds only until the next such title is built.
const char16* GMacroCommandInformer::getTitle(CmObject* object) {
    if (!object) return nullptr;
    if (object == manager) return FTranslatedString::get(kMacroTreeTitle);
    if (isMacroObject(object)) return static_cast<GMacroCommand*>(object)->getTitle().text16();
    if (!object->isTypeOf("GCommand")) return nullptr;
    auto* step = static_cast<GCommand*>(object);
    GCommandCategory* category = manager ? manager->findCategory(step->getCategory().text8()) : nullptr;
    if (!category) return step->getTitle().text16();
    stepTitle = category->getTitle();
    stepTitle.append(String(u" - "));
    stepTitle.append(step->getTitle());
    return stepTitle.text16();
}

// The lookup has three outcomes. Another macro under the name refuses the rename; no match renames
// the command in the manager; a match with this same macro skips the manager's rename and only
// sets the title.
bool GMacroCommandInformer::renameEntry(GTreeEntry* entry, const char16* newName) {
    if (!entry || !isMacroObject(entry->getObject()) || !manager || !newName) return false;
    auto* macro = static_cast<GMacroCommand*>(entry->getObject());
    const String name(newName);
    String narrowName(newName);
    narrowName.toMultiByte();
    const std::string narrow = narrowName.text8();
    GCommand* other = manager->findCommand(GCommandManager::kMacroCategory, narrow.c_str());
    if (other && other != macro) {
        askUser(FTranslatedString::get(kMacroNameTakenText), AlertKinds::kWarning,
                FTranslatedString::get(FStandardTexts::kOk));
        return false;
    }
    if (other != macro) {
        // Copied first, so the old name passed to renameCommand does not point into the macro that
        // is being renamed.
        const std::string oldName = macro->getName().text8();
        manager->renameCommand(GCommandManager::kMacroCategory, oldName.c_str(), newName);
    }
    // The title is stored apart from the name used for lookup, and getTitle shows the title, so
    // both have to be updated.
    macro->title = name;
    if (controller) controller->notify(macro, kMacroRenamed);
    manager->notifyChangedLater(1);
    return true;
}

int32 GMacroCommandInformer::getObjectIcon(CmObject*, bool, UBitmap*&) {
    return -1;
}

bool GMacroCommandInformer::getColumns(CmObject*, UColumnList& columns, bool) {
    columns.removeAll();
    columns.addColumn(kColumnWidth, kMacroTreeTitle.key);
    return true;
}

bool GMacroCommandInformer::isFolder(CmObject* object, GTreeEntry* parent) {
    if (!object) return false;
    if (object == manager) return true;
    // The parent test stops a macro used as a step from expanding, so macros that contain each
    // other cannot nest endlessly. A null parent counts as the first level.
    return isMacroObject(object) && (!parent || parent->getObject() == manager);
}

int32 GMacroCommandInformer::hasSubObjects(CmObject*, bool) {
    return -1;
}

bool GMacroCommandInformer::getSubEntries(GTreeEntry*, CmContainer&, int32&) {
    return false;
}

// Does not look at the level: a nested macro would list its steps here too, and isFolder is what
// keeps it closed. A missing macro category gives an empty list and still true.
bool GMacroCommandInformer::getSubObjects(CmObject* object, CmContainer& objects, int32& options) {
    if (!object || !manager) return false;
    options |= kKeepOrder;
    if (object == manager) {
        if (GCommandCategory* macros = manager->findCategory(GCommandManager::kMacroCategory))
            for (int32 i = 0; i < macros->countCommands(); ++i)
                if (GCommand* command = macros->getCommand(i)) objects.add(command);
        return true;
    }
    if (isMacroObject(object)) {
        auto* macro = static_cast<GMacroCommand*>(object);
        for (int32 i = 0; i < macro->countSteps(); ++i)
            if (GCommand* step = macro->getStep(i)) objects.add(step);
        return true;
    }
    return false;
}

// Goes by type alone, as renameEntry does, so a macro shown as a step can be renamed there too.
bool GMacroCommandInformer::canRename(CmObject* object) {
    return isMacroObject(object);
}
