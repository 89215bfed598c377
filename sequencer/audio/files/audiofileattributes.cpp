/*
 * Reads and writes the named values of a media attribute set with strict types, and derives some
 * of them from others. No state is held here: everything lives in the set passed in, and a getter
 * that finds a value missing or of another kind reports failure or answers a fallback. The typed
 * setters compare first and answer whether they stored something, so a caller can tell a change
 * from a repeat. Derived values are not kept up to date by themselves: updateFrameSize has to
 * follow a change of channels or sample size, and deriveTimeAttributes needs the rate, and for the
 * duration the frame count, in the set beforehand.
 */
#include "sequencer/audio/files/audiofileattributes.h"

#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/model/media/imediaattributes.h"

namespace AudioFileAttributes {

namespace {

// Stores a plain (non-object) value.
void storeAttribute(IMediaAttributes& set, const char8* name, const FTaggedValue& value, int32 flags) {
    set.setAttribute(name, value, flags);
}

// A value of another kind counts as missing, so a rate stored as float yields the fallback here.
int64 intOr(IMediaAttributes& set, const char8* name, int64 fallback) {
    int64 value = 0;
    return getIntAttribute(set, name, value) ? value : fallback;
}

// Only text can match: a number held under the name counts as different, even if it would print
// the same, and the setter then replaces it with text.
bool sameText(IMediaAttributes& set, const char8* name, const ConstString& text) {
    FTaggedValue held;
    if (set.getAttribute(name, held) != kResultOk) return false;
    if (held.getKind() != FTaggedValue::kString8 && held.getKind() != FTaggedValue::kString16) return false;
    String current(held);
    return current.compare(text) == 0;
}

} // namespace

// No conversion between kinds; out stays untouched on failure, so callers may preset it.
bool getIntAttribute(IMediaAttributes& set, const char8* name, int64& out) {
    FTaggedValue value;
    if (set.getAttribute(name, value) != kResultOk || value.getKind() != FTaggedValue::kInteger) return false;
    out = value.value.intValue;
    return true;
}

bool getFloatAttribute(IMediaAttributes& set, const char8* name, double& out) {
    FTaggedValue value;
    if (set.getAttribute(name, value) != kResultOk || value.getKind() != FTaggedValue::kFloat) return false;
    out = value.value.floatValue;
    return true;
}

CmObject* getObjectAttribute(IMediaAttributes& set, const char8* name) {
    FTaggedValue value;
    if (set.getAttribute(name, value) != kResultOk || value.getKind() != FTaggedValue::kObject)
        return nullptr;
    // The set keeps its own reference; the record's goes with it.
    return castToCmObject(value.value.object);
}

// Unlike the numeric getters this one converts: integers and floats are handed over to become
// text, objects are refused.
bool getTextAttribute(IMediaAttributes& set, const char8* name, String& out) {
    FTaggedValue value;
    if (set.getAttribute(name, value) != kResultOk) return false;
    const int16 kind = value.getKind();
    if (kind != FTaggedValue::kInteger && kind != FTaggedValue::kFloat && kind != FTaggedValue::kString8 &&
        kind != FTaggedValue::kString16)
        return false;
    return out.assignValue(value);
}

// Only the value is compared, not the flags: repeating a value with another internal setting
// answers false and leaves the flags as they were. A value of another kind is overwritten.
bool setIntAttribute(IMediaAttributes& set, const char8* name, int64 value, bool internal) {
    int64 current = 0;
    if (getIntAttribute(set, name, current) && current == value) return false;
    storeAttribute(set, name, FTaggedValue(value), internal ? kFlagsInternal : kFlagsNone);
    return true;
}

// The comparison is exact, without tolerance, and a NaN never equals itself, so storing one again
// counts as a change.
bool setFloatAttribute(IMediaAttributes& set, const char8* name, double value, bool internal) {
    double current = 0;
    if (getFloatAttribute(set, name, current) && current == value) return false;
    storeAttribute(set, name, FTaggedValue(value), internal ? kFlagsInternal : kFlagsNone);
    return true;
}

bool setTextAttribute(IMediaAttributes& set, const char8* name, const char8* text, bool internal) {
    if (!text) return false;
    if (sameText(set, name, ConstString(text))) return false;
    storeAttribute(set, name, FTaggedValue(text), internal ? kFlagsInternal : kFlagsNone);
    return true;
}

bool setTextAttribute(IMediaAttributes& set, const char8* name, const char16* text, bool internal) {
    if (!text) return false;
    if (sameText(set, name, ConstString(text))) return false;
    storeAttribute(set, name, FTaggedValue(text), internal ? kFlagsInternal : kFlagsNone);
    return true;
}

bool setTextAttribute(IMediaAttributes& set, const char8* name, const String& text, bool internal) {
    return text.isWide() ? setTextAttribute(set, name, text.text16(), internal)
                         : setTextAttribute(set, name, text.text8(), internal);
}

// Not a pure read: a wide identity is rewritten in the set on the first call, and later calls find
// it narrow. Null when there is none or it is not text.
const char8* getMUID(IMediaAttributes& set) {
    FTaggedValue value;
    if (set.getAttribute(kAudioMUID, value) != kResultOk) return nullptr;
    if (value.getKind() == FTaggedValue::kString16 && value.value.string16) {
        // Restored and iXML sets hold their texts wide: the identity is stored again as the
        // narrow text it is, with its flags, so that it can be lent.
        String narrow(value.value.string16);
        narrow.toMultiByte();
        int32 flags = 0;
        set.getAttributeFlags(kAudioMUID, flags);
        storeAttribute(set, kAudioMUID, FTaggedValue(narrow.text8()), flags);
        // The record still holds the wide form, so the narrow text is fetched from the set again
        // before it is lent.
        if (set.getAttribute(kAudioMUID, value) != kResultOk) return nullptr;
    }
    if (value.getKind() != FTaggedValue::kString8) return nullptr;
    return value.value.string8;
}

// An identity is written once: whatever is already held under the name stays, and the answer is
// false.
bool setMUID(IMediaAttributes& set, const char8* text) {
    if (!text || set.hasAttribute(kAudioMUID)) return false;
    storeAttribute(set, kAudioMUID, FTaggedValue(text), kFlagsFormat);
    return true;
}

// Stored with kFlagsGenerated, where setMUID uses kFlagsFormat, so the flags tell a made identity
// from a given one.
bool ensureMUID(IMediaAttributes& set) {
    if (set.hasAttribute(kAudioMUID)) return false;
    FUID id;
    if (!id.generate()) return false;
    char8 text[40] = {};
    id.toString(text);
    storeAttribute(set, kAudioMUID, FTaggedValue(static_cast<const char8*>(text)), kFlagsGenerated);
    return true;
}

double getOriginTime(IMediaAttributes& set) {
    double value = 0;
    return getFloatAttribute(set, kAudioOriginTime, value) ? value : 0.0;
}

// Clamped before the cast to 32 bits, which would otherwise wrap: -1 would become 4294967295
// instead of 0.
CmTime recordTimeOf(int64 value) {
    if (value < 0) value = 0;
    if (value > static_cast<int64>(CmTime::kLastSecond)) value = CmTime::kLastSecond;
    return CmTime(static_cast<uint32>(value));
}

// Bits are rounded up to whole bytes per channel: 2 channels of 24 bits give 2 * 3 = 6, and 12
// bits take 2 bytes each. Without channels or sample size the result is 0.
bool updateFrameSize(IMediaAttributes& set) {
    const int64 channels = intOr(set, kAudioChannels, 0);
    const int64 bits = intOr(set, kAudioSampleSize, 0);
    const int64 frameSize = channels * ((bits + 7) / 8);
    int64 current = 0;
    if (getIntAttribute(set, kAudioFrameSize, current) && current == frameSize) return false;
    storeAttribute(set, kAudioFrameSize, FTaggedValue(frameSize), kFlagsInternal);
    return true;
}

void hideFormatAttributes(IMediaAttributes& set) {
    for (const char8* name :
         {kAudioByteOrder, kAudioFrameFormat, kAudioFrameSize, kAudioSampleFormat, kAudioSampleSize})
        set.setAttributeFlags(name, kFlagsInternal);
}

bool deriveTimeAttributes(IMediaAttributes& set) {
    double rate = 0;
    // Leaving before anything is touched avoids a division by zero and keeps the sample position
    // in the set for a later call, once the rate is known.
    if (!getFloatAttribute(set, kAudioSampleRate, rate) || rate == 0) return false;
    FTaggedValue samples;
    if (set.getAttribute(kTempAttrOriginTimeSamples, samples) == kResultOk) {
        // The position is consumed, whatever its kind, so a second call cannot overwrite an origin
        // time set since. As an integer it becomes seconds: 96000 samples at 48000 give 2.0.
        set.removeAttribute(kTempAttrOriginTimeSamples);
        if (samples.getKind() == FTaggedValue::kInteger)
            storeAttribute(set, kAudioOriginTime, FTaggedValue(double(samples.value.intValue) / rate),
                           kFlagsFormat);
    }
    int64 frames = 0;
    if (getIntAttribute(set, kMediaFrameCount, frames))
        storeAttribute(set, kMediaDuration, FTaggedValue(double(frames) / rate), kFlagsFormat);
    return true;
}

int32 getFrameFormat(IMediaAttributes& set) {
    return int32(intOr(set, kAudioFrameFormat, 0));
}

int32 getFrameSize(IMediaAttributes& set) {
    return int32(intOr(set, kAudioFrameSize, kDefaultFrameSize));
}

int32 getByteOrder(IMediaAttributes& set) {
    return int32(intOr(set, kAudioByteOrder, 0));
}

// 0 stands for an unknown count, which getSampleSize checks before it divides.
int32 getChannelCount(IMediaAttributes& set) {
    return int32(intOr(set, kAudioChannels, 0));
}

double getSampleRate(IMediaAttributes& set) {
    double rate = 0;
    return getFloatAttribute(set, kAudioSampleRate, rate) ? rate : kDefaultSampleRate;
}

int64 getFrameCount(IMediaAttributes& set) {
    return intOr(set, kMediaFrameCount, 0);
}

int32 getSampleFormat(IMediaAttributes& set) {
    return int32(intOr(set, kAudioSampleFormat, kDefaultSampleFormat));
}

int32 getSampleSize(IMediaAttributes& set) {
    int64 bits = 0;
    if (getIntAttribute(set, kAudioSampleSize, bits)) return int32(bits);
    // Without a stored size it follows from the frame: 6 bytes over 2 channels give 3 * 8 = 24
    // bits. This counts container bytes, so 12-bit samples in 2 bytes would answer 16.
    const int32 channels = getChannelCount(set);
    return channels > 0 ? getFrameSize(set) / channels * 8 : 0;
}

// A stored rate wins; otherwise it is that of unpacked frames, in bits per second: 6 bytes at
// 48000 give 2304000. Missing values enter through the defaults of the getters used.
double getBitRate(IMediaAttributes& set) {
    double bitRate = 0;
    if (getFloatAttribute(set, kAudioBitRate, bitRate)) return bitRate;
    return double(getFrameSize(set)) * getSampleRate(set) * 8.0;
}

} // namespace AudioFileAttributes
