// `TTimeFields`, a time broken into the integer fields a time display shows and a user types:
// bars.beats.sixteenths.ticks for musical positions, days hours:minutes:seconds.milliseconds for
// seconds, days hours:minutes:seconds:frames.subframes for timecode, feet and frames for film and
// one number for samples. A process-wide table gives each domain type its fields: how many, the
// radix at which each carries into the one before it, the separators and the digit widths.
//
// A plain record copied by value, used on the main thread by the time values and the time
// display control. Conversions and text formatting allocate nothing and use integer arithmetic
// apart from the scaling between domain units and the counted unit. Values too large for a field
// saturate instead of overflowing; a time that is not finite leaves a record unchanged, and text
// that is no time is refused and changes nothing.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;
class TTime;

class TTimeFields {
public:
    static constexpr int32 kMaxFields = 7;
    // Size of the text buffer of `toString`, terminating zero included.
    static constexpr int32 kTextSize = 64;
    // Radix of a field that never carries.
    static constexpr int64 kUnbounded = 2147483647;

    enum Flags : int16 {
        // The fields hold the magnitude of a negative time.
        kNegative = 1 << 0,
        // Day-based formats show a sign and a magnitude instead of wrapping at 24 hours; the
        // musical format shows bars, beats and sixteenths as stored, from 0, as lengths are shown.
        kSigned = 1 << 1,
        // Leading zero fields are left out while more than two fields remain.
        kCompact = 1 << 2,
        // The last field of the timecode formats and of 35 mm feet is left out.
        kHideFinest = 1 << 3,
    };

    // Bits of the process-wide time display options.
    enum DisplayOptions : int32 {
        // "Show Timecode Subframes": subframes (and the quarter frames of 35 mm feet) are shown
        // and read.
        kShowTimecodeSubframes = 1 << 0,
        // 16 mm and 35 mm feet count from the project start, without the project time offset.
        kFeetCountFromProjectStart = 1 << 1,
    };

    // Seconds format, flags 0, every field 0.
    TTimeFields() = default;
    explicit TTimeFields(int32 type);
    // In the time's format, filled from it.
    explicit TTimeFields(const TTime& time);

    int32 getType() const { return type; }
    // Zeroes every field when the type changes.
    void setType(int32 newType);

    int16 getFlags() const { return flags; }
    void setFlags(int16 newFlags) { flags = newFlags; }
    void setFlag(int16 flag, bool on) { flags = on ? int16(flags | flag) : int16(flags & ~flag); }
    bool hasFlag(int16 flag) const { return (flags & flag) != 0; }

    // Fills the record from a time of the record's format. False, and the record unchanged, when
    // the time has another type, is not finite, or is musical without a signature map that can
    // place it.
    bool fromTime(const TTime& time);
    // Writes the record's value into a time of the record's format; a time of another type, or a
    // musical time without a signature map, is left unchanged and false is returned.
    bool toTime(TTime& time) const;

    // Domain units to the integer count the fields are split from (milliseconds, subframes with
    // drop-frame renumbering, or plain units), and back.
    int64 secondsToFrames(double value) const;
    double framesToSeconds(int64 frames) const;

    int32 getFieldCount() const;
    int32 getLastFieldIndex() const { return getFieldCount() - 1; }
    // The stored value; an index outside the record reads 0 and writes nothing.
    int64 getField(int32 index) const;
    void setField(int32 index, int64 value);
    // The shown value: musical bars, beats and sixteenths are stored from 0 and shown from 1
    // unless the record is signed.
    int64 getDisplayField(int32 index) const;
    void setDisplayField(int32 index, int64 value);
    // The separator after a field; "" after the last one.
    const char8* getSeparator(int32 index) const;
    int32 getFieldWidth(int32 index) const;
    int64 getFieldRadix(int32 index) const;

    void setNegative(bool negative) { setFlag(kNegative, negative); }
    // The negative flag is set and the time shown is not zero.
    bool isNegative() const;
    // The seven fields only; format and flags stay.
    void copyFields(const TTimeFields& other);

    // The indices of the fields a display shows. With all, leading zero fields are kept.
    void getVisibleRange(bool all, int32& first, int32& last) const;
    // Nudges one field; out-of-range results are resolved by `toTime`, which sums the fields.
    void addToField(int32 index, int64 delta);
    // Whether the time display control draws the field with leading zeros to its width.
    bool isFieldZeroPadded(int32 index) const;

    // The text of the record, at most kTextSize - 1 characters; returns its length.
    int32 toString(char8 (&text)[kTextSize]) const;
    void toString(String& out) const;
    // Reads typed text into the record in its format; the signed flag stays as the caller set it.
    // A leading "-" makes the time negative; any punctuation or space stands between fields.
    // False, and the record unchanged, for text that is empty, holds no digit, holds a letter,
    // a control or a non-ASCII character, holds digits that no field takes, or a number too
    // large to count.
    bool fromString(const char8* text);
    bool fromString(const char16* text);

    // The process-wide option word (bits above), 2 initially. Main thread.
    static int32 getTimeDisplayOptions();
    static void setTimeDisplayOptions(int32 options);

private:
    int64 fields[kMaxFields] = {};
    int32 type = 1;
    int16 flags = 0;
};
