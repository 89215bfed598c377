// The track view of a project: a seconds ruler over one row per track. A row shows the track's
// number, its name in a one-line text edit (an edit renames the track as one undo step), its
// record-enable and monitor toggle buttons (bound to the values of the track's mixer channel,
// disabled without one) and its events as boxes on the ruler's time scale. While the transport records and
// the track is record-enabled, a take box grows from where the take began to the transport's position.
//
// `PTrackView` holds a reference on its time edit controller (and thereby on the arrange
// controller whose track list it registers with) and follows the project's tracks at idle time:
// the rows are rebuilt when the tracks change, names follow renames, a lane redraws only when
// what it shows changed, and the buttons follow a channel connected or replaced later.
// The rows show from a first row on (the mouse wheel and `showTrack` move it), and the time
// scale zooms out when the events or the running take would pass the lanes' right edge: the
// span then becomes 1.5 times the content's end, at least kMinSpanSeconds. Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

#include <vector>

class MEvent;
class MRoot;
class MTimeEditController;
class MTrackEvent;
class PTimeScale;
class PTrackList;
class TrackViewSeconds;
class ULabel;
class UStringValue;
class UTextButton;
class UTextEdit;

// The events of one track as boxes on the time scale, and the take box while it records.
class PTrackEventLane : public UView {
public:
    CMOBJECT_CLASS(PTrackEventLane, UView)

    // Holds a reference on track; scale belongs to the view's editor, which outlives the lane.
    PTrackEventLane(const URect& frame, MTrackEvent* track, const PTimeScale* scale);
    PTrackEventLane(const PTrackEventLane& other);
    PTrackEventLane& operator=(const PTrackEventLane&) = delete;
    ~PTrackEventLane() override;

    CmObject* clone() const override { return new PTrackEventLane(*this); }

    // The track's events in order and each one's box in client coordinates (at least one pixel
    // wide), placed by the event's start and length in project seconds (an audio event's length
    // counts samples of its clip). Counts are bounded by kMaxBoxes.
    int32 countEventBoxes() const;
    FRect getEventBox(int32 index) const;
    static constexpr int32 kMaxBoxes = 100000;

    // The take: recording starts it at now, later calls grow it to now (it never shrinks), the
    // end of recording drops it (the recorded event then stands for it).
    void updateRecording(bool recording, double now);
    bool hasTakeBox() const { return recordingTake; }
    FRect getTakeBox() const;
    double getTakeStart() const { return takeStart; }
    double getTakeEnd() const { return takeEnd; }

    // Asks for a redraw when what the lane shows changed since it was made or last refreshed
    // (the number of events, the first or the last box: a new, moved or lengthened event, or
    // another zoom); true when it asked.
    bool refresh();

    bool draw(const URect& update) override;

    static constexpr uint32 kEventColour = 0xFF5A8FC8u;
    static constexpr uint32 kTakeColour = 0xFFC83C32u;

private:
    struct Shown {
        int32 count = 0;
        FRect first;
        FRect last;
        bool operator==(const Shown& other) const {
            return count == other.count && first == other.first && last == other.last;
        }
    };
    MEvent* eventAt(int32 index) const;
    FRect boxOf(double start, double end) const;
    FRect boxAt(const TrackViewSeconds& seconds, int32 index) const;
    Shown currentlyShown() const;

    MTrackEvent* track;
    const PTimeScale* scale;
    bool recordingTake = false;
    double takeStart = 0.0;
    double takeEnd = 0.0;
    Shown shown;
};

// The seconds ruler over the lanes.
class PTimeRuler : public UView {
public:
    CMOBJECT_CLASS(PTimeRuler, UView)

    PTimeRuler(const URect& frame, const PTimeScale* scale);

    CmObject* clone() const override { return new PTimeRuler(*this); }

    // The whole seconds that carry a labelled tick within the client width: a step of 1, 2, 5,
    // 10, 15, 30 seconds, 1, 2, 5, 10, 20, 30 minutes, 1, 2, 3, 6, 12 hours or whole days, the
    // first that puts ticks at least kMinTickSpacing pixels apart, so that labels never run into
    // each other. Bounded by kMaxTicks.
    std::vector<int32> collectTicks() const;
    int32 getTickStep() const;
    static constexpr int32 kMinTickSpacing = 50;
    static constexpr int32 kDaySeconds = 86400;
    static constexpr int32 kMaxTicks = 1000;

    bool draw(const URect& update) override;

private:
    const PTimeScale* scale;
};

// One track's row.
class PTrackRowView : public UView {
public:
    CMOBJECT_CLASS(PTrackRowView, UView)

    // number 0: the track takes no number. Holds a reference on track; root (the project whose
    // history takes the renames) is not held.
    PTrackRowView(const URect& frame, MRoot* root, MTrackEvent* track, int32 number, const PTimeScale* scale,
                  int32 laneLeft);
    PTrackRowView(const PTrackRowView& other) = delete;
    PTrackRowView& operator=(const PTrackRowView&) = delete;
    ~PTrackRowView() override;

    CmObject* clone() const override { return nullptr; }

    MTrackEvent* getTrack() const { return track; }
    ULabel* getNumberLabel() const { return numberLabel; }
    UTextEdit* getNameView() const { return nameView; }
    UStringValue* getNameValue() const { return nameValue; }
    UTextButton* getRecordButton() const { return recordButton; }
    UTextButton* getMonitorButton() const { return monitorButton; }
    PTrackEventLane* getLane() const { return lane; }

    // The name shown follows the track's, the buttons the track's channel values (connected or
    // replaced since), and the lane redraws when its events changed; true when it did.
    bool refresh();
    // The take box of the lane follows the transport while the track is record-enabled.
    void updateRecording(bool transportRecording, double now);

    // An edit of the name value renames the track (one undo step "Rename Track"); an empty name
    // is refused and the shown name goes back.
    void notify(CmObject* sender, int32 message) override;

private:
    void showName();
    // Binds the button to the channel's value (a disabled value of its own without one) when it
    // is bound to another.
    static void bindButton(UTextButton* button, UValue* channel);

    MRoot* root;
    MTrackEvent* track;
    ULabel* numberLabel = nullptr;
    UTextEdit* nameView = nullptr;
    UStringValue* nameValue = nullptr;
    UTextButton* recordButton = nullptr;
    UTextButton* monitorButton = nullptr;
    PTrackEventLane* lane = nullptr;
};

class PTrackView : public UView {
public:
    CMOBJECT_CLASS(PTrackView, UView)

    static constexpr int32 kRulerHeight = 20;
    static constexpr int32 kHeaderWidth = 220;
    static constexpr double kMinSpanSeconds = 60.0;
    // Rows a wheel unit scrolls.
    static constexpr int32 kRowsPerWheelUnit = 1;

    // Holds a reference on editor (null: an empty view); builds the rows at once.
    PTrackView(const URect& frame, MTimeEditController* editor);
    PTrackView(const PTrackView& other) = delete;
    PTrackView& operator=(const PTrackView&) = delete;
    ~PTrackView() override;

    CmObject* clone() const override { return nullptr; }

    MTimeEditController* getEditor() const { return editor; }
    PTimeRuler* getRuler() const { return ruler; }
    int32 countRows() const { return static_cast<int32>(rows.size()); }
    PTrackRowView* getRow(int32 index) const;
    PTrackRowView* findRow(const MTrackEvent* track) const;

    // Rebuilds the rows when the project's tracks changed (or a refresh was asked for), else
    // lets every row follow its track (and zooms out when changed events pass the right edge);
    // true when it rebuilt.
    bool syncWithProject();
    void requestRefresh() { refreshPending = true; }
    // Every row's take box follows the transport.
    void updateRecording(bool transportRecording, double now);
    // Scrolls so that track's row shows; false when no row shows it.
    bool showTrack(MTrackEvent* track);
    // The first row shown (rows before it are hidden); clamped to 0 .. countRows() - 1.
    int32 getFirstRow() const { return firstRow; }
    void setFirstRow(int32 row);
    // Whether the row lies wholly inside the view.
    bool isRowShown(int32 index) const;
    // Zooms out when content reaching to seconds would pass the lanes' right edge; true when it
    // zoomed.
    bool fitTimeScale(double seconds);
    // The end of the last event of any track, in seconds (0 without events).
    double contentEnd() const;

    // "Wheel" ("Distance", "Inverted"; an "Axis" of 2 is horizontal and not taken): scrolls
    // the rows.
    int32 handleMessage(FMessage* message) override;
    bool resized(const URect& oldClient) override;
    // The transport's recording state and position, then syncWithProject.
    void onIdle(int64 tick) override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;

private:
    class Refresher;

    void rebuild();
    // Places the rows from the first row on under the ruler; the earlier rows are hidden.
    void layoutRows();
    int32 laneWidth() const;
    std::vector<MTrackEvent*> projectTracks() const;
    PTrackList* trackList() const;

    MTimeEditController* editor = nullptr;
    PTimeRuler* ruler = nullptr;
    std::vector<PTrackRowView*> rows;
    std::vector<MTrackEvent*> shownTracks;
    Refresher* refresher = nullptr;
    bool refreshPending = false;
    int32 firstRow = 0;
};
