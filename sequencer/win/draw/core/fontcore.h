// The process-wide font core: the font families the program offers (installed through
// fontconfig, plus private files the program adds), the mapping of the Windows family names the
// skins and tables use onto the faces of this machine, the design metrics of a face (HarfBuzz)
// and text measuring and drawing (Pango over Cairo) with one fixed text profile: grey
// antialiasing, full hinting, hint metrics on, never subpixel and never the desktop's settings.
//
// Family names ignore case. UI thread only.
#pragma once

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace win32::core {

// Style bits: bit 0 bold, bit 1 italic.
struct FontSpec {
    std::u16string family; // a Windows or a Linux family name
    double emPixels = 16;  // the em height in pixels
    int style = 0;
};

// Design metrics in font units (the face's win ascent, win descent and line gap).
struct FaceMetrics {
    double unitsPerEm = 2048;
    double ascent = 1854;
    double descent = 434;
    double lineGap = 67;
};

class FontCore {
public:
    static FontCore& instance();

    // Adds a private font file (once per path); true when fontconfig took it and the text
    // layout now sees its families.
    bool addPrivateFile(const std::string& path);
    // The families of a font file (empty when it is no font).
    std::vector<std::u16string> familiesOfFile(const std::string& path);
    // Every family offered, the mapped Windows names first.
    const std::vector<std::u16string>& families();
    // True when the family (Windows or Linux name) is offered.
    bool hasFamily(const std::u16string& name);
    // The Linux face a family name draws with ("Arial" -> "Liberation Sans"); the name itself
    // when it is a Linux family; "Liberation Sans" for "default" and names not known.
    std::u16string resolve(const std::u16string& name);
    // The face's design metrics.
    FaceMetrics metrics(const FontSpec& font);
    // The advance width of the text in pixels.
    double measure(const FontSpec& font, const char16_t* text, int length);
    // Draws the text with its baseline starting at (x, baselineY) in colour (0xAARRGGBB).
    void draw(cairo_t* context, const FontSpec& font, const char16_t* text, int length, double x,
              double baselineY, uint32_t colour);

private:
    FontCore();
    struct State;
    State* state;
};

} // namespace win32::core
