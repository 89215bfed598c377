// The editors' side of the pool's windows: the two-level progress window opens with the first
// begin and carries both bars, the time dialog keeps its time, and without windows (headless)
// the panel and the dialogs answer as cancelled.
#include "sequencer/editors/media/ppoolwindows.h"

#include "sequencer/editors/media/pgettimedialog.h"
#include "sequencer/editors/media/pstepprogresswindow.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/dialogs/umultistepprogressdialog.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

namespace {

class StepProgressWindowTest : public WindowTest {};

TEST_F(StepProgressWindowTest, theFirstBeginOpensTheDialogWithBothBars) {
    auto* progress = new PStepProgressWindow(u"Converting files...", 0, true);
    progress->setStepCount(5);
    progress->setStepPosition(2);
    progress->setRange(0, 32768);
    EXPECT_EQ(progress->getDialog(), nullptr);
    progress->begin();
    UMultiStepProgressDialog* dialog = progress->getDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->addRef();
    EXPECT_TRUE(dialog->isWindowOpen());
    EXPECT_EQ(dialog->getStepMaximum(), 5);
    EXPECT_EQ(dialog->getStep(), 2);
    EXPECT_EQ(dialog->getMaximum(), 32768);
    progress->setStepPosition(3);
    progress->setStepText(ConstString(u"take 3.wav"));
    progress->setValue(100);
    EXPECT_EQ(dialog->getStep(), 3);
    EXPECT_EQ(dialog->getStepText(), String(u"take 3.wav"));
    EXPECT_EQ(dialog->getProgress(), 100);
    EXPECT_FALSE(progress->isCancelled());
    EXPECT_TRUE(dialog->cancel());
    EXPECT_TRUE(progress->isCancelled()) << "the dialog's Cancel reaches the link";
    progress->end();
    EXPECT_EQ(progress->getDialog(), nullptr);
    EXPECT_FALSE(dialog->isWindowOpen());
    dialog->release();
    progress->release();
}

TEST(PGetTimeDialog, keepsItsTimeAndIsCancelledUntilOk) {
    const TTime start(TTimeDomain(TTimeDomain::kSeconds, 1.0), 12.5);
    struct Case {
        const char* name;
        const TTime* start;
        int32 endWith;
        double seconds;
        bool cancelled;
    };
    const Case cases[] = {
        {"ok", &start, UModalDialog::kOkTag, 12.5, false},
        {"cancel", &start, UModalDialog::kCancelTag, 12.5, true},
        {"no time", nullptr, UModalDialog::kOkTag, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new PGetTimeDialog(c.start, u"Locate");
        EXPECT_TRUE(dialog->isCancelled());
        dialog->endDialog(c.endWith);
        EXPECT_EQ(dialog->isCancelled(), c.cancelled);
        EXPECT_EQ(dialog->getTimeValue()->getTime().convertTo(gSecondsDomain), c.seconds);
        dialog->release();
    }
}

// A pool that must not be asked: nothing is shown headless.
class HeadlessPanelPool : public IMissingFilesPool {
public:
    int32 relinkMedia(const FNPath&, const FNPath&) override {
        ++asked;
        return 0;
    }
    int32 asked = 0;
};

TEST(PPoolWindows, withoutWindowsThePanelAndTheDialogsAnswerAsCancelled) {
    ASSERT_FALSE(UModalDialog::showsWindows());
    IPoolWindows* windows = IPoolWindows::instance();
    ASSERT_NE(windows, nullptr) << "the editors install their pool windows";
    HeadlessPanelPool pool;
    FNPath missing(u"C:\\\\nowhere\\\\take.wav", FPath::kFile);
    const FNPath* paths[] = {&missing};
    EXPECT_FALSE(windows->runMissingFilesPanel(pool, paths, 1));
    EXPECT_TRUE(windows->runMissingFilesPanel(pool, paths, 0)) << "nothing missing";
    EXPECT_EQ(pool.asked, 0);
    PConvertOptions options;
    EXPECT_FALSE(windows->runConvertOptions(options));
    TTime chosen;
    EXPECT_FALSE(windows->runTimeDialog(nullptr, u"Locate", chosen));
}

} // namespace
