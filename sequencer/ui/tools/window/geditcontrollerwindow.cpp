// The window side of the edit controller: the command items of its context menu.
#include "sequencer/ui/tools/window/geditcontroller.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <vector>

namespace {

// Joins a category's title and a command's title as one menu entry's title.
constexpr const char16* kCategoryItemJoin = u" - ";

} // namespace

bool GEditController::canInterpretCommand(const char8* category, const char8* name) {
    auto* action = new GAction(category, name);
    FMessage message(GAction::kCanInterpretMessage);
    message.setObject(GAction::kActionAttribute, action, 0);
    const int32 answer = handleMessage(&message);
    action->release();
    return answer > 0;
}

int32 GEditController::addCommandItems(UMenu& menu, bool separator) {
    GCommandManager* manager = GCommandManager::instance();
    if (!manager) return 0;
    int32 added = 0;
    for (int32 c = 0; c < manager->categories.count(); ++c) {
        auto* category = static_cast<GCommandCategory*>(manager->categories.at(c));
        if (!category || category->getName() == GCommand::kFileCategory) continue;
        std::vector<GCommand*> taken;
        for (int32 i = 0; i < category->countCommands(); ++i) {
            GCommand* command = category->getCommand(i);
            if (command && canInterpretCommand(category->getName().text8(), command->getName().text8()))
                taken.push_back(command);
        }
        if (taken.empty()) continue;
        if (separator) {
            menu.addItem(String(UMenu::kSeparatorTitle), 0, nullptr);
            separator = false;
        }
        if (taken.size() == 1) {
            String title(category->getTitle());
            title.append(kCategoryItemJoin);
            title.append(taken.front()->getTitle());
            menu.insertCommandItem(category->getName().text8(), taken.front()->getName().text8(),
                                   title.text16());
        } else {
            auto* sub = new UMenu(category->getTitle());
            for (GCommand* command : taken)
                sub->insertCommandItem(category->getName().text8(), command->getName().text8(),
                                       command->getTitle().text16());
            menu.addItem(sub);
        }
        added += int32(taken.size());
    }
    return added;
}
