// The progress notifier that shows its own dialog: opened by the first begin, fed while open,
// closed by the last end, cancelled through the dialog's button.
#include "sequencer/ui/dialogs/udialogprogressnotifier.h"

#include "sequencer/ui/dialogs/uprogressdialog.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

namespace {

class DialogProgress : public WindowTest {};

TEST_F(DialogProgress, theFirstBeginOpensTheDialogAndTheLastEndClosesIt) {
    auto* progress = new UDialogProgressNotifier(u"Update Image", nullptr, 16);
    EXPECT_EQ(progress->getDialog(), nullptr) << "nothing shows before the operation begins";
    progress->beginProgress();
    UProgressDialog* dialog = progress->getDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->addRef();
    EXPECT_TRUE(dialog->isWindowOpen());
    EXPECT_TRUE(desktop->hasWindow(dialog));
    EXPECT_EQ(dialog->getName(), String(u"Update Image"));
    EXPECT_EQ(dialog->getText(), String(u""));
    EXPECT_EQ(dialog->getFlags(), 16);

    progress->beginProgress();
    EXPECT_EQ(progress->getDialog(), dialog) << "a nested operation shares the dialog";
    progress->endProgress();
    EXPECT_TRUE(dialog->isWindowOpen()) << "the outer operation still runs";
    progress->endProgress();
    EXPECT_EQ(progress->getDialog(), nullptr);
    EXPECT_FALSE(dialog->isWindowOpen());
    EXPECT_FALSE(desktop->hasWindow(dialog));
    dialog->release();

    progress->beginProgress();
    ASSERT_NE(progress->getDialog(), nullptr) << "a later operation gets a new dialog";
    EXPECT_TRUE(progress->getDialog()->isWindowOpen());
    progress->endProgress();
    progress->release();
}

TEST_F(DialogProgress, textRangeAndValueGoToTheOpenDialog) {
    auto* progress = new UDialogProgressNotifier(u"Writing file...", u"Take 1.wav", 0);
    progress->setMaximum(500);
    progress->beginProgress();
    UProgressDialog* dialog = progress->getDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getText(), String(u"Take 1.wav")) << "the text given at construction";
    EXPECT_EQ(dialog->getMaximum(), 500) << "what was set before the begin";
    progress->setMinimum(0);
    progress->setMaximum(96000);
    progress->setValue(16384);
    progress->setText(ConstString(u"Updating Image on \"Take 1.wav\""));
    EXPECT_EQ(dialog->getMinimum(), 0);
    EXPECT_EQ(dialog->getMaximum(), 96000);
    EXPECT_EQ(dialog->getProgress(), 16384);
    EXPECT_EQ(dialog->getText(), String(u"Updating Image on \"Take 1.wav\""));
    progress->endProgress();
    progress->setValue(20000);
    EXPECT_EQ(progress->getValue(), 20000) << "without a dialog the notifier still keeps its value";
    progress->release();
}

TEST_F(DialogProgress, theDialogsCancelButtonCancelsTheOperation) {
    auto* progress = new UDialogProgressNotifier(u"Flattening file...", u"Take 2", 0);
    progress->beginProgress();
    ASSERT_NE(progress->getDialog(), nullptr);
    EXPECT_FALSE(progress->isCancelled());
    EXPECT_TRUE(progress->getDialog()->cancel());
    EXPECT_TRUE(progress->isCancelled());
    progress->endProgress();

    progress->beginProgress();
    EXPECT_FALSE(progress->isCancelled()) << "a new operation starts uncancelled";
    std::atomic<bool> callersFlag{true};
    progress->setCancelFlag(&callersFlag);
    EXPECT_TRUE(progress->isCancelled()) << "a caller's flag counts too";
    progress->setCancelFlag(nullptr);
    progress->endProgress();
    progress->release();
}

TEST_F(DialogProgress, aDialogClosedElsewhereOrLeftOpenIsHandled) {
    auto* progress = new UDialogProgressNotifier(u"Update Image", nullptr, 16);
    progress->beginProgress();
    UProgressDialog* dialog = progress->getDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->close();
    progress->endProgress();
    EXPECT_EQ(progress->getDialog(), nullptr);

    progress->beginProgress();
    dialog = progress->getDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->addRef();
    progress->release(); // still inside the operation
    EXPECT_FALSE(dialog->isWindowOpen()) << "the notifier closes its dialog when it goes";
    dialog->release();
}

} // namespace
