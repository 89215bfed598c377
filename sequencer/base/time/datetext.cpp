/*
 * Turns wall-clock fields into localized text and back through ICU date formats. Each call looks
 * up the program's locale afresh, builds its formatter in `prepare` and gives it a UTC Gregorian
 * calendar. `toDate` and `fromDate` use a calendar of the same kind, so fields pass through ICU's
 * `UDate` without a zone shift. Formatting goes from fields to `UDate` to text. Parsing tries one
 * format after another through `parseWhole`, and the first that reads the whole text decides the
 * result.
 */
#include "sequencer/base/time/datetext.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/programlanguage.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uloc.h>

#include <memory>

namespace {

icu::Locale programLocale() {
    char8 name[ULOC_FULLNAME_CAPACITY] = {};
    getProgramLocaleName(name, sizeof name);
    return icu::Locale(name);
}

// The calendar is Gregorian whatever calendar the locale itself prefers, because `DateTimeFields`
// holds Gregorian numbers. Null when ICU cannot create it, which callers treat as failure.
std::unique_ptr<icu::Calendar> utcCalendar(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(), locale, status);
    if (U_FAILURE(status)) return nullptr;
    // Proleptic Gregorian, as the day numbers are.
    calendar->setGregorianChange(-1.0e300, status);
    return calendar;
}

// Formatters work on the wall clock: their zone is UTC and so is the calendar's.
std::unique_ptr<icu::DateFormat> prepare(icu::DateFormat* format, const icu::Locale& locale) {
    // Takes ownership of the raw pointer first, so the format is freed on each early return. A
    // null format, ICU's answer when it cannot create one, comes back as null.
    std::unique_ptr<icu::DateFormat> result(format);
    if (!result) return nullptr;
    auto calendar = utcCalendar(locale);
    if (!calendar) return nullptr;
    // The format deletes the calendar it adopts, hence the `release`.
    result->adoptCalendar(calendar.release());
    // Leniency is kept in the calendar, so it is set after the new one is in place. Values out of
    // range then roll over: day 32 of January reads as 1 February.
    result->setLenient(true);
    return result;
}

bool toDate(const DateTimeFields& f, const icu::Locale& locale, UDate& out) {
    auto calendar = utcCalendar(locale);
    if (!calendar) return false;
    // A new calendar holds the current moment. Without `clear` its milliseconds would stay in the
    // result, since `set` below does not touch them.
    calendar->clear();
    // ICU counts months from 0, so month 2 (February) is passed as 1; `fromDate` adds the 1 back.
    calendar->set(f.year, f.month - 1, f.day, f.hour, f.minute, f.second);
    UErrorCode status = U_ZERO_ERROR;
    out = calendar->getTime(status);
    return U_SUCCESS(status);
}

bool fromDate(UDate date, const icu::Locale& locale, DateTimeFields& f) {
    auto calendar = utcCalendar(locale);
    if (!calendar) return false;
    // One status runs through all the calls: once it holds a failure, the later ICU calls do
    // nothing, so a single test at the end is enough. On failure `f` may already be overwritten.
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(date, status);
    // The extended year is a single signed count in which 1 BC is 0. The plain year field would
    // need the era beside it.
    f.year = calendar->get(UCAL_EXTENDED_YEAR, status);
    f.month = calendar->get(UCAL_MONTH, status) + 1;
    f.day = calendar->get(UCAL_DATE, status);
    f.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    f.minute = calendar->get(UCAL_MINUTE, status);
    f.second = calendar->get(UCAL_SECOND, status);
    return U_SUCCESS(status);
}

// Takes only the time of day of a parsed date: the fields keep their date, and the text had none.
bool takeTime(UDate date, const icu::Locale& locale, DateTimeFields& fields, bool& hasDate) {
    // Parsed into a separate struct, because `fromDate` writes all six fields and would replace
    // the caller's date.
    DateTimeFields time;
    if (!fromDate(date, locale, time)) return false;
    fields.hour = time.hour;
    fields.minute = time.minute;
    fields.second = time.second;
    hasDate = false;
    return true;
}

bool assign(const icu::UnicodeString& text, String& result) {
    // Bogus or empty text counts as failure and leaves `result` as it was.
    if (text.isBogus() || text.length() < 1) return false;
    // The buffer need not end in a zero, so the length is passed along.
    result.assign(reinterpret_cast<const char16*>(text.getBuffer()), text.length());
    return true;
}

// True when the format reads the whole text (trailing blanks allowed).
bool parseWhole(icu::DateFormat* format, const icu::UnicodeString& text, UDate& out) {
    // A format that could not be built counts as not matching, so the callers' loops go on to the
    // next one.
    if (!format) return false;
    // ICU stops at the first character it cannot use and still reports success, so the end
    // position has to be checked. With "22:15 x" a time format stops after "22:15"; the blank is
    // accepted, the "x" makes the whole text fail.
    icu::ParsePosition position(0);
    const UDate date = format->parse(text, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() == 0) return false;
    for (int32 i = position.getIndex(); i < text.length(); ++i) {
        if (text.charAt(i) != u' ' && text.charAt(i) != u'\t') return false;
    }
    out = date;
    return true;
}

// The order matters: text that several styles can read gets the meaning of the earliest one.
constexpr icu::DateFormat::EStyle kDateStyles[] = {icu::DateFormat::kShort, icu::DateFormat::kMedium,
                                                   icu::DateFormat::kLong, icu::DateFormat::kFull};
constexpr icu::DateFormat::EStyle kTimeStyles[] = {icu::DateFormat::kMedium, icu::DateFormat::kShort};

} // namespace

void getProgramLocaleName(char8* out, int32 capacity) {
    if (!out || capacity < 1) return;
    out[0] = 0;
    // The primary language with the default sub-language, as Windows forms the locale id.
    const uint32 lcid = static_cast<uint32>(getProgramLanguageId()) + 0x400;
    UErrorCode status = U_ZERO_ERROR;
    // German, for example, has the primary language 0x07; with 0x400 added it is 0x407, which ICU
    // names "de_DE".
    const int32 n = uloc_getLocaleForLCID(lcid, out, capacity, &status);
    // A name that fills the buffer exactly leaves no room for the ending zero, and ICU reports
    // that only as a warning. The `n >= capacity` test catches it.
    if (U_FAILURE(status) || n <= 0 || n >= capacity) {
        const char8 fallback[] = "en_US";
        for (int32 i = 0; i < capacity && i < static_cast<int32>(sizeof fallback); ++i) out[i] = fallback[i];
        // Ends the text when the fallback had to be cut: with capacity 3 the loop copies "en_" and
        // this leaves "en". With more room the copied zero already ended it.
        out[capacity - 1] = 0;
    }
}

bool formatDateText(const DateTimeFields& fields, int32 dateStyle, String& result) {
    if (dateStyle < 0 || dateStyle > 2) return false;
    const icu::Locale locale = programLocale();
    const auto style = dateStyle == 0 ? icu::DateFormat::kShort : icu::DateFormat::kLong;
    auto format = prepare(icu::DateFormat::createDateInstance(style, locale), locale);
    UDate date = 0;
    if (!format || !toDate(fields, locale, date)) return false;
    icu::UnicodeString text;
    format->format(date, text);
    return assign(text, result);
}

// Shows only the time of day, though the date fields still pass through `toDate`. The medium style
// carries the seconds, the short one leaves them out.
bool formatTimeText(const DateTimeFields& fields, bool withSeconds, String& result) {
    const icu::Locale locale = programLocale();
    const auto style = withSeconds ? icu::DateFormat::kMedium : icu::DateFormat::kShort;
    auto format = prepare(icu::DateFormat::createTimeInstance(style, locale), locale);
    UDate date = 0;
    if (!format || !toDate(fields, locale, date)) return false;
    icu::UnicodeString text;
    format->format(date, text);
    return assign(text, result);
}

bool parseDateText(const char16* text, DateTimeFields& fields) {
    if (!text || !*text) return false;
    const icu::Locale locale = programLocale();
    const icu::UnicodeString input(text);
    for (auto style : kDateStyles) {
        auto format = prepare(icu::DateFormat::createDateInstance(style, locale), locale);
        UDate date = 0;
        if (parseWhole(format.get(), input, date)) return fromDate(date, locale, fields);
    }
    return false;
}

// Tries the date and time combinations first, then time only, then 24-hour digits, and a date
// alone last. `hasDate` is written only when a format matched, so it means nothing after false.
bool parseDateTimeText(const char16* text, DateTimeFields& fields, bool& hasDate) {
    if (!text || !*text) return false;
    const icu::Locale locale = programLocale();
    const icu::UnicodeString input(text);
    UDate date = 0;
    for (auto dateStyle : kDateStyles) {
        for (auto timeStyle : kTimeStyles) {
            auto format =
                prepare(icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, locale), locale);
            if (parseWhole(format.get(), input, date)) {
                hasDate = true;
                return fromDate(date, locale, fields);
            }
        }
    }
    for (auto timeStyle : kTimeStyles) {
        auto format = prepare(icu::DateFormat::createTimeInstance(timeStyle, locale), locale);
        if (parseWhole(format.get(), input, date)) return takeTime(date, locale, fields, hasDate);
    }
    // A time typed in 24-hour digits ("22:15", "10:15:20") reads in every language, as the
    // system's date parser reads it, also where the language writes its times with AM and PM.
    for (const char16* pattern : {u"H:mm:ss", u"H:mm"}) {
        UErrorCode status = U_ZERO_ERROR;
        auto* digits = new icu::SimpleDateFormat(icu::UnicodeString(pattern), locale, status);
        // `prepare` owns the format before `status` is tested, so `continue` frees it also when
        // its constructor failed.
        auto format = prepare(digits, locale);
        if (U_FAILURE(status) || !format) continue;
        // Undoes the leniency that `prepare` switched on, so it has to follow it. "25:70" is
        // refused here instead of rolling over to 02:10.
        format->setLenient(false);
        if (parseWhole(format.get(), input, date)) return takeTime(date, locale, fields, hasDate);
    }
    if (!parseDateText(text, fields)) return false;
    fields.hour = fields.minute = fields.second = 0;
    hasDate = true;
    return true;
}
