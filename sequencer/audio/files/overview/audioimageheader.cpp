/*
 * Converts the overview file's header and peak entries between memory and bytes, and reduces an
 * audio path to fields that two headers can be compared by. Header numbers are stored big-endian
 * at fixed offsets, peak floats little-endian, and the archive prefix goes through the stream's
 * own integer calls. Decoding a header only copies fields, so a reader calls check afterwards
 * before relying on them. The path hash is stored in files, so a change to its arithmetic makes
 * existing headers stop matching.
 */
#include "sequencer/audio/files/overview/audioimageheader.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/littleendianbytes.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

std::u16string unitsOf(const ConstString& text) {
    int32 length = text.length();
    std::u16string units(static_cast<size_t>(length) + 1, u'\0');
    int32 copied = length > 0 ? text.copyTo16(units.data(), 0, length) : 0;
    units.resize(static_cast<size_t>(copied));
    return units;
}

// A high surrogate directly followed by a low one is a pair and both are skipped: D83D DE00
// passes, while D83D at the end of the text or DE00 on its own gives true.
bool hasLoneSurrogate(const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char16 c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            return true;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) return true;
    }
    return false;
}

// The stored form of a path text: UTF-8, or Windows-1252 when the text is no valid UTF-16 (a
// lone surrogate has no UTF-8 form); false when neither conversion succeeds.
bool encodePathText(const std::u16string& text, std::string& out) {
    out.clear();
    if (text.empty()) return true;
    if (!hasLoneSurrogate(text)) {
        // Empty output for non-empty text counts as a failed conversion and falls through to
        // Windows-1252.
        out = utf16ToUtf8(text.c_str(), static_cast<int32>(text.size()));
        if (!out.empty()) return true;
    }
    int32 length = static_cast<int32>(text.size());
    // The call without a buffer only asks for the size; the second call must then produce exactly
    // that many bytes.
    int32 needed = convertToMultiByte(kCodePageWindows1252, text.c_str(), length, nullptr, 0);
    if (needed <= 0) return false;
    out.assign(static_cast<size_t>(needed), '\0');
    if (convertToMultiByte(kCodePageWindows1252, text.c_str(), length, out.data(), needed) != needed) {
        out.clear();
        return false;
    }
    return true;
}

void putBig16(uint8* at, uint16 value) {
    at[0] = static_cast<uint8>(value >> 8);
    at[1] = static_cast<uint8>(value);
}

void putBig32(uint8* at, uint32 value) {
    at[0] = static_cast<uint8>(value >> 24);
    at[1] = static_cast<uint8>(value >> 16);
    at[2] = static_cast<uint8>(value >> 8);
    at[3] = static_cast<uint8>(value);
}

uint16 big16(const uint8* at) {
    return static_cast<uint16>((at[0] << 8) | at[1]);
}

uint32 big32(const uint8* at) {
    return (uint32(at[0]) << 24) | (uint32(at[1]) << 16) | (uint32(at[2]) << 8) | uint32(at[3]);
}

void putLittleFloat(uint8* at, float value) {
    uint32 bits;
    // Copying the bits avoids the undefined behaviour of reading a float through an integer
    // pointer.
    std::memcpy(&bits, &value, 4);
    LittleEndianBytes::write32(at, bits);
}

float littleFloat(const uint8* at) {
    const uint32 bits = LittleEndianBytes::read32(at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

char8 asciiLower(char8 c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char8>(c + 32) : c;
}

// Once per process, however often the start-up procedures run.
bool registerAudioImageFileType() {
    static std::atomic<bool> registered{false};
    bool expected = false;
    // Only the caller that turns the flag from false to true registers; later calls still report
    // success.
    if (registered.compare_exchange_strong(expected, true))
        registerFileType(const_cast<FFileType*>(&audioImageFileType()));
    return true;
}

const OneTimeProcedure audioImageTypeStartup(true, &registerAudioImageFileType, "AudioImageFile", 0);

} // namespace

void AudioImagePeak::encode(uint8* entry) const {
    putLittleFloat(entry, positivePeak);
    putLittleFloat(entry + 4, negativePeak);
}

AudioImagePeak AudioImagePeak::decode(const uint8* entry) {
    AudioImagePeak peak;
    peak.positivePeak = littleFloat(entry);
    peak.negativePeak = littleFloat(entry + 4);
    return peak;
}

// Every field is reset first, so a reused header keeps nothing from earlier audio. Without
// audioPath the path fields stay at their defaults.
void AudioImageHeader::fill(int32 channels, int64 frames, const FPath* audioPath) {
    *this = AudioImageHeader();
    channelCount = channels;
    frameCount = limitFrameCount(frames);
    if (audioPath) setPathFields(*audioPath);
}

// Stores the first form that fits: the whole path with hash 0, the file name with the hash of its
// folder, or an empty name with the hash of the whole path. If the whole path cannot be encoded,
// name and hash both stay zero.
void AudioImageHeader::setPathFields(const FPath& path) {
    std::memset(pathName, 0, sizeof(pathName));
    pathHash = 0;
    String fullText;
    path.getFullPath(fullText);
    std::u16string full = unitsOf(fullText);
    std::string stored;
    if (!encodePathText(full, stored)) return;
    // The strict comparison leaves at least one zero byte after the text, which hasSamePath uses
    // as its end mark.
    if (stored.size() < static_cast<size_t>(kPathNameSize)) {
        std::memcpy(pathName, stored.data(), stored.size());
        return;
    }
    std::string name;
    if (encodePathText(unitsOf(path.getName()), name) && name.size() < static_cast<size_t>(kPathNameSize)) {
        std::memcpy(pathName, name.data(), name.size());
        pathHash = calculatePathHash(path.getFolder());
        return;
    }
    pathHash = calculatePathHash(full.c_str(), static_cast<int32>(full.size()));
}

// Letter case is ignored for A to Z only; other bytes, including those of accented letters, must
// be identical.
bool AudioImageHeader::hasSamePath(const AudioImageHeader& other) const {
    if (pathHash != other.pathHash) return false;
    for (int32 i = 0; i < kPathNameSize; ++i) {
        if (asciiLower(pathName[i]) != asciiLower(other.pathName[i])) return false;
        // The bytes just compared equal, so both names end here and whatever follows is
        // irrelevant.
        if (pathName[i] == 0) return true;
    }
    return true;
}

// Older revisions pass and newer ones are refused, whereas the version must match exactly. The
// data offset and frame count are not judged here.
AudioImageError AudioImageHeader::check() const {
    if (std::memcmp(magic, "PIFF", 4) != 0) return AudioImageError::kBadMagic;
    if (version != kVersion) return AudioImageError::kBadVersion;
    if (revision > kRevision) return AudioImageError::kBadRevision;
    if (channelCount <= 0) return AudioImageError::kBadChannelCount;
    if (framesPerPeak <= 0) return AudioImageError::kBadFramesPerPeak;
    return AudioImageError::kNone;
}

void AudioImageHeader::encode(uint8* bytes) const {
    std::memcpy(bytes, magic, 4);
    putBig16(bytes + 4, version);
    putBig16(bytes + 6, static_cast<uint16>(revision));
    putBig32(bytes + 8, dataOffset);
    putBig32(bytes + 12, static_cast<uint32>(channelCount));
    putBig32(bytes + 16, static_cast<uint32>(frameCount));
    putBig32(bytes + 20, static_cast<uint32>(framesPerPeak));
    putBig32(bytes + 24, reserved);
    putBig32(bytes + 28, static_cast<uint32>(pathHash));
    std::memcpy(bytes + 32, pathName, kPathNameSize);
}

// A null or short buffer is refused before any field changes. The values themselves are not
// judged.
AudioImageError AudioImageHeader::decode(const uint8* bytes, int32 size) {
    if (!bytes || size < kHeaderSize) return AudioImageError::kShortHeader;
    std::memcpy(magic, bytes, 4);
    version = big16(bytes + 4);
    revision = static_cast<int16>(big16(bytes + 6));
    dataOffset = big32(bytes + 8);
    channelCount = static_cast<int32>(big32(bytes + 12));
    frameCount = static_cast<int32>(big32(bytes + 16));
    framesPerPeak = static_cast<int32>(big32(bytes + 20));
    reserved = big32(bytes + 24);
    pathHash = static_cast<int32>(big32(bytes + 28));
    std::memcpy(pathName, bytes + 32, kPathNameSize);
    return AudioImageError::kNone;
}

bool AudioImageHeader::write(FStream& stream) const {
    uint8 bytes[kHeaderSize];
    encode(bytes);
    return stream.writeRaw(bytes, kHeaderSize) == kHeaderSize;
}

AudioImageError AudioImageHeader::read(FStream& stream) {
    uint8 bytes[kHeaderSize];
    int64 got = stream.readRaw(bytes, kHeaderSize);
    // A partial read is passed on as size 0, so decode returns kShortHeader without looking at the
    // unfilled bytes.
    return decode(bytes, got == kHeaderSize ? kHeaderSize : 0);
}

// Lengths above kMaxFrameCount are all stored as that maximum, so the header cannot tell them
// apart.
int32 AudioImageHeader::limitFrameCount(int64 frames) {
    if (frames <= 0) return 0;
    return frames > kMaxFrameCount ? kMaxFrameCount : static_cast<int32>(frames);
}

int32 AudioImageHeader::calculatePathHash(const ConstString& text) {
    std::u16string units = unitsOf(text);
    return calculatePathHash(units.c_str(), static_cast<int32>(units.size()));
}

// Each part between backslashes is hashed by doubling and adding, and the parts are summed. For
// "AB\C": a is 97, b gives 98 + 2 * 97 = 292, c is 99, total 391. The order of folders does not
// affect the sum, so different paths can share a hash. Unsigned arithmetic keeps overflow well
// defined.
int32 AudioImageHeader::calculatePathHash(const char16* text, int32 length) {
    uint32 total = 0, part = 0;
    for (int32 i = 0; text && i < length; ++i) {
        if (text[i] == u'\\') {
            total += part;
            part = 0;
        } else {
            part = uint32(toLower(text[i])) + 2u * part;
        }
    }
    return static_cast<int32>(total + part);
}

// Revision comes before version here, the reverse of the file header; readArchivePrefix depends on
// this order.
bool AudioImageHeader::writeArchivePrefix(FStream& stream, int32 peakFrames, int32 byteCount) {
    return stream.writeInt32(peakFrames) && stream.writeInt16(kRevision) &&
           stream.writeInt16(static_cast<int16>(kVersion)) && stream.writeInt32(byteCount);
}

AudioImageError AudioImageHeader::readArchivePrefix(FStream& stream, int32& peakFrames, int32& byteCount) {
    peakFrames = 0;
    byteCount = 0;
    int32 frames = 0, count = 0;
    int16 storedRevision = 0, storedVersion = 0;
    if (!stream.readInt32(frames) || !stream.readInt16(storedRevision) || !stream.readInt16(storedVersion))
        return AudioImageError::kShortHeader;
    // Unlike check, this accepts no older revision.
    if (storedRevision != kRevision || storedVersion != static_cast<int16>(kVersion))
        return AudioImageError::kBadArchiveVersion;
    if (!stream.readInt32(count)) return AudioImageError::kShortHeader;
    int64 remaining = stream.remainingBytes();
    // The count must cover whole entries and fit in what is left of the stream; a negative
    // remainder skips that last test.
    if (count < 0 || count % kBytesPerEntry != 0 || (remaining >= 0 && count > remaining))
        return AudioImageError::kBadByteCount;
    // Set before the frames test, so a caller that gets kBadFramesPerPeak still knows how many
    // entry bytes follow.
    byteCount = count;
    if (frames <= 0) return AudioImageError::kBadFramesPerPeak;
    peakFrames = frames;
    return AudioImageError::kNone;
}

const FFileType& audioImageFileType() {
    // Built on the first call, so the start-up registration can use it regardless of the order in
    // which static objects are initialised.
    static const FFileType type(u"Audio Image File", u"PEAK", u"peak", u"peak",
                                u"application/x-vnd.Tolvane-Peak", u"com.tolvane.peak");
    return type;
}
