/*
 * Checks how a UColor is made from a palette index, a packed value or a text, how it converts
 * between colour models, and how it is stored and loaded. Channels are 16 bits wide with the 8-bit
 * value in the high byte, so 0xEB in a packed colour becomes 0xEB00. Most tests reduce a colour to
 * a plain Channels value and compare it exactly, often starting from a seed colour so that an
 * untouched channel shows. The lookup for named colours is static state: the test that sets it
 * also clears it.
 */
#include "sequencer/ui/graphics/colors/ucolor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A plain copy of the four channels, so that a comparison is exact and does not rest on the
// equality operators of UColor, which are under test themselves.
struct Channels {
    uint16 red, green, blue, alpha;
};

Channels channelsOf(const UColor& color) {
    return {color.red, color.green, color.blue, color.alpha};
}

bool operator==(const Channels& a, const Channels& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// Lets a failed comparison print the channels as four hex digits each. The longest text is 21
// characters, well within the buffer.
std::ostream& operator<<(std::ostream& out, const Channels& c) {
    char text[64];
    std::snprintf(text, sizeof(text), "{%04X %04X %04X %04X}", c.red, c.green, c.blue, c.alpha);
    return out << text;
}

// Returns a std::string, so the text outlives the local String it was written to.
std::string colorTextOf(const UColor& color) {
    String text;
    color.toString(text);
    return text.text8();
}

// Building a std::u16string from a null pointer is undefined, so null becomes an empty text. The
// comparison is then by content, not by address.
std::u16string u16(const char16* text) {
    return text ? std::u16string(text) : std::u16string();
}

// A colour no text in these tables produces, so that "unchanged" is visible.
const Channels kSeed = {0x1111, 0x2222, 0x3333, 0x4444};

// The start value for tests where a call may leave some or all channels alone.
UColor seeded() {
    return UColor(kSeed.red, kSeed.green, kSeed.blue, kSeed.alpha);
}

} // namespace

// Takes each entry through index, packed value, display name and text, and checks that all of them
// agree.
TEST(UColorPalette, entriesHaveTheirNamesValuesAndTexts) {
    struct Case {
        int32 index;
        const char8* text;
        const char16* displayName;
        uint32 packed;
    };
    const Case cases[] = {
        {0, "black", u"Black", 0xFF000000},
        {1, "white", u"White", 0xFFFFFFFF},
        {2, "gray5", u"Gray 5", 0xFFEBEBEB},
        {3, "gray10", u"Gray 10", 0xFFEBEBEB},
        {4, "gray20", u"Gray 20", 0xFFDEDEDE},
        {5, "gray30", u"Gray 30", 0xFFC8C8C8},
        {6, "gray40", u"Gray 40", 0xFFB4B4B4},
        {7, "gray50", u"Gray 50", 0xFFA0A0A0},
        {8, "gray60", u"Gray 60", 0xFF8C8C8C},
        {9, "gray70", u"Gray 70", 0xFF787878},
        {10, "gray80", u"Gray 80", 0xFF6E6E6E},
        {11, "gray90", u"Gray 90", 0xFF505050},
        {12, "red", u"Red", 0xFFFF0000},
        {13, "lightred", u"Light Red", 0xFFFF7D7D},
        {14, "darkred", u"Dark Red", 0xFF5A0000},
        {15, "green", u"Green", 0xFF00FF00},
        {16, "lightgreen", u"Light Green", 0xFF8CFF8C},
        {17, "darkgreen", u"Dark Green", 0xFF005A00},
        {18, "blue", u"Blue", 0xFF0000FF},
        {19, "lightblue", u"Light Blue", 0xFF99C1FF},
        {20, "darkblue", u"Dark Blue", 0xFF00005A},
        {21, "magenta", u"Magenta", 0xFFFF00FF},
        {22, "lightmagenta", u"Light Magenta", 0xFFFFA3FF},
        {23, "darkmagenta", u"Dark Magenta", 0xFF700070},
        {24, "yellow", u"Yellow", 0xFFFFFF00},
        {25, "lightyellow", u"Light Yellow", 0xFFFFFFC8},
        {26, "darkyellow", u"Dark Yellow", 0xFF646400},
        {27, "orange", u"Orange", 0xFFFFA500},
        {28, "lightorange", u"Light Orange", 0xFFFFD564},
        {29, "darkorange", u"Dark Orange", 0xFF9F6700},
        {30, "gold", u"Gold", 0xFFFFCC66},
        {31, "black50", u"Black 50", 0xFF323232},
        {32, "black70", u"Black 70", 0xFF464646},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UColor::getStandardColor(c.index), c.packed);
        EXPECT_EQ(u16(UColor::getStandardColorName(c.index)), u16(c.displayName));

        // A signed argument is a palette index; an unsigned one would be read as a packed colour,
        // so the type of the field matters here.
        const UColor fromIndex(c.index);
        // Moves each byte of the packed value to the high byte of its channel: 0xFF99C1FF gives
        // red 0x9900, green 0xC100, blue 0xFF00 and alpha 0xFF00.
        const Channels expected = {static_cast<uint16>(((c.packed >> 16) & 0xFF) << 8),
                                   static_cast<uint16>(((c.packed >> 8) & 0xFF) << 8),
                                   static_cast<uint16>((c.packed & 0xFF) << 8), 0xFF00};
        EXPECT_EQ(channelsOf(fromIndex), expected);
        // The way back takes the high bytes and must give the packed value again.
        EXPECT_EQ(fromIndex.getDeviceARGB(), c.packed);

        // Starts from the seed, so a channel the parser does not write would fail the comparison.
        UColor parsed = seeded();
        ASSERT_TRUE(UColor::fromString(c.text, parsed));
        EXPECT_EQ(channelsOf(parsed), expected);
        // gray10 has gray5's value, and the first entry in index order names it.
        EXPECT_EQ(colorTextOf(fromIndex), c.index == 3 ? "gray5" : c.text);
    }
}

TEST(UColorPalette, indexesOutsideThePaletteGiveBlackAndUnknownName) {
    struct Case {
        int32 index;
    };
    // The palette ends at index 32, so 33 is the first one outside; the int32 limits check that a
    // far index is caught too.
    const Case cases[] = {{33}, {40}, {-1}, {INT32_MIN}, {INT32_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(UColor::getStandardColor(c.index), 0xFF000000u);
        EXPECT_EQ(u16(UColor::getStandardColorName(c.index)), u"Unknown Color");
        EXPECT_EQ(UColor(c.index).getARGB(), 0xFF000000u);
    }
}

// The factory needs only the class name. The new object carries a reference that the test owns and
// releases at the end.
TEST(UColor, isCreatedByNameAsOpaqueBlack) {
    FUnknown* made = ClassFactory::instance()->createInstance("UColor");
    auto* color = static_cast<UColor*>(castToCmObject(made));
    // Stops the test if the factory does not know the name, before the pointer is used.
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(color->isA("UColor"));
    EXPECT_TRUE(color->isTypeOf("CmObject"));
    EXPECT_EQ(channelsOf(*color), (Channels{0, 0, 0, 0xFF00}));
    color->release();
}

// After "$" come hue in degrees, then saturation, value and an optional alpha in percent.
// 200,50,80 becomes the bytes 142, 128 and 204, the same input as "hsv sector 3" further down.
// Percentages outside 0 to 100 are clamped, so -5 counts as 0. An alpha of 50 gives 65535 * 50 /
// 100 = 32767, and without a fourth number alpha keeps what the colour had.
TEST(UColorText, readsHashDollarAndPaletteTexts) {
    struct Case {
        const char8* text;
        bool accepted;
        Channels expected; // kSeed's fields where the text leaves them
    };
    // A "#" text is judged by its length first: 6 or 8 characters after the sign are accepted, 4
    // or 10 are refused. Fields the scan does not reach read as 0 for the colours and 0xFF for
    // alpha, which is why "#12GG5678" keeps only its red. Palette names must match exactly, in
    // case and without a trailing blank.
    const Case cases[] = {
        {"#FF0000", true, {0xFF00, 0, 0, 0xFF00}},
        {"#12345678", true, {0x1200, 0x3400, 0x5600, 0x7800}},
        {"#123456", true, {0x1200, 0x3400, 0x5600, 0xFF00}},
        {"#abcdef", true, {0xAB00, 0xCD00, 0xEF00, 0xFF00}},
        // Fields skip blanks before them, and the scan stops at the first field without a digit.
        {"#12 34 56", true, {0x1200, 0x3400, 0x5600, 0xFF00}},
        {"#GG0000", true, {0, 0, 0, 0xFF00}},
        {"#12GG5678", true, {0x1200, 0, 0, 0xFF00}},
        // "0x" is a prefix that fills a field of two: that field reads as 0 and the scan goes on.
        {"#0x1234", true, {0, 0x1200, 0x3400, 0xFF00}},
        {"#0x0X0x0x", true, {0, 0, 0, 0}},
        {"#1234", false, kSeed},
        {"#1234567890", false, kSeed},
        {"#", false, kSeed},
        {"$0,100,100", true, {0xFF00, 0, 0, kSeed.alpha}},
        {"$120,100,100,50", true, {0x0100, 0xFF00, 0, 32767}},
        {"$120,100,100,100", true, {0x0100, 0xFF00, 0, 0xFFFF}},
        {"$200,50,80", true, {0x6500, 0xAA00, 0xCC00, kSeed.alpha}},
        {"$200 / 50 / 80", true, {0x6500, 0xAA00, 0xCC00, kSeed.alpha}},
        {"$360,100,100", true, {0xFF00, 0, 0, kSeed.alpha}},
        {"$0,150,-5", true, {0, 0, 0, kSeed.alpha}},
        {"$0,0,100,-20", true, {0xFF00, 0xFF00, 0xFF00, 0}},
        // Blanks alone do not separate: the separator step eats the first digit of each number.
        {"$0 50 100", true, {0, 0, 0, kSeed.alpha}},
        {"$", true, {0, 0, 0, kSeed.alpha}},
        // The hue saturates at the int32 limit: 2147483647 mod 360 is 127.
        {"$99999999999,100,100", true, {0, 0xFF00, 0x1B00, kSeed.alpha}},
        // A negative hue counts from the other end of the circle.
        {"$-120,100,100", true, {0, 0x0300, 0xFF00, kSeed.alpha}},
        {"red", true, {0xFF00, 0, 0, 0xFF00}},
        {"Red", false, kSeed},
        {"red ", false, kSeed},
        {"nonsense", false, kSeed},
        {"", false, kSeed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new seed for each text, since a refused text must leave all four channels as they
        // were.
        UColor color = seeded();
        EXPECT_EQ(UColor::fromString(c.text, color), c.accepted);
        EXPECT_EQ(channelsOf(color), c.expected);
    }

    UColor color = seeded();
    // A null text is refused like an unknown one and changes nothing.
    EXPECT_FALSE(UColor::fromString(nullptr, color));
    EXPECT_EQ(channelsOf(color), kSeed);
}

// A palette name comes first, then "#" with eight digits. The alpha digits are left out only when
// alpha is exactly 0xFFFF, the "no alpha" value.
TEST(UColorText, writesPaletteNameOrHashTextWithoutNoAlpha) {
    struct Case {
        Channels channels;
        const char8* text;
    };
    // Alpha 0xFF00 and 0xFFFE are both written as FF, because only the value 0xFFFF drops the
    // digits. The digits are the high bytes, so 0xFFFF in red is written as FF too.
    const Case cases[] = {
        {{0xFF00, 0, 0, 0xFF00}, "red"},
        {{0xEB00, 0xEB00, 0xEB00, 0xFF00}, "gray5"},
        {{0x1200, 0x3400, 0x5600, 0x7800}, "#12345678"},
        {{0x1200, 0x3400, 0x5600, 0xFF00}, "#123456FF"},
        {{0x1200, 0x3400, 0x5600, 0xFFFF}, "#123456"},
        // Only an exact match of all four channels names a palette entry.
        {{0xFF00, 0, 0, 0xFFFF}, "#FF0000"},
        {{0xFFFF, 0, 0, 0xFF00}, "#FF0000FF"},
        {{0xFF00, 0, 0, 0xFFFE}, "#FF0000FF"},
        {{0, 0, 0, 0}, "#00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const UColor color(c.channels.red, c.channels.green, c.channels.blue, c.channels.alpha);
        EXPECT_EQ(colorTextOf(color), c.text);
    }
}

// Holds for channels whose low byte is 0, since the text carries only the high bytes. An alpha of
// 0xFFFF would not survive: it is written without digits and reads back as 0xFF00.
TEST(UColorText, writtenTextReadsBackToTheSameColour) {
    const Channels cases[] = {
        {0x1200, 0x3400, 0x5600, 0xFF00}, {0x1200, 0x3400, 0x5600, 0x7800}, {0xAB00, 0, 0xCD00, 0},
        {0x0100, 0xFF00, 0, 0xFF00},      {0x6E00, 0x6E00, 0x6E00, 0xFF00},
    };
    for (const Channels& c : cases) {
        SCOPED_TRACE(testing::Message() << c);
        const UColor color(c.red, c.green, c.blue, c.alpha);
        UColor back = seeded();
        // The 0x6E00 gray travels as the name "gray80", the others as "#" texts, so both ways of
        // reading are used.
        ASSERT_TRUE(UColor::fromString(colorTextOf(color).c_str(), back));
        EXPECT_EQ(channelsOf(back), c);
    }
    // #123456 and #123456FF are the same opaque colour.
    UColor a = seeded(), b = seeded();
    ASSERT_TRUE(UColor::fromString("#123456", a));
    ASSERT_TRUE(UColor::fromString("#123456FF", b));
    EXPECT_TRUE(a == b);
}

namespace {

// Stands in for a skin that knows one name. Returning false without touching the colour hands the
// name on to the text reader.
bool skinColor(const char8* name, UColor& out) {
    if (std::string(name) != "panel") return false;
    out.set(0x0100, 0x0200, 0x0300, 0x0400);
    return true;
}

} // namespace

TEST(UColorText, nameConstructorAsksSkinThenTextThenFallback) {
    // The fallback is taken over whole: a name that fails gives alpha 0xDDDD, not the "no alpha"
    // value set before the lookup.
    const UColor fallback(0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD);
    struct Case {
        const char8* name;
        bool withSkin;
        Channels expected;
    };
    // "panel" is not a colour text, so it resolves only with the hook set. "red" is refused by the
    // hook and still found in the palette.
    const Case cases[] = {
        {"red", false, {0xFF00, 0, 0, 0xFF00}},
        {"panel", false, {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD}},
        {"panel", true, {0x0100, 0x0200, 0x0300, 0x0400}},
        {"red", true, {0xFF00, 0, 0, 0xFF00}},
        // Alpha is set to "no alpha" before the lookup, and a "$" text with three numbers keeps it.
        {"$0,100,100", false, {0xFF00, 0, 0, 0xFFFF}},
        {"#1234", false, {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD}},
        {nullptr, true, {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        // The hook is static and outlives a single case, so each case sets it or clears it.
        UColor::setNamedColorLookup(c.withSkin ? &skinColor : nullptr);
        EXPECT_EQ(channelsOf(UColor(c.name, fallback)), c.expected);
    }
    // Cleared again, or later tests in the same process would find "panel".
    UColor::setNamedColorLookup(nullptr);
}

TEST(UColor, packedFormUsesHighBytesAndEqualityIgnoresLowBytes) {
    // An unsigned value is read as alpha, red, green, blue from the top byte down: 0x80, 0xFF,
    // 0x7F, 0x01.
    const UColor packed(0x80FF7F01u);
    EXPECT_EQ(channelsOf(packed), (Channels{0xFF00, 0x7F00, 0x0100, 0x8000}));
    EXPECT_EQ(packed.getARGB(), 0x80FF7F01u);

    // The same high bytes as above with other low bytes, to tell the two kinds of equality apart.
    const UColor lowBytes(0xFF12, 0x7F34, 0x0156, 0x8078);
    EXPECT_EQ(lowBytes.getDeviceARGB(), 0x80FF7F01u);
    // isEqual goes by the 8-bit form, while == and != look at all 16 bits of each channel.
    EXPECT_TRUE(lowBytes.isEqual(&packed));
    EXPECT_FALSE(lowBytes == packed);
    EXPECT_TRUE(lowBytes != packed);
    // The hash is the packed value modulo the table size, so colours that isEqual calls the same
    // share a hash.
    EXPECT_EQ(lowBytes.hash(1000), 0x80FF7F01u % 1000);

    // An object of another class is unequal, not an error.
    CmObject notAColour;
    EXPECT_FALSE(packed.isEqual(&notAColour));
}

// The darker colour sorts first. This is an order by brightness and no identity test: different
// colours can compare as 0.
TEST(UColor, comparesByLuminance) {
    struct Case {
        int32 a, b, expected;
    };
    // Entries 2 and 3 hold the same gray and give 0. Red against green gives -1 although both have
    // one full channel, because green counts for more in the luminance.
    const Case cases[] = {{0, 1, -1}, {1, 0, 1}, {2, 3, 0}, {7, 11, 1}, {12, 15, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        const UColor a(c.a), b(c.b);
        EXPECT_EQ(a.compare(&b), c.expected);
    }
}

TEST(UColor, lightnessDistanceInvertAndBlend) {
    EXPECT_TRUE(UColor(7).isLight(0.5f));   // gray50
    EXPECT_FALSE(UColor(11).isLight(0.5f)); // gray90
    // gray50 has 0xA000 = 40960 in each channel, and 40960 / 65536 = 0.625.
    EXPECT_FLOAT_EQ(UColor(7).getLuminance(), 0.625f);

    UColor white(1);
    // Inverting runs between 0 and 0xFF00, not 0xFFFF, and leaves alpha alone, so black and white
    // turn into each other exactly.
    white.invert();
    EXPECT_EQ(channelsOf(white), (Channels{0, 0, 0, 0xFF00}));
    UColor black(0);
    black.invert();
    EXPECT_EQ(channelsOf(black), (Channels{0xFF00, 0xFF00, 0xFF00, 0xFF00}));

    // Pure red against black: (0xFF00 × 30 / 255)² / 300000000.
    const float distance = UColor(12).getDistance(UColor(0));
    // 0xFF00 * 30 / 255 = 7680, and its square over 300000000 is about 0.1966.
    EXPECT_NEAR(distance, 7680.0 * 7680.0 / 300000000, 1e-6);
    // The limit itself does not count as near: the distance must be smaller than it.
    EXPECT_TRUE(UColor(12).isNear(UColor(0), distance + 1));
    EXPECT_FALSE(UColor(12).isNear(UColor(0), distance));

    UColor blended(0x1000, 0x2000, 0x3000, 0x1234);
    // Halfway from 0x1000 to 0x3000 is 0x2000. Alpha is not blended and stays 0x1234, though the
    // other colour has 0.
    blended.blend(UColor(0x3000, 0x2000, 0x1000, 0), 0.5f);
    EXPECT_EQ(channelsOf(blended), (Channels{0x2000, 0x2000, 0x2000, 0x1234}));

    // The blend constructor starts from the 8-bit form of the start colour, alpha included.
    const UColor between(UColor(0x10FF, 0x20FF, 0x30FF, 0x80FF), UColor(0x3000, 0x2000, 0x1000, 0), 0.25f);
    // Red starts at 0x1000, since the low byte of 0x10FF is dropped, and moves a quarter of 0x2000
    // to 0x1800. Alpha 0x80FF becomes 0x8000 the same way.
    EXPECT_EQ(channelsOf(between), (Channels{0x1800, 0x2000, 0x2800, 0x8000}));
}

// All components run from 0 to 255, the hue included, so green at 120 degrees is 120 * 255 / 360 =
// 85 and blue is 170.
TEST(UColorModels, hsvAndHlsOfPrimariesAndGrays) {
    struct Case {
        int32 index;
        int32 hsv[3];
        int32 hls[3];  // hue, saturation, lightness
        Channels back; // setHSV of the HSV components, from a colour with alpha 0x4444
    };
    // A pure colour has value 255 in HSV but lightness 127 in HLS, half of 255 truncated. Grays
    // have no hue or saturation, and both models then give the same last component.
    const Case cases[] = {
        {12, {0, 255, 255}, {0, 255, 127}, {0xFF00, 0, 0, 0x4444}},          // red
        {15, {85, 255, 255}, {85, 255, 127}, {0x0100, 0xFF00, 0, 0x4444}},   // green
        {18, {170, 255, 255}, {170, 255, 127}, {0, 0x0300, 0xFF00, 0x4444}}, // blue
        {1, {0, 0, 255}, {0, 0, 255}, {0xFF00, 0xFF00, 0xFF00, 0x4444}},     // white
        {0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0x4444}},                        // black
        {7, {0, 0, 160}, {0, 0, 160}, {0xA000, 0xA000, 0xA000, 0x4444}},     // gray50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const UColor color(c.index);
        int32 h, s, v;
        color.getHSV(h, s, v);
        EXPECT_EQ((std::vector<int32>{h, s, v}), (std::vector<int32>{c.hsv[0], c.hsv[1], c.hsv[2]}));
        // Despite the order of the letters, the components come as hue, saturation, lightness. The
        // third variable now holds lightness instead of value.
        color.getHLS(h, s, v);
        EXPECT_EQ((std::vector<int32>{h, s, v}), (std::vector<int32>{c.hls[0], c.hls[1], c.hls[2]}));
        EXPECT_EQ(color.getHue(), c.hsv[0]);
        EXPECT_EQ(color.getSaturation(), c.hsv[1]);
        // The two models have separate saturation getters; getSaturation is the HSV one.
        EXPECT_EQ(color.getHLSSaturation(), c.hls[1]);

        // The setter truncates its intermediate values, so hues between sectors come back a step off;
        // alpha is never touched.
        UColor back(0x1111, 0x2222, 0x3333, 0x4444);
        back.setHSV(c.hsv[0], c.hsv[1], c.hsv[2]);
        EXPECT_EQ(channelsOf(back), c.back);
    }
}

// Calls the setters directly with components chosen to reach single branches: gray, white, a hue
// beyond 255 and several HSV sectors.
TEST(UColorModels, setHlsAndHsvSectors) {
    struct Case {
        const char* what;
        bool hls;
        // Hue and saturation, then lightness for HLS or value for HSV.
        int32 a, b, c;
        Channels expected;
    };
    // HLS red at lightness 127 peaks at 2 * 127 = 254, hence 0xFE00. The HLS hue wraps, so 255 +
    // 85 acts as 85. The HSV hue does not: 255 lands in the last sector and leaves a blue of 5,
    // and -10 fits no sector and gives black. With saturation 0 the value fills all three
    // channels, so 77 becomes 0x4D00.
    const Case cases[] = {
        {"hls gray", true, 40, 0, 160, {0xA000, 0xA000, 0xA000, 0x4444}},
        {"hls white", true, 0, 255, 255, {0xFF00, 0xFF00, 0xFF00, 0x4444}},
        {"hls red", true, 0, 255, 127, {0xFE00, 0, 0, 0x4444}},
        {"hls hue past a full turn", true, 255 + 85, 255, 127, {0, 0xFE00, 0, 0x4444}},
        {"hsv sector 1", false, 85, 255, 255, {0x0100, 0xFF00, 0, 0x4444}},
        {"hsv sector 3", false, 142, 128, 204, {0x6500, 0xAA00, 0xCC00, 0x4444}},
        {"hsv sector 5", false, 255, 255, 255, {0xFF00, 0, 0x0500, 0x4444}},
        {"hsv gray", false, 100, 0, 77, {0x4D00, 0x4D00, 0x4D00, 0x4444}},
        {"hsv negative sector", false, -10, 255, 255, {0, 0, 0, 0x4444}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UColor color(0x1111, 0x2222, 0x3333, 0x4444);
        // The flag picks the setter; both must leave alpha at 0x4444.
        if (c.hls)
            color.setHLS(c.a, c.b, c.c);
        else
            color.setHSV(c.a, c.b, c.c);
        EXPECT_EQ(channelsOf(color), c.expected);
    }
}

TEST(UColorModels, setHueSaturationAndLightnessKeepTheOtherComponents) {
    UColor color(12);
    // Red is 0, 255, 255 in HSV; only the hue changes, which gives the same blue as setHSV(170,
    // 255, 255).
    color.setHue(170);
    EXPECT_EQ(channelsOf(color), (Channels{0, 0x0300, 0xFF00, 0xFF00}));
    color.setSaturation(0);
    // White shows that the saturation is set in HSV: the value 255 is kept. In HLS the kept
    // lightness would have led to a mid gray.
    EXPECT_EQ(channelsOf(color), (Channels{0xFF00, 0xFF00, 0xFF00, 0xFF00}));

    UColor gray(7);
    // A gray has no saturation, so the new lightness 64 = 0x40 goes into all three channels.
    gray.setLightness(64);
    EXPECT_EQ(channelsOf(gray), (Channels{0x4000, 0x4000, 0x4000, 0xFF00}));
}

TEST(UColorModels, scaleLightnessContrastAndAdjust) {
    struct Case {
        const char* what;
        int32 start; // a gray value
        float factor;
        int32 expected;
    };
    // 160 * 2 would be 320 and stops at 255. Multiplying 0 could never lighten black, so a factor
    // above 1 adds its excess there instead: 0.5 * 255 = 127.5, truncated to 127.
    const Case scaled[] = {
        {"half", 160, 0.5f, 80},
        {"double is capped", 160, 2.0f, 255},
        {"black lightened", 0, 1.5f, 127},
        {"black kept", 0, 1.0f, 0},
    };
    for (const Case& c : scaled) {
        SCOPED_TRACE(c.what);
        // Puts the 8-bit gray into the high byte, as the palette does.
        const uint16 v = static_cast<uint16>(c.start << 8);
        UColor color(v, v, v, 0xFF00);
        color.scaleLightness(c.factor);
        const uint16 e = static_cast<uint16>(c.expected << 8);
        EXPECT_EQ(channelsOf(color), (Channels{e, e, e, 0xFF00}));
    }

    // (lightness + 175) mod 256: gray 160 becomes 79.
    UColor contrast(7);
    contrast.makeContrast(1.0f);
    EXPECT_EQ(channelsOf(contrast), (Channels{0x4F00, 0x4F00, 0x4F00, 0xFF00}));

    // No change asked keeps every HLS component (here also the channels).
    const int32 starts[] = {0, 1, 7, 12, 16, 27};
    for (int32 index : starts) {
        SCOPED_TRACE(index);
        UColor color(index);
        int32 h0, s0, l0, h1, s1, l1;
        color.getHLS(h0, s0, l0);
        // The yardstick is the colour after one trip through HLS, not the original: the setter
        // truncates, and red at lightness 127 comes back as 0xFE00. adjustHLS makes the same trip
        // even when all changes are 0.
        UColor once = color;
        once.setHLS(h0, s0, l0);
        color.adjustHLS(0, 0, 0);
        color.getHLS(h1, s1, l1);
        EXPECT_EQ(channelsOf(color), channelsOf(once));
        // Overwrites the components read from the original with those of the converted colour, so
        // both sides of the comparison below have been through the setter.
        once.getHLS(h0, s0, l0);
        EXPECT_EQ((std::vector<int32>{h0, s0, l0}), (std::vector<int32>{h1, s1, l1}));
    }

    // Positive percentages lighten, negative ones darken; -100 % saturation greys out.
    UColor lighter(7), darker(7), grayed(13);
    // The arguments are hue, saturation and lightness changes, the last two in percent. Only the
    // direction is checked here, not an exact value.
    lighter.adjustHLS(0, 0, 50);
    darker.adjustHLS(0, 0, -50);
    grayed.adjustHLS(0, -100, 0);
    EXPECT_GT(lighter.red, UColor(7).red);
    EXPECT_LT(darker.red, UColor(7).red);
    // Equal channels mean gray; light red starts with red 0xFF00 and the others at 0x7D00.
    EXPECT_EQ(grayed.red, grayed.green);
    EXPECT_EQ(grayed.green, grayed.blue);
}

TEST(UColorModels, percentConversionsRoundUp) {
    struct Case {
        int32 hue, saturation, lightness;
        int32 hueByte, saturationByte, lightnessByte;
    };
    // 50 % is 127.5 and becomes 128, 1 % is 2.55 and becomes 3, and 200 degrees is 141.67 and
    // becomes 142. 120 degrees is exactly 85 and stays so.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {360, 100, 100, 255, 255, 255},
        {120, 50, 1, 85, 128, 3},
        {200, 80, 33, 142, 204, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hue);
        int32 h = c.hue, s = c.saturation, l = c.lightness;
        // Converts in place, so the table values are copied to locals first.
        UColor::hlsFromPercent(h, s, l);
        EXPECT_EQ((std::vector<int32>{h, s, l}),
                  (std::vector<int32>{c.hueByte, c.saturationByte, c.lightnessByte}));
    }
    int32 h = 85, s = 128, l = 3;
    UColor::hlsToPercent(h, s, l);
    // Rounding up both ways means a round trip can gain a step: 50 % becomes 128 and returns as
    // 51, and 1 % becomes 3 and returns as 2.
    EXPECT_EQ((std::vector<int32>{h, s, l}), (std::vector<int32>{120, 51, 2}));
}

TEST(UColorPersistence, attributesKeepChannelsAndMissingAlphaMeansNoAlpha) {
    // Values with low bytes set, since attributes keep all 16 bits where the packed and text forms
    // would lose them.
    UColor color(0x1234, 0xFFFF, 0, 0x8001);
    FAttributes attributes;
    ASSERT_TRUE(color.storeAttributes(attributes));
    int64 value = 0;
    ASSERT_TRUE(attributes.getInt("Green", value));
    EXPECT_EQ(value, 0xFFFF);
    UColor back;
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_EQ(channelsOf(back), channelsOf(color));

    struct Case {
        const char* what;
        bool withRed;
        int64 red;
        bool withAlpha;
        Channels expected;
    };
    // A missing colour channel keeps the value the object had, but a missing alpha is set to
    // 0xFFFF. Stored numbers are cut to 16 bits: 0x12345678 gives 0x5678, and -1 gives 0xFFFF.
    const Case cases[] = {
        {"nothing", false, 0, false, {kSeed.red, kSeed.green, kSeed.blue, 0xFFFF}},
        {"only red", true, 0x0F00, false, {0x0F00, kSeed.green, kSeed.blue, 0xFFFF}},
        {"red keeps its low 16 bits", true, 0x12345678, true, {0x5678, kSeed.green, kSeed.blue, 0x0042}},
        {"negative red", true, -1, false, {0xFFFF, kSeed.green, kSeed.blue, 0xFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FAttributes partial;
        if (c.withRed) partial.setInt("Red", c.red);
        // Has a bit above the low 16, so the expected alpha is 0x0042.
        if (c.withAlpha) partial.setInt("Alpha", 0x10042);
        UColor restored = seeded();
        // Succeeds even for an empty attribute set, so the return value does not tell whether
        // anything was found.
        EXPECT_TRUE(restored.restoreAttributes(partial));
        EXPECT_EQ(channelsOf(restored), c.expected);
    }
}

// The order red, blue, green is part of the stored format; swapping two writes would still load
// records without an error but exchange their green and blue.
TEST(UColorPersistence, binaryFormIsRedBlueGreenAndLoadsWithoutAlpha) {
    FMemoryStream stream;
    UColor color(0x1234, 0x5678, 0x9ABC, 0x7800);
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(color.save(writer));
    }
    // Three channels of two bytes; alpha is not written.
    ASSERT_EQ(stream.getSize(), 6);
    const auto* bytes = static_cast<const uint8*>(stream.getData());
    // Each channel is stored low byte first: 0x1234 as 34 12, then blue 0x9ABC, then green 0x5678.
    EXPECT_EQ((std::vector<uint8>(bytes, bytes + 6)),
              (std::vector<uint8>{0x34, 0x12, 0xBC, 0x9A, 0x78, 0x56}));

    // Writing left the position at the end, so reading must start over from the first byte.
    stream.rewind();
    UColor back = seeded();
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(back.load(reader));
    // Alpha is neither the saved 0x7800 nor the seed's 0x4444: loading sets it to "no alpha".
    EXPECT_EQ(channelsOf(back), (Channels{0x1234, 0x5678, 0x9ABC, 0xFFFF}));
}

// All three channels must be read before one is assigned. With 4 bytes red and blue are complete,
// yet the colour must still equal the seed.
TEST(UColorPersistence, cutBinaryRecordFailsAndLeavesTheColour) {
    const size_t lengths[] = {0, 1, 2, 3, 4, 5};
    const uint8 bytes[6] = {0x34, 0x12, 0xBC, 0x9A, 0x78, 0x56};
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        uint8 copy[6];
        std::memcpy(copy, bytes, sizeof(copy));
        // Only the first length bytes belong to the stream, so each pass cuts the record at
        // another place, also in the middle of a channel.
        FMemoryStream stream(copy, static_cast<int64>(length));
        UColor color = seeded();
        CmBinaryArchive reader(&stream, false);
        EXPECT_FALSE(color.load(reader));
        EXPECT_EQ(channelsOf(color), kSeed);
    }
}

TEST(UColorPersistence, cloneCopiesAllFourChannels) {
    // Low bytes and alpha are all set, so a clone made through the packed or the binary form would
    // show a loss.
    const UColor color(0x1234, 0x5678, 0x9ABC, 0xDEF0);
    auto* copy = static_cast<UColor*>(color.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &color);
    EXPECT_TRUE(copy->isA("UColor"));
    EXPECT_EQ(channelsOf(*copy), channelsOf(color));
    // The clone starts with a single reference, which belongs to the caller and is released below.
    EXPECT_EQ(copy->getRefCount(), 1);
    copy->release();
}
