/*
 * Stores a moment as unsigned seconds of universal time since 1 January 1901 and applies the time
 * zone when a value is built from, or read as, wall-clock fields. The constructors from such
 * fields pass through localToUniversal and clampToStored; hour, minute, second and date come back
 * through localSeconds, which takes the offset from utcOffsetAt. A time of day without a date is
 * placed on the reference day. beginDST and endDST search the zone data of the C library for the
 * moment at which the daylight flag changes.
 */
#include "sequencer/base/time/cmtime.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/datetext.h"
#include "sequencer/base/time/durationtext.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cerrno>
#include <ctime>

CMOBJECT_REGISTER(CmTime, CmObject, 0)

namespace {

constexpr int64 kDay = 86400;

// Seconds to add to local standard time to reach universal time, with the sign of the C library's
// timezone: positive west of Greenwich, -3600 for a zone one hour east.
int32 zoneOffset = 0;

FUnknown* newTimeInterface() {
    return (new CmTime)->getInterface();
}

MetaClass timeById(nullptr, &newTimeInterface, &ITime::iid, &CmTime::metaClass);

// Initialising this constant reads the zone once at program start. zoneOffset has a constant
// initialiser, so its 0 is in place earlier and does not overwrite the value read here.
const bool zoneRead = (CmTime::refreshTimeZone(), true);

// Rounds down where C++ division rounds towards zero. Local seconds can be negative: a stored 3600
// in a zone five hours west is -14400, which must read as day -1 at 20:00, not as day 0 with a
// negative hour.
int64 floorDiv(int64 a, int64 b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

int64 floorMod(int64 a, int64 b) {
    return a - floorDiv(a, b) * b;
}

// Keeps a result outside the stored range from wrapping in the cast: earlier moments become 0,
// later ones kLastSecond.
uint32 clampToStored(int64 value) {
    if (value < 0) return 0;
    if (value > CmTime::kLastSecond) return CmTime::kLastSecond;
    return static_cast<uint32>(value);
}

bool localFields(int64 seconds, tm& out) {
    const time_t unix = static_cast<time_t>(seconds - CmTime::kUnixEpoch);
    return localtime_r(&unix, &out) != nullptr;
}

// Before 1970 the zone's current standard time counts, without daylight saving: that is where
// every time of day lives (on the reference day), and stored times of day were always made
// with the standard offset. From 1970 on the zone's data of that moment decides.
int64 utcOffsetAt(int64 seconds) {
    tm local{};
    // tm_gmtoff counts seconds east of Greenwich and zoneOffset seconds west, hence the minus
    // sign.
    if (seconds < CmTime::kUnixEpoch || !localFields(seconds, local)) return -zoneOffset;
    return local.tm_gmtoff;
}

// Universal seconds of a local wall-clock time on the day with the Julian number julian;
// the zone's rules of that day decide about daylight saving.
int64 localToUniversal(uint32 julian, int64 hour, int64 minute, int64 second) {
    const int64 dayStart = (static_cast<int64>(julian) - CmDate::kReferenceDay) * kDay;
    // For 10:00 on 2 January 1901 this is 86400 + 36000 = 122400; one hour east of Greenwich the
    // universal value is then 118800.
    const int64 wallClock = dayStart + hour * 3600 + minute * 60 + second;
    uint32 m = 0, d = 0, y = 0;
    CmDate(julian).toCalendar(m, d, y);
    if (y < 1970) return wallClock + zoneOffset;
    tm local{};
    local.tm_year = static_cast<int32>(y) - 1900;
    local.tm_mon = static_cast<int32>(m) - 1;
    local.tm_mday = static_cast<int32>(d);
    local.tm_hour = static_cast<int32>(hour);
    local.tm_min = static_cast<int32>(minute);
    local.tm_sec = static_cast<int32>(second);
    // A negative flag makes mktime decide by itself whether daylight saving applies on that day.
    local.tm_isdst = -1;
    // -1 is also a valid answer: one hour east of Greenwich, 00:59:59 on 1 January 1970 is one
    // second before the epoch. Only errno tells this from a failure, so it must be cleared first.
    errno = 0;
    const time_t unix = mktime(&local);
    if (unix == static_cast<time_t>(-1) && errno != 0)
        return wallClock + zoneOffset; // not representable: standard time as the fallback
    return static_cast<int64>(unix) + CmTime::kUnixEpoch;
}

// The first moment in [from, to) whose daylight flag is `dst`, given that it differs at from.
int64 findTransition(int64 from, int64 to, bool dst) {
    // Whole-day steps find the day of the change with few zone lookups; halving that day then
    // needs at most 17 more to reach the exact second.
    for (int64 day = from; day < to; day += kDay) {
        const int64 next = day + kDay < to ? day + kDay : to;
        if (CmTime::isDST(next) != dst) continue;
        int64 low = day, high = next; // isDST(low) != dst, isDST(high) == dst
        while (high - low > 1) {
            const int64 middle = low + (high - low) / 2;
            if (CmTime::isDST(middle) == dst)
                high = middle;
            else
                low = middle;
        }
        return high;
    }
    return -1;
}

CmTime transition(uint32 year, bool intoDST) {
    const int64 start = (static_cast<int64>(CmDate::julianDay(1, 1, year)) - CmDate::kReferenceDay) * kDay;
    const int64 end = (static_cast<int64>(CmDate::julianDay(1, 1, year + 1)) - CmDate::kReferenceDay) * kDay;
    if (CmDate::julianDay(1, 1, year) == 0) return CmTime();
    // Southern zones start the year in daylight time: look past its end first.
    int64 from = start;
    // The search needs a start where the flag still differs from the one wanted. endDST in a
    // northern zone takes this path too: January is already standard time, so the change in spring
    // is found first and the one in autumn after it. A zone without daylight saving ends here with
    // a default CmTime.
    if (CmTime::isDST(from) == intoDST) {
        from = findTransition(start, end, !intoDST);
        if (from < 0) return CmTime();
    }
    const int64 found = findTransition(from, end, intoDST);
    return found < 0 ? CmTime() : CmTime(clampToStored(found));
}

} // namespace

// Stored values stay as they are, but times before 1970, and with them plain times of day, read
// differently once the offset has changed.
void CmTime::refreshTimeZone() {
    tzset();
    zoneOffset = static_cast<int32>(timezone);
}

int32 CmTime::getZoneOffset() {
    return zoneOffset;
}

bool CmTime::isDST(int64 value) {
    tm local{};
    // A negative tm_isdst means that the library does not know, and counts as no daylight saving.
    return value >= kUnixEpoch && localFields(value, local) && local.tm_isdst > 0;
}

CmTime CmTime::beginDST(uint32 year) {
    return transition(year, true);
}

CmTime CmTime::endDST(uint32 year) {
    return transition(year, false);
}

CmTime::CmTime(int32 hour, int32 minute, int32 second)
    : seconds(clampToStored(localToUniversal(CmDate::kReferenceDay, hour, minute, second))) {}

CmTime::CmTime(const CmDate& date, int32 hour, int32 minute, int32 second)
    : seconds(clampToStored(localToUniversal(date.getJulian(), hour, minute, second))) {}

// Takes over the wall-clock reading of time, not its seconds: 10:00 stays 10:00 on a summer date,
// although the offset there may differ from that of the reference day.
CmTime::CmTime(const CmDate& date, const CmTime& time)
    : CmTime(date, time.hour(), time.minute(), time.second()) {}

tresult CmTime::queryInterface(const TUID& id, void** obj) {
    if (id == ITime::iid) {
        addRef();
        *obj = static_cast<ITime*>(&face);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

bool CmTime::isEqual(const CmObject* other) const {
    if (other && other->isTypeOf("CmTime")) return seconds == static_cast<const CmTime*>(other)->seconds;
    return CmObject::isEqual(other);
}

int32 CmTime::compare(const CmObject* other) const {
    if (other && other->isTypeOf("CmTime")) {
        const uint32 theirs = static_cast<const CmTime*>(other)->seconds;
        return seconds == theirs ? 0 : (seconds > theirs ? 1 : -1);
    }
    return CmObject::compare(other);
}

bool CmTime::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    uint32 value = 0;
    if (!stream || !stream->readUInt32(value)) return false;
    seconds = value;
    return true;
}

bool CmTime::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && stream->writeUInt32(seconds);
}

bool CmTime::storeAttributes(FAttributes& attributes) {
    attributes.setInt(kSecondsKey, static_cast<int64>(seconds));
    return true;
}

bool CmTime::restoreAttributes(FAttributes& attributes) {
    uint32 value = 0;
    if (!attributes.getInt(kSecondsKey, value)) return false;
    seconds = value;
    return true;
}

int64 CmTime::localSeconds() const {
    return static_cast<int64>(seconds) + utcOffsetAt(seconds);
}

int32 CmTime::hour() const {
    return static_cast<int32>(floorMod(localSeconds(), kDay) / 3600);
}

int32 CmTime::minute() const {
    // Minutes need the zone as well, since some offsets are not whole hours.
    return static_cast<int32>(floorMod(localSeconds(), kDay) % 3600 / 60);
}

int32 CmTime::second() const {
    return static_cast<int32>(floorMod(localSeconds(), 60));
}

CmDate CmTime::date() const {
    return CmDate(static_cast<uint32>(floorDiv(localSeconds(), kDay) + CmDate::kReferenceDay));
}

// The result holds local seconds where the other methods expect universal ones, so calling hour on
// it applies the offset a second time.
CmTime CmTime::localTime() const {
    return CmTime(clampToStored(localSeconds()));
}

// Keeps the time of day only: the constructor without a date puts it on the reference day, and
// today's date is lost.
void CmTime::setNow() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    *this = CmTime(local.tm_hour, local.tm_min, local.tm_sec);
}

bool CmTime::print(String& result, bool withSeconds) const {
    DateTimeFields fields;
    // A fixed date fills the fields; the value's own date does not reach the formatter.
    fields.year = 2000;
    fields.month = 1;
    fields.day = 1;
    fields.hour = hour();
    fields.minute = minute();
    fields.second = second();
    return formatTimeText(fields, withSeconds, result);
}

bool CmTime::parse(const String& text) {
    DateTimeFields fields;
    bool hasDate = false;
    if (!parseDateTimeText(text.text16(), fields, hasDate)) return false;
    if (!hasDate) {
        *this = CmTime(fields.hour, fields.minute, fields.second);
        return true;
    }
    const CmDate day(static_cast<uint32>(fields.day), static_cast<uint32>(fields.month),
                     static_cast<uint32>(fields.year));
    // A day such as 30 February has become day number 0 by now; the time is left unchanged.
    if (!day.isValidDate()) return false;
    *this = CmTime(day, fields.hour, fields.minute, fields.second);
    return true;
}

void CmTime::printDuration(String& result, bool coarse) const {
    result.assign("");
    // The seconds count as a length here, without any zone offset: 3600 is one hour everywhere.
    setDuration(result, seconds, coarse);
}

tresult CmTime::Face::getHour(int32* out) {
    if (out) *out = time->hour();
    return kResultOk;
}

tresult CmTime::Face::getMinute(int32* out) {
    if (out) *out = time->minute();
    return kResultOk;
}

tresult CmTime::Face::getSecond(int32* out) {
    if (out) *out = time->second();
    return kResultOk;
}

tresult CmTime::Face::setNow() {
    time->setNow();
    return kResultOk;
}

tresult CmTime::Face::getDate(FUnknown* date) {
    if (!date) return kInvalidArgument;
    void* object = nullptr;
    if (date->queryInterface(FObject::iid, &object) != kResultOk || !object) return kInvalidArgument;
    auto* found = static_cast<FObject*>(object);
    // The query handed out a reference of its own. It can be given back at once because the
    // caller's reference keeps the object alive during this call.
    found->release();
    // The cast below is valid for a CmDate only, so any other object is refused before it is
    // touched.
    if (!found->isTypeOf("CmDate")) return kInvalidArgument;
    static_cast<CmDate*>(found)->setJulian(time->date().getJulian());
    return kResultOk;
}
