#include "sequencer/model/time/tempo/mtempotrackevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/mtempocommands.h"
#include "sequencer/model/time/tempo/mtempoevent.h"
#include "sequencer/model/time/tempo/mtemporangehandler.h"
#include "sequencer/model/time/tempo/mtempotracknode.h"
#include "sequencer/model/time/tempo/ttemposegment.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <strings.h>
#include <thread>
#include <vector>

// What readers on other threads see of the map: built and published by the main thread, never
// changed afterwards.
struct TTempoSnapshot {
    struct Point {
        double position;
        double time;
        double secondsPerQuarter; // the stored float32
        double tempo;             // the float32 quarter notes per minute, 60 / seconds per quarter
        int32 type;
        int32 index; // in the node's array
    };
    std::vector<Point> points;
    float rehearsalTempo = MTempoTrackEvent::kDefaultTempo;
    bool rehearsalMode = false;
};

CMOBJECT_REGISTER(MTempoTrackEvent, MTrackEvent, 2)

namespace {

using Point = TTempoSnapshot::Point;
using Points = std::vector<Point>;

constexpr double kTicks = TTempoSegment::kTicksPerQuarter;
// Ramps between positions closer than this have no slope.
constexpr double kMinRampDistance = 1e-8;
// Quarter notes per minute wherever the map has nothing to say.
constexpr double kFallbackTempo = 120.0;

// The first event carries both marks: not removable (it cannot move) and fixed.
constexpr uint32 kFirstEventMarks = MEvent::kNotMovable | MEvent::kPositionLock;

FTranslatedString kTempoName = {WideLiteralCache::instance()->wideString("Tempo"), nullptr};

// Archives naming the map by its interface's old class name restore a tempo track.
MetaClass oldTempoTrackName("TTempoTrack", &MTempoTrackEvent::newInstance, nullptr, nullptr, 1);

// The stand-alone map made by the map's interface id: one event of 120 at position 0.
FUnknown* newDefaultTempoMap() {
    return static_cast<TTempoTrack*>(new MTempoTrackEvent(MTempoTrackEvent::kDefaultTempo));
}
MetaClass tempoMapById(nullptr, &newDefaultTempoMap, &TTempoTrack::iid, nullptr);

// The program's main thread, the one that runs its static initialisation and then main (and the
// UI): the thread that edits the model. Only it may bring the event times up to date.
const std::thread::id kMainThread = std::this_thread::get_id();

double roundTempoTicks(double ticks) {
    return std::floor(ticks * 1000.0 + 0.5) / 1000.0;
}

double tempoOf(float secondsPerQuarter) {
    return double(60.0f / secondsPerQuarter);
}

// A rehearsal tempo read from outside data: one that is not finite, not above 0 or so small that
// its quarter (60 / tempo, float32) is not finite gives 120; every other value is kept as stored.
float mendRehearsalTempo(double bpm) {
    if (!std::isfinite(bpm) || !(bpm > 0.0) || bpm > double(std::numeric_limits<float>::max()))
        return MTempoTrackEvent::kDefaultTempo;
    const float stored = float(bpm);
    return stored > 0.0f && std::isfinite(60.0f / stored) ? stored : MTempoTrackEvent::kDefaultTempo;
}

bool isRampWithoutSlope(const Point& a, const Point& b) {
    return std::fabs(b.position - a.position) < kMinRampDistance;
}

// Extreme tempos and positions can make a ramp's logarithms cancel out or overflow. Where its
// arithmetic gives no finite answer, the tempo of the segment's first point holds instead, so
// that no time, position or tempo is infinite or not a number.

// Seconds from positionA (tempo tempoA, secondsPerQuarter) to x along the ramp to
// (positionB, tempoB).
double rampSeconds(double positionA, double tempoA, double secondsPerQuarter, double positionB, double tempoB,
                   double x) {
    double slope = 0.0, intercept = 0.0;
    TTempoSegment::rampLine(positionA, tempoA, positionB, tempoB, slope, intercept);
    const double seconds = TTempoSegment::rampDuration(slope, intercept, positionA, x);
    return std::isfinite(seconds) ? seconds : (x - positionA) * secondsPerQuarter / kTicks;
}

// The position reached at time s along the ramp from a to b.
double rampPositionAt(const Point& a, const Point& b, double s) {
    double slope = 0.0, intercept = 0.0;
    TTempoSegment::rampLine(a.position, a.tempo, b.position, b.tempo, slope, intercept);
    const double position = TTempoSegment::rampPosition(slope, intercept, a.position, a.time, s);
    return std::isfinite(position) ? position
                                   : TTempoSegment::jumpPosition(a.position, a.time, a.secondsPerQuarter, s);
}

// The ramp's tempo at x, within the float32 range.
double rampTempoAt(const Point& a, const Point& b, double x) {
    double slope = 0.0, intercept = 0.0;
    TTempoSegment::rampLine(a.position, a.tempo, b.position, b.tempo, slope, intercept);
    const double tempo = TTempoSegment::rampTempo(slope, intercept, x);
    return std::fabs(tempo) <= double(std::numeric_limits<float>::max()) ? tempo : a.tempo;
}

// The last point at or before x, the first of several at x; the first point when x lies before
// them all; -1 without points.
int32 seekIndex(const Points& points, double x) {
    if (points.empty()) return -1;
    auto at = std::lower_bound(points.begin(), points.end(), x,
                               [](const Point& p, double value) { return p.position < value; });
    const int32 index = int32(at - points.begin());
    if (at != points.end() && at->position == x) return index;
    return index == 0 ? 0 : index - 1;
}

// The point in effect at a time: the last one when the time lies after it, else a binary search
// over the times that stops at an exact match or between a probed point and its predecessor
// (choosing the predecessor). 0 with fewer than two points.
int32 findIndexAtTime(const Points& points, double s) {
    const int32 n = int32(points.size());
    if (n < 2) return 0;
    if (s > points[n - 1].time) return n - 1;
    int32 low = 0;
    int32 high = n - 1;
    while (low <= high) {
        const int32 mid = low + (high - low) / 2;
        if (points[mid].time == s) return mid;
        if (mid == 0) return 0;
        if (points[mid - 1].time <= s && s < points[mid].time) return mid - 1;
        if (s < points[mid].time)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return std::clamp(high, 0, n - 1);
}

double mapTempoAt(const Points& points, double x) {
    const int32 n = int32(points.size());
    for (int32 i = seekIndex(points, x); i >= 0 && i < n; i++) {
        const Point& a = points[i];
        if (i + 1 >= n || points[i + 1].type == MTempoEvent::kJump) return a.tempo;
        const Point& b = points[i + 1];
        if (b.type != MTempoEvent::kRamp) return kFallbackTempo;
        if (isRampWithoutSlope(a, b)) continue;
        return double(float(rampTempoAt(a, b, x)));
    }
    return kFallbackTempo;
}

double positionToTimeIn(const TTempoSnapshot& map, double x) {
    const Points& points = map.points;
    if (map.rehearsalMode) return double(60.0f / map.rehearsalTempo) * x / kTicks;
    // Negative positions extend the first tempo backwards.
    if (x < 0.0) return points.empty() ? x * 0.5 / kTicks : points[0].secondsPerQuarter * x / kTicks;
    const int32 n = int32(points.size());
    for (int32 i = seekIndex(points, x); i >= 0 && i < n; i++) {
        const Point& a = points[i];
        const int32 type = i + 1 < n ? points[i + 1].type : MTempoEvent::kJump;
        if (type == MTempoEvent::kJump)
            return TTempoSegment::jumpTime(a.position, a.time, a.secondsPerQuarter, x);
        if (type != MTempoEvent::kRamp) break;
        const Point& b = points[i + 1];
        if (isRampWithoutSlope(a, b)) continue;
        return a.time + rampSeconds(a.position, a.tempo, a.secondsPerQuarter, b.position, b.tempo, x);
    }
    return x * 0.5 / kTicks;
}

double timeToPositionIn(const TTempoSnapshot& map, double s) {
    const Points& points = map.points;
    if (map.rehearsalMode) return s / double(60.0f / map.rehearsalTempo) * kTicks;
    if (s <= 0.0) return points.empty() ? s * 2.0 * kTicks : s / points[0].secondsPerQuarter * kTicks;
    const int32 n = int32(points.size());
    for (int32 i = findIndexAtTime(points, s); i < n; i++) {
        const Point& a = points[i];
        const int32 type = i + 1 < n ? points[i + 1].type : MTempoEvent::kJump;
        double result = s * 2.0 * kTicks;
        if (type == MTempoEvent::kJump) {
            result = TTempoSegment::jumpPosition(a.position, a.time, a.secondsPerQuarter, s);
        } else if (type == MTempoEvent::kRamp) {
            const Point& b = points[i + 1];
            if (isRampWithoutSlope(a, b)) continue;
            result = rampPositionAt(a, b, s);
        }
        return roundTempoTicks(result);
    }
    // No event: the default tempo, not rounded.
    return s * 2.0 * kTicks;
}

// Sets attributes-only storing for the life of the guard, so that the event part reads only its
// additional attributes.
class AttributesOnly {
public:
    AttributesOnly() : saved(CopyModeFlags::storeMode) {
        CopyModeFlags::storeMode |= CopyModeFlags::kAttributesOnly;
    }
    ~AttributesOnly() { CopyModeFlags::storeMode = saved; }

private:
    int32 saved;
};

// Replaces the node's events by events (taking their references), in position order, with the
// node's bookkeeping; no accessor, so nothing recomputes the times meanwhile.
void replaceEvents(MTempoTrackNode& node, std::vector<MTempoEvent*>& events) {
    MEventArray& array = node.getEvents();
    for (int32 i = array.count() - 1; i >= 0; i--) {
        MEvent* old = array.eventAt(i);
        node.eventRemoved(old);
        array.removeAtIndex(i);
        if (old) old->release();
    }
    for (MTempoEvent* event : events) {
        if (array.add(event))
            node.eventAdded(event);
        else
            event->release();
    }
    events.clear();
}

} // namespace

TTempoTrack* newTempoMap() {
    ClassFactory* factory = ClassFactory::instance();
    FUnknown* made = factory ? factory->createInstance(TTempoTrack::iid) : nullptr;
    if (!made) return nullptr;
    TTempoTrack* map = nullptr;
    if (made->queryInterface(TTempoTrack::iid, reinterpret_cast<void**>(&map)) != kResultOk) map = nullptr;
    made->release();
    return map;
}

MTempoTrackEvent::MTempoTrackEvent() {
    auto* node = new MTempoTrackNode;
    setDataNode(node);
    node->release();
    setTrackFlags(getTrackFlags() | kNoTrackNumber);
    setFlag(kNotSizable, true);
    publishSnapshot();
}

MTempoTrackEvent::MTempoTrackEvent(float startTempo) : MTempoTrackEvent() {
    auto* first = new MTempoEvent(0.0, startTempo, MTempoEvent::kJump);
    first->setFlag(kFirstEventMarks, true);
    MTempoTrackNode* node = getTempoNode();
    if (node->getEvents().add(first))
        node->eventAdded(first);
    else
        first->release();
    node->setTimesValid(false);
    publishSnapshot();
}

MTempoTrackEvent::MTempoTrackEvent(const MTempoTrackEvent& other)
    : MTrackEvent(other), TTempoTrack(), rehearsalTempo(other.rehearsalTempo),
      rehearsalMode(other.rehearsalMode) {
    // The base shares the source's node; a copy has its own.
    if (MDataNode* source = other.getDataNode()) {
        auto* copy = static_cast<MDataNode*>(source->clone());
        setDataNode(copy);
        copy->release();
    }
    publishSnapshot();
}

MTempoTrackEvent::~MTempoTrackEvent() = default;

tresult MTempoTrackEvent::queryInterface(const TUID& queried, void** obj) {
    if (queried == TTempoTrack::iid) {
        addRef();
        *obj = static_cast<TTempoTrack*>(this);
        return kResultOk;
    }
    return MTrackEvent::queryInterface(queried, obj);
}

MTempoTrackNode* MTempoTrackEvent::getTempoNode() const {
    MDataNode* node = getDataNode();
    return node && node->isTypeOf("MTempoTrackNode") ? static_cast<MTempoTrackNode*>(node) : nullptr;
}

void MTempoTrackEvent::notify(CmObject* sender, int32 message) {
    if (sender && sender == getDataNode()) publishSnapshot();
    MTrackEvent::notify(sender, message);
}

const char16* MTempoTrackEvent::getName() const {
    const char16* name = MTrackEvent::getName();
    return name && name[0] ? name : FTranslatedString::get(kTempoName);
}

void MTempoTrackEvent::setRoot(MRoot* root) {
    if (MDataNode* node = getDataNode()) {
        if (root)
            node->setTimeDomain(TTimeDomain(this, root->getSignatureTrack(), TTimeDomain::kMusicalTicks));
        else
            node->setTimeDomain(TTimeDomain());
    }
    MTrackEvent::setRoot(root);
}

bool MTempoTrackEvent::setDataNode(MDataNode* node) {
    if (!node || !node->isTypeOf("MTempoTrackNode")) return false;
    const bool taken = MTrackEvent::setDataNode(node);
    static_cast<MTempoTrackNode*>(node)->setTimesValid(false);
    return taken;
}

void MTempoTrackEvent::setTimeDomain(const TTimeDomain& domain) {
    if (domain.type == TTimeDomain::kMusicalTicks) MTrackEvent::setTimeDomain(domain);
}

bool MTempoTrackEvent::hasTempoChanges() const {
    MTempoTrackNode* node = getTempoNode();
    return node && node->getEventCount() > 1;
}

// --- the map

void MTempoTrackEvent::updateEventTimes() {
    MTempoTrackNode* node = getTempoNode();
    if (!node || node->areTimesValid()) return;
    MEventArray& events = node->getEvents();
    MTempoEvent* previous = nullptr;
    for (int32 i = 0; i < events.count(); i++) {
        MTempoEvent* event = castToMTempoEvent(events.eventAt(i));
        if (!event) continue;
        if (!previous) {
            event->setFlag(kFirstEventMarks, true);
            if (event->getStart() != 0.0) event->setStart(0.0);
            event->setTime(0.0);
            previous = event;
            continue;
        }
        event->setFlag(kFirstEventMarks, false);
        const double from = previous->getStart();
        const double to = event->getStart();
        double increment = 0.0;
        if (event->getTempoType() == MTempoEvent::kJump) {
            increment = (to - from) * double(previous->getSecondsPerQuarter()) / kTicks;
        } else if (event->getTempoType() == MTempoEvent::kRamp && std::fabs(to - from) >= kMinRampDistance) {
            increment = rampSeconds(from, tempoOf(previous->getSecondsPerQuarter()),
                                    double(previous->getSecondsPerQuarter()), to,
                                    tempoOf(event->getSecondsPerQuarter()), to);
        }
        const double time = previous->getTime() + increment;
        // Every conversion and search reads these times: none may be infinite or not a number.
        event->setTime(std::isfinite(time) ? time : previous->getTime());
        previous = event;
    }
    node->setTimesValid(true);
}

void MTempoTrackEvent::publishSnapshot() {
    updateEventTimes();
    auto* fresh = new TTempoSnapshot;
    fresh->rehearsalTempo = rehearsalTempo;
    fresh->rehearsalMode = rehearsalMode;
    if (MTempoTrackNode* node = getTempoNode()) {
        const MEventArray& events = node->getEvents();
        fresh->points.reserve(size_t(events.count()));
        for (int32 i = 0; i < events.count(); i++) {
            if (MTempoEvent* event = castToMTempoEvent(events.eventAt(i))) {
                const float spq = event->getSecondsPerQuarter();
                fresh->points.push_back({event->getStart(), event->getTime(), double(spq), tempoOf(spq),
                                         event->getTempoType(), i});
            }
        }
    }
    snapshot.publish(fresh);
}

const TTempoSnapshot& MTempoTrackEvent::readSnapshot() {
    // Only the main thread reads the node; it publishes first when the events changed. Other
    // threads, even one that made the track, read what was published last.
    if (std::this_thread::get_id() == kMainThread) {
        MTempoTrackNode* node = getTempoNode();
        if (node && !node->areTimesValid()) publishSnapshot();
    }
    return *snapshot.get();
}

float MTempoTrackEvent::getTempoAtPosition(double position) {
    FReadSection section;
    const TTempoSnapshot& map = readSnapshot();
    return map.rehearsalMode ? map.rehearsalTempo : float(mapTempoAt(map.points, position));
}

float MTempoTrackEvent::getMapTempoAt(double position) {
    FReadSection section;
    return float(mapTempoAt(readSnapshot().points, position));
}

float MTempoTrackEvent::getTempoAtTime(double seconds) {
    FReadSection section;
    const TTempoSnapshot& map = readSnapshot();
    if (map.rehearsalMode) return map.rehearsalTempo;
    return float(mapTempoAt(map.points, timeToPositionIn(map, seconds)));
}

double MTempoTrackEvent::timeToPosition(double seconds) {
    FReadSection section;
    return timeToPositionIn(readSnapshot(), seconds);
}

double MTempoTrackEvent::positionToTime(double position) {
    FReadSection section;
    return positionToTimeIn(readSnapshot(), position);
}

bool MTempoTrackEvent::findEventAtTime(double seconds, MArrayAccessor& accessor) {
    FReadSection section;
    const Points& points = readSnapshot().points;
    accessor.setIndex(points.empty() ? 0 : points[findIndexAtTime(points, seconds)].index);
    return true;
}

float MTempoTrackEvent::getRehearsalTempo() {
    FReadSection section;
    return readSnapshot().rehearsalTempo;
}

bool MTempoTrackEvent::isRehearsalMode() {
    FReadSection section;
    return readSnapshot().rehearsalMode;
}

void MTempoTrackEvent::setRehearsalTempo(float bpm) {
    if (bpm == rehearsalTempo) return;
    rehearsalTempo = bpm;
    rehearsalChanged();
}

void MTempoTrackEvent::setRehearsalMode(bool on) {
    if (on == rehearsalMode) return;
    rehearsalMode = on;
    rehearsalChanged();
}

void MTempoTrackEvent::rehearsalChanged() {
    publishSnapshot();
    MTempoTrackNode* node = getTempoNode();
    if (!node) return;
    node->setDirty(MTempoTrackNode::UpdateRehearsal);
    if (getRoot())
        node->notifyChangedLater(1);
    else
        notifyChanged(1);
}

bool MTempoTrackEvent::hasPendingChanges() {
    MTempoTrackNode* node = getTempoNode();
    return node && (node->getUpdateFlags() & (MDataNode::UpdateContent | MDataNode::UpdateInstances |
                                              MTempoTrackNode::UpdateRehearsal)) != 0;
}

bool MTempoTrackEvent::isConstant() {
    FReadSection section;
    const TTempoSnapshot& map = readSnapshot();
    if (map.rehearsalMode) return true;
    for (const TTempoSnapshot::Point& point : map.points)
        if (point.secondsPerQuarter != map.points.front().secondsPerQuarter) return false;
    return true;
}

// --- stored forms

bool MTempoTrackEvent::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    MTempoTrackNode* node = getTempoNode();
    if (!stream || !node) return false;
    updateEventTimes();
    const MEventArray& events = node->getEvents();
    const int32 count = events.count();
    stream->writeInt32(count);
    int32 written = 0;
    for (int32 i = 0; i < count; i++) {
        MTempoEvent* event = castToMTempoEvent(events.eventAt(i));
        if (!event) continue;
        stream->writeFloat(event->getSecondsPerQuarter());
        stream->writeDouble(event->getTime());
        stream->writeDouble(event->getStart());
        stream->writeInt16(int16(event->getTempoType()));
        written++;
    }
    if (written != count) return false;
    stream->writeFloat(rehearsalTempo);
    stream->writeBool(rehearsalMode);
    const bool done = MTrackEvent::save(archive);
    return done && archive.checkStream() == 0;
}

bool MTempoTrackEvent::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !getTempoNode()) return false;
    // The class version of this object, read before a part reads anything of its own.
    const int32 version = archive.getVersion();
    int32 count = 0;
    if (!stream->readInt32(count) || count <= 0) return false;

    // The events are read one by one into a list of their own (the count reserves nothing), so
    // that a broken record leaves the track as it was.
    std::vector<MTempoEvent*> loaded;
    auto dropLoaded = [&loaded] {
        for (MTempoEvent* event : loaded) event->release();
        loaded.clear();
    };
    bool timesUsable = true;
    double lastTime = 0.0;
    for (int32 i = 0; i < count; i++) {
        float secondsPerQuarter = 0.0f;
        double time = 0.0, position = 0.0;
        int16 type = 0;
        if (!stream->readFloat(secondsPerQuarter) || !stream->readDouble(time) ||
            !stream->readDouble(position) || !stream->readInt16(type) || !std::isfinite(position)) {
            dropLoaded();
            return false;
        }
        // The search by time needs finite times that start at 0 and never decrease.
        if (!std::isfinite(time) || (i == 0 ? (time != 0.0 || position != 0.0) : time < lastTime))
            timesUsable = false;
        lastTime = time;
        auto* event = new MTempoEvent(position);
        event->setSecondsPerQuarter(secondsPerQuarter);
        event->setTime(time);
        event->setType(type);
        loaded.push_back(event);
    }
    float storedTempo = rehearsalTempo;
    bool storedMode = rehearsalMode;
    if (version > 0 && (!stream->readFloat(storedTempo) || !stream->readBool(storedMode))) {
        dropLoaded();
        return false;
    }
    if (version >= 2 && !MTrackEvent::load(archive)) {
        dropLoaded();
        return false;
    }
    // Stored positions out of order would break the searches: events go in by position, and
    // then the stored times (in stored order) no longer fit.
    for (size_t i = 1; i < loaded.size(); i++)
        if (loaded[i]->getStart() < loaded[i - 1]->getStart()) timesUsable = false;

    // The track part may have brought a content node of its own.
    MTempoTrackNode* node = getTempoNode();
    if (!node) {
        dropLoaded();
        return false;
    }
    replaceEvents(*node, loaded);
    if (MEvent* first = node->getEvents().eventAt(0)) first->setFlag(kFirstEventMarks, true);
    rehearsalTempo = mendRehearsalTempo(storedTempo);
    rehearsalMode = storedMode;
    node->notifyChanged(1);
    node->setTimesValid(timesUsable);
    publishSnapshot();
    return archive.checkStream() == 0;
}

bool MTempoTrackEvent::storeAttributes(FAttributes& attributes) {
    if (MTempoTrackNode* node = getTempoNode()) {
        const MEventArray& events = node->getEvents();
        const int32 count =
            (saveFilterFlags & kSaveFirstEventOnly) ? std::min(events.count(), 1) : events.count();
        for (int32 i = 0; i < count; i++) attributes.addToObjectList(kEventListKey, events.eventAt(i), false);
    }
    attributes.setFloat(kRehearsalTempoKey, double(rehearsalTempo));
    if (rehearsalMode) attributes.setInt(kRehearsalModeKey, 1);
    CmOrderedArray* list = getAttributeList();
    attributes.storeAdditionalAttributes(&list);
    return true;
}

bool MTempoTrackEvent::restoreAttributes(FAttributes& attributes) {
    MTempoTrackNode* node = getTempoNode();
    if (!node) return false;
    {
        MAccessor* accessor = node->newAccessor(MAccessor::kUnlocked);
        accessor->removeAll();
        attributes.rewindList(kEventListKey);
        bool first = true;
        while (CmObject* object = attributes.getNextFromObjectList(kEventListKey)) {
            MTempoEvent* event = castToMTempoEvent(object);
            if (!event) {
                object->release();
                break;
            }
            if (first) event->setFlag(kFirstEventMarks, true);
            // The node takes the reference; an object named twice in the list is in the node
            // already and is not taken again.
            if (accessor->insert(event))
                first = false;
            else
                event->release();
        }
        node->setTimesValid(false);
        accessor->release();
    }
    double storedTempo = 0.0;
    if (attributes.getFloat(kRehearsalTempoKey, storedTempo))
        rehearsalTempo = mendRehearsalTempo(storedTempo);
    int64 storedMode = 0;
    rehearsalMode = attributes.getInt(kRehearsalModeKey, storedMode) && storedMode != 0;
    {
        // Of the track part only the additional attributes are read.
        AttributesOnly guard;
        MEvent::restoreAttributes(attributes);
    }
    publishSnapshot();
    return true;
}

// --- edits

namespace {

const char16* translatedTempoText(const char16* key) {
    return FTranslator::instance()->translate(key);
}

// Runs the command as one undo step of the root's history (a track without a history anywhere,
// such as a stand-alone map, is changed directly) and gives back the caller's reference.
bool performStep(MCommand* command, const char16* title, MRoot* root) {
    const bool done = MCommand::chooseProcessor(root)
                          ? MCommand::perform(command, translatedTempoText(title), root)
                          : MCommand::execute(command);
    command->release();
    return done;
}

// The length of a bar of numerator/denominator in ticks; a signature that gives no whole tick
// (denominator 0 or below, or lengths below one tick) counts as 1/1.
int64 barLengthOf(int64 numerator, int64 denominator) {
    const int64 length = denominator > 0 ? numerator * 1920 / denominator : 0;
    return length >= 1 ? length : 1920;
}

// Index of the last event at or before position (the first of several at it); the first event
// when position lies before them all; -1 without events.
int32 indexAtOrBefore(const MEventArray& events, double position) {
    const int32 n = events.count();
    int32 found = -1;
    for (int32 i = 0; i < n; i++) {
        const double p = events.eventAt(i)->getStart();
        if (p > position) break;
        if (found < 0 || events.eventAt(found)->getStart() != p) found = i;
    }
    return n == 0 ? -1 : (found < 0 ? 0 : found);
}

} // namespace

MEventHandler* MTempoTrackEvent::getHandler() const {
    return MTempoEditHandler::instance();
}

bool MTempoTrackEvent::setConstantTempo(float bpm) {
    MTempoTrackNode* node = getTempoNode();
    if (!node || node->getEventCount() == 0) return false;
    const MEventArray& events = node->getEvents();
    auto* macro = new MMacroCommand;
    macro->add(new MSetTempoCommand(castToMTempoEvent(events.eventAt(0)), node, bpm));
    for (int32 i = 1; i < events.count(); i++) macro->add(new MRemoveCommand(events.eventAt(i), node));
    return performStep(macro, u"Set Constant Tempo", getRoot());
}

void MTempoTrackEvent::scaleTempo(double factor) {
    MTempoTrackNode* node = getTempoNode();
    if (!node) return;
    const MEventArray& events = node->getEvents();
    auto* macro = new MMacroCommand;
    for (int32 i = 0; i < events.count(); i++)
        if (MTempoEvent* event = castToMTempoEvent(events.eventAt(i)))
            macro->add(new MSetTempoCommand(event, node, float(double(event->getTempo()) * factor)));
    MCommand::execute(macro);
    macro->release();
}

bool MTempoTrackEvent::changeRehearsalTempo(float bpm) {
    return performStep(new MSetRehearsalTempoCommand(this, bpm), u"Set Tempo", getRoot());
}

bool MTempoTrackEvent::setSlowDown(bool on) {
    // Already in the wanted state: no step that changes nothing enters the history.
    if (on == isSlowedDown()) return false;
    CmObject* container = getParentNode();
    if (!container) container = getRoot();
    return performStep(new MSlowDownTempoCommand(this, container, on), u"Rehearsal Mode", getRoot());
}

bool MTempoTrackEvent::isSlowedDown() const {
    return findAttribute(kSlowDownAttribute) != nullptr;
}

bool MTempoTrackEvent::applySlowDown(bool on) {
    if (on == isSlowedDown()) return false;
    double factor = 1.0;
    if (on) {
        setAttributeInt(kSlowDownAttribute, 1);
        factor = double(kSlowDownFactor);
    } else {
        removeAttribute(kSlowDownAttribute);
        factor = 4.0 / 3.0;
    }
    scaleTempo(factor);
    return true;
}

bool MTempoTrackEvent::setTempoAt(double position, float bpm, int32 type) {
    MTempoTrackNode* node = getTempoNode();
    // Events before 0 would take the first event's place; a tempo that is no number says nothing.
    if (!node || !std::isfinite(position) || position < 0.0 || std::isnan(bpm)) return false;
    MRoot* root = getRoot();
    const bool commands = root && (root->getFlags() & MEvent::kFullEditLock) == 0;
    MAccessor* accessor = node->newAccessor(commands ? MAccessor::kRead : MAccessor::kUnlocked);
    if (!accessor) return false;
    MTempoEvent* nearest = castToMTempoEvent(accessor->findNearest(position));
    const bool hit = nearest && std::fabs(nearest->getStart() - position) < MTempoEditHandler::kSameTick;
    if (!commands) {
        bool done = true;
        if (hit) {
            nearest->setBpm(bpm);
            nearest->setType(type);
            node->eventChanged(nearest, true);
        } else {
            auto* event = new MTempoEvent(position, bpm, type);
            done = accessor->insert(event);
            if (!done) event->release();
        }
        accessor->release();
        return done;
    }
    accessor->release();
    MCommand* command = nullptr;
    if (hit) {
        MCommand* tempo = std::fabs(double(nearest->getTempo()) - double(bpm)) >= 1e-4
                              ? new MSetTempoCommand(nearest, node, bpm)
                              : nullptr;
        MCommand* kind =
            nearest->getTempoType() != type ? new MTempoTypeCommand(nearest, node, type) : nullptr;
        if (tempo && kind) {
            auto* macro = new MMacroCommand;
            macro->add(tempo);
            macro->add(kind);
            command = macro;
        } else {
            command = tempo ? tempo : kind;
        }
    } else {
        command = new MInsertCommand(new MTempoEvent(position, bpm, type), node);
    }
    if (!command) return false;
    performStep(command, u"Set Tempo", root);
    return true;
}

bool MTempoTrackEvent::adaptTempoToSignature(MCommandBuilder* builder, int64 firstBar, int64 endBar,
                                             int32 numerator, int32 denominator, double shift) {
    MTempoTrackNode* node = getTempoNode();
    MRoot* root = getRoot();
    TSignatureTrack* signatures = root ? root->getSignatureTrack() : nullptr;
    if (!builder || !node || !signatures || endBar < firstBar) return false;
    const double S = signatures->getBarPosition(firstBar, 0, 0.0);
    const float T0 = getMapTempoAt(S);
    const int64 L = barLengthOf(numerator, denominator);
    const MEventArray& events = node->getEvents();
    // Every position and tempo below is read from the map before the edit: nothing in the
    // builder has run yet.
    for (int64 i = firstBar; i < endBar; i++) {
        const double m = signatures->getBarPosition(i, 0, 0.0);
        const double n = signatures->getBarPosition(i + 1, 0, 0.0);
        TBarInfo info;
        const int64 W =
            signatures->getBarInfo(m, info) ? barLengthOf(info.numerator, info.denominator) : 1920;
        const double ratio = double(L) / double(W);
        const double u = getMapTempoAt(m);
        const double B = double(i - firstBar) * double(L) + S;
        const int32 r = indexAtOrBefore(events, m);
        MTempoEvent* R = r >= 0 ? castToMTempoEvent(events.eventAt(r)) : nullptr;
        if (!R || R->getStart() != m)
            builder->add(
                new MInsertCommand(new MTempoEvent(B, float(u * ratio), R ? R->getTempoType() : 0), node));
        for (int32 k = r < 0 ? 0 : r; k < events.count(); k++) {
            MTempoEvent* event = castToMTempoEvent(events.eventAt(k));
            if (!event) continue;
            const double p = event->getStart();
            if (p >= n) break;
            if (p < m) continue;
            // The offset in the bar scales with the bar's length, as the tempo does, so every
            // stretch of the bar keeps its duration and no event leaves its bar.
            builder->add(new MMoveInsideCommand(event, node, (p - m) * ratio + B, event->getPriority()));
            builder->add(new MSetTempoCommand(event, node, float(double(event->getTempo()) * ratio)));
        }
    }
    // The rebuilt bars end at E; before the edit they ended at oldEnd, and shift is the
    // difference. Events from oldEnd on lie after the rebuilt bars and move by shift; the tempo
    // that was in effect at oldEnd goes on at E.
    const double E = double(endBar - firstBar) * double(L) + S;
    const double oldEnd = signatures->getBarPosition(endBar, 0, 0.0);
    const float after = getMapTempoAt(oldEnd);
    int32 first = 0;
    while (first < events.count() && events.eventAt(first)->getStart() < oldEnd) first++;
    MTempoEvent* R = first < events.count() ? castToMTempoEvent(events.eventAt(first)) : nullptr;
    if (T0 != 0.0f && (!R || std::fabs(R->getStart() - oldEnd) >= MTempoEditHandler::kSameTick))
        builder->add(new MInsertCommand(new MTempoEvent(E, after, R ? R->getTempoType() : 0), node));
    // The first event stays at 0.
    for (int32 k = std::max(first, 1); k < events.count(); k++) {
        MEvent* event = events.eventAt(k);
        builder->add(new MMoveInsideCommand(event, node, event->getStart() + shift, event->getPriority()));
    }
    return false;
}

bool MTempoTrackEvent::hasKindName(const char8* kind) const {
    return kind && strcasecmp(kind, MTempoEvent::kKindName) == 0;
}
