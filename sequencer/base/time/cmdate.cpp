/*
 * Turns day, month and year into one day number and back, so that comparing dates, adding days and
 * finding weekdays are plain integer arithmetic. julianDay and toCalendar are the two directions:
 * getters and print decode, while setDay, setMonth and setYear decode, replace one field and
 * encode again. julianDay answers 0 for a date that does not exist, which its callers either
 * refuse or store as the invalid date. Face passes the calls of IDate on to the same object and
 * turns bool results into result codes.
 */
#include "sequencer/base/time/cmdate.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/base/time/datetext.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <ctime>

CMOBJECT_REGISTER(CmDate, CmObject, 0)

namespace {

// julianDay adds this and toCalendar subtracts it, so both must use the same value.
constexpr uint32 kAlgorithmOffset = 1721119;

const char8* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
const char8* const kMonthKeys[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                     "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char8* const kDayNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                   "Friday", "Saturday", "Sunday"};
const char8* const kDayKeys[7] = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                  "FRIDAY", "SATURDAY", "SUNDAY"};

// Day of the year on which each month starts in a common year. firstDayOfMonth adds the leap day
// from March on, so 1 March is 60 or 61.
constexpr uint32 kFirstDays[12] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

const char16* wide(const char8* literal) {
    return WideLiteralCache::instance()->wideString(literal);
}

// From the last entry backwards, as the names were always matched.
int32 lookup(const char16* name, const char8* const* keys, int32 n) {
    // julianDay rejects month 0, so a missing or unknown month name makes the constructor produce
    // an invalid date.
    if (!name) return 0;
    String upper(name);
    upper.toUpper();
    for (int32 i = n - 1; i >= 0; --i) {
        if (upper.compare(ConstString(wide(keys[i]))) == 0) return i + 1;
    }
    return 0;
}

// Maps 0..99 to 1900..1999 and leaves larger years alone. The result is at least 100, so applying
// it twice changes nothing.
uint32 adjustedYear(uint32 year) {
    return year < 100 ? 1900 + year : year;
}

// The class-id entries: a date 0 handed out as its interface.
FUnknown* newDateInterface() {
    return (new CmDate)->getInterface();
}

MetaClass dateById(nullptr, &newDateInterface, &IDate::iid, &CmDate::metaClass);
MetaClass dateByAlternativeId(nullptr, &newDateInterface, &IDate::kAlternativeIid, &CmDate::metaClass);

} // namespace

CmDate::CmDate(uint32 day, const char16* monthName, uint32 year)
    : julian(julianDay(day, static_cast<uint32>(monthIndex(monthName)), year)) {}

CmDate::CmDate(uint32 dayOfYear, uint32 year) {
    if (year == 0) {
        julian = kReferenceDay + dayOfYear;
        return;
    }
    // Year 1 gives 31 December 1900 as the base, so day 1 is 1 January 1901. dayOfYear is not
    // checked against the length of the year: 366 in 1901 gives 1 January 1902.
    const uint32 previousYear = (year >= 1 && year <= 100) ? year + 1899 : year - 1;
    const uint32 base = julianDay(31, 12, previousYear);
    julian = base ? dayOfYear + base : 0;
}

tresult CmDate::queryInterface(const TUID& id, void** obj) {
    // Both ids yield the embedded face, whose addRef and release act on this object, so the
    // reference taken here can be given back through the face.
    if (id == IDate::iid || id == IDate::kAlternativeIid) {
        addRef();
        *obj = static_cast<IDate*>(&face);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

bool CmDate::isEqual(const CmObject* other) const {
    if (other && other->isTypeOf("CmDate")) return julian == static_cast<const CmDate*>(other)->julian;
    return CmObject::isEqual(other);
}

int32 CmDate::compare(const CmObject* other) const {
    if (other && other->isTypeOf("CmDate")) {
        // Compared, not subtracted: the difference of two unsigned day numbers wraps when the
        // other one is larger.
        const uint32 theirs = static_cast<const CmDate*>(other)->julian;
        return julian == theirs ? 0 : (julian > theirs ? 1 : -1);
    }
    return CmObject::compare(other);
}

bool CmDate::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    // Read into a local so that a failed read leaves the date as it was.
    uint32 value = 0;
    if (!stream || !stream->readUInt32(value)) return false;
    julian = value;
    return true;
}

bool CmDate::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && stream->writeUInt32(julian);
}

bool CmDate::storeAttributes(FAttributes& attributes) {
    attributes.setInt(kJulianKey, static_cast<int64>(julian));
    return true;
}

bool CmDate::restoreAttributes(FAttributes& attributes) {
    uint32 value = 0;
    if (!attributes.getInt(kJulianKey, value)) return false;
    julian = value;
    return true;
}

uint32 CmDate::julianDay(uint32 day, uint32 month, uint32 year) {
    if (day == 0 || month < 1 || month > 12) return 0;
    // Adjusted before the length check, so that 29 February of year 4 is tested against 1904. It
    // also keeps year - 1 below from wrapping.
    year = adjustedYear(year);
    if (day > daysInMonth(month, year)) return 0;
    // Years are counted from March, which puts the leap day last and lets (153 * m + 2) / 5 give
    // the days before month m: 0 for March, 31 for April, 61 for May. 1 January 1901 becomes m 10
    // of year 1900, so c is 19 and ya is 0: 693960 + 0 + 306 + 1 + 1721119 = 2415386, which is
    // kReferenceDay.
    uint32 m, y;
    if (month > 2) {
        m = month - 3;
        y = year;
    } else {
        m = month + 9;
        y = year - 1;
    }
    const uint64 c = y / 100;
    const uint64 ya = y - 100 * c;
    const uint64 result = (146097 * c) / 4 + (1461 * ya) / 4 + (153 * m + 2) / 5 + day + kAlgorithmOffset;
    // The sum is made in 64 bits so that a year too large for a 32-bit day number is noticed here
    // and answered with 0.
    return result > 0xFFFFFFFFu ? 0 : static_cast<uint32>(result);
}

uint32 CmDate::daysInMonth(uint32 month, uint32 year) {
    static constexpr uint32 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

bool CmDate::isLeapYear(uint32 year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The year is taken as given, without the shift to 1900 that julianDay applies to years below 100.
bool CmDate::isValid(uint32 day, uint32 month, uint32 year) {
    return day >= 1 && month >= 1 && month <= 12 && day <= daysInMonth(month, year);
}

int32 CmDate::dayIndex(const char16* name) {
    return lookup(name, kDayKeys, 7);
}

int32 CmDate::monthIndex(const char16* name) {
    return lookup(name, kMonthKeys, 12);
}

const char16* CmDate::dayName(int32 index) {
    return index >= 1 && index <= 7 ? wide(kDayNames[index - 1]) : nullptr;
}

const char16* CmDate::monthName(int32 index) {
    return index >= 1 && index <= 12 ? wide(kMonthNames[index - 1]) : nullptr;
}

uint32 CmDate::toCalendar(uint32& month, uint32& day, uint32& year) const {
    // Computed in 64 bits: 4 j overflows 32 bits for day numbers beyond about 1.07e9.
    uint64 j = static_cast<uint64>(julian) - kAlgorithmOffset;
    // Undoes julianDay, reusing j and d for successive remainders. For 2415386, j starts as 694267
    // and y, the century, is 19; 306 days remain, the year within the century is 0, and the day
    // within that March-based year is 307, counted from 1. Then m is 10 and the day is 1.
    const uint64 y = (4 * j - 1) / 146097;
    j = 4 * j - 1 - 146097 * y;
    uint64 d = j / 4;
    j = (4 * d + 3) / 1461;
    d = 4 * d + 3 - 1461 * j;
    d = (d + 4) / 4;
    const uint64 m = (5 * d - 3) / 153;
    day = static_cast<uint32>((5 * d - 3 - 153 * m + 5) / 5);
    year = static_cast<uint32>(100 * y + j);
    // Months 10 and 11 are January and February, which belong to the next calendar year: m 10 of
    // 1900 becomes January 1901.
    if (m < 10) {
        month = static_cast<uint32>(m + 3);
    } else {
        month = static_cast<uint32>(m - 9);
        year++;
    }
    return month;
}

uint32 CmDate::day() const {
    uint32 m, d, y;
    toCalendar(m, d, y);
    return d;
}

uint32 CmDate::month() const {
    uint32 m, d, y;
    return toCalendar(m, d, y);
}

uint32 CmDate::year() const {
    uint32 m, d, y;
    toCalendar(m, d, y);
    return y;
}

uint32 CmDate::dayOfYear() const {
    // 31 December of the previous year counts as day 0, so 1 February gives 32.
    return julian - julianDay(31, 12, adjustedYear(year() - 1));
}

uint32 CmDate::firstDayOfMonth(uint32 month) const {
    if (month < 1 || month > 12) return 0;
    return kFirstDays[month - 1] + (month > 2 && isLeapYear() ? 1 : 0);
}

bool CmDate::setDay(uint32 newDay) {
    uint32 m, d, y;
    toCalendar(m, d, y);
    if (newDay == 0 || newDay > daysInMonth(m, y)) return false;
    julian = julianDay(newDay, m, y);
    return true;
}

bool CmDate::setMonth(uint32 newMonth) {
    if (newMonth < 1 || newMonth > 12) return false;
    uint32 m, d, y;
    toCalendar(m, d, y);
    julian = julianDay(d, newMonth, y);
    return true;
}

bool CmDate::setYear(uint32 newYear) {
    uint32 m, d, y;
    toCalendar(m, d, y);
    // 29 February moved to a common year gives 0 and is refused with the date kept, whereas
    // setMonth stores the 0.
    const uint32 value = julianDay(d, m, newYear);
    if (value == 0) return false;
    julian = value;
    return true;
}

void CmDate::setToday() {
    time_t now = time(nullptr);
    tm local{};
    // When the present moment cannot be converted, one second after the Unix epoch takes its
    // place. The local date is then 1 January 1970 or, west of Greenwich, 31 December 1969.
    if (!localtime_r(&now, &local)) {
        now = 1;
        localtime_r(&now, &local);
    }
    julian = julianDay(static_cast<uint32>(local.tm_mday), static_cast<uint32>(local.tm_mon + 1),
                       static_cast<uint32>(local.tm_year + 1900));
}

CmDate CmDate::previous(int32 weekday) const {
    if (weekday < 1 || weekday > 7) return CmDate();
    const uint32 w = static_cast<uint32>(weekday);
    // julian % 7 is 0 on Monday while w is 1, so the inner remainder is the distance back from
    // yesterday to the weekday. From Tuesday 1 January 1901 (remainder 1), Monday gives 0 and goes
    // back one day; Tuesday gives 6 and goes back a full week. Adding 7 undoes the unsigned wrap
    // when w is the larger.
    return CmDate(julian - (((julian % 7) - w + 7) % 7) - 1);
}

bool CmDate::print(String& result, int32 style) const {
    uint32 m, d, y;
    toCalendar(m, d, y);
    DateTimeFields fields;
    fields.year = static_cast<int32>(y);
    fields.month = static_cast<int32>(m);
    fields.day = static_cast<int32>(d);
    return formatDateText(fields, style, result);
}

bool CmDate::parse(const char16* text) {
    DateTimeFields fields;
    // Tested while still signed, since the casts below would turn a negative field into a large
    // number.
    if (!parseDateText(text, fields) || fields.year < 1 || fields.month < 1 || fields.day < 1) return false;
    // A year that was written with two digits has already been placed in its century.
    const uint32 value = julianDay(static_cast<uint32>(fields.day), static_cast<uint32>(fields.month),
                                   static_cast<uint32>(fields.year));
    if (value == 0) return false;
    julian = value;
    return true;
}

tresult CmDate::Face::getDay(int32* out) {
    if (out) *out = static_cast<int32>(date->day());
    return kResultOk;
}

tresult CmDate::Face::getMonth(int32* out) {
    if (out) *out = static_cast<int32>(date->month());
    return kResultOk;
}

tresult CmDate::Face::getYear(int32* out) {
    if (out) *out = static_cast<int32>(date->year());
    return kResultOk;
}

tresult CmDate::Face::setToday() {
    date->setToday();
    return kResultOk;
}

tresult CmDate::Face::print(int32 style, char16* out) {
    String text;
    if (!out || !date->print(text, style)) return kResultFalse;
    const int32 n = text.copyTo16(out, 0, 127);
    // Index 127 is the last of the caller's 128 units, so the terminator fits however long the
    // text is. A negative count yields an empty text.
    out[n < 0 ? 0 : (n > 127 ? 127 : n)] = 0;
    return kResultOk;
}

tresult CmDate::Face::setDay(int32 day) {
    // The sign is tested first because a negative day would become a huge unsigned one.
    return day > 0 && date->setDay(static_cast<uint32>(day)) ? kResultOk : kResultFalse;
}

tresult CmDate::Face::setMonth(int32 month) {
    return month > 0 && date->setMonth(static_cast<uint32>(month)) ? kResultOk : kResultFalse;
}

tresult CmDate::Face::setYear(int32 year) {
    return year >= 0 && date->setYear(static_cast<uint32>(year)) ? kResultOk : kResultFalse;
}
