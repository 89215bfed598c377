#include "sequencer/ui/commands/iplugcommandmanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gplugcommandhandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A module's handler of the commands of one category: it answers as told and notes every call.
class PlugTestHandler : public IPlugCommandHandler, public IPlugEditorCommandHandler {
public:
    explicit PlugTestHandler(const char* category, tresult answer = kResultOk)
        : category(category), answer(answer) {}
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPlugEditorCommandHandler::iid) {
            ++references;
            *obj = static_cast<IPlugEditorCommandHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++references; }
    uint32 release() override { return --references; }
    tresult handleCommand(const char8* commandCategory, const char8* name, bool checkOnly) override {
        if (category != commandCategory) return kResultFalse;
        calls.push_back(std::string(checkOnly ? "check " : "do ") + name);
        return answer;
    }
    tresult canHandleEditorCommand(const char8* commandCategory, const char8*) override {
        return category == commandCategory ? kResultOk : kResultFalse;
    }
    std::string category;
    tresult answer;
    uint32 references = 0;
    std::vector<std::string> calls;
};

// What a module gets when it asks the program for an object of the interface's id.
IPlugCommandManager* plugManager(const TUID& id) {
    FUnknown* made = ClassFactory::instance()->createInstance(id);
    return static_cast<IPlugCommandManager*>(made);
}

class PlugCommands : public ::testing::Test {
protected:
    void SetUp() override {
        GCommandManager::setDispatchHook(nullptr);
        plug = plugManager(IPlugCommandManager::iid);
        ASSERT_NE(plug, nullptr);
    }
    void TearDown() override {
        for (const char* name : {"Take", "Refused", "Once", "Gone", "Back"})
            plug->unregisterCommand("Plug Test", name);
        plug->unregisterCommand("Plug Other", "Ignored");
    }
    IPlugCommandManager* plug = nullptr;
};

TEST_F(PlugCommands, bothIdsGiveTheManagersOnePart) {
    GCommandManager* manager = GCommandManager::instance();
    EXPECT_EQ(plug, manager->getPlugInterface());
    EXPECT_EQ(plugManager(IPlugCommandManager::iid2), plug);
    for (const TUID* id : {&IPlugCommandManager::iid, &IPlugCommandManager::iid2}) {
        void* asked = nullptr;
        EXPECT_EQ(manager->queryInterface(*id, &asked), kResultOk);
        EXPECT_EQ(asked, plug);
        asked = nullptr;
        EXPECT_EQ(plug->queryInterface(*id, &asked), kResultOk) << "the part answers as the manager";
        EXPECT_EQ(asked, plug);
    }
    EXPECT_EQ(plug->addRef(), 1u);
    EXPECT_EQ(plug->release(), 1u);
}

TEST_F(PlugCommands, aCommandRegisteredTwiceIsOneThatIsNeverDisabled) {
    EXPECT_EQ(plug->registerCommand("Plug Test", "Once"), kResultOk);
    EXPECT_EQ(plug->registerCommand("Plug Test", "Once"), kResultOk);
    GCommandCategory* category = GCommandManager::instance()->findCategory("Plug Test");
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->countCommands(), 1);
    GCommand* command = category->getCommand(0);
    EXPECT_FALSE(command->canBeDisabled());
    command->setEnabled(false);
    EXPECT_TRUE(command->isEnabled());
    EXPECT_EQ(plug->registerCommand("", "Nothing"), kResultFalse);
    GCommandManager::instance()->setLocked(true);
    EXPECT_EQ(plug->registerCommand("Plug Test", "Locked"), kResultFalse);
    EXPECT_EQ(plug->registerCommand("Plug Test", "Once"), kResultOk) << "an existing command while locked";
    GCommandManager::instance()->setLocked(false);
}

TEST_F(PlugCommands, handlersTakeRefuseOrIgnoreCommands) {
    PlugTestHandler taking("Plug Test");
    PlugTestHandler refusing("Plug Refusing", kResultFailed);
    ASSERT_EQ(plug->addCommandHandler(&taking), kResultOk);
    ASSERT_EQ(plug->addCommandHandler(&refusing), kResultOk);
    EXPECT_EQ(taking.references, 1u) << "the wrapper holds the handler";
    plug->registerCommand("Plug Test", "Take");
    struct Case {
        const char* category;
        const char* name;
        tresult perform, canPerform;
    };
    const Case cases[] = {
        {"Plug Test", "Take", kResultOk, kResultOk},
        {"Plug Test", "Not Registered", kResultOk, kResultOk}, // a temporary command
        {"Plug Refusing", "Refused", kResultFailed, kResultFalse},
        {"Plug Other", "Ignored", kResultFalse, kResultFalse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plug->performCommand(c.category, c.name), c.perform);
        EXPECT_EQ(plug->canPerformCommand(c.category, c.name), c.canPerform);
    }
    EXPECT_EQ(taking.calls, (std::vector<std::string>{"do Take", "check Take", "do Not Registered",
                                                      "check Not Registered"}));
    // An editor's handler is found for its commands.
    FMessage message(GAction::kCanInterpretMessage);
    message.setObject(GAction::kActionAttribute, new GAction("Plug Test", "Take"), 1);
    EXPECT_TRUE(GCommandManager::instance()->interpretForEditor(0, &message));

    EXPECT_EQ(plug->removeCommandHandler(&taking), kResultOk);
    EXPECT_EQ(taking.references, 0u);
    EXPECT_EQ(plug->removeCommandHandler(&taking), kResultFalse) << "no longer installed";
    PlugTestHandler never("Plug Never");
    EXPECT_EQ(plug->removeCommandHandler(&never), kResultFalse);
    EXPECT_EQ(plug->removeCommandHandler(&refusing), kResultOk);
}

TEST_F(PlugCommands, enumerationCountsTheCategoriesAndCommandsInOrder) {
    GCommandManager* manager = GCommandManager::instance();
    plug->registerCommand("Plug Test", "Take");
    plug->registerCommand("Plug Test", "Once");
    const int32 index = plug->getCategoryIndex("Plug Test");
    ASSERT_GE(index, 0);
    EXPECT_EQ(plug->getCategoryCount(), manager->categories.count());
    const char8* text = nullptr;
    ASSERT_EQ(plug->getCategoryName(index, &text), kResultOk);
    EXPECT_STREQ(text, "Plug Test");
    ASSERT_EQ(plug->getCategoryTitle(index, &text), kResultOk);
    EXPECT_STREQ(text, "Plug Test");
    const char16* wide = nullptr;
    ASSERT_EQ(plug->getCategoryTitleW(index, &wide), kResultOk);
    EXPECT_EQ(std::u16string(wide), u"Plug Test");
    EXPECT_EQ(plug->getCommandCount(index), 2);
    EXPECT_EQ(plug->getCommandIndex(index, "Once"), 1);
    EXPECT_EQ(plug->getCommandIndex(index, "Absent"), -1);
    ASSERT_EQ(plug->getCommandName(index, 1, &text), kResultOk);
    EXPECT_STREQ(text, "Once");
    ASSERT_EQ(plug->getCommandTitle(index, 0, &text), kResultOk);
    EXPECT_STREQ(text, "Take");
    ASSERT_EQ(plug->getCommandTitleW(index, 0, &wide), kResultOk);
    EXPECT_EQ(std::u16string(wide), u"Take");
    EXPECT_EQ(plug->getCategoryIndex("Absent"), -1);

    const int32 count = plug->getCategoryCount();
    struct Error {
        const char* what;
        tresult result;
    };
    const Error errors[] = {
        {"category name at -1", plug->getCategoryName(-1, &text)},
        {"category name at the count", plug->getCategoryName(count, &text)},
        {"category name into null", plug->getCategoryName(index, nullptr)},
        {"category title at the count", plug->getCategoryTitle(count, &text)},
        {"category title into null", plug->getCategoryTitle(index, nullptr)},
        {"wide category title at -1", plug->getCategoryTitleW(-1, &wide)},
        {"command name at -1", plug->getCommandName(index, -1, &text)},
        {"command name past the commands", plug->getCommandName(index, 2, &text)},
        {"command name of a bad category", plug->getCommandName(count, 0, &text)},
        {"command name into null", plug->getCommandName(index, 0, nullptr)},
        {"command title into null", plug->getCommandTitle(index, 0, nullptr)},
        {"wide command title past the commands", plug->getCommandTitleW(index, 2, &wide)},
        {"command index of a bad category", plug->getCommandIndex(count, "Once")},
        {"command index of a null name", plug->getCommandIndex(index, nullptr)},
    };
    for (const Error& e : errors) EXPECT_EQ(e.result, kInvalidArgument) << e.what;
    EXPECT_EQ(plug->getCommandCount(-1), -1);
    EXPECT_EQ(plug->getCommandCount(count), -1);
}

TEST_F(PlugCommands, theLastCommandIsThereOnceOneWasPerformed) {
    GCommand::lastCommand().assign(GCommand());
    const char8* category = nullptr;
    const char8* name = nullptr;
    EXPECT_EQ(plug->getLastCommand(&category, &name), kResultFalse) << "none yet";
    plug->registerCommand("Plug Test", "Take");
    plug->performCommand("Plug Test", "Take");
    EXPECT_EQ(plug->getLastCommand(nullptr, &name), kInvalidArgument);
    ASSERT_EQ(plug->getLastCommand(&category, &name), kResultOk);
    EXPECT_STREQ(category, "Plug Test");
    EXPECT_STREQ(name, "Take");
}

// Off the main thread nothing of the manager is read: the post carries the names, and the main
// thread finds the command when it arrives. A command unregistered meanwhile is never touched.
TEST_F(PlugCommands, aCommandPerformedFromAnotherThreadIsLookedUpOnDelivery) {
    PlugTestHandler handler("Plug Test");
    plug->addCommandHandler(&handler);
    GCommandManager* manager = GCommandManager::instance();
    plug->registerCommand("Plug Test", "Gone");
    plug->registerCommand("Plug Test", "Back");
    tresult posted[2] = {kResultFalse, kResultFalse};
    std::thread other([&] {
        posted[0] = plug->performCommand("Plug Test", "Gone");
        posted[1] = plug->performCommand("Plug Test", "Back");
    });
    other.join();
    EXPECT_EQ(posted[0], kResultOk);
    EXPECT_EQ(posted[1], kResultOk);
    EXPECT_TRUE(handler.calls.empty()) << "nothing runs before the main thread delivers";
    // Before delivery the main thread unregisters both; "Back" comes again, disabled.
    plug->unregisterCommand("Plug Test", "Gone");
    plug->unregisterCommand("Plug Test", "Back");
    GCommand* back = manager->registerCommand("Plug Test", "Back");
    ASSERT_NE(back, nullptr);
    back->setEnabled(false);
    FMessenger::instance()->dispatchMessages();
    FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(handler.calls, std::vector<std::string>{"do Gone"})
        << "the gone command as a temporary one; the disabled new one refuses";
    plug->removeCommandHandler(&handler);
}

// A module thread that performs a command after the program shut its messenger down gets "not
// interpreted" back; nothing is posted and nothing crashes.
TEST_F(PlugCommands, aCommandPerformedFromAnotherThreadAfterShutDownIsNotInterpreted) {
    plug->registerCommand("Plug Test", "Gone");
    FMessenger::clearInstance();
    tresult posted = kResultOk;
    std::thread other([&] { posted = plug->performCommand("Plug Test", "Gone"); });
    other.join();
    FMessenger::publish();
    EXPECT_EQ(posted, kResultFalse);
}

} // namespace
