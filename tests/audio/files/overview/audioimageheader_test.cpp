// The overview file's header, peak pairs, path fields, path hash and archive form.
#include "sequencer/audio/files/overview/audioimageheader.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns the complete 96-byte image, zero bytes included, because the string is built from a
// pointer and a length. Comparing two results therefore compares the unused tail of the path field
// as well. The buffer starts uninitialised, so encode has to write every byte for such a
// comparison to mean anything.
std::string encoded(const AudioImageHeader& header) {
    uint8 bytes[AudioImageHeader::kHeaderSize];
    header.encode(bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// The field may fill its 64 bytes with no terminator, so the length comes from strnlen; strlen
// could run past the field.
std::string storedName(const AudioImageHeader& header) {
    return std::string(header.pathName, strnlen(header.pathName, AudioImageHeader::kPathNameSize));
}

// A path of exactly length characters (all ASCII, so as many UTF-8 bytes): "\" + folder + "\" +
// name, the name taking nameLength characters.
std::u16string asciiPath(size_t length, size_t nameLength) {
    // The 2 stands for the two backslashes: length 63 with an 8-character name gives 53 'f's, and
    // 1 + 53 + 1 + 8 = 63. The length must be at least nameLength + 2, since the unsigned
    // subtraction would wrap to a huge count.
    std::u16string folder(length - nameLength - 2, u'f');
    return u"\\" + folder + u"\\" + std::u16string(nameLength, u'n');
}

// Pins the layout byte by byte. Numbers are big-endian: version 1, revision 200, data offset 96, 2
// channels, 1000 frames (0x03E8), 256 frames per peak, a reserved word of all ones, then path hash
// 0 because the whole path fits in the field behind it.
TEST(AudioImageHeader, writtenHeaderHasTheFixedBytes) {
    FNPath audio(u"\\snd\\take.wav", FPath::kFile);
    AudioImageHeader header;
    header.fill(2, 1000, &audio);
    // The explicit length 45 is needed because the literal contains zero bytes; without it the
    // string would end after "PIFF". It is 32 bytes of fixed fields plus the 13 characters of the
    // path.
    std::string expected("PIFF"
                         "\x00\x01"
                         "\x00\xC8"
                         "\x00\x00\x00\x60"
                         "\x00\x00\x00\x02"
                         "\x00\x00\x03\xE8"
                         "\x00\x00\x01\x00"
                         "\xFF\xFF\xFF\xFF"
                         "\x00\x00\x00\x00"
                         "\\snd\\take.wav",
                         45);
    expected.resize(AudioImageHeader::kHeaderSize, '\0');
    EXPECT_EQ(encoded(header), expected);
}

TEST(AudioImageHeader, decodeGivesBackEveryField) {
    AudioImageHeader header;
    header.fill(6, 123456789, nullptr);
    // The values set from here on differ from what fill writes, so a field that decode left at a
    // default would show up. The negative revision and hash check the sign, and the data offset
    // has its top bit set to check that it stays unsigned.
    header.revision = -3;
    header.dataOffset = 0x89ABCDEFu;
    header.framesPerPeak = 512;
    header.reserved = 0x01020304u;
    header.pathHash = -1234567;
    // Exactly 64 digits, so the field has no terminator; memcpy leaves the literal's own zero byte
    // behind.
    std::memcpy(header.pathName, "0123456789012345678901234567890123456789012345678901234567890123", 64);
    std::string bytes = encoded(header);
    AudioImageHeader back;
    ASSERT_EQ(back.decode(reinterpret_cast<const uint8*>(bytes.data()), 96), AudioImageError::kNone);
    // Encoding the decoded header again also covers the fields not compared one by one below, such
    // as framesPerPeak, reserved and the unterminated path.
    EXPECT_EQ(encoded(back), bytes);
    EXPECT_EQ(back.revision, -3);
    EXPECT_EQ(back.dataOffset, 0x89ABCDEFu);
    EXPECT_EQ(back.channelCount, 6);
    EXPECT_EQ(back.frameCount, 123456789);
    EXPECT_EQ(back.pathHash, -1234567);
}

TEST(AudioImageHeader, shortHeadersAreRefused) {
    std::string bytes = encoded(AudioImageHeader());
    AudioImageHeader header;
    EXPECT_EQ(header.decode(reinterpret_cast<const uint8*>(bytes.data()), 95), AudioImageError::kShortHeader);
    // A null pointer is refused even when the stated size is sufficient.
    EXPECT_EQ(header.decode(nullptr, 96), AudioImageError::kShortHeader);

    FMemoryStream stream;
    stream.writeRaw(bytes.data(), 95);
    // Writing leaves the position at the end. Without the rewind, read would find no bytes at all
    // and report the same error without trying the 95-byte case.
    stream.rewind();
    EXPECT_EQ(header.read(stream), AudioImageError::kShortHeader);
}

TEST(AudioImageHeader, checkAcceptsOnlyKnownHeaders) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // needs no std::function.
        void (*change)(AudioImageHeader&);
        AudioImageError expected;
    } cases[] = {
        {"written", [](AudioImageHeader&) {}, AudioImageError::kNone},
        {"magic", [](AudioImageHeader& h) { h.magic[3] = 'X'; }, AudioImageError::kBadMagic},
        {"version 0", [](AudioImageHeader& h) { h.version = 0; }, AudioImageError::kBadVersion},
        {"version 2", [](AudioImageHeader& h) { h.version = 2; }, AudioImageError::kBadVersion},
        {"revision 199", [](AudioImageHeader& h) { h.revision = 199; }, AudioImageError::kNone},
        {"negative revision", [](AudioImageHeader& h) { h.revision = -200; }, AudioImageError::kNone},
        {"revision 201", [](AudioImageHeader& h) { h.revision = 201; }, AudioImageError::kBadRevision},
        {"no channels", [](AudioImageHeader& h) { h.channelCount = 0; }, AudioImageError::kBadChannelCount},
        {"negative channels", [](AudioImageHeader& h) { h.channelCount = -2; },
         AudioImageError::kBadChannelCount},
        {"no frames per peak", [](AudioImageHeader& h) { h.framesPerPeak = 0; },
         AudioImageError::kBadFramesPerPeak},
        {"negative frames per peak", [](AudioImageHeader& h) { h.framesPerPeak = -256; },
         AudioImageError::kBadFramesPerPeak},
        {"odd data offset, frame count and reserved",
         [](AudioImageHeader& h) {
             // check ignores these three fields, so even a negative frame count passes it; code
             // that uses them can't rely on check for their range.
             h.dataOffset = 7;
             h.frameCount = -5;
             h.reserved = 0;
         },
         AudioImageError::kNone},
    };
    for (const Case& c : cases) {
        AudioImageHeader header;
        // Starts from a header that passes check, so the single change made by the case is the
        // only possible cause of an error.
        header.fill(1, 10, nullptr);
        c.change(header);
        // Through the stored bytes, as a reader meets them.
        std::string bytes = encoded(header);
        AudioImageHeader read;
        // decode succeeds even with a wrong magic or version: it judges only whether there are
        // enough bytes. Judging the values is left to check, which a reader has to call
        // afterwards.
        ASSERT_EQ(read.decode(reinterpret_cast<const uint8*>(bytes.data()), 96), AudioImageError::kNone);
        EXPECT_EQ(read.check(), c.expected) << c.what;
    }
}

// The 64-bit count is clamped, not cut down to its low bits. Plain narrowing would turn 2147483648
// into a negative number and 2^40 into 0, while the clamp gives 2147483647 for both. Negative
// counts become 0.
TEST(AudioImageHeader, frameCountsAreLimitedToThirtyOneBits) {
    EXPECT_EQ(AudioImageHeader::limitFrameCount(0), 0);
    EXPECT_EQ(AudioImageHeader::limitFrameCount(-1), 0);
    EXPECT_EQ(AudioImageHeader::limitFrameCount(2147483647), 2147483647);
    EXPECT_EQ(AudioImageHeader::limitFrameCount(2147483648LL), 2147483647);
    EXPECT_EQ(AudioImageHeader::limitFrameCount(int64(1) << 40), 2147483647);
}

// Within a part between backslashes, each lowered unit is added to twice the running value: "ab"
// gives 97, then 98 + 2 * 97 = 292. A backslash ends the part and the parts are summed, so "a\b"
// gives 97 + 98 = 195. Empty parts add 0, which is why leading, trailing and doubled backslashes
// don't change the result.
TEST(AudioImageHeader, pathHashLowersEachUnitAndSumsTheParts) {
    struct Case {
        std::u16string text;
        int32 expected;
    } cases[] = {
        {u"", 0},
        {u"a", 97},
        {u"A", 97},
        {u"ab", 98 + 2 * 97},
        {u"a\\b", 97 + 98},
        {u"\\a\\", 97},
        {u"\\\\", 0},
        // Outside ASCII: simple case mapping of each unit (not full folding, no final sigma).
        {u"\u00C4", 0xE4},
        {u"\u03A3", 0x3C3},
        {u"\u0130", 0x69},
        {u"\u00DF", 0xDF},
        // A surrogate pair is two units, each left as it is.
        {u"\U0001D400", int32(0xDC00 + 2 * 0xD835)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioImageHeader::calculatePathHash(c.text.c_str(), int32(c.text.size())), c.expected)
            << std::string(c.text.begin(), c.text.end());
}

TEST(AudioImageHeader, pathHashWrapsAsSignedThirtyTwoBits) {
    std::u16string text(40, u'z');
    uint32 part = 0;
    // Repeats the hash for a single part of lower-case letters, in unsigned arithmetic because
    // signed overflow is undefined. Forty 'z's sum to 122 * (2^40 - 1), which modulo 2^32 leaves
    // -122 as a signed value.
    for (char16 c : text) part = uint32(c) + 2u * part;
    EXPECT_EQ(AudioImageHeader::calculatePathHash(text.c_str(), int32(text.size())), int32(part));
    // The overload taking a String must agree with the one taking a pointer and a length.
    String wide(text.c_str());
    EXPECT_EQ(AudioImageHeader::calculatePathHash(wide), int32(part));
}

// The field holds at most 63 bytes of text plus a terminator. A path that fits is stored whole
// with hash 0; a longer one keeps only its name, with the folder's hash; if the name is too long
// as well, the text stays empty and the hash covers the whole path. The two flags in each case
// select which hash is expected, and both false means the whole path.
TEST(AudioImageHeader, pathFieldsFollowTheLengthOfTheStoredText) {
    struct Case {
        const char* what;
        std::u16string path;
        std::string expectedName;
        bool folderHash;
        bool fullHash;
    } cases[] = {
        {"63 bytes: whole path", asciiPath(63, 8), "", false, false},
        {"64 bytes: name and folder hash", asciiPath(64, 8), std::string(8, 'n'), true, false},
        {"63-byte name", asciiPath(100, 63), std::string(63, 'n'), true, false},
        {"64-byte name: hash of the whole path", asciiPath(100, 64), "", false, true},
        // 21 two-byte characters and a 22-unit prefix: 64 UTF-8 bytes from 43 units.
        {"counted in UTF-8 bytes", u"\\a\\" + std::u16string(19, u'x') + std::u16string(21, u'\u00E9'),
         std::string(19, 'x') +
             [] {
                 // Spells out the UTF-8 form of the 21 accented letters, two bytes each. With the
                 // 19 'x's the name takes 61 bytes, so it still fits although the whole path
                 // doesn't.
                 std::string s;
                 for (int i = 0; i < 21; ++i) s += "\xC3\xA9";
                 return s;
             }(),
         true, false},
    };
    for (const Case& c : cases) {
        FNPath path(c.path.c_str(), FPath::kFile);
        AudioImageHeader header;
        header.setPathFields(path);
        // Narrows unit by unit, which gives the right text only for ASCII. It is compared only in
        // the whole-path branch, whose case is ASCII.
        std::string whole(c.path.begin(), c.path.end());
        if (!c.folderHash && !c.fullHash) {
            EXPECT_EQ(storedName(header), whole) << c.what;
            EXPECT_EQ(header.pathHash, 0) << c.what;
            continue;
        }
        EXPECT_EQ(storedName(header), c.expectedName) << c.what;
        // Since empty parts add nothing to the hash, the expected value is the same whether or not
        // the folder text ends in a backslash.
        const String& folder = path.getFolder();
        int32 expectedHash = c.folderHash
                                 ? AudioImageHeader::calculatePathHash(folder)
                                 : AudioImageHeader::calculatePathHash(c.path.c_str(), int32(c.path.size()));
        EXPECT_EQ(header.pathHash, expectedHash) << c.what;
        // A hash of 0 is what a path stored whole gets, so this makes sure the comparison above
        // did not pass with 0 on both sides.
        EXPECT_NE(header.pathHash, 0) << c.what;
    }
}

TEST(AudioImageHeader, pathWithoutUtf8FormIsStoredInWindows1252) {
    // A lone surrogate has no UTF-8 form; the Windows-1252 text keeps the rest and shows it as '?'.
    std::u16string text = u"\\d\\\u00E9t\xD800.wav";
    FNPath path(text.c_str(), FPath::kFile);
    AudioImageHeader header;
    header.setPathFields(path);
    EXPECT_EQ(storedName(header), std::string("\\d\\\xE9t?.wav"));
    // The replacement text is short enough to be stored whole, so no hash is set, just as for a
    // UTF-8 path that fits.
    EXPECT_EQ(header.pathHash, 0);
}

// The stored bytes are compared with only A to Z folded, so the two accented letters, C3 A9 and C3
// 89 in UTF-8, count as different. This is narrower than the path hash, which also lowers letters
// outside ASCII.
TEST(AudioImageHeader, samePathIgnoresAsciiCaseOnly) {
    FNPath lower(u"\\snd\\take\u00E9.wav", FPath::kFile), upper(u"\\SND\\TAKE\u00E9.WAV", FPath::kFile),
        accented(u"\\snd\\take\u00C9.wav", FPath::kFile);
    AudioImageHeader a, b, c;
    a.setPathFields(lower);
    b.setPathFields(upper);
    c.setPathFields(accented);
    EXPECT_TRUE(a.hasSamePath(b));
    EXPECT_FALSE(a.hasSamePath(c));
    // Equal text isn't enough: the hashes must match too, because a long path stores only its name
    // and the hash is what tells two folders apart.
    b.pathHash = 1;
    EXPECT_FALSE(a.hasSamePath(b));

    // Fields without a terminator compare over all 64 bytes, and stop there.
    std::memset(a.pathName, 'q', 64);
    std::memset(b.pathName, 'Q', 64);
    // Undoes the hash change made above, so that only the text decides the result.
    b.pathHash = a.pathHash;
    EXPECT_TRUE(a.hasSamePath(b));
}

TEST(AudioImagePeak, keepsLargestPositiveAndLargestMagnitudeAtOrBelowZero) {
    struct Case {
        std::vector<float> samples;
        float positive;
        float negative;
    } cases[] = {
        {{}, 0.0f, 0.0f},
        {{0.0f, 0.0f}, 0.0f, 0.0f},
        {{-0.0f}, 0.0f, 0.0f},
        {{0.25f, 0.5f, 0.125f}, 0.5f, 0.0f},
        {{-0.25f, -0.75f, -0.5f}, 0.0f, 0.75f},
        {{0.5f, -0.25f, 1.5f, -2.0f}, 1.5f, 2.0f},
        {{NAN, 0.5f, NAN}, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        AudioImagePeak peak;
        for (float s : c.samples) peak.add(s);
        EXPECT_EQ(peak.positivePeak, c.positive);
        EXPECT_EQ(peak.negativePeak, c.negative);
    }
    AudioImagePeak peak{0.5f, 0.25f};
    // Merging takes the larger value of each side separately, so the result can combine the
    // positive side of one peak with the negative side of the other.
    peak.include(AudioImagePeak{0.25f, 0.75f});
    EXPECT_EQ(peak.positivePeak, 0.5f);
    EXPECT_EQ(peak.negativePeak, 0.75f);
    peak.reset();
    EXPECT_EQ(peak.positivePeak, 0.0f);
    EXPECT_EQ(peak.negativePeak, 0.0f);
}

// Peak entries have the opposite byte order to the header. 1.0f is 0x3F800000 and is stored as 00
// 00 80 3F; the positive side comes first, then the negative side, 8 bytes in total.
TEST(AudioImagePeak, entriesAreLittleEndianFloats) {
    AudioImagePeak peak{1.0f, 0.5f};
    uint8 entry[8];
    peak.encode(entry);
    const uint8 expected[8] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F};
    EXPECT_EQ(std::memcmp(entry, expected, 8), 0);
    AudioImagePeak back = AudioImagePeak::decode(entry);
    EXPECT_EQ(back.positivePeak, 1.0f);
    EXPECT_EQ(back.negativePeak, 0.5f);
}

// The parameter is the stream's byte order: 0 writes the low byte first, 1 the high byte first, as
// the expected bytes below show.
class AudioImageArchiveForm : public ::testing::TestWithParam<int16> {};

TEST_P(AudioImageArchiveForm, prefixRoundTripsInTheStreamsByteOrder) {
    FMemoryStream stream;
    // Must come before the first write, since the prefix is written in whatever order the stream
    // has at that moment.
    stream.setByteOrder(GetParam());
    ASSERT_TRUE(AudioImageHeader::writeArchivePrefix(stream, 256, 16));
    // Two 8-byte entries of filler. They have to be present because readArchivePrefix refuses a
    // byte count larger than the data left in the stream.
    std::string entries(16, '\x11');
    stream.writeRaw(entries.data(), 16);
    EXPECT_EQ(stream.getSize(), AudioImageHeader::kArchivePrefixSize + 16);
    const uint8* data = static_cast<const uint8*>(stream.getData());
    // The 12 bytes are frames per peak (256), revision (200), version (1) and byte count (16).
    // Revision comes before version here, the reverse of the header's order.
    if (GetParam() == 0)
        EXPECT_EQ(std::memcmp(data, "\x00\x01\x00\x00\xC8\x00\x01\x00\x10\x00\x00\x00", 12), 0);
    else
        EXPECT_EQ(std::memcmp(data, "\x00\x00\x01\x00\x00\xC8\x00\x01\x00\x00\x00\x10", 12), 0);
    stream.rewind();
    int32 framesPerPeak = 0, byteCount = 0;
    EXPECT_EQ(AudioImageHeader::readArchivePrefix(stream, framesPerPeak, byteCount), AudioImageError::kNone);
    EXPECT_EQ(framesPerPeak, 256);
    EXPECT_EQ(byteCount, 16);
    // Reading stops right behind the prefix, so the caller finds the first entry at the current
    // position.
    EXPECT_EQ(stream.tell(), AudioImageHeader::kArchivePrefixSize);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, AudioImageArchiveForm, ::testing::Values(int16(0), int16(1)));

TEST(AudioImageArchivePrefix, refusesCraftedRecords) {
    struct Case {
        const char* what;
        int32 framesPerPeak;
        int16 revision;
        int16 version;
        // byteCount is what the record claims and dataBytes is what really follows it. 0x7FFFFFF8
        // is a multiple of 8, so that case fails only for exceeding the data, while 12 fails as
        // one and a half entries although 12 bytes are there.
        int32 byteCount;
        int32 dataBytes;
        bool truncate;
        AudioImageError expected;
        int32 expectedByteCount;
    } cases[] = {
        {"sound", 256, 200, 1, 8, 8, false, AudioImageError::kNone, 8},
        {"no entries", 256, 200, 1, 0, 0, false, AudioImageError::kNone, 0},
        {"revision 199", 256, 199, 1, 8, 8, false, AudioImageError::kBadArchiveVersion, 0},
        {"version 2", 256, 200, 2, 8, 8, false, AudioImageError::kBadArchiveVersion, 0},
        {"negative count", 256, 200, 1, -8, 8, false, AudioImageError::kBadByteCount, 0},
        {"huge count", 256, 200, 1, 0x7FFFFFF8, 8, false, AudioImageError::kBadByteCount, 0},
        {"part of an entry", 256, 200, 1, 12, 12, false, AudioImageError::kBadByteCount, 0},
        {"beyond the data", 256, 200, 1, 16, 8, false, AudioImageError::kBadByteCount, 0},
        {"no frames per peak", 0, 200, 1, 8, 8, false, AudioImageError::kBadFramesPerPeak, 8},
        {"negative frames per peak", -256, 200, 1, 8, 8, false, AudioImageError::kBadFramesPerPeak, 8},
        {"truncated", 256, 200, 1, 8, 0, true, AudioImageError::kShortHeader, 0},
    };
    for (const Case& c : cases) {
        FMemoryStream stream;
        stream.writeInt32(c.framesPerPeak);
        stream.writeInt16(c.revision);
        stream.writeInt16(c.version);
        // Leaving out the count ends the record after 8 of its 12 bytes.
        if (!c.truncate) stream.writeInt32(c.byteCount);
        std::string entries(size_t(c.dataBytes), '\0');
        if (c.dataBytes) stream.writeRaw(entries.data(), c.dataBytes);
        stream.rewind();
        // Starting at -1 shows that both outputs are written on failure too, as no case expects -1
        // back.
        int32 framesPerPeak = -1, byteCount = -1;
        EXPECT_EQ(AudioImageHeader::readArchivePrefix(stream, framesPerPeak, byteCount), c.expected)
            << c.what;
        // The byte count is 0 after most errors, but a bad frames-per-peak value still reports the
        // 8 bytes: the count has already passed its own checks by then, so a caller knows how much
        // entry data follows.
        EXPECT_EQ(byteCount, c.expectedByteCount) << c.what;
        if (c.expected != AudioImageError::kNone) {
            // On failure this output is 0 whatever the record held, so a refused value such as
            // -256 never reaches the caller.
            EXPECT_EQ(framesPerPeak, 0) << c.what;
        }
    }
}

TEST(AudioImageFileType, describesPeakFiles) {
    const FFileType& type = audioImageFileType();
    EXPECT_EQ(type.getTypeCode(), FFileType::makeTypeCode(u"PEAK"));
    EXPECT_EQ(String(type.getExtension()), String(u"peak"));
    EXPECT_EQ(String(type.getSecondExtension()), String(u"peak"));
    EXPECT_EQ(String(type.getMimeType()), String(u"application/x-vnd.tolvane-peak"));
    EXPECT_EQ(String(type.getDescription()), String(u"Audio Image File"));
    // Only requires that an identifier exists; its text is not fixed by this test, unlike the
    // strings above.
    EXPECT_FALSE(type.getUniformTypeId().isEmpty());
}

} // namespace
