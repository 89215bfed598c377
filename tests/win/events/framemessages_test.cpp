/*
 * Checks the helpers behind the frame's messages: the frame's class name, the document named on a
 * command line or handed over through a global atom, the answer to a readiness query, and the
 * count of wheel steps. The atom test depends on shared state, because taking a document uses up
 * its atom; the others compare results with expected values.
 */
#include "sequencer/win/events/framemessages.h"

#include "sequencer/win/plat/atomtable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace framemessages;

TEST(FrameMessages, FrameClassName) {
    EXPECT_EQ(frameClassName(1, "Marrick Live", "/opt/marrick/bin/MarrickLive"), "QeltMain MarrickLive");
    // Only the last part of the path counts, without its extension; the dot in the folder m.2 must
    // not be where the name is cut.
    EXPECT_EQ(frameClassName(0, "Marrick Live", "/opt/m.2/MarrickLive.bin"), "QeltMain MarrickLive");
    EXPECT_EQ(frameClassName(kEmbeddedMode, "Marrick Live", "/opt/MarrickLive"),
              "Marrick LiveFrameWindowClass");
}

TEST(FrameMessages, DocumentArgumentOfCommandLine) {
    struct Case {
        std::u16string line;
        std::u16string argument;
    };
    const Case cases[] = {
        // The quotes around a path with blanks stay; the receiver removes them.
        {u"\"/opt/Marrick Live/run\" \"/home/a/My Song.mlp\"", u"\"/home/a/My Song.mlp\""},
        {u"\"/opt/run\" /home/a/song.mlp", u"/home/a/song.mlp"},
        {u"\"/opt/run\"", u""},
        {u"\"/opt/run\" ", u""},
        // An opening quote that is never closed: no argument.
        {u"\"/opt/Marrick Live/run /home/a/song.mlp", u""},
        {u"/opt/run /home/a/song.mlp", u"/home/a/song.mlp"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(documentArgument(c.line), c.argument) << std::string(c.line.begin(), c.line.end());
}

TEST(FrameMessages, HandedOverDocumentIsReadOnceAndTheAtomDeleted) {
    const std::u16string path(u"/home/a/My Song.mlp");
    const uint16 atom = plat::globalAddAtom(path);
    ASSERT_NE(atom, 0);
    EXPECT_EQ(takeHandedOverDocument(atom), path);
    char16 buffer[8];
    // A length of 0 means the atom no longer has a name: the first take deleted it, so the second
    // returns an empty string.
    EXPECT_EQ(plat::globalGetAtomName(atom, buffer, 8), 0u);
    EXPECT_EQ(takeHandedOverDocument(atom), u"");
    EXPECT_EQ(takeHandedOverDocument(0), u"");

    // The longest name the seam hands over comes through whole.
    const std::u16string longest(kMaxHandOverUnits, u'x');
    const uint16 big = plat::globalAddAtom(longest);
    ASSERT_NE(big, 0);
    EXPECT_EQ(takeHandedOverDocument(big), longest);
}

TEST(FrameMessages, ReadinessAnswer) {
    struct Case {
        ReadinessState state;
        uint32 answer;
    };
    // The fields are controller, quitting, application, mode and window count. Quitting or a
    // missing controller gives 0 even with 3 windows open, while mode 1 with no window is still
    // ready if there is no application.
    const Case cases[] = {
        {{true, false, true, 1, 1}, kInstanceReadyAnswer},
        // Mode 1 with no window open yet: a second start runs on its own.
        {{true, false, true, 1, 0}, 0},
        {{true, false, true, 0, 0}, kInstanceReadyAnswer},
        {{true, false, false, 1, 0}, kInstanceReadyAnswer},
        {{true, true, true, 1, 3}, 0},
        {{false, false, true, 0, 3}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readinessAnswer(c.state), c.answer)
            << c.state.controllerExists << c.state.quitting << c.state.hasApplication << " mode "
            << c.state.applicationMode << " windows " << c.state.desktopWindowCount;
}

TEST(FrameMessages, WheelStepsRoundAwayFromZero) {
    struct Case {
        int16 delta;
        int32 steps;
    };
    // One step is 120 units and a started step counts as a whole one: 121 gives 2 and -241 gives
    // -3.
    const Case cases[] = {{60, 1},  {-60, -1},  {120, 1}, {-120, -1}, {240, 2},
                          {121, 2}, {-241, -3}, {0, 0},   {1, 1}};
    for (const Case& c : cases) {
        // The delta sits in the high word. Going through uint16 keeps the sign from spreading: -60
        // becomes 0xFFC4, where widening it directly would also set the bits above that word.
        const uint64 wParam = (uint64(uint16(c.delta)) << 16) | 0x0008; // a button held in the low word
        EXPECT_EQ(wheelSteps(wParam), c.steps) << c.delta;
    }
}

} // namespace
