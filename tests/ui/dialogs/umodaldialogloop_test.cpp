// A modal dialog may be opened from inside the delivery of a posted message (an alert that a
// posted notification shows). The dialog's end must end its loop there too: the posted close it
// used to send waited for a delivery that cannot run inside a delivery, and the program stayed in
// the alert for good.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

namespace {

// Runs a dialog when its posted message is delivered.
class DialogOpener : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (!message->isMessage("Open")) return 0;
        auto* dialog = new UModalDialog(URect(FRect(100, 100, 300, 200)), 0, u"Question");
        dialog->addStandardButtons();
        result = dialog->run();
        stillOpen = dialog->isWindowOpen();
        dialog->release();
        return 1;
    }
    int32 result = -1;
    bool stillOpen = true;
};

using ModalLoop = DialogTest;

} // namespace

TEST_F(ModalLoop, aDialogOpenedByAPostedMessageEndsWhenItsUserAnswers) {
    struct Case {
        const char* name;
        uint8 key;
        int32 result;
    };
    const Case cases[] = {
        {"Return", UKeyCode::kReturn, UModalDialog::kOkTag},
        {"Escape", UKeyCode::kEscape, UModalDialog::kCancelTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool loopEnded = false;
        const uint8 key = c.key;
        // The key ends the loop itself: no posted message is delivered inside this delivery.
        user.action = [key, &loopEnded](UModalDialog& dialog) {
            press(key);
            loopEnded = !dialog.isModal();
        };
        auto* opener = new DialogOpener;
        FMessenger::instance()->postMessage(opener, new FMessage("Open"));
        // The idle step's delivery runs the dialog, whose loop turns inside that delivery.
        controller.deliverDeferredUpdates();
        EXPECT_TRUE(loopEnded) << "the dialog's loop still runs after its user answered";
        EXPECT_EQ(opener->result, c.result);
        EXPECT_FALSE(opener->stillOpen) << "run closes the dialog it ended";
        opener->release();
    }
}

// Skin templates and dialog controllers tell the standard buttons by their stored tags: OK is 1
// and Cancel is -1, and a dialog ended by Escape answers -1.
TEST_F(ModalLoop, theStandardButtonsCarryTheTagsTemplatesAndControllersUse) {
    auto* dialog = new UModalDialog(URect(FRect(100, 100, 300, 200)), 0, u"Question");
    ASSERT_TRUE(dialog->addStandardButtons());
    EXPECT_NE(dialog->findButtonValue(1), nullptr) << "OK";
    EXPECT_NE(dialog->findButtonValue(-1), nullptr) << "Cancel";
    EXPECT_EQ(dialog->findButtonValue(2), nullptr);
    user.action = [](UModalDialog&) { press(UKeyCode::kEscape); };
    EXPECT_EQ(dialog->run(), -1);
    dialog->release();
}
