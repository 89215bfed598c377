// The signature track's edit handler: inserting, removing and erasing time and bars, copying and
// pasting bars, each through the project's history with undo and redo; its test mode; the
// musical length of bars; and signatures whose bars count as 1920 ticks (denominator 0).
#include "sequencer/model/time/signature/msignatureedithandler.h"

#include "sequencer/base/values/cmrational.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/model/time/signature/mbarrange.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommand.h"
#include "tests/model/time/signature/signatureediting.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

// Runs the signature track's range edits on small projects written as text, where "4/4@0 3/4@2"
// means numerator/denominator@bar, and compares the resulting signatures as the same text. Tables
// pair a starting text with an operation and its expected answer; helpers turn bars into the
// seconds the handler takes and build or print clipboards in that notation. An edit puts its
// commands into a builder, the builder is committed, and the history then undoes and redoes it as
// one step. Refusals and test-mode questions are judged by the builder staying empty.
MSignatureEditHandler& signatureHandler() {
    return *MSignatureEditHandler::instance();
}

// A clipboard of signatures given as text, counted from bar 0.
MTransferTrack* clipboardOf(const std::string& text) {
    // The new track is returned with its first reference, which the caller has to release after
    // use.
    auto* clipboard = new MTransferTrack;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        int n = 0, d = 0;
        long long bar = 0;
        // %lld writes a long long, so the bar is read into that type and not straight into an
        // int64. An item that does not parse keeps its zeros, so a typing error in a table shows
        // up as 0/0@0.
        std::sscanf(item.c_str(), "%d/%d@%lld", &n, &d, &bar);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns one. After a failed add the loop goes on with the next item.
        EXPECT_TRUE(clipboard->add(new MTimeSignatureEvent(bar, int16(n), int16(d))));
    }
    return clipboard;
}

// The counterpart of clipboardOf: the stored numbers and bars are printed in the order the source
// gives them, one space between items, so a copy can be compared with the text of a table.
std::string clipboardText(MTransferTrack* clipboard) {
    std::string text;
    MBarSource source(clipboard->getEvents());
    while (MTimeSignatureEvent* s = source.next()) {
        if (!text.empty()) text += ' ';
        text += std::to_string(s->getNumerator()) + "/" + std::to_string(s->getDenominator()) + "@" +
                std::to_string(s->getBar());
    }
    return text;
}

using Operation = std::function<bool(MCommandBuilder&, SignatureProject&)>;

// Times of the operations, from bars of the project before the edit.
double editTimeAtBar(SignatureProject& p, int64 bar) {
    return p.secondsAtBar(bar);
}

bool insertBars(MCommandBuilder& b, SignatureProject& p, MBarRange range, double lengthTicks) {
    const double start = editTimeAtBar(p, range.startBar);
    // The end comes from the length of the new bars, not from that of the bars already there. For
    // two 3/4 bars put at bar 4 of a 4/4 track the span runs from tick 7680 to 7680 + 2880 =
    // 10560, whereas two existing bars would end at 11520.
    const double end = p.secondsAtTicks(p.track->getBarPosition(range.startBar, 0, 0.0) + lengthTicks);
    return signatureHandler().insertTime(&b, p.context, MRange(start, end), false, true, nullptr, &range);
}

// Replaces or inserts at bars c up to but not including e, so 2 and 4 name bars 2 and 3. Both
// times are taken from the project before the paste changes it. Without the insert flag, flags of
// 0 mean a replacing paste.
bool pasteBars(MCommandBuilder& b, SignatureProject& p, const std::string& clipboard, int64 c, int64 e,
               bool inserting) {
    MTransferTrack* source = clipboardOf(clipboard);
    const bool answer = signatureHandler().pasteEvents(
        &b, p.context, source, MRange(editTimeAtBar(p, c), editTimeAtBar(p, e)),
        inserting ? MEventHandler::kPasteInsertTime : 0, 0, nullptr);
    // The clipboard goes before the builder is committed, so the commit, the undo and the redo
    // that follow have to work without this reference to it.
    source->release();
    return answer;
}

// Each edit through a builder committed to the project's history: its answer, the signatures
// after it, after undo (as before) and after redo (as after the edit).
TEST(SignatureEditHandler, rangeEditsRewriteTheSignaturesAndUndoRedoThroughTheHistory) {
    // For a case whose answer is false, the text in after is not compared: the loop stops once the
    // builder has proved empty.
    struct Case {
        const char* name;
        const char* before;
        Operation operation;
        bool answer;
        const char* after;
    };
    // In a replacing paste the old bars resume on one of their own bar lines, and a filler bar
    // closes the gap. Two 4/4 bars over two 3/4 bars take 8 quarters instead of 6; the next 3/4
    // line is at 9, so a 1/4 bar follows and 3/4 resumes at bar 5. With 3/4 over two 4/4 bars, 6
    // of 8 quarters are used and the filler is 2/4. The later 5/4 keeps its time, quarter 24, but
    // its number goes from 6 to 7 because of the additional bar.
    const Case cases[] = {
        {"inserting 2 bars of 3/4 at bar 4 of 4/4 keeps 4/4 after them", "4/4@0",
         [](MCommandBuilder& b, SignatureProject& p) {
             // The range gives start bar 4, end bar 6 (not included) and the signature 3/4. The
             // track then needs 4/4 again at bar 6, or the bars behind the insertion would count
             // as 3/4.
             return insertBars(b, p, {4, 6, 3, 4, 0}, 2 * 1440);
         },
         true, "4/4@0 3/4@4 4/4@6"},
        {"inserting bars at bar 0 moves the first signature behind them", "3/4@0",
         [](MCommandBuilder& b, SignatureProject& p) {
             return insertBars(b, p, {0, 1, 4, 4, 0}, 1920);
         },
         true, "4/4@0 3/4@1"},
        {"inserting bars of the signature in force adds no signature", "4/4@0 3/4@4",
         [](MCommandBuilder& b, SignatureProject& p) {
             // Bars 1 and 2 already lie in 4/4, so just the 3/4 moves, from bar 4 by two bars to
             // 6.
             return insertBars(b, p, {1, 3, 4, 4, 0}, 2 * 1920);
         },
         true, "4/4@0 3/4@6"},
        {"inserting at a signature's bar starts the new bars there and moves it", "4/4@0 3/4@2",
         [](MCommandBuilder& b, SignatureProject& p) {
             // Before bar 2 the track is in 4/4, so the new bar needs its own 3/4 there. The old
             // 3/4 moves to bar 3 and is kept, although it repeats the signature in force.
             return insertBars(b, p, {2, 3, 3, 4, 0}, 1440);
         },
         true, "4/4@0 3/4@2 3/4@3"},
        {"replacing bars 1 and 2 of 4/4 by 3/4", "4/4@0 6/8@5",
         [](MCommandBuilder& b, SignatureProject& p) {
             // The seconds passed cover just the last second before bar 3; which bars are
             // rewritten comes from the bar range, 1 up to 3. As many bars go as come, so 4/4 is
             // stated again at 3 and the 6/8 stays at 5.
             MBarRange range(1, 3, 3, 4, MBarRange::kReplace);
             return signatureHandler().cutTime(&b, p.context, editTimeAtBar(p, 3) - 1.0, 1.0, false, false,
                                               nullptr, &range);
         },
         true, "4/4@0 3/4@1 4/4@3 6/8@5"},
        {"inserting whole bars of time moves the later signatures by whole bars", "4/4@0 3/4@4",
         [](MCommandBuilder& b, SignatureProject& p) {
             return signatureHandler().insertTime(
                 &b, p.context, MRange(editTimeAtBar(p, 2), editTimeAtBar(p, 4)), false, false);
         },
         true, "4/4@0 3/4@6"},
        {"inserting more than 2^31 bars of time moves the later signatures by all of them", "4/4@0 3/4@4",
         [](MCommandBuilder& b, SignatureProject& p) {
             // Two bars plus 2^31 inserted from bar 2 on bring the 3/4 from bar 4 to 2147483652,
             // which does not fit 32 bits. The shift is written on an int64 because 1 << 31 does
             // not fit an int.
             return signatureHandler().insertTime(
                 &b, p.context, MRange(editTimeAtBar(p, 2), editTimeAtBar(p, 2 + (int64(1) << 31))), false,
                 false);
         },
         true, "4/4@0 3/4@2147483652"},
        {"inserting time inside one bar refuses when a signature would move", "4/4@0 3/4@4",
         [](MCommandBuilder& b, SignatureProject& p) {
             // Signatures start on bar lines, so the 3/4 at bar 4 could not follow a shift of half
             // a second, which is less than a bar here.
             return signatureHandler().insertTime(
                 &b, p.context, MRange(editTimeAtBar(p, 2), editTimeAtBar(p, 2) + 0.5), false, false);
         },
         false, "4/4@0 3/4@4"},
        {"removing bars 2 to 5 keeps 3/4 for the bars after the gap", "4/4@0 3/4@3 6/8@7",
         [](MCommandBuilder& b, SignatureProject& p) {
             // Three bars go. Bar 5, which lies in the 3/4 that began at bar 3, becomes bar 2 and
             // has to bring its signature along; the 6/8 moves from 7 to 4.
             return signatureHandler().cutTime(&b, p.context, editTimeAtBar(p, 2),
                                               editTimeAtBar(p, 5) - editTimeAtBar(p, 2), false, false);
         },
         true, "4/4@0 3/4@2 6/8@4"},
        {"removing bars 0 to 2 moves the bar-2 signature to the origin", "4/4@0 3/4@2",
         [](MCommandBuilder& b, SignatureProject& p) {
             return signatureHandler().cutTime(&b, p.context, 0.0, editTimeAtBar(p, 2), false, false);
         },
         true, "3/4@0"},
        {"removing bars from a signature's own bar leaves one signature there", "4/4@0 3/4@2 6/8@3",
         [](MCommandBuilder& b, SignatureProject& p) {
             // Bars 2 and 3 hold one signature each. The bar that closes up is bar 4, in 6/8, so
             // 6/8 replaces the 3/4 at bar 2 and no second signature is left on that bar.
             return signatureHandler().cutTime(&b, p.context, editTimeAtBar(p, 2),
                                               editTimeAtBar(p, 4) - editTimeAtBar(p, 2), false, false);
         },
         true, "4/4@0 6/8@2"},
        {"removing the bars of the last signature gives the origin its signature", "4/4@0 3/4@1 6/8@2",
         [](MCommandBuilder& b, SignatureProject& p) {
             // No signature starts at bar 3 or later, yet bar 3 becomes bar 0 and the track must
             // have a signature there, so the 6/8 in force is carried over.
             return signatureHandler().cutTime(&b, p.context, 0.0, editTimeAtBar(p, 3), false, false);
         },
         true, "6/8@0"},
        {"removing bars from before the origin gives bar 0 the signature of the bar that comes there",
         "4/4@0 3/4@3 6/8@5 5/4@7",
         [](MCommandBuilder& b, SignatureProject& p) {
             // Four bars go, from -2 up to 2, so the new bar 0 is the old bar 4. That one lies in
             // the 3/4 of bar 3, hence 3/4@0, while 6/8 moves from 5 to 1 and 5/4 from 7 to 3.
             return signatureHandler().cutTime(&b, p.context, editTimeAtBar(p, -2),
                                               editTimeAtBar(p, 2) - editTimeAtBar(p, -2), false, false);
         },
         true, "3/4@0 6/8@1 5/4@3"},
        {"removing bars before the origin moves the later signatures back", "4/4@0 3/4@3",
         [](MCommandBuilder& b, SignatureProject& p) {
             // The two bars lie wholly before the origin, but what follows them still moves by
             // two: the old bar 2, in 4/4, becomes bar 0 and the 3/4 moves from 3 to 1.
             return signatureHandler().cutTime(&b, p.context, editTimeAtBar(p, -3),
                                               editTimeAtBar(p, -1) - editTimeAtBar(p, -3), false, false);
         },
         true, "4/4@0 3/4@1"},
        {"erasing removes the signatures of the span and moves nothing", "4/4@0 3/4@2 6/8@4 5/4@9",
         [](MCommandBuilder& b, SignatureProject& p) {
             // The second number is a length, not an end. The span holds bars 1 to 4 and with them
             // the 3/4 and the 6/8; the 5/4 keeps bar 9 because erasing closes no gap.
             return signatureHandler().deleteRange(&b, p.context, editTimeAtBar(p, 1),
                                                   editTimeAtBar(p, 5) - editTimeAtBar(p, 1), false);
         },
         true, "4/4@0 5/4@9"},
        {"replace paste of two 4/4 bars over 3/4 adds a 1/4 filler bar", "3/4@0",
         [](MCommandBuilder& b, SignatureProject& p) { return pasteBars(b, p, "4/4@0", 2, 4, false); }, true,
         "3/4@0 4/4@2 1/4@4 3/4@5"},
        {"replace paste of equal length needs no filler and moves nothing", "4/4@0 3/4@6",
         [](MCommandBuilder& b, SignatureProject& p) { return pasteBars(b, p, "2/2@0", 2, 4, false); }, true,
         "4/4@0 2/2@2 4/4@4 3/4@6"},
        {"replace paste keeps a later signature at its time", "3/4@0 5/4@6",
         [](MCommandBuilder& b, SignatureProject& p) { return pasteBars(b, p, "4/4@0", 2, 4, false); }, true,
         "3/4@0 4/4@2 1/4@4 3/4@5 5/4@6"},
        {"replace paste of shorter bars moves a later signature by the filler bar", "4/4@0 5/4@6",
         [](MCommandBuilder& b, SignatureProject& p) { return pasteBars(b, p, "3/4@0", 2, 4, false); }, true,
         "4/4@0 3/4@2 2/4@4 4/4@5 5/4@7"},
        {"insert paste moves the later signatures and restores the one in force", "4/4@0 3/4@4",
         [](MCommandBuilder& b, SignatureProject& p) { return pasteBars(b, p, "6/8@0", 2, 3, true); }, true,
         "4/4@0 6/8@2 4/4@3 3/4@5"},
        {"insert paste of a clipboard longer than the range takes only its first bars", "4/4@0 3/4@2 7/8@5",
         [](MCommandBuilder& b, SignatureProject& p) { return pasteBars(b, p, "4/4@0 3/4@2", 1, 2, true); },
         true, "4/4@0 4/4@1 3/4@3 7/8@6"},
        {"replace paste of a clipboard longer than the range takes only its first bars", "4/4@0 3/4@2 7/8@5",
         [](MCommandBuilder& b, SignatureProject& p) { return pasteBars(b, p, "4/4@0 3/4@2", 1, 2, false); },
         true, "4/4@0 4/4@1 3/4@2 7/8@5"},
        {"insert paste at the origin moves the first signature", "3/4@0",
         [](MCommandBuilder& b, SignatureProject& p) { return pasteBars(b, p, "4/4@0 2/4@1", 0, 2, true); },
         true, "4/4@0 2/4@1 3/4@2"},
        {"a filler bar for a signature that counts as 1/1 (denominator 0)", "4/0@0",
         [](MCommandBuilder& b, SignatureProject& p) { return pasteBars(b, p, "3/4@0", 1, 2, false); }, true,
         "4/0@0 3/4@1 1/4@2 4/0@3"},
        {"a clipboard whose signature counts as 1/1 (denominator 0) over 3/4 bars", "3/4@0",
         [](MCommandBuilder& b, SignatureProject& p) { return pasteBars(b, p, "7/0@0", 1, 2, false); }, true,
         "3/4@0 7/0@1 2/4@2 3/4@3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignatureProject p(c.before);
        // A project and a builder of its own for each case, so one undo can reach just this edit.
        MCommandBuilder builder(p.root);
        ASSERT_EQ(c.operation(builder, p), c.answer);
        if (!c.answer) {
            // A refusal has to leave nothing behind, or a later commit would carry out part of an
            // edit that was turned down.
            EXPECT_TRUE(builder.isEmpty());
            continue;
        }
        ASSERT_TRUE(builder.commit(u"Edit"));
        EXPECT_EQ(p.signatures(), c.after);
        // One undo must take back everything the edit did, even where it removed, moved and
        // restated several signatures.
        ASSERT_TRUE(p.history()->undo());
        EXPECT_EQ(p.signatures(), c.before);
        ASSERT_TRUE(p.history()->redo());
        EXPECT_EQ(p.signatures(), c.after);
    }
}

// In test mode the answer says whether the track would change, and nothing is collected.
TEST(SignatureEditHandler, testModeAnswersWithoutCollecting) {
    struct Case {
        const char* name;
        const char* track;
        std::function<bool(MCommandBuilder&, SignatureProject&)> ask;
        bool wouldChange;
    };
    const Case cases[] = {
        {"insert before a later signature", "4/4@0 3/4@4",
         [](MCommandBuilder& b, SignatureProject& p) {
             // The first flag after the range turns the call into a question. The 3/4 at bar 4
             // lies behind the insertion and would move, so the answer is true.
             return signatureHandler().insertTime(
                 &b, p.context, MRange(editTimeAtBar(p, 1), editTimeAtBar(p, 2)), true, false);
         },
         true},
        {"insert with only the first signature", "4/4@0",
         [](MCommandBuilder& b, SignatureProject& p) {
             // The signature at bar 0 lies before the insertion and stays where it is, so there is
             // nothing to change.
             return signatureHandler().insertTime(
                 &b, p.context, MRange(editTimeAtBar(p, 1), editTimeAtBar(p, 2)), true, false);
         },
         false},
        {"insert after the last signature", "4/4@0 3/4@2",
         [](MCommandBuilder& b, SignatureProject& p) {
             return signatureHandler().insertTime(
                 &b, p.context, MRange(editTimeAtBar(p, 5), editTimeAtBar(p, 6)), true, false);
         },
         false},
        {"bar insert before a later signature", "4/4@0 3/4@4",
         [](MCommandBuilder& b, SignatureProject& p) {
             // With a bar range the question is about inserting bars: one bar of 3/4 at bar 2
             // would both add a signature and move the later one.
             MBarRange range(2, 3, 3, 4, MBarRange::kInsert);
             return signatureHandler().insertTime(&b, p.context,
                                                  MRange(editTimeAtBar(p, 2), editTimeAtBar(p, 3)), true,
                                                  false, nullptr, &range);
         },
         true},
        {"cut before a later signature", "4/4@0 3/4@4",
         [](MCommandBuilder& b, SignatureProject& p) {
             return signatureHandler().cutTime(&b, p.context, editTimeAtBar(p, 1), 2.0, true, false);
         },
         true},
        {"cut after the last signature", "4/4@0 3/4@4",
         [](MCommandBuilder& b, SignatureProject& p) {
             return signatureHandler().cutTime(&b, p.context, editTimeAtBar(p, 6), 2.0, true, false);
         },
         false},
        {"erase over a signature", "4/4@0 3/4@4",
         [](MCommandBuilder& b, SignatureProject& p) {
             return signatureHandler().deleteRange(&b, p.context, editTimeAtBar(p, 3),
                                                   editTimeAtBar(p, 5) - editTimeAtBar(p, 3), true);
         },
         true},
        {"erase over the first signature only", "4/4@0 3/4@4",
         [](MCommandBuilder& b, SignatureProject& p) {
             // The span does cover a signature, but the one at bar 0 is not erased, since a track
             // needs a signature from its first bar on.
             return signatureHandler().deleteRange(&b, p.context, 0.0, 1.0, true);
         },
         false},
        {"erase before a later signature that lies beyond the span", "4/4@0 3/4@9",
         [](MCommandBuilder& b, SignatureProject& p) {
             // Unlike a cut, erasing does not pull later signatures back, so one at bar 9 does not
             // count for the span of bars 1 and 2.
             return signatureHandler().deleteRange(&b, p.context, editTimeAtBar(p, 1),
                                                   editTimeAtBar(p, 3) - editTimeAtBar(p, 1), true);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignatureProject p(c.track);
        MCommandBuilder builder(p.root);
        EXPECT_EQ(c.ask(builder, p), c.wouldChange);
        EXPECT_TRUE(builder.isEmpty());
        EXPECT_EQ(p.signatures(), c.track);
    }
}

TEST(SignatureEditHandler, refusesWhatItCannotDo) {
    SignatureProject p("4/4@0 3/4@4");
    // One builder takes the refused calls one after the other and is examined once at the end, so
    // a command left by any of them would be noticed.
    MCommandBuilder builder(p.root);
    MTransferTrack* clipboard = clipboardOf("4/4@0");
    // Empty ranges, non-positive lengths, pasting containers, inserting less than a bar.
    EXPECT_FALSE(signatureHandler().insertTime(&builder, p.context, MRange(4.0, 4.0), false, false));
    EXPECT_FALSE(signatureHandler().cutTime(&builder, p.context, 2.0, 0.0, false, false));
    EXPECT_FALSE(signatureHandler().deleteRange(&builder, p.context, 2.0, -1.0, false));
    // Clipboard and range would do for an ordinary paste; the container flag alone is the reason
    // for the refusal.
    EXPECT_FALSE(signatureHandler().pasteEvents(&builder, p.context, clipboard,
                                                MRange(editTimeAtBar(p, 1), editTimeAtBar(p, 2)),
                                                MEventHandler::kPasteContainer, 0, nullptr));
    EXPECT_FALSE(signatureHandler().pasteEvents(&builder, p.context, clipboard,
                                                MRange(editTimeAtBar(p, 1), editTimeAtBar(p, 1) + 0.5),
                                                MEventHandler::kPasteInsertTime, 0, nullptr));
    // Bars before the origin take no pasted signature, inserting or replacing.
    for (int32 flags : {int32(MEventHandler::kPasteInsertTime), int32(0)})
        EXPECT_FALSE(signatureHandler().pasteEvents(&builder, p.context, clipboard,
                                                    MRange(editTimeAtBar(p, -2), editTimeAtBar(p, 0)), flags,
                                                    0, nullptr));
    // A locked track takes no paste.
    p.track->setFlag(MEvent::kFullEditLock, true);
    // The same replacing paste that the tables accept, so the lock is what refuses it.
    EXPECT_FALSE(signatureHandler().pasteEvents(
        &builder, p.context, clipboard, MRange(editTimeAtBar(p, 1), editTimeAtBar(p, 2)), 0, 0, nullptr));
    p.track->setFlag(MEvent::kFullEditLock, false);
    EXPECT_TRUE(builder.isEmpty());
    clipboard->release();
}

// A copy holds the span's signatures counted from its first bar, headed by the signature in force
// there when none starts at it; pasting it elsewhere repeats the bars.
TEST(SignatureEditHandler, copiedBarsCountFromTheFirstAndPasteBack) {
    struct Case {
        const char* track;
        int64 first, end;
        const char* clipboard;
    };
    // For bars 3 up to 6 the copy starts inside the 3/4 of bar 2, which therefore heads it as
    // 3/4@0; the 6/8 of bar 5 becomes 5 - 3 = 2. In the second case a signature starts at the
    // first bar itself and no heading is added.
    const Case cases[] = {
        {"4/4@0 3/4@2 6/8@5", 3, 6, "3/4@0 6/8@2"},
        {"4/4@0 3/4@2 6/8@5", 2, 4, "3/4@0"},
        {"4/4@0 3/4@2 6/8@5", 0, 1, "4/4@0"},
    };
    for (const Case& c : cases) {
        SignatureProject p(c.track);
        // The copy belongs to the caller, who releases it.
        MTransferTrack* copy =
            signatureHandler().copyRange(p.context, editTimeAtBar(p, c.first),
                                         editTimeAtBar(p, c.end) - editTimeAtBar(p, c.first), 0, 0, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(clipboardText(copy), c.clipboard) << c.track << " bars " << c.first << "-" << c.end;
        copy->release();
    }

    SignatureProject p("4/4@0 3/4@2 6/8@5");
    MTransferTrack* copy = signatureHandler().copyRange(
        p.context, editTimeAtBar(p, 2), editTimeAtBar(p, 6) - editTimeAtBar(p, 2), 0, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    MCommandBuilder builder(p.root);
    // Bars 2 to 5 were copied as 3/4@0 6/8@3 and land at 7 and 10. Bars of 3/4 and of 6/8 both
    // last 1440 ticks, so the range of four 6/8 bars is exactly as long as the copy. Behind it 6/8
    // is in force already and is not stated again.
    ASSERT_TRUE(signatureHandler().pasteEvents(&builder, p.context, copy,
                                               MRange(editTimeAtBar(p, 7), editTimeAtBar(p, 11)),
                                               MEventHandler::kPasteInsertTime, 0, nullptr));
    ASSERT_TRUE(builder.commit(u"Paste"));
    EXPECT_EQ(p.signatures(), "4/4@0 3/4@2 6/8@5 3/4@7 6/8@10");
    copy->release();
}

TEST(SignatureEditHandler, barsLengthCountsEachBarByItsSignature) {
    struct Case {
        const char* track;
        int64 first, end;
        bool ok;
        int64 numerator, denominator;
    };
    // Lengths are fractions of a whole note. Bars 1 to 3 of the second case are one 4/4 and two
    // 3/4 bars: 1 + 3/4 + 3/4 = 5/2. An empty or reversed span fails and gives 0/1.
    const Case cases[] = {
        {"4/4@0", 0, 3, true, 3, 1},       {"4/4@0 3/4@2", 1, 4, true, 5, 2},
        {"7/8@0", 0, 2, true, 7, 4},       {"4/0@0", 0, 2, true, 2, 1}, // a bar of 1920 ticks, not 4/0
        {"0/4@0 3/4@1", 0, 2, true, 7, 4}, // an empty numerator counts 1/1 as well
        {"4/4@0", 2, 2, false, 0, 1},      {"4/4@0", 3, 1, false, 0, 1},
    };
    for (const Case& c : cases) {
        SignatureProject p(c.track);
        MBarSource source(p.track->getSignatureNode());
        CmRational length;
        EXPECT_EQ(barsLength(source, c.first, c.end, length), c.ok) << c.track;
        EXPECT_EQ(length.getNumerator(), c.numerator) << c.track;
        EXPECT_EQ(length.getDenominator(), c.denominator) << c.track;
        // The source is rewound for the next caller.
        EXPECT_NE(source.peek(), nullptr);
    }
    // Without any signature no bar has a length, so even a proper span fails.
    MBarSource empty(std::vector<MTimeSignatureEvent*>{});
    CmRational length;
    EXPECT_FALSE(barsLength(empty, 0, 1, length));
}

TEST(SignatureEditHandler, answersItsQueries) {
    SignatureProject p("4/4@0");
    EXPECT_EQ(p.track->getHandler(), MSignatureEditHandler::instance());
    auto* signature = new MTimeSignatureEvent;
    EXPECT_TRUE(signatureHandler().handlesObject(signature, p.context));
    EXPECT_FALSE(signatureHandler().handlesObject(p.track, p.context));
    signature->release();
    EXPECT_FALSE(signatureHandler().deleteOverlaps());
    EXPECT_TRUE(signatureHandler().blocksTimeEdits(false));

    GCommand insertBars("Edit", "Insert Bars");
    GCommand other("Edit", "Insert Silence");
    // The handler answers 1 for an action it takes and 0 for one it does not know or for none. It
    // answers 5 when it knows the action but cannot do it here, because the track is locked or the
    // context has no event.
    EXPECT_EQ(signatureHandler().interpretAction(p.context, &insertBars, true), 1);
    EXPECT_EQ(signatureHandler().interpretAction(p.context, &other, true), 0);
    EXPECT_EQ(signatureHandler().interpretAction(p.context, nullptr, true), 0);
    p.track->setFlag(MEvent::kFullEditLock, true);
    EXPECT_EQ(signatureHandler().interpretAction(p.context, &insertBars, false), 5);
    p.track->setFlag(MEvent::kFullEditLock, false);
    MContext loose(static_cast<MEvent*>(nullptr));
    EXPECT_EQ(signatureHandler().interpretAction(&loose, &insertBars, false), 5);
}

} // namespace
