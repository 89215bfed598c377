// The setting of the headless dialog tests: `ModalUser` and `DialogTest`.
//
// `ModalUser`: stands for the user of modal dialogs in headless tests. While it lives, windows get
// fake platform windows (`FakePlatformWindow`); when a dialog's modal loop starts, the user's
// action runs on the dialog (a dialog it ended has left its loop), and then the posted messages
// are delivered once, as the program's loop would. Main (test) thread only; one user at a time.
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/ui/fakeplatforminfo.h"
#include "tests/support/ui/fakeplatformwindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class ModalUser {
public:
    using Action = std::function<void(UModalDialog& dialog)>;

    explicit ModalUser(Action action = {}) : action(std::move(action)), previous(&platformWindowFactory()) {
        current = this;
        setPlatformWindowFactory(&table);
    }
    ~ModalUser() {
        setPlatformWindowFactory(previous);
        current = nullptr;
        for (FakePlatformWindow* fake : made) fake->release();
    }
    ModalUser(const ModalUser&) = delete;
    ModalUser& operator=(const ModalUser&) = delete;

    Action action;
    // The fake platform window made last for the window, or null (a window made later may take
    // the address of one that is gone).
    FakePlatformWindow* fakeOf(const UWindow* window) const {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if ((*it)->window == window) return *it;
        return nullptr;
    }
    // The dialogs whose loops ran, by their titles, in order.
    std::vector<std::string> titles;
    std::vector<FakePlatformWindow*> made;

private:
    static IPlatformWindow* create(UWindow* window, void* parent) {
        auto* fake = new FakePlatformWindow(window, parent);
        fake->addRef(); // the user's own, so that a test may look at it afterwards
        fake->onModalLoop = &onLoop;
        current->made.push_back(fake);
        return fake;
    }
    static IPlatformWindow* createOverlay(UWindow* window, const FRect&, IPlatformWindow*) {
        return create(window, nullptr);
    }
    static void onLoop(FakePlatformWindow& fake) {
        ModalUser* user = current;
        if (!user || !fake.window || !fake.window->isTypeOf("UModalDialog")) return;
        auto* dialog = static_cast<UModalDialog*>(fake.window);
        std::string title;
        for (const char16* c = dialog->getName().text16(); c && *c; ++c) title += char(*c);
        user->titles.push_back(title);
        if (user->action) user->action(*dialog);
        FMessenger::instance()->dispatchMessages();
    }

    static inline ModalUser* current = nullptr;
    const PlatformWindowFactory* previous;
    PlatformWindowFactory table{&ModalUser::create, &ModalUser::createOverlay};
};

// `DialogTest`: a UI controller with its desktop (keys go the way the program routes them), fake
// monitors, the messenger, dialog windows switched on and a `ModalUser` whose action a test sets.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Headless: the seam makes this thread the main thread.
        plat::open(nullptr);
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        ASSERT_NE(FMessenger::instance(), nullptr);
        desktop = UDesktop::instance();
        ASSERT_NE(desktop, nullptr);
        UModalDialog::setShowsWindows(true);
    }
    void TearDown() override {
        UModalDialog::setShowsWindows(false);
        FMessenger::instance()->dispatchMessages();
        plat::close();
    }
    // A key stroke as the program routes it.
    static void press(uint8 virtualKey, uint8 modifiers = 0) {
        UController::instance()->onKeyDown(UKeyCode(0, virtualKey, modifiers));
    }
    static void typeText(const char16* text) {
        for (const char16* c = text; *c; ++c) UController::instance()->onKeyDown(UKeyCode(*c, 0, 0));
    }

    UController controller;
    FakePlatformInfo platform;
    ModalUser user;
    UDesktop* desktop = nullptr;
};
