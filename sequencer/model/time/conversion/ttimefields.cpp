#include "sequencer/model/time/conversion/ttimefields.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

constexpr int64 kInt64Max = std::numeric_limits<int64>::max();
// Saturated results stay within +-kInt64Max, so negating one never overflows.
constexpr int64 kInt64Min = -kInt64Max;
constexpr int64 kUnbounded = TTimeFields::kUnbounded;
// Marks the frames radix of the user-definable rate, read from the time base when asked.
constexpr int64 kUserRate = -1;
// Drop-frame renumbering grows a frame count by a thousandth and scales it by 80: frame counts
// beyond this (some 10^6 years at 30 frames per second) are held at it.
constexpr double kMaxDropFrames = 1e15;

// One row of the field table: how a format breaks into fields.
struct FieldFormat {
    int32 count;
    int64 radix[TTimeFields::kMaxFields];
    const char8* separators[TTimeFields::kMaxFields];
    int32 widths[TTimeFields::kMaxFields];
};

constexpr FieldFormat kMusicalFormat = {4, {kUnbounded, 16, 4, 4}, {".", ".", ".", ""}, {5, 2, 2, 3}};
constexpr FieldFormat kSecondsFormat = {5, {99, 24, 60, 60, 1000}, {" ", ":", ":", ".", ""}, {2, 2, 2, 2, 3}};
constexpr FieldFormat kFilm16Format = {2, {kUnbounded, 40}, {"'", ""}, {6, 2}};
constexpr FieldFormat kFilm35Format = {3, {kUnbounded, 16, 4}, {"+", ":", ""}, {6, 2, 1}};
constexpr FieldFormat kSingleFormat = {1, {kUnbounded}, {""}, {10}};

// Days, hours, minutes, seconds, frames and subframes; separator stands after the hours and the
// minutes, frameSeparator after the seconds.
constexpr FieldFormat timecode(int64 framesPerSecond, const char8* frameSeparator, const char8* separator) {
    return {6,
            {99, 24, 60, 60, framesPerSecond, 80},
            {" ", separator, separator, frameSeparator, ".", ""},
            {2, 2, 2, 2, 2, 2}};
}

constexpr FieldFormat kTimecodeFormats[] = {
    timecode(24, ":", ":"), // 2
    timecode(25, ":", ":"), // 3
    timecode(30, ":", ":"), // 4
    timecode(30, ":", ":"), // 5
    timecode(30, ";", ":"), // 6
    timecode(30, ";", ":"), // 7
};
constexpr FieldFormat kDottedTimecodeFormats[] = {
    timecode(kUserRate, ".", "."), // 11
    timecode(24, ".", "."),        // 12
    timecode(25, ".", "."),        // 13
    timecode(60, ".", "."),        // 14
    timecode(60, ".", "."),        // 15
};

// Initially 2: feet count from the project start, subframes are hidden.
int32 gTimeDisplayOptions = TTimeFields::kFeetCountFromProjectStart;

const FieldFormat& formatOf(int32 type) {
    switch (type) {
    case TTimeDomain::kMusicalTicks:
        return kMusicalFormat;
    case TTimeDomain::kSeconds:
        return kSecondsFormat;
    case TTimeDomain::kFeetFrames16mm:
        return kFilm16Format;
    case TTimeDomain::kFeetFrames35mm:
        return kFilm35Format;
    default:
        break;
    }
    if (type >= TTimeDomain::kFrames24 && type <= TTimeDomain::kFrames30Drop)
        return kTimecodeFormats[type - TTimeDomain::kFrames24];
    if (type >= TTimeDomain::kFramesUser && type <= TTimeDomain::kFrames60)
        return kDottedTimecodeFormats[type - TTimeDomain::kFramesUser];
    // Samples, bars and any other code: one plain number.
    return kSingleFormat;
}

int64 radixOf(const FieldFormat& format, int32 index) {
    int64 radix = format.radix[index];
    return radix == kUserRate ? int64(TTimeDomain::getUserFrameRate()) : radix;
}

bool isMusicalFormat(int32 type) {
    return type == TTimeDomain::kMusicalTicks;
}
// Seconds and the timecode formats: a days field and 24-hour wrapping.
bool isDayFormat(int32 type) {
    return (type >= TTimeDomain::kSeconds && type <= TTimeDomain::kFrames30Drop) ||
           (type >= TTimeDomain::kFramesUser && type <= TTimeDomain::kFrames60);
}
bool isTimecodeFormat(int32 type) {
    return type != TTimeDomain::kSeconds && isDayFormat(type);
}

// Truncation toward zero that holds values beyond the range at its ends (NaN reads 0).
int64 truncateSaturated(double value) {
    if (!(value == value)) return 0;
    if (value >= 9223372036854775807.0) return kInt64Max;
    if (value <= -9223372036854775807.0) return kInt64Min;
    return int64(value);
}

int64 addSaturated(int64 a, int64 b) {
    int64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b < 0 ? kInt64Min : kInt64Max;
    return std::max(sum, kInt64Min);
}

int64 multiplySaturated(int64 a, int64 b) {
    int64 product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return (a < 0) != (b < 0) ? kInt64Min : kInt64Max;
    return std::max(product, kInt64Min);
}

int64 negateSaturated(int64 value) {
    return value < kInt64Min ? kInt64Max : -value;
}

// Splits n into fields from the last down to stopAt, each by its radix; what is left above stopAt
// is dropped.
void splitCount(int64* fields, const FieldFormat& format, int64 n, int32 stopAt) {
    for (int32 i = format.count - 1; i >= stopAt; i--) {
        int64 radix = radixOf(format, i);
        if (radix <= 0) break;
        fields[i] = n % radix;
        n /= radix;
    }
}

// Sum of fields from..last, each times the product of the radices after it.
int64 sumFields(const int64* fields, const FieldFormat& format, int32 from) {
    int64 sum = 0;
    int64 multiplier = 1;
    for (int32 i = format.count - 1; i >= from; i--) {
        sum = addSaturated(sum, multiplySaturated(fields[i], multiplier));
        multiplier = multiplySaturated(multiplier, radixOf(format, i));
    }
    return sum;
}

bool allZero(const int64* fields, int32 count) {
    for (int32 i = 0; i < count; i++)
        if (fields[i] != 0) return false;
    return true;
}

// Writes text in front of the part of buffer that starts at position; false when it does not fit.
bool prepend(char8* buffer, int32& position, const char8* text, int32 length) {
    if (length > position) return false;
    position -= length;
    std::memcpy(buffer + position, text, size_t(length));
    return true;
}

bool isDigit(char16 c) {
    return c >= u'0' && c <= u'9';
}
bool isSpace(char16 c) {
    return c == u' ' || c == u'\t';
}
// Printable ASCII that is neither a digit nor a letter: what may stand between fields.
bool isSeparator(char16 c) {
    return (c >= u'!' && c <= u'/') || (c >= u':' && c <= u'@') || (c >= u'[' && c <= u'`') ||
           (c >= u'{' && c <= u'~');
}

// Longer text is no time; the bound keeps positions within 32 bits.
constexpr size_t kMaxTextLength = 0x3FFFFFFF;

// The text without surrounding spaces and its leading "-", checked to be a time's text.
template <typename Char> struct TypedText {
    const Char* text = nullptr;
    int32 length = 0;
    bool negative = false;

    bool take(const Char* input) {
        if (!input) return false;
        size_t end = 0;
        while (input[end] != 0) {
            if (end == kMaxTextLength) return false;
            end++;
        }
        size_t begin = 0;
        while (begin < end && isSpace(char16(input[begin]))) begin++;
        while (end > begin && isSpace(char16(input[end - 1]))) end--;
        if (begin < end && input[begin] == '-') {
            negative = true;
            begin++;
            while (begin < end && isSpace(char16(input[begin]))) begin++;
        }
        bool digits = false;
        for (size_t i = begin; i < end; i++) {
            char16 c = char16(std::make_unsigned_t<Char>(input[i]));
            if (isDigit(c))
                digits = true;
            else if (!isSpace(c) && !isSeparator(c))
                return false;
        }
        text = input + begin;
        length = int32(end - begin);
        return digits;
    }

    bool digitAt(int32 index) const { return isDigit(char16(std::make_unsigned_t<Char>(text[index]))); }
    int64 digitValue(int32 index) const { return int64(text[index] - '0'); }
    bool digitIn(int32 from, int32 to) const {
        for (int32 i = from; i < to; i++)
            if (digitAt(i)) return true;
        return false;
    }
};

} // namespace

TTimeFields::TTimeFields(int32 type) : type(type) {}

TTimeFields::TTimeFields(const TTime& time) : type(time.domain.type) {
    fromTime(time);
}

void TTimeFields::setType(int32 newType) {
    if (newType == type) return;
    type = newType;
    for (int64& field : fields) field = 0;
}

bool TTimeFields::fromTime(const TTime& time) {
    if (time.domain.type != type || !std::isfinite(time.value)) return false;
    const FieldFormat& format = formatOf(type);
    double x = time.value;
    int64 result[kMaxFields] = {};
    bool negative = false;

    if (isMusicalFormat(type)) {
        TSignatureTrack* signature = time.domain.signatureTrack;
        TBarInfo info;
        // Moved a thousandth of a tick later so that a position a hair before a beat shows that
        // beat. Before the origin too: moving it earlier would show -100 as -101, because the
        // fields then drop the fraction below tick 380 of its beat.
        if (!signature || !signature->getBarInfo(x + 0.001, info)) return false;
        double tick = std::isfinite(info.tick) ? info.tick : 0.0;
        // Sixteenths by floor and ticks as what is left above them, so that the two sum back to
        // the ticks in the beat also when a map reports them negative.
        double sixteenths = std::floor(tick / 120.0);
        result[3] = truncateSaturated(tick - 120.0 * sixteenths);
        result[2] = truncateSaturated(sixteenths);
        result[1] = info.beat;
        result[0] = info.bar;
        if (info.bar < 0) {
            negative = true;
            result[0] = negateSaturated(std::max(info.bar, kInt64Min));
        }
    } else if (type == TTimeDomain::kSamples) {
        if (x < 0) {
            negative = true;
            result[0] = truncateSaturated(0.5 - x);
        } else {
            result[0] = truncateSaturated(x + 0.5);
        }
    } else if (isDayFormat(type)) {
        double unitsPerDay = time.domain.getUnitsPerDay();
        if (!(unitsPerDay > 0) || !std::isfinite(unitsPerDay)) return false;
        int64 days = 0;
        if (!(x >= 0 && x < unitsPerDay)) {
            double quotient = std::trunc(x / unitsPerDay);
            // Days beyond the 32-bit range are held at its end; the time of day is then the exact
            // remainder.
            bool held = std::fabs(quotient) > 2147483647.0;
            days = held ? (quotient < 0 ? -2147483647 : 2147483647) : int64(quotient);
            if (hasFlag(kSigned)) {
                if (x < 0) {
                    negative = true;
                    x = -x;
                    days = -days;
                }
                x = held ? std::fmod(x, unitsPerDay) : x - double(days) * unitsPerDay;
            } else {
                if (x < 0) {
                    negative = true;
                    if (!(std::fmod(-x, unitsPerDay) < 0.001)) days--;
                }
                if (held) {
                    x = std::fmod(x, unitsPerDay);
                    if (x < 0) x += unitsPerDay;
                } else {
                    x -= double(days) * unitsPerDay;
                }
                // A remainder within a thousandth below a whole day kept its day: it stands for
                // the start of that day, not for a negative time of day.
                if (!(x >= 0)) x = 0;
                if (days < 0) days = -days;
            }
        }
        result[0] = days;
        splitCount(result, format, secondsToFrames(x), 1);
        if (allZero(result, format.count)) negative = false;
    } else {
        if (x < 0) {
            negative = true;
            x = -x;
        }
        splitCount(result, format, secondsToFrames(x), 0);
        if (allZero(result, format.count)) negative = false;
    }

    std::memcpy(fields, result, sizeof fields);
    setNegative(negative);
    return true;
}

bool TTimeFields::toTime(TTime& time) const {
    if (time.domain.type != type) return false;
    const FieldFormat& format = formatOf(type);
    bool negative = hasFlag(kNegative);

    if (isMusicalFormat(type)) {
        TSignatureTrack* signature = time.domain.signatureTrack;
        if (!signature) return false;
        int64 bars = negative ? negateSaturated(fields[0]) : fields[0];
        int64 beat = fields[1];
        int64 sixteenths = fields[2];
        // Beat and sixteenth both typed as 0 on a record shown from 1 mean the first ones.
        if (beat == -1 && sixteenths == -1) beat = sixteenths = 0;
        double ticks = double(fields[3]) + 120.0 * double(sixteenths);
        int32 beat32 = int32(std::clamp<int64>(beat, -2147483647, 2147483647));
        time.value = signature->getBarPosition(bars, beat32, ticks);
        return true;
    }
    if (type == TTimeDomain::kSamples) {
        time.value = double(negative ? negateSaturated(fields[0]) : fields[0]);
        return true;
    }
    if (isDayFormat(type)) {
        int64 days = negative ? negateSaturated(fields[0]) : fields[0];
        double unitsPerDay = time.domain.getUnitsPerDay();
        int64 sum = sumFields(fields, format, 1);
        // One day in the counted unit: 24 times the count of an hour.
        int64 hour = 1;
        for (int32 i = format.count - 1; i >= 2; i--) hour = multiplySaturated(hour, radixOf(format, i));
        int64 day = multiplySaturated(24, hour);
        bool wrap = !hasFlag(kSigned);
        double value = 0;
        if (sum >= 0) {
            if (wrap && sum >= day) {
                sum -= day;
                days = addSaturated(days, 1);
            }
            value = framesToSeconds(sum);
        } else if (wrap) {
            sum = addSaturated(sum, day);
            days = addSaturated(days, -1);
            value = framesToSeconds(sum);
        } else {
            value = -framesToSeconds(negateSaturated(sum));
        }
        if (!wrap && negative) value = -value;
        if (days != 0) value += double(days) * unitsPerDay;
        time.value = value;
        return true;
    }
    int64 sum = sumFields(fields, format, 0);
    time.value = framesToSeconds(negative ? negateSaturated(sum) : sum);
    return true;
}

int64 TTimeFields::secondsToFrames(double value) const {
    if (type == TTimeDomain::kSeconds) return truncateSaturated(value * 1000.0 + 0.0001);
    if (TTimeDomain::isDropFrame(type)) {
        value = std::clamp(std::isfinite(value) ? value : 0.0, -kMaxDropFrames, kMaxDropFrames);
        double whole = std::floor(value);
        int64 subframes = int64((value - std::trunc(value)) * 80.0 + 0.05);
        int64 frames = int64(whole);
        if (subframes == 80) {
            subframes = 0;
            frames++;
        }
        // Real frames to labels: labels run at 30 a second, and labels 0 and 1 of every minute
        // are skipped except in every tenth minute.
        int64 labels = frames;
        int64 rest = frames;
        if (frames > 108000) {
            int64 hours = (frames - 108001) / 107892 + 1;
            labels += 108 * hours;
            rest = frames - 107892 * hours;
        }
        if (rest >= 17982) {
            int64 tenMinutes = rest / 17982;
            labels += 18 * tenMinutes;
            rest -= 17982 * tenMinutes;
        }
        if (rest >= 1800) labels += 2 * ((rest - 2) / 1798);
        return labels * 80 + subframes;
    }
    if (isTimecodeFormat(type)) return truncateSaturated(value * 80.0 + 0.05);
    return truncateSaturated(value + 0.0001);
}

double TTimeFields::framesToSeconds(int64 frames) const {
    if (type == TTimeDomain::kSeconds) return double(frames) / 1000.0;
    if (TTimeDomain::isDropFrame(type)) {
        if (frames < 0) return double(frames) / 80.0;
        int64 labels = frames / 80;
        int64 subframes = frames - 80 * labels;
        int64 real = labels;
        int64 rest = labels;
        if (labels > 108000) {
            int64 hours = (labels - 108001) / 108000 + 1;
            real -= 108 * hours;
            rest -= 108000 * hours;
        }
        if (rest > 18000) {
            int64 tenMinutes = (rest - 18001) / 18000 + 1;
            real -= 18 * tenMinutes;
            rest -= 18000 * tenMinutes;
        }
        if (rest > 1800) real = real - 2 - 2 * ((rest - 1801) / 1800);
        return double(real) + double(subframes) / 80.0;
    }
    if (isTimecodeFormat(type)) return double(frames) / 80.0;
    return double(frames);
}

int32 TTimeFields::getFieldCount() const {
    return formatOf(type).count;
}

int64 TTimeFields::getField(int32 index) const {
    return index >= 0 && index < getFieldCount() ? fields[index] : 0;
}

void TTimeFields::setField(int32 index, int64 value) {
    if (index >= 0 && index < getFieldCount()) fields[index] = value;
}

int64 TTimeFields::getDisplayField(int32 index) const {
    int64 value = getField(index);
    if (isMusicalFormat(type) && index <= 2 && !hasFlag(kSigned)) value = addSaturated(value, 1);
    return value;
}

void TTimeFields::setDisplayField(int32 index, int64 value) {
    if (isMusicalFormat(type) && index <= 2 && !hasFlag(kSigned)) value = addSaturated(value, -1);
    setField(index, value);
}

const char8* TTimeFields::getSeparator(int32 index) const {
    return index >= 0 && index < getFieldCount() ? formatOf(type).separators[index] : "";
}

int32 TTimeFields::getFieldWidth(int32 index) const {
    return index >= 0 && index < getFieldCount() ? formatOf(type).widths[index] : 0;
}

int64 TTimeFields::getFieldRadix(int32 index) const {
    return index >= 0 && index < getFieldCount() ? radixOf(formatOf(type), index) : 0;
}

bool TTimeFields::isNegative() const {
    if (!hasFlag(kNegative)) return false;
    if (isMusicalFormat(type) && !hasFlag(kSigned)) return addSaturated(fields[0], 1) > 0;
    return !allZero(fields, getFieldCount());
}

void TTimeFields::copyFields(const TTimeFields& other) {
    std::memcpy(fields, other.fields, sizeof fields);
}

void TTimeFields::getVisibleRange(bool all, int32& first, int32& last) const {
    first = 0;
    last = getFieldCount() - 1;
    if (isTimecodeFormat(type) || type == TTimeDomain::kFeetFrames35mm) {
        if (hasFlag(kHideFinest) || !(gTimeDisplayOptions & kShowTimecodeSubframes)) last--;
    }
    // Ticks of far bars are dropped so that the text stays short.
    if (isMusicalFormat(type) && fields[0] >= 99999) last--;
    if (all) return;
    if (isDayFormat(type) && fields[0] == 0) first = 1;
    if (hasFlag(kCompact))
        while (last - first > 1 && getDisplayField(first) == 0) first++;
}

void TTimeFields::addToField(int32 index, int64 delta) {
    if (index < 0 || index >= getFieldCount()) return;
    if (type == TTimeDomain::kSamples) {
        int64 value = addSaturated(hasFlag(kNegative) ? negateSaturated(fields[0]) : fields[0], delta);
        setNegative(value < 0);
        fields[0] = value < 0 ? negateSaturated(value) : value;
        return;
    }
    if (hasFlag(kNegative) && (index == 0 || hasFlag(kSigned)))
        delta = negateSaturated(std::max(delta, kInt64Min));
    int64 value = addSaturated(getDisplayField(index), delta);
    if (index == 0 && value < 0) {
        setNegative(!hasFlag(kNegative));
        value = negateSaturated(value);
    }
    setDisplayField(index, value);
}

bool TTimeFields::isFieldZeroPadded(int32 index) const {
    if (isMusicalFormat(type)) return false;
    if (isDayFormat(type)) return index >= 2;
    return index >= 1;
}

int32 TTimeFields::toString(char8 (&text)[kTextSize]) const {
    char8 number[32];
    if (type == TTimeDomain::kSamples) {
        int length = std::snprintf(text, kTextSize, isNegative() ? "-%04" PRId64 : "%04" PRId64, fields[0]);
        return length < 0 ? 0 : std::min(length, kTextSize - 1);
    }
    // Built from the right end of the buffer.
    int32 position = kTextSize - 1;
    text[position] = 0;
    int32 first = 0;
    int32 last = 0;
    getVisibleRange(isMusicalFormat(type), first, last);
    bool unpadded = isMusicalFormat(type) && hasFlag(kCompact);
    bool fits = true;
    for (int32 i = last; i >= first && fits; i--) {
        int64 value = getDisplayField(i);
        int32 length = std::snprintf(number, sizeof number, "%" PRId64, value);
        int32 width = getFieldWidth(i);
        if (i == first) {
            fits = prepend(text, position, number, length);
        } else if (length >= width) {
            fits = prepend(text, position, number + length - width, width);
        } else {
            fits = prepend(text, position, number, length);
            for (int32 pad = length; pad < width && fits && !unpadded; pad++)
                fits = prepend(text, position, value < 0 ? " " : "0", 1);
        }
        if (i > first && fits) {
            const char8* separator = getSeparator(i - 1);
            fits = prepend(text, position, separator, int32(std::strlen(separator)));
        }
    }
    if (fits && isNegative() && getDisplayField(first) >= 0) prepend(text, position, "-", 1);
    int32 length = kTextSize - 1 - position;
    std::memmove(text, text + position, size_t(length) + 1);
    return length;
}

void TTimeFields::toString(String& out) const {
    char8 text[kTextSize];
    toString(text);
    out.assign(text);
}

namespace {

template <typename Char> bool readText(TTimeFields& record, const Char* input) {
    TypedText<Char> typed;
    if (!typed.take(input)) return false;
    TTimeFields result(record.getType());
    result.setFlags(int16(record.getFlags() & ~TTimeFields::kNegative));

    if (record.getType() == TTimeDomain::kSamples) {
        int64 number = 0;
        for (int32 i = 0; i < typed.length; i++) {
            if (!typed.digitAt(i)) continue;
            if (__builtin_mul_overflow(number, int64(10), &number) ||
                __builtin_add_overflow(number, typed.digitValue(i), &number))
                return false;
        }
        result.setField(0, number);
    } else {
        int32 first = 0;
        int32 last = 0;
        result.getVisibleRange(true, first, last);
        if (record.getType() == TTimeDomain::kMusicalTicks) {
            int32 position = 0;
            for (int32 i = first; i <= last && position < typed.length; i++) {
                int64 number = 0;
                for (int32 read = 0;
                     read < result.getFieldWidth(i) && position < typed.length && typed.digitAt(position);
                     read++)
                    number = number * 10 + typed.digitValue(position++);
                result.setDisplayField(i, number);
                if (position < typed.length && !typed.digitAt(position)) position++;
            }
            if (typed.digitIn(position, typed.length)) return false;
        } else {
            int32 position = typed.length - 1;
            for (int32 i = last; i >= first && position >= 0; i--) {
                int64 number = 0;
                int64 scale = 1;
                for (int32 read = 0;
                     read < result.getFieldWidth(i) && position >= 0 && typed.digitAt(position); read++) {
                    number += typed.digitValue(position--) * scale;
                    scale *= 10;
                }
                result.setDisplayField(i, number);
                if (position >= 0 && !typed.digitAt(position)) position--;
            }
            if (typed.digitIn(0, position + 1)) return false;
        }
    }
    result.setNegative(typed.negative);
    // Without the signed flag a negative time is shown as a time of day counted from days before
    // 0. A sign typed before a plain magnitude (no days) is put into that form, so that "-1.500"
    // reads 1.5 s before 0 and not 1.5 s after it.
    const int32 type = record.getType();
    if (typed.negative && isDayFormat(type) && !result.hasFlag(TTimeFields::kSigned) &&
        result.getField(0) == 0 && result.isNegative()) {
        TTimeFields magnitude = result;
        magnitude.setFlag(TTimeFields::kSigned, true);
        TTime time(type, 1.0, 0.0);
        if (!magnitude.toTime(time) || !result.fromTime(time)) return false;
    }
    record = result;
    return true;
}

} // namespace

bool TTimeFields::fromString(const char8* text) {
    return readText(*this, text);
}

bool TTimeFields::fromString(const char16* text) {
    return readText(*this, text);
}

int32 TTimeFields::getTimeDisplayOptions() {
    return gTimeDisplayOptions;
}

void TTimeFields::setTimeDisplayOptions(int32 options) {
    gTimeDisplayOptions = options;
}
