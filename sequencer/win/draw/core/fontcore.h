// The process-wide font core: the font families the program offers (installed through
// fontconfig, plus private files the program adds), the mapping of the Windows family names the
// skins and tables use onto the faces of this machine, the design metrics of a face (HarfBuzz)
// and text measuring and drawing (Pango over Cairo) with one fixed text profile: grey
// antialiasing, full hinting, hint metrics on, never subpixel and never the desktop's settings.
//
// Family names ignore case. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace win32::core {

// Style bits, the values GDI+ gives them.
enum FontStyleBits : int {
    kFontBold = 1,
    kFontItalic = 2,
    kFontUnderline = 4,
    kFontStrikeout = 8,
};

// The family every unknown name draws with.
inline constexpr char16_t kDefaultFamily[] = u"Liberation Sans";

struct FontSpec {
    std::u16string family; // a Windows or a Linux family name
    double emPixels = 16;  // the em height in pixels
    int style = 0;         // FontStyleBits
};

// Design metrics in font units (the face's win ascent, win descent and line gap).
struct FaceMetrics {
    double unitsPerEm = 2048;
    double ascent = 1854;
    double descent = 434;
    double lineGap = 67;

    // In pixels at an em height.
    double cellAscent(double emPixels) const { return ascent * emPixels / unitsPerEm; }
    double cellDescent(double emPixels) const { return descent * emPixels / unitsPerEm; }
    double lineSpacing(double emPixels) const { return (ascent + descent + lineGap) * emPixels / unitsPerEm; }
};

// UTF-16 text (a path, a name) as UTF-8; lone surrogates become U+FFFD.
std::string utf8FromUtf16(const std::u16string& text);

// An em height from a LOGFONTW's lfHeight: a negative height is the em, a positive one the cell
// height (ascent plus descent) of the face; 0 picks the default 16.
double emFromLogfontHeight(int32_t lfHeight, const FaceMetrics& metrics);

class FontCore {
public:
    static FontCore& instance();

    // Adds a private font file (once per path; a second add answers true again); true when
    // fontconfig took it and the text layout now sees its families. Private files removed
    // since they were added are dropped first, so that a face added again from another copy
    // draws with that copy.
    bool addPrivateFile(const std::string& path);
    // The families of a font file, the first name of each face (empty when it is no font).
    std::vector<std::u16string> familiesOfFile(const std::string& path);
    // Every family offered, the mapped Windows names first, then the others by name (first
    // name of each face); valid until the next addPrivateFile.
    const std::vector<std::u16string>& families();
    // True when the family (Windows or Linux name) is offered.
    bool hasFamily(const std::u16string& name);
    // True for a family that only private files bring (none of the machine's own fonts has it).
    bool isPrivateFamily(const std::u16string& name);
    // The Linux face a family name draws with ("Arial" -> "Liberation Sans"); the name itself
    // when it is a Linux family; "Liberation Sans" for "default" and names not known.
    std::u16string resolve(const std::u16string& name);
    // The face's design metrics (the face the family and style resolve to).
    FaceMetrics metrics(const FontSpec& font);
    // The advance width of the text in pixels (hinted metrics), 0 for no text.
    double measure(const FontSpec& font, const char16_t* text, int length);
    // Draws the text with its baseline starting at (x, baselineY) in colour (0xAARRGGBB), in the
    // context's current transform, clip and operator; underline and strikeout as the style says.
    void draw(cairo_t* context, const FontSpec& font, const char16_t* text, int length, double x,
              double baselineY, uint32_t colour);

    // On (the default), texts of printable ASCII are shaped as one run of their face's font
    // instead of laid out as a paragraph each; both give the same glyphs. Off lays every text
    // out, which the tests compare with. Drops the kept measures.
    void setShapedRuns(bool on);

private:
    FontCore();
    // The layout of the draw context for a draw in a transform other than a plain translation.
    PangoLayout* drawnLayout(cairo_t* context, const FontSpec& font, const char16_t* text, size_t count);
    ~FontCore();
    FontCore(const FontCore&) = delete;
    FontCore& operator=(const FontCore&) = delete;
    struct State;
    State* state;
};

} // namespace win32::core
