// The finder engine against a test finder over a list of names with a wildcard criterion: the
// search loop and what a subclass may rely on, the stop after a candidate, the location text and
// the panel updates on the main thread and from a search thread, the selected results, and the
// table definition that draws the results in one pass.
#include "sequencer/ui/standard/ufinder.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/standard/cmregularexpression.h"
#include "sequencer/ui/standard/ufinderdef.h"
#include "sequencer/ui/standard/uobjectfilter.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "tests/support/ui/recordingdrawdevice.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Keeps the low byte of each character, which is enough for the plain ASCII names used here. A
// null pointer gives an empty string.
std::string finderNarrow(const char16* text) {
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text);
    return out;
}

// The cast is unchecked, so the object must be a CmString. NameFinder hands out nothing else.
std::string finderNameOf(CmObject* object) {
    return finderNarrow(static_cast<CmString*>(object)->getString().text16());
}

// Accepts names that match its wildcard pattern; asks its finder to stop at one name.
class FinderNameFilter : public UObjectFilter {
public:
    // No finder is set at first, so a filter asks for a stop only in a test that fills in both the
    // finder and the name.
    explicit FinderNameFilter(const char16* pattern) : expression(pattern) {}
    // The stop is requested before the pattern is tested, and the answer does not depend on it.
    bool matches(CmObject* candidate) override {
        const std::string name = finderNameOf(candidate);
        if (finder && name == stopAt) finder->requestStop();
        return expression.matches(static_cast<CmString*>(candidate)->getString().text16());
    }
    const char16* getTitle() override { return u"Name"; }
    UView* createView() override { return nullptr; }

    CmRegularExpression expression;
    UFinder* finder = nullptr;
    std::string stopAt;
};

// Walks its names in order and notes what it was asked.
class NameFinder : public UFinder {
public:
    explicit NameFinder(std::vector<std::u16string> texts) {
        // The names vector already holds a reference to each text, so the result list shares the
        // objects instead of being their owner.
        results->setOwnership(CmContainer::kSharing);
        for (const std::u16string& text : texts)
            names.push_back(SharedPtr<CmString>::adopt(new CmString(text.c_str())));
    }
    // Rewinds to the first name, so one finder can search repeatedly. The handedOut counter is not
    // reset and adds up over searches.
    void beginSearch(UObjectFilter*) override {
        calls.push_back("begin");
        next = 0;
    }
    void endSearch() override { calls.push_back("end"); }
    // Hands out a borrowed pointer that the names vector keeps alive. Null ends the walk and is
    // not counted, so a full walk over five names leaves handedOut at 5.
    CmObject* nextCandidate() override {
        if (next >= names.size()) return nullptr;
        ++handedOut;
        return names[next++].get();
    }
    // Notes the call and then lets the base class do the clearing; without that call the results
    // of an earlier search would stay in the list.
    void clearResults() override {
        calls.push_back("clear");
        UFinder::clearResults();
    }
    // The text belongs to the CmString, so the pointer is good only while that object lives and
    // keeps its text.
    const char16* getDisplayText(CmObject* result) override {
        return static_cast<CmString*>(result)->getString().text16();
    }

    std::vector<SharedPtr<CmString>> names;
    size_t next = 0;
    int32 handedOut = 0;
    std::vector<std::string> calls;
};

// A panel with a location label and, when asked, a result table; it hears its posted messages.
class FinderTestPanel : public CmObject, public IFinderPanel {
public:
    // The class has two bases; the cast settles that the receiver is the FObject one, whose
    // handleMessage is overridden below.
    FUnknown* getMessageReceiver() override { return static_cast<FObject*>(this); }
    // Null until a test sets a table, which also covers a finder whose panel has none.
    UMatrixView* getResultTable() override { return table; }
    bool hasLocationLabel() override { return withLabel; }
    void setLocationText(const char16* text) override { locations.push_back(finderNarrow(text)); }
    // Answers 1 to every message but counts only the list updates.
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(UFinder::kUpdateListMessage)) ++updates;
        return 1;
    }

    UMatrixView* table = nullptr;
    bool withLabel = true;
    std::vector<std::string> locations;
    int32 updates = 0;
};

std::vector<std::string> resultNames(UFinder& finder) {
    std::vector<std::string> out;
    // Held until the function returns, because a search thread may add results meanwhile. The
    // names are copied out, so the caller needs no lock.
    UFinder::ResultsLock lock(finder);
    CmLinkedList& results = finder.getResults();
    for (int32 i = 0; i < results.count(); ++i) out.push_back(finderNameOf(results.at(i)));
    return out;
}

// The three Kick names stand at positions 0, 2 and 4 with other names between them, so a test can
// tell a skipped candidate from a stopped search.
const std::vector<std::u16string> kFinderTakes = {u"Kick_01.wav", u"Snare_01.wav", u"Kick_02.wav",
                                                  u"notes.txt", u"Kick_03.wav"};

} // namespace

TEST(Finder, collectsTheMatchesInTheOrderFoundAndSaysHowMany) {
    const struct {
        const char16* pattern;
        std::vector<std::string> found;
        const char* location;
    } cases[] = {
        {u"Kick_*.wav", {"Kick_01.wav", "Kick_02.wav", "Kick_03.wav"}, "3 file(s) found"},
        {u"*.txt", {"notes.txt"}, "1 file(s) found"},
        {u"*.aif", {}, "0 file(s) found"},
    };
    for (const auto& c : cases) {
        auto finder = SharedPtr<NameFinder>::adopt(new NameFinder(kFinderTakes));
        auto panel = SharedPtr<FinderTestPanel>::adopt(new FinderTestPanel);
        finder->setPanel(panel.get());
        FinderNameFilter filter(c.pattern);
        finder->find(&filter, nullptr);
        EXPECT_EQ(resultNames(*finder), c.found) << finderNarrow(c.pattern);
        // The old results are cleared before the search begins, and the end is reported even when
        // nothing matched, as with "*.aif".
        EXPECT_EQ(finder->calls, std::vector<std::string>({"clear", "begin", "end"}))
            << finderNarrow(c.pattern);
        EXPECT_EQ(panel->locations, std::vector<std::string>({"", c.location})) << "emptied, then the count";
        EXPECT_FALSE(finder->isRunning());
        // Locals are destroyed in reverse order, the panel before the finder, so the finder is
        // detached first and keeps no pointer to a panel that is gone.
        finder->setPanel(nullptr);
    }
}

TEST(Finder, stopsAfterTheCandidateThatAskedAndStillEndsTheSearch) {
    const struct {
        const char* stopAt;
        // Counts the names taken up to and including the one that asked: "Kick_02.wav" is third,
        // so 3. "Snare_01.wav" is second and does not match the pattern, so 2 are handed out but
        // one is found. "none" equals no name, so all 5 are walked.
        int32 handedOut;
        std::vector<std::string> found;
    } cases[] = {
        // The candidate that asked is still tested and added.
        {"Kick_02.wav", 3, {"Kick_01.wav", "Kick_02.wav"}},
        {"Snare_01.wav", 2, {"Kick_01.wav"}},
        {"none", 5, {"Kick_01.wav", "Kick_02.wav", "Kick_03.wav"}},
    };
    for (const auto& c : cases) {
        auto finder = SharedPtr<NameFinder>::adopt(new NameFinder(kFinderTakes));
        auto panel = SharedPtr<FinderTestPanel>::adopt(new FinderTestPanel);
        finder->setPanel(panel.get());
        FinderNameFilter filter(u"Kick_*");
        filter.finder = finder.get();
        filter.stopAt = c.stopAt;
        finder->find(&filter, nullptr);
        // Has to be read before the second search below, which would add its own candidates to the
        // counter.
        EXPECT_EQ(finder->handedOut, c.handedOut) << c.stopAt;
        EXPECT_EQ(resultNames(*finder), c.found) << c.stopAt;
        EXPECT_EQ(finder->calls.back(), "end") << c.stopAt;
        EXPECT_EQ(panel->locations.back(), std::to_string(c.found.size()) + " file(s) found") << c.stopAt;
        // The next search starts afresh: the stop request is cleared.
        filter.stopAt.clear();
        finder->find(&filter, nullptr);
        // A full walk finds three again. Had the earlier results stayed, the first case would show
        // 2 + 3 = 5.
        EXPECT_EQ(resultNames(*finder).size(), 3u) << c.stopAt;
        finder->setPanel(nullptr);
    }
}

TEST(Finder, withoutACriterionKeepsWhatItFound) {
    auto finder = SharedPtr<NameFinder>::adopt(new NameFinder(kFinderTakes));
    FinderNameFilter filter(u"*.txt");
    // No panel is set here: a search also works with nobody showing it.
    finder->find(&filter, nullptr);
    // Forgets the calls of the first search, so that whatever is noted from here on comes from the
    // search without a criterion.
    finder->calls.clear();
    // Returns before the clearing and before beginSearch, which is why the result of the first
    // search is still there and no call is noted.
    finder->find(nullptr, nullptr);
    EXPECT_EQ(resultNames(*finder), std::vector<std::string>({"notes.txt"}));
    EXPECT_TRUE(finder->calls.empty());
    EXPECT_FALSE(finder->addResult(nullptr)) << "a refused result";
}

TEST(Finder, showsTheLocationOnlyInALabelAndAnswersOnlyItsOwnMessage) {
    auto finder = SharedPtr<NameFinder>::adopt(new NameFinder(kFinderTakes));
    auto panel = SharedPtr<FinderTestPanel>::adopt(new FinderTestPanel);
    finder->setPanel(panel.get());
    const struct {
        const char8* id;
        bool withText;
        bool withLabel;
        // 1 means that the finder took the message, even if it had no text or no label to show it
        // in; 0 means that the message is not its own. "MsgUpdateList" gets 0 because it is meant
        // for the panel.
        int32 answer;
        std::vector<std::string> shown;
    } cases[] = {
        {"MsgSetSearchLocation", true, true, 1, {"/media/takes"}},
        {"MsgSetSearchLocation", false, true, 1, {}},
        {"MsgSetSearchLocation", true, false, 1, {}},
        {"MsgUpdateList", true, true, 0, {}},
        {"Something", true, true, 0, {}},
    };
    for (const auto& c : cases) {
        panel->locations.clear();
        panel->withLabel = c.withLabel;
        auto message = SharedPtr<FMessage>::adopt(new FMessage(c.id));
        if (c.withText) message->setObject(UFinder::kLocationAttribute, new CmString(u"/media/takes"), 1);
        // The message is handed over directly and not posted, so its effect can be checked at
        // once.
        EXPECT_EQ(finder->handleMessage(message.get()), c.answer) << c.id;
        EXPECT_EQ(panel->locations, c.shown) << c.id << " " << c.withText << c.withLabel;
    }
    panel->withLabel = false;
    panel->locations.clear();
    // The direct call obeys the same rule as the message: without a label the panel is not given a
    // text.
    finder->setSearchLocation(u"/media");
    EXPECT_TRUE(panel->locations.empty()) << "no label";
    finder->setPanel(nullptr);
}

TEST(Finder, aThreadedSearchReachesThePanelOnlyThroughPostedMessages) {
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    auto finder = SharedPtr<NameFinder>::adopt(new NameFinder(kFinderTakes));
    auto panel = SharedPtr<FinderTestPanel>::adopt(new FinderTestPanel);
    finder->setPanel(panel.get());
    // Set before the search starts, since this is what makes the finder post its texts and updates
    // instead of calling the panel.
    finder->setThreaded();
    FinderNameFilter filter(u"Kick_*");
    std::thread search([&] { finder->find(&filter, nullptr); });
    // Returns although no message has been delivered yet, so the search must not wait for the main
    // thread. The join also ends the thread's use of the locals it captured by reference.
    search.join();
    EXPECT_TRUE(panel->locations.empty()) << "nothing shown from the search thread";
    EXPECT_EQ(panel->updates, 0);
    // Delivers the queue on this thread; the panel hears of the search only now.
    messenger->dispatchMessages();
    // One update for the clearing and one per result.
    EXPECT_EQ(panel->updates, 4);
    EXPECT_EQ(panel->locations, std::vector<std::string>({"", "3 file(s) found"}));
    EXPECT_TRUE(finder->isThreaded()) << "stays threaded";

    // A location still queued when the search's owner lets go keeps the finder until it is shown.
    finder->setSearchLocation(u"late");
    // Taken while the finder is still held, because the pending check needs the receiver's
    // address. After the delivery below the object may be gone, so the pointer is not used again.
    FObject* queued = finder.get();
    EXPECT_TRUE(messenger->isMessagePending(queued));
    // Drops the test's only reference while the panel is still attached, so the queued text can
    // reach the panel only if the message keeps the finder alive.
    finder = nullptr;
    messenger->dispatchMessages();
    EXPECT_EQ(panel->locations.back(), "late");
    EXPECT_FALSE(messenger->isMessagePending(nullptr));
}

namespace {

// Returns a table that the caller has to release. Its single column is as wide as the view, and it
// uses the plain matrix definition because only the selection matters here.
UMatrixView* makeFinderTable() {
    auto* columns = new UColumnList(0);
    columns->addColumn(160, u"Name", 160, UColumnList::kUntranslated);
    return new UMatrixView(URect(FRect(0, 0, 160, 100)), UMatrixView::kMatrixSelect, new UMatrixDef, columns);
}

} // namespace

TEST(Finder, handsOutTheSelectedResultsLowestRowFirst) {
    auto finder = SharedPtr<NameFinder>::adopt(new NameFinder(kFinderTakes));
    FinderNameFilter filter(u"*");
    // The pattern matches every name, so a row number equals the index in kFinderTakes.
    finder->find(&filter, nullptr);
    EXPECT_EQ(finder->getFirstSelectedResult(), nullptr) << "no panel";
    auto panel = SharedPtr<FinderTestPanel>::adopt(new FinderTestPanel);
    finder->setPanel(panel.get());
    EXPECT_EQ(finder->getFirstSelectedResult(), nullptr) << "no table";
    panel->table = makeFinderTable();
    // The search ran before the table existed, so the rows are set by hand to the five results.
    panel->table->setRowCount(5);
    EXPECT_EQ(finder->getFirstSelectedResult(), nullptr) << "nothing selected";
    // The higher row is selected first, so that an answer in order of selection would differ from
    // one in order of rows: row 1 is "Snare_01.wav" and row 3 is "notes.txt".
    panel->table->selectRow(3);
    panel->table->selectRow(1);
    ASSERT_NE(finder->getFirstSelectedResult(), nullptr);
    EXPECT_EQ(finderNameOf(finder->getFirstSelectedResult()), "Snare_01.wav");
    CmLinkedList selected;
    EXPECT_TRUE(finder->collectSelectedResults(selected));
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(finderNameOf(selected.at(1)), "notes.txt");
    // The panel holds the table as a raw pointer and does not release it, so the test does this
    // and then clears the pointer.
    panel->table->release();
    panel->table = nullptr;
    finder->setPanel(nullptr);
}

TEST(FinderDef, drawsEachResultsTextInOnePassAlongTheList) {
    auto finder = SharedPtr<NameFinder>::adopt(new NameFinder(kFinderTakes));
    FinderNameFilter filter(u"Kick_*");
    finder->find(&filter, nullptr);
    // The caller owns the new definition, so it is adopted without a further reference.
    auto def = SharedPtr<UFinderDef>::adopt(finder->createMatrixDef());
    RecordingDrawDevice device;
    // Opens the pass, in which the definition moves along the result list with the rows instead of
    // looking up each one by its index. Rows are therefore drawn in order, with nextRow after
    // each.
    def->beginDraw();
    EXPECT_TRUE(def->isInPass());
    for (int32 row = 0; row < 3; ++row) {
        EXPECT_TRUE(def->drawCell(device, URect(FRect(10, row * 16, 150, row * 16 + 16)), 0, row)) << row;
        def->nextRow();
    }
    // Three results fill rows 0 to 2, so row 3 has nothing to draw. It returns false and adds no
    // string, which the count of three below confirms.
    EXPECT_FALSE(def->drawCell(device, URect(FRect(10, 48, 150, 64)), 0, 3)) << "past the results";
    def->endDraw();
    EXPECT_FALSE(def->isInPass());
    ASSERT_EQ(device.strings.size(), 3u);
    EXPECT_EQ(device.strings[2], u"Kick_03.wav");
    // The cell starts at 10 and the text box at 10 + 3 = 13.
    EXPECT_EQ(device.stringBoxes[0].left, 13) << "3 pixels in";
    // Outside a pass the row's index finds the result.
    EXPECT_TRUE(def->drawCell(device, URect(FRect(0, 0, 100, 16)), 0, 1));
    EXPECT_EQ(device.strings.back(), u"Kick_02.wav");

    // A definition without a finder is allowed and draws nothing.
    UFinderDef none(nullptr);
    EXPECT_FALSE(none.drawCell(device, URect(FRect(0, 0, 100, 16)), 0, 0));
    // The clone comes with a reference for the caller and refers to the same finder, not to a copy
    // of it.
    auto copy = SharedPtr<UFinderDef>::adopt(static_cast<UFinderDef*>(def->clone()));
    EXPECT_EQ(copy->getFinder(), finder.get());
    EXPECT_FALSE(copy->isInPass());
}

TEST(FinderDef, leavesAClickToTheTableUnlessItDragsAResult) {
    auto finder = SharedPtr<NameFinder>::adopt(new NameFinder(kFinderTakes));
    FinderNameFilter filter(u"*");
    finder->find(&filter, nullptr);
    UFinderDef def(finder.get());
    const struct {
        // Each case breaks one condition for a drag: dragging is switched off, the column is not
        // the first, the row is -1, or row 9 lies beyond the five results in rows 0 to 4.
        bool drags;
        int32 column;
        int32 row;
    } cases[] = {{false, 0, 0}, {true, 1, 0}, {true, 0, -1}, {true, 0, 9}};
    for (const auto& c : cases) {
        def.setDragsResults(c.drags);
        // False leaves the click to the table. The first argument is null, so these refusals must
        // come without using it.
        EXPECT_FALSE(def.cellClicked(nullptr, c.column, c.row, false)) << c.drags << c.column << c.row;
    }
}
