#include "sequencer/ui/skin/uskintestseam.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/skin/fskinmanager.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/uapplication.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char8* kSkinCommandMessage = "RunTestSkinCommand";
constexpr const char8* kCommandAttribute = "command";
// A command file is one short line; more is not read.
constexpr size_t kMaxCommandLength = 1024;

void answerSkinCommand(const std::string& command, const char8* outcome) {
    std::fprintf(stderr, USkinTestSeam::kAnswerLine, command.c_str(), outcome);
    std::fflush(stderr);
}

// The first line of the file, which is removed; false when there is no file.
bool takeSkinCommand(const char8* path, std::string& command) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    char buffer[kMaxCommandLength + 1];
    const size_t length = std::fread(buffer, 1, kMaxCommandLength, file);
    std::fclose(file);
    std::remove(path);
    command.assign(buffer, length);
    const size_t end = command.find_first_of("\r\n");
    if (end != std::string::npos) command.resize(end);
    return true;
}

// The skins menu's entry with that title is chosen as a user chooses it; false when the menu
// has none.
bool chooseSkinMenuEntry(const std::string& title) {
    FSkinManager* manager = FSkinManager::instance();
    UMenuItem* made = manager ? manager->newSkinMenuItem(manager) : nullptr;
    UMenu* menu = made ? made->getSubMenu() : nullptr;
    bool chosen = false;
    String wanted;
    wanted.fromUTF8(title.c_str());
    for (int32 i = 0; menu && i < menu->countItems() && !chosen; ++i) {
        UMenuItem* entry = menu->getItem(i);
        if (entry && entry->getTitle() == wanted) chosen = entry->select();
    }
    if (made) made->release();
    return chosen;
}

// Waits on the idle steps until the start is over, then looks for the command file at each
// step and runs a command from a posted message, so that what it shows runs its modal loops
// from the main loop and not inside an idle step.
class SkinTestSeam : public CmObject {
public:
    explicit SkinTestSeam(const char8* path) : path(path) {}
    CmObject* clone() const override { return nullptr; }

    int32 handleMessage(FMessage* message) override {
        if (!message) return 0;
        if (message->isMessage(IMainLoop::kIdleMessage)) {
            std::string command;
            if (startIsOver() && takeSkinCommand(path.c_str(), command)) {
                auto* run = new FMessage(kSkinCommandMessage);
                run->setString8(kCommandAttribute, command.c_str());
                FMessenger::instance()->postMessage(this, run);
            }
            return 1;
        }
        if (!message->isMessage(kSkinCommandMessage)) return 0;
        const char8* text = message->getString8(kCommandAttribute);
        run(text ? text : "");
        return 1;
    }

private:
    static bool startIsOver() {
        UDesktop* desktop = UDesktop::instance();
        UApplication* application = UApplication::instance();
        return desktop && desktop->getActiveWindow() && application && !application->getSplashWindow();
    }

    static void run(const std::string& command) {
        const std::string menu(USkinTestSeam::kMenuCommand);
        if (command.rfind(menu, 0) == 0) {
            const bool chosen = chooseSkinMenuEntry(command.substr(menu.size()));
            answerSkinCommand(command, chosen ? USkinTestSeam::kChosen : USkinTestSeam::kNoSuchEntry);
        } else if (command == USkinTestSeam::kReloadCommand) {
            UIWizard* wizard = UIWizard::instance();
            // The message answers handled whatever the outcome. A reload installs a new
            // description, made while the old one is still held; a failed one keeps the old.
            const UIDescription* before = wizard->getDescription();
            FMessage reload(UIWizard::kReloadDescription);
            wizard->handleMessage(&reload);
            if (wizard->getDescription() != before) {
                answerSkinCommand(command, USkinTestSeam::kReloaded);
            } else {
                std::string outcome(USkinTestSeam::kNotReloaded);
                if (!wizard->getErrorText().isEmpty()) {
                    outcome += " (";
                    outcome += wizard->getErrorText().text8();
                    outcome += ", ";
                    outcome += wizard->getContextText().text8();
                    outcome += ")";
                }
                answerSkinCommand(command, outcome.c_str());
            }
        } else {
            answerSkinCommand(command, USkinTestSeam::kUnknown);
        }
    }

    std::string path;
};

bool installSkinTestSeam() {
    const char8* value = std::getenv(USkinTestSeam::kVariable);
    IMainLoop* loop = IMainLoop::instance();
    if (!value || !*value || !loop) return true;
    static SkinTestSeam* seam = new SkinTestSeam(value); // lives to the end of the process
    loop->addIdleListener(seam);
    return true;
}

const OneTimeProcedure skinTestSeamProcedure(true, &installSkinTestSeam, "USkinTestSeam", 100);

} // namespace
