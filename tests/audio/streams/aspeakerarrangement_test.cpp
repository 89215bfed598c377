// Speaker arrangements: named layouts and their recognition, list edits and their change
// signals, the two masks, set operations, the binary and attribute forms with the edition's
// surround limits, and the layout menus.
#include "sequencer/audio/streams/aspeakerarrangement.h"

#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/project/mdevicetrackevent.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/edition/limitationreports.h"
#include "tests/support/bytes.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using S = ASpeakerProperty;
using A = ASpeakerArrangement;
using Types = std::vector<int32>;

// An arrangement that counts the change signals it sends.
class CountingArrangement : public ASpeakerArrangement {
public:
    using ASpeakerArrangement::ASpeakerArrangement;
    // Counts one kind of message and passes all of them on, so the arrangement behaves as usual.
    // Signals sent while the base constructor runs do not arrive here, as C++ does not call an
    // override of a derived class at that point.
    void notifyChanged(int32 message) override {
        if (message == kChanged) ++changes;
        ASpeakerArrangement::notifyChanged(message);
    }
    int32 changes = 0;
};

// Gives the types as stored, in list order. The class itself treats 0, 1 and -1 as one speaker, so
// comparing these lists is stricter than comparing arrangements with ==.
Types typesOf(const A& arrangement) {
    Types types;
    for (int32 i = 0; i < arrangement.getSpeakerCount(); ++i)
        types.push_back(arrangement.getSpeakerAt(i)->getType());
    return types;
}

// Built with plain appends: no sorting, no duplicate check.
void arrangementFill(A& arrangement, const Types& types) {
    // Filling may send signals of its own, so tests that count them set changes back to 0
    // afterwards.
    arrangement.clear();
    for (int32 type : types) arrangement.appendSpeaker(type);
}

// Gives a list in just the order written, repeats included. addSpeaker could not build such lists,
// as it sorts and skips speakers already present.
A made(const Types& types) {
    A arrangement;
    arrangementFill(arrangement, types);
    return arrangement;
}

// getName and getTypeName answer null for a list without a layout; the replacement text lets a
// comparison fail readably instead of crashing.
std::string arrangementText(const char16* wide) {
    return wide ? utf8(wide) : "(none)";
}

// The items of a menu: titles, "-" for separators, a submenu's items in brackets.
std::string describe(const UMenu& menu) {
    // Calls itself for submenus, so nested menus become one line. An empty submenu still shows, as
    // in "Mono, -, More... []".
    std::string out;
    for (int32 i = 0; i < menu.countItems(); ++i) {
        const UMenuItem* item = menu.getItem(i);
        if (!out.empty()) out += ", ";
        if (item->isSeparator()) {
            out += "-";
        } else {
            out += utf8(item->getTitle());
            if (item->getSubMenu()) out += " [" + describe(*item->getSubMenu()) + "]";
        }
    }
    return out;
}

// Each test starts from an empty edition store, in which every switch counts as off.
class SpeakerArrangementTest : public testing::Test {
protected:
    // The store and the reports are static and shared by the whole test program. They are cleared
    // before each test and again after it, so that no edition leaks into tests that do not use
    // this fixture.
    void SetUp() override {
        EditionStore::clear();
        LimitationReports::clear();
    }
    void TearDown() override {
        EditionStore::clear();
        LimitationReports::clear();
    }

    static void useProductTable() {
        // Clears first, so that rows of an edition chosen earlier in the same test do not stay
        // behind.
        EditionStore::clear();
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
    // Turns surround on, with or without the limit of six channels. Tests that restore more than
    // two speakers and want them all back need this with false, since without surround they would
    // get Stereo.
    static void useSurround(bool sixChannelMax) {
        EditionStore::clear();
        const EditionRow table[] = {{EditionKey::kSurround, 1},
                                    {EditionKey::kSurroundSixChannelMax, sixChannelMax ? 1.0f : 0.0f}};
        // The number of rows is passed by hand and must follow the table above.
        EditionStore::loadEditionTable(table, 2);
    }
    static std::vector<std::string> reports() {
        std::vector<std::string> out;
        for (const String& queued : LimitationReports::takeTexts()) out.push_back(utf8(queued));
        return out;
    }
};

using ASpeakerArrangementLayouts = SpeakerArrangementTest;
using ASpeakerArrangementEdits = SpeakerArrangementTest;
using ASpeakerArrangementMasks = SpeakerArrangementTest;
using ASpeakerArrangementStorage = SpeakerArrangementTest;
using ASpeakerArrangementMenus = SpeakerArrangementTest;

} // namespace

TEST_F(ASpeakerArrangementLayouts, setTypeBuildsEachLayoutInSpeakerOrderAndRecognisesIt) {
    struct Case {
        int32 type;
        const char* name;
        const char* speakerText;
        Types speakers;
    };
    // Within a layout, speakers stand by ascending type. That is why 8.0 Cine ends with Cs (9)
    // after Lc Rc (7, 8), while 8.0 Music has Cs before Sl Sr (10, 11).
    const Case cases[] = {
        {0, "Mono", "M", {0}},
        {1, "Stereo", "L R", {1, 2}},
        {2, "Stereo (Ls Rs)", "Ls Rs", {5, 6}},
        {3, "Stereo (Lc Rc)", "Lc Rc", {7, 8}},
        {4, "Stereo (Sl Sr)", "Sl Sr", {10, 11}},
        {5, "Stereo (C Lfe)", "C Lfe", {3, 4}},
        {6, "LRC", "L R C", {1, 2, 3}},
        {7, "LRS", "L R S", {1, 2, 9}},
        {8, "LRC+Lfe", "L R C Lfe", {1, 2, 3, 4}},
        {9, "LRS+Lfe", "L R Lfe S", {1, 2, 4, 9}},
        {10, "LRCS", "L R C S", {1, 2, 3, 9}},
        {11, "Quadro", "L R Ls Rs", {1, 2, 5, 6}},
        {12, "LRCS+Lfe", "L R C Lfe S", {1, 2, 3, 4, 9}},
        {13, "Quadro+Lfe", "L R Lfe Ls Rs", {1, 2, 4, 5, 6}},
        {14, "5.0", "L R C Ls Rs", {1, 2, 3, 5, 6}},
        {15, "5.1", "L R C Lfe Ls Rs", {1, 2, 3, 4, 5, 6}},
        {16, "6.0 Cine", "L R C Ls Rs Cs", {1, 2, 3, 5, 6, 9}},
        {17, "6.0 Music", "L R Ls Rs Sl Sr", {1, 2, 5, 6, 10, 11}},
        {18, "6.1 Cine", "L R C Lfe Ls Rs Cs", {1, 2, 3, 4, 5, 6, 9}},
        {19, "6.1 Music", "L R Lfe Ls Rs Sl Sr", {1, 2, 4, 5, 6, 10, 11}},
        {20, "7.0 Cine", "L R C Ls Rs Lc Rc", {1, 2, 3, 5, 6, 7, 8}},
        {21, "7.0 Music", "L R C Ls Rs Sl Sr", {1, 2, 3, 5, 6, 10, 11}},
        {22, "7.1 Cine", "L R C Lfe Ls Rs Lc Rc", {1, 2, 3, 4, 5, 6, 7, 8}},
        {23, "7.1 Music", "L R C Lfe Ls Rs Sl Sr", {1, 2, 3, 4, 5, 6, 10, 11}},
        {24, "8.0 Cine", "L R C Ls Rs Lc Rc Cs", {1, 2, 3, 5, 6, 7, 8, 9}},
        {25, "8.0 Music", "L R C Ls Rs Cs Sl Sr", {1, 2, 3, 5, 6, 9, 10, 11}},
        {26, "8.1 Cine", "L R C Lfe Ls Rs Lc Rc Cs", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {27, "8.1 Music", "L R C Lfe Ls Rs Cs Sl Sr", {1, 2, 3, 4, 5, 6, 9, 10, 11}},
        {28, "10.2", "L R C Lfe Ls Rs Tfl Tfc Tfr Trl Trr Lfe2", {1, 2, 3, 4, 5, 6, 13, 14, 15, 16, 18, 19}},
        {30,
         "12.2",
         "L R C Lfe Ls Rs Lc Rc Tfl Tfc Tfr Trl Trr Lfe2",
         {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 18, 19}},
        {31, "Cube", "L R Ls Rs Tfl Tfr Trl Trr", {1, 2, 5, 6, 13, 15, 16, 18}},
        {32, "BFormat", "W X Y Z", {20, 21, 22, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const A arrangement(c.type);
        EXPECT_EQ(typesOf(arrangement), c.speakers);
        // The type is worked out from the speakers in the list, so each layout built by number
        // must also be told apart from all the others.
        EXPECT_EQ(arrangement.getType(), c.type);
        EXPECT_EQ(arrangementText(arrangement.getName()), c.name);
        EXPECT_EQ(arrangementText(A::getTypeName(c.type)), c.name);
        // With true as second argument the static call answers the short names of the speakers in
        // place of the layout's name.
        EXPECT_EQ(arrangementText(A::getTypeName(c.type, true)), c.speakerText);
    }
}

TEST_F(ASpeakerArrangementLayouts, typeWithoutLayoutLeavesTheListEmptyWithoutSignal) {
    // 29 is a gap in the numbering between 10.2 and 12.2, and 33 is the first number after
    // BFormat.
    for (int32 type : {29, -1, 40, 33, INT32_MIN}) {
        SCOPED_TRACE(type);
        // Starts from 5.1 so that an empty list proves the old speakers were dropped, not just
        // that nothing was added.
        CountingArrangement arrangement(A::k51);
        arrangement.changes = 0;
        arrangement.setType(type);
        EXPECT_EQ(arrangement.getSpeakerCount(), 0);
        // The list did change here, from six speakers to none, yet nobody is told. Code that
        // follows an arrangement by its signals does not hear of this, whereas clear() does
        // signal.
        EXPECT_EQ(arrangement.changes, 0);
        EXPECT_EQ(arrangement.getType(), A::kNoType);
        EXPECT_EQ(arrangement.getName(), nullptr);
        EXPECT_EQ(A::getTypeName(type), nullptr);
        EXPECT_EQ(A::getTypeName(type, true), nullptr);
    }
}

TEST_F(ASpeakerArrangementLayouts, recognisesLayoutsByCountAndKeySpeakers) {
    struct Case {
        Types speakers;
        int32 type;
    };
    // Recognition goes by the count first and then by a few key speakers, not by the full list.
    // Five speakers with Lfe and no Center are Quadro+Lfe even when the other two are 12 and 13.
    // Five with neither Lfe nor Center have no type. Lists of 10 and 13 speakers match no layout
    // at all, as no layout has that many.
    const Case cases[] = {
        {{}, -1},
        {{S::kTopMiddle}, 0}, // one speaker of any kind is mono
        {{-4}, 0},
        {{2, 1}, 1},
        {{12, 13}, -1},
        {{4, 12}, 5},
        {{1, 2, 4}, -1},
        {{2, 3, 9}, -1},
        {{1, 3, 9}, 6}, // Left and Center come first
        {{23, 22, 21, 20}, 32},
        {{1, 2, 12, 13}, 11}, // four without Lfe, W or Center: Quadro
        {{1, 2, 5, 6, 12}, -1},
        {{1, 2, 4, 12, 13}, 13},
        {{1, 2, 5, 6, 12, 13}, -1},
        {{1, 2, 4, 5, 6, 12, 13}, -1},
        {{1, 2, 5, 6, 12, 13, 14}, -1},
        {{1, 2, 5, 6, 12, 14, 15, 16}, -1},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, -1},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(made(c.speakers).getType(), c.type) << testing::PrintToString(c.speakers);
}

TEST_F(ASpeakerArrangementEdits, monoLeftAndSpeakerOneAreTheSameSpeaker) {
    CountingArrangement arrangement(A::kMono);
    arrangement.changes = 0;
    // Left counts as the Mono already present, and so does speaker 1 below, so the list stays as
    // it is.
    arrangement.addSpeaker(S::kLeft);
    arrangement.addSpeaker(-1);
    EXPECT_EQ(typesOf(arrangement), Types{S::kMono});
    EXPECT_EQ(arrangement.changes, 2) << "adding nothing still signals";
    EXPECT_TRUE(arrangement.hasSpeaker(S::kLeft));
    EXPECT_TRUE(arrangement.hasSpeaker(-1));
    // Right is a speaker of its own; only 0, 1 and -1 fall together.
    EXPECT_FALSE(arrangement.hasSpeaker(S::kRight));
    EXPECT_EQ(arrangement.getChannelMask(), 0x1u);
}

TEST_F(ASpeakerArrangementEdits, addSpeakerInsertsInSpeakerOrder) {
    A arrangement;
    for (int32 type : Types{6, 1, S::kUndefined, -3, 4, 2}) arrangement.addSpeaker(type);
    // The order goes by speaker number without the sign, so -3 stands between 2 and 4. kUndefined
    // comes before all others.
    EXPECT_EQ(typesOf(arrangement), (Types{S::kUndefined, 1, 2, -3, 4, 6}));
}

TEST_F(ASpeakerArrangementEdits, channelCountMakesNumberedSpeakers) {
    CountingArrangement arrangement(A::k51);
    arrangement.changes = 0;
    arrangement.setChannelCount(3);
    EXPECT_EQ(typesOf(arrangement), (Types{-1, -2, -3}));
    // Two signals for the whole call, not one per speaker: the test with 32767 channels expects
    // the same number.
    EXPECT_EQ(arrangement.changes, 2);
    std::vector<std::string> names, shortNames;
    for (int32 i = 0; i < 3; ++i) {
        String name, shortName;
        arrangement.getSpeakerAt(i)->getName(name);
        arrangement.getSpeakerAt(i)->getShortName(shortName);
        names.push_back(utf8(name));
        shortNames.push_back(utf8(shortName));
    }
    // The number in the name is the type without its sign, so speaker -2 is "Speaker 2" and "S2".
    EXPECT_EQ(names, (std::vector<std::string>{"Speaker 1", "Speaker 2", "Speaker 3"}));
    EXPECT_EQ(shortNames, (std::vector<std::string>{"S1", "S2", "S3"}));
    // Three speakers fill the three lowest bits.
    EXPECT_EQ(arrangement.getPlugSpeakerMask(), 0x7u);
    // Recognition counts speakers 1 and 3 as Left and Center.
    EXPECT_EQ(arrangement.getType(), A::kLRC);

    // Zero and negative counts empty the list; neither is an error.
    for (int32 count : {0, -5}) {
        arrangement.setChannelCount(count);
        EXPECT_EQ(arrangement.getSpeakerCount(), 0) << count;
    }
}

// A file may declare up to 32767 channels; its default arrangement is made at once, each speaker
// being the next speaker type after those before it.
TEST_F(ASpeakerArrangementEdits, channelCountOfTheWidestFileNumbersEverySpeaker) {
    const int32 widest = 32767;
    CountingArrangement arrangement;
    arrangement.changes = 0;
    arrangement.setChannelCount(widest);
    ASSERT_EQ(arrangement.getSpeakerCount(), widest);
    EXPECT_EQ(arrangement.changes, 2);
    // Asserts instead of expecting, so that a mistake in numbering stops at the first wrong
    // speaker and does not print thousands of failures.
    for (int32 i = 0; i < widest; ++i) ASSERT_EQ(arrangement.getSpeakerTypeAt(i), -(i + 1)) << i;
    // The last speaker is -32767, so the next would be -32768.
    EXPECT_EQ(arrangement.getNextSpeakerType(), -(widest + 1));
    A copy(A::kStereo);
    copy.assign(arrangement);
    EXPECT_EQ(typesOf(copy), typesOf(arrangement));
}

TEST_F(ASpeakerArrangementEdits, nextSpeakerTypeFollowsTheGreatestSpeaker) {
    struct Case {
        Types speakers;
        int32 next;
    };
    // The next type keeps the sign of the greatest speaker: after -2 comes -3, after 19 comes 20.
    // Mono counts as 1, so it is followed by 2. kUndefined counts as less than any speaker, so
    // alone it gives 0, the same as an empty list.
    const Case cases[] = {
        {{}, 0},        {{S::kUndefined}, 0},           {{S::kMono}, 2},
        {{-1, -2}, -3}, {{S::kLeft, S::kUndefined}, 2}, {{S::kLfe2}, 20},
        {{-3, 3}, -4}, // the first of equal greatest types decides
        {{3, -3}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(made(c.speakers).getNextSpeakerType(), c.next) << testing::PrintToString(c.speakers);
}

TEST_F(ASpeakerArrangementEdits, renumbersRepeatedSpeakers) {
    struct Case {
        Types speakers;
        Types after;
        bool renumbered;
    };
    // The first of equal speakers stays and the later one becomes a numbered speaker, one above
    // the greatest: in {1, 2, 1} the greatest is 2, so the last turns into -3. {0, 1} is a repeat
    // as well, since Mono and Left are the same speaker.
    const Case cases[] = {
        {{1, 2, 1}, {1, 2, -3}, true}, {{0, 1}, {0, -2}, true},
        {{-1, -1}, {-1, -2}, true},    {{S::kUndefined, S::kUndefined}, {S::kUndefined, 0}, true},
        {{1, 2}, {1, 2}, false},       {{}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.speakers));
        CountingArrangement arrangement;
        arrangementFill(arrangement, c.speakers);
        arrangement.changes = 0;
        EXPECT_EQ(arrangement.renumberDuplicateSpeakers(), c.renumbered);
        EXPECT_EQ(typesOf(arrangement), c.after);
        // One signal for all changes together, and none if there was nothing to renumber.
        EXPECT_EQ(arrangement.changes, c.renumbered ? 1 : 0);
    }
}

TEST_F(ASpeakerArrangementEdits, insertAtTakesIndexesUpToTheCountAndAlwaysSignals) {
    struct Case {
        int32 index;
        Types after;
    };
    // The index may equal the count, which appends: 2 puts the speaker after Left and Right. 3 and
    // -1 are ignored.
    const Case cases[] = {{0, {9, 1, 2}}, {1, {1, 9, 2}}, {2, {1, 2, 9}}, {3, {1, 2}}, {-1, {1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CountingArrangement arrangement(A::kStereo);
        arrangement.changes = 0;
        arrangement.insertSpeakerAt(c.index, 9);
        EXPECT_EQ(typesOf(arrangement), c.after);
        // The signal comes even when the index was refused, so it does not prove that the list has
        // changed.
        EXPECT_EQ(arrangement.changes, 1);
    }
}

TEST_F(ASpeakerArrangementEdits, moveSpeakerOnlyToAnotherValidIndex) {
    struct Case {
        int32 type;
        int32 index;
        Types after;
        int32 changes;
    };
    // The index is the speaker's place once it has been taken out: Left moved to 2 in {1, 2, 3}
    // gives {2, 3, 1}. A move to its present place, to an index outside the list or of a speaker
    // that is not there does nothing and sends no signal.
    const Case cases[] = {
        {3, 0, {3, 1, 2}, 1}, {1, 2, {2, 3, 1}, 1}, {-2, 0, {2, 1, 3}, 1}, // speaker 2 is Right
        {2, 1, {1, 2, 3}, 0}, {2, 3, {1, 2, 3}, 0}, {2, -1, {1, 2, 3}, 0}, {9, 0, {1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " to " + std::to_string(c.index));
        CountingArrangement arrangement(A::kLRC);
        arrangement.changes = 0;
        arrangement.moveSpeaker(c.type, c.index);
        EXPECT_EQ(typesOf(arrangement), c.after);
        EXPECT_EQ(arrangement.changes, c.changes);
    }
}

TEST_F(ASpeakerArrangementEdits, removalsAndClearSignalAsEachOperationDoes) {
    CountingArrangement arrangement(A::k51);
    arrangement.changes = 0;
    arrangement.removeSpeaker(S::kMono); // removes Left, the same speaker
    EXPECT_EQ(typesOf(arrangement), (Types{2, 3, 4, 5, 6}));
    // Removing by type is silent, while removing by index and clearing signal once each. A caller
    // of removeSpeaker has to send the change itself if others need to know.
    EXPECT_EQ(arrangement.changes, 0);
    // A speaker that is not in the list is no error; the count stays at five.
    arrangement.removeSpeaker(S::kTopMiddle);
    EXPECT_EQ(arrangement.getSpeakerCount(), 5);
    arrangement.removeSpeakerAt(0);
    EXPECT_EQ(typesOf(arrangement), (Types{3, 4, 5, 6}));
    EXPECT_EQ(arrangement.changes, 1);
    arrangement.clear();
    EXPECT_EQ(arrangement.getSpeakerCount(), 0);
    EXPECT_EQ(arrangement.changes, 2);
}

TEST_F(ASpeakerArrangementEdits, sortIsStableForSpeakersThatCountAsTheSame) {
    struct Case {
        Types speakers;
        Types sorted;
        int32 changes;
    };
    // -1 and 0 are equal for the sort and keep the order they had. A list of two or more signals
    // even if it was in order already, as {0, 1, -1} shows; with one speaker or none there is no
    // signal.
    const Case cases[] = {
        {{3, -1, 0, S::kUndefined, 2}, {S::kUndefined, -1, 0, 2, 3}, 1},
        {{0, 1, -1}, {0, 1, -1}, 1},
        {{5}, {5}, 0},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.speakers));
        CountingArrangement arrangement;
        arrangementFill(arrangement, c.speakers);
        arrangement.changes = 0;
        arrangement.sortSpeakers();
        EXPECT_EQ(typesOf(arrangement), c.sorted);
        EXPECT_EQ(arrangement.changes, c.changes);
    }
}

TEST_F(ASpeakerArrangementEdits, equalityIgnoresOrderAndCountsSpeakers) {
    EXPECT_TRUE(made({2, 1}) == A(A::kStereo));
    EXPECT_TRUE(made({0}) == made({-1}));
    EXPECT_TRUE(A(A::kStereo) != A(A::k51));
    // The count is compared as well, so a repeated Right makes a difference although no speaker is
    // new.
    EXPECT_TRUE(made({1, 2, 2}) != A(A::kStereo));
    EXPECT_TRUE(A() == A());
    // Each speaker is looked for in the other list, so a repeat may stand for any speaker there.
    EXPECT_TRUE(made({1, 1}) == A(A::kStereo));
    // The operands count here: Right is looked for in {1, 1} and not found, while both Lefts of
    // {1, 1} are found in Stereo.
    EXPECT_FALSE(A(A::kStereo) == made({1, 1}));
}

// Wide arrangements (up to the widest file's 32767 channels) compare alike, quickly.
TEST_F(ASpeakerArrangementEdits, wideArrangementsCompareByNormalisedTypesIgnoringOrder) {
    struct Case {
        const char* name;
        int32 count;
        int32 changedIndex; // -1: none
        int32 changedType;
        bool equal;
    };
    // Each list has as many speakers as the other, so the count alone never decides. Type 7 in
    // place of -7 is still equal, because the sign is ignored. In the fourth row -40 has become a
    // second -1, so speaker 40 finds no partner.
    const Case cases[] = {
        {"reversed", 32767, -1, 0, true},
        {"speaker 1 as Left", 40, 0, S::kLeft, true},
        {"speaker 7 as Lc", 40, 6, S::kLeftOfCenter, true},
        {"speaker 40 given as speaker 1 again", 40, 39, -1, false},
        {"one speaker missing", 32767, 5, -40000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        A mine;
        mine.setChannelCount(c.count);
        Types reversed;
        for (int32 k = c.count; k >= 1; --k) reversed.push_back(-k);
        // Speaker k + 1 stands at index k in the ascending list, so in the reversed one it is at
        // count - 1 - k. For a count of 40 and index 6 that is place 33, which holds -7.
        if (c.changedIndex >= 0) reversed[size_t(c.count - 1 - c.changedIndex)] = c.changedType;
        const A theirs = made(reversed);
        EXPECT_EQ(mine == theirs, c.equal);
        EXPECT_EQ(mine != theirs, !c.equal);
    }
}

TEST_F(ASpeakerArrangementEdits, copiesKeepOrderAndAssignAlwaysSignals) {
    const A source = made({6, 1, -3});
    const A copy(source);
    EXPECT_EQ(typesOf(copy), (Types{6, 1, -3}));
    // Editing a speaker of the copy must not change the source.
    EXPECT_NE(copy.getSpeakerAt(0), source.getSpeakerAt(0)) << "speakers are copied, not shared";

    CountingArrangement target;
    arrangementFill(target, {-3, 6, 1});
    target.changes = 0;
    // Both lists hold the same set of speakers, so the target keeps its own order. A caller that
    // needs the source's order cannot get it from assign alone.
    target.assign(source); // equal already: the order stays
    EXPECT_EQ(typesOf(target), (Types{-3, 6, 1}));
    target.assign(target);
    target.assign(A(A::kLRC));
    EXPECT_EQ(typesOf(target), (Types{1, 2, 3}));
    // One signal for each of the three calls, including the two that changed nothing.
    EXPECT_EQ(target.changes, 3);

    A* cloned = static_cast<A*>(source.clone());
    EXPECT_EQ(typesOf(*cloned), typesOf(source));
    // A clone comes with a reference that belongs to the caller.
    cloned->release();
}

TEST_F(ASpeakerArrangementEdits, speakersOutsideTheListAreNone) {
    const A arrangement(A::kStereo);
    // Bad indexes are answered and not treated as errors: null for the speaker, kUndefined for its
    // type, and -1 when searching for one that is absent.
    EXPECT_EQ(arrangement.getSpeakerAt(2), nullptr);
    EXPECT_EQ(arrangement.getSpeakerAt(-1), nullptr);
    EXPECT_EQ(arrangement.getSpeakerTypeAt(1), S::kRight);
    EXPECT_EQ(arrangement.getSpeakerTypeAt(2), S::kUndefined);
    EXPECT_EQ(arrangement.indexOfSpeaker(S::kCenter), -1);
}

TEST_F(ASpeakerArrangementEdits, setOperationsUseNormalisedTypesAndSortedResults) {
    struct Case {
        Types a;
        Types b;
        Types difference;
        Types intersection;
        Types unionOf;
    };
    // Results are built by adding speaker after speaker, so repeats fall together: {kUndefined, 2,
    // 2} without anything taken away is {kUndefined, 2}. Of two equal speakers the first one added
    // stays, so Mono united with {1, 2} gives {0, 2}.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6}, {1, 2}, {3, 4, 5, 6}, {1, 2}, {1, 2, 3, 4, 5, 6}},
        {{6, 2}, {1, 2, 3}, {6}, {2}, {2, 3, 6, 1}},
        {{0}, {1, 2}, {}, {0}, {0, 2}}, // Mono is Left
        {{-1, -2}, {1, 3}, {-2}, {-1}, {-1, -2, 3}},
        {{S::kUndefined, 2, 2}, {}, {S::kUndefined, 2}, {}, {S::kUndefined, 2}},
        {{}, {5}, {}, {}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " with " + testing::PrintToString(c.b));
        const A a = made(c.a), b = made(c.b);
        // Starts with Quadro, whose speakers must not show up in the result.
        CountingArrangement result(A::kQuadro);
        result.changes = 0;
        a.getDifference(b, result);
        EXPECT_EQ(typesOf(result), c.difference);
        // One signal for emptying the result and one per speaker of the first list, kept or not.
        // 5.1 without Stereo keeps four speakers but sends 7 signals.
        EXPECT_EQ(result.changes, 1 + int32(c.a.size()));
        a.getIntersection(b, result);
        EXPECT_EQ(typesOf(result), c.intersection);
        result.changes = 0;
        a.getUnion(b, result);
        EXPECT_EQ(result.changes, 1 + int32(c.a.size() + c.b.size()));
        // The expected union is written in the order of adding and sorted here, as the real result
        // is sorted.
        A sortedUnion = made(c.unionOf);
        sortedUnion.sortSpeakers();
        EXPECT_EQ(typesOf(result), typesOf(sortedUnion));
    }
}

TEST_F(ASpeakerArrangementEdits, setOperationsMayWriteIntoAnInput) {
    A a(A::k51);
    const A stereo(A::kStereo);
    // The result is also the first operand. It must not be emptied before the speakers have been
    // read, or the difference would be empty.
    a.getDifference(stereo, a);
    EXPECT_EQ(typesOf(a), (Types{3, 4, 5, 6}));
    A b(A::kStereo);
    // Here the result is the second operand, which has to survive until its speakers are read too.
    A(A::kLRC).getUnion(b, b);
    EXPECT_EQ(typesOf(b), (Types{1, 2, 3}));
    A c(A::kQuadro);
    // First operand, second operand and result are one object.
    c.getIntersection(c, c);
    EXPECT_EQ(typesOf(c), (Types{1, 2, 5, 6}));
}

// unite and intersect keep the order of the lists (a bus's channel k is its sources' channel k).
TEST_F(ASpeakerArrangementEdits, uniteAndIntersectKeepListOrder) {
    struct Case {
        Types a;
        Types b;
        Types united;
        Types common;
    };
    // The first list comes whole and in its own order, followed by what only the second one has:
    // {3, 2, 1} with {1, 5} gives {3, 2, 1, 5}. Unlike in getUnion, repeats in the first list
    // stay, so {2, 2} remains {2, 2}. Common speakers keep the order and the types of the first
    // list.
    const Case cases[] = {
        {{3, 2, 1}, {1, 5}, {3, 2, 1, 5}, {1}},
        {{6, 2}, {1, 2, 3}, {6, 2, 1, 3}, {2}},
        {{0}, {2, 1}, {0, 2}, {0}}, // Mono is Left
        {{-2, -1}, {1, -3}, {-2, -1, -3}, {-1}},
        {{}, {5, 4}, {5, 4}, {}},
        {{2, 2}, {}, {2, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " with " + testing::PrintToString(c.b));
        const A a = made(c.a), b = made(c.b);
        CountingArrangement result(A::kQuadro);
        result.changes = 0;
        a.unite(b, result);
        EXPECT_EQ(typesOf(result), c.united);
        // A single signal for the finished result, where getUnion signals for each speaker.
        EXPECT_EQ(result.changes, 1);
        a.intersect(b, result);
        EXPECT_EQ(typesOf(result), c.common);
    }
    // Into an input, and a set-equal result still takes the order.
    A left = made({2, 1});
    // The old and the new content are the same set, {2, 1} and {1, 2}. Going through assign would
    // leave the old order in place, as it does not touch an equal list, and channels would end up
    // on the wrong speakers.
    made({1, 2}).unite(left, left);
    EXPECT_EQ(typesOf(left), (Types{1, 2}));
    A right = made({1, 3});
    made({3, 1}).intersect(right, right);
    EXPECT_EQ(typesOf(right), (Types{3, 1}));
}

TEST_F(ASpeakerArrangementMasks, plugSpeakerMaskBuildsNamedOrNumberedSpeakers) {
    struct Case {
        uint64 mask;
        Types speakers;
    };
    // Up to type 19, speaker n has bit n - 1; bit 19 is Mono, and from 20 on bit and type are the
    // same number, so 0x100000 is 20 and 0x8000000 is 27. One lone Left or Right bit means Mono.
    // If a bit has no named speaker, as bit 28, all set bits are just counted: two bits give {-1,
    // -2}.
    const Case cases[] = {
        {0x3F, {1, 2, 3, 4, 5, 6}},
        {0x1, {0}},
        {0x2, {0}},
        {0x80000, {0}},
        {0x80001, {1}}, // Left stands first; Mono then counts as present
        {0x3, {1, 2}},
        {(uint64(1) << 28) | 0x1, {-1, -2}},
        {uint64(1) << 63, {-1}},
        {0x8000000 | 0x100000, {20, 27}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        CountingArrangement arrangement(A::kCube);
        arrangement.changes = 0;
        arrangement.setPlugSpeakerMask(c.mask);
        EXPECT_EQ(typesOf(arrangement), c.speakers);
        // How many signals are sent is left open; at least one must come, even for an empty mask.
        EXPECT_GE(arrangement.changes, 1);
    }
}

TEST_F(ASpeakerArrangementMasks, plugSpeakerMaskOrsTheSpeakersBits) {
    struct Case {
        Types speakers;
        uint64 mask;
    };
    // The reverse of reading the mask, with the same bits: {-1, 3} gives 0x1 | 0x4 = 0x5.
    // kUndefined adds no bit, so {kUndefined, 27} leaves only bit 27. Numbered and named speakers
    // share the low bits, so the mask does not say which kind it came from.
    const Case cases[] = {
        {{0}, 0x80000},
        {{1, 2, 3, 4, 5, 6}, 0x3F},
        {{-1, -2, -3}, 0x7}, // numbered speaker k keeps bit k-1
        {{-1, 3}, 0x5},
        {{S::kUndefined, 27}, 0x8000000},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(made(c.speakers).getPlugSpeakerMask(), c.mask) << testing::PrintToString(c.speakers);
}

TEST_F(ASpeakerArrangementMasks, channelMaskNamesPositionsOnly) {
    struct Case {
        Types speakers;
        uint32 mask;
    };
    // With both surround speakers the mask has their own bits 0x30. With only one of them, 5 or 6,
    // it has 0x100, the bit of speaker 9, so {1, 2, 3, 4, 5} gives 0xF | 0x100 = 0x10F. The top
    // speakers 13 to 19 again use bit n - 1.
    const Case cases[] = {
        {{0}, 0x1},
        {{0, 2}, 0x3}, // Mono beside others counts as Left
        {{1, 2}, 0x3},
        {{1, 2, 3, 4, 5, 6}, 0x3F},
        {{1, 2, 3, 4, 5}, 0x10F}, // one surround speaker is the centre one
        {{1, 2, 3, 4, 6}, 0x10F},
        {{1, 2, 3, 4, 9}, 0x10F},
        {{1, 2, 3, 4, 5, 6, 13, 14, 15, 16, 18, 19}, 0x6F03F},
        {{20, 21, 22, 23}, 0},
        {{-1, -2, -3}, 0}, // numbered speakers have no position
        {{1, 2, -3}, 0x3},
        {{S::kUndefined}, 0},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(made(c.speakers).getChannelMask(), c.mask) << testing::PrintToString(c.speakers);
}

TEST_F(ASpeakerArrangementMasks, channelMaskReadsTheSpeakersItNames) {
    struct Case {
        uint32 mask;
        Types speakers;
    };
    // Reading is not always the reverse of writing: {1, 2, 3, 4, 5} is written as 0x10F and comes
    // back with speaker 9 in place of 5. A single front bit, left or right, is read as Mono.
    const Case cases[] = {
        {0x1, {0}},
        {0x2, {0}},
        {0x3, {1, 2}},
        {0x3F, {1, 2, 3, 4, 5, 6}},
        {0x10F, {1, 2, 3, 4, 9}},
        {0x80000, {0}},
        {0xFFF00003, {1, 2}}, // bits without a speaker are ignored
        {0x4, {3}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        CountingArrangement arrangement(A::kStereo);
        arrangement.changes = 0;
        arrangement.setFromChannelMask(c.mask);
        EXPECT_EQ(typesOf(arrangement), c.speakers);
        // One signal whatever the mask holds, also when the list becomes empty.
        EXPECT_EQ(arrangement.changes, 1);
    }
}

// A file of numbered speakers once stored bits k+1 (0x1C for three), which read back as
// C Lfe Ls: another layout. With no bits the reader sees "no positions" and takes the
// default arrangement for its channel count.
TEST_F(ASpeakerArrangementMasks, numberedSpeakersNeverReadBackAsNamedOnes) {
    for (int32 count : {1, 2, 3, 6, 8, 40}) {
        SCOPED_TRACE(count);
        A numbered;
        numbered.setChannelCount(count);
        const uint32 mask = numbered.getChannelMask();
        EXPECT_EQ(mask, 0u);
        // Starts with 5.1, so that a zero mask has to empty the list and cannot pass by leaving it
        // alone.
        A back(A::k51);
        back.setFromChannelMask(mask);
        EXPECT_EQ(back.getSpeakerCount(), 0);
        // The other mask does keep the count: 3 speakers give 0x7. The shift is done in 64 bits
        // because 40 is more than a 32-bit value can be shifted by.
        EXPECT_EQ(numbered.getPlugSpeakerMask(), (uint64(1) << count) - 1);
    }
}

TEST_F(ASpeakerArrangementMasks, namedLayoutsSurviveTheChannelMask) {
    for (int32 type = A::kMono; type <= A::kLastType; ++type) {
        const A layout(type);
        // Skips numbers without a layout, such as 29, which would compare two empty lists.
        if (layout.getSpeakerCount() == 0) continue;
        SCOPED_TRACE(type);
        A back;
        back.setFromChannelMask(layout.getChannelMask());
        // Ambisonic speakers have no channel-mask bit.
        const uint32 mask = layout.getChannelMask();
        if (type == A::kBFormat)
            EXPECT_EQ(mask, 0u);
        else
            EXPECT_TRUE(back == layout) << std::hex << mask;
    }
}

TEST_F(ASpeakerArrangementStorage, binaryFormIsTheCountAndTypes) {
    // Surround must be on with no limit, or loading these four speakers would turn them into
    // Stereo.
    useSurround(false);
    const A source = made({6, 1, -3, S::kUndefined});
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(const_cast<A&>(source).save(writer));
    }
    // The count and then each type, four bytes each with the lowest byte first: 4 + 4 * 4 = 20
    // bytes. Negative types are stored in two's complement, so -3 begins with FD.
    const std::string expected("\x04\0\0\0\x06\0\0\0\x01\0\0\0\xFD\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 20);
    EXPECT_EQ(streamBytes(stream), expected);
    stream.rewind();
    // Loading replaces the Mono that is there and does not add to it.
    A back(A::kMono);
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(back.load(reader));
    EXPECT_EQ(typesOf(back), typesOf(source)) << "stored order, no sorting";
}

// A count that promises more speakers than the archive holds, or a cut archive, reads the
// whole speakers present, stops at the first that does not read, and fails.
TEST_F(ASpeakerArrangementStorage, loadStopsAtTheFirstSpeakerThatDoesNotRead) {
    useSurround(false);
    struct Case {
        const char* name;
        std::string bytes;
        Types speakers;
        bool ok;
    };
    // The count is only a promise: the largest one announces 2147483647 speakers and is followed
    // by a single one. Space must therefore not be set aside by the count alone. A negative count
    // reads no speaker and fails, while a count of zero is a valid empty list.
    const Case cases[] = {
        {"whole", std::string("\x02\0\0\0\x01\0\0\0\x02\0\0\0", 12), {1, 2}, true},
        {"count beyond the data", std::string("\x06\0\0\0\x01\0\0\0\x02\0\0\0", 12), {1, 2}, false},
        {"largest count", std::string("\xFF\xFF\xFF\x7F\x03\0\0\0", 8), {3}, false},
        {"cut speaker", std::string("\x02\0\0\0\x05\0\0\0\x06\0", 10), {5}, false},
        {"negative count", std::string("\xFF\xFF\xFF\xFF\x01\0\0\0", 8), {}, false},
        {"cut count", std::string("\x02\0", 2), {}, false},
        {"empty", std::string(), {}, false},
        {"no speakers", std::string("\0\0\0\0", 4), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FMemoryStream stream;
        fillStream(stream, c.bytes);
        // The old speakers are gone even when not so much as the count can be read, so a failed
        // load never leaves the former layout behind.
        A arrangement(A::k71Cine);
        CmBinaryArchive reader(&stream, false);
        EXPECT_EQ(arrangement.load(reader), c.ok);
        EXPECT_EQ(typesOf(arrangement), c.speakers);
    }
}

// Long stored lists (the widest file's 32767 speakers and more) read back whole in both forms,
// without the time of copying the list once for every few speakers read.
TEST_F(ASpeakerArrangementStorage, longListsReadBackWhole) {
    useSurround(false);
    // The second count is far above what a file can declare. It makes reading that slows down with
    // the square of the length show as a very long test.
    for (int32 count : {32767, 200000}) {
        SCOPED_TRACE(count);
        A source;
        source.setChannelCount(count);
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            ASSERT_TRUE(source.save(writer));
        }
        stream.rewind();
        A fromArchive;
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(fromArchive.load(reader));
        auto* attributes = new FAttributes;
        source.storeAttributes(*attributes);
        A fromAttributes;
        EXPECT_TRUE(fromAttributes.restoreAttributes(*attributes));
        attributes->release();
        // Compares the stored types in order; == would accept another order.
        EXPECT_EQ(typesOf(fromArchive), typesOf(source));
        EXPECT_EQ(typesOf(fromAttributes), typesOf(source));
    }
}

TEST_F(ASpeakerArrangementStorage, attributeFormIsTheTypeListInListOrder) {
    useSurround(false);
    A source = made({6, 1, -3, 6});
    auto* attributes = new FAttributes;
    ASSERT_TRUE(source.storeAttributes(*attributes));
    // A second store into the same attributes must not append, or the list would hold eight
    // speakers.
    ASSERT_TRUE(source.storeAttributes(*attributes)) << "storing again replaces the list";
    Types stored;
    // Reading the list to its end leaves its reading position there, so the restore that follows
    // works only because it goes back to the start.
    int64 value = 0;
    while (attributes->getNextFromIntList("Type", value)) stored.push_back(int32(value));
    EXPECT_EQ(stored, (Types{6, 1, -3, 6}));

    A back(A::kMono);
    ASSERT_TRUE(back.restoreAttributes(*attributes));
    EXPECT_EQ(typesOf(back), (Types{6, 1, -3, 6})) << "no sorting, no duplicate check";
    ASSERT_TRUE(back.restoreAttributes(*attributes));
    EXPECT_EQ(back.getSpeakerCount(), 4) << "the list reads from its start again";

    auto* empty = new FAttributes;
    // Attributes without a type list mean an empty arrangement and count as success; the four
    // speakers held before are dropped.
    EXPECT_TRUE(back.restoreAttributes(*empty));
    EXPECT_EQ(back.getSpeakerCount(), 0);
    empty->release();
    attributes->release();
}

TEST_F(ASpeakerArrangementStorage, restoreRefusesTypesOutsideTheSpeakerCodes) {
    useSurround(false);
    auto* attributes = new FAttributes;
    // The third value is 3 in its low 32 bits. If it were cut to an int32 it would pass for
    // Center, so the range has to be checked on the full 64 bits.
    for (int64 value : {int64(1), int64(2), int64(1) << 32 | 3, int64(4)})
        attributes->addToIntList("Type", value);
    A arrangement;
    EXPECT_FALSE(arrangement.restoreAttributes(*attributes));
    // Stops at the refused value: the speakers before it stay, and the 4 after it is not read.
    EXPECT_EQ(typesOf(arrangement), (Types{1, 2}));
    EXPECT_FALSE(arrangement.restoreAttributes(*attributes)) << "the list reads from its start again";
    EXPECT_EQ(typesOf(arrangement), (Types{1, 2}));
    attributes->release();
}

// The product table has "SURROUND" off, as has an empty store: every restore of more than two
// speakers becomes Stereo and reports the limitation once per load.
TEST_F(ASpeakerArrangementStorage, editionWithoutSurroundRestoresStereoAndReportsIt) {
    const std::string kText =
        "This project file contains surround channels which are not supported by this program version. "
        "All surround channels are switched to 'stereo'.";
    struct Case {
        int32 type;
        int32 restored;
        bool reported;
    };
    // The limit goes by the number of speakers and not by their kind: the side pair of kStereoSide
    // has two and comes back as it was, while LRC with three becomes Stereo.
    const Case cases[] = {
        {A::k51, A::kStereo, true},
        {A::kLRC, A::kStereo, true},
        {A::kStereo, A::kStereo, false},
        {A::kMono, A::kMono, false},
        {A::kStereoSide, A::kStereoSide, false},
    };
    for (bool productTable : {false, true}) {
        for (bool binary : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(productTable ? "product table" : "empty store") +
                             (binary ? ", archive, " : ", attributes, ") + std::to_string(c.type));
                if (productTable)
                    useProductTable();
                else
                    EditionStore::clear();
                LimitationReports::clear();
                // The messages are collected from here until collecting is switched off, and only
                // then compared.
                LimitationReports::setCollecting(true);
                A source(c.type);
                A back;
                if (binary) {
                    FMemoryStream stream;
                    {
                        CmBinaryArchive writer(&stream, true);
                        ASSERT_TRUE(source.save(writer));
                    }
                    stream.rewind();
                    CmBinaryArchive reader(&stream, false);
                    // The load succeeds although speakers were replaced; only the report tells
                    // that something is different.
                    EXPECT_TRUE(back.load(reader));
                } else {
                    auto* attributes = new FAttributes;
                    source.storeAttributes(*attributes);
                    EXPECT_TRUE(back.restoreAttributes(*attributes));
                    attributes->release();
                }
                EXPECT_EQ(back.getType(), c.restored);
                EXPECT_EQ(back == A(c.restored), true);
                LimitationReports::setCollecting(false);
                EXPECT_EQ(reports(),
                          c.reported ? std::vector<std::string>{kText} : std::vector<std::string>{});
            }
        }
    }
}

TEST_F(ASpeakerArrangementStorage, surroundEditionsKeepOrLimitTheChannels) {
    struct Case {
        bool sixChannelMax;
        Types stored;
        Types restored;
    };
    // Above six speakers the replacement is chosen by Center and Lfe: both present gives 5.1,
    // Center alone 6.0 Cine, neither 6.0 Music. Numbered speakers count by their number, so -3 and
    // -4 stand for Center and Lfe and seven of them become a named 5.1. Six or fewer are not
    // touched.
    const Case cases[] = {
        {true, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6}},     // 7.1 Cine to 5.1
        {true, {1, 2, 3, 5, 6, 10, 11}, {1, 2, 3, 5, 6, 9}},      // 7.0 Music to 6.0 Cine
        {true, {1, 2, 5, 6, 10, 11, 13}, {1, 2, 5, 6, 10, 11}},   // no Center, no Lfe: 6.0 Music
        {true, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},           // six stay
        {true, {-1, -2, -3, -4, -5, -6, -7}, {1, 2, 3, 4, 5, 6}}, // speaker 4 counts as Lfe
        {false, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {false, {-1, -2, -3, -4, -5, -6, -7}, {-1, -2, -3, -4, -5, -6, -7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored) + (c.sixChannelMax ? " at most six" : ""));
        useSurround(c.sixChannelMax);
        LimitationReports::setCollecting(true);
        auto* attributes = new FAttributes;
        made(c.stored).storeAttributes(*attributes);
        A back;
        EXPECT_TRUE(back.restoreAttributes(*attributes));
        EXPECT_EQ(typesOf(back), c.restored);
        attributes->release();
        LimitationReports::setCollecting(false);
        // Going down to six speakers is not reported, unlike the change to Stereo in editions
        // without surround.
        EXPECT_TRUE(reports().empty());
    }
}

TEST_F(ASpeakerArrangementStorage, isRegisteredAsAnEmptyArrangement) {
    FUnknown* made = ClassFactory::instance()->createInstance("ASpeakerArrangement");
    ASSERT_NE(made, nullptr);
    auto* arrangement = static_cast<A*>(castToCmObject(made));
    // The factory returns an FUnknown pointer, so the object has to be reached through
    // castToCmObject before the downcast.
    ASSERT_NE(arrangement, nullptr);
    EXPECT_EQ(arrangement->getSpeakerCount(), 0);
    EXPECT_EQ(arrangement->getType(), A::kNoType);
    arrangement->release();
}

TEST_F(ASpeakerArrangementMenus, editionChoosesTheLayoutChoices) {
    enum Edition { kNoSurround, kSixChannels, kFullSurround };
    struct Case {
        Edition edition;
        int32 minType;
        int32 maxType;
        const char* items;
    };
    // -1 leaves that end of the range open. Both limits are included, so 14 to 14 offers 5.0
    // alone. Groups left empty by the range lose their separator at the top, as in the menu that
    // begins with LRCS, but the one before "More..." and the submenu itself stay even with nothing
    // in them. Without surround there is no submenu at all.
    const Case cases[] = {
        {kNoSurround, -1, -1, "Mono, Stereo"},
        {kNoSurround, 1, -1, "Stereo"},
        {kSixChannels, -1, -1,
         "Mono, Stereo, -, LRCS, -, 5.0, 5.1, -, More... [LRC, LRS, LRC+Lfe, LRS+Lfe, -, Quadro, LRCS+Lfe, "
         "Quadro+Lfe, -, 6.0 Cine, 6.0 Music]"},
        {kFullSurround, -1, 13,
         "Mono, Stereo, -, LRCS, -, More... [LRC, LRS, LRC+Lfe, LRS+Lfe, -, Quadro, LRCS+Lfe, Quadro+Lfe]"},
        {kFullSurround, -1, -1,
         "Mono, Stereo, -, LRCS, -, 5.0, 5.1, -, More... [LRC, LRS, LRC+Lfe, LRS+Lfe, -, Quadro, LRCS+Lfe, "
         "Quadro+Lfe, -, 6.0 Cine, 6.0 Music, 6.1 Cine, 6.1 Music, -, 7.0 Cine, 7.0 Music, 7.1 Cine, 7.1 "
         "Music, -, "
         "8.0 Cine, 8.0 Music, 8.1 Cine, 8.1 Music, -, 10.2]"},
        {kSixChannels, 10, -1,
         "LRCS, -, 5.0, 5.1, -, More... [Quadro, LRCS+Lfe, Quadro+Lfe, -, 6.0 Cine, 6.0 Music]"},
        {kSixChannels, 14, 14, "5.0, -, More... []"},
        {kSixChannels, 40, -1, "-, More... []"},
        {kFullSurround, -1, 0, "Mono, -, More... []"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.edition) + " from " + std::to_string(c.minType) + " to " +
                     std::to_string(c.maxType));
        if (c.edition == kNoSurround)
            useProductTable();
        else
            useSurround(c.edition == kSixChannels);
        auto* menu = new UMenu(u"Layouts");
        // A null source asks for the menu by edition and range.
        EXPECT_TRUE(A::buildMenu(*menu, nullptr, c.minType, c.maxType));
        EXPECT_EQ(describe(*menu), c.items);
        menu->release();
    }
}

TEST_F(ASpeakerArrangementMenus, itemsCarryTheLayoutTypeAsTag) {
    useSurround(true);
    auto* menu = new UMenu(u"Layouts");
    A::buildMenu(*menu, nullptr, -1, -1);
    std::vector<int32> tags;
    // Separators and the submenu entry are left out, as only real choices have to carry a layout
    // type.
    for (int32 i = 0; i < menu->countItems(); ++i)
        if (!menu->getItem(i)->isSeparator() && !menu->getItem(i)->getSubMenu())
            tags.push_back(menu->getItem(i)->getTag());
    EXPECT_EQ(tags, (std::vector<int32>{0, 1, 10, 14, 15}));
    const UMenu* more = menu->findSubMenu(u"More...");
    ASSERT_NE(more, nullptr);
    // The first item of the submenu is LRC, type 6: the tag is the layout's type and not its place
    // in the menu.
    EXPECT_EQ(more->getItem(0)->getTag(), 6);
    menu->release();
}

TEST_F(ASpeakerArrangementMenus, sourceOffersTheSmallerLayoutsItHolds) {
    struct Case {
        Types source;
        std::vector<int32> tags;
    };
    // Offered are the layouts whose speakers are all in the source and that have fewer than it.
    // 5.1 gives 5.0 (14) and the pair C Lfe (5), for instance, but not 5.1 itself. Mono is not
    // offered, so a Stereo source gives an empty menu.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6}, {1, 2, 5, 6, 8, 11, 13, 14}},
        {{1, 2}, {}},
        {{1, 2, 3}, {1}},
        {{-1, -2, -3}, {1}}, // speakers 1 and 2 are Left and Right
        {{}, {}},
    };
    // The same tags are expected in both editions, so a menu made from a source does not depend on
    // the surround switch.
    for (bool surround : {false, true}) {
        if (surround)
            useSurround(true);
        else
            useProductTable();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.source));
            auto* menu = new UMenu(u"Layouts");
            const A source = made(c.source);
            EXPECT_TRUE(A::buildMenu(*menu, &source, -1, -1));
            std::vector<int32> tags;
            for (int32 i = 0; i < menu->countItems(); ++i) {
                // This menu is flat: layouts from the smallest type upwards, with no groups.
                EXPECT_FALSE(menu->getItem(i)->isSeparator());
                tags.push_back(menu->getItem(i)->getTag());
            }
            EXPECT_EQ(tags, c.tags);
            menu->release();
        }
    }
}

// A device track of a group not yet connected keeps its channel count as an arrangement of that
// many channels in its connection's record.
TEST(SpeakerArrangementDeviceTracks, aGroupTrackKeepsItsChannelCountAsAnArrangement) {
    for (int32 count : {1, 2, 6}) {
        SCOPED_TRACE(count);
        auto* track =
            new MDeviceTrackEvent(nullptr, PDeviceConnection("Mixer", 1), MDeviceTrackEvent::kGroup);
        ASSERT_TRUE(track->setChannelCount(count));
        // The arrangement is only borrowed from the connection. It is not released here, and it is
        // read before the track is let go.
        auto* kept = dynamic_cast<ASpeakerArrangement*>(track->getTrack()->getConnection().getObject());
        ASSERT_NE(kept, nullptr);
        // Only the number of speakers is checked; which types they have is left open.
        EXPECT_EQ(kept->getSpeakerCount(), count);
        track->release();
    }
}
