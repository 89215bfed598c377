// Bitmap fonts and sections as skin resources describe them: the first bytes give the glyph
// bitmap's size (at most 64 x 64), the column count, the given width, a character's width in
// pixels and as a fraction, the alignment flags and margin, and a section rectangle (four int32,
// any value); the rest, read as UTF-16 (little-endian), is split at the first 0 into the
// character list and the text, and the text at its first 0 into the text and a skin's width text
// ("charwidth": entries such as "a=0.5,[0-9]=7;", or "auto", which measures the glyphs). The font is built
// over a "GDI+" bitmap, measures and draws the text into a small bitmap with and without a fallback font
// (fontconfig sees no fonts); the section is sized, drawn at its own and another size, drawn into, copied and
// scaled. Widths must stay non-negative and sections within their source.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapsection.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/graphics/fonts/ubitmapfont.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/skin/uibitmapfontelement.h"
#include "sequencer/win/urect.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Before fontconfig starts: a configuration without any font folder, so that a run does not
// depend on the machine's fonts (the fallback font then measures without a face).
bool setUp() {
    TempFolder& temp = fuzz::folder();
    if (!temp.ok()) return false;
    temp.writeFile("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    setenv("FONTCONFIG_FILE", temp.nativeOf("fonts.conf").c_str(), 1);
    return true;
}

struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t take(size_t bytes) {
        uint32_t value = 0;
        for (size_t i = 0; i < bytes; i++) value |= uint32_t(at < size ? data[at++] : 0) << (8 * i);
        return value;
    }
};

void exercise(UBitmapFont& font, const char16* text, int32 flags, int32 margin, UOffscreen& port) {
    if (font.getStringWidth(text) < 0) __builtin_trap();
    URect extent(FRect(1, 2, 3, 4));
    font.measureText(text, extent, flags);
    font.measureLines(text, extent, flags);
    if (extent.rect.right < 1 || extent.rect.bottom < 2) __builtin_trap();
    font.getTextHeight(text, margin, flags);
    font.drawText(text, &port, URect(FRect(-5, -5, 40, 30)), flags, margin, int16(flags & 0xF));
    font.drawString(text, &port, UPoint(margin, -margin), 0);
    font.hasTransparency();
    String listed;
    font.getGlyphCharacters(listed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    if (!ready) return 0;
    Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
    if (!factory) return 0;
    Graphics::setFactory(factory);
    factory->release();
    {
        Cursor in{data, size};
        const int32 width = int32(in.take(1) % 65);
        const int32 height = int32(in.take(1) % 65);
        const uint16 columns = uint16(in.take(2));
        const int32 givenWidth = int32(in.take(4));
        const int16 pixels = int16(in.take(2));
        float fraction = 0;
        const uint32 fractionBits = in.take(4);
        std::memcpy(&fraction, &fractionBits, sizeof fraction);
        const int32 flags = int32(in.take(2));
        const int32 margin = int32(int8_t(in.take(1)));
        FRect rect;
        rect.left = int32(in.take(4));
        rect.top = int32(in.take(4));
        rect.right = int32(in.take(4));
        rect.bottom = int32(in.take(4));

        std::u16string rest;
        while (in.at + 1 < in.size) rest.push_back(char16(in.take(2)));
        const size_t split = rest.find(u'\0');
        const std::u16string characters = rest.substr(0, split);
        std::u16string text = split == std::u16string::npos ? std::u16string() : rest.substr(split + 1);
        const size_t widthsAt = text.find(u'\0');
        const std::u16string widths =
            widthsAt == std::u16string::npos ? std::u16string() : text.substr(widthsAt + 1);
        if (widthsAt != std::u16string::npos) text.resize(widthsAt);

        auto* glyphs = new UBitmap(UPoint(width, height), 0);
        auto* target = new UBitmap(UPoint(32, 24), 0);
        {
            UOffscreen port(target, nullptr);
            if (UBitmapFont* font = createBitmapFont(glyphs, characters.c_str(), columns, givenWidth)) {
                font->setCharWidth(characters.empty() ? u'a' : characters[0], pixels);
                font->setCharWidthFraction(text.empty() ? u'b' : text[0], fraction);
                UIBitmapFontElement::applyWidthText(*font, widths.c_str());
                for (int32 c = 0; c < UBitmapFont::kSlots; c++)
                    if (font->getAdvanceWidth(char16(c)) < 0) __builtin_trap();
                exercise(*font, text.c_str(), flags, margin, port);
                UFont fallback;
                font->setFallbackFont(&fallback);
                auto* copy = static_cast<UBitmapFont*>(font->clone());
                exercise(*copy, text.c_str(), flags, margin, port);
                copy->release();
                font->release();
            }

            UBitmapSection section(glyphs, URect(rect));
            if (section.getWidth() < 0 || section.getHeight() < 0) __builtin_trap();
            if (glyphs->isValid() && (section.getWidth() > width || section.getHeight() > height))
                __builtin_trap();
            const URect whole(FRect(0, 0, section.getWidth(), section.getHeight()));
            section.draw(&port, whole, whole, 0);
            section.draw(&port, whole, URect(FRect(0, 0, 7, 5)), 0);
            section.drawWithAlpha(&port, whole, URect(FRect(3, 3, 20, 9)), 0.5);
            // Drawing into the section reaches the source's pixels at the section's offset.
            auto* ink = new UBitmap(UPoint(6, 4), 0);
            section.drawFrom(ink, URect(FRect(0, 0, 6, 4)), whole, 0);
            ink->release();
            if (UBitmap* part = section.copyRect(whole)) part->release();
            const int32 scaled[2] = {9, 4};
            if (UBitmap* made = section.createScaled(scaled, int32(flags & 3))) made->release();
        }
        target->release();
        glyphs->release();
    }
    UFontFaceCache::clear();
    Graphics::setFactory(nullptr);
    return 0;
}
