// The keys of a dialog built from a skin template, which has its own buttons instead of the
// standard row: Return presses the default button, Escape the Cancel button (the control tagged
// -1), and a dialog without a Cancel button ends cancelled on Escape. Keys go the way the
// program routes them.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Notes the tags of the button values edited.
class PressNotes : public CmObject {
public:
    // The message is tested first, because the cast to UValue is valid only for a sender of
    // kChanged. An edit that leaves the value at zero or below is not noted, so a press that
    // raises the value and drops it again adds one tag, not two.
    void notify(CmObject* sender, int32 message) override {
        if (message == UValue::kChanged && static_cast<UValue*>(sender)->getValue() > 0)
            tags.push_back(static_cast<UValue*>(sender)->getTag());
    }
    // The notes live on the test's stack and offer no copy.
    CmObject* clone() const override { return nullptr; }
    std::vector<int32> tags;
};

// The element names must match the names the test publishes its values under: "ok", "cancel" and
// "loop". In "Both" just OK carries the default style and Cancel is an ordinary button; "OkOnly"
// leaves Cancel out, which is the case where Escape has no button to press.
constexpr const char8* kSkin = "<skin><templates>"
                               "<template name=\"Both\" size=\"0,0,200,60\">"
                               "<checkbox name=\"loop\" title=\"Loop\" size=\"10,10,120,28\"/>"
                               "<button name=\"ok\" title=\"OK\" style=\"default\" size=\"10,30,90,54\"/>"
                               "<button name=\"cancel\" title=\"Cancel\" size=\"100,30,180,54\"/>"
                               "</template>"
                               "<template name=\"OkOnly\" size=\"0,0,200,60\">"
                               "<button name=\"ok\" title=\"OK\" style=\"default\" size=\"10,30,90,54\"/>"
                               "</template>"
                               "</templates></skin>";

// Adds nothing to DialogTest; it gives these tests a suite name of their own.
class SkinDialogKeys : public DialogTest {};

} // namespace

TEST_F(SkinDialogKeys, ReturnPressesTheDefaultButtonAndEscapeTheCancelButtonOrEndsTheDialogCancelled) {
    struct Case {
        const char8* label;
        const char8* templateName;
        uint8 key;
        bool cancelEnabled;
        std::vector<int32> pressed;
        bool ended;
        int32 result; // when ended
    };
    // A pressed button leaves the dialog open, since its value reports to the notes and they do
    // not close anything. A disabled Cancel is not the same as a missing one: with it Escape
    // presses nothing and the dialog stays, while without it the dialog ends with the Cancel tag.
    // The result of 0 in the other rows is not read.
    const Case cases[] = {
        {"Return presses OK", "Both", UKeyCode::kReturn, true, {UModalDialog::kOkTag}, false, 0},
        {"Enter presses OK", "Both", UKeyCode::kEnter, true, {UModalDialog::kOkTag}, false, 0},
        {"Escape presses Cancel", "Both", UKeyCode::kEscape, true, {UModalDialog::kCancelTag}, false, 0},
        {"Escape with Cancel disabled", "Both", UKeyCode::kEscape, false, {}, false, 0},
        {"Escape without a Cancel button",
         "OkOnly",
         UKeyCode::kEscape,
         true,
         {},
         true,
         UModalDialog::kCancelTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
        wizard->addDescription(kSkin);
        auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
        // Made anew for each case, so the tags compared below come from one key press.
        PressNotes notes;
        UValue* ok = controller->publish("ok", new UValue);
        UValue* cancel = controller->publish("cancel", new UValue);
        controller->publish("loop", new UValue);
        // The tags tell the two values apart, both for the dialog and in the notes. "loop" gets no
        // controller, so it cannot add a tag of its own.
        ok->setController(&notes, UModalDialog::kOkTag, false);
        cancel->setController(&notes, UModalDialog::kCancelTag, false);
        cancel->plugSetEnabled(c.cancelEnabled);
        // The checks on the key sit inside the action, so a dialog that did not run would skip
        // them all; this flag turns that into a failure.
        bool ran = false;
        // The action captures the case's locals by reference, which works because runDialog comes
        // back only after the dialog, and with it the action, is done.
        user.action = [&](UModalDialog& dialog) {
            ran = true;
            press(c.key);
            EXPECT_EQ(notes.tags, c.pressed);
            EXPECT_EQ(dialog.hasEnded(), c.ended);
            if (c.ended) {
                EXPECT_EQ(dialog.getDialogResult(), c.result);
            }
            // The buttons' controller would close the dialog; here the test does.
            if (!dialog.hasEnded()) dialog.endDialog(UModalDialog::kOkTag);
        };
        // The answer is true in every case, even the one that ends with the Cancel tag, so here it
        // says that the dialog ran and not that it was confirmed.
        EXPECT_TRUE(wizard->runDialog(c.templateName, controller->getController(), 0, nullptr, 0));
        EXPECT_TRUE(ran);
        // The notes are declared after the controller and so are destroyed before it. Detaching
        // them first keeps the published values from pointing at a listener that is gone.
        ok->setController(nullptr, 0, false);
        cancel->setController(nullptr, 0, false);
    }
}
