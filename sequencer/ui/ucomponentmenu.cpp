/*
 * Walks the component registry or the module list by index and turns the names into a menu or a
 * plain string list. In the menus the loop index becomes the item's tag, so a target can look the
 * choice up again by that number as long as the order has not changed since.
 */
#include "sequencer/ui/ucomponentmenu.h"

#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringlistvalue.h"

UMenu* makeComponentMenu(FComponentRegistry& registry, const char8* category, FObject* target) {
    int32 count = registry.countComponents(category);
    if (count <= 0) return nullptr;
    auto* menu = new UMenu;
    for (int32 i = 0; i < count; i++) {
        FComponentDescription* description = registry.getComponent(category, i);
        // An index without a description is skipped and the rest keep their numbers: if index 1
        // has none, the items carry the tags 0 and 2.
        if (!description) continue;
        UMenuItem* item = menu->addItem(description->getName(), i, target);
        // Room for the 32 digits and the terminating null.
        char8 text[33];
        description->getClassID().toString(text);
        item->setSecondText(String(text));
    }
    return menu;
}

UMenu* makeModuleMenu(FModuleManager& manager, FObject* target) {
    if (manager.countModules() <= 0) return nullptr;
    auto* menu = new UMenu;
    for (int32 i = 0; i < manager.countModules(); i++) {
        String name;
        manager.getModule(i)->getName(name);
        menu->addItem(name, i, target);
    }
    return menu;
}

UStringListValue* makeComponentNameList(FComponentRegistry& registry, const char8* category) {
    int32 count = registry.countComponents(category);
    if (count <= 0) return nullptr;
    auto* list = new UStringListValue;
    for (int32 i = 0; i < count; i++)
        if (FComponentDescription* description = registry.getComponent(category, i))
            list->append(String(description->getName()).text16());
    return list;
}

UStringListValue* makeModuleNameList(FModuleManager& manager, const char16* firstEntry) {
    // The list is made even when there are no modules. With a first entry, module i stands at
    // position i + 2, after the entry and the separator.
    auto* list = new UStringListValue;
    if (firstEntry) {
        list->append(firstEntry);
        list->append(UMenuItem::kSeparatorTitle);
    }
    for (int32 i = 0; i < manager.countModules(); i++) {
        String name;
        manager.getModule(i)->getName(name);
        list->append(name.text16());
    }
    return list;
}
