// Text and fonts over FontCore. A DC's font (a LOGFONTW) becomes a FontCore face and em height
// as the GDI+-shaped stand-in makes them; GetTextMetricsW rounds the face's win ascent, win
// descent and line gap at that em up to whole pixels, GetTextExtentPoint32W answers the hinted
// advance width, and DrawTextW places one line of text with integer arithmetic from those
// numbers and blends it through the mask path into the colour bytes.
#include "sequencer/win/draw/gdi/gdidraw.h"

#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/fontcore.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdi/gdiraster.h"

#include <cairo/cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace win32 {

namespace {

core::FontCore& gdiFontCore() {
    return core::FontCore::instance();
}

// Stops at LF_FACESIZE as well as at a zero, so a name filling the whole array needs no
// terminator.
std::u16string logFontFaceName(const LOGFONTW& font) {
    std::u16string name;
    for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i) name += font.lfFaceName[i];
    return name;
}

// Text as a recorder argument: in double quotes, characters outside ASCII as '?'.
std::string textArg(const WCHAR* text, int length) {
    // Null text gives an empty pair of quotes. Each UTF-16 unit is replaced separately, so a
    // surrogate pair shows as two question marks.
    std::string out = "\"";
    for (int i = 0; text && i < length; ++i) out += text[i] >= 0x20 && text[i] < 0x7F ? char(text[i]) : '?';
    return out + '"';
}

// Family names compare ignoring the case of Latin letters.
char16_t foldCase(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// A negative count means zero-terminated text; otherwise the count is taken as given and the text
// is not read.
int lengthOf(const WCHAR* text, int count) {
    if (count >= 0) return count;
    int length = 0;
    while (text[length]) ++length;
    return length;
}

// The face and em height a LOGFONTW draws with.
core::FontSpec logFontSpec(const LOGFONTW& font) {
    std::u16string name = logFontFaceName(font);
    // A family the core knows keeps its name; resolve picks the substitute for others.
    if (!gdiFontCore().hasFamily(name)) name = gdiFontCore().resolve(name);
    int style = 0;
    // Weights have just two outcomes: 500 draws regular, 600 draws bold.
    if (font.lfWeight >= 600) style |= core::kFontBold;
    if (font.lfItalic) style |= core::kFontItalic;
    if (font.lfUnderline) style |= core::kFontUnderline;
    if (font.lfStrikeOut) style |= core::kFontStrikeout;
    // The em of 16 is only a starting value: converting lfHeight needs the face's metrics, and
    // those are looked up by spec, so the real em can only be filled in afterwards.
    core::FontSpec spec{name, 16, style};
    spec.emPixels = core::emFromLogfontHeight(font.lfHeight, gdiFontCore().metrics(spec));
    return spec;
}

// A value in pixels rounded up, forgiving the last bits of a product that should be whole.
LONG ceilPixels(double value) {
    // 15.00000001 gives 15, while 15.2 gives 16.
    return LONG(std::ceil(value - 1e-7));
}

// Ascent and descent are rounded up separately and the height is their sum. With 2048 units per em
// at 16 pixels, an ascent of 1800 (14.06) gives 15 and a descent of 450 (3.52) gives 4, so the
// height is 19 where rounding the sum would give 18. Drawing and measuring share these numbers, so
// they agree on line height.
TEXTMETRICW metricsOf(const LOGFONTW& font, const core::FontSpec& spec) {
    const core::FaceMetrics face = gdiFontCore().metrics(spec);
    const double scale = spec.emPixels / face.unitsPerEm;
    TEXTMETRICW tm;
    tm.tmAscent = ceilPixels(face.ascent * scale);
    tm.tmDescent = ceilPixels(face.descent * scale);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmExternalLeading = ceilPixels(face.lineGap * scale);
    // In that example 19 - 16 = 3; the clamp covers faces whose height is below their em.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - LONG(std::lround(spec.emPixels)));
    // Both widths are taken from single letters, x and W, not from a scan of the face.
    tm.tmAveCharWidth = LONG(std::lround(gdiFontCore().measure(spec, u"x", 1)));
    tm.tmMaxCharWidth = LONG(std::lround(gdiFontCore().measure(spec, u"W", 1)));
    tm.tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = font.lfItalic ? 255 : 0;
    tm.tmUnderlined = font.lfUnderline ? 255 : 0;
    tm.tmStruckOut = font.lfStrikeOut ? 255 : 0;
    tm.tmPitchAndFamily = 0x06; // a vector (outline) TrueType face
    tm.tmCharSet = font.lfCharSet;
    return tm;
}

LONG extentOf(const core::FontSpec& spec, const char16_t* text, int length) {
    if (length <= 0) return 0;
    // Rounds once for the whole run, so fractions do not add up per character.
    return LONG(std::lround(gdiFontCore().measure(spec, text, length)));
}

// Prefix characters: "&&" is one '&', a single '&' marks the next character and goes.
std::u16string withoutPrefixes(const WCHAR* text, int length) {
    // "&File" gives "File", "A&&B" gives "A&B" and "&&&x" gives "&x"; a lone '&' at the end is
    // dropped.
    std::u16string out;
    for (int i = 0; i < length; ++i) {
        if (text[i] == u'&') {
            if (i + 1 < length && text[i + 1] == u'&') out += u'&';
            if (i + 1 < length)
                ++i;
            else
                continue;
            // The pair's one '&' was already added above; falling through would add a second.
            if (text[i] == u'&') continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace

// Lays the line out first and paints afterwards, so a valid call returns its height even when the
// DC has no pixels or everything is clipped away. Zero means the arguments or the DC's font were
// rejected.
int DrawTextW(HDC dc, const WCHAR* text, int count, RECT* rect, UINT format) {
    if (gdi::recording()) {
        const RECT r = rect ? *rect : RECT{};
        gdi::record("DrawTextW",
                    {gdi::handle(dc), textArg(text, text && count >= -1 ? lengthOf(text, count) : 0),
                     gdi::num(count), gdi::num(r.left), gdi::num(r.top), gdi::num(r.right),
                     gdi::num(r.bottom), gdi::num(format)});
    }
    LOGFONTW font;
    if (!text || !rect || count < -1 || !core::fontOfDC(dc, &font)) return 0;
    // Not tested here: targetOf looks up the same state and fails without one, so the reads
    // further down are reached only when it exists.
    core::DCDrawState* state = core::drawStateOfDC(dc);
    const int length = lengthOf(text, count);
    const std::u16string line =
        (format & DT_NOPREFIX) ? std::u16string(text, size_t(length)) : withoutPrefixes(text, length);
    const core::FontSpec spec = logFontSpec(font);
    const TEXTMETRICW tm = metricsOf(font, spec);
    const LONG cx = extentOf(spec, line.data(), int(line.size()));
    const RECT r = *rect;
    // 64-bit because left + right can exceed a LONG. Right alignment wins over centring. Between
    // 10 and 110 a 40-pixel line centres at (120 - 40) / 2 = 40; a line wider than the rectangle
    // starts left of it.
    int64_t x = r.left;
    if (format & DT_RIGHT)
        x = int64_t(r.right) - cx;
    else if (format & DT_CENTER)
        x = (int64_t(r.left) + r.right - cx) / 2;
    int64_t y = r.top;
    if (format & DT_BOTTOM)
        y = int64_t(r.bottom) - tm.tmHeight;
    else if (format & DT_VCENTER)
        y = (int64_t(r.top) + r.bottom - tm.tmHeight) / 2;
    // Measured from the rectangle's top to the line's bottom when the line is moved down. With top
    // 20, bottom 60 and height 18, centring gives y = 31 and an answer of 29, bottom alignment
    // gives 40, and top alignment just 18.
    const int answer = (format & (DT_BOTTOM | DT_VCENTER)) ? int(y + tm.tmHeight - r.top) : int(tm.tmHeight);

    gdi::Target target;
    if (!gdi::targetOf(dc, target) || line.empty()) return answer;
    const bool clipped = !(format & DT_NOCLIP);
    // The ink may reach past the advance (italics, overhangs): one line height on each side.
    double left = double(x) - tm.tmHeight, right = double(x) + cx + tm.tmHeight;
    double top = double(y), bottom = double(y) + tm.tmHeight;
    // Shrinking the box to the rectangle keeps the mask small; clipTo still makes the exact cut.
    if (clipped) {
        left = std::max<double>(left, r.left);
        right = std::min<double>(right, r.right);
        top = std::max<double>(top, r.top);
        bottom = std::min<double>(bottom, r.bottom);
        if (right <= left || bottom <= top) return answer;
    }
    RECT box;
    if (!gdi::surfaceBox(target, left, top, right, bottom, 1, box)) return answer;
    // Runs with the world transform already set, so the clip turns with the text. Under rotation
    // the surface box is only the bounding box and reaches beyond the rectangle.
    auto clipTo = [&](cairo_t* cr) {
        if (!clipped) return;
        cairo_rectangle(cr, r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
        cairo_clip(cr);
    };
    // Must come before the text, which it would otherwise cover. It fills the line's advance by
    // its height, not the whole rectangle.
    if (state->backgroundMode == OPAQUE) {
        gdi::drawThroughMask(target, box, state->backgroundColour, true, [&](cairo_t* cr) {
            clipTo(cr);
            cairo_rectangle(cr, double(x), double(y), cx, tm.tmHeight);
            cairo_fill(cr);
        });
    }
    gdi::drawThroughMask(target, box, state->textColour, true, [&](cairo_t* cr) {
        clipTo(cr);
        // The y passed is the baseline, one ascent below the line's top. The opaque black only
        // produces coverage; the text colour is applied when the mask is blended.
        gdiFontCore().draw(cr, spec, line.data(), int(line.size()), double(x), double(y + tm.tmAscent),
                           0xFF000000);
    });
    return answer;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    if (gdi::recording()) gdi::record("SetTextColor", {gdi::handle(dc), gdi::colourArg(colour)});
    core::DCDrawState* state = core::drawStateOfDC(dc);
    if (!state) return CLR_INVALID;
    const COLORREF previous = state->textColour;
    // Dropping the top byte means a colour stored here can never equal CLR_INVALID when a later
    // call returns it as the previous one.
    state->textColour = colour & 0xFFFFFF;
    return previous;
}

int SetBkMode(HDC dc, int mode) {
    if (gdi::recording()) gdi::record("SetBkMode", {gdi::handle(dc), gdi::num(mode)});
    core::DCDrawState* state = core::drawStateOfDC(dc);
    // Zero is the failure answer and neither mode has that value, so a returned previous mode
    // stays distinguishable.
    if (!state || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = state->backgroundMode;
    state->backgroundMode = mode;
    return previous;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    if (gdi::recording()) gdi::record("GetTextMetricsW", {gdi::handle(dc)});
    LOGFONTW font;
    if (!metrics || !core::fontOfDC(dc, &font)) return 0;
    *metrics = metricsOf(font, logFontSpec(font));
    return 1;
}

// Takes the text literally: "&File" is measured as five characters where DrawTextW would draw
// four, and -1 is refused. A count of zero allows null text and yields width 0 with the normal
// line height.
BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size) {
    if (gdi::recording())
        gdi::record("GetTextExtentPoint32W",
                    {gdi::handle(dc), textArg(text, count > 0 ? count : 0), gdi::num(count)});
    LOGFONTW font;
    if (!size || count < 0 || (!text && count > 0) || !core::fontOfDC(dc, &font)) return 0;
    const core::FontSpec spec = logFontSpec(font);
    size->cx = extentOf(spec, text, count);
    size->cy = metricsOf(font, spec).tmHeight;
    return 1;
}

// Reports each matching family once and returns the callback's last answer, or 0 when none
// matched. An empty face name matches all families.
int EnumFontFamiliesExW(HDC dc, const LOGFONTW* font, FONTENUMPROCW callback, LPARAM value, DWORD flags) {
    if (gdi::recording())
        gdi::record("EnumFontFamiliesExW",
                    {gdi::handle(dc),
                     font ? textArg(font->lfFaceName, int(logFontFaceName(*font).size())) : "0",
                     gdi::num(font ? font->lfCharSet : 0), gdi::num(flags)});
    if (!font || !callback || flags != 0 || !core::drawStateOfDC(dc)) return 0;
    const std::u16string wanted = logFontFaceName(*font);
    // A copy: the callback may add font files, which renews the core's list.
    const std::vector<std::u16string> families = gdiFontCore().families();
    int result = 0;
    for (const std::u16string& name : families) {
        if (!wanted.empty()) {
            // Case folding maps one unit to one unit, so names of different lengths cannot match.
            if (name.size() != wanted.size()) continue;
            bool same = true;
            for (size_t i = 0; i < name.size() && same; ++i) same = foldCase(name[i]) == foldCase(wanted[i]);
            if (!same) continue;
        }
        LOGFONTW reported;
        // In GDI a negative height asks for the em size rather than the cell height.
        reported.lfHeight = -16;
        reported.lfWeight = FW_NORMAL;
        // The requested character set filters nothing; it is echoed back, with the default one
        // reported as ANSI.
        reported.lfCharSet = font->lfCharSet == DEFAULT_CHARSET ? BYTE(ANSI_CHARSET) : font->lfCharSet;
        // Leaves the last element free for the terminator; a longer name is cut, and the metrics
        // below are looked up by the cut name.
        for (size_t i = 0; i < name.size() && i < size_t(LF_FACESIZE - 1); ++i)
            reported.lfFaceName[i] = name[i];
        const TEXTMETRICW tm = metricsOf(reported, logFontSpec(reported));
        // Both structures live only for this round, so a callback that wants to keep them must
        // copy them.
        result = callback(&reported, &tm, TRUETYPE_FONTTYPE, value);
        if (result == 0) break;
    }
    return result;
}

int AddFontResourceExW(const WCHAR* path, DWORD flags, void* reserved) {
    const int length = path ? lengthOf(path, -1) : 0;
    if (gdi::recording()) gdi::record("AddFontResourceExW", {textArg(path, length), gdi::num(flags)});
    // Fonts are only ever added for this process.
    if (!path || !length || reserved || !(flags & FR_PRIVATE) || (flags & ~(FR_PRIVATE | FR_NOT_ENUM)))
        return 0;
    const std::string file = core::utf8FromUtf16(std::u16string(path, size_t(length)));
    if (file.find('\0') != std::string::npos) return 0;
    if (!gdiFontCore().addPrivateFile(file)) return 0;
    // Zero means failure, so a file that was added but lists no families still answers 1.
    return std::max<int>(1, int(gdiFontCore().familiesOfFile(file).size()));
}

} // namespace win32
