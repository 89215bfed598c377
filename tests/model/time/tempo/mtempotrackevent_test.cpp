// The project's tempo track: conversions through jump and ramp events, rehearsal mode, the event
// times and their snapshot for other threads, and both stored forms with crafted inputs.
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/tempo/mtempoevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/tempo/mtempotracknode.h"
#include "tests/support/allocationcount.h"
#include "tests/support/bytes.h"
#include "tests/support/model/eventkinds.h"
#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// A type of 1 makes the stretch from the previous event to this one a ramp, and 0 makes the tempo
// jump at the position. Positions are ticks, 480 to a quarter.
struct TrackTempoPoint {
    double position;
    float bpm;
    int32 type;
};

// A track holding exactly these events, added through a write accessor.
MTempoTrackEvent* makeTempoTrack(std::initializer_list<TrackTempoPoint> events) {
    // The new track is returned with one reference that the caller must release. The inserted
    // events pass to the track.
    auto* track = new MTempoTrackEvent;
    MAccessor* accessor = track->getTempoNode()->newAccessor(MAccessor::kWrite);
    for (const TrackTempoPoint& e : events) accessor->insert(new MTempoEvent(e.position, e.bpm, e.type));
    // Releasing the write accessor closes the edit and publishes the map to other threads, so the
    // track can be converted from any thread once this returns.
    accessor->release();
    return track;
}

// Callers use the result without a null check, so the index must lie within the event count. Tests
// that depend on a loaded count assert it first.
MTempoEvent* tempoEventAt(MTempoTrackEvent* track, int32 index) {
    return castToMTempoEvent(track->getTempoNode()->getEvents().eventAt(index));
}

// The archive is confined to a block so that it has ended before the bytes are taken from the
// stream.
std::string saveObject(CmObject* object) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(object));
    }
    return streamBytes(stream);
}

// The object read back from a binary archive, or null.
MTempoTrackEvent* readObject(const std::string& bytes) {
    // The caller owns the returned track. The tests also pass archives cut off at arbitrary
    // lengths, so null is an ordinary result here.
    FMemoryStream stream;
    fillStream(stream, bytes);
    CmBinaryArchive reader(&stream, false);
    CmObject* object = reader.readObject("MTempoTrackEvent");
    if (!object) return nullptr;
    // The type is checked before the unchecked cast, because damaged bytes could name another
    // class. Such an object is released here, as nobody else holds it.
    if (!object->isTypeOf("MTempoTrackEvent")) {
        object->release();
        return nullptr;
    }
    return static_cast<MTempoTrackEvent*>(object);
}

// The bytes of the tempo part: little-endian, as the archive's streamer writes them.
struct Record {
    // The fields stand in stored order and take 4 + 8 + 8 + 2 = 22 bytes in the archive. The
    // struct itself is larger through padding, which is why its fields are written one by one and
    // not as a block.
    float secondsPerQuarter;
    double time;
    double position;
    int16 type;
};
// The width written is that of the argument's type, so callers must pass the exact stored type.
// Bytes are copied in the host's order, which agrees with the stored form on a little-endian
// machine.
template <class T> void put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}
// The count is written as given and not taken from the list, so that a test can claim more records
// than follow, for example 0x7FFFFFFF with a single record.
std::string records(int32 count, std::initializer_list<Record> list) {
    std::string out;
    put(out, count);
    for (const Record& r : list) {
        put(out, r.secondsPerQuarter);
        put(out, r.time);
        put(out, r.position);
        put(out, r.type);
    }
    return out;
}
std::string rehearsal(float tempo, bool on) {
    std::string out;
    put(out, tempo);
    // The cast keeps the flag at two bytes; the conditional alone is an int and would write four.
    put(out, int16(on ? 1 : 0));
    return out;
}

// Loads the tempo part straight into track, as a class version 0 record (count and events only).
bool loadPart(MTempoTrackEvent* track, const std::string& bytes) {
    // The bytes hold no object header, so load is called directly on an existing track. That lets
    // a test see what happens to the events the track already had.
    FMemoryStream stream;
    fillStream(stream, bytes);
    CmBinaryArchive reader(&stream, false);
    return track->load(reader);
}

// Besides being finite, the times must not fall from one event to the next, and the first may not
// be negative, because the comparison starts at 0.
void expectFiniteTimes(MTempoTrackEvent* track) {
    const MEventArray& events = track->getTempoNode()->getEvents();
    double last = 0.0;
    for (int32 i = 0; i < events.count(); i++) {
        const double time = tempoEventAt(track, i)->getTime();
        EXPECT_TRUE(std::isfinite(time)) << "event " << i;
        EXPECT_GE(time, last) << "event " << i;
        last = time;
    }
    // These probes do not depend on the events, so they also reach behind the last one, where its
    // tempo goes on.
    for (double position : {0.0, 480.0, 1e6})
        EXPECT_TRUE(std::isfinite(track->positionToTime(position))) << position;
    for (double seconds : {0.5, 3.0, 1e4})
        EXPECT_TRUE(std::isfinite(track->timeToPosition(seconds))) << seconds;
}

std::string writeXml(CmObject* object) {
    FMemoryStream stream;
    {
        // As with the binary form, the archive ends before the text is read from the stream.
        FXmlRootArchive writer(&stream, 1);
        writer.addRoot(MRoot::kTempoTrackKey, object);
        EXPECT_TRUE(writer.write("Project"));
    }
    return streamBytes(stream);
}

// A track restored from an XML document, or null when the document does not read.
MTempoTrackEvent* readXml(const std::string& text) {
    FMemoryStream stream;
    fillStream(stream, text);
    FXmlRootArchive reader(&stream, 0);
    if (!reader.read("Project")) return nullptr;
    // The track is created empty and filled from the root of that key. When the root can't be
    // restored the track is released, so the caller gets either a restored track it owns or null.
    auto* track = new MTempoTrackEvent;
    if (!reader.restoreRoot(MRoot::kTempoTrackKey, track)) {
        track->release();
        return nullptr;
    }
    return track;
}

// A ramp is linear over ticks, so time is the integral of 60 / tempo. From 120 to 60 over 1920
// ticks, or 4 quarters, the slope is -15 BPM per quarter, and the time up to tempo b is (ln b - ln
// 120) * 60 / -15. For b = 60 this is 0.6931 * 4 = 2.7726 s.
const double kRampEnd = (std::log(60.0) - std::log(120.0)) * 60.0 / -15.0; // 2.7726 s
// Halfway in ticks the tempo is 90 and the time is 0.2877 * 4 = 1.1507 s, less than half of the
// whole because the faster part comes first.
const double kRampMiddle = (std::log(90.0) - std::log(120.0)) * 60.0 / -15.0;

TEST(MTempoTrackEventTest, convertsThroughJumpsAndRamps) {
    // Each case is checked in both directions: ticks to seconds, and the same seconds back to
    // ticks. In the last one, 960 ticks at 60 add 2.0 s to the ramp and 480 ticks at 240 add 0.25
    // s. The expected value with a float cast follows the stored seconds per quarter, which is a
    // float: for 90 BPM it is about 2e-8 off the exact 2/3, more than the tolerance of 1e-9.
    // Before tick 0 the first tempo runs backwards, so -480 ticks at 60 give -1 s.
    struct Case {
        const char* name;
        std::vector<TrackTempoPoint> events;
        double ticks;
        double seconds;
        float tempo;
    } cases[] = {
        {"no events: 120", {}, 480.0, 0.5, 120.0f},
        {"no events: one second", {}, 960.0, 1.0, 120.0f},
        {"60 at 0", {{0, 60, 0}}, 480.0, 1.0, 60.0f},
        {"60 at 0, backwards", {{0, 60, 0}}, -480.0, -1.0, 60.0f},
        {"ramp 120 to 60: its middle", {{0, 120, 0}, {1920, 60, 1}}, 960.0, kRampMiddle, 90.0f},
        {"ramp 120 to 60: its end", {{0, 120, 0}, {1920, 60, 1}}, 1920.0, kRampEnd, 60.0f},
        {"after the ramp the last tempo holds", {{0, 120, 0}, {1920, 60, 1}}, 2400.0, kRampEnd + 1.0, 60.0f},
        {"a ramp without distance adds nothing",
         {{0, 120, 0}, {960, 60, 0}, {960, 90, 1}},
         1440.0,
         1.0 + double(float(60.0 / 90.0)),
         90.0f},
        {"jump after a ramp",
         {{0, 120, 0}, {1920, 60, 1}, {2880, 240, 0}},
         3360.0,
         kRampEnd + 2.0 + 0.25,
         240.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* track = new MTempoTrackEvent;
        MAccessor* accessor = track->getTempoNode()->newAccessor(MAccessor::kWrite);
        for (const TrackTempoPoint& e : c.events)
            accessor->insert(new MTempoEvent(e.position, e.bpm, e.type));
        accessor->release();
        EXPECT_NEAR(track->positionToTime(c.ticks), c.seconds, 1e-9);
        // The tolerance is wider than for seconds because positions found from times are rounded
        // to a thousandth of a tick.
        EXPECT_NEAR(track->timeToPosition(c.seconds), c.ticks, 1e-3);
        EXPECT_FLOAT_EQ(track->getTempoAtPosition(c.ticks), c.tempo);
        track->release();
    }
    // The ramp of 120 to 60 over a whole note ends at 2.7726 s.
    EXPECT_NEAR(kRampEnd, 2.7726, 5e-5);
}

// Two events share tick 960: a jump to 60 and a ramp to 90 of no length. The ramp takes no time,
// so both have the time 1.0 s, and from there on the later event's 90 counts.
TEST(MTempoTrackEventTest, lookupsAtASharedPositionContinueWithTheLaterEvent) {
    MTempoTrackEvent* track = makeTempoTrack({{0, 120, 0}, {960, 60, 0}, {960, 90, 1}});
    EXPECT_FLOAT_EQ(track->getTempoAtPosition(960.0), 90.0f);
    EXPECT_DOUBLE_EQ(tempoEventAt(track, 2)->getTime(), tempoEventAt(track, 1)->getTime());
    EXPECT_NEAR(track->timeToPosition(1.0), 960.0, 1e-3);
    track->release();
}

TEST(MTempoTrackEventTest, onlyPositionsFromTimesAreRoundedToAThousandthOfATick) {
    MTempoTrackEvent* track = makeTempoTrack({{0, 70, 0}});
    const double ticks = track->timeToPosition(1.0);
    // A position that is already a whole number of thousandths is unchanged by rounding it again,
    // which is what this compares.
    EXPECT_DOUBLE_EQ(ticks * 1000.0, std::floor(ticks * 1000.0 + 0.5));
    // At 70 BPM one second holds 70 / 60 quarters, so 480 * 70 / 60 = 560 ticks.
    EXPECT_NEAR(ticks, 560.0, 1e-3);
    const double seconds = track->positionToTime(1.0);
    // The time of one tick is compared with the full quotient, built from the same float seconds
    // per quarter, so any rounding of seconds would show.
    EXPECT_DOUBLE_EQ(seconds, double(60.0f / 70.0f) / 480.0);
    track->release();
}

TEST(MTempoTrackEventTest, isConstantWhenOneTempoHoldsEverywhere) {
    struct Case {
        const char* what;
        std::initializer_list<TrackTempoPoint> events;
        bool rehearsal;
        bool constant;
    };
    // What counts is the tempo and not the number of events: a ramp from 90 to 90 is still
    // constant. In rehearsal mode the events have no say, so a second tempo no longer matters.
    const Case cases[] = {
        {"no events", {}, false, true},
        {"one event", {{0, 90, 0}}, false, true},
        {"two of the same tempo, ramp or not", {{0, 90, 0}, {1920, 90, 1}}, false, true},
        {"a second tempo", {{0, 90, 0}, {1920, 100, 0}}, false, false},
        {"a second tempo in rehearsal mode", {{0, 90, 0}, {1920, 100, 0}}, true, true},
    };
    for (const Case& c : cases) {
        MTempoTrackEvent* track = makeTempoTrack(c.events);
        track->setRehearsalMode(c.rehearsal);
        EXPECT_EQ(track->isConstant(), c.constant) << c.what;
        track->release();
    }
}

TEST(MTempoTrackEventTest, rehearsalModeIgnoresTheEventsAndPostsOnlyChanges) {
    MTempoTrackEvent* track = makeTempoTrack({{0, 120, 0}, {1920, 60, 1}});
    // Clearing all the marks first makes hasPendingChanges answer for the next call alone;
    // building the track has already left marks of its own.
    track->getTempoNode()->clearDirty(~0u);
    track->setRehearsalTempo(100.0f);
    EXPECT_TRUE(track->hasPendingChanges());
    track->getTempoNode()->clearDirty(~0u);
    track->setRehearsalMode(true);
    EXPECT_TRUE(track->hasPendingChanges());
    // 100 BPM is 0.6 s per quarter. The value is kept as a float, hence a tolerance wider than the
    // map conversions need.
    EXPECT_NEAR(track->positionToTime(480.0), 0.6, 1e-7);
    EXPECT_NEAR(track->timeToPosition(0.6), 480.0, 1e-3);
    EXPECT_FLOAT_EQ(track->getTempoAtPosition(1920.0), 100.0f);
    EXPECT_FLOAT_EQ(track->getTempoAtTime(2.0), 100.0f);
    // This query reads the map even in rehearsal mode, so it gives the ramp's end tempo of 60,
    // while getTempoAtPosition gives 100 for the same tick.
    EXPECT_FLOAT_EQ(track->getMapTempoAt(1920.0), 60.0f);
    // The same values again: nothing changes, nothing is posted.
    track->getTempoNode()->clearDirty(~0u);
    track->setRehearsalMode(true);
    track->setRehearsalTempo(100.0f);
    EXPECT_FALSE(track->hasPendingChanges());
    track->setRehearsalMode(false);
    // Leaving the mode brings the ramp's times back: the events were only ignored, never changed.
    EXPECT_NEAR(track->positionToTime(1920.0), kRampEnd, 1e-9);
    track->release();
}

TEST(MTempoTrackEventTest, eventTimesPutTheFirstEventAtZeroAndMoveTheMarks) {
    MTempoTrackEvent* track = makeTempoTrack({{100, 120, 0}, {1920, 60, 0}});
    MTempoEvent* second = tempoEventAt(track, 1);
    // The marks are put on the wrong event on purpose, so that the update has something to take
    // away.
    second->setFlag(MEvent::kNotMovable | MEvent::kPositionLock, true);
    // Marking the times as out of date makes the next conversion on the main thread work them out
    // again. The checks of position and flags below depend on that conversion having run.
    track->getTempoNode()->setTimesValid(false);
    // Counted from tick 0, 1920 ticks are 4 quarters at 0.5 s.
    EXPECT_NEAR(track->positionToTime(1920.0), 2.0, 1e-12);
    MTempoEvent* first = tempoEventAt(track, 0);
    EXPECT_EQ(first->getStart(), 0.0);
    EXPECT_EQ(first->getFlags() & (MEvent::kNotMovable | MEvent::kPositionLock),
              uint32(MEvent::kNotMovable | MEvent::kPositionLock));
    // Only the first event is fixed in place; one that no longer stands first must lose both
    // marks, or it could not be moved.
    EXPECT_EQ(second->getFlags() & (MEvent::kNotMovable | MEvent::kPositionLock), 0u);
    EXPECT_DOUBLE_EQ(second->getTime(), 2.0);
    EXPECT_TRUE(track->getTempoNode()->areTimesValid());
    track->release();
}

TEST(MTempoTrackEventTest, theClassIdMakesAMapWithOneEventOf120) {
    TTempoTrack* map = newTempoMap();
    ASSERT_NE(map, nullptr);
    EXPECT_DOUBLE_EQ(map->positionToTime(960.0), 1.0);
    // The cast back to the class is unchecked and relies on newTempoMap creating this very type.
    // Both pointers name one object with one reference, so it is released once, through map.
    auto* track = static_cast<MTempoTrackEvent*>(map);
    EXPECT_EQ(track->getTempoNode()->getEventCount(), 1);
    EXPECT_FALSE(track->hasTempoChanges());
    map->release();
}

// Readers on another thread: they see what the main thread published, never write the events,
// and allocate nothing.
TEST(MTempoTrackEventTest, otherThreadsReadThePublishedSnapshotWithoutWriting) {
    MTempoTrackEvent* track = makeTempoTrack({{0, 120, 0}, {1920, 60, 1}});
    // Each call starts a new thread, asks for the time of a tick there, and returns it after the
    // thread has ended. The join also makes the two results readable without further locking.
    auto convertElsewhere = [track](double ticks) {
        double seconds = 0.0;
        // The start value of -1 can't pass the check for 0, so a count that was never taken would
        // fail.
        int64_t allocations = -1;
        std::thread reader([&] {
            track->positionToTime(0.0); // the thread's first read section may set up its slot
            // Counting starts after the first conversion, so what a thread sets up once is left
            // out and only repeated reads must be free of allocations.
            AllocationCount count;
            seconds = track->positionToTime(ticks);
            track->timeToPosition(seconds);
            track->getTempoAtTime(seconds);
            track->getRehearsalTempo();
            track->isRehearsalMode();
            // The count is stored before the lambda ends, so it covers just the calls above on
            // this thread.
            allocations = count.made();
        });
        reader.join();
        EXPECT_EQ(allocations, 0);
        return seconds;
    };
    EXPECT_NEAR(convertElsewhere(1920.0), kRampEnd, 1e-9);

    // A change that no accessor closed yet: other threads keep the published map and leave the
    // event times alone.
    MTempoEvent* first = tempoEventAt(track, 0);
    // The event is changed directly, without an accessor, so nothing is published yet. With 60
    // from the start, tick 960 would be at 2.0 s, while the published ramp from 120 still gives
    // 1.1507 s.
    first->setBpm(60.0f);
    track->getTempoNode()->setTimesValid(false);
    EXPECT_NEAR(convertElsewhere(960.0), kRampMiddle, 1e-9);
    // The flag must still be false: a reader on another thread may neither bring the times up to
    // date nor mark them as valid.
    EXPECT_FALSE(track->getTempoNode()->areTimesValid());

    // Closing a write accessor publishes the change.
    track->getTempoNode()->newAccessor(MAccessor::kWrite)->release();
    MAccessor* accessor = track->getTempoNode()->newAccessor(MAccessor::kWrite);
    accessor->insert(new MTempoEvent(3840, 30, 0));
    accessor->release();
    // 60 all the way to 3840 (8 s), then 30.
    EXPECT_NEAR(convertElsewhere(4320.0), 8.0 + 2.0, 1e-9);
    track->release();
}

TEST(MTempoTrackEventTest, tempoEventsChangeDirectlyWithoutATarget) {
    MTempoTrackEvent* track = makeTempoTrack({{0, 120, 0}, {1920, 60, 0}});
    ITempoEvent* tempo = nullptr;
    // The interface pointer carries its own reference, which is released at the end, before the
    // track.
    ASSERT_EQ(tempoEventAt(track, 1)->queryInterface(ITempoEvent::iid, reinterpret_cast<void**>(&tempo)),
              kResultOk);
    // A null target applies the change at once. A tempo of 0 is accepted but raised to 1 BPM, the
    // slowest that an event keeps.
    EXPECT_EQ(tempo->setTempo(nullptr, 0.0f, nullptr), kResultOk);
    EXPECT_FLOAT_EQ(tempo->getTempo(), 1.0f);
    EXPECT_EQ(tempo->setTempo(nullptr, 240.0f, nullptr), kResultOk);
    EXPECT_EQ(tempo->setTempoType(nullptr, MTempoEvent::kRamp, nullptr), kResultOk);
    EXPECT_EQ(tempo->getTempoType(), MTempoEvent::kRamp);
    // The snapshot followed at once: a reader elsewhere sees the ramp.
    double seconds = 0.0;
    std::thread([&] { seconds = track->positionToTime(1920.0); }).join();
    // The ramp now rises from 120 to 240 over 4 quarters, a slope of 30 BPM per quarter, so it
    // ends at ln 2 * 60 / 30 = 1.3863 s.
    EXPECT_NEAR(seconds, (std::log(240.0) - std::log(120.0)) * 60.0 / 30.0, 1e-9);
    // A target that collects needs an editing context: without one nothing changes.
    auto* collecting = new MCommandTarget;
    EXPECT_EQ(tempo->setTempo(nullptr, 90.0f, collecting), kInvalidArgument);
    EXPECT_FLOAT_EQ(tempo->getTempo(), 240.0f);
    // The target must not have created a macro for the refused change either; asking with false
    // gives null when there is none.
    EXPECT_EQ(collecting->getMacro(false), nullptr);
    collecting->release();
    tempo->release();
    track->release();
}

// Seconds per quarter must end up above 0 and at most 60, so event tempos start at 1 BPM. Out of
// range values are mended and the event still restores; only a broken position makes it fail.
TEST(MTempoEventTest, restoresTheTempoFromEitherKeyWithinRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        const char* key; // null: neither key
        double value;
        float tempo;
    } cases[] = {
        {"BPM", MTempoEvent::kBpmKey, 90.0, 90.0f},
        {"BPM 0 counts as 1", MTempoEvent::kBpmKey, 0.0, 1.0f},
        {"negative BPM counts as 1", MTempoEvent::kBpmKey, -30.0, 1.0f},
        {"BPM not a number counts as 1", MTempoEvent::kBpmKey, nan, 1.0f},
        {"infinite BPM reads as 120", MTempoEvent::kBpmKey, inf, 120.0f},
        {"TempoSPB 0.25", MTempoEvent::kOldSecondsKey, 0.25, 240.0f},
        {"TempoSPB 0 reads as 120", MTempoEvent::kOldSecondsKey, 0.0, 120.0f},
        {"negative TempoSPB reads as 120", MTempoEvent::kOldSecondsKey, -1.0, 120.0f},
        {"TempoSPB not a number reads as 120", MTempoEvent::kOldSecondsKey, nan, 120.0f},
        {"TempoSPB above 60 reads as 60", MTempoEvent::kOldSecondsKey, 100.0, 1.0f},
        {"TempoSPB whose tempo overflows float reads as 120", MTempoEvent::kOldSecondsKey, 1e-40, 120.0f},
        {"a tempo beyond the integer value's range", MTempoEvent::kOldSecondsKey, 1e-30, 60.0f / 1e-30f},
        {"BPM beyond float reads as 120", MTempoEvent::kBpmKey, 1e39, 120.0f},
        {"neither key gives 120", nullptr, 0.0, 120.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FAttributes tree;
        if (c.key) tree.setFloat(c.key, c.value);
        tree.setFloat(MTempoEvent::kPositionKey, 480.0);
        // The event starts with 30 BPM and the ramp type, so a value that was merely left over
        // can't pass for a restored one. The tree never names a type, which must therefore fall
        // back to 0.
        MTempoEvent event(0.0, 30.0f, 1);
        EXPECT_TRUE(event.restoreAttributes(tree));
        EXPECT_FLOAT_EQ(event.getTempo(), c.tempo);
        // The integer value is the tempo in hundredths, rounded: 90 BPM gives 9000. Tempos too
        // large for an int32 are held at INT32_MAX, and the comparison is made in double because
        // converting such a number to int32 is undefined.
        const double hundredths = double(c.tempo) * 100.0 + 0.5;
        EXPECT_EQ(event.getIntegerValue(), hundredths < double(INT32_MAX) ? int32(hundredths) : INT32_MAX);
        EXPECT_GT(event.getSecondsPerQuarter(), 0.0f);
        EXPECT_LE(event.getSecondsPerQuarter(), 60.0f);
        EXPECT_EQ(event.getStart(), 480.0);
        EXPECT_EQ(event.getTempoType(), 0);
    }
    FAttributes broken;
    broken.setFloat(MTempoEvent::kPositionKey, nan);
    MTempoEvent event(960.0);
    // A position that is not a number refuses the restore and leaves the old position in place.
    EXPECT_FALSE(event.restoreAttributes(broken));
    EXPECT_EQ(event.getStart(), 960.0);
}

// A stored rehearsal tempo is kept as stored unless it would make rehearsal times infinite or no
// number; then it reads as 120.
TEST(MTempoTrackEventTest, restoresTheRehearsalTempoAsStoredWhenItGivesFiniteTimes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double stored;
        float tempo;
    } cases[] = {
        {"a slow tempo is kept", 0.5, 0.5f},
        {"a usual tempo is kept", 100.0, 100.0f},
        {"0 reads as 120", 0.0, 120.0f},
        {"a negative tempo reads as 120", -5.0, 120.0f},
        {"no number reads as 120", nan, 120.0f},
        {"a tempo whose quarter overflows reads as 120", 1e-40, 120.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FAttributes tree;
        tree.setFloat(MTempoTrackEvent::kRehearsalTempoKey, c.stored);
        tree.setInt(MTempoTrackEvent::kRehearsalModeKey, 1);
        // The map's 90 is none of the expected rehearsal tempos, so the time below shows that the
        // restored tempo is used and not the event.
        MTempoTrackEvent* track = makeTempoTrack({{0, 90, 0}});
        EXPECT_TRUE(track->restoreAttributes(tree));
        EXPECT_FLOAT_EQ(track->getRehearsalTempo(), c.tempo);
        EXPECT_TRUE(track->isRehearsalMode());
        EXPECT_DOUBLE_EQ(track->positionToTime(480.0), double(60.0f / c.tempo));
        track->release();
    }
}

TEST(MTempoTrackXmlTest, theAttributeFormPassesXmllintAndReadsBack) {
    MTempoTrackEvent* track = makeTempoTrack({{0, 120, 0}, {1920, 60, 1}, {2880, 150, 0}});
    track->setRehearsalTempo(100.0f);
    track->setRehearsalMode(true);
    const std::string text = writeXml(track);
    EXPECT_TRUE(passesXmllint(text));
    // The stored names are checked literally, because documents already saved depend on them: BPM
    // for the tempo, Func for the event type and RehearsalMode for the switch.
    EXPECT_NE(text.find("<float name=\"BPM\" value=\"60\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<int name=\"Func\" value=\"1\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<int name=\"RehearsalMode\" value=\"1\"/>"), std::string::npos) << text;
    MTempoTrackEvent* back = readXml(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTempoNode()->getEventCount(), 3);
    EXPECT_FLOAT_EQ(back->getRehearsalTempo(), 100.0f);
    EXPECT_TRUE(back->isRehearsalMode());
    // The mode was restored as on, and it hides the events; it has to be off before the ramp's
    // time can be checked.
    back->setRehearsalMode(false);
    EXPECT_NEAR(back->positionToTime(1920.0), kRampEnd, 1e-9);
    // The first event has to come back fixed in its place.
    EXPECT_NE(tempoEventAt(back, 0)->getFlags() & MEvent::kNotMovable, 0u);
    back->release();

    // A partial save writes only the first event.
    saveFilterFlags = kSaveFirstEventOnly;
    const std::string first = writeXml(track);
    saveFilterFlags = 0;
    back = readXml(first);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTempoNode()->getEventCount(), 1);
    back->release();
    track->release();
}

TEST(MTempoTrackXmlTest, craftedDocumentsRestoreMendedTempos) {
    // The given events are wrapped in the root and list names under which the track looks for
    // them, so each case needs to spell out only its objects.
    auto document = [](const std::string& events) {
        return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project><rootObjects>"
                           "<root name=\"Tempo Track\"><list name=\"TempoEvent\" type=\"obj\">") +
               events + "</list></root></rootObjects></Project>";
    };
    struct Case {
        const char* name;
        std::string events;
        double ticks;
        double seconds;
    } cases[] = {
        {"BPM 0 is one quarter a minute",
         "<obj class=\"MTempoEvent\" ID=\"1\"><float name=\"BPM\" value=\"0\"/></obj>", 480.0, 60.0},
        {"TempoSPB 0 is 120",
         "<obj class=\"MTempoEvent\" ID=\"1\"><float name=\"TempoSPB\" value=\"0\"/></obj>", 480.0, 0.5},
        {"TempoSPB 0.25 is 240",
         "<obj class=\"MTempoEvent\" ID=\"1\"><float name=\"TempoSPB\" value=\"0.25\"/></obj>", 480.0, 0.25},
        {"an object that is no tempo event ends the list",
         "<obj class=\"MTempoEvent\" ID=\"1\"/><obj class=\"FAttributes\" ID=\"2\"/>"
         "<obj class=\"MTempoEvent\" ID=\"3\"><float name=\"BPM\" value=\"30\"/></obj>",
         960.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = document(c.events);
        EXPECT_TRUE(passesXmllint(text));
        MTempoTrackEvent* track = readXml(text);
        ASSERT_NE(track, nullptr);
        EXPECT_NEAR(track->positionToTime(c.ticks), c.seconds, 1e-7);
        expectFiniteTimes(track);
        // The documents hold no rehearsal values, so the default of 120 has to be there.
        EXPECT_FLOAT_EQ(track->getRehearsalTempo(), 120.0f);
        track->release();
    }
}

TEST(MTempoTrackBinaryTest, theStoredFormMatchesItsBytesAndReadsBack) {
    MTempoTrackEvent* track = makeTempoTrack({{0, 120, 0}, {1920, 60, 1}});
    track->setRehearsalTempo(100.0f);
    track->setRehearsalMode(true);
    // The same bytes serve three checks: their layout, the reading back, and the reading of each
    // shortened copy.
    const std::string bytes = saveObject(track);
    // The expected record holds kRampEnd bit for bit, so the track's own calculation must give
    // exactly this double and not just a close one. The part is searched for within the archive
    // because the object's surrounding data is not spelled out here.
    const std::string part =
        records(2, {{0.5f, 0.0, 0.0, 0}, {1.0f, kRampEnd, 1920.0, 1}}) + rehearsal(100.0f, true);
    EXPECT_NE(bytes.find(part), std::string::npos);
    MTempoTrackEvent* back = readObject(bytes);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getTempoNode()->getEventCount(), 2);
    // The comparison is exact because the stored time is used as it is when the times in the
    // record are usable.
    EXPECT_EQ(tempoEventAt(back, 1)->getTime(), kRampEnd);
    EXPECT_EQ(tempoEventAt(back, 1)->getTempoType(), 1);
    EXPECT_TRUE(back->isRehearsalMode());
    EXPECT_FLOAT_EQ(back->getRehearsalTempo(), 100.0f);
    // Saving the restored track must give identical bytes, so repeated loading and saving does not
    // make times or tempos drift.
    EXPECT_EQ(saveObject(back), bytes);
    back->release();

    // Every cut of the archive reads as nothing or as a track with usable times.
    for (size_t length = 0; length < bytes.size(); length++) {
        SCOPED_TRACE(length);
        if (MTempoTrackEvent* cut = readObject(bytes.substr(0, length))) {
            expectFiniteTimes(cut);
            cut->release();
        }
    }
    track->release();
}

TEST(MTempoTrackBinaryTest, craftedEventsLoadMendedOrFail) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    // When a load fails, the last two fields are not looked at.
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        double rampEndTime; // the second event's time after the load
        float firstTempo;
    } cases[] = {
        {"stored times are taken as they are", records(2, {{0.5f, 0.0, 0.0, 0}, {1.0f, 5.0, 1920.0, 1}}),
         true, 5.0, 120.0f},
        {"a time that is not a number is recomputed",
         records(2, {{0.5f, 0.0, 0.0, 0}, {1.0f, nan, 1920.0, 1}}), true, kRampEnd, 120.0f},
        {"an infinite time is recomputed", records(2, {{0.5f, 0.0, 0.0, 0}, {1.0f, inf, 1920.0, 1}}), true,
         kRampEnd, 120.0f},
        {"decreasing times are recomputed", records(2, {{0.5f, 3.0, 0.0, 0}, {1.0f, 1.0, 1920.0, 1}}), true,
         kRampEnd, 120.0f},
        {"times out of their positions' order are recomputed",
         records(2, {{1.0f, 9.0, 1920.0, 1}, {0.5f, 0.0, 0.0, 0}}), true, kRampEnd, 120.0f},
        {"seconds per quarter 0 read as 120", records(2, {{0.0f, 0.0, 0.0, 0}, {1.0f, nan, 1920.0, 1}}), true,
         kRampEnd, 120.0f},
        {"seconds per quarter not a number read as 120",
         records(2, {{fnan, 0.0, 0.0, 0}, {1.0f, nan, 1920.0, 1}}), true, kRampEnd, 120.0f},
        {"seconds per quarter above 60 read as 60",
         records(2, {{600.0f, 0.0, 0.0, 0}, {1.0f, nan, 1920.0, 0}}), true, 240.0, 1.0f},
        {"count 0", records(0, {}), false, 0.0, 0.0f},
        {"negative count", records(-3, {}), false, 0.0, 0.0f},
        {"a huge count with one record", records(0x7FFFFFFF, {{0.5f, 0.0, 0.0, 0}}), false, 0.0, 0.0f},
        {"a record cut short", records(1, {{0.5f, 0.0, 0.0, 0}}).substr(0, 15), false, 0.0, 0.0f},
        {"a position that is not a number", records(2, {{0.5f, 0.0, 0.0, 0}, {1.0f, 1.0, nan, 0}}), false,
         0.0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The track starts with three events and the loadable records have two, so the count alone
        // tells whether the load replaced the old events or left them.
        MTempoTrackEvent* track = makeTempoTrack({{0, 90, 0}, {960, 45, 0}, {1920, 30, 0}});
        EXPECT_EQ(loadPart(track, c.bytes), c.loads);
        // This is asked after failed loads too: a refused record must leave a track that still
        // converts.
        expectFiniteTimes(track);
        if (c.loads) {
            // The count is asserted because the next lines take the events by index.
            ASSERT_EQ(track->getTempoNode()->getEventCount(), 2);
            EXPECT_NEAR(tempoEventAt(track, 1)->getTime(), c.rampEndTime, 1e-9);
            EXPECT_FLOAT_EQ(tempoEventAt(track, 0)->getTempo(), c.firstTempo);
            EXPECT_NE(tempoEventAt(track, 0)->getFlags() & MEvent::kNotMovable, 0u);
        } else {
            // What the track had stays.
            ASSERT_EQ(track->getTempoNode()->getEventCount(), 3);
            // This is the time of the old map: 2 quarters at 90 take 1.3333 s and 2 quarters at 45
            // take 2.6667 s, together 4 s.
            EXPECT_NEAR(track->positionToTime(1920.0), 4.0, 1e-6);
        }
        track->release();
    }
}
// Stored numbers at the edges of their ranges: tempos whose float32 value overflows, and ramps so
// steep or so far out that their logarithms cancel. Every conversion stays finite.
TEST(MTempoTrackBinaryTest, extremeStoredNumbersGiveFiniteConversions) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::string bytes;
        float firstTempo;
    } cases[] = {
        {"seconds per quarter below the smallest normal float",
         records(2, {{1e-40f, 0.0, 0.0, 0}, {1.0f, nan, 1920.0, 1}}), 120.0f},
        {"seconds per quarter whose tempo overflows float",
         records(2, {{1e-37f, 0.0, 0.0, 0}, {1.0f, nan, 1920.0, 1}}), 120.0f},
        {"a steep ramp far out",
         records(3, {{60.0f, 0.0, 0.0, 0}, {60.0f, nan, 1e12, 0}, {6e-9f, nan, 1e12 + 1.0, 1}}), 1.0f},
        {"a ramp to the fastest tempo far out", records(2, {{60.0f, 0.0, 0.0, 0}, {2e-37f, nan, 1e300, 1}}),
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The track starts without events, so whatever the probes meet comes from the record.
        MTempoTrackEvent* track = makeTempoTrack({});
        ASSERT_TRUE(loadPart(track, c.bytes));
        EXPECT_FLOAT_EQ(tempoEventAt(track, 0)->getTempo(), c.firstTempo);
        expectFiniteTimes(track);
        std::vector<double> probes = {0.0, 480.0};
        const MEventArray& events = track->getTempoNode()->getEvents();
        for (int32 i = 0; i < events.count(); i++) {
            const double position = tempoEventAt(track, i)->getStart();
            probes.push_back(position);
            // The midpoints land inside the ramps, where the logarithms are used; the event
            // positions alone would test only their ends.
            if (i > 0) probes.push_back((position + tempoEventAt(track, i - 1)->getStart()) / 2.0);
        }
        for (double ticks : probes) {
            SCOPED_TRACE(ticks);
            // The time found for a tick is fed back into the reverse lookups, so they are tried
            // with values the map itself produces, however large.
            const double seconds = track->positionToTime(ticks);
            EXPECT_TRUE(std::isfinite(seconds));
            EXPECT_TRUE(std::isfinite(track->timeToPosition(seconds)));
            EXPECT_TRUE(std::isfinite(track->getTempoAtPosition(ticks)));
            EXPECT_TRUE(std::isfinite(track->getTempoAtTime(seconds)));
        }
        track->release();
    }
}

// Only the program's main thread brings the times up to date, also for a track another thread
// made: that thread reads what was published, and the main thread's results follow the events.
TEST(MTempoTrackEventTest, onlyTheMainThreadBringsTheTimesUpToDate) {
    MTempoTrackEvent* track = nullptr;
    double elsewhere = 0.0;
    // The flag starts as true, so the check below passes only if the thread has really read false.
    bool validElsewhere = true;
    // The thread is joined within the same statement, so the locals it writes by reference are
    // complete before they are read below.
    std::thread([&] {
        track = makeTempoTrack({{0, 120, 0}, {1920, 60, 0}});
        tempoEventAt(track, 0)->setBpm(60.0f);
        track->getTempoNode()->setTimesValid(false);
        elsewhere = track->positionToTime(1920.0);
        validElsewhere = track->getTempoNode()->areTimesValid();
    }).join();
    EXPECT_DOUBLE_EQ(elsewhere, 2.0);
    EXPECT_FALSE(validElsewhere);
    // This conversion is the one that updates the times; the check for valid times after it
    // depends on this order.
    EXPECT_DOUBLE_EQ(track->positionToTime(1920.0), 4.0);
    EXPECT_TRUE(track->getTempoNode()->areTimesValid());
    track->release();
}
} // namespace

// The event interface of a tempo event and of the tempo track names the kind "tempo" in any
// case, besides the base kinds.
TEST(MTempoTrackEventTest, tempoEventsAndTheTrackAnswerTheTempoKind) {
    // Each row gives a kind, the event's answer and the track's answer. "temp" is refused by both,
    // so the whole word must match and not just its beginning, and "track" belongs to the track
    // alone.
    expectEventAndTrackKinds(new MTempoEvent, new MTempoTrackEvent,
                             {
                                 {"tempo", true, true},
                                 {"TEMPO", true, true},
                                 {"Tempo", true, true},
                                 {"temp", false, false},
                                 {"signature", false, false},
                                 {"track", false, true},
                                 {"part", false, false},
                             });
}
