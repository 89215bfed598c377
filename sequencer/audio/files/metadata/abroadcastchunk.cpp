/*
 * Translates a broadcast chunk's payload to and from media attributes, and converts origin times
 * between a file's rate and the project's. The payload is a fixed block of zero-padded fields
 * followed by coding history text. Reading fills a zeroed copy of the block, collects the history
 * and stores an attribute for each field that holds something; writing starts from a block of
 * defaults, lays the attributes over it and pads the history with zeros. Both directions share the
 * offset table and the loudness table, so a change there alters what is read and written alike.
 */
#include "sequencer/audio/files/metadata/abroadcastchunk.h"

#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/littleendianbytes.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace AFA = AudioFileAttributes;

namespace {

// Offsets and sizes of the fixed fields.
constexpr int32 kDescription = 0;
// Each field begins where the one before it ends: 256 + 32 = 288 for the reference, and the 64
// UMID bytes from 348 end at 412, where the loudness values start.
constexpr int32 kDescriptionSize = 256;
constexpr int32 kOriginator = 256;
constexpr int32 kOriginatorSize = 32;
constexpr int32 kOriginatorReference = 288;
constexpr int32 kOriginatorReferenceSize = 32;
constexpr int32 kOriginationDate = 320;
constexpr int32 kOriginationDateSize = 10;
constexpr int32 kOriginationTime = 330;
constexpr int32 kOriginationTimeSize = 8;
constexpr int32 kTimeReferenceLow = 338;
constexpr int32 kTimeReferenceHigh = 342;
constexpr int32 kVersion = 346;
constexpr int32 kUmid = 348;
constexpr int32 kUmidSize = 64;
constexpr int32 kMinimumUmidBytes = 16;
constexpr uint16 kWrittenVersion = 2;
// This lies above kHighestLoudness, so read() skips a field that still holds it.
constexpr int16 kUnusedLoudness = 0x7FFF;
constexpr double kSecondsPerDay = 86400.0;
constexpr int32 kHistoryBlock = 64 * 1024;

struct Loudness {
    int32 offset;
    const char8* key;
    int32 lowest; // values below store nothing
};
// The fields hold signed hundredths, so -9999 stands for -99.99. The range cannot be negative and
// starts at 0.
constexpr Loudness kLoudness[] = {
    {412, AFA::kAudioBWFLoudnessValue, -9999},        {414, AFA::kAudioBWFLoudnessRange, 0},
    {416, AFA::kAudioBWFMaxTruePeakLevel, -9999},     {418, AFA::kAudioBWFMaxMomentaryLoudness, -9999},
    {420, AFA::kAudioBWFMaxShortTermLoudness, -9999},
};
constexpr int32 kHighestLoudness = 9999;

// The text of a zero-padded field: up to its first zero byte or its end.
std::string fieldText(const uint8* field, int32 size) {
    const auto* begin = reinterpret_cast<const char8*>(field);
    // The search is bounded by the field size, because a completely filled field has no
    // terminating zero.
    const void* zero = std::memchr(begin, 0, size_t(size));
    return std::string(begin, zero ? static_cast<const char8*>(zero) : begin + size);
}

// UTF-8 bytes as program text; bytes that are no UTF-8 are taken in the program's code page.
String textFromUtf8(const std::string& bytes) {
    std::u16string wide;
    String text;
    if (utf8ToUtf16(bytes.c_str(), wide, int32(bytes.size())))
        text.assign(wide.c_str());
    else {
        text.assign(bytes.c_str());
        text.toWideString();
    }
    return text;
}

// The UTF-8 form of a text attribute; empty when missing.
std::string utf8Attribute(IMediaAttributes& set, const char8* key) {
    FTaggedValue value;
    if (set.getAttribute(key, value) != kResultOk) return std::string();
    if (value.getKind() != FTaggedValue::kString8 && value.getKind() != FTaggedValue::kString16)
        return std::string();
    String text(value);
    return utf16ToUtf8(text.text16());
}

// The number of leading bytes of text that fit into size without cutting a character.
size_t fittingLength(const std::string& text, size_t size) {
    // After this test text is longer than size, so text[size] below is a valid index.
    if (text.size() <= size) return text.size();
    // The byte at cut is the first one dropped. While it is a UTF-8 continuation byte, the cut
    // moves back to the start of its character: with size 32 and a two-byte character at 31 and
    // 32, 31 bytes are kept.
    size_t cut = size;
    while (cut > 0 && (uint8(text[cut]) & 0xC0) == 0x80) cut--;
    return cut;
}

// Writes no terminator and no padding, so the field must already be zeroed. A text that fills it
// ends at the field's last byte.
void putText(uint8* field, int32 size, const std::string& text) {
    std::memcpy(field, text.data(), fittingLength(text, size_t(size)));
}

// Widens a copy, so the caller's string keeps its form and the value is made from 16-bit text.
void storeWide(IMediaAttributes& set, const char8* key, const String& text, int32 flags) {
    String wide(text);
    wide.toWideString();
    set.setAttribute(key, FTaggedValue(wide.text16()), flags);
}

// Scans three numbers out of a field text, separated by ':' or by any of the other separators
// the Broadcast Wave format allows ('-', '_', ' ', '.'): other programs write "2011-07-04", which
// the locale's date parser would misread.
bool scanThree(const std::string& text, int32& first, int32& second, int32& third) {
    char8 separator1 = 0;
    char8 separator2 = 0;
    // All five items must match. On failure the outputs may already be partly filled, so callers
    // must not use them. "2011-07-04" gives 2011, 7 and 4, as %d reads decimal despite the leading
    // zeros.
    if (std::sscanf(text.c_str(), "%d%c%d%c%d", &first, &separator1, &second, &separator2, &third) != 5)
        return false;
    auto allowed = [](char8 c) { return c == ':' || c == '-' || c == '_' || c == ' ' || c == '.'; };
    return allowed(separator1) && allowed(separator2);
}

// The record date of the date and time fields as `CmTime` seconds; 0 when none can be formed.
uint32 recordDate(const std::string& dateText, const std::string& timeText) {
    CmDate date;
    bool hasDate = false;
    if (!dateText.empty()) {
        int32 year = 0, month = 0, day = 0;
        if (scanThree(dateText, year, month, day)) {
            // A zero or negative part leaves the date as constructed, and the validity test below
            // decides.
            if (year > 0 && month > 0 && day > 0) date = CmDate(uint32(day), uint32(month), uint32(year));
        } else {
            date.parse(textFromUtf8(dateText).text16());
        }
        hasDate = date.isValidDate();
    }
    if (timeText.empty()) return hasDate ? CmTime(date, 0, 0, 0).getSeconds() : 0;
    // A time without a valid date is placed on today's date.
    if (!hasDate) date.setToday();
    int32 hour = 0, minute = 0, second = 0;
    if (scanThree(timeText, hour, minute, second)) return CmTime(date, hour, minute, second).getSeconds();
    CmTime timeOfDay;
    if (timeOfDay.parse(textFromUtf8(timeText))) return CmTime(date, timeOfDay).getSeconds();
    // An unreadable time keeps a date that was given, at midnight.
    return hasDate ? CmTime(date, 0, 0, 0).getSeconds() : 0;
}

// A hexadecimal digit's value, or -1.
int32 hexValue(char8 c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The UMID bytes of hexadecimal text; false (umid untouched) for text that is no even run of digits.
bool decodeUmid(const char8* text, uint8* umid) {
    const size_t length = std::strlen(text);
    if (length % 2 != 0) return false;
    // Every digit is checked before the first byte is written, which is what keeps umid untouched
    // on failure.
    for (size_t i = 0; i < length; i++)
        if (hexValue(text[i]) < 0) return false;
    // Digits beyond 128 are ignored; a shorter text fills the leading bytes and leaves the others
    // as they were. "4A" becomes 4 * 16 + 10 = 74.
    const size_t bytes = std::min(length / 2, size_t(kUmidSize));
    for (size_t i = 0; i < bytes; i++)
        umid[i] = uint8(hexValue(text[2 * i]) * 16 + hexValue(text[2 * i + 1]));
    return true;
}

// A loudness attribute in hundredths, rounded half away from zero and kept within int16.
int16 loudnessField(const FTaggedValue& value) {
    // A value that is not a float counts as 0.
    double number = value.getKind() == FTaggedValue::kFloat ? value.value.floatValue : 0.0;
    if (!std::isfinite(number)) number = 0;
    // The half is added away from zero before truncating: -23.456 becomes -2345.6, then -2346.1,
    // then -2346.
    double scaled = number > 0 ? std::trunc(number * 100 + 0.5) : std::trunc(number * 100 - 0.5);
    scaled = std::clamp(scaled, double(std::numeric_limits<int16>::min()),
                        double(std::numeric_limits<int16>::max()));
    return int16(scaled);
}

// The time reference of an origin in samples, rounded to the nearest; negative or unreadable
// origins give 0.
uint64 timeReference(double origin, double rate) {
    const double samples = std::floor(origin * rate + 0.5);
    // Written as a negation so that a NaN ends here too and never reaches the cast.
    if (!(samples > 0)) return 0;
    // The constant rounds to 2^64 as a double, the first value that no longer fits uint64.
    if (samples >= 18446744073709551615.0) return std::numeric_limits<uint64>::max();
    return uint64(samples);
}

} // namespace

// The sample rate attribute should be set before this call: with it the time reference becomes
// seconds, without it a raw sample count is stored for later. Bytes the stream does not deliver
// count as zeros, and empty fields leave the existing attributes alone. Only a null stream gives
// false.
bool ABroadcastChunk::read(FStream* stream, int64 length) {
    if (!stream) return false;
    uint8 fixed[kFixedSize] = {};
    // A payload shorter than the fixed part is read only within itself.
    const int64 fixedLength = std::clamp<int64>(length, 0, kFixedSize);
    if (fixedLength > 0) {
        // After a short or failed read, everything past the delivered bytes is cleared again, so
        // no field holds leftovers.
        const int64 got = stream->readRaw(fixed, fixedLength);
        if (got < fixedLength)
            std::memset(fixed + std::max<int64>(got, 0), 0, size_t(kFixedSize - std::max<int64>(got, 0)));
    }

    std::string history;
    if (length > kFixedSize) {
        int64 wanted = std::min(length - kFixedSize, kMaxHistoryRead);
        std::vector<char8> block(size_t(std::min<int64>(wanted, kHistoryBlock)));
        while (wanted > 0) {
            const int64 piece = std::min<int64>(wanted, kHistoryBlock);
            const int64 got = stream->readRaw(block.data(), piece);
            if (got <= 0) break;
            // The first zero ends the history, even in the middle of a block; what follows is
            // padding.
            const void* zero = std::memchr(block.data(), 0, size_t(got));
            const size_t used = zero ? size_t(static_cast<const char8*>(zero) - block.data()) : size_t(got);
            // Blocks are joined as bytes and decoded once at the end, since a character may
            // straddle two blocks.
            history.append(block.data(), used);
            if (zero || got < piece) break;
            wanted -= got;
        }
    }

    const uint16 version = LittleEndianBytes::read16(fixed + kVersion);
    struct TextField {
        int32 offset;
        int32 size;
        const char8* key;
        int32 flags;
    } texts[] = {
        {kDescription, kDescriptionSize, AFA::kAudioBWFDescription, AFA::kFlagsNone},
        {kOriginator, kOriginatorSize, AFA::kMediaAuthor, AFA::kFlagsNone},
        {kOriginatorReference, kOriginatorReferenceSize, AFA::kAudioBWFOrigRef, AFA::kFlagsFormat},
    };
    for (const TextField& field : texts) {
        if (fixed[field.offset] == 0) continue;
        storeWide(attributes, field.key, textFromUtf8(fieldText(fixed + field.offset, field.size)),
                  field.flags);
    }

    const uint32 date = recordDate(fieldText(fixed + kOriginationDate, kOriginationDateSize),
                                   fieldText(fixed + kOriginationTime, kOriginationTimeSize));
    if (date != 0)
        attributes.setAttribute(AFA::kAudioRecordDate, FTaggedValue(int64(date)), AFA::kFlagsFormat);

    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296 samples.
    const uint64 reference = uint64(LittleEndianBytes::read32(fixed + kTimeReferenceLow)) |
                             (uint64(LittleEndianBytes::read32(fixed + kTimeReferenceHigh)) << 32);
    if (reference != 0) {
        double rate = 0;
        // At 48000 Hz a reference of 172800000 is stored as 3600 seconds. Without a rate, a count
        // too large for int64 is not stored.
        if (AFA::getFloatAttribute(attributes, AFA::kAudioSampleRate, rate) && rate > 0)
            attributes.setAttribute(AFA::kAudioOriginTime, FTaggedValue(double(reference) / rate),
                                    AFA::kFlagsFormat);
        else if (reference <= uint64(std::numeric_limits<int64>::max()))
            attributes.setAttribute(AFA::kTempAttrOriginTimeSamples, FTaggedValue(int64(reference)),
                                    AFA::kFlagsNone);
    }

    // Finds the last nonzero byte; an all-zero field ends at -1 and stores nothing.
    int32 last = kUmidSize - 1;
    while (last >= 0 && fixed[kUmid + last] == 0) last--;
    if (last > 0) {
        // Trailing zeros are dropped, but at least 16 bytes are kept: last = 9 gives 32 digits,
        // last = 31 gives 64.
        const int32 bytes = std::max(last + 1, kMinimumUmidBytes);
        char8 hex[2 * kUmidSize + 1] = {};
        // Each call writes two digits and a zero, which the next call overwrites; the last zero
        // ends the text.
        for (int32 i = 0; i < bytes; i++) std::snprintf(hex + 2 * i, 3, "%02X", fixed[kUmid + i]);
        attributes.setAttribute(AFA::kAudioMUID, FTaggedValue(static_cast<const char8*>(hex)),
                                AFA::kFlagsFormat);
    }

    if (!history.empty())
        storeWide(attributes, AFA::kAudioBWFCodingHistory, textFromUtf8(history), AFA::kFlagsFormat);

    // Below version 2 the loudness bytes are ignored.
    if (version >= 2) {
        for (const Loudness& field : kLoudness) {
            // The cast brings back the sign: 0xF704 is read as -2300 and stored as -23.0.
            const int16 value = int16(LittleEndianBytes::read16(fixed + field.offset));
            if (value < field.lowest || value > kHighestLoudness) continue;
            attributes.setAttribute(field.key, FTaggedValue(double(value) / 100.0), AFA::kFlagsFormat);
        }
    }
    return true;
}

// With kNewChunk the history gets as much room as it needs; any other length is the size of an
// existing payload, which is never exceeded. Defaults go in first and the attributes overwrite
// them, so the order matters. Only a null stream gives false.
bool ABroadcastChunk::write(FStream* stream, int64 length) {
    if (!stream) return false;
    uint8 fixed[kFixedSize] = {};
    LittleEndianBytes::write16(fixed + kVersion, kWrittenVersion);
    for (const Loudness& field : kLoudness)
        LittleEndianBytes::write16(fixed + field.offset, uint16(kUnusedLoudness));

    putText(fixed + kDescription, kDescriptionSize, utf8Attribute(attributes, AFA::kAudioBWFDescription));
    putText(fixed + kOriginator, kOriginatorSize, utf8Attribute(attributes, AFA::kMediaAuthor));
    putText(fixed + kOriginatorReference, kOriginatorReferenceSize,
            utf8Attribute(attributes, AFA::kAudioBWFOrigRef));

    int64 seconds = 0;
    if (AFA::getIntAttribute(attributes, AFA::kAudioRecordDate, seconds)) {
        const CmTime time = AFA::recordTimeOf(seconds);
        const CmDate date = time.date();
        char8 text[32];
        // The remainder keeps the year at four digits, so the text has exactly the ten characters
        // of the field. The colons are separators that scanThree accepts.
        std::snprintf(text, sizeof(text), "%04u:%02u:%02u", date.year() % 10000, date.month(), date.day());
        // Copied without the terminator, because the time field follows directly.
        std::memcpy(fixed + kOriginationDate, text, kOriginationDateSize);
        std::snprintf(text, sizeof(text), "%02d:%02d:%02d", time.hour(), time.minute(), time.second());
        std::memcpy(fixed + kOriginationTime, text, kOriginationTimeSize);
    }

    double origin = 0;
    if (AFA::getFloatAttribute(attributes, AFA::kAudioOriginTime, origin)) {
        double rate = 0;
        // The default rate stands in only when the attribute is missing.
        if (!AFA::getFloatAttribute(attributes, AFA::kAudioSampleRate, rate)) rate = AFA::kDefaultSampleRate;
        const uint64 reference = timeReference(origin, rate);
        LittleEndianBytes::write32(fixed + kTimeReferenceLow, uint32(reference));
        LittleEndianBytes::write32(fixed + kTimeReferenceHigh, uint32(reference >> 32));
    }

    // Text that cannot be decoded leaves the field zeroed, which read() takes as no UMID.
    if (const char8* muid = AFA::getMUID(attributes)) decodeUmid(muid, fixed + kUmid);

    for (const Loudness& field : kLoudness) {
        FTaggedValue value;
        // A missing attribute leaves the unused marker set above.
        if (attributes.getAttribute(field.key, value) != kResultOk) continue;
        LittleEndianBytes::write16(fixed + field.offset, uint16(loudnessField(value)));
    }

    const std::string history = utf8Attribute(attributes, AFA::kAudioBWFCodingHistory);
    int64 fixedLength = kFixedSize;
    int64 room = 0;
    if (length == kNewChunk) {
        room = std::max<int64>(kMinimumHistoryRoom, int64(history.size()));
    } else {
        // An existing payload is rewritten within its own bounds, however short it is.
        fixedLength = std::clamp<int64>(length, 0, kFixedSize);
        room = std::max<int64>(length - kFixedSize, 0);
    }
    if (fixedLength > 0) stream->writeRaw(fixed, fixedLength);
    if (room > 0) {
        // The text, then zeros in blocks: an existing chunk may hold far more room than text.
        const int64 text = int64(fittingLength(history, size_t(room)));
        if (text > 0 && stream->writeRaw(history.data(), text) < text) return true;
        // Static, so the 64 KB of zeros do not sit on the stack.
        static const char8 zeros[kHistoryBlock] = {};
        for (int64 left = room - text; left > 0;) {
            const int64 piece = std::min<int64>(left, kHistoryBlock);
            if (stream->writeRaw(zeros, piece) < piece) break;
            left -= piece;
        }
    }
    return true;
}

// Must use the same formula as write() does for kNewChunk; otherwise the announced size and the
// written payload would differ.
uint32 ABroadcastChunk::getNewChunkSize() {
    const size_t history = utf8Attribute(attributes, AFA::kAudioBWFCodingHistory).size();
    return uint32(kFixedSize + std::max<size_t>(kMinimumHistoryRoom, history));
}

// Keeps the sample count and lets the time change: 1 second at a file rate of 48000 is 48000
// samples, about 1.0884 seconds in a 44100 project. With no transport, equal rates or a project
// rate of 0 the time is returned as it came.
double ABroadcastChunk::toProjectRateTime(double fileRate, double originSeconds) {
    const TGTransport* transport = TGTransport::getTransport();
    if (!transport) return originSeconds;
    const double projectRate = transport->getSampleRate();
    if (projectRate == fileRate || projectRate == 0) return originSeconds;
    return std::trunc(fileRate * originSeconds + 0.5) / projectRate;
}

// The reverse of toProjectRateTime: 1.0884 seconds in a 44100 project round to about 48000
// samples, which is 1 second at 48000. The wrap into one day applies only when no rate conversion
// was made.
double ABroadcastChunk::fromProjectRateTime(double fileRate, double seconds) {
    const TGTransport* transport = TGTransport::getTransport();
    if (transport) {
        const double projectRate = transport->getSampleRate();
        if (projectRate != fileRate && fileRate != 0)
            return std::trunc(projectRate * seconds + 0.5) / fileRate;
    }
    if (!std::isfinite(seconds)) return 0;
    // fmod keeps the sign, so a negative time gets a day added: -3600 becomes 82800, while 90000
    // becomes 3600.
    double wrapped = std::fmod(seconds, kSecondsPerDay);
    if (wrapped < 0) wrapped += kSecondsPerDay;
    // A tiny negative remainder plus a day can round to exactly 86400, which must become 0 to stay
    // below a full day.
    return wrapped >= kSecondsPerDay ? 0 : wrapped;
}
