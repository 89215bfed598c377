/*
 * Writes a number of seconds as words, from days down to seconds. The free `setDuration` splits
 * the count and lets `appendPart` add each part with its translated unit; the `String` member only
 * forwards to it.
 */
#include "sequencer/base/time/durationtext.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"

FTranslatedString kDurationDay = {WideLiteralCache::instance()->wideString("day"), nullptr};
FTranslatedString kDurationDays = {WideLiteralCache::instance()->wideString("days"), nullptr};
FTranslatedString kDurationHour = {WideLiteralCache::instance()->wideString("hour"), nullptr};
FTranslatedString kDurationHours = {WideLiteralCache::instance()->wideString("hours"), nullptr};
FTranslatedString kDurationMinute = {WideLiteralCache::instance()->wideString("minute"), nullptr};
FTranslatedString kDurationMinutes = {WideLiteralCache::instance()->wideString("minutes"), nullptr};
FTranslatedString kDurationSecond = {WideLiteralCache::instance()->wideString("second"), nullptr};
FTranslatedString kDurationSeconds = {WideLiteralCache::instance()->wideString("seconds"), nullptr};

namespace {

// The blank goes in only when text is already there, so `result` must start empty. Zero takes the
// plural word.
void appendPart(String& result, uint32 count, FTranslatedString& one, FTranslatedString& many) {
    if (!result.isEmpty()) result.append(u' ');
    String number;
    number.printInt64(count);
    result.append(number);
    result.append(u' ');
    result.append(FTranslatedString::get(count == 1 ? one : many));
}

} // namespace

// The leading `::` in the call selects the free function; without it the name would find this
// member.
String& String::setDuration(uint32 seconds, bool coarse) {
    ::setDuration(*this, seconds, coarse);
    return *this;
}

void setDuration(String& result, uint32 seconds, bool coarse) {
    result.assign(u"");
    // Also covers 0, which gives "0 seconds", so the text is never empty. 60 stays "60 seconds";
    // 61 becomes "1 minute 1 second".
    if (seconds <= 60) {
        appendPart(result, seconds, kDurationSecond, kDurationSeconds);
        return;
    }
    // 93784 splits into 1 day, 2 hours, 3 minutes and 4 seconds; with `coarse` it reads "1 day 2
    // hours".
    uint32 days = seconds / 86400;
    uint32 hours = seconds % 86400 / 3600;
    const uint32 minutes = seconds % 3600 / 60;
    const uint32 rest = seconds % 60;
    // Clearing `days` also means the coarse cut after a day part does not apply: 86700 reads "24
    // hours 5 minutes" in both modes.
    if (days == 1 && hours == 0) {
        days = 0;
        hours = 24;
    }
    if (days) appendPart(result, days, kDurationDay, kDurationDays);
    if (hours) appendPart(result, hours, kDurationHour, kDurationHours);
    if (coarse && days) return;
    if (minutes) appendPart(result, minutes, kDurationMinute, kDurationMinutes);
    // Tested only after the minutes are added: 3905 with `coarse` gives "1 hour 5 minutes" and
    // drops the 5 seconds.
    if (coarse && hours) return;
    if (rest) appendPart(result, rest, kDurationSecond, kDurationSeconds);
}
