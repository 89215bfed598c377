// The time-signature track: bars and beats of tick positions and back, bar snapping, the 32-bit
// forms, the published map that other threads read, both stored forms and crafted input.
#include "sequencer/model/time/signature/msignaturetrackevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"
#include "tests/support/allocationcount.h"
#include "tests/support/bytes.h"
#include "tests/support/model/eventkinds.h"
#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks the signature track as a map between ticks and bars, then its editing and its stored
// forms. Tests name a track's content as a list of plain signatures, build events from it and read
// the track back into the same form to compare. Conversions use a map that is published when a
// write on the node closes, so edits stand in blocks that end the write accessor before the
// results are read. Stored bytes are put together by hand, and one helper checks what every
// restored track must satisfy. A quarter is 480 ticks here: a 4/4 bar lasts 1920, a 3/4 bar 1440.
struct Signature {
    int64 bar;
    int16 numerator;
    int16 denominator;
};

// A track holding the signatures given (in the order given), one reference.
MSignatureTrackEvent* makeSignatureTrack(const std::vector<Signature>& signatures) {
    // An empty list gives a track without any signature, not one with a default 4/4; several tests
    // need exactly that. The caller releases the track.
    auto* track = new MSignatureTrackEvent;
    for (const Signature& s : signatures) {
        auto* event = new MTimeSignatureEvent(s.bar, s.numerator, s.denominator);
        // The new event is handed to the track, so it is not released here.
        EXPECT_TRUE(track->addSignature(event));
    }
    return track;
}

// Gives the numbers as they are stored, so a 0/0 that the arithmetic counts as 4/4 still shows as
// 0/0.
std::vector<Signature> signaturesOf(MSignatureTrackEvent& track) {
    std::vector<Signature> result;
    MListAccessor reader(track.getSignatureNode(), MAccessor::kRead);
    while (MEvent* event = reader.next()) {
        auto* s = static_cast<MTimeSignatureEvent*>(event);
        result.push_back({s->getBar(), s->getNumerator(), s->getDenominator()});
    }
    return result;
}

// The callers use the result without a check, so the track must hold at least one signature.
MTimeSignatureEvent* firstSignature(MSignatureTrackEvent& track) {
    return static_cast<MTimeSignatureEvent*>(track.getSignatureNode()->getEvents().getHead());
}

bool operator==(const Signature& a, const Signature& b) {
    return a.bar == b.bar && a.numerator == b.numerator && a.denominator == b.denominator;
}

// googletest finds this by the type's namespace and prints, for example, 3/4@2 in a failure;
// without it the bytes of the struct would be printed.
void PrintTo(const Signature& s, std::ostream* os) {
    *os << s.numerator << "/" << s.denominator << "@" << s.bar;
}

// Copies the value as it lies in memory, which puts the low byte first on a little-endian machine:
// 3840, or 0x0F00, gives 00 0F 00 00.
std::string le32(int32 v) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &v, 4);
    return bytes;
}

std::string le16(int16 v) {
    std::string bytes(2, '\0');
    std::memcpy(bytes.data(), &v, 2);
    return bytes;
}

// Calls save directly, so the bytes are the track's own, without the object record that
// writeObject puts around them.
std::string savedBytes(MSignatureTrackEvent& track) {
    FMemoryStream stream;
    CmBinaryArchive writer(&stream, true);
    EXPECT_TRUE(track.save(writer));
    return streamBytes(stream);
}

// Loads bytes straight into a fresh track (the archive reports class version 0: no extra
// numbers, no attributes) and answers the result.
bool loadBytes(MSignatureTrackEvent& track, const std::string& bytes) {
    FMemoryStream stream;
    fillStream(stream, bytes);
    CmBinaryArchive reader(&stream, false);
    return track.load(reader);
}

// Bars 0 and 1 take 3840 ticks together, so bar 2 starts there and the 3/4 bars after it at 5280,
// 6720 and so on.
const std::vector<Signature> kFourThenThree = {{0, 4, 4}, {2, 3, 4}};

// What every restore and load leaves: signatures from bar 0, bars ascending and never shared,
// the mark of bar 0 on the first signature alone.
void expectKeptInvariants(MSignatureTrackEvent& track) {
    MListAccessor reader(track.getSignatureNode(), MAccessor::kRead);
    // A negative value means that no signature has been seen yet. This works because kept bars
    // start at 0, so after a proper first signature the value is no longer negative.
    int64 previous = -1;
    while (MEvent* event = reader.next()) {
        auto* s = static_cast<MTimeSignatureEvent*>(event);
        if (previous < 0) {
            EXPECT_EQ(s->getBar(), 0);
        } else {
            EXPECT_GT(s->getBar(), previous);
        }
        // The mark and the bar have to agree in both directions: missing at bar 0 is as wrong as
        // present on a later one.
        EXPECT_EQ((s->getFlags() & MTimeSignatureEvent::kBarZero) != 0, s->getBar() == 0) << s->getBar();
        previous = s->getBar();
    }
    EXPECT_GE(previous, 0) << "no signature";
}

} // namespace

// Every case states the complete answer for one position: the bar and its two ends, beat and tick
// inside it, and the stretch over which the signature holds.
TEST(MSignatureTrackEventTest, barInfoOfPositions) {
    struct Case {
        const char* what;
        std::vector<Signature> signatures;
        double position;
        int64 barStart, barEnd, bar;
        int32 beat;
        double tick;
        int64 signatureStart, signatureEnd;
    };
    // The end reported when no further signature follows.
    const int64 none = INT64_MAX;
    // The beat lasts 1920 ticks divided by the denominator. Position 4800 lies 960 ticks after bar
    // 2 at 3840, which is beat 2, tick 0. Before the origin the first signature is continued
    // backwards: -100 falls into bar -1 from -1920 to 0, 1820 ticks in, and 1820 = 3 * 480 + 380.
    // That stretch is reported as starting and ending at 0. In 7/8 a beat has 240 ticks and a bar
    // 1680, so 1700 is tick 20 of bar 1.
    const std::vector<Case> cases = {
        {"4/4 second bar", {{0, 4, 4}}, 1920, 1920, 3840, 1, 0, 0, 0, none},
        {"a hair below a beat", {{0, 4, 4}}, 479.99999995, 0, 1920, 0, 1, -0.00000005, 0, none},
        {"3/4 from bar 2", kFourThenThree, 4800, 3840, 5280, 2, 2, 0, 3840, none},
        {"last bar before the 3/4", kFourThenThree, 3839.5, 1920, 3840, 1, 3, 479.5, 0, 3840},
        {"before the origin", {{0, 4, 4}}, -100, -1920, 0, -1, 3, 380, 0, 0},
        {"two bars before", {{0, 4, 4}}, -3000, -3840, -1920, -2, 1, 360, 0, 0},
        // Fractions before the origin count from the tick before them: -100.5 lies 379.5 ticks
        // into beat 3 of bar -1.
        {"fraction before the origin", {{0, 4, 4}}, -100.5, -1920, 0, -1, 3, 379.5, 0, 0},
        {"exactly one bar before", {{0, 4, 4}}, -1920, -1920, 0, -1, 0, 0, 0, 0},
        // A hair before the origin is tick 0 of the first bar, as a hair before a beat is that beat.
        {"a hair before the origin", {{0, 4, 4}}, -0.00000005, 0, 1920, 0, 0, -0.00000005, 0, none},
        {"denominator 0 is 4/4", {{0, 4, 0}}, 2000, 1920, 3840, 1, 0, 80, 0, none},
        {"numerator 0 is 4/4", {{0, 0, 4}}, 2000, 1920, 3840, 1, 0, 80, 0, none},
        {"denominator 4096 is 4/4", {{0, 4, 4096}}, 2000, 1920, 3840, 1, 0, 80, 0, none},
        {"negative denominator is 4/4", {{0, 4, -4}}, -2000, -3840, -1920, -2, 3, 400, 0, 0},
        {"7/8 beats of 240", {{0, 7, 8}}, 1700, 1680, 3360, 1, 0, 20, 0, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MSignatureTrackEvent* track = makeSignatureTrack(c.signatures);
        TBarInfo info;
        ASSERT_TRUE(track->getBarInfo(c.position, info));
        EXPECT_EQ(info.barStart, c.barStart);
        EXPECT_EQ(info.barEnd, c.barEnd);
        EXPECT_EQ(info.bar, c.bar);
        EXPECT_EQ(info.beat, c.beat);
        EXPECT_NEAR(info.tick, c.tick, 1e-9);
        EXPECT_EQ(info.signatureStart, c.signatureStart);
        EXPECT_EQ(info.signatureEnd, c.signatureEnd);
        // The stored numbers are reported as they are.
        const Signature& inForce = c.signatures[info.signatureStart == 0 ? 0 : 1];
        // No case has more than two signatures, so a start of 0, which positions before the origin
        // report too, means the first and any other start the second.
        EXPECT_EQ(info.numerator, inForce.numerator);
        EXPECT_EQ(info.denominator, inForce.denominator);
        // The cast cuts the fraction towards zero. None of the positions crosses a bar line by
        // that: 3839.5 becomes 3839, still in bar 1, and -100.5 becomes -100, still in bar -1.
        EXPECT_EQ(track->barAt(int64(c.position)), c.bar);
        track->release();
    }
}

TEST(MSignatureTrackEventTest, barInfoRefusesWhatItCannotTell) {
    MSignatureTrackEvent* track = makeSignatureTrack({{0, 4, 4}});
    TBarInfo info;
    // An arbitrary value that must survive, since a refused call leaves the caller's structure as
    // it was.
    info.bar = 77;
    // The last two are finite but lie outside the 64-bit range, which ends near 9.22e18, so they
    // cannot be turned into a tick.
    for (double position : std::vector<double>{std::nan(""), INFINITY, -INFINITY, 9.3e18, -9.3e18}) {
        EXPECT_FALSE(track->getBarInfo(position, info)) << position;
        EXPECT_EQ(info.bar, 77);
    }
    track->release();

    auto* empty = new MSignatureTrackEvent;
    EXPECT_FALSE(empty->getBarInfo(0, info));
    // The answer is 2^63, the value INT64_MAX takes as a double. There is no failure result here,
    // so a caller has to know this one.
    EXPECT_EQ(empty->getBarPosition(3, 0, 0), 9223372036854775808.0);
    // Without bars there is nothing to snap to and the position comes back unchanged.
    EXPECT_EQ(empty->snapToBar(2000, 0, 0), 2000);
    empty->release();
}

TEST(MSignatureTrackEventTest, barPositionsAndSnapping) {
    MSignatureTrackEvent* track = makeSignatureTrack(kFourThenThree);
    struct Position {
        int64 bar;
        int32 beat;
        double ticks;
        double expected;
    };
    // Bar 3 starts at 3840 + 1440 = 5280, and one beat more gives 5760. Bar 1, beat 3 and 10.5
    // ticks is 1920 + 1440 + 10.5 = 3370.5. The values are whole or half ticks, which a double
    // holds exactly, so they are compared for equality.
    for (const Position& c : std::vector<Position>{{3, 1, 0, 5760},
                                                   {2, 0, 0, 3840},
                                                   {1, 3, 10.5, 3370.5},
                                                   {-1, 0, 0, -1920},
                                                   {5, 2, 0, 3840 + 3 * 1440 + 960}})
        EXPECT_EQ(track->getBarPosition(c.bar, c.beat, c.ticks), c.expected) << c.bar << "." << c.beat;
    EXPECT_EQ(track->getBarPosition32(3, 1, 0), 5760);

    struct Snap {
        int64 position;
        // 0 goes to the nearest bar line, 2 decides by the threshold, and 1 as well as unknown
        // values go to the previous line.
        int32 mode;
        int32 threshold;
        int64 expected;
    };
    // Bar 1 runs from 1920 to 3840 with its middle at 2880; a position exactly there still goes
    // back. With threshold 100, position 1950 is 30 ticks past the line and returns to it, while
    // 2100 is 180 past and goes on. In the 3/4 bar from 3840 to 5280 the middle is 4560, so 4500
    // and 4600 part ways.
    const std::vector<Snap> snaps = {
        {2880, 0, 0, 1920},   // half a bar goes back
        {2881, 0, 0, 3840},   // more than half goes on
        {1950, 2, 100, 1920}, // within the threshold back to the bar line
        {2100, 2, 100, 3840}, // beyond it to the following one
        {2881, 1, 0, 1920},   // previous
        {2881, 9, 0, 1920},   // unknown modes are previous
        {3840, 0, 0, 3840},   // a signature's start itself
        {4500, 0, 0, 3840},   // 3/4 bars after 3840
        {4600, 0, 0, 5280},   {-5, 0, 0, 0},
    };
    for (const Snap& c : snaps)
        EXPECT_EQ(track->snapToBar(c.position, c.mode, c.threshold), c.expected)
            << c.position << " mode " << c.mode;
    EXPECT_EQ(track->snapToBar32(2881, 0, 0), 3840);
    track->release();
}

TEST(MSignatureTrackEventTest, thirtyTwoBitFormsCheckTheirRange) {
    MSignatureTrackEvent* track = makeSignatureTrack(kFourThenThree);
    struct Case {
        double position;
        bool fits;
    };
    // -3000 ends before 0; 3e9 starts beyond 32 bits.
    for (const Case& c :
         std::vector<Case>{{-100, true}, {-3000, false}, {4800, true}, {3e9, false}, {-3e9, false}}) {
        TBarInfo wide;
        TBarInfo32 narrow;
        ASSERT_TRUE(track->getBarInfo(c.position, wide));
        // The wide form answers each of these positions; the narrow one has to refuse where its
        // fields could not tell the bar, instead of cutting numbers down.
        ASSERT_EQ(track->getBarInfo32(c.position, narrow), c.fits) << c.position;
        if (!c.fits) continue;
        EXPECT_EQ(narrow.barStart, wide.barStart);
        EXPECT_EQ(narrow.barEnd, wide.barEnd);
        EXPECT_EQ(narrow.bar, wide.bar);
        EXPECT_EQ(narrow.beat, wide.beat);
        EXPECT_EQ(narrow.tick, wide.tick);
        EXPECT_EQ(narrow.signatureStart, wide.signatureStart);
        // The end of the signature is not compared in this loop, because the value for "none"
        // differs between the two widths; it is checked on its own below.
        EXPECT_EQ(narrow.numerator, wide.numerator);
    }
    // No following signature is the largest value of either width, never a truncated -1.
    TBarInfo32 narrow;
    ASSERT_TRUE(track->getBarInfo32(4800, narrow));
    EXPECT_EQ(narrow.signatureEnd, INT32_MAX);
    ASSERT_TRUE(track->getBarInfo32(100, narrow));
    EXPECT_EQ(narrow.signatureEnd, 3840);
    // Changes wait for delivery until the node hands them on.
    EXPECT_TRUE(track->hasPendingChanges32());
    track->getSignatureNode()->onChangeDelivered(1);
    EXPECT_FALSE(track->hasPendingChanges32());
    EXPECT_FALSE(track->hasPendingChanges());
    track->release();
}

TEST(MSignatureTrackEventTest, eventsKeepTheBarRule) {
    // A new event sits at bar 0 and carries the mark from the start; while it has the mark it
    // cannot be moved.
    auto* event = new MTimeSignatureEvent;
    EXPECT_EQ(event->getFlags() & (MTimeSignatureEvent::kBarZero | MTimeSignatureEvent::kSignatureEvent),
              MTimeSignatureEvent::kBarZero | MTimeSignatureEvent::kSignatureEvent);
    EXPECT_FALSE(event->canMove());
    struct Step {
        double start;
        int64 bar;
        bool barZero;
    };
    // Leaving bar 0 clears the mark, moves elsewhere keep whatever it is; starts round half away
    // from zero.
    for (const Step& s : std::vector<Step>{{2.5, 3, false},
                                           {4.4, 4, false},
                                           {-2.5, -3, false},
                                           {0.4, 0, true},
                                           {std::nan(""), 0, true},
                                           {1e30, INT64_MAX, false}}) {
        event->setStart(s.start);
        EXPECT_EQ(event->getBar(), s.bar) << s.start;
        EXPECT_EQ((event->getFlags() & MTimeSignatureEvent::kBarZero) != 0, s.barZero) << s.start;
    }
    EXPECT_TRUE(event->canMove());
    // The event is far from bar 0 here and gets the mark by hand. Moving it to bar 5 leaves the
    // mark alone, because just a move away from bar 0 clears it.
    event->setFlag(MTimeSignatureEvent::kBarZero, true);
    event->setBar(5);
    EXPECT_TRUE(event->getFlags() & MTimeSignatureEvent::kBarZero);
    // A signature has no length, so the value set is dropped.
    event->setLength(100);
    EXPECT_EQ(event->getLength(), 0.0);
    FMemoryStream stream;
    CmBinaryArchive writer(&stream, true);
    // An event does not save itself to a binary archive; its numbers are part of what the track
    // writes.
    EXPECT_FALSE(event->save(writer));
    event->release();
}

TEST(MSignatureTrackEventTest, readersSeeTheMapPublishedWhenAWriteCloses) {
    MSignatureTrackEvent* track = makeSignatureTrack({{0, 4, 4}});
    MSignatureTrackNode* node = track->getSignatureNode();
    TBarInfo info;
    {
        // The accessor lives until the end of the block, and the write ends with it.
        MListAccessor writer(node, MAccessor::kWrite);
        ASSERT_TRUE(writer.insert(new MTimeSignatureEvent(2, 3, 4)));
        // Until the write is over readers keep the map they had.
        ASSERT_TRUE(track->getBarInfo(4800, info));
        EXPECT_EQ(info.beat, 2);
        // Position 4800 is bar 2, beat 2 in both maps, since bar 2 starts at 3840 either way. The
        // start of the signature is what tells them apart: 0 in the old map, 3840 in the new.
        EXPECT_EQ(info.signatureStart, 0);
    }
    ASSERT_TRUE(track->getBarInfo(4800, info));
    EXPECT_EQ(info.signatureStart, 3840);
    EXPECT_EQ(info.bar, 2);

    // The direct path of setting a signature publishes too (an object that is no command target
    // counts as none; the command paths are tested with the signature command).
    auto* second = static_cast<MTimeSignatureEvent*>(node->getEvents().getTail());
    ISignatureEvent* face = nullptr;
    // queryInterface gives out a further reference, which is released once the interface is done
    // with.
    ASSERT_EQ(second->queryInterface(ISignatureEvent::iid, reinterpret_cast<void**>(&face)), kResultOk);
    EXPECT_EQ(face->setSignature(nullptr, 5, 8, static_cast<TSignatureTrack*>(track)), kResultOk);
    EXPECT_EQ(face->getNumerator(), 5);
    EXPECT_EQ(face->setSignature(nullptr, 6, 8, nullptr), kResultOk);
    face->release();
    // With 6/8 from bar 2 on, a bar lasts 1440 ticks, so this position is 10 ticks into bar 3.
    ASSERT_TRUE(track->getBarInfo(3840 + 1440 + 10, info));
    EXPECT_EQ(info.bar, 3);
    EXPECT_EQ(info.numerator, 6);
    EXPECT_TRUE(track->hasPendingChanges());

    // Reading allocates nothing.
    AllocationCount count;
    // The results are added up and checked afterwards, so that the calls have a use.
    double sum = 0;
    for (int32 i = 0; i < 100; i++) {
        track->getBarInfo(i * 97.0, info);
        sum += track->getBarPosition(i, 1, 0) + double(track->snapToBar(i * 31, 0, 0));
    }
    EXPECT_EQ(count.made(), 0);
    EXPECT_GT(sum, 0);
    track->release();
}

TEST(MSignatureTrackEventTest, otherThreadsConvertWhileTheMainThreadEdits) {
    MSignatureTrackEvent* track = makeSignatureTrack({{0, 4, 4}});
    MSignatureTrackNode* node = track->getSignatureNode();
    std::atomic<bool> done{false};
    // The reader thread only counts what is wrong; the expectation is made on the main thread
    // after the join.
    std::atomic<int64> wrong{0};
    std::thread reader([&] {
        TBarInfo info;
        while (!done.load()) {
            // Whatever map a reader sees, bar 1 of 4/4 or of 3/4 from bar 1 starts at 1920.
            if (!track->getBarInfo(2000, info) || info.barStart != 1920 || info.bar != 1) wrong++;
            // Bar 0 is 4/4 in both maps that occur, so bar 1 starts at 1920 whether or not the 3/4
            // is there.
            if (track->getBarPosition(1, 0, 0) != 1920) wrong++;
        }
    });
    for (int32 i = 0; i < 2000; i++) {
        // The accessor is made anew in each pass, so a map is published every time and the reader
        // meets up to 2000 changes.
        MListAccessor writer(node, MAccessor::kWrite);
        if (i % 2 == 0) {
            writer.insert(new MTimeSignatureEvent(1, 3, 4));
        } else {
            // Steps over the signature at bar 0, so that the current event is the 3/4 inserted by
            // the pass before. The first one has to stay, or the reader would find a track without
            // signatures.
            writer.next();
            MEvent* added = writer.current();
            // A successful remove hands the event back, and its reference is given up here.
            if (writer.remove(added)) added->release();
        }
    }
    // Has to come before the join, or the reader's loop would not end.
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    FReclaimer::synchronize();
    track->release();
}

TEST(MSignatureTrackEventTest, aWriteThatOutlivesItsRootStillPublishes) {
    // The track leaves its root (for none or another one) while a write is open; the signature
    // added before or after the move reaches the readers once the write closes.
    struct Case {
        const char* what;
        bool toAnotherRoot;
        bool addBeforeTheMove;
    };
    for (const Case& c : std::vector<Case>{{"left, added before", false, true},
                                           {"left, added after", false, false},
                                           {"moved, added before", true, true},
                                           {"moved, added after", true, false}}) {
        SCOPED_TRACE(c.what);
        auto* first = new MRoot;
        auto* second = new MRoot;
        MSignatureTrackEvent* track = MSignatureTrackEvent::createWithDefault();
        first->setSignatureTrack(track);
        {
            // Opened while the track belongs to the first root and closed when it belongs to none
            // or to the second.
            MListAccessor writer(track->getSignatureNode(), MAccessor::kWrite);
            if (c.addBeforeTheMove) {
                EXPECT_TRUE(writer.insert(new MTimeSignatureEvent(2, 3, 4)));
            }
            // The root lets go of the track here; the reference from createWithDefault keeps it
            // alive for the rest of the case.
            first->setSignatureTrack(nullptr);
            if (c.toAnotherRoot) second->setSignatureTrack(track);
            if (!c.addBeforeTheMove) {
                EXPECT_TRUE(writer.insert(new MTimeSignatureEvent(2, 3, 4)));
            }
        }
        TBarInfo info;
        // Finding the signature at 3840 proves that the close published it, although the root
        // under which the write began is no longer the track's.
        ASSERT_TRUE(track->getBarInfo(4800, info));
        EXPECT_EQ(info.signatureStart, 3840);
        EXPECT_EQ(info.numerator, 3);
        second->setSignatureTrack(nullptr);
        track->release();
        first->release();
        second->release();
    }
}

TEST(MSignatureTrackEventTest, attachingToARootCountsTheNodeInBars) {
    auto* root = new MRoot;
    MSignatureTrackEvent* track = MSignatureTrackEvent::createWithDefault();
    root->setSignatureTrack(track);
    const TTimeDomain& domain = track->getSignatureNode()->getTimeDomain();
    EXPECT_EQ(domain.type, TTimeDomain::kMusicalBars);
    EXPECT_EQ(domain.signatureTrack, static_cast<TSignatureTrack*>(track));
    // The node's domain names both tracks of the root: bars lead to ticks by way of the
    // signatures, and ticks to seconds by way of the tempo.
    EXPECT_EQ(domain.tempoTrack, root->getTempoTrack());
    EXPECT_EQ(root->getSignatureTrack(), static_cast<TSignatureTrack*>(track));
    // Other domains do not reach the node.
    track->setTimeDomain(gSecondsDomain);
    EXPECT_EQ(track->getSignatureNode()->getTimeDomain().type, TTimeDomain::kMusicalBars);

    // Taking the track off its root must clear the signature track from the node's domain. That
    // reference points from the node back to the track that holds it, so if it stayed the track
    // would keep itself alive.
    root->setSignatureTrack(nullptr);
    EXPECT_EQ(track->getSignatureNode()->getTimeDomain().type, TTimeDomain::kSeconds);
    EXPECT_EQ(track->getSignatureNode()->getTimeDomain().signatureTrack, nullptr);
    // The domain's reference on the track went with it.
    EXPECT_EQ(track->getRefCount(), 1);
    track->release();
    root->release();
}

TEST(MSignatureTrackEventTest, registrationsAndName) {
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    // Both ids make a track that converts at once: tick 1920 is bar 1, so it already has a
    // signature. Made by class name, further down, the track holds no events.
    for (const TUID& id : {TSignatureTrack::classId, MSignatureTrackEvent::secondClassId}) {
        FUnknown* made = factory->createInstance(id);
        ASSERT_NE(made, nullptr);
        auto* map = static_cast<TSignatureTrack*>(made);
        TBarInfo info;
        ASSERT_TRUE(map->getBarInfo(1920, info));
        EXPECT_EQ(info.bar, 1);
        TSignatureTrack* again = nullptr;
        // The second interface id leads to the same interface and adds a reference of its own.
        ASSERT_EQ(made->queryInterface(MSignatureTrackEvent::secondIid, reinterpret_cast<void**>(&again)),
                  kResultOk);
        EXPECT_EQ(again, map);
        again->release();
        made->release();
    }
    FUnknown* event = factory->createInstance(MTimeSignatureEvent::classId);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(static_cast<ISignatureEvent*>(event)->getDenominator(), 4);
    event->release();
    for (const char* name : {"MSignatureTrackEvent", "TSignatureTrack"}) {
        FUnknown* made = factory->createInstance(name);
        ASSERT_NE(made, nullptr) << name;
        CmObject* object = castToCmObject(made);
        ASSERT_TRUE(object && object->isTypeOf("MSignatureTrackEvent")) << name;
        EXPECT_EQ(static_cast<MSignatureTrackEvent*>(object)->getSignatureNode()->getEventCount(), 0);
        made->release();
    }
    // The version decides what a load expects: object records carry it, while an archive without
    // them reports 0 and the track then reads the layout without extra numbers.
    EXPECT_EQ(MSignatureTrackEvent::metaClass.getVersion(), 2);

    MSignatureTrackEvent* track = makeSignatureTrack({{0, 4, 4}});
    EXPECT_EQ(std::u16string(track->getName()), u"Signature");
    track->setName(u"Meter");
    EXPECT_EQ(std::u16string(track->getName()), u"Meter");
    auto* plain = new MListNode;
    // The track takes no plain list as its data node. The refused node still belongs to the test,
    // which releases it.
    EXPECT_FALSE(track->setDataNode(plain));
    plain->release();
    EXPECT_EQ(track->getTrackFlags() & (MTrackEvent::kNoTrackNumber | MTrackEvent::kNotPlayable),
              MTrackEvent::kNoTrackNumber | MTrackEvent::kNotPlayable);
    EXPECT_TRUE(track->getFlags() & MEvent::kNotSizable);
    track->release();
}

TEST(MSignatureTrackEventTest, attributeFormRoundTripsThroughXml) {
    MSignatureTrackEvent* track = makeSignatureTrack({{0, 4, 4}, {2, 3, 4}, {5, 7, 8}});
    auto* second = static_cast<MTimeSignatureEvent*>(firstSignature(*track)->getNext());
    // Sub-numerators 0 and 2 are set and 1 is left at 0, so a restore that shifts them by one
    // place would be noticed.
    second->setSubNumerator(0, 2);
    second->setSubNumerator(2, 1);
    second->setSignatureFlags(3);
    track->setAttributeInt(0x41424344, 12);

    FAttributes tree;
    // The test keeps its own reference to the track, goes on using it below and releases it at the
    // end.
    tree.setObject(MRoot::kSignatureTrackKey, track, false);
    FMemoryStream stream;
    {
        // The block ends the archive before the stream's bytes are read.
        FXmlRootArchive archive(&stream, 1);
        ASSERT_TRUE(archive.writeTree("Project", &tree));
    }
    const std::string document = streamBytes(stream);
    EXPECT_TRUE(passesXmllint(document));
    // Every signature carries its start for readers that go by positions.
    EXPECT_NE(document.find("\"Position\" value=\"3840\""), std::string::npos) << document;
    // The 7/8 at bar 5 starts three 3/4 bars after 3840: 3840 + 3 * 1440 = 8160.
    EXPECT_NE(document.find("\"Position\" value=\"8160\""), std::string::npos);
    int64 left = 0;
    // The starts are put on the events for the save alone, and none may be left on them
    // afterwards.
    EXPECT_FALSE(second->getTemporaryPosition(left));

    // Declared outside the block so that the restored objects outlive the archive that read them.
    FAttributes back;
    {
        FMemoryStream input;
        fillStream(input, document);
        FXmlRootArchive archive(&input, 0);
        ASSERT_TRUE(archive.readTree("Project", &back));
    }
    CmObject* object = back.getObject(MRoot::kSignatureTrackKey);
    ASSERT_TRUE(object && object->isTypeOf("MSignatureTrackEvent"));
    auto* restored = static_cast<MSignatureTrackEvent*>(object);
    EXPECT_EQ(signaturesOf(*restored), signaturesOf(*track));
    auto* copy = static_cast<MTimeSignatureEvent*>(firstSignature(*restored)->getNext());
    EXPECT_EQ(copy->getSubNumerator(0), 2);
    EXPECT_EQ(copy->getSubNumerator(1), 0);
    EXPECT_EQ(copy->getSubNumerator(2), 1);
    EXPECT_EQ(copy->getSignatureFlags(), 3);
    EXPECT_TRUE(firstSignature(*restored)->getFlags() & MTimeSignatureEvent::kBarZero);
    EXPECT_FALSE(copy->getFlags() & MTimeSignatureEvent::kBarZero);
    ASSERT_NE(restored->findAttribute(0x41424344), nullptr);
    TBarInfo info;
    // Bar 5 is in 7/8 and lasts 1680 ticks, so this is exactly the start of bar 6. It also shows
    // that a restore publishes the map.
    ASSERT_TRUE(restored->getBarInfo(8160 + 1680, info));
    EXPECT_EQ(info.bar, 6);
    restored->release();

    // A partial save writes the first signature only.
    saveFilterFlags = kSaveFirstEventOnly;
    FAttributes partial;
    track->storeAttributes(partial);
    // The filter is global, so it is set back at once; otherwise every later save in this program
    // would write one signature only.
    saveFilterFlags = 0;
    EXPECT_EQ(partial.getListCount("SignatureEvent"), 1);
    firstSignature(*track)->clearTemporaryPosition();
    track->release();
}

TEST(MSignatureTrackEventTest, restoreTakesBarsFromPositionsAndNeverLeavesTheTrackEmpty) {
    // As a file that names positions instead of bars gives them: each event restores from its
    // own attributes, then the track from the list.
    struct Stored {
        int64 position;
        int16 numerator, denominator;
    };
    FAttributes tree;
    // Each start is turned into a bar by the signatures before it: 3840 is two 4/4 bars, so bar 2,
    // and 6720 - 3840 = 2880 is two 3/4 bars more, so bar 4.
    for (const Stored& s : std::vector<Stored>{{0, 4, 4}, {3840, 3, 4}, {6720, 5, 8}}) {
        FAttributes own;
        own.setInt("Position", s.position);
        own.setInt("Numerator", s.numerator);
        own.setInt("Denominator", s.denominator);
        // Made with numbers that appear nowhere in the stored data, so anything the restore fails
        // to set would show.
        auto* event = new MTimeSignatureEvent(9, 1, 1);
        event->restoreAttributes(own);
        tree.addToObjectList("SignatureEvent", event, true);
    }
    // The track is not empty beforehand: its 2/2 signatures have to be replaced, not mixed with
    // the restored ones.
    MSignatureTrackEvent* track = makeSignatureTrack({{0, 2, 2}, {7, 2, 2}});
    EXPECT_TRUE(track->restoreAttributes(tree));
    EXPECT_EQ(signaturesOf(*track), (std::vector<Signature>{{0, 4, 4}, {2, 3, 4}, {4, 5, 8}}));
    expectKeptInvariants(*track);
    int64 position = 0;
    EXPECT_FALSE(firstSignature(*track)->getTemporaryPosition(position));
    track->release();

    // Nothing to read, or a list that starts with something else: one 4/4 at bar 0.
    for (bool foreign : {false, true}) {
        FAttributes list;
        // An attribute list stands where a signature event is expected. It must not be taken for
        // one.
        if (foreign) list.addToObjectList("SignatureEvent", new FAttributes, true);
        MSignatureTrackEvent* emptied = makeSignatureTrack({{0, 3, 4}});
        emptied->restoreAttributes(list);
        EXPECT_EQ(signaturesOf(*emptied), (std::vector<Signature>{{0, 4, 4}}));
        EXPECT_TRUE(firstSignature(*emptied)->getFlags() & MTimeSignatureEvent::kBarZero);
        emptied->release();
    }

    // Bars as a crafted file may give them: the lowest signature becomes the one at bar 0,
    // those before the origin or on a bar already taken are dropped, the rest go by bar.
    struct Shape {
        const char* what;
        std::vector<Signature> stored;
        std::vector<Signature> expected;
    };
    // Only the lowest signature is moved to bar 0: with bars 3 and 6 given, the second stays at 6
    // and does not shift by three. Of two signatures on one bar the earlier in the list wins. When
    // all of them are dropped the track gets its default 4/4.
    for (const Shape& c : std::vector<Shape>{
             {"first not at bar 0", {{3, 5, 4}, {6, 7, 8}}, {{0, 5, 4}, {6, 7, 8}}},
             {"a bar named twice", {{0, 4, 4}, {2, 3, 4}, {2, 6, 8}}, {{0, 4, 4}, {2, 3, 4}}},
             {"bars out of order", {{0, 4, 4}, {5, 3, 4}, {2, 6, 8}}, {{0, 4, 4}, {2, 6, 8}, {5, 3, 4}}},
             {"a bar before the origin", {{0, 4, 4}, {-2, 3, 4}, {1, 6, 8}}, {{0, 4, 4}, {1, 6, 8}}},
             {"only bars before the origin", {{-3, 3, 4}}, {{0, 4, 4}}},
         }) {
        SCOPED_TRACE(c.what);
        FAttributes list;
        for (const Signature& s : c.stored) {
            FAttributes own;
            own.setInt("Bar", s.bar);
            own.setInt("Numerator", s.numerator);
            own.setInt("Denominator", s.denominator);
            auto* event = new MTimeSignatureEvent;
            event->restoreAttributes(own);
            list.addToObjectList("SignatureEvent", event, true);
        }
        // Starts without any signature, so what is found afterwards comes from the list or from
        // the default.
        MSignatureTrackEvent* shaped = makeSignatureTrack({});
        EXPECT_TRUE(shaped->restoreAttributes(list));
        EXPECT_EQ(signaturesOf(*shaped), c.expected);
        expectKeptInvariants(*shaped);
        shaped->release();
    }

    // Missing numbers restore as 0 and are kept; the arithmetic counts them as 4/4.
    FAttributes bare;
    bare.setInt("Bar", 0);
    auto* event = new MTimeSignatureEvent;
    event->restoreAttributes(bare);
    FAttributes one;
    one.addToObjectList("SignatureEvent", event, true);
    MSignatureTrackEvent* zero = makeSignatureTrack({});
    zero->restoreAttributes(one);
    EXPECT_EQ(signaturesOf(*zero), (std::vector<Signature>{{0, 0, 0}}));
    TBarInfo info;
    ASSERT_TRUE(zero->getBarInfo(5000, info));
    // Counted as 4/4, 5000 is 1160 ticks into bar 2, which starts at 3840, and so in beat 2. It
    // lies past the middle of the bar at 4800 and therefore snaps on to 5760.
    EXPECT_EQ(info.bar, 2);
    EXPECT_EQ(info.beat, 2);
    EXPECT_EQ(zero->snapToBar(5000, 0, 0), 5760);
    zero->release();
}

TEST(MSignatureTrackEventTest, binaryFormMatchesItsBytesAndReadsBack) {
    MSignatureTrackEvent* track = makeSignatureTrack({{0, 4, 4}, {2, 3, 4}, {5, 7, 8}});
    auto* second = static_cast<MTimeSignatureEvent*>(firstSignature(*track)->getNext());
    second->setSubNumerator(0, 2);
    second->setSubNumerator(1, -1);
    second->setSignatureFlags(1);
    // Each signature takes 16 bytes: a 32-bit start in ticks, then six 16-bit numbers, namely
    // numerator, denominator, three sub-numerators and the flags. With the count in front and the
    // attribute count behind, that makes 4 + 3 * 16 + 4 = 56 bytes.
    const std::string expected = le32(3) + // count
                                 le32(0) + le16(4) + le16(4) + le16(0) + le16(0) + le16(0) + le16(0) + // 4/4
                                 le32(3840) + le16(3) + le16(4) + le16(2) + le16(-1) + le16(0) + le16(1) +
                                 le32(3840 + 3 * 1440) + le16(7) + le16(8) + le16(0) + le16(0) + le16(0) +
                                 le16(0) + le32(0); // no additional attributes
    EXPECT_EQ(savedBytes(*track), expected);
    // Every number goes through the stream's byte order: swapped, each field is reversed in place.
    {
        FMemoryStream swapped;
        swapped.setByteOrder(1);
        CmBinaryArchive writer(&swapped, true);
        ASSERT_TRUE(track->save(writer));
        std::string reversed = expected;
        size_t at = 0;
        // Reverses the next field where it stands and moves past it. The calls below must follow
        // the layout field by field, because one wrong width would put all later fields out of
        // step.
        const auto flip = [&](size_t width) {
            std::reverse(reversed.begin() + long(at), reversed.begin() + long(at + width));
            at += width;
        };
        flip(4);
        for (int32 i = 0; i < 3; i++) {
            flip(4);
            for (int32 k = 0; k < 6; k++) flip(2);
        }
        flip(4);
        EXPECT_EQ(streamBytes(swapped), reversed);
    }

    // Through the archive's object records (class version 2) everything comes back.
    FMemoryStream stream;
    // Added only now, since the byte comparisons above expect an attribute count of 0.
    track->setAttributeInt(0x41424344, 12);
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(track));
    }
    // The writer is gone by now; reading starts again at the first byte.
    stream.rewind();
    CmObject* object = nullptr;
    {
        CmBinaryArchive reader(&stream, false);
        object = reader.readObject("MSignatureTrackEvent");
        EXPECT_EQ(reader.getStatus(), 0);
    }
    ASSERT_NE(object, nullptr);
    auto* back = static_cast<MSignatureTrackEvent*>(object);
    EXPECT_EQ(signaturesOf(*back), signaturesOf(*track));
    auto* copy = static_cast<MTimeSignatureEvent*>(firstSignature(*back)->getNext());
    EXPECT_EQ(copy->getSubNumerator(1), -1);
    EXPECT_EQ(copy->getSignatureFlags(), 1);
    EXPECT_NE(back->findAttribute(0x41424344), nullptr);
    back->release();

    // The first layout has no extra numbers: bars come from the positions alone.
    MSignatureTrackEvent* old = makeSignatureTrack({});
    // Here a signature has just its start, numerator and denominator, and no attribute count
    // follows. A 6/8 bar lasts 1440 ticks, so a start of 4320 is bar 3.
    EXPECT_TRUE(loadBytes(*old, le32(2) + le32(0) + le16(6) + le16(8) + le32(1440 * 3) + le16(2) + le16(2)));
    EXPECT_EQ(signaturesOf(*old), (std::vector<Signature>{{0, 6, 8}, {3, 2, 2}}));
    old->release();
    track->release();
}

TEST(MSignatureTrackEventTest, craftedArchivesFailCleanlyAndKeepATrack) {
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
        std::vector<Signature> expected;
    };
    // With no count to read the track keeps its 3/4. Once a count has been read the old content is
    // gone, and even a failed load leaves what was read in full or else the default 4/4. In the
    // truncated case the second signature has a start but no numbers and is left out. A start of
    // 100 falls into bar 0, which is taken, so that signature is dropped.
    const std::vector<Case> cases = {
        {"no count", "", false, {{0, 3, 4}}},
        {"a count of nothing", le32(0), true, {{0, 4, 4}}},
        {"a negative count", le32(-5), true, {{0, 4, 4}}},
        {"a huge count and no data", le32(INT32_MAX), false, {{0, 4, 4}}},
        {"truncated after one", le32(3) + le32(0) + le16(4) + le16(4) + le32(1920), false, {{0, 4, 4}}},
        {"numerator 0 and denominator 4096",
         le32(2) + le32(0) + le16(0) + le16(4096) + le32(3840) + le16(3) + le16(4),
         true,
         {{0, 0, 4096}, {2, 3, 4}}},
        // A signature that would start before the origin or share a bar is dropped; out of order
        // ones take their place by bar.
        {"positions that go back",
         le32(2) + le32(0) + le16(4) + le16(4) + le32(-3840) + le16(3) + le16(4),
         true,
         {{0, 4, 4}}},
        {"two signatures in one bar",
         le32(3) + le32(0) + le16(4) + le16(4) + le32(100) + le16(3) + le16(4) + le32(3840) + le16(5) +
             le16(4),
         true,
         {{0, 4, 4}, {2, 5, 4}}},
        {"positions out of order",
         le32(3) + le32(0) + le16(4) + le16(4) + le32(7680) + le16(3) + le16(4) + le32(3840) + le16(5) +
             le16(4),
         true,
         {{0, 4, 4}, {2, 5, 4}, {4, 3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MSignatureTrackEvent* track = makeSignatureTrack({{0, 3, 4}});
        AllocationCount count;
        EXPECT_EQ(loadBytes(*track, c.bytes), c.loads);
        // The count in the data must not decide how much is set aside: INT32_MAX signatures are
        // announced there with nothing behind them.
        EXPECT_LT(count.made(), 64);
        EXPECT_EQ(signaturesOf(*track), c.expected);
        expectKeptInvariants(*track);
        // Whatever was read, conversions answer finite values.
        TBarInfo info;
        // One position before the origin, the origin itself, one among the signatures and one far
        // behind them all.
        for (double position : {-5000.0, 0.0, 4800.0, 1e12}) {
            ASSERT_TRUE(track->getBarInfo(position, info));
            EXPECT_TRUE(std::isfinite(info.tick));
            EXPECT_LE(info.barStart, position);
            // A bar of no length, as a numerator of 0 would give if taken literally, must not come
            // out of the arithmetic.
            EXPECT_GT(info.barEnd, info.barStart);
        }
        EXPECT_TRUE(std::isfinite(track->getBarPosition(-7, 3, 0)));
        track->release();
    }
}

// The event interface of a signature event and of the signature track names the kind
// "signature" in any case, besides the base kinds.
TEST(MSignatureTrackEventTest, signatureEventsAndTheTrackAnswerTheSignatureKind) {
    // In each row the first answer is the event's and the second the track's: "track" is a kind of
    // the track but not of a signature event, and "signatures" shows that a longer name does not
    // match.
    expectEventAndTrackKinds(new MTimeSignatureEvent, new MSignatureTrackEvent,
                             {
                                 {"signature", true, true},
                                 {"Signature", true, true},
                                 {"SIGNATURE", true, true},
                                 {"signatures", false, false},
                                 {"tempo", false, false},
                                 {"track", false, true},
                                 {"part", false, false},
                             });
}
