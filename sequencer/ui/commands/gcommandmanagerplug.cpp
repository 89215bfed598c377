// The command manager's face for plug-in modules (`IPlugCommandManager`).

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gplugcommandhandler.h"
#include "sequencer/ui/commands/iplugcommandmanager.h"
#include "sequencer/win/plat/eventloop.h"

#include <cstring>
#include <thread>

namespace {

// The thread static data is made on: the main thread, which the UI seam names once it is open.
const std::thread::id kStartThread = std::this_thread::get_id();

bool onMainThread() {
    return plat::isOpen() ? plat::isMainThread() : std::this_thread::get_id() == kStartThread;
}

// A module asking the program for an object of either id gets the manager's part.
FUnknown* newPlugCommandManager() {
    GCommandManager* manager = GCommandManager::instance();
    if (!manager) return nullptr;
    IPlugCommandManager* part = manager->getPlugInterface();
    part->addRef();
    return part;
}

MetaClass plugCommandManagerById(nullptr, &newPlugCommandManager, &IPlugCommandManager::iid, nullptr);
MetaClass plugCommandManagerBySecondId(nullptr, &newPlugCommandManager, &IPlugCommandManager::iid2, nullptr);

// Receives a command performed off the main thread, on the main thread. It holds a reference on
// its manager (nothing for the process-wide one), never a command: the command is looked up
// when the message arrives, so one unregistered meanwhile is never touched.
class PlugPerformReceiver final : public CmObject {
public:
    explicit PlugPerformReceiver(GCommandManager& manager) : manager(manager) { manager.addRef(); }
    ~PlugPerformReceiver() override { manager.release(); }
    PlugPerformReceiver(const PlugPerformReceiver&) = delete;
    PlugPerformReceiver& operator=(const PlugPerformReceiver&) = delete;

    int32 handleMessage(FMessage* message) override {
        return GPlugCommandManager::deliverPerformCommand(manager, message);
    }

private:
    GCommandManager& manager;
};

// The registered command, else a temporary one the caller releases (temporary is set then).
GCommand* commandToPerform(GCommandManager& manager, const char8* category, const char8* name,
                           bool& temporary) {
    temporary = false;
    if (GCommand* command = manager.resolveCommand(category, name)) return command;
    temporary = true;
    return new GCommand(category, name);
}

tresult performResult(int32 answer) {
    if (answer == 1) return kResultOk;
    if (answer == -1) return kResultFailed;
    return kResultFalse;
}

GCommandCategory* categoryAt(GCommandManager& manager, int32 index) {
    if (index < 0 || index >= manager.categories.count()) return nullptr;
    return static_cast<GCommandCategory*>(manager.categories.at(index));
}

GCommand* commandAt(GCommandManager& manager, int32 categoryIndex, int32 commandIndex) {
    GCommandCategory* category = categoryAt(manager, categoryIndex);
    if (!category || commandIndex < 0 || commandIndex >= category->countCommands()) return nullptr;
    return category->getCommand(commandIndex);
}

// The wide title in the narrow form, in the buffer of one operation.
const char8* narrowTitle(String& buffer, const String& title) {
    buffer.assign(title);
    buffer.toMultiByte();
    return buffer.text8();
}

} // namespace

IPlugCommandManager* GCommandManager::getPlugInterface() {
    return &plugInterface;
}

tresult GCommandManager::queryInterface(const TUID& iid, void** obj) {
    if (obj && (iid == IPlugCommandManager::iid || iid == IPlugCommandManager::iid2)) {
        plugInterface.addRef();
        *obj = static_cast<IPlugCommandManager*>(&plugInterface);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32 GPlugCommandManager::deliverPerformCommand(GCommandManager& manager, FMessage* message) {
    if (!message || !message->isMessage(kPerformCommandMessage)) return 0;
    const char8* category = message->getString8(kCategoryAttribute);
    const char8* name = message->getString8(kNameAttribute);
    if (!category || !name) return 1;
    bool temporary = false;
    GCommand* command = commandToPerform(manager, category, name, temporary);
    command->perform(0);
    if (temporary) command->release();
    return 1;
}

tresult GPlugCommandManager::queryInterface(const TUID& iid, void** obj) {
    return owner.queryInterface(iid, obj);
}

tresult GPlugCommandManager::registerCommand(const char8* category, const char8* name) {
    GCommand* command = owner.registerCommand(category, name);
    if (!command) return kResultFalse;
    command->flags &= ~GCommand::kMayBeDisabled;
    command->flags |= GCommand::kEnabled;
    return kResultOk;
}

tresult GPlugCommandManager::unregisterCommand(const char8* category, const char8* name) {
    owner.removeCommand(category, name);
    return kResultOk;
}

tresult GPlugCommandManager::addCommandHandler(IPlugCommandHandler* handler) {
    // The target list holds no references: the wrapper's one reference stands for its entry.
    owner.targets.append(new GPlugCommandHandler(handler));
    return kResultOk;
}

tresult GPlugCommandManager::removeCommandHandler(IPlugCommandHandler* handler) {
    for (const CmLink* link = owner.targets.getHead(); link; link = link->next) {
        auto* wrapper = dynamic_cast<GPlugCommandHandler*>(link->object);
        if (!wrapper || wrapper->getHandler() != handler) continue;
        owner.targets.removeObject(wrapper);
        wrapper->release();
        return kResultOk;
    }
    return kResultFalse;
}

tresult GPlugCommandManager::performCommand(const char8* category, const char8* name) {
    if (!onMainThread()) {
        // Nothing of the manager is read here: the main thread looks the command up on delivery.
        // Once the program has shut its messenger down nothing is delivered any more: the
        // command is not interpreted.
        FMessenger* messenger = FMessenger::instance();
        if (!messenger) return kResultFalse;
        auto* message = new FMessage(kPerformCommandMessage);
        message->setString8(kCategoryAttribute, category ? category : "");
        message->setString8(kNameAttribute, name ? name : "");
        auto* receiver = new PlugPerformReceiver(owner);
        messenger->postMessage(receiver, message);
        receiver->release();
        return kResultOk;
    }
    bool temporary = false;
    GCommand* command = commandToPerform(owner, category, name, temporary);
    const int32 answer = command->perform(0);
    if (temporary) command->release();
    return performResult(answer);
}

tresult GPlugCommandManager::canPerformCommand(const char8* category, const char8* name) {
    bool temporary = false;
    GCommand* command = commandToPerform(owner, category, name, temporary);
    const bool possible = command->canPerform(nullptr);
    if (temporary) command->release();
    return possible ? kResultOk : kResultFalse;
}

int32 GPlugCommandManager::getCategoryCount() {
    return owner.categories.count();
}

tresult GPlugCommandManager::getCategoryName(int32 index, const char8** name) {
    GCommandCategory* category = categoryAt(owner, index);
    if (!category || !name) return kInvalidArgument;
    *name = category->getName().text8();
    return kResultOk;
}

int32 GPlugCommandManager::getCategoryIndex(const char8* name) {
    if (!name) return -1;
    int32 index = 0;
    for (const CmLink* link = owner.categories.getHead(); link; link = link->next, ++index)
        if (std::strcmp(static_cast<GCommandCategory*>(link->object)->getName().text8(), name) == 0)
            return index;
    return -1;
}

tresult GPlugCommandManager::getCategoryTitle(int32 index, const char8** title) {
    static String buffer;
    GCommandCategory* category = categoryAt(owner, index);
    if (!category || !title) return kInvalidArgument;
    *title = narrowTitle(buffer, category->getTitle());
    return kResultOk;
}

int32 GPlugCommandManager::getCommandCount(int32 categoryIndex) {
    GCommandCategory* category = categoryAt(owner, categoryIndex);
    return category ? category->countCommands() : -1;
}

tresult GPlugCommandManager::getCommandName(int32 categoryIndex, int32 commandIndex, const char8** name) {
    GCommand* command = commandAt(owner, categoryIndex, commandIndex);
    if (!command || !name) return kInvalidArgument;
    *name = command->getName().text8();
    return kResultOk;
}

tresult GPlugCommandManager::getCommandTitle(int32 categoryIndex, int32 commandIndex, const char8** title) {
    static String buffer;
    GCommand* command = commandAt(owner, categoryIndex, commandIndex);
    if (!command || !title) return kInvalidArgument;
    *title = narrowTitle(buffer, command->getTitle());
    return kResultOk;
}

int32 GPlugCommandManager::getCommandIndex(int32 categoryIndex, const char8* name) {
    GCommandCategory* category = categoryAt(owner, categoryIndex);
    if (!category || !name) return kInvalidArgument;
    for (int32 i = 0; i < category->countCommands(); ++i)
        if (std::strcmp(category->getCommand(i)->getName().text8(), name) == 0) return i;
    return -1;
}

tresult GPlugCommandManager::getLastCommand(const char8** category, const char8** name) {
    GCommand& last = GCommand::lastCommand();
    if (last.getCategory().isEmpty() || last.getName().isEmpty()) return kResultFalse;
    if (!category || !name) return kInvalidArgument;
    *category = last.getCategory().text8();
    *name = last.getName().text8();
    return kResultOk;
}

tresult GPlugCommandManager::getCategoryTitleW(int32 index, const char16** title) {
    GCommandCategory* category = categoryAt(owner, index);
    if (!category || !title) return kInvalidArgument;
    *title = category->getTitle().text16();
    return kResultOk;
}

tresult GPlugCommandManager::getCommandTitleW(int32 categoryIndex, int32 commandIndex, const char16** title) {
    GCommand* command = commandAt(owner, categoryIndex, commandIndex);
    if (!command || !title) return kInvalidArgument;
    *title = command->getTitle().text16();
    return kResultOk;
}
