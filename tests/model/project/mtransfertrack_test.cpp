// Transfer tracks and folders and the matrix around them: merging material of several copies,
// shifting by seconds or quarter notes, readying for insertion, collecting the tracks flat,
// splitting into linear and musical halves, aligning a paste position to a snap point, and the
// matrix's source range and lookups.
#include "sequencer/model/project/mtransfertrack.h"

#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/project/mlanetrackevent.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtransfermatrix.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "tests/support/model/laneproject.h"
#include "tests/support/timedtestevent.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A plain event with a start, a length and an optional snap offset.
class TransferPiece : public TimedTestEvent<> {
public:
    FOBJECT_TYPE(TransferPiece, MEvent)
    explicit TransferPiece(double at, double snap = 0.0) : TimedTestEvent(at, 1.0), snap(snap) {}
    TransferPiece(const TransferPiece&) = default;
    // The copy takes the snap offset along with the start and length, so a cloned track gets
    // pieces of the same kind.
    CmObject* clone() const override { return new TransferPiece(*this); }
    double getSnapOffset() const override { return snap; }
    double snap;
};

// Automation material that records what the transfer asked of it.
class TransferFakeAutoData : public MTransferAutoData {
public:
    // Only the receiving side writes to its log, so a merge shows up on the data that takes the
    // material over. The cast relies on the automation data in these tests being of this class.
    void mergeTransfer(MTransferAutoData* other) override {
        log += "merge " + static_cast<TransferFakeAutoData*>(other)->label + ";";
    }
    void shiftTransfer(double seconds, double quarterNotes) override {
        // The amounts are cut to whole numbers for a short log text, so shift(2.0, 4.0) reads
        // "shift 2,4;".
        log += "shift " + std::to_string(int(seconds)) + "," + std::to_string(int(quarterNotes)) + ";";
    }
    void prepareTransfer() override { log += "prepare;"; }
    std::string label;
    std::string log;
};

TTimeDomain transferSecondsDomain() {
    return TTimeDomain(TTimeDomain::kSeconds, 0.0);
}

// A transfer track in domain with events starting at the given times.
MTransferTrack* transferTrackOf(const TTimeDomain& domain, std::initializer_list<double> starts,
                                const char16* name = u"t") {
    // The caller owns the returned track and either releases it or hands it to addTrack or
    // addChild. The pieces are handed to the track in the same way. The check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value.
    auto* track = new MTransferTrack;
    track->setTimeDomain(domain);
    track->setName(name);
    for (double at : starts) EXPECT_TRUE(track->addEvent(new TransferPiece(at)));
    return track;
}

// The starts are read in list order and not sorted, so the text also shows where merged events
// were put. An empty track gives an empty string.
std::string transferStarts(const MTransferTrack& track) {
    std::string text;
    for (CmIDLink* link = track.getEvents().getHead(); link; link = link->getNext()) {
        if (!text.empty()) text += " ";
        char item[32];
        std::snprintf(item, sizeof item, "%g", castToMEvent(link)->getStart());
        text += item;
    }
    return text;
}

// Names of the entries of a transfer list, a folder as "name[children]".
std::string transferShape(const CmILinkedList& list) {
    // A folder calls this again for its children, so nesting shows as nested brackets, and a
    // folder without children would read "name[]". Narrowing each character is enough for the
    // plain ASCII names used here.
    std::string text;
    for (CmILink* link = list.getHead(); link; link = link->getNext()) {
        MTransferTrack* track = castToMTransferTrack(link);
        if (!text.empty()) text += " ";
        for (const char16* c = track->getName().text16(); c && *c; ++c) text += char(*c);
        if (MTransferFolder* folder = castToMTransferFolder(track))
            text += "[" + transferShape(folder->getChildren()) + "]";
    }
    return text;
}

// A project root with tempo 120 and 4/4 and its context, for the musical domain.
struct TransferTimeFixture {
    // The member initialisers run before this body, so root already exists when the context is
    // built on it. The destructor goes the other way and releases the context first.
    TransferTimeFixture() { context = new MContext(root); }
    ~TransferTimeFixture() {
        context->release();
        root->release();
    }
    // The domain is built from the tempo and signature tracks of this root, so the fixture has to
    // be declared before any domain or track that uses it.
    TTimeDomain musical() const { return TTimeDomain(root->getTempoTrack(), root->getSignatureTrack()); }

    MRoot* root = new MRoot(static_cast<IProjectDocument*>(nullptr));
    MContext* context = nullptr;
};

// Material is taken over only when it fits wholly before or wholly behind the track's own starts.
// With 0 and 15 against 10 and 25, 10 lies before 15 but 25 behind it, so nothing moves. With 0
// and 10 against 10 and 12, equal starts are allowed, although the piece at 10 lasts until 11.
// Domains must agree in type and in rate.
TEST(TransferTrackMerge, takesOverMaterialThatDoesNotInterleave) {
    const TTimeDomain seconds = transferSecondsDomain();
    struct Case {
        const char* what;
        std::vector<double> mine;
        std::vector<double> theirs;
        TTimeDomain myDomain;
        TTimeDomain theirDomain;
        bool merges;
        const char* after; // this track's starts afterwards
    } cases[] = {
        {"interleaving starts", {0, 15}, {10, 25}, seconds, seconds, false, "0 15"},
        {"later material goes behind", {0, 15}, {20, 30}, seconds, seconds, true, "0 15 20 30"},
        {"earlier material goes in front", {0, 15}, {-10, -5}, seconds, seconds, true, "-10 -5 0 15"},
        {"an empty track takes everything", {}, {3, 1}, seconds, seconds, true, "3 1"},
        {"an empty other changes nothing", {4}, {}, seconds, seconds, true, "4"},
        {"only starts count, not ends", {0, 10}, {10, 12}, seconds, seconds, true, "0 10 10 12"},
        {"another domain type", {0}, {20}, seconds, TTimeDomain(TTimeDomain::kFrames25, 0.0), false, "0"},
        {"the same type at another rate",
         {0},
         {20},
         TTimeDomain(TTimeDomain::kSamples, 44100.0),
         TTimeDomain(TTimeDomain::kSamples, 48000.0),
         false,
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The helper takes an initializer list and the cases hold vectors, so the tracks start out
        // empty and are filled by hand.
        MTransferTrack* mine = transferTrackOf(c.myDomain, {});
        for (double at : c.mine) mine->addEvent(new TransferPiece(at));
        MTransferTrack* theirs = transferTrackOf(c.theirDomain, {});
        for (double at : c.theirs) theirs->addEvent(new TransferPiece(at));
        // Taken before the merge, because a successful merge moves the events out of theirs and
        // leaves it with none.
        const int32 before = theirs->countEvents();
        EXPECT_EQ(mine->merge(theirs), c.merges);
        EXPECT_EQ(transferStarts(*mine), c.after);
        EXPECT_EQ(theirs->countEvents(), c.merges ? 0 : before) << "refused material stays where it was";
        mine->release();
        theirs->release();
    }
}

// Entries are paired by position. Of the pairs a-A, b-none, none-C and d-D only the first and the
// last merge, and E has no partner. A gap skips its own pair without ending the pairing, otherwise
// D would never reach d.
TEST(TransferTrackMerge, automationEntriesMergePairwiseWhileBothHaveData) {
    const TTimeDomain seconds = transferSecondsDomain();
    MTransferTrack* mine = transferTrackOf(seconds, {0});
    MTransferTrack* theirs = transferTrackOf(seconds, {5});
    std::vector<TransferFakeAutoData*> data;
    // Mine: a, b, (no data), d; theirs: A, (no data), C, D, E.
    auto entry = [&](MTransferTrack* track, const char* label) {
        auto* automation = new MTransferAutoTrack;
        if (label) {
            auto* material = new TransferFakeAutoData;
            material->label = label;
            automation->setData(material);
            // The vector keeps bare pointers while the automation track keeps the material alive,
            // so the logs must be read before mine and theirs are released.
            data.push_back(material);
            material->release();
        }
        EXPECT_TRUE(track->addAutoTrack(automation));
    };
    // Mine is filled first and entries without data add nothing to the vector, so indexes 0, 1 and
    // 2 are a, b and d. The cast gives the list a single element type.
    for (const char* label : {"a", "b", (const char*)nullptr, "d"}) entry(mine, label);
    for (const char* label : {"A", (const char*)nullptr, "C", "D", "E"}) entry(theirs, label);
    EXPECT_TRUE(mine->merge(theirs));
    EXPECT_EQ(data[0]->log, "merge A;");
    EXPECT_EQ(data[1]->log, "") << "its counterpart has no data";
    EXPECT_EQ(data[2]->log, "merge D;");
    // The track is in seconds, yet its automation is handed both amounts and can choose for
    // itself. The events of the track use only the one that fits its domain.
    EXPECT_TRUE(mine->shift(2.0, 4.0));
    EXPECT_EQ(data[0]->log, "merge A;shift 2,4;");
    mine->prepareForInsert();
    EXPECT_EQ(data[2]->log, "merge D;shift 2,4;prepare;");
    mine->release();
    theirs->release();
}

TEST(TransferFolderMerge, mergesChildrenPairwiseAndRefusesPlainTracks) {
    const TTimeDomain seconds = transferSecondsDomain();
    // Builds a folder in the seconds domain with one child track for each vector. The children
    // belong to the folder, so releasing the folder is enough.
    auto folderOf = [&](std::initializer_list<std::vector<double>> children) {
        auto* folder = new MTransferFolder;
        for (const std::vector<double>& starts : children) {
            MTransferTrack* child = transferTrackOf(seconds, {});
            for (double at : starts) child->addEvent(new TransferPiece(at));
            EXPECT_TRUE(folder->addChild(child));
        }
        return folder;
    };
    MTransferFolder* mine = folderOf({{0}, {0, 15}, {1}});
    MTransferFolder* theirs = folderOf({{5}, {10, 25}});
    MTransferTrack* plain = transferTrackOf(seconds, {30});
    // A plain track is refused as a whole, so its one event stays where it was.
    EXPECT_FALSE(mine->merge(plain));
    EXPECT_EQ(plain->countEvents(), 1);
    // The result says only that the other side was a folder. The first pair joins to "0 5", the
    // second interleaves and stays "0 15", and the third child has no partner and keeps its 1.
    EXPECT_TRUE(mine->merge(theirs)) << "a refused child does not refuse the folder";
    CmILink* child = mine->getChildren().getHead();
    EXPECT_EQ(transferStarts(*castToMTransferTrack(child)), "0 5");
    EXPECT_EQ(transferStarts(*castToMTransferTrack(child->getNext())), "0 15")
        << "interleaving child refused";
    EXPECT_EQ(transferStarts(*castToMTransferTrack(child->getNext()->getNext())), "1");
    mine->release();
    theirs->release();
    plain->release();
}

// Each shift is given both amounts, 2 seconds and 4 quarter notes, and the track's domain decides
// which one counts. Frames and samples turn the seconds into their own units: 10 + 2 * 25 = 60 and
// 0.5 + 2 * 48000 = 96000.5, so the fraction of a sample is kept.
TEST(TransferTrackShift, musicalTracksMoveByQuarterNotesOthersBySeconds) {
    TransferTimeFixture time;
    const double quarter = TTimeDomain::getTicksPerQuarter();
    struct Case {
        const char* what;
        TTimeDomain domain;
        double start;
        double expect; // the start afterwards, in the track's units
    } cases[] = {
        {"ticks move by 4 quarter notes", time.musical(), 100.0, 100.0 + 4 * quarter},
        {"seconds move by 2 s", transferSecondsDomain(), 1.0, 3.0},
        {"25 frames move by 50 frames", TTimeDomain(TTimeDomain::kFrames25, 0.0), 10.0, 60.0},
        {"samples at 48 kHz move by 96000", TTimeDomain(TTimeDomain::kSamples, 48000.0), 0.5, 96000.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MTransferTrack* track = transferTrackOf(c.domain, {c.start});
        EXPECT_TRUE(track->shift(2.0, 4.0));
        EXPECT_NEAR(track->getFirstEvent()->getStart(), c.expect, 1e-9);
        track->release();
    }
    // A folder shifts each child in its own domain.
    auto* folder = new MTransferFolder;
    // The folder itself is given no domain. The same call moves its first child by 4 quarter notes
    // in ticks and its second by 2 seconds.
    folder->addChild(transferTrackOf(time.musical(), {0}));
    folder->addChild(transferTrackOf(transferSecondsDomain(), {0}));
    EXPECT_TRUE(folder->shift(2.0, 4.0));
    CmILink* child = folder->getChildren().getHead();
    EXPECT_DOUBLE_EQ(castToMTransferTrack(child)->getFirstEvent()->getStart(), 4 * quarter);
    EXPECT_DOUBLE_EQ(castToMTransferTrack(child->getNext())->getFirstEvent()->getStart(), 2.0);
    folder->release();
}

// Preparing has to reach the events of a direct child and those of a track one folder deeper,
// hence the inner folder.
TEST(TransferTrackPrepare, noEventKeepsItsCopySourceMark) {
    const TTimeDomain seconds = transferSecondsDomain();
    auto* folder = new MTransferFolder;
    MTransferTrack* child = transferTrackOf(seconds, {0, 1});
    MTransferTrack* nested = transferTrackOf(seconds, {2});
    auto* inner = new MTransferFolder;
    inner->addChild(nested);
    folder->addChild(child);
    folder->addChild(inner);
    // The events are gathered beforehand so that the same objects can be checked afterwards. Entry
    // 1 is the tail of child, which also carries a colour to show that only the one attribute is
    // removed.
    std::vector<MEvent*> events = {castToMEvent(child->getEvents().getHead()),
                                   castToMEvent(child->getEvents().getTail()), nested->getFirstEvent()};
    for (MEvent* event : events) event->setAttributeInt(EventAttributes::kCopySource, 7);
    events[1]->setAttributeInt(EventAttributes::kColor, 3);
    folder->prepareForInsert();
    for (MEvent* event : events) EXPECT_EQ(event->findAttribute(EventAttributes::kCopySource), nullptr);
    EXPECT_NE(events[1]->findAttribute(EventAttributes::kColor), nullptr) << "other attributes stay";
    folder->release();
}

// A matrix with a track "a", a folder "f" holding "b" and a folder "g" holding "c", and a track "d".
MTransferMatrix* transferNestedMatrix(const TTimeDomain& domain) {
    // The caller releases the matrix, which takes the tracks and folders with it. The tracks hold
    // no events, as the tests using it look only at structure.
    auto* matrix = new MTransferMatrix;
    matrix->addTrack(transferTrackOf(domain, {}, u"a"));
    auto* f = new MTransferFolder;
    f->setName(u"f");
    f->addChild(transferTrackOf(domain, {}, u"b"));
    auto* g = new MTransferFolder;
    g->setName(u"g");
    g->addChild(transferTrackOf(domain, {}, u"c"));
    f->addChild(g);
    matrix->addTrack(f);
    matrix->addTrack(transferTrackOf(domain, {}, u"d"));
    return matrix;
}

TEST(TransferMatrixTracks, collectTracksDescendsIntoFoldersAndLeavesThemOut) {
    MTransferMatrix* matrix = transferNestedMatrix(transferSecondsDomain());
    EXPECT_EQ(transferShape(matrix->getTracks()), "a f[b g[c]] d");
    CmArray flat;
    // The tracks come out in depth-first order, so c, two folders down, stands before d. The
    // single-letter names let the joined text show both the order and the absence of f and g.
    EXPECT_TRUE(matrix->collectTracks(flat));
    std::string names;
    for (int32 i = 0; i < flat.count(); i++)
        for (const char16* c = castToMTransferTrack(flat.at(i))->getName().text16(); *c; ++c)
            names += char(*c);
    EXPECT_EQ(names, "abcd");
    CmArray none;
    // Without tracks the lookups have nothing to answer: collecting reports false, the source
    // index is -1 and the track is null.
    auto* empty = new MTransferMatrix;
    EXPECT_FALSE(empty->collectTracks(none));
    EXPECT_EQ(empty->getFirstSourceIndex(), -1);
    EXPECT_EQ(empty->findTrack(nullptr), nullptr);
    empty->release();
    matrix->release();
}

TEST(TransferMatrixTracks, findTrackMatchesTheSourceClassExactly) {
    TransferTimeFixture time;
    auto* matrix = new MTransferMatrix;
    // Transfers of the root's tempo and signature tracks, by their contexts.
    MContext* tempo = new MContext(time.context, time.root->getTempoTrackEvent());
    MContext* signature = new MContext(time.context, time.root->getSignatureTrackEvent());
    // The second argument becomes the source index. The different values 5 and 6 let the lookups
    // below tell which track was found.
    matrix->addTrack(new MTransferTrack(tempo, 5, false));
    matrix->addTrack(new MTransferTrack(signature, 6, false));
    const char8* tempoClass = time.root->getTempoTrackEvent()->getClassName();
    const char8* signatureClass = time.root->getSignatureTrackEvent()->getClassName();
    EXPECT_EQ(matrix->getFirstSourceIndex(), 5);
    // A null class name accepts the first track. The signature class has to pass over that one to
    // reach the track with index 6.
    EXPECT_EQ(matrix->findTrack(nullptr)->getSourceIndex(), 5);
    EXPECT_EQ(matrix->findTrack(signatureClass)->getSourceIndex(), 6);
    EXPECT_EQ(matrix->findTrack(tempoClass)->getSourceIndex(), 5);
    EXPECT_EQ(matrix->findTrack("MTrackEvent"), nullptr) << "a base class is no match";
    EXPECT_EQ(matrix->findTrack("MTempoTrack"), nullptr);
    tempo->release();
    signature->release();
    matrix->release();
}

TEST(TransferMatrixSplit, linearAndMusicalTracksGoToTheirHalvesFoldersSplitIntoCopies) {
    TransferTimeFixture time;
    const TTimeDomain seconds = transferSecondsDomain();
    const TTimeDomain musical = time.musical();
    auto* matrix = new MTransferMatrix;
    // At 120 bpm in 4/4, 2 to 4 seconds are quarter notes 4 to 8 and bars 1 to 2. Both halves must
    // carry this range in all three units.
    matrix->setRangeSeconds(2.0, 4.0, time.context);
    matrix->addTrack(transferTrackOf(seconds, {1}, u"s"));
    matrix->addTrack(transferTrackOf(musical, {2}, u"m"));
    auto* folder = new MTransferFolder;
    folder->setName(u"f");
    // The folder calls itself musical, but its copy in the linear half must take seconds from its
    // child "fs".
    folder->setTimeDomain(musical);
    folder->addChild(transferTrackOf(seconds, {3}, u"fs"));
    folder->addChild(transferTrackOf(musical, {4}, u"fm"));
    auto* inner = new MTransferFolder;
    inner->setName(u"g");
    // This folder holds only musical material and "h" below only linear material. Each may
    // therefore turn up in one half alone, without an empty copy in the other.
    inner->addChild(transferTrackOf(musical, {5}, u"gm"));
    folder->addChild(inner);
    matrix->addTrack(folder);
    auto* onlyLinear = new MTransferFolder;
    onlyLinear->setName(u"h");
    onlyLinear->addChild(transferTrackOf(seconds, {6}, u"hs"));
    matrix->addTrack(onlyLinear);
    MVirtualGroupEvent* group = matrix->addVirtualGroup(u"Group");
    // The member is the event of "s", which is in the group, while the event of the next track,
    // "m", is in none and finds null.
    MEvent* member = castToMTransferTrack(matrix->getTracks().getHead())->getFirstEvent();
    ASSERT_TRUE(group->getGroup()->addEvent(member));
    EXPECT_EQ(matrix->findVirtualGroupOf(member), group);
    EXPECT_EQ(matrix->findVirtualGroupOf(
                  castToMTransferTrack(matrix->getTracks().getHead()->getNext())->getFirstEvent()),
              nullptr);

    auto* first = new MTransferMatrix;
    auto* second = new MTransferMatrix;
    EXPECT_TRUE(matrix->splitByTimeDomain(first, second));
    EXPECT_EQ(transferShape(first->getTracks()), "s f[fs] h[hs]");
    EXPECT_EQ(transferShape(second->getTracks()), "m f[fm g[gm]]");
    EXPECT_EQ(matrix->countTracks(), 0) << "the split matrix is empty";
    // The folder copies take the domain of their first child.
    auto* firstFolder = castToMTransferFolder(first->getTracks().getHead()->getNext());
    // In both halves the folder "f" is the second entry, behind "s" in the first and behind "m" in
    // the second.
    auto* secondFolder = castToMTransferFolder(second->getTracks().getHead()->getNext());
    EXPECT_EQ(firstFolder->getTimeDomain().type, TTimeDomain::kSeconds);
    EXPECT_EQ(secondFolder->getTimeDomain().type, TTimeDomain::kMusicalTicks);
    for (MTransferMatrix* half : {first, second}) {
        EXPECT_DOUBLE_EQ(half->getRangeSeconds().start, 2.0);
        EXPECT_DOUBLE_EQ(half->getRangeQuarterNotes().end, 8.0);
        EXPECT_DOUBLE_EQ(half->getRangeBars().end, 2.0);
        // Both halves get a copy of the group event, the musical one too, although the only member
        // comes from the linear track "s".
        ASSERT_EQ(half->getVirtualGroups().count(), 1);
        auto* copy = static_cast<MVirtualGroupEvent*>(half->getVirtualGroups().getHead());
        EXPECT_NE(copy, group);
        EXPECT_EQ(copy->getGroup(), group->getGroup()) << "the copies share the group";
    }
    // The lookup goes through the shared group, so the member leads to the copy that this half
    // holds.
    EXPECT_EQ(first->findVirtualGroupOf(member), first->getVirtualGroups().getHead());
    // One matrix cannot serve as both halves, and the split refuses it.
    EXPECT_FALSE(matrix->splitByTimeDomain(first, first));
    // The member leaves the group while the track holding it is still alive, before the halves and
    // their tracks are released.
    group->getGroup()->removeEvent(member);
    first->release();
    second->release();
    matrix->release();
}

// The first track whose first event has a snap offset decides, and the position moves back by that
// offset. With offsets 0, 0.25 and 1 the result is 10 - 0.25 = 9.75, and the last track is not
// asked. For a musical track the offset is in ticks: one quarter note at 120 bpm is half a second,
// so 10 becomes 9.5.
TEST(TransferMatrixPosition, theInsertPositionFollowsTheFirstSnapOffset) {
    TransferTimeFixture time;
    const double quarter = TTimeDomain::getTicksPerQuarter();
    struct Case {
        const char* what;
        bool musical;
        std::vector<std::pair<double, double>> tracks; // first event of each track: start, snap offset
        double seconds;                                // the position before, in seconds
        double expectSeconds;
    } cases[] = {
        {"no snap offset leaves the position", false, {{1.0, 0.0}, {2.0, 0.0}}, 10.0, 10.0},
        {"seconds: the snap point lands on the position", false, {{1.0, 0.5}}, 10.0, 9.5},
        {"the first track with a snap offset decides",
         false,
         {{1.0, 0.0}, {3.0, 0.25}, {0.0, 1.0}},
         10.0,
         9.75},
        {"ticks: by quarter notes", true, {{0.0, quarter}}, 10.0, 9.5},
        {"a track without events is passed over", false, {{-1.0, 0.0}, {0.0, 2.0}}, 10.0, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* matrix = new MTransferMatrix;
        for (auto [start, snap] : c.tracks) {
            MTransferTrack* track = transferTrackOf(c.musical ? time.musical() : transferSecondsDomain(), {});
            // A negative start in the table marks a track that stays without events. Such a track
            // must be passed over, so in the last case the second track's offset of 2 gives 8.
            if (start >= 0.0) track->addEvent(new TransferPiece(start, snap));
            matrix->addTrack(track);
        }
        MTransferTimeRange position;
        position.setSeconds(c.seconds, time.context);
        matrix->adjustInsertPosition(position, time.context);
        EXPECT_NEAR(position.seconds.start, c.expectSeconds, 1e-9);
        // The quarter notes have to follow the moved seconds, two for each second at this tempo.
        EXPECT_NEAR(position.quarterNotes.start, c.expectSeconds * 2.0, 1e-9) << "120 bpm";
        matrix->release();
    }
}

TEST(TransferMatrixRange, secondsWithAndWithoutAContext) {
    TransferTimeFixture time;
    struct Case {
        const char* what;
        double start, end;
        bool withContext;
        // The expected quarter notes, bars and end in seconds. The start in seconds has no field
        // of its own because it must equal the one given.
        double q0, q1, bar0, bar1, s1;
    } cases[] = {
        {"without a context only seconds", 2.0, 4.0, false, 0, 0, 0, 0, 4.0},
        {"120 bpm 4/4", 2.0, 4.0, true, 4, 8, 1, 2, 4.0},
        {"the end is no earlier than the start", 4.0, 1.0, true, 8, 8, 2, 2, 4.0},
        {"whole quarter notes, halves away from zero", 1.75, 7.75, true, 3.5, 15.5, 1, 4, 7.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* matrix = new MTransferMatrix;
        // Fills all three units with other values first. The case without a context can then show
        // that the old quarter notes and bars are reset to 0 and not left standing.
        matrix->setRangeSeconds(3.0, 9.0, time.context);
        // An end before the start is raised to it, so 4 to 1 becomes 4 to 4 seconds, quarter note
        // 8 and bar 2. In the last case 1.75 s is quarter note 3.5, which counts as 4 for the bar
        // and gives bar 1, while the stored quarter note stays 3.5. Likewise 15.5 counts as 16 and
        // gives bar 4.
        matrix->setRangeSeconds(c.start, c.end, c.withContext ? time.context : nullptr);
        EXPECT_DOUBLE_EQ(matrix->getRangeSeconds().start, c.start);
        EXPECT_DOUBLE_EQ(matrix->getRangeSeconds().end, c.s1);
        EXPECT_DOUBLE_EQ(matrix->getRangeQuarterNotes().start, c.q0);
        EXPECT_DOUBLE_EQ(matrix->getRangeQuarterNotes().end, c.q1);
        EXPECT_DOUBLE_EQ(matrix->getRangeBars().start, c.bar0);
        EXPECT_DOUBLE_EQ(matrix->getRangeBars().end, c.bar1);
        matrix->release();
    }
    MTransferTimeRange frame;
    frame.setQuarterNotes(6.0, nullptr);
    EXPECT_DOUBLE_EQ(frame.quarterNotes.start, 6.0);
    EXPECT_DOUBLE_EQ(frame.seconds.start, 0.0) << "without a context only quarter notes";
    // Quarter note 6 is 3 seconds at 120 bpm. It lies in the middle of a bar of four, and the bar
    // value names the bar it falls in, counted from 0.
    frame.setQuarterNotes(6.0, time.context);
    EXPECT_DOUBLE_EQ(frame.seconds.start, 3.0);
    EXPECT_DOUBLE_EQ(frame.bars.start, 1.0);
}

// Both copies carry name, indexes, domain and folder kind. The clone also gets its own events,
// children and automation entries, while copyFields leaves these empty, which is the form needed
// for a folder that is filled anew.
TEST(TransferTrackCopies, cloneCopiesMaterialCopyFieldsOnlyTheFields) {
    TransferTimeFixture time;
    auto* folder = new MTransferFolder;
    folder->setName(u"f");
    folder->setSourceIndex(4);
    folder->setDestinationIndex(9);
    folder->setTimeDomain(time.musical());
    folder->addEvent(new TransferPiece(1));
    folder->addChild(transferTrackOf(transferSecondsDomain(), {2}, u"c"));
    folder->addAutoTrack(new MTransferAutoTrack);
    auto* clone = static_cast<MTransferFolder*>(folder->clone());
    auto* fields = static_cast<MTransferFolder*>(folder->copyFields());
    for (MTransferFolder* copy : {clone, fields}) {
        EXPECT_EQ(copy->getName().text16()[0], u'f');
        EXPECT_EQ(copy->getSourceIndex(), 4);
        EXPECT_EQ(copy->getDestinationIndex(), 9);
        EXPECT_EQ(copy->getTimeDomain().type, TTimeDomain::kMusicalTicks);
        EXPECT_TRUE(copy->isFolder());
    }
    EXPECT_EQ(transferShape(clone->getChildren()), "c");
    EXPECT_EQ(clone->countEvents(), 1);
    // The event in the clone is a separate object, so changing the copy leaves the source's event
    // alone.
    EXPECT_NE(clone->getFirstEvent(), folder->getFirstEvent());
    EXPECT_EQ(clone->getAutoTracks().count(), 1);
    EXPECT_EQ(fields->countChildren(), 0);
    EXPECT_EQ(fields->countEvents(), 0);
    EXPECT_EQ(fields->getAutoTracks().count(), 0);
    // A folder refuses itself as a child. Otherwise a walk down the children, such as the one in
    // transferShape, would never end.
    EXPECT_FALSE(folder->addChild(folder));
    clone->release();
    fields->release();
    folder->release();
    MTransferAutoTrack automation;
    // A new automation entry has no target and the value -1.
    EXPECT_EQ(automation.getTarget(), nullptr);
    EXPECT_EQ(automation.getValue(), -1.0);
}

// A group event of its own kind whose copy sharing the group (mode 2) is again of its kind, as a
// producer's group may be: the split's copies are made by the group event's own copy.
class TransferOwnKindGroup : public MVirtualGroupEvent {
public:
    FOBJECT_TYPE(TransferOwnKindGroup, MVirtualGroupEvent)
    explicit TransferOwnKindGroup(const char16* name) : MVirtualGroupEvent(name) {}
    TransferOwnKindGroup(const TransferOwnKindGroup&) = default;
    CmObject* clone() const override { return new TransferOwnKindGroup(*this); }
    // Mode 2 goes through the copy constructor, so the result keeps this class and, as the test
    // below expects, the same group. Other modes are left to the base class.
    MEvent* duplicate(int32 mode) override {
        return mode == 2 ? new TransferOwnKindGroup(*this) : MVirtualGroupEvent::duplicate(mode);
    }
};

TEST(TransferMatrixSplit, eachHalfGetsTheGroupEventsOwnCopiesSharingTheirGroups) {
    auto* matrix = new MTransferMatrix;
    matrix->addTrack(transferTrackOf(transferSecondsDomain(), {1}, u"s"));
    auto* own = new TransferOwnKindGroup(u"Own");
    // Appended to the list directly, because addVirtualGroup takes only a name and creates the
    // group event itself.
    matrix->getVirtualGroups().append(own);
    matrix->addVirtualGroup(u"Plain");
    MEvent* member = castToMTransferTrack(matrix->getTracks().getHead())->getFirstEvent();
    ASSERT_TRUE(own->getGroup()->addEvent(member));
    auto* first = new MTransferMatrix;
    auto* second = new MTransferMatrix;
    ASSERT_TRUE(matrix->splitByTimeDomain(first, second));
    // The one track is linear, so the second half receives no track, yet it must still get both
    // group events, in the same order.
    for (MTransferMatrix* half : {first, second}) {
        ASSERT_EQ(half->getVirtualGroups().count(), 2);
        // The cast may give null for another kind of event, hence the check before the copy is
        // used.
        auto* copy = castToMVirtualGroupEvent(castToMEvent(half->getVirtualGroups().getHead()));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, own);
        EXPECT_TRUE(copy->isTypeOf("TransferOwnKindGroup")) << "the copy is the group event's own";
        EXPECT_EQ(copy->getGroup(), own->getGroup());
        EXPECT_EQ(half->findVirtualGroupOf(member), copy);
    }
    // As in the split test above, the member is taken out of the shared group before the matrices
    // are released.
    own->getGroup()->removeEvent(member);
    first->release();
    second->release();
    matrix->release();
}

// The parent class a lane's transfer records is that of the track whose content the lane shows,
// whether or not the lane is already placed in its track's lane node.
TEST(TransferTrackLane, aLaneRecordsTheClassOfTheTrackItShows) {
    // A lane that is not yet placed cannot be traced to its track through a lane node, so the
    // class must come from the content it shows. The folder case repeats this for a track that is
    // not at the top level.
    struct Case {
        const char* what;
        LaneProject::Placement placement;
        bool placed;
    } cases[] = {
        {"a lane in its track's lane node", LaneProject::kTopLevel, true},
        {"a lane not yet placed", LaneProject::kTopLevel, false},
        {"a lane of a track inside a folder, not yet placed", LaneProject::kInFolder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaneProject project(1, c.placement);
        MTrackEvent* parent = project.track();
        MLaneNode* lanes = project.lanes();
        lanes->setLanesEnabled(true);
        // The lanes are switched on and the project's pending work delivered before lane 0 is
        // asked for.
        LaneProject::deliver();
        MLaneTrackEvent* lane = nullptr;
        if (c.placed) {
            lane = lanes->getLane(0);
            ASSERT_NE(lane, nullptr);
            // A placed lane belongs to its node, while the one made in the other branch belongs to
            // the test. The extra reference lets both branches share the release at the end of the
            // loop.
            lane->addRef();
        } else {
            lane = new MLaneTrackEvent(parent->getDataNode(), parent->getTrack(), 1);
        }
        auto* context = new MEditContext(lane, parent->getDataNode());
        auto* transfer = new MTransferTrack(context, 0, false);
        context->release();
        EXPECT_STREQ(transfer->getSourceClassName(), "MLaneTrackEvent");
        // The temporary String lives until the end of the whole statement, so its text is still
        // valid while it is compared.
        EXPECT_STREQ(String(transfer->getParentClassName()).text8(), parent->getClassName());
        transfer->release();
        // A track that is no lane records no parent.
        auto* trackContext = new MEditContext(parent, parent->getDataNode());
        auto* plain = new MTransferTrack(trackContext, 0, false);
        trackContext->release();
        EXPECT_TRUE(plain->getParentClassName().isEmpty());
        plain->release();
        lane->release();
    }
}

} // namespace
