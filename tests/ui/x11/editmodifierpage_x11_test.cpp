// The "Tool Modifiers" page on a real X server: the page's view in a document window, "Repeat
// Event" of "Size Objects" selected, and the user holding Ctrl (xdotool keydown) while clicking
// "Assign". Ctrl belongs to "Disable Snapping", so the box asks whether to overwrite it; the user
// answers "Overwrite" with Return. The page and the question are kept as editmodifiers-page.png
// and editmodifiers-overwrite.png in <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/tools/window/geditmodifierview.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shows the modifier page over a small pool, inside the skin's "EditModifiers" template. The pool
// holds one group in which "Disable Snapping" already has the combination that the test tries to
// give to "Repeat Event".
class EditModifierPageOnScreen : public seamtest::SkinWindowTest {
protected:
    const char* skinFolder() const override { return "ui/skins/editmodifiers"; }
    const char8* templateName() const override { return "EditModifiers"; }

    void SetUp() override {
        seamtest::SkinWindowTest::SetUp();
        // A skipped or failed base set-up leaves pool null, which TearDown() allows for.
        if (IsSkipped() || HasFatalFailure()) return;
        // A static switch shared by modal dialogs, so TearDown() turns it off again.
        UModalDialog::setShowsWindows(true);
        pool = new GEditModifierPool;
        auto* group = new GEditModifiers("Size Objects");
        // 4 is what the page shows while Ctrl is held; 0 means no combination.
        group->setModifier("Disable Snapping", 4);
        group->setModifier("Repeat Event", 2);
        group->setModifier("Common Position", 0);
        group->setModifier("Time Stretch", 0);
        pool->addModifiers(group);
        group->release();
        page = new GEditModifierView(URect(FRect(0, 0, 480, 340)), pool);
        ASSERT_TRUE(root().addSubView(page));
        root().invalidate();
        settle(200);
    }
    void TearDown() override {
        // If the test stops between keydown and keyup, Ctrl would stay down on the X server and
        // disturb later input.
        if (tester) runXdotool({"keyup", "ctrl"});
        UModalDialog::setShowsWindows(false);
        if (pool) pool->release();
        seamtest::SkinWindowTest::TearDown();
    }

    GEditModifierPool* pool = nullptr;
    GEditModifierView* page = nullptr;
};

TEST_F(EditModifierPageOnScreen, ctrlHeldOnAssignForRepeatEventAsksTheOverwriteQuestion) {
    GEditModifiers* group = pool->getModifiers("Size Objects");
    int32 repeatRow = -1;
    for (int32 row = 0; row < group->countModifiers(); ++row)
        if (std::string(group->getModifierName(row)) == "Repeat Event") repeatRow = row;
    ASSERT_GE(repeatRow, 0);
    page->getTable()->selectRow(repeatRow, true);
    settle(200);
    screenshot("editmodifiers-page");

    ASSERT_TRUE(runXdotool({"keydown", "ctrl"}));
    // The page notices the key in an idle step, so clicking before it shows 4 could assign the
    // wrong combination.
    ASSERT_TRUE(pump([this] { return page->getShownModifiers() == 4; }))
        << "the idle step shows the held Ctrl; shown " << page->getShownModifiers();

    std::string question;
    // Registered before the click, because this step has to run while the question is up. A failed
    // ASSERT in here leaves only the lambda, not the test.
    whenModal([&] {
        UWindow* box = modalWindow();
        ASSERT_NE(box, nullptr);
        question = UAlertController::getLastText().text8();
        settle(200);
        screenshot("editmodifiers-overwrite", box);
        // Ctrl goes up first, so that Return reaches the box as a plain key.
        runXdotool({"keyup", "ctrl"});
        // Return goes to the window with the focus; XSync() waits until the server has handled the
        // change.
        XSetInputFocus(tester, seamtest::handleOf(box), RevertToParent, CurrentTime);
        XSync(tester, False);
        settle(100);
        EXPECT_TRUE(pressKey("Return")) << "Return answers the first button, \"Overwrite\"";
    });
    UView* assign = viewIn(page, GEditModifierView::kAssignName);
    ASSERT_NE(assign, nullptr);
    ASSERT_TRUE(clickAt(centreOf(assign)));
    // Checked before the text, which is filled in by the modal step.
    ASSERT_TRUE(pump([this] { return modalStepRan(); })) << "no question was asked";
    EXPECT_EQ(question,
              "This modifier combination is used by Disable Snapping.\nDo you want to overwrite it?");
    EXPECT_TRUE(pump([&] { return group->getModifier("Repeat Event") == 4; }));
    // Overwriting moves the combination: "Disable Snapping" drops from 4 to 0 while "Repeat Event"
    // goes from 2 to 4.
    EXPECT_EQ(group->getModifier("Disable Snapping"), 0);
    EXPECT_EQ(group->getModifier("Repeat Event"), 4);
}

} // namespace
