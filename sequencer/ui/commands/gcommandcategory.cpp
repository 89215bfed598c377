/*
 * Stores commands in one owning list under a name and finds them by a linear, case-sensitive
 * search. Ownership is set in the constructors before a command can come in, because addCommand
 * hands the caller's reference to the list.
 */
#include "sequencer/ui/commands/gcommandcategory.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <cstring>

CMOBJECT_REGISTER(GCommandCategory, CmObject, 0)

GCommandCategory::GCommandCategory() : name(""), title(u"") {
    commands.setOwnership(CmContainer::kOwning);
}

GCommandCategory::GCommandCategory(const char8* nameText) : name(nameText ? nameText : ""), title(u"") {
    commands.setOwnership(CmContainer::kOwning);
    // An untranslated name serves as its own title; an empty name leaves the title empty.
    if (!name.isEmpty()) {
        String key(name);
        key.toWideString();
        const char16* translated = FTranslator::instance()->translate(key.text16());
        title.assign(translated ? translated : key.text16());
    }
}

GCommandCategory::GCommandCategory(const GCommandCategory& other)
    : CmObject(other), name(other.name), title(other.title), commands(other.commands) {}

// Titles and commands do not count, so two categories with different contents but the same name
// compare as equal.
int32 GCommandCategory::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("GCommandCategory")) return CmObject::compare(other);
    const int32 order = name.compare(static_cast<const GCommandCategory*>(other)->name);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool GCommandCategory::addCommand(GCommand* command) {
    if (!command) return false;
    if (commands.append(command)) return true;
    // The reference is used up on failure too, so after a false answer the caller must neither
    // release the command nor use it again.
    command->release();
    return false;
}

bool GCommandCategory::removeCommand(CmObject* command) {
    return command && commands.removeObject(command);
}

GCommand* GCommandCategory::getCommand(int32 index) const {
    return static_cast<GCommand*>(commands.at(index));
}

// addCommand does not check for duplicate names; of two commands with the same name, the one
// nearer the head of the list is found.
GCommand* GCommandCategory::findCommand(const char8* commandName) const {
    if (!commandName) return nullptr;
    for (const CmLink* link = commands.getHead(); link; link = link->next) {
        auto* command = static_cast<GCommand*>(link->object);
        if (std::strcmp(command->name.text8(), commandName) == 0) return command;
    }
    return nullptr;
}
