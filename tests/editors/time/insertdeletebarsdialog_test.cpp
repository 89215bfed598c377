// Bar processing and the bars dialog: the dialog's numbers from the song position, the cycle and
// the project end, its reactions to edits, and the four operations on a small project (a track
// in seconds, one in musical time, the tempo and signature tracks), each one undo step of the
// project's history with undo and redo. The dialog's controller is driven without a window.
#include "sequencer/editors/time/insertdeletebarsdialog.h"

#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/signature/msignatureedithandler.h"
#include "sequencer/model/time/signature/tsignaturevalue.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/model/time/signature/signatureediting.h"
#include "tests/support/model/plaintransportdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A transport device that only answers a bar offset.
class OffsetDevice : public PlainTransportDevice {
public:
    explicit OffsetDevice(int32 offset) : offset(offset) { ITransportDevice::setDevice(this); }
    ~OffsetDevice() { ITransportDevice::setDevice(nullptr); }
    int32 getBarOffset() override { return offset; }
    int32 offset;
};

// A point event of the test tracks.
class Mark : public AttributeTestEvent {
public:
    FOBJECT_TYPE(Mark, AttributeTestEvent)
    explicit Mark(double at) { start = at; }
    Mark(const Mark& other) : AttributeTestEvent(other) {}
    CmObject* clone() const override { return new Mark(*this); }
};

// The signature project with a track in seconds and a track in musical ticks, each holding one
// event.
struct BarsProject : SignatureProject {
    BarsProject(const std::string& signatures, double linearSeconds, double musicalTicks)
        : SignatureProject(signatures) {
        linear = addTrack(TTimeDomain(), linearSeconds);
        musical = addTrack(TTimeDomain(root->getTempoTrack(), root->getSignatureTrack()), musicalTicks);
    }
    MTrackEvent* addTrack(const TTimeDomain& domain, double at) {
        auto* node = new MListNode(u"Track");
        node->setTimeDomain(domain);
        auto* track = new MTrackEvent(node);
        node->release();
        EXPECT_TRUE(trackList->addEvent(track));
        node->setRoot(root);
        EXPECT_TRUE(node->addEvent(new Mark(at)));
        return track;
    }
    static double firstStart(MTrackEvent* track) { return track->getDataNode()->getEventAt(0)->getStart(); }
    // The state compared across undo and redo.
    std::string state() {
        char text[160];
        std::snprintf(text, sizeof text, "%s | linear %.4f | musical %.2f %s | bar 8 at %.4f s",
                      signatures().c_str(), firstStart(linear), firstStart(musical),
                      musical->getTimeDomain().isMusical() ? "ticks" : "seconds", secondsAtBar(8));
        return text;
    }
    MTrackEvent* linear = nullptr;
    MTrackEvent* musical = nullptr;
};

int32 intValue(InsertDeleteBarsDialog& dialog, const char8* name) {
    return dialog.findValue(name)->getValue();
}

void edit(InsertDeleteBarsDialog& dialog, const char8* name, int32 value) {
    dialog.findValue(name)->plugSetValueEdited(value);
}

// Each operation as one undo step: the project after it, after undo (as before) and after redo.
TEST(BarProcessing, operationsAreOneUndoStepOnEveryTrack) {
    struct Case {
        const char* name;
        int32 shownFirst, count, operation, numerator, denominator;
        const char* after;
    };
    // 4/4 at 120: bar b starts at 2b s. The linear event lies at 20 s (bar 10), the musical one
    // at bar 9 (18 s).
    const char* before = "4/4@0 | linear 20.0000 | musical 17280.00 ticks | bar 8 at 16.0000 s";
    const Case cases[] = {
        {"insert 2 bars of 3/4 at bar 4", 5, 2, MSignatureTrackEvent::kInsertBars, 3, 4,
         "4/4@0 3/4@4 4/4@6 | linear 23.0000 | musical 20160.00 ticks | bar 8 at 15.0000 s"},
        {"delete bars 2 and 3", 3, 2, MSignatureTrackEvent::kDeleteBars, 4, 4,
         "4/4@0 | linear 16.0000 | musical 13440.00 ticks | bar 8 at 16.0000 s"},
        {"replace bars 2 and 3 of 4/4 by 3/4 removes 480 ticks a bar", 3, 2,
         MSignatureTrackEvent::kReplaceBars, 3, 4,
         "4/4@0 3/4@2 4/4@4 | linear 19.0000 | musical 16320.00 ticks | bar 8 at 15.0000 s"},
        {"replace bars 2 and 3 by 5/4 adds the difference", 3, 2, MSignatureTrackEvent::kReplaceBars, 5, 4,
         "4/4@0 5/4@2 4/4@4 | linear 21.0000 | musical 18240.00 ticks | bar 8 at 17.0000 s"},
        {"insert bars whose signature counts as 1/1 (denominator 0)", 5, 1, MSignatureTrackEvent::kInsertBars,
         3, 0, "4/4@0 3/0@4 4/4@5 | linear 22.0000 | musical 19200.00 ticks | bar 8 at 16.0000 s"},
        {"reinterpret bars 4 to 7 as 3/4 keeps their time", 5, 4, MSignatureTrackEvent::kReinterpretBars, 3,
         4, "4/4@0 3/4@4 4/4@8 | linear 20.0000 | musical 15360.00 ticks | bar 8 at 16.0000 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarsProject p("4/4@0", 20.0, 9 * 1920.0);
        ASSERT_EQ(p.state(), before);
        ASSERT_TRUE(p.track->processBars(c.shownFirst, c.count, c.operation, c.numerator, c.denominator));
        EXPECT_EQ(p.state(), c.after);
        ASSERT_TRUE(p.history()->undo());
        EXPECT_EQ(p.state(), before);
        ASSERT_TRUE(p.history()->redo());
        EXPECT_EQ(p.state(), c.after);
        // Exactly one step.
        ASSERT_TRUE(p.history()->undo());
        EXPECT_FALSE(p.history()->undo());
    }
}

TEST(BarProcessing, refusesWhatItCannotDo) {
    BarsProject p("4/4@0", 20.0, 0.0);
    EXPECT_FALSE(p.track->processBars(3, 2, 4, 4, 4)); // no such operation
    EXPECT_FALSE(p.track->processBars(3, 2, -1, 4, 4));
    EXPECT_FALSE(p.track->processBars(3, 0, 0, 4, 4)); // no bars
    EXPECT_FALSE(p.track->processBars(0, 1, 0, 4, 4)); // before the first bar
    // Bars past the 32-bit bar numbers of a bar range.
    EXPECT_FALSE(p.track->processBars(3, INT32_MAX, MSignatureTrackEvent::kInsertBars, 3, 4));
    EXPECT_FALSE(p.track->processBars(INT32_MAX, 1, MSignatureTrackEvent::kDeleteBars, 3, 4));
    // Signatures whose numbers do not fit a signature event.
    EXPECT_FALSE(p.track->processBars(3, 1, MSignatureTrackEvent::kInsertBars, 65539, 4));
    EXPECT_FALSE(p.track->processBars(3, 1, MSignatureTrackEvent::kReplaceBars, 3, 65540));
    EXPECT_EQ(p.signatures(), "4/4@0");
    EXPECT_FALSE(p.history()->undo());
    MSignatureTrackEvent* loose = MSignatureTrackEvent::createWithDefault();
    EXPECT_FALSE(loose->processBars(1, 1, 0, 3, 4));
    loose->release();
}

// Reinterpret moves only the tracks that were in musical time to seconds and back.
TEST(BarProcessing, switchTimeDomainsMarksAndRestoresMusicalTracks) {
    BarsProject p("4/4@0", 20.0, 3840.0);
    MContext context(p.root);
    MMacroCommand* toLinear = MSignatureTrackEvent::switchTimeDomains(p.root, &context, true);
    ASSERT_TRUE(MCommand::execute(toLinear));
    EXPECT_FALSE(p.musical->getTimeDomain().isMusical());
    EXPECT_DOUBLE_EQ(BarsProject::firstStart(p.musical), 4.0);
    EXPECT_DOUBLE_EQ(BarsProject::firstStart(p.linear), 20.0);
    MMacroCommand* back = MSignatureTrackEvent::switchTimeDomains(p.root, &context, false);
    ASSERT_TRUE(MCommand::execute(back));
    EXPECT_TRUE(p.musical->getTimeDomain().isMusical());
    EXPECT_DOUBLE_EQ(BarsProject::firstStart(p.musical), 3840.0);
    EXPECT_FALSE(p.linear->getTimeDomain().isMusical());
    // Nothing is marked any more: a second way back changes nothing.
    MMacroCommand* again = MSignatureTrackEvent::switchTimeDomains(p.root, &context, false);
    EXPECT_TRUE(again->isEmpty());
    for (MMacroCommand* m : {toLinear, back, again}) m->release();
}

TEST(BarsDialog, opensOnTheSongPositionAndTheCycle) {
    struct Case {
        const char* name;
        int32 offset;
        InsertDeleteBarsDialog::Placement placement;
        int32 barPosition, barsToProcess, barPosition2, projectEnd;
        int32 numerator, denominator;
    };
    // 4/4@0 3/4@6: bar 3 is 6-8 s, bar 7 is 13.5-15 s; the project (600 s) ends in bar 398.
    const Case cases[] = {
        {"inside the cycle up to the right locator", 0, {7.0, 0.0, 14.0}, 4, 4, 8, 399, 4, 4},
        {"outside the cycle one bar", 0, {7.0, 8.0, 14.0}, 4, 1, 5, 399, 4, 4},
        {"the signature in force at the song position", 0, {13.0, 0.0, 0.0}, 7, 1, 8, 399, 3, 4},
        {"shown numbers include the bar offset", 4, {7.0, 0.0, 14.0}, 8, 4, 12, 403, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OffsetDevice device(c.offset);
        SignatureProject p("4/4@0 3/4@6");
        auto* dialog = new InsertDeleteBarsDialog(p.track, c.placement);
        EXPECT_EQ(intValue(*dialog, "barposition"), c.barPosition);
        EXPECT_EQ(intValue(*dialog, "barstoprocess"), c.barsToProcess);
        EXPECT_EQ(intValue(*dialog, "barposition2"), c.barPosition2);
        EXPECT_EQ(intValue(*dialog, "projectbarend"), c.projectEnd);
        EXPECT_EQ(dialog->getProjectEndShown(), c.projectEnd);
        auto* signature = static_cast<TSignatureValue*>(dialog->findValue("signature"));
        EXPECT_EQ(signature->getNumerator(), c.numerator);
        EXPECT_EQ(signature->getDenominator(), c.denominator);
        EXPECT_EQ(dialog->findValue("barposition")->getMin(), c.offset + 1);
        EXPECT_EQ(dialog->findValue("barposition")->getMax(), 10000 + c.projectEnd);
        dialog->release();
    }
}

TEST(BarsDialog, keepsItsNumbersConsistentAsTheyAreEdited) {
    SignatureProject p("4/4@0 3/4@6");
    auto* dialog = new InsertDeleteBarsDialog(p.track, {7.0, 0.0, 14.0});
    // barposition 4, barstoprocess 4, barposition2 8.
    struct Step {
        const char* name;
        const char8* value;
        int32 set;
        int32 barPosition, barsToProcess, barPosition2;
    };
    const Step steps[] = {
        {"fewer bars", "barstoprocess", 2, 4, 2, 6},
        {"a later end bar", "barposition2", 10, 4, 6, 10},
        {"an end bar not after the first", "barposition2", 3, 4, 1, 5},
        {"another first bar", "barposition", 8, 8, 1, 9},
        {"a first bar past the project end", "barposition", 5000, 399, 1, 400},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        edit(*dialog, s.value, s.set);
        EXPECT_EQ(intValue(*dialog, "barposition"), s.barPosition);
        EXPECT_EQ(intValue(*dialog, "barstoprocess"), s.barsToProcess);
        EXPECT_EQ(intValue(*dialog, "barposition2"), s.barPosition2);
    }
    // The signature follows the first bar.
    auto* signature = static_cast<TSignatureValue*>(dialog->findValue("signature"));
    edit(*dialog, "barposition", 7);
    EXPECT_EQ(signature->getNumerator(), 3);
    edit(*dialog, "barposition", 2);
    EXPECT_EQ(signature->getNumerator(), 4);
    // The end bar of the project is only shown.
    edit(*dialog, "projectbarend", 12);
    EXPECT_EQ(intValue(*dialog, "projectbarend"), 399);
    // "Delete Bars" disables the signature, the other operations enable it.
    for (int32 index : {0, 1, 2, 3}) {
        edit(*dialog, "operation", index);
        EXPECT_EQ(signature->plugIsEnabled(), index != 1) << index;
    }
    auto* operations = static_cast<UStringListValue*>(dialog->findValue("operation"));
    ASSERT_EQ(operations->countStrings(), 4);
    EXPECT_EQ(String(operations->getString(2)), String(u"Reinterpret Bars"));
    EXPECT_EQ(dialog->findValue("nothing"), nullptr);
    EXPECT_EQ(dialog->findValue(nullptr), nullptr);
    EXPECT_STREQ(dialog->getClassName(), "UDialogController");
    dialog->release();
}

// The buttons and "process" run the operations on the shown bars with the chosen signature.
TEST(BarsDialog, buttonsRunTheOperations) {
    struct Case {
        const char8* button;
        int32 operationIndex; // for "process"
        const char* after;
    };
    const Case cases[] = {
        {"insert", -1, "4/4@0 3/4@2 4/4@4"},      {"replace", -1, "4/4@0 3/4@2 4/4@4"},
        {"reinterpret", -1, "4/4@0 3/4@2 4/4@4"}, {"delete", -1, "4/4@0"},
        {"process", 0, "4/4@0 3/4@2 4/4@4"},      {"process", 2, "4/4@0 3/4@2 4/4@4"},
    };
    for (const Case& c : cases) {
        SignatureProject p("4/4@0");
        auto* dialog = new InsertDeleteBarsDialog(p.track, {4.0, 0.0, 0.0});
        edit(*dialog, "barstoprocess", 2);
        auto* signature = static_cast<TSignatureValue*>(dialog->findValue("signature"));
        signature->setNumerator(3);
        if (c.operationIndex >= 0) edit(*dialog, "operation", c.operationIndex);
        // A button released (value 0) does nothing; "process" runs whatever it is set to.
        if (c.operationIndex < 0) {
            edit(*dialog, c.button, 0);
            EXPECT_FALSE(p.history()->undo()) << c.button;
        }
        edit(*dialog, c.button, 1);
        EXPECT_EQ(p.signatures(), c.after) << c.button << " " << c.operationIndex;
        dialog->release();
    }
}

// "Insert Bars" opens the dialog modally; the standard dialog's hook stands for the user.
TEST(BarsDialog, insertBarsCommandRunsTheDialog) {
    SignatureProject p("4/4@0");
    GCommand insertBars("Edit", "Insert Bars");
    // Unattended the dialog is cancelled: nothing changes.
    UStandardDialog::setHook(nullptr);
    const int32 runs = UStandardDialog::countRuns();
    EXPECT_EQ(MSignatureEditHandler::instance()->interpretAction(p.context, &insertBars, false), 1);
    EXPECT_EQ(UStandardDialog::countRuns(), runs + 1);
    EXPECT_STREQ(UStandardDialog::getLastTemplateName(), "InsertDeleteBarsDialog");
    EXPECT_EQ(p.signatures(), "4/4@0");

    String title;
    UStandardDialog::setHook([&](const char8*, FController* controller, const char16* shown) {
        title.assign(shown);
        auto* dialog = static_cast<InsertDeleteBarsDialog*>(controller);
        edit(*dialog, "barposition", 3);
        static_cast<TSignatureValue*>(dialog->findValue("signature"))->setNumerator(5);
        edit(*dialog, "insert", 1);
        edit(*dialog, "exit", 1);
        return false;
    });
    EXPECT_EQ(MSignatureEditHandler::instance()->interpretAction(p.context, &insertBars, false), 1);
    UStandardDialog::setHook(nullptr);
    EXPECT_EQ(title, String(u"Process Bars"));
    EXPECT_EQ(p.signatures(), "4/4@0 5/4@2 4/4@3");
}

} // namespace
