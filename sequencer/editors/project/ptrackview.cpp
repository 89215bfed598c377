/*
 * Builds a column of track rows under a time ruler and keeps it in step with the project by
 * polling at idle time. The view rebuilds its rows when the list of tracks differs from the one
 * last shown; otherwise each row compares its name, buttons and event boxes with the track and
 * updates what differs. Ruler and lanes read one time scale owned by the editor, so a zoom has to
 * be followed by a redraw of both. Renames run the other way: the text field's value notifies its
 * row, which performs an undoable command.
 */
#include "sequencer/editors/project/ptrackview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/editors/project/parrangecontroller.h"
#include "sequencer/editors/time/mtimeeditcontroller.h"
#include "sequencer/editors/time/ptimescale.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>
#include <cmath>
#include <limits>

CMOBJECT_REGISTER_ABSTRACT(PTrackEventLane, UView, 1)
CMOBJECT_REGISTER_ABSTRACT(PTimeRuler, UView, 1)
CMOBJECT_REGISTER_ABSTRACT(PTrackRowView, UView, 1)
CMOBJECT_REGISTER_ABSTRACT(PTrackView, UView, 1)

namespace {

constexpr uint32 kLaneBackground = 0xFF2A2A2Au;
constexpr uint32 kFrameColour = 0xFF101010u;
constexpr uint32 kRulerColour = 0xFF3C3C3Cu;
constexpr uint32 kRulerTickColour = 0xFFD0D0D0u;

// Header layout of a row (client x ranges).
constexpr int32 kNumberLeft = 2, kNumberRight = 26;
constexpr int32 kNameLeft = 30, kNameRight = 160;
constexpr int32 kRecordLeft = 166, kButtonSize = 20;
// Record spans 166 to 186 and Monitor 192 to 212, so both end before x = 220, where the view
// starts the lanes (kHeaderWidth).
constexpr int32 kMonitorLeft = 192;

// The value of the track's channel with that tag, or null.
UValue* channelValue(MTrackEvent* track, int32 tag) {
    // A gap at any link, such as a track not connected to a channel, gives null. The value is
    // returned without a reference added here, so a caller that keeps it must add one.
    MTrack* connection = track ? track->getTrack() : nullptr;
    PDeviceNode* channel = connection ? connection->getConnectedObject() : nullptr;
    return channel ? channel->getParameterValue(tag) : nullptr;
}

// What a button binds to: the channel's value, or without one a value of its own, disabled. One
// reference for the caller.
UValue* buttonValue(UValue* value) {
    if (value) {
        // Evens out the two branches: whether the value is the channel's or a new one, the caller
        // has exactly one reference to release.
        value->addRef();
        return value;
    }
    auto* own = new UIntValue(0, 1);
    // The disabled state is also how bindButton recognises that a button already has a value of
    // its own.
    own->plugSetEnabled(false);
    return own;
}

// A toggle button on the channel's value (see buttonValue).
UTextButton* makeButton(const FRect& box, UValue* value, const char16* title, const char16* tip) {
    UValue* bound = buttonValue(value);
    auto* button = new UTextButton(URect(box), bound, title, UTextButton::kToggle);
    // Gives back the reference from buttonValue; from here on the button's own hold keeps the
    // value alive.
    bound->release();
    button->setTooltip(tip);
    return button;
}

void fill(UDrawPort& port, const FRect& rect, uint32 colour) {
    port.setBrush(UBrush(UColor(colour)));
    port.fillRect(URect(rect));
}

void frame(UDrawPort& port, const FRect& rect, uint32 colour) {
    port.setPen(UPen(UColor(colour)));
    port.frameRect(URect(rect));
}

} // namespace

// The events of one track in project seconds. An event's start counts in the units of the
// track's node and its length in those of its own content (an audio take's length counts samples
// of its clip), so both go through the track's placement in the project; a track outside a
// project shows its values as seconds.
class TrackViewSeconds {
public:
    // The context is owned here and released in the destructor, which is why copying is ruled out.
    // Without one, startOf and lengthOf fall back to the event's raw numbers.
    explicit TrackViewSeconds(MTrackEvent* track)
        : context(track ? MContext::createForNode(track->getDataNode()) : nullptr) {}
    ~TrackViewSeconds() {
        if (context) context->release();
    }
    TrackViewSeconds(const TrackViewSeconds&) = delete;
    TrackViewSeconds& operator=(const TrackViewSeconds&) = delete;

    double startOf(MEvent* event) const {
        return context ? context->getEventStart(event) : event->getStart();
    }
    // Not negative; 0 for a length that is not a number.
    double lengthOf(MEvent* event) const {
        const double length = context ? context->getEventLength(event) : event->getLength();
        // An infinite length also counts as 0. Such an event still gets a box, since boxOf widens
        // an empty span to one pixel.
        return std::isfinite(length) && length > 0.0 ? length : 0.0;
    }

private:
    MContext* context;
};

// ---- PTrackEventLane

PTrackEventLane::PTrackEventLane(const URect& frame, MTrackEvent* track, const PTimeScale* scale)
    : UView(frame, u"Events"), track(track), scale(scale) {
    if (track) track->addRef();
    // Takes the starting state for refresh(), so that the first call reports only changes since
    // construction. It reads track and scale, so both must be set by now.
    shown = currentlyShown();
}

// The copy takes its own reference on the shared track. The take members are left at their
// defaults, so a lane cloned during a recording starts without a take box.
PTrackEventLane::PTrackEventLane(const PTrackEventLane& other)
    : UView(other), track(other.track), scale(other.scale), shown(other.shown) {
    if (track) track->addRef();
}

PTrackEventLane::~PTrackEventLane() {
    if (track) track->release();
}

// Null without a track or node, and for an index outside the boxes, including events past
// kMaxBoxes. Callers have to test the result.
MEvent* PTrackEventLane::eventAt(int32 index) const {
    MDataNode* node = track ? track->getDataNode() : nullptr;
    return node && index >= 0 && index < countEventBoxes() ? node->getEventAt(index) : nullptr;
}

int32 PTrackEventLane::countEventBoxes() const {
    MDataNode* node = track ? track->getDataNode() : nullptr;
    if (!node) return 0;
    return std::clamp(node->getEventCount(), 0, kMaxBoxes);
}

// Keeps the box at least one pixel wide and never upside down. A lane 40 high gives top 2 and
// bottom 38; one only 3 high gives top 2 and bottom max(1, 2) = 2, an empty box.
FRect PTrackEventLane::boxOf(double start, double end) const {
    const int32 left = scale ? scale->secondsToPixel(start) : 0;
    int32 right = scale ? scale->secondsToPixel(end) : 0;
    if (right <= left) right = left + 1;
    const int32 height = getClientHeight();
    return FRect(left, std::min(2, height), right, std::max(height - 2, std::min(2, height)));
}

FRect PTrackEventLane::getEventBox(int32 index) const {
    const TrackViewSeconds seconds(track);
    return boxAt(seconds, index);
}

// Takes the converter from the caller so that a loop over many events creates the track's context
// once instead of once per event.
FRect PTrackEventLane::boxAt(const TrackViewSeconds& seconds, int32 index) const {
    MEvent* event = eventAt(index);
    if (!event) return FRect();
    const double start = seconds.startOf(event);
    return boxOf(start, start + seconds.lengthOf(event));
}

// With no events both rectangles keep their defaults, so two empty states compare equal. The boxes
// are in pixels of the lane, so a changed lane height counts as a change too.
PTrackEventLane::Shown PTrackEventLane::currentlyShown() const {
    Shown now;
    now.count = countEventBoxes();
    if (now.count > 0) {
        const TrackViewSeconds seconds(track);
        now.first = boxAt(seconds, 0);
        now.last = boxAt(seconds, now.count - 1);
    }
    return now;
}

bool PTrackEventLane::refresh() {
    const Shown now = currentlyShown();
    if (now == shown) return false;
    shown = now;
    invalidate();
    return true;
}

// Called at each idle step, so it asks for a redraw only when the take starts, grows or ends.
// Positions 4.0, 6.5, 5.0 in turn give a take from 4.0 to 6.5.
void PTrackEventLane::updateRecording(bool recording, double now) {
    if (!recording) {
        // Tested before the flag is cleared, so that only the first call after the recording
        // redraws the lane to remove the box.
        if (recordingTake) invalidate();
        recordingTake = false;
        return;
    }
    // An unusable position leaves a running take as it is and does not start a new one.
    if (!std::isfinite(now)) return;
    if (!recordingTake) {
        recordingTake = true;
        takeStart = now;
        takeEnd = now;
        invalidate();
        return;
    }
    if (now > takeEnd) {
        takeEnd = now;
        invalidate();
    }
}

FRect PTrackEventLane::getTakeBox() const {
    return recordingTake ? boxOf(takeStart, takeEnd) : FRect();
}

// Repaints the whole lane whatever the update area. The order is the stacking: background, events,
// then the take over them.
bool PTrackEventLane::draw(const URect& update) {
    (void)update;
    UDrawPort port(this);
    fill(port, FRect(0, 0, getClientWidth(), getClientHeight()), kLaneBackground);
    const int32 width = getClientWidth();
    const int32 boxes = countEventBoxes();
    const TrackViewSeconds seconds(track);
    for (int32 index = 0; index < boxes; ++index) {
        const FRect box = boxAt(seconds, index);
        // Skips a box outside the lane but goes on with the rest, so the loop does not depend on
        // the events being sorted by time.
        if (box.right < 0 || box.left > width) continue;
        fill(port, box, kEventColour);
        frame(port, box, kFrameColour);
    }
    if (recordingTake) fill(port, getTakeBox(), kTakeColour);
    return true;
}

// ---- PTimeRuler

PTimeRuler::PTimeRuler(const URect& frame, const PTimeScale* scale) : UView(frame, u"Ruler"), scale(scale) {}

// At 10 pixels per second the steps 1 and 2 give 10 and 20 pixels, and 5 gives 50, so the result
// is 5. Without a scale the default zoom is used, and a zoom that is not positive gives one day.
int32 PTimeRuler::getTickStep() const {
    static constexpr int32 kSteps[] = {1,   2,    5,    10,   15,   30,    60,    120,   300,
                                       600, 1200, 1800, 3600, 7200, 10800, 21600, 43200, kDaySeconds};
    const double pixels = scale ? scale->getPixelsPerSecond() : PTimeScale::kDefaultPixelsPerSecond;
    for (int32 step : kSteps)
        if (step * pixels >= kMinTickSpacing) return step;
    // Past a day a tick per whole number of days (the scale's least zoom needs no more than one).
    if (!(pixels > 0.0)) return kDaySeconds;
    // At 0.0001 pixels per second a day is 8.64 pixels wide; 50 / 8.64 is about 5.8, so the ticks
    // stand 6 days apart.
    const double days = std::ceil(kMinTickSpacing / (pixels * kDaySeconds));
    // The limit is applied before the cast, while the number is still a double. The most it lets
    // through is 24855 days, whose product with 86400 still fits an int32.
    return static_cast<int32>(std::min<double>(days, std::numeric_limits<int32>::max() / kDaySeconds)) *
           kDaySeconds;
}

std::vector<int32> PTimeRuler::collectTicks() const {
    std::vector<int32> ticks;
    if (!scale) return ticks;
    const int32 step = getTickStep();
    const int32 width = getClientWidth();
    // Counts in 64 bits so that adding a large step cannot overflow before the check against the
    // int32 range ends the loop.
    for (int64 second = 0; static_cast<int32>(ticks.size()) < kMaxTicks; second += step) {
        if (second > std::numeric_limits<int32>::max()) break;
        const int32 x = scale->secondsToPixel(static_cast<double>(second));
        if (x > width) break;
        ticks.push_back(static_cast<int32>(second));
    }
    return ticks;
}

bool PTimeRuler::draw(const URect& update) {
    (void)update;
    UDrawPort port(this);
    const int32 height = getClientHeight();
    fill(port, FRect(0, 0, getClientWidth(), height), kRulerColour);
    port.setPen(UPen(UColor(kRulerTickColour)));
    // The labels in the ticks' colour: the port's text colour is dark, like the bar.
    UFont labelFont(port.getFont());
    labelFont.setColor(UColor(kRulerTickColour));
    port.setFont(labelFont);
    for (int32 second : collectTicks()) {
        // The scale needs no null test here: without one collectTicks returns an empty list and
        // the loop body does not run.
        const int32 x = scale->secondsToPixel(second);
        port.moveTo(UPoint(x, height / 2));
        port.lineTo(UPoint(x, height));
        String label;
        const int32 minutes = second / 60;
        // Minutes are not carried into hours: 125 seconds reads 2:05 and 3600 reads 60:00.
        label.printf(u"%d:%02d", minutes, second % 60);
        port.drawString(label.text16(), URect(FRect(x + 2, 0, x + 60, height / 2 + 4)), 0x1, 0);
    }
    return true;
}

// ---- PTrackRowView

PTrackRowView::PTrackRowView(const URect& frameRect, MRoot* root, MTrackEvent* track, int32 number,
                             const PTimeScale* scale, int32 laneLeft)
    : UView(frameRect, u"TrackRow"), root(root), track(track) {
    if (track) track->addRef();
    const int32 height = getClientHeight();
    // Centres the buttons: a row 40 high puts them at 10. A row lower than a button puts them at 0
    // instead of above its top edge.
    const int32 buttonTop = std::max(0, (height - kButtonSize) / 2);

    String text;
    if (number > 0) text.printf(u"%d", number);
    numberLabel =
        new ULabel(URect(FRect(kNumberLeft, 0, kNumberRight, height)), text.text16(), ULabel::kRight, 0);
    addSubView(numberLabel);

    // The name goes in before the row becomes the value's controller, so building a row cannot be
    // taken for an edit. The row keeps its own reference until its destructor.
    nameValue = new UStringValue(track ? track->getName() : nullptr);
    nameValue->setController(this, 0, false);
    // The field shows renames at once, not at the next idle step.
    nameValue->setImmediateNotification(true);
    nameView = new UTextEdit(URect(FRect(kNameLeft, 2, kNameRight, height - 2)), nameValue, "TrackName");
    addSubView(nameView);

    const FRect recordBox(kRecordLeft, buttonTop, kRecordLeft + kButtonSize, buttonTop + kButtonSize);
    recordButton =
        makeButton(recordBox, channelValue(track, IMixerChannel::kRecordEnableTag), u"R", u"Record Enable");
    addSubView(recordButton);
    const FRect monitorBox(kMonitorLeft, buttonTop, kMonitorLeft + kButtonSize, buttonTop + kButtonSize);
    monitorButton = makeButton(monitorBox, channelValue(track, IMixerChannel::kMonitorTag), u"M", u"Monitor");
    addSubView(monitorButton);

    // A row narrower than its header gets a lane of zero width instead of one with its right edge
    // before its left.
    const int32 right = std::max(laneLeft, getClientWidth());
    lane = new PTrackEventLane(URect(FRect(laneLeft, 0, right, height)), track, scale);
    lane->setAttach(kAttachLeft | kAttachRight | kAttachTop | kAttachBottom);
    addSubView(lane);
}

PTrackRowView::~PTrackRowView() {
    if (nameValue) {
        // The value may outlive the row if something else still holds it, so it is detached first
        // and cannot notify a destroyed row.
        nameValue->setController(nullptr, 0, false);
        nameValue->release();
    }
    if (track) track->release();
}

// If this write comes back through notify, the text equals the track's name or is empty, so no
// rename command results.
void PTrackRowView::showName() {
    const char16* name = track ? track->getName() : nullptr;
    nameValue->setString(name);
}

void PTrackRowView::bindButton(UTextButton* button, UValue* channel) {
    UValue* current = button->getValue();
    // Runs at every idle step, so it has to leave a correct binding alone. With a channel that
    // means the very same value; without one, a disabled value is taken as already right, which
    // avoids making a new one each time.
    if (channel ? current == channel : !current->plugIsEnabled()) return;
    UValue* bound = buttonValue(channel);
    button->setValue(bound);
    bound->release();
    button->invalidate();
}

bool PTrackRowView::refresh() {
    if (!track) return false;
    // Writes only on a difference, so idle steps do not keep setting the field. This is how a
    // rename made elsewhere, or an undo, reaches it.
    if (String(track->getName()) != nameValue->getString()) showName();
    bindButton(recordButton, channelValue(track, IMixerChannel::kRecordEnableTag));
    bindButton(monitorButton, channelValue(track, IMixerChannel::kMonitorTag));
    // Only the lane's answer is returned, because syncWithProject uses it to decide whether the
    // time scale must be fitted again; names and buttons have no part in that.
    return lane->refresh();
}

void PTrackRowView::updateRecording(bool transportRecording, double now) {
    UValue* armed = recordButton->getValue();
    // Record-enabled means the button's value is above its minimum. The button follows a replaced
    // channel through refresh(), so that should run first, as onIdle does.
    lane->updateRecording(transportRecording && armed->getValue() > armed->getMin(), now);
}

void PTrackRowView::notify(CmObject* sender, int32 message) {
    if (sender != nameValue || message != UValue::kChanged) {
        UView::notify(sender, message);
        return;
    }
    if (!track) return;
    // A copy, because showName overwrites the value that the typed text came from.
    const String wanted(nameValue->getString());
    // Also covers text equal to the current name, so that no undo step without effect enters the
    // history.
    if (wanted.isEmpty() || wanted == String(track->getName())) {
        showName();
        return;
    }
    auto* command = new MRenameCommand(track, wanted.text16(), track->getParentNode());
    MCommand::perform(command, u"Rename Track", root);
    // Drops the reference from creation; an undo history that keeps the command needs one of its
    // own.
    command->release();
    // Shows whatever name the track carries after the command, not what was typed.
    showName();
}

// ---- PTrackView

// Registered as the project window's track list view of the root: a refresh request rebuilds
// the rows at the next idle step.
class PTrackView::Refresher : public ITrackListView {
public:
    explicit Refresher(PTrackView& owner) : owner(owner) {}
    // Only sets a flag, so it can be called in the middle of a project change without destroying
    // rows, and several requests before an idle step lead to one rebuild.
    void requestRefresh() override { owner.requestRefresh(); }

private:
    PTrackView& owner;
};

PTrackView::PTrackView(const URect& frameRect, MTimeEditController* editor)
    : UView(frameRect, u"TrackView"), editor(editor) {
    if (editor) editor->addRef();
    if (PTrackList* list = trackList()) list->addView(this);
    if (MRoot* root = editor ? editor->getRoot() : nullptr) {
        // The first view registered for a root keeps the place. A later view gets no refresh
        // requests but still notices changed tracks by its own comparison in syncWithProject.
        if (!ProjectWindowHooks::getTrackListView(root)) {
            refresher = new Refresher(*this);
            ProjectWindowHooks::setTrackListView(root, refresher);
        }
    }
    rebuild();
}

PTrackView::~PTrackView() {
    enableIdle(false);
    if (refresher) {
        MRoot* root = editor ? editor->getRoot() : nullptr;
        // Unregisters only its own refresher, so that one set by another view stays. This comes
        // before the delete, since the root would otherwise keep a dangling pointer.
        if (root && ProjectWindowHooks::getTrackListView(root) == refresher)
            ProjectWindowHooks::setTrackListView(root, nullptr);
        delete refresher;
    }
    if (PTrackList* list = trackList()) list->removeView(this);
    // Last, because both the root and the track list above are reached through the editor.
    if (editor) editor->release();
}

PTrackList* PTrackView::trackList() const {
    FController* content = editor ? editor->getContentController() : nullptr;
    // The type check guards the static_cast below; with any other content controller the view
    // works without a registered list, and projectTracks walks the root itself.
    if (!content || !content->isTypeOf("PArrangeController", true)) return nullptr;
    return &static_cast<PArrangeController*>(content)->getTrackList();
}

std::vector<MTrackEvent*> PTrackView::projectTracks() const {
    if (PTrackList* list = trackList()) return list->collectTracks();
    PTrackList walk(editor ? editor->getRoot() : nullptr);
    return walk.collectTracks();
}

PTrackRowView* PTrackView::getRow(int32 index) const {
    return index >= 0 && index < countRows() ? rows[static_cast<size_t>(index)] : nullptr;
}

PTrackRowView* PTrackView::findRow(const MTrackEvent* track) const {
    for (PTrackRowView* row : rows)
        if (row->getTrack() == track) return row;
    return nullptr;
}

void PTrackView::rebuild() {
    // The row and ruler pointers refer to these subviews, so they are reset right after and must
    // not be used in between.
    removeAllSubViews();
    rows.clear();
    ruler = nullptr;
    shownTracks = projectTracks();
    refreshPending = false;

    const PTimeScale* scale = editor ? &editor->getTimeScale() : nullptr;
    const int32 width = std::max(getClientWidth(), kHeaderWidth);
    ruler = new PTimeRuler(URect(FRect(kHeaderWidth, 0, width, kRulerHeight)), scale);
    ruler->setAttach(kAttachLeft | kAttachTop | kAttachRight);
    addSubView(ruler);

    int32 number = 0;
    for (MTrackEvent* track : shownTracks) {
        // A height of zero or less stands for the default height.
        const int32 height = track->getHeight() > 0 ? track->getHeight() : MTrackEvent::kDefaultHeight;
        // The counter moves on only for numbered tracks: if the second of three takes no number,
        // the rows get 1, 0 and 2.
        const bool numbered = (track->getTrackFlags() & MTrackEvent::kNoTrackNumber) == 0;
        auto* row = new PTrackRowView(URect(FRect(0, kRulerHeight, width, kRulerHeight + height)),
                                      editor->getRoot(), track, numbered ? ++number : 0, scale, kHeaderWidth);
        row->setAttach(kAttachLeft | kAttachTop | kAttachRight);
        addSubView(row);
        rows.push_back(row);
    }
    // Keeps the scroll position where it can: with first row 7 and only 5 rows left it becomes 4,
    // and with no rows 0.
    firstRow = std::clamp(firstRow, 0, std::max(0, countRows() - 1));
    layoutRows();
    fitTimeScale(contentEnd());
    invalidate();
}

// With heights 40, 30, 40 and first row 1, row 0 is hidden, row 1 takes y 20 to 50 and row 2 takes
// 50 to 90. Hidden rows keep their old frame, so their height stays readable for showTrack.
void PTrackView::layoutRows() {
    int32 top = kRulerHeight;
    for (int32 index = 0; index < countRows(); ++index) {
        PTrackRowView* row = rows[static_cast<size_t>(index)];
        if (index < firstRow) {
            if (row->isVisible()) row->hide();
            continue;
        }
        if (!row->isVisible()) row->show();
        FRect frame = row->getFrameRect().rect;
        const int32 height = frame.getHeight();
        frame.top = top;
        frame.bottom = top + height;
        row->setSize(URect(frame), false);
        top += height;
    }
}

void PTrackView::setFirstRow(int32 row) {
    const int32 wanted = std::clamp(row, 0, std::max(0, countRows() - 1));
    if (wanted == firstRow) return;
    firstRow = wanted;
    layoutRows();
    invalidate();
}

bool PTrackView::isRowShown(int32 index) const {
    PTrackRowView* row = getRow(index);
    // The index is tested first because a hidden row's old frame may still lie inside the view.
    if (!row || index < firstRow) return false;
    const FRect& frame = row->getFrameRect().rect;
    return frame.top >= kRulerHeight && frame.bottom <= getClientHeight();
}

int32 PTrackView::laneWidth() const {
    return std::max(0, getClientWidth() - kHeaderWidth);
}

double PTrackView::contentEnd() const {
    // Looks at every event, as the last in the list need not end last, up to the same limit as the
    // lanes' boxes.
    double end = 0.0;
    for (PTrackRowView* row : rows) {
        MDataNode* node = row->getTrack() ? row->getTrack()->getDataNode() : nullptr;
        const int32 count = node ? std::clamp(node->getEventCount(), 0, PTrackEventLane::kMaxBoxes) : 0;
        if (count == 0) continue;
        const TrackViewSeconds seconds(row->getTrack());
        for (int32 i = 0; i < count; ++i) {
            MEvent* event = node->getEventAt(i);
            if (!event) continue;
            const double last = seconds.startOf(event) + seconds.lengthOf(event);
            if (std::isfinite(last)) end = std::max(end, last);
        }
    }
    return end;
}

bool PTrackView::fitTimeScale(double seconds) {
    if (!editor || !std::isfinite(seconds) || laneWidth() <= 0) return false;
    PTimeScale& scale = editor->getTimeScale();
    const int32 usable = laneWidth() - scale.getOffset();
    if (usable <= 0 || scale.secondsToPixel(seconds) <= usable) return false;
    // With offset 0, 600 usable pixels and 10 pixels per second, content to 100 s would reach
    // 1000. The span becomes 150 s, the zoom 4 pixels per second, and the content ends at 400. The
    // spare third keeps a growing take from changing the zoom at every idle step.
    const double span = std::max(kMinSpanSeconds, seconds * 1.5);
    scale.setPixelsPerSecond(usable / span);
    // The scale does not notify its users, at least not through this code, so lanes and ruler are
    // told here.
    for (PTrackRowView* row : rows) row->getLane()->refresh();
    if (ruler) ruler->invalidate();
    return true;
}

int32 PTrackView::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UDesktop::kWheelMessage) ||
        message->getInt(UDesktop::kWheelAxisKey) == 2)
        return UView::handleMessage(message);
    double distance = message->getFloat(UDesktop::kWheelDistanceKey);
    if (message->getInt(UDesktop::kWheelInvertedKey) != 0) distance = -distance;
    // The wheel message still counts as handled, but nothing scrolls.
    if (!std::isfinite(distance)) return 1;
    // The limit keeps the cast to int32 in range, and the cast drops fractions, so half a unit
    // does not scroll. From first row 5 a distance of 2 leads to row 3, and -3 to row 8.
    const double steps = std::clamp(distance * kRowsPerWheelUnit, -1e6, 1e6);
    // Up (a positive distance) shows earlier rows.
    setFirstRow(firstRow - static_cast<int32>(steps));
    return 1;
}

bool PTrackView::resized(const URect& oldClient) {
    const bool handled = UView::resized(oldClient);
    // After the base call, so that the new width counts. It can only zoom out, so a wider view
    // keeps its zoom and shows more time.
    fitTimeScale(contentEnd());
    return handled;
}

bool PTrackView::syncWithProject() {
    // Compares pointers and their order, so moving a track also rebuilds. Each row's reference
    // keeps its track alive, so a new track cannot turn up at a removed one's address. Heights and
    // number flags are not compared; a rebuild reads them anew.
    if (refreshPending || projectTracks() != shownTracks) {
        rebuild();
        return true;
    }
    bool changed = false;
    // refresh() stands on the left of || so that it runs for every row; the other way round, rows
    // after the first changed one would be skipped.
    for (PTrackRowView* row : rows) changed = row->refresh() || changed;
    // A take that ended or an event that grew may now reach past the right edge.
    if (changed) fitTimeScale(contentEnd());
    return false;
}

void PTrackView::updateRecording(bool transportRecording, double now) {
    for (PTrackRowView* row : rows) row->updateRecording(transportRecording, now);
}

bool PTrackView::showTrack(MTrackEvent* track) {
    int32 index = -1;
    for (int32 i = 0; i < countRows() && index < 0; ++i)
        if (rows[static_cast<size_t>(i)]->getTrack() == track) index = i;
    if (index < 0) return false;
    if (index < firstRow) {
        setFirstRow(index);
        return true;
    }
    if (isRowShown(index)) return true;
    // A row below: the first row becomes the earliest one from which this row still fits (this
    // row itself when it is taller than the view).
    const int32 room = getClientHeight() - kRulerHeight;
    int32 first = index;
    int32 used = rows[static_cast<size_t>(index)]->getFrameRect().rect.getHeight();
    // With a view 120 high the room is 100. For rows of 40 and target row 4, row 3 fits (80) but
    // row 2 does not (120), so row 3 becomes the first. Stopping at the current first row means
    // this never scrolls back.
    while (first > firstRow) {
        const int32 above = rows[static_cast<size_t>(first - 1)]->getFrameRect().rect.getHeight();
        if (used + above > room) break;
        used += above;
        --first;
    }
    setFirstRow(first);
    return true;
}

void PTrackView::onIdle(int64 tick) {
    (void)tick;
    // Comes first because it may replace the rows; the take boxes below then go to the current
    // ones, with their buttons already bound to the current channels.
    syncWithProject();
    TGTransport* transport = TGTransport::getTransport();
    const bool recording = transport && transport->isRecording();
    const double now = transport ? transport->getPositionSeconds() : 0.0;
    updateRecording(recording, now);
    // Events alone do not cover a running take, so the transport's position is fitted as well.
    if (recording) fitTimeScale(now);
}

void PTrackView::attached(UView* parent) {
    UView::attached(parent);
    enableIdle(true);
}

void PTrackView::removed(UView* parent) {
    // Stops the idle calls before the base class detaches the view, the reverse of the order in
    // attached().
    enableIdle(false);
    UView::removed(parent);
}
