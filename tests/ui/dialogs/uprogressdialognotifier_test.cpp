// The progress notifier that shows its own dialog: made at construction, opened by the outermost
// begin, fed through the notifier, closed by the outermost end, cancelled through the dialog, and
// a modal section while it is open.
#include "sequencer/ui/dialogs/uprogressdialognotifier.h"

#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/uprogressdialog.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

namespace {

class DialogProgress : public WindowTest {};

// The nesting runs 1, 2, 1, 0 here. The dialog opens on the step from 0 to 1 and closes on the
// step back to 0, while the begin and end in between leave it alone.
TEST_F(DialogProgress, theOutermostBeginOpensTheDialogAndTheOutermostEndClosesIt) {
    auto* progress = new UProgressDialogNotifier(u"Update Image", nullptr, 16);
    UProgressDialog* dialog = progress->getDialog();
    ASSERT_NE(dialog, nullptr) << "made at construction";
    EXPECT_FALSE(dialog->isWindowOpen()) << "nothing shows before the operation begins";
    progress->begin();
    // The outermost end makes the notifier let go of the dialog, so the test holds its own
    // reference in order to question it afterwards.
    dialog->addRef();
    EXPECT_TRUE(dialog->isWindowOpen());
    EXPECT_TRUE(desktop->hasWindow(dialog));
    EXPECT_EQ(dialog->getName(), String(u"Update Image"));
    EXPECT_EQ(dialog->getText(), String(u""));
    EXPECT_EQ(dialog->getFlags(), 16);

    progress->begin();
    EXPECT_EQ(progress->getDialog(), dialog) << "a nested operation shares the dialog";
    progress->end();
    EXPECT_TRUE(dialog->isWindowOpen()) << "the outer operation still runs";
    progress->end();
    EXPECT_EQ(progress->getDialog(), nullptr);
    EXPECT_FALSE(dialog->isWindowOpen());
    EXPECT_FALSE(desktop->hasWindow(dialog));
    dialog->release();

    // The first dialog was made at construction; this one has to be made by the begin itself,
    // since the end left none behind.
    progress->begin();
    ASSERT_NE(progress->getDialog(), nullptr) << "a later operation gets a fresh dialog";
    EXPECT_TRUE(progress->getDialog()->isWindowOpen());
    progress->end();
    progress->release();
}

// If the two ends were counted, the nesting would stand at -2 and the next begin would bring it to
// -1, which is not an outermost begin, and no dialog would open.
TEST_F(DialogProgress, anEndWithoutABeginIsIgnoredSoThatTheNextBeginStillShows) {
    auto* progress = new UProgressDialogNotifier(u"Update Image", nullptr, 16);
    progress->end();
    progress->end();
    EXPECT_EQ(progress->getNesting(), 0);
    progress->begin();
    ASSERT_NE(progress->getDialog(), nullptr);
    EXPECT_TRUE(progress->getDialog()->isWindowOpen())
        << "the unmatched ends did not push the nesting below 0";
    progress->end();
    EXPECT_EQ(progress->getDialog(), nullptr);
    progress->release();
}

// The dialog exists from construction on, so settings made ahead of the begin go straight to it
// and are still there when it opens.
TEST_F(DialogProgress, textRangeValueAndBusyGoToTheDialogAlsoBeforeTheBegin) {
    ScopedDefaultScheme scheme;
    auto* progress = new UProgressDialogNotifier(u"Writing file...", u"Take 1.wav", 0);
    UProgressDialog* dialog = progress->getDialog();
    ASSERT_NE(dialog, nullptr);
    progress->setMax(500);
    EXPECT_EQ(dialog->getText(), String(u"Take 1.wav")) << "the text given at construction";
    EXPECT_EQ(dialog->getMaximum(), 500) << "what was set before the begin";
    progress->begin();
    progress->setMin(0);
    // The wider range must come before the value: under the earlier maximum of 500 the 16384 would
    // not fit.
    progress->setMax(96000);
    progress->setValue(16384);
    // An advance adds to the current value: 16384 + 16 = 16400.
    progress->advance(16);
    progress->setText(ConstString(u"Updating Image on \"Take 1.wav\""));
    EXPECT_EQ(dialog->getMinimum(), 0);
    EXPECT_EQ(dialog->getMaximum(), 96000);
    EXPECT_EQ(dialog->getProgress(), 16400);
    EXPECT_EQ(dialog->getText(), String(u"Updating Image on \"Take 1.wav\""));
    ASSERT_NE(dialog->getProgressBar(), nullptr);
    progress->setBusy(true);
    // Just the busy bit is compared, so that other bits in the bar's style do not matter.
    EXPECT_EQ(dialog->getProgressBar()->getStyle() & UProgressDialog::kBusy, uint32(UProgressDialog::kBusy));
    progress->setBusy(false);
    EXPECT_EQ(dialog->getProgressBar()->getStyle() & UProgressDialog::kBusy, 0u);
    progress->end();
    // The outermost end has taken the dialog away, so from here the calls reach the notifier
    // alone. It must neither fail nor lose count: 20000 + 5 = 20005.
    progress->setValue(20000);
    EXPECT_EQ(progress->getValue(), 20000) << "without a dialog the notifier still keeps its value";
    progress->advance(5);
    EXPECT_EQ(progress->getValue(), 20005);
    progress->release();
}

// Dialog and notifier work on the same flag, so a key taken by the dialog is seen by the operation
// that polls the notifier.
TEST_F(DialogProgress, aCancelFlagGivesTheDialogItsAbortAndEscapeSetsIt) {
    ScopedDefaultScheme scheme;
    auto* progress = new UProgressDialogNotifier(u"Flattening file...", u"Take 2", 16);
    EXPECT_FALSE(progress->getDialog()->hasCancelButton()) << "no flag, no Abort";
    std::atomic<bool> flag{false};
    // The dialog was made without a flag, so this call has to pass the flag on to it and give it
    // the Abort control.
    progress->setCancelFlag(&flag);
    progress->begin();
    UProgressDialog* dialog = progress->getDialog();
    ASSERT_NE(dialog->getAbortControl(), nullptr);
    EXPECT_FALSE(progress->isCancelled());
    dialog->onKeyDown(UKeyCode(0, UKeyCode::kEscape, 0));
    EXPECT_TRUE(progress->isCancelled());
    EXPECT_TRUE(flag.load());
    EXPECT_TRUE(dialog->isWindowOpen()) << "the operation ends it, not the key";
    progress->end();

    flag = false;
    // From here on the notifier uses a flag of its own in place of the caller's. It is cleared at
    // each outermost begin, or a cancelled operation would cancel the next one before it started.
    progress->useOwnCancelFlag();
    progress->begin();
    progress->cancel();
    EXPECT_TRUE(progress->isCancelled());
    progress->end();
    progress->begin();
    EXPECT_FALSE(progress->isCancelled()) << "a new operation starts with its own flag cleared";
    progress->end();
    progress->release();
}

TEST_F(DialogProgress, aDialogClosedElsewhereOrLeftOpenIsHandled) {
    auto* progress = new UProgressDialogNotifier(u"Update Image", nullptr, 16);
    progress->begin();
    UProgressDialog* dialog = progress->getDialog();
    ASSERT_NE(dialog, nullptr);
    // Closes the window behind the notifier's back. The end that follows must still drop the
    // dialog, and the next begin must get a new one.
    dialog->close();
    progress->end();
    EXPECT_EQ(progress->getDialog(), nullptr);

    progress->begin();
    dialog = progress->getDialog();
    ASSERT_NE(dialog, nullptr);
    // Keeps the dialog alive past the notifier, so that its closed state can still be read.
    dialog->addRef();
    progress->release(); // still inside the operation
    EXPECT_FALSE(dialog->isWindowOpen()) << "the notifier closes its dialog when it goes";
    dialog->release();
}

// While the dialog is open its window is modal without a loop of its own (the platform's modal
// section: the other windows take no input and key commands wait, see the on-screen cases),
// while the dialog itself goes on taking its keys.
class DialogProgressModal : public DialogTest {};

// The modal state begins and ends with the open window and holds up no code: begin returns at once
// and the operation goes on in the caller.
TEST_F(DialogProgressModal, anOpenDialogIsAModalSectionWithoutALoop) {
    auto* progress = new UProgressDialogNotifier(u"Exporting", nullptr, 16);
    std::atomic<bool> flag{false};
    progress->setCancelFlag(&flag);
    UProgressDialog* dialog = progress->getDialog();
    // The end gives up the notifier's hold on the dialog, and the last check still needs it.
    dialog->addRef();
    progress->begin();
    EXPECT_TRUE(dialog->isModalWithoutLoop()) << "shown without a loop, yet modal";
    // The key goes through the program and not straight to onKeyDown, so it shows that the modal
    // section lets the dialog's own keys through.
    press(UKeyCode::kEscape);
    EXPECT_TRUE(flag.load()) << "the dialog's own Escape still works";
    progress->end();
    EXPECT_FALSE(dialog->isModalWithoutLoop()) << "the section ends with the dialog";
    dialog->release();
    progress->release();
}

} // namespace
