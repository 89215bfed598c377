// The track view: one row per track with its number, its name (an edit renames the track as one
// undo step), record-enable and monitor buttons bound to its channel's values, its events as
// boxes on the time scale under a seconds ruler, and the take box that grows while it records.
#include "tests/editors/project/projecttesting.h"

#include "sequencer/editors/project/parrangecontroller.h"
#include "sequencer/editors/project/ptrackview.h"
#include "sequencer/editors/time/mtimeeditcontroller.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextedit.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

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
    channel->recordEnable->setController(listener, IMixerChannel::kRecordEnableTag, false);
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
    } cases[] = {{100.0, 1},   {10.0, 5},     {1.0, 60},      {0.1, 600},
                 {0.05, 1200}, {0.015, 3600}, {0.005, 10800}, {0.001, 86400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsPerSecond);
        editor->getTimeScale().setPixelsPerSecond(c.pixelsPerSecond);
        EXPECT_EQ(view->getRuler()->getTickStep(), c.step);
        const std::vector<int32> ticks = view->getRuler()->collectTicks();
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(ticks[0], 0);
        EXPECT_LE(static_cast<int32>(ticks.size()), PTimeRuler::kMaxTicks);
        for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], c.step);
        // Labels need room: the ticks of a long show stay apart as those of a short one.
        EXPECT_GE(c.step * c.pixelsPerSecond, PTimeRuler::kMinTickSpacing);
    }
}

// A take's length counts samples of its audio, its start the track's seconds: its box spans its
// seconds on the ruler, and a project that opens with such takes keeps the zoom they need (a
// 53-second and a 12-second take fit the lanes at 10 px/s; the ruler keeps its 5-second labels).
TEST_F(TrackView, takesWhoseLengthsCountSamplesSpanTheirSeconds) {
    struct Case {
        const char* name;
        double start;
        double seconds;
        double rate;
    };
    const Case cases[] = {{"53 s at 48 kHz", 0.0, 53.0, 48000.0},
                          {"12 s at 44.1 kHz, 2 s in", 2.0, 12.0, 44100.0},
                          {"a second at 96 kHz, 40 s in", 40.0, 1.0, 96000.0}};
    std::vector<MTrackEvent*> tracks;
    for (const Case& c : cases) {
        tracks.push_back(addTrack(u"Take"));
        addSampledTake(tracks.back(), c.start, c.seconds, c.rate);
    }
    makeView();
    EXPECT_DOUBLE_EQ(view->contentEnd(), 53.0);
    EXPECT_DOUBLE_EQ(editor->getTimeScale().getPixelsPerSecond(), 10.0) << "the takes fit: no zoom";
    EXPECT_EQ(view->getRuler()->getTickStep(), 5);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        PTrackEventLane* lane = view->getRow(static_cast<int32>(i))->getLane();
        ASSERT_EQ(lane->countEventBoxes(), 1);
        const FRect box = lane->getEventBox(0);
        EXPECT_EQ(box.left, 6 + static_cast<int32>(c.start * 10.0));
        EXPECT_EQ(box.right, 6 + static_cast<int32>((c.start + c.seconds) * 10.0));
    }
}

// A take that ends past the lanes' right edge (its event arrives when the recording stops)
// zooms the time scale out at the next idle step, as when the project opens with it.
TEST_F(TrackView, aTakeEndingPastTheRightEdgeZoomsOut) {
    MTrackEvent* track = addTrack(u"Kick");
    addSampledTake(track, 0.0, 20.0, 48000.0);
    makeView();
    EXPECT_DOUBLE_EQ(editor->getTimeScale().getPixelsPerSecond(), 10.0);
    const int32 laneWidth = view->getRow(0)->getLane()->getClientWidth();
    addSampledTake(track, 30.0, 170.0, 48000.0);
    EXPECT_FALSE(view->syncWithProject()) << "the same tracks: no rebuild";
    EXPECT_LE(editor->getTimeScale().secondsToPixel(200.0), laneWidth) << "the take's end shows";
    EXPECT_GT(editor->getTimeScale().secondsToPixel(150.0), laneWidth / 2) << "and the zoom is not far out";
    const FRect box = view->getRow(0)->getLane()->getEventBox(1);
    EXPECT_EQ(box.left, editor->getTimeScale().secondsToPixel(30.0));
    EXPECT_EQ(box.right, editor->getTimeScale().secondsToPixel(200.0));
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

// An idle step redraws a lane only when what it shows changed: the whole track area is not
// repainted a hundred times a second.
TEST_F(TrackView, aLaneRedrawsOnlyWhenItsEventsOrTheZoomChanged) {
    MTrackEvent* track = addTrack(u"Kick");
    addEvent(track, 1.0, 2.0);
    makeView();
    PTrackEventLane* lane = view->getRow(0)->getLane();
    MEvent* first = track->getDataNode()->getEventAt(0);
    struct Step {
        const char* name;
        std::function<void()> change;
        bool redraws;
    };
    const Step steps[] = {
        {"nothing changed", [] {}, false},
        {"a second event", [&] { addEvent(track, 5.0, 1.0); }, true},
        {"nothing changed again", [] {}, false},
        {"the first event lengthened", [&] { first->setLength(3.0); }, true},
        {"another zoom", [&] { editor->getTimeScale().setPixelsPerSecond(20.0); }, true},
        {"a rename", [&] { track->setName(u"Bass"); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        EXPECT_EQ(lane->refresh(), s.redraws);
        EXPECT_FALSE(lane->refresh()) << "once per change";
    }
    // The idle step is what refreshes the lanes.
    addEvent(track, 9.0, 1.0);
    EXPECT_FALSE(view->syncWithProject());
    EXPECT_FALSE(lane->refresh()) << "the idle step took the change";
}

// A channel connected after the row was made reaches its buttons at the next idle step.
TEST_F(TrackView, theButtonsFollowAChannelConnectedLater) {
    MTrackEvent* track = addTrack(u"Kick");
    makeView();
    PTrackRowView* row = view->getRow(0);
    EXPECT_FALSE(row->getRecordButton()->isEnabled());
    FakeChannel* channel = connect(track);
    view->syncWithProject();
    EXPECT_EQ(row->getRecordButton()->getValue(), channel->recordEnable);
    EXPECT_EQ(row->getMonitorButton()->getValue(), channel->monitor);
    EXPECT_TRUE(row->getRecordButton()->isEnabled());
    row->getRecordButton()->click();
    EXPECT_EQ(channel->recordEnable->getValue(), 1) << "the click arms the channel";
}

// Twenty tracks in the main window's track area of 446 pixels: the later ones are reached by
// showTrack and the wheel.
TEST_F(TrackView, rowsPastTheBottomAreReachedByScrolling) {
    std::vector<MTrackEvent*> tracks;
    for (int32 i = 1; i <= 20; ++i) tracks.push_back(addTrack(u"Track"));
    view = new PTrackView(URect(FRect(0, 0, 740, 446)), editor);
    EXPECT_TRUE(view->isRowShown(0));
    EXPECT_FALSE(view->isRowShown(19)) << "below the view at first";

    EXPECT_TRUE(view->showTrack(tracks[19]));
    EXPECT_TRUE(view->isRowShown(19));
    EXPECT_GT(view->getFirstRow(), 0);
    EXPECT_EQ(view->getRow(view->getFirstRow())->getFrameRect().rect.top, PTrackView::kRulerHeight)
        << "the first row shown heads the rows";
    EXPECT_FALSE(view->getRow(0)->isVisible()) << "rows above it are hidden";

    EXPECT_TRUE(view->showTrack(tracks[2]));
    EXPECT_EQ(view->getFirstRow(), 2) << "a row above comes back at the top";

    struct Wheel {
        double distance;
        int32 inverted;
        int32 first;
    };
    const Wheel wheels[] = {{1.0, 0, 1}, {-3.0, 0, 4}, {1.0, 1, 5}, {100.0, 0, 0}, {-1000.0, 0, 19}};
    for (const Wheel& w : wheels) {
        FMessage wheel(UDesktop::kWheelMessage);
        wheel.setFloat(UDesktop::kWheelDistanceKey, w.distance);
        wheel.setInt(UDesktop::kWheelInvertedKey, w.inverted);
        EXPECT_EQ(view->handleMessage(&wheel), 1);
        EXPECT_EQ(view->getFirstRow(), w.first) << w.distance << " inverted " << w.inverted;
    }
    EXPECT_TRUE(view->isRowShown(19));
}

// Content past the lanes' right edge zooms the time scale out so that it shows; content that
// fits keeps the zoom.
TEST_F(TrackView, theTimeScaleZoomsOutForContentPastTheRightEdge) {
    MTrackEvent* track = addTrack(u"Kick");
    addEvent(track, 10.0, 20.0);
    makeView();
    EXPECT_DOUBLE_EQ(editor->getTimeScale().getPixelsPerSecond(), 10.0) << "30 s fit at 10 px/s";
    const int32 laneWidth = view->getRow(0)->getLane()->getClientWidth();

    struct Case {
        const char* name;
        double end;
        bool zooms;
    };
    const Case cases[] = {{"a take running past the edge", 90.0, true},
                          {"still inside after the zoom", 120.0, false},
                          {"a long take", 3600.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(view->fitTimeScale(c.end), c.zooms);
        EXPECT_LE(editor->getTimeScale().secondsToPixel(c.end), laneWidth) << "the end shows";
    }
    EXPECT_FALSE(view->fitTimeScale(std::nan(""))) << "no time, no zoom";

    // A project whose events already pass the edge opens zoomed to show them.
    addEvent(track, 7000.0, 200.0);
    EXPECT_DOUBLE_EQ(view->contentEnd(), 7200.0);
    editor->getTimeScale().setPixelsPerSecond(10.0);
    view->requestRefresh();
    EXPECT_TRUE(view->syncWithProject());
    EXPECT_LE(editor->getTimeScale().secondsToPixel(7200.0), laneWidth);
}

} // namespace
