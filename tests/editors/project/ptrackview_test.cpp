// The track view: one row per track with its number, its name (an edit renames the track as one
// undo step), record-enable and monitor buttons bound to its channel's values, its events as
// boxes on the time scale under a seconds ruler, and the take box that grows while it records.
#include "tests/editors/project/projecttesting.h"

#include "sequencer/editors/project/parrangecontroller.h"
#include "sequencer/editors/project/ptrackview.h"
#include "sequencer/editors/time/mtimeeditcontroller.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/controls/utextbutton.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextedit.h"

#include <string>

using namespace projecttest;

namespace {

class TrackView : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        editor = new MTimeEditController(context);
        arrange = new PArrangeController(context);
        editor->setContentController(arrange);
        arrange->release();
        editor->getTimeScale().setOffset(6);
        editor->getTimeScale().setPixelsPerSecond(10.0);
    }
    void TearDown() override {
        if (view) view->release();
        editor->release();
        ProjectTest::TearDown();
    }
    PTrackView* makeView() {
        view = new PTrackView(URect(FRect(0, 0, 800, 400)), editor);
        return view;
    }
    static std::u16string labelText(UView* label) { return std::u16string(label->getName().text16()); }
    static std::u16string shownName(PTrackRowView* row) {
        return std::u16string(row->getNameView()->getText().text16());
    }
    static bool isOn(UTextButton* button) {
        return button->getValue()->getValue() > button->getValue()->getMin();
    }

    MTimeEditController* editor = nullptr;
    PArrangeController* arrange = nullptr;
    PTrackView* view = nullptr;
};

// A controller that hears the edits of a value.
class EditListener : public CmObject {
public:
    void notify(CmObject* sender, int32 message) override {
        if (message == UValue::kChanged) last = sender;
    }
    CmObject* last = nullptr;
};

} // namespace

TEST_F(TrackView, everyTrackGetsARowWithItsNumberAndName) {
    addTrack(u"Kick");
    MTrackEvent* markers = addTrack(u"Markers");
    markers->setTrackFlag(MTrackEvent::kNoTrackNumber, true);
    addTrack(u"Snare");
    makeView();
    ASSERT_EQ(view->countRows(), 3);
    struct Row {
        const char16* number;
        const char16* name;
    } rows[] = {{u"1", u"Kick"}, {u"", u"Markers"}, {u"2", u"Snare"}};
    int32 top = PTrackView::kRulerHeight;
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        PTrackRowView* row = view->getRow(i);
        EXPECT_EQ(labelText(row->getNumberLabel()), rows[i].number);
        EXPECT_EQ(shownName(row), rows[i].name);
        EXPECT_EQ(row->getFrameRect().rect.top, top) << "rows follow each other under the ruler";
        top = row->getFrameRect().rect.bottom;
    }
    EXPECT_EQ(view->getRow(3), nullptr);

    // A new track and a rename show at the next idle step.
    MTrackEvent* bass = addTrack(u"Bass");
    EXPECT_TRUE(view->syncWithProject());
    ASSERT_EQ(view->countRows(), 4);
    EXPECT_EQ(view->findRow(bass), view->getRow(3));
    bass->setName(u"Sub");
    EXPECT_FALSE(view->syncWithProject());
    EXPECT_EQ(shownName(view->getRow(3)), u"Sub");
    EXPECT_FALSE(view->syncWithProject()) << "nothing changed, nothing rebuilt";

    // The project window's refresh request rebuilds too.
    ITrackListView* registered = ProjectWindowHooks::getTrackListView(root);
    ASSERT_NE(registered, nullptr);
    registered->requestRefresh();
    EXPECT_TRUE(view->syncWithProject());
    view->release();
    view = nullptr;
    EXPECT_EQ(ProjectWindowHooks::getTrackListView(root), nullptr) << "the view withdraws itself";
}

// An edit of the name renames the track in one undo step; an empty name is refused.
TEST_F(TrackView, editingTheNameRenamesTheTrackUndoably) {
    MTrackEvent* track = addTrack(u"Track 001");
    makeView();
    PTrackRowView* row = view->getRow(0);
    ASSERT_NE(row, nullptr);
    UTextEdit* field = row->getNameView();
    field->setEditText(u"Kick");
    field->commit();
    EXPECT_EQ(std::u16string(track->getName()), u"Kick");
    EXPECT_EQ(shownName(row), u"Kick");

    field->setEditText(u"");
    field->commit();
    EXPECT_EQ(std::u16string(track->getName()), u"Kick") << "an empty name is refused";
    EXPECT_EQ(std::u16string(row->getNameValue()->getString().text16()), u"Kick")
        << "and the name shows again";

    GActionProcessor* history = root->getActionProcessor();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(history->undo());
    EXPECT_EQ(std::u16string(track->getName()), u"Track 001");
}

// The buttons bind to the channel's own values: a click is an edit the channel hears; a track
// without a channel gets buttons that do nothing.
TEST_F(TrackView, theButtonsAreTheChannelsRecordEnableAndMonitor) {
    MTrackEvent* kick = addTrack(u"Kick");
    addTrack(u"Loose");
    FakeChannel* channel = connect(kick);
    auto* listener = new EditListener;
    channel->recordEnable->setController(listener, 4002, false);
    makeView();

    PTrackRowView* row = view->getRow(0);
    EXPECT_EQ(row->getRecordButton()->getValue(), channel->recordEnable);
    EXPECT_EQ(row->getMonitorButton()->getValue(), channel->monitor);
    row->getRecordButton()->click();
    EXPECT_EQ(channel->recordEnable->getValue(), 1);
    EXPECT_EQ(listener->last, channel->recordEnable) << "the channel hears the click as an edit";
    row->getMonitorButton()->click();
    row->getMonitorButton()->click();
    EXPECT_EQ(channel->monitor->getValue(), 0) << "the buttons toggle";
    channel->monitor->setValue(1);
    EXPECT_TRUE(isOn(row->getMonitorButton())) << "the button shows the channel's state";

    PTrackRowView* loose = view->getRow(1);
    EXPECT_FALSE(loose->getRecordButton()->isEnabled()) << "no channel, no record enable";
    EXPECT_FALSE(loose->getMonitorButton()->isEnabled());
    EXPECT_NE(loose->getRecordButton()->getValue(), channel->recordEnable);
    channel->recordEnable->setController(nullptr, 0, false);
    listener->release();
}

// Events are boxes at their place on the time scale (at least a pixel wide); the ruler's ticks
// keep their distance whatever the zoom.
TEST_F(TrackView, eventsAreBoxesOnTheSecondsRuler) {
    MTrackEvent* track = addTrack(u"Kick");
    addEvent(track, 1.0, 2.0);
    addEvent(track, 10.0, 0.0);
    makeView();
    PTrackEventLane* lane = view->getRow(0)->getLane();
    ASSERT_EQ(lane->countEventBoxes(), 2);
    const FRect first = lane->getEventBox(0);
    EXPECT_EQ(first.left, 16);
    EXPECT_EQ(first.right, 36);
    const FRect point = lane->getEventBox(1);
    EXPECT_EQ(point.left, 106);
    EXPECT_EQ(point.right, 107) << "a zero-length event still shows";
    EXPECT_EQ(lane->getEventBox(2).right, 0) << "no box past the events";
    EXPECT_EQ(lane->getFrameRect().rect.left, PTrackView::kHeaderWidth);

    struct Case {
        double pixelsPerSecond;
        int32 step;
    } cases[] = {{100.0, 1}, {10.0, 5}, {1.0, 60}, {0.001, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsPerSecond);
        editor->getTimeScale().setPixelsPerSecond(c.pixelsPerSecond);
        EXPECT_EQ(view->getRuler()->getTickStep(), c.step);
        const std::vector<int32> ticks = view->getRuler()->collectTicks();
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(ticks[0], 0);
        EXPECT_LE(static_cast<int32>(ticks.size()), PTimeRuler::kMaxTicks);
        for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], c.step);
    }
}

// While the transport records, a record-enabled track's take box grows from the take's start;
// it never shrinks, and it goes when the recording ends. Other tracks show none.
TEST_F(TrackView, theTakeBoxGrowsWhileTheArmedTrackRecords) {
    MTrackEvent* armed = addTrack(u"Kick");
    MTrackEvent* idle = addTrack(u"Snare");
    connect(armed)->recordEnable->setValue(1);
    connect(idle);
    makeView();
    PTrackEventLane* lane = view->getRow(0)->getLane();
    PTrackEventLane* other = view->getRow(1)->getLane();

    struct Step {
        bool recording;
        double now;
        bool box;
        double start, end;
    } steps[] = {
        {false, 0.5, false, 0, 0},   {true, 2.0, true, 2.0, 2.0}, {true, 3.5, true, 2.0, 3.5},
        {true, 3.0, true, 2.0, 3.5}, {true, 6.0, true, 2.0, 6.0}, {false, 6.5, false, 0, 0},
        {true, 8.0, true, 8.0, 8.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        view->updateRecording(s.recording, s.now);
        ASSERT_EQ(lane->hasTakeBox(), s.box);
        EXPECT_FALSE(other->hasTakeBox());
        if (!s.box) continue;
        EXPECT_DOUBLE_EQ(lane->getTakeStart(), s.start);
        EXPECT_DOUBLE_EQ(lane->getTakeEnd(), s.end);
        const FRect box = lane->getTakeBox();
        EXPECT_EQ(box.left, editor->getTimeScale().secondsToPixel(s.start));
        EXPECT_EQ(box.right, std::max(box.left + 1, editor->getTimeScale().secondsToPixel(s.end)));
    }
}
