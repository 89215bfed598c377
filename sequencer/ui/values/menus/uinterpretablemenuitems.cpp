#include "sequencer/ui/values/menus/uinterpretablemenuitems.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/values/menus/umenu.h"

namespace {

// Menus nest only through their own operations, but a forged depth must not exhaust the stack.
constexpr int32 kMaxInterpretableDepth = 32;

bool controllerCanInterpret(UMenuItem* item, void* context) {
    if (!item || item->isSeparator() || item->isHidden()) return false;
    FObject* target = item->getTarget();
    if (!target || !target->isTypeOf("GCommand")) return false;
    auto* command = static_cast<GCommand*>(target);
    auto* action = new GAction(command->getCategory().text8(), command->getName().text8());
    FMessage message(GAction::kCanInterpretMessage);
    message.setObject(GAction::kActionAttribute, action, 0);
    const int32 answer = static_cast<CmObject*>(context)->handleMessage(&message);
    action->release();
    return answer > 0;
}

UMenuItem* copyEntry(UMenuItem& item) {
    auto* entry = new UCommandMenuItem(item.getTitle(), item.getTag(), item.getTarget(), item.getIcon(), 0);
    entry->setIconImage(item.getIconImage());
    entry->setChecked(item.isChecked());
    UKeyCode key;
    if (item.getKey(key)) entry->setKey(key);
    return entry;
}

int32 countEntries(const UMenu& menu) {
    int32 count = 0;
    for (int32 i = 0; i < menu.countItems(); ++i) {
        UMenuItem* item = menu.getItem(i);
        count += item->getSubMenu() ? countEntries(*item->getSubMenu()) : 1;
    }
    return count;
}

void addSeparatorOnce(UMenu& contextMenu, bool& separator) {
    if (!separator) return;
    contextMenu.addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    separator = false;
}

int32 addFiltered(UMenu& contextMenu, UMenu& barMenu, CmObject& controller, bool& separator, int32 depth) {
    if (depth > kMaxInterpretableDepth || barMenu.isHidden()) return 0;
    if (barMenu.getProperty(UMenu::kOneToOneContextProperty) != 0) {
        UMenu* copy = barMenu.copy(0, UMenu::kCopyDropEmpty, &controllerCanInterpret, &controller);
        if (!copy) return 0;
        addSeparatorOnce(contextMenu, separator);
        contextMenu.addItem(copy);
        return countEntries(*copy);
    }
    auto* gathered = new UMenu(barMenu.getTitle());
    gathered->setTag(barMenu.getTag());
    for (int32 i = 0; i < barMenu.countItems(); ++i) {
        UMenuItem* item = barMenu.getItem(i);
        if (UMenu* sub = item->getSubMenu()) {
            bool none = false;
            addFiltered(*gathered, *sub, controller, none, depth + 1);
        } else if (controllerCanInterpret(item, &controller)) {
            gathered->addItem(copyEntry(*item));
        }
    }
    int32 added = 0;
    if (gathered->countItems() == 1 && !gathered->getItem(0)->getSubMenu()) {
        UMenuItem* single = gathered->getItem(0);
        String title(barMenu.getTitle());
        title.append(kInterpretableTitleJoin);
        title.append(single->getTitle());
        UMenuItem* entry = copyEntry(*single);
        entry->setTitle(title);
        addSeparatorOnce(contextMenu, separator);
        contextMenu.addItem(entry);
        added = 1;
    } else if (gathered->countItems() > 0) {
        addSeparatorOnce(contextMenu, separator);
        added = countEntries(*gathered);
        gathered->addRef();
        contextMenu.addItem(gathered);
    }
    gathered->release();
    return added;
}

} // namespace

int32 addInterpretableMenuItems(UMenu& contextMenu, UMenu& barMenu, CmObject& controller, bool& separator) {
    return addFiltered(contextMenu, barMenu, controller, separator, 0);
}
