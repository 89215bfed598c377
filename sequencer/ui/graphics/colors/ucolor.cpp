/*
 * Keeps a colour as four 16-bit channels and converts it to and from palette entries, packed
 * values, text, HLS and HSV. An 8-bit component sits in the high byte of its channel, and packing
 * or reading HLS and HSV looks at that byte alone. The hue, saturation and lightness changes
 * follow one path: read the colour into 0 to 255 figures, alter one or more, and write them back,
 * which leaves alpha alone. The palette table serves construction by index as well as reading and
 * writing names. The named colour lookup is shared by the whole program and is asked before the
 * text parser.
 */
#include "sequencer/ui/graphics/colors/ucolor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/base/values/floattoint.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

CMOBJECT_REGISTER(UColor, CmObject, 0)

namespace {

struct PaletteEntry {
    // fromString compares this exactly, case included, and toString writes it.
    const char8* text;
    // Serves as the key of the translated name.
    const char8* displayName;
    // Alpha in the top byte, then red, green and blue.
    uint32 packed;
};

// Indexes are a stable vocabulary: brushes, pens and colour sets are built from entry n, and entry 1
// is the fallback colour of several components. gray5 and gray10 share a value on purpose.
constexpr PaletteEntry kPalette[UColor::kStandardColorCount] = {
    {"black", "Black", 0xFF000000},
    {"white", "White", 0xFFFFFFFF},
    {"gray5", "Gray 5", 0xFFEBEBEB},
    {"gray10", "Gray 10", 0xFFEBEBEB},
    {"gray20", "Gray 20", 0xFFDEDEDE},
    {"gray30", "Gray 30", 0xFFC8C8C8},
    {"gray40", "Gray 40", 0xFFB4B4B4},
    {"gray50", "Gray 50", 0xFFA0A0A0},
    {"gray60", "Gray 60", 0xFF8C8C8C},
    {"gray70", "Gray 70", 0xFF787878},
    {"gray80", "Gray 80", 0xFF6E6E6E},
    {"gray90", "Gray 90", 0xFF505050},
    {"red", "Red", 0xFFFF0000},
    {"lightred", "Light Red", 0xFFFF7D7D},
    {"darkred", "Dark Red", 0xFF5A0000},
    {"green", "Green", 0xFF00FF00},
    {"lightgreen", "Light Green", 0xFF8CFF8C},
    {"darkgreen", "Dark Green", 0xFF005A00},
    {"blue", "Blue", 0xFF0000FF},
    {"lightblue", "Light Blue", 0xFF99C1FF},
    {"darkblue", "Dark Blue", 0xFF00005A},
    {"magenta", "Magenta", 0xFFFF00FF},
    {"lightmagenta", "Light Magenta", 0xFFFFA3FF},
    {"darkmagenta", "Dark Magenta", 0xFF700070},
    {"yellow", "Yellow", 0xFFFFFF00},
    {"lightyellow", "Light Yellow", 0xFFFFFFC8},
    {"darkyellow", "Dark Yellow", 0xFF646400},
    {"orange", "Orange", 0xFFFFA500},
    {"lightorange", "Light Orange", 0xFFFFD564},
    {"darkorange", "Dark Orange", 0xFF9F6700},
    {"gold", "Gold", 0xFFFFCC66},
    {"black50", "Black 50", 0xFF323232},
    {"black70", "Black 70", 0xFF464646},
};

// The translated display names, made while static data is initialised and translated on first use.
FTranslatedString* displayNames() {
    // The local static runs the lambda once, on the first call; later calls just answer the filled
    // array.
    static FTranslatedString* names = [] {
        static FTranslatedString storage[UColor::kStandardColorCount];
        for (int32 i = 0; i < UColor::kStandardColorCount; ++i) {
            storage[i].key = WideLiteralCache::instance()->wideString(kPalette[i].displayName);
            storage[i].text.store(nullptr);
        }
        return storage;
    }();
    return names;
}

[[maybe_unused]] const FTranslatedString* const kDisplayNamesMadeAtStartUp = displayNames();

// Atomic, so it may be replaced while another thread builds a colour from a name.
std::atomic<UColor::NamedColorLookup> namedColorLookup{nullptr};

bool inPalette(int32 index) {
    return index >= 0 && index < UColor::kStandardColorCount;
}

// An 8-bit component stored in the high byte of a channel.
uint16 fromByte(uint32 byte) {
    // 0xFF becomes 0xFF00, not 0xFFFF, so full white has channels of 0xFF00. The mask lets callers
    // pass a shifted packed value without cutting it first.
    return static_cast<uint16>((byte & 0xFF) << 8);
}

// Answers an unsigned 32-bit value, so that getARGB can shift alpha up by 24 bits without touching
// a sign bit.
uint32 highByte(uint16 channel) {
    return channel >> 8;
}

// A computed channel value, truncated and kept inside 0..65535; a NaN leaves the channel as it was.
uint16 toChannel(double value, uint16 previous) {
    // Tested first because every comparison below is false for a NaN, which would then reach a
    // cast that is undefined for it.
    if (std::isnan(value)) return previous;
    if (value <= 0) return 0;
    if (value >= 65535) return 65535;
    return static_cast<uint16>(value);
}

// floor/ceil of a float result cut to int32, with NaN as 0; in-range results are exact.
int32 floorToInt(double value) {
    return floatToInt32(std::floor(value));
}

int32 ceilToInt(double value) {
    return floatToInt32(std::ceil(value));
}

// Reads the text as "%*c%2x%2x%2x%2x" does: each field skips blanks, takes an optional sign and then
// up to two characters in all ("0x" counting as a prefix); the scan stops at the first field
// without a digit.
void scanHexFields(const char8* text, uint32 (&values)[4]) {
    // Steps over the "#", so the text must not be empty. Fields that are not reached keep the
    // values the caller put in.
    const char8* at = text + 1;
    for (uint32& value : values) {
        while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
        int32 width = 2;
        bool negative = false;
        if (*at == '+' || *at == '-') {
            negative = *at == '-';
            ++at;
            // The sign uses up one of the two characters, leaving room for a single digit.
            --width;
        }
        // A "0x" prefix fills the whole field: the field reads as 0, as the scan's prefix rule
        // gives it.
        if (width == 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
            value = 0;
            at += 2;
            continue;
        }
        uint32 result = 0;
        int32 digits = 0;
        for (; digits < width; ++digits, ++at) {
            const char8 c = *at;
            uint32 digit = 0;
            if (c >= '0' && c <= '9')
                digit = static_cast<uint32>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<uint32>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<uint32>(c - 'A' + 10);
            else
                break;
            result = result * 16 + digit;
        }
        if (digits == 0) return;
        // "-1" wraps to 0xFFFFFFFF, of which fromByte later keeps 0xFF.
        value = negative ? 0u - result : result;
    }
}

bool isColorBlank(char8 c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads the text as " %*c %d %*c %d %*c %d %*c %d" does: blanks, one character, then before each
// further number blanks and exactly one separator character. Answers how many numbers were read;
// numbers beyond the int32 range saturate.
int32 scanDecimalFields(const char8* text, int32 (&values)[4]) {
    // "$120,50,100" skips "$" and reads 120, then skips a comma before 50 and another before 100,
    // and answers 3. The fourth value stays as the caller set it.
    const char8* at = text;
    int32 count = 0;
    for (int32& value : values) {
        while (isColorBlank(*at)) ++at;
        if (*at == 0) return count;
        ++at; // the skipped character: "$" first, a separator afterwards
        while (isColorBlank(*at)) ++at;
        bool negative = false;
        if (*at == '+' || *at == '-') {
            negative = *at == '-';
            ++at;
        }
        if (*at < '0' || *at > '9') return count;
        int64 magnitude = 0;
        for (; *at >= '0' && *at <= '9'; ++at) {
            // Stops growing once past INT32_MAX, so the 64-bit value cannot overflow however many
            // digits follow. The loop still steps over those digits, and the clamp below brings
            // the result into range.
            if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*at - '0');
        }
        const int64 signedValue = negative ? -magnitude : magnitude;
        value = static_cast<int32>(std::clamp<int64>(signedValue, INT32_MIN, INT32_MAX));
        ++count;
    }
    return count;
}

// HLS helper: one channel of the hue angle h (degrees, wrapped into 0..360).
double hlsChannel(double p, double q, double h) {
    while (h < 0) h += 360;
    while (h > 360) h -= 360;
    // Over the circle a channel climbs from p to q in the first 60 degrees, stays at q up to 180,
    // falls back to p by 240 and rests there.
    if (h < 60) return p + (q - p) * h / 60;
    if (h < 180) return q;
    if (h < 240) return p + (q - p) * (240 - h) / 60;
    return p;
}

} // namespace

void UColor::setNamedColorLookup(NamedColorLookup lookup) {
    namedColorLookup.store(lookup);
}

UColor::UColor() {
    setStandardColor(0);
}

UColor::UColor(int32 index) {
    setStandardColor(index);
}

// The argument's type picks the constructor: an int32 of 1 is palette entry 1, white, while a
// uint32 of 1 is the packed value 0x00000001.
UColor::UColor(uint32 packed) {
    setARGB(packed);
}

UColor::UColor(uint16 red, uint16 green, uint16 blue, uint16 alpha)
    : red(red), green(green), blue(blue), alpha(alpha) {}

UColor::UColor(const char8* name, const UColor& fallback) {
    // Set beforehand, because a "$" text with three numbers sets no alpha and would leave this one
    // in place.
    alpha = kNoAlpha;
    // Loaded once, so that the test and the call see the same function even if it is replaced in
    // between.
    NamedColorLookup lookup = namedColorLookup.load();
    if (lookup && name && lookup(name, *this)) return;
    // A null name is refused there, and a refusal leaves the colour untouched, so the fallback
    // then fills all four channels.
    if (fromString(name, *this)) return;
    set(fallback.red, fallback.green, fallback.blue, fallback.alpha);
}

// Starts from the high bytes of from, alpha included, and moves red, green and blue towards to,
// whose alpha plays no part. A fraction outside 0 to 1 runs past the end colours until toChannel
// stops it at 0 or 65535.
UColor::UColor(const UColor& from, const UColor& to, float fraction) {
    set(fromByte(highByte(from.red)), fromByte(highByte(from.green)), fromByte(highByte(from.blue)),
        fromByte(highByte(from.alpha)));
    red = toChannel(red + (static_cast<double>(to.red) - red) * fraction, red);
    green = toChannel(green + (static_cast<double>(to.green) - green) * fraction, green);
    blue = toChannel(blue + (static_cast<double>(to.blue) - blue) * fraction, blue);
}

void UColor::set(uint16 r, uint16 g, uint16 b, uint16 a) {
    red = r;
    green = g;
    blue = b;
    alpha = a;
}

void UColor::setStandardColor(int32 index) {
    setARGB(getStandardColor(index));
}

void UColor::setARGB(uint32 packed) {
    set(fromByte(packed >> 16), fromByte(packed >> 8), fromByte(packed), fromByte(packed >> 24));
}

// Drops the low bytes, so two colours that differ only there pack to the same value.
uint32 UColor::getARGB() const {
    return (highByte(alpha) << 24) | (highByte(red) << 16) | (highByte(green) << 8) | highByte(blue);
}

// An index outside the palette gives entry 0, black, whereas the two name methods below answer
// "Unknown Color" and null for it.
uint32 UColor::getStandardColor(int32 index) {
    return kPalette[inPalette(index) ? index : 0].packed;
}

const char16* UColor::getStandardColorName(int32 index) {
    if (!inPalette(index)) return WideLiteralCache::instance()->wideString("Unknown Color");
    return FTranslatedString::get(displayNames()[index]);
}

const char8* UColor::getStandardColorText(int32 index) {
    return inPalette(index) ? kPalette[index].text : nullptr;
}

// The first character chooses the form: "#" for hex, "$" for hue, saturation, brightness and
// opacity, anything else for a palette name. When the answer is false, out has not been changed.
bool UColor::fromString(const char8* text, UColor& out) {
    if (!text || !*text) return false;
    const size_t length = std::strlen(text);
    if (text[0] == '#') {
        uint32 values[4] = {0, 0, 0, 255};
        scanHexFields(text, values);
        // The length of the text decides the form, not the number of fields read. "#FF8000" gives
        // bytes 255, 128 and 0 with full alpha; nine characters bring an alpha of their own.
        if (length == 7) {
            out.set(fromByte(values[0]), fromByte(values[1]), fromByte(values[2]), 0xFF00);
            return true;
        }
        if (length == 9) {
            out.set(fromByte(values[0]), fromByte(values[1]), fromByte(values[2]), fromByte(values[3]));
            return true;
        }
        return false;
    }
    if (text[0] == '$') {
        // Numbers left out count as 0, and opacity as 100, so "$" alone gives black.
        int32 values[4] = {0, 0, 0, 100};
        const int32 count = scanDecimalFields(text, values);
        // The remainder keeps the sign of the hue; a negative one counts back from a full turn, so
        // that -120 is 240 degrees.
        int32 degrees = values[0] % 360;
        if (degrees < 0) degrees += 360;
        const double hue = degrees;
        const double saturation = std::clamp(values[1], 0, 100);
        const double brightness = std::clamp(values[2], 0, 100);
        // Degrees and percentages become 0 to 255, rounded up: hue 120 is 85 and saturation 50 is
        // 128.
        out.setHSV(ceilToInt(hue * 255 / 360), ceilToInt(saturation * 255 / 100),
                   ceilToInt(brightness * 255 / 100));
        // Without a fourth number out keeps the alpha it had.
        if (count == 4) {
            const double opacity = std::clamp(values[3], 0, 100);
            // Uses the full 16-bit range: 50 gives 32767 and 100 gives 65535, not the 0xFF00 that
            // "FF" gives in the hex form.
            out.alpha = static_cast<uint16>(std::floor(opacity * 65535 / 100));
        }
        return true;
    }
    for (int32 i = 0; i < kStandardColorCount; ++i) {
        if (std::strcmp(text, kPalette[i].text) == 0) {
            out.setStandardColor(i);
            return true;
        }
    }
    return false;
}

void UColor::toString(String& out) const {
    for (int32 i = 0; i < kStandardColorCount; ++i) {
        // Compares all 16 bits and alpha, and the first match wins, so gray10 is written as
        // "gray5". A palette colour with another alpha is written in hex.
        if (*this == UColor(i)) {
            out.assign(kPalette[i].text);
            return;
        }
    }
    // Read back by fromString, the six-digit form has alpha 0xFF00, not kNoAlpha. Low bytes are
    // lost in both forms.
    if (alpha == kNoAlpha)
        out.printf("#%02X%02X%02X", highByte(red), highByte(green), highByte(blue));
    else
        out.printf("#%02X%02X%02X%02X", highByte(red), highByte(green), highByte(blue), highByte(alpha));
}

// Compares the packed bytes, so it can hold where operator==, which compares the full channels,
// does not.
bool UColor::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("UColor")) return false;
    return getARGB() == static_cast<const UColor*>(other)->getARGB();
}

// Orders by luminance, so 0 means equally bright and not the same colour. Alpha has no influence.
int32 UColor::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("UColor")) return CmObject::compare(other);
    const float mine = getLuminance();
    const float theirs = static_cast<const UColor*>(other)->getLuminance();
    if (mine < theirs) return -1;
    if (mine > theirs) return 1;
    return 0;
}

// Built on the same packed value as isEqual, so equal colours share a hash. A size of 0 answers 0
// instead of dividing by it.
uint32 UColor::hash(uint32 size) const {
    return size ? getARGB() % size : 0;
}

bool UColor::operator==(const UColor& other) const {
    return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
}

float UColor::getLuminance() const {
    // Divided by 65536, so the result stays below 1: white with channels of 0xFF00 gives about
    // 0.996.
    return static_cast<float>((0.299 * red + 0.587 * green + 0.114 * blue) / 65536);
}

bool UColor::isLight(float threshold) const {
    return getLuminance() > threshold;
}

// A squared distance with green weighing most and blue least, alpha left out. From black to white
// the weighted steps are 7680, 15104 and 2816, which gives about 0.983. Being squared, it falls to
// a quarter when the difference halves.
float UColor::getDistance(const UColor& other) const {
    const double dr = (static_cast<double>(red) - other.red) * 30 / 255;
    const double dg = (static_cast<double>(green) - other.green) * 59 / 255;
    const double db = (static_cast<double>(blue) - other.blue) * 11 / 255;
    return static_cast<float>((dg * dg + dr * dr + db * db) / 300000000);
}

bool UColor::isNear(const UColor& other, float tolerance) const {
    // Strictly greater, so a tolerance of 0 does not even match the same colour.
    return tolerance > getDistance(other);
}

// Subtracts from 0xFF00, the full value of a byte colour, so byte 0x20 becomes 0xDF. Alpha is
// kept.
void UColor::invert() {
    red = static_cast<uint16>(0xFF00 - red);
    green = static_cast<uint16>(0xFF00 - green);
    blue = static_cast<uint16>(0xFF00 - blue);
}

// Unlike the blending constructor this keeps the low bytes of the start. Red 0xFF00 halfway to 0
// becomes 32640, or 0x7F80.
void UColor::blend(const UColor& other, float fraction) {
    red = toChannel(red + (static_cast<double>(other.red) - red) * fraction, red);
    green = toChannel(green + (static_cast<double>(other.green) - green) * fraction, green);
    blue = toChannel(blue + (static_cast<double>(other.blue) - blue) * fraction, blue);
}

// The arguments run from 0 to 255, hue standing for a full turn. q and p are the highest and
// lowest channel values for this lightness and saturation, and the three channels read the same
// curve 120 degrees apart. Hue 85 is 120 degrees, where green gets q and the other two get p.
void UColor::setHLS(int32 hue, int32 saturation, int32 lightness) {
    const double l = lightness / 255.0;
    const double s = saturation / 255.0;
    const double h = hue / 255.0 * 360;
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    double r = l, g = l, b = l;
    // Without saturation the three channels stay at the lightness, and the hue does not matter.
    if (s != 0) {
        r = hlsChannel(p, q, h + 120);
        g = hlsChannel(p, q, h);
        b = hlsChannel(p, q, h - 120);
    }
    // Components outside 0..255 (from arguments outside 0..255) keep their low byte, as an 8-bit
    // store would.
    red = fromByte(static_cast<uint32>(floorToInt(r * 255)));
    green = fromByte(static_cast<uint32>(floorToInt(g * 255)));
    blue = fromByte(static_cast<uint32>(floorToInt(b * 255)));
}

void UColor::getHLS(int32& hue, int32& saturation, int32& lightness) const {
    const double r = highByte(red) / 255.0;
    const double g = highByte(green) / 255.0;
    const double b = highByte(blue) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2;
    double h = 0, s = 0;
    // A grey has no spread to divide by, so its hue and saturation stay 0.
    if (max != min) {
        const double d = max - min;
        s = l <= 0.5 ? d / (max + min) : d / (2 - max - min);
        if (r == max)
            h = (g - b) / d;
        else if (g == max)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
        // With red highest and blue above green the hue comes out negative; a full turn brings it
        // back into range.
        if (h < 0) h += 1;
    }
    // The figures are cut down, not rounded: byte 127 of pure red has lightness 63.5 and reads as
    // 63. Reading and writing back may therefore shift a colour slightly.
    hue = floorToInt(h * 255);
    saturation = floorToInt(s * 255);
    lightness = floorToInt(l * 255);
}

void UColor::setHSV(int32 hue, int32 saturation, int32 value) {
    // Grey is settled before the hue is looked at, so an out-of-range hue has no effect on it.
    if (saturation == 0) {
        red = green = blue = fromByte(static_cast<uint32>(value));
        return;
    }
    // Dividing by 256 keeps hue 255 at 5.98, inside sector 5. Dividing by 255 would give 6, which
    // no case handles.
    const double h = hue * 6.0 / 256;
    // A negative hue has no sector and gives black.
    const int32 sector = hue < 0 ? -1 : static_cast<int32>(h);
    const double f = h - sector;
    const double s = saturation / 255.0;
    const double v = value;
    // p is the lowest channel, q falls through the sector and t rises through it. Each case below
    // gives value to the leading channel.
    const int32 p = floatToInt32((1 - s) * v);
    const int32 q = floatToInt32((1 - s * f) * v);
    const int32 t = floatToInt32((1 - s * (1 - f)) * v);
    int32 r = 0, g = 0, b = 0;
    switch (sector) {
    case 0:
        r = value, g = t, b = p;
        break;
    case 1:
        r = q, g = value, b = p;
        break;
    case 2:
        r = p, g = value, b = t;
        break;
    case 3:
        r = p, g = q, b = value;
        break;
    case 4:
        r = t, g = p, b = value;
        break;
    case 5:
        r = value, g = p, b = q;
        break;
    // A hue of 256 or more ends here with the three channels at 0, which is black.
    default:
        break;
    }
    red = fromByte(static_cast<uint32>(r));
    green = fromByte(static_cast<uint32>(g));
    blue = fromByte(static_cast<uint32>(b));
}

void UColor::getHSV(int32& hue, int32& saturation, int32& value) const {
    const int32 r = static_cast<int32>(highByte(red));
    const int32 g = static_cast<int32>(highByte(green));
    const int32 b = static_cast<int32>(highByte(blue));
    const int32 max = std::max({r, g, b});
    const int32 min = std::min({r, g, b});
    value = max;
    hue = saturation = 0;
    // Black has neither hue nor saturation, and the division by max below would fail on it.
    if (max == 0) return;
    const float d = static_cast<float>(max - min);
    saturation = static_cast<int32>(std::floor(d * 255.0f / static_cast<float>(max)));
    // Saturation 0 means that d is 0, so leaving here keeps the hue from dividing by it.
    if (saturation == 0) return;
    float h = 0;
    if (r == max)
        h = static_cast<float>(g - b) / d;
    else if (g == max)
        h = static_cast<float>(b - r) / d + 2;
    else
        h = static_cast<float>(r - g) / d + 4;
    if (h < 0) h += 6;
    // Pure green has h 2 and reads as hue 85, pure blue has h 4 and reads as 170.
    hue = static_cast<int32>(std::floor(h / 6 * 255));
}

int32 UColor::getHue() const {
    int32 h, s, v;
    getHSV(h, s, v);
    return h;
}

// A grey has saturation 0 and takes on no colour from a new hue.
void UColor::setHue(int32 hue) {
    int32 h, s, v;
    getHSV(h, s, v);
    setHSV(hue, s, v);
}

int32 UColor::getSaturation() const {
    int32 h, s, v;
    getHSV(h, s, v);
    return s;
}

// A grey reads as hue 0, so giving it saturation turns it towards red.
void UColor::setSaturation(int32 saturation) {
    int32 h, s, v;
    getHSV(h, s, v);
    setHSV(h, saturation, v);
}

void UColor::setLightness(int32 lightness) {
    int32 h, s, l;
    getHLS(h, s, l);
    setHLS(h, s, lightness);
}

int32 UColor::getHLSSaturation() const {
    int32 h, s, l;
    getHLS(h, s, l);
    return s;
}

void UColor::scaleLightness(float factor) {
    int32 h, s, l;
    getHLS(h, s, l);
    // Multiplying would leave black at 0, so for black the factor's excess over 1 becomes the
    // lightness: 1.5 gives 127.
    int32 lightness =
        l == 0 && factor > 1 ? floorToInt((factor - 1.0) * 255) : floorToInt(l * static_cast<double>(factor));
    // setHLS keeps only the low byte of a channel, so a grey at lightness 280 would otherwise come
    // out as a dark 24.
    lightness = std::min(lightness, 255);
    setHLS(h, s, lightness);
}

void UColor::makeContrast(float saturationFactor) {
    int32 h, s, l;
    getHLS(h, s, l);
    // Adding 175 and wrapping at 256 sends dark colours up and lighter ones down: 0 becomes 175,
    // 80 becomes 255, 81 becomes 0 and 255 becomes 174.
    setHLS(h, floorToInt(s * static_cast<double>(saturationFactor)), (l + 175) % 256);
}

void UColor::adjustHLS(int32 hueDegrees, int32 saturationPercent, int32 lightnessPercent) {
    const int32 hueShift = floorToInt(hueDegrees / 360.0 * 255);
    const int32 direction = lightnessPercent > 0 ? 1 : lightnessPercent < 0 ? -1 : 0;
    const float amount = std::min(std::fabs(static_cast<float>(lightnessPercent)) / 100.0f, 1.0f);
    // Runs from 0 to 2: -100 percent removes the saturation, 0 keeps it and 100 doubles it, up to
    // the clamp at 255 below.
    const float saturationFactor =
        std::clamp(static_cast<float>(saturationPercent) / 100.0f, -1.0f, 1.0f) + 1;
    int32 h, s, l;
    getHLS(h, s, l);
    // x is the distance from white. Raising it to a power above 1 makes it smaller and so lightens
    // the colour; a power below 1 darkens it. At 0 percent the power is 1 and nothing moves.
    float x = 1 - static_cast<float>(l) / 255;
    const float base = 1 + 0.5f * amount;
    float e = base * base;
    if (direction < 0) {
        // White has x 0, which no power would change; the added 0.1 lets it darken too.
        x = 0.9f * x + 0.1f;
        e = 1 / (base * base);
    }
    // Lightness 127 ends near 200 at +100 percent and near 71 at -100. Black stays black in both
    // directions.
    const int32 lightness = floorToInt((x - std::pow(x, e)) * 255 + static_cast<float>(l));
    const int32 saturation = std::clamp(floorToInt(static_cast<float>(s) * saturationFactor), 0, 255);
    // The shifted hue may leave 0 to 255, which hlsChannel wraps back into the circle.
    setHLS(h + hueShift, saturation, lightness);
}

void UColor::hlsFromPercent(int32& hue, int32& saturation, int32& lightness) {
    hue = ceilToInt(static_cast<double>(hue) * 255 / 360);
    saturation = ceilToInt(static_cast<double>(saturation) * 255 / 100);
    lightness = ceilToInt(static_cast<double>(lightness) * 255 / 100);
}

// Both conversions round up, so a trip there and back can end one higher: 50 percent becomes 128,
// which returns as 51.
void UColor::hlsToPercent(int32& hue, int32& saturation, int32& lightness) {
    hue = ceilToInt(static_cast<double>(hue) * 360 / 255);
    saturation = ceilToInt(static_cast<double>(saturation) * 100 / 255);
    lightness = ceilToInt(static_cast<double>(lightness) * 100 / 255);
}

bool UColor::storeAttributes(FAttributes& attributes) {
    attributes.setInt("Red", red);
    attributes.setInt("Green", green);
    attributes.setInt("Blue", blue);
    attributes.setInt("Alpha", alpha);
    return true;
}

// A missing colour channel keeps its present value, while a missing alpha becomes kNoAlpha. The
// answer is true even when nothing was found.
bool UColor::restoreAttributes(FAttributes& attributes) {
    int64 value = 0;
    if (attributes.getInt("Red", value)) red = static_cast<uint16>(value & 0xFFFF);
    if (attributes.getInt("Green", value)) green = static_cast<uint16>(value & 0xFFFF);
    if (attributes.getInt("Blue", value)) blue = static_cast<uint16>(value & 0xFFFF);
    alpha = attributes.getInt("Alpha", value) ? static_cast<uint16>(value & 0xFFFF) : kNoAlpha;
    return true;
}

bool UColor::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The order is red, blue, green, and load has to read it the same way. Alpha is not written,
    // so a loaded colour gets kNoAlpha.
    stream->writeUInt16(red);
    stream->writeUInt16(blue);
    stream->writeUInt16(green);
    return archive.checkStream() == 0;
}

bool UColor::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // All three are read before any is stored, so a cut record leaves the colour as it was (a
    // memory stream reports no error when it simply ends).
    uint16 r = 0, b = 0, g = 0;
    const bool complete = stream->readUInt16(r) && stream->readUInt16(b) && stream->readUInt16(g);
    if (!complete || archive.checkStream() != 0) return false;
    set(r, g, b, kNoAlpha);
    return true;
}
