// The command manager's "Key Commands" settings file, its legacy binary form and the hooks that
// read and write it with the program's defaults.

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The commands written under one name of the file: a category, or the group of grouped commands.
struct FileCategory {
    std::string name;
    // Plain pointers without a reference: the list lives only for one `storeAttributes` call,
    // during which the categories keep the commands.
    std::vector<GCommand*> commands;
};

// The key texts of a command item: "Key" as one string, else as a list of strings.
std::vector<String> readKeyTexts(FAttributes& item) {
    std::vector<String> texts;
    String one;
    if (item.getString(GCommandManager::kKeyMember, one)) {
        texts.push_back(one);
        return texts;
    }
    const int32 count = item.getListCount(GCommandManager::kKeyMember);
    // List reading goes on from a stored position, so it is rewound before the loop. A fetch that
    // fails ends the loop early and the texts read so far are still answered.
    item.rewindList(GCommandManager::kKeyMember);
    String text;
    for (int32 i = 0; i < count && i < GCommandManager::kMaxStoredEntries; ++i) {
        if (!item.getNextFromStringList(GCommandManager::kKeyMember, text)) break;
        texts.push_back(text);
    }
    return texts;
}

// The items of a sub-list, each with the caller's reference, at most kMaxStoredEntries of them.
std::vector<FAttributes*> subListItems(FAttributes& set, const char8* name) {
    // Every item in the result must go through `releaseItems` once the caller is done, including
    // items the caller skips.
    std::vector<FAttributes*> items;
    const int32 count = set.getListCount(name);
    set.rewindList(name);
    for (int32 i = 0; i < count && i < GCommandManager::kMaxStoredEntries; ++i) {
        FAttributes* item = set.getNextFromSubList(name);
        if (!item) break;
        items.push_back(item);
    }
    return items;
}

void releaseItems(std::vector<FAttributes*>& items) {
    for (FAttributes* item : items) item->release();
    items.clear();
}

// The name a command is filed under: its group, else its category.
const String& fileNameOf(const GCommand& command) {
    // A command of category "Edit" with group "Tools" is written under "Tools". Reading turns that
    // back into the command through `resolveCommand`, which tries the name as a category first and
    // then as a group.
    return command.getGroup().isEmpty() ? command.getCategory() : command.getGroup();
}

// An empty name counts as a missing one. The text is made multi-byte because the callers look
// names up and compare them through `text8`. After false, `out` may already have been changed, so
// it must not be used.
bool readName(FAttributes& item, const char8* member, String& out) {
    if (!item.getString(member, out) || out.isEmpty()) return false;
    out.toMultiByte();
    return true;
}

// The hooks the defaults run; they act on the process-wide manager while its switch is on.
bool loadKeyCommandsAfterDefaults() {
    // No test of the switch is needed here, as `loadKeyCommandsFile` makes it itself.
    GCommandManager::instance()->loadKeyCommandsFile();
    return true;
}

// The switch is tested here because `saveKeyCommandsFile` writes whatever it says. The answer is
// true even when nothing was written.
bool saveKeyCommandsBeforeDefaults() {
    GCommandManager* manager = GCommandManager::instance();
    if (manager->usesDefaultsHooks()) manager->saveKeyCommandsFile();
    return true;
}

// The constant exists only for its initializer: the comma expression registers both hooks during
// static initialization and then yields true. The manager is not touched at that point; `instance`
// is first called when a hook runs.
[[maybe_unused]] const bool kKeyCommandsHooksRegistered =
    (FDefaultPool::addAfterLoadCallback(&loadKeyCommandsAfterDefaults),
     FDefaultPool::addBeforeSaveCallback(&saveKeyCommandsBeforeDefaults), true);

} // namespace

void GCommandManager::setUsesDefaultsHooks(bool state) {
    if (state)
        flags |= kUseDefaultsHooks;
    else
        flags &= ~kUseDefaultsHooks;
}

// ---- the attribute content

bool GCommandManager::storeAttributes(FAttributes& attributes) {
    // Works in two passes: commands are first collected by the name they are filed under, then
    // each name is written as one item. Commands of different categories that share a group thus
    // end up in the same item, and names keep the order in which they were first met.
    std::vector<FileCategory> fileCategories;
    // Walks `categories` and not `groups`, since the groups hold copies of commands that are
    // already listed here.
    for (const CmLink* link = categories.getHead(); link; link = link->next) {
        auto* category = static_cast<GCommandCategory*>(link->object);
        for (int32 i = 0; i < category->countCommands(); ++i) {
            GCommand* command = category->getCommand(i);
            const std::string name(fileNameOf(*command).text8());
            FileCategory* target = nullptr;
            for (FileCategory& known : fileCategories)
                if (known.name == name) target = &known;
            // `emplace_back` may move the earlier elements, so `target` is valid only until the
            // next one is added. It is looked up afresh for every command.
            if (!target) target = &fileCategories.emplace_back(FileCategory{name, {}});
            target->commands.push_back(command);
        }
    }
    for (const FileCategory& fileCategory : fileCategories) {
        auto* categorySet = new FAttributes;
        categorySet->setString8(kNameMember, fileCategory.name.c_str());
        for (GCommand* command : fileCategory.commands) {
            auto* item = new FAttributes;
            // Adding the item to the sub-list hands over its reference. A command without a name
            // produces no item, so the set made for it is released here instead.
            if (storeCommandKeys(*command, *item))
                categorySet->addToSubList(kCommandsMember, item);
            else
                item->release();
        }
        attributes.addToSubList(kCategoriesMember, categorySet);
    }
    storeMacros(attributes);
    return attributes.countAttributes() > 0;
}

bool GCommandManager::storeCommandKeys(const GCommand& command, FAttributes& item) const {
    if (command.getName().isEmpty()) return false;
    item.setString8(kNameMember, command.getName().text8());
    CmLinkedList keys;
    // A command without keys is still stored, with its name alone. `restoreAttributes` reads such
    // an item as "no keys", so a default key that was removed does not come back on the next
    // start.
    if (!findKeys(command.getCategory().text8(), command.getName().text8(), keys)) return true;
    // Decided before the loop because the form depends on the total: one key is stored as a plain
    // string, while with two keys both go into the string list. `readKeyTexts` tries the two forms
    // in the same order.
    const bool several = keys.count() > 1;
    for (const CmLink* link = keys.getHead(); link; link = link->next) {
        String text;
        static_cast<GKeyCommand*>(link->object)->getKey().toString(text, false);
        text.toWideString();
        if (several)
            item.addToStringList(kKeyMember, text.text16(), true);
        else
            item.setString(kKeyMember, text.text16());
    }
    return true;
}

void GCommandManager::storeMacros(FAttributes& attributes, const std::vector<GCommand*>* only) const {
    if (!areMacrosEnabled()) return;
    GCommandCategory* macros = findCategory(kMacroCategory);
    if (!macros) return;
    for (int32 i = 0; i < macros->countCommands(); ++i) {
        GCommand* command = macros->getCommand(i);
        if (command->getName().isEmpty()) continue;
        // With `only` given, macros outside that list are left out; null writes all named ones.
        if (only && std::find(only->begin(), only->end(), command) == only->end()) continue;
        auto* macroSet = new FAttributes;
        macroSet->setString8(kNameMember, command->getName().text8());
        // The type is checked before the cast. A command in this category that is not a macro is
        // written with its name and no steps.
        if (command->isTypeOf("GMacroCommand")) {
            auto* macro = static_cast<GMacroCommand*>(command);
            for (int32 s = 0; s < macro->countSteps(); ++s) {
                GCommand* step = macro->getStep(s);
                auto* stepSet = new FAttributes;
                // Steps use the same naming as the categories, group before category, so that
                // `restoreMacros` can find them with `resolveCommand`.
                stepSet->setString8(kCategoryMember, fileNameOf(*step).text8());
                stepSet->setString8(kNameMember, step->getName().text8());
                macroSet->addToSubList(kCommandsMember, stepSet);
            }
        }
        attributes.addToSubList(kMacrosMember, macroSet);
    }
}

void GCommandManager::restoreMacros(FAttributes& attributes) {
    std::vector<FAttributes*> items = subListItems(attributes, kMacrosMember);
    // `made` and `madeFrom` run in parallel, and a skipped item enters neither. For items A, A, B
    // they hold macros A and B and the first and third item, so one index serves both when the
    // steps are read.
    std::vector<GMacroCommand*> made;
    std::vector<FAttributes*> madeFrom;
    for (FAttributes* item : items) {
        String name;
        if (!readName(*item, kNameMember, name)) continue;
        // A name the file gives twice makes one macro, the first.
        bool twice = false;
        for (GMacroCommand* macro : made) twice = twice || macro->getName() == name;
        if (twice) continue;
        String title(name);
        title.toWideString();
        made.push_back(new GMacroCommand(name.text8(), title.text16()));
        madeFrom.push_back(item);
    }
    if (!made.empty()) {
        GCommandCategory* category = findCategory(kMacroCategory);
        for (GMacroCommand* macro : made)
            if (GCommand* old = category ? category->findCommand(macro->getName().text8()) : nullptr) {
                // The old macro of the same name may be a step of other macros, so it is taken out
                // of them before its category drops it. Otherwise they would keep a step that is
                // gone.
                removeFromMacros(old);
                category->removeCommand(old);
            }
        // Reached only when the file gave at least one usable macro, so no empty category is made.
        if (!category) {
            category = new GCommandCategory(kMacroCategory);
            categories.append(category);
        }
        // All macros are filed before any step is resolved. If A has B as a step and B comes later
        // in the file, B can already be found. Filing goes straight to the category and not
        // through `addCommand`, so the registration lock is not consulted.
        for (GMacroCommand* macro : made) category->addCommand(macro);
        for (size_t m = 0; m < made.size(); ++m) {
            std::vector<FAttributes*> steps = subListItems(*madeFrom[m], kCommandsMember);
            for (FAttributes* step : steps) {
                String stepCategory;
                String stepName;
                if (!readName(*step, kCategoryMember, stepCategory) ||
                    !readName(*step, kNameMember, stepName))
                    continue;
                if (!GMacroCommand::canBeStep(stepCategory.text8(), stepName.text8())) continue;
                // A step that would make a macro run itself is refused by appendCommand.
                if (GCommand* command = resolveCommand(stepCategory.text8(), stepName.text8()))
                    made[m]->appendCommand(command);
            }
            releaseItems(steps);
        }
    }
    // Released only now, because `madeFrom` still points to these items while the steps are read.
    releaseItems(items);
}

bool GCommandManager::restoreAttributes(FAttributes& attributes) {
    // Macros come first so that the key items below find them as registered commands and bind
    // their keys directly.
    if (areMacrosEnabled()) restoreMacros(attributes);
    // Taken once, before the loop, because the loop itself fills `pendingKeys`. With two
    // unregistered commands in the file both keep their keys; a test at each entry would see a
    // count of 1 after the first and drop the second.
    const bool mayKeepPending = pendingKeys.count() == 0;
    std::vector<FAttributes*> categoryItems = subListItems(attributes, kCategoriesMember);
    for (FAttributes* categoryItem : categoryItems) {
        String categoryName;
        if (!readName(*categoryItem, kNameMember, categoryName)) continue;
        // With macros off none were made above, so their keys would otherwise be taken for those
        // of commands not registered yet.
        if (!areMacrosEnabled() && std::strcmp(categoryName.text8(), kMacroCategory) == 0) continue;
        std::vector<FAttributes*> commandItems = subListItems(*categoryItem, kCommandsMember);
        for (FAttributes* commandItem : commandItems) {
            String name;
            if (!readName(*commandItem, kNameMember, name)) continue;
            GCommand* command = resolveCommand(categoryName.text8(), name.text8());
            // The file may name a group, but bindings are kept under the real category. For an
            // unknown command the name from the file is all there is, and the pending entry
            // carries that.
            const char8* realCategory = command ? command->getCategory().text8() : categoryName.text8();
            // The stored keys replace the present ones: a command bound to F1 and F2 whose item
            // lists F3 ends with F3 only, and one listed without keys ends with none.
            if (command) unbindKeys(realCategory, name.text8());
            for (const String& text : readKeyTexts(*commandItem)) {
                UKeyCode key;
                String wide(text);
                wide.toWideString();
                key.fromString(wide.text16(), false);
                // A text that names no key binds nothing.
                if (key.isEmpty()) continue;
                // The entry has one owner on each path below: the bindings, the pending list, or
                // nobody, in which case it is released. Inserting removes the entry that holds the
                // same key, so when two items claim one key the later item gets it.
                auto* entry = new GKeyCommand(realCategory, name.text8(), key);
                if (command)
                    insertKeyCommand(entry);
                else if (mayKeepPending)
                    pendingKeys.append(entry);
                else
                    entry->release();
            }
        }
        releaseItems(commandItems);
    }
    releaseItems(categoryItems);
    // Menus are refilled before the shortcuts are set, so that the second pass also reaches the
    // new macro items.
    updateMacroMenus();
    updateMenuShortcuts();
    notifyChangedLater(1);
    return true;
}

// ---- the legacy binary form

bool GCommandManager::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    // A missing stream, an unreadable count or a count below 1 changes nothing and is not reported
    // as a failure.
    if (!stream || !stream->readInt32(count) || count < 1) return true;
    // Records are read while the stream has them; nothing is made ahead by the stored count.
    for (int32 i = 0; i < count; ++i) {
        auto* entry = new GKeyCommand;
        if (!entry->load(archive)) {
            entry->release();
            // The records read so far stay, and so does the file: its bindings are not lost.
            askUser(FTranslator::instance()->translate(kReadFailedAlert), AlertKinds::kWarning, nullptr);
            return false;
        }
        const char8* category = entry->getCategory().text8();
        const char8* name = entry->getName().text8();
        // A packed key of 0 marks the record `save` writes for a command without keys. For a
        // registered command it clears the bindings; for an unknown one there is nothing to keep.
        const bool withKey = entry->getPackedKey() != 0;
        if (findCommand(category, name)) {
            if (withKey) {
                insertKeyCommand(entry);
            } else {
                // `category` and `name` point into the entry's own strings, so the entry is
                // released only after this call.
                unbindKeys(category, name);
                entry->release();
            }
        } else if (withKey) {
            pendingKeys.append(entry);
        } else {
            entry->release();
        }
    }
    // Every item, also of a command that lost its keys or gave one away.
    updateMenuShortcuts();
    return archive.checkStream() == 0;
}

bool GCommandManager::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Bindings may exist for commands that do not; those are left out, so only entries of
    // registered commands are written.
    std::vector<GKeyCommand*> bound;
    for (int32 i = 0; i < keyCommands.count(); ++i) {
        auto* entry = static_cast<GKeyCommand*>(keyCommands.at(i));
        if (findCommand(entry->getCategory().text8(), entry->getName().text8())) bound.push_back(entry);
    }
    std::vector<GKeyCommand*> keyless;
    for (const CmLink* link = categories.getHead(); link; link = link->next) {
        auto* category = static_cast<GCommandCategory*>(link->object);
        for (int32 i = 0; i < category->countCommands(); ++i) {
            GCommand* command = category->getCommand(i);
            if (!hasKeys(category->getName().text8(), command->getName().text8()))
                keyless.push_back(
                    new GKeyCommand(category->getName().text8(), command->getName().text8(), UKeyCode()));
        }
    }
    // The count goes first and `load` reads that many records, so both lists must be complete
    // before writing starts: 12 bound and 3 keyless entries give 15.
    bool written = stream->writeInt32(static_cast<int32>(bound.size() + keyless.size()));
    for (GKeyCommand* entry : bound) written = written && entry->save(archive);
    for (GKeyCommand* entry : keyless) {
        // After a failed write nothing more is saved, but the loop runs on because each temporary
        // entry still has to be released.
        written = written && entry->save(archive);
        entry->release();
    }
    return written && archive.checkStream() == 0;
}

// ---- the settings file and its hooks

void GCommandManager::loadKeyCommandsFile() {
    if (!usesDefaultsHooks()) return;
    // The legacy file is tried only when the settings file could not be loaded.
    if (loadSettingsFile(kKeyCommandsFile, kKeyCommandsRoot, this)) return;
    // The one-time import of the legacy file. It is never deleted: a record that does not read
    // keeps the ones before it, and the next save writes the settings file, read first from then
    // on.
    FNPath path(kLegacyKeyCommandsFile, FNPath::kProgramFolder, FPath::kFile);
    FNFileSystem* system = FNFileSystem::instance();
    FStream* stream = system->openStream(&path, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    if (!stream) return;
    {
        // The inner block ends the archive before the stream it works on is closed.
        CmBinaryArchive archive(stream, false);
        // The answer is not needed: `load` shows the alert itself, and the records read before a
        // failure stay in force.
        load(archive);
    }
    system->closeStream(stream);
}

bool GCommandManager::saveKeyCommandsFile() {
    return saveSettingsFile(kKeyCommandsFile, kKeyCommandsRoot, this, false);
}
